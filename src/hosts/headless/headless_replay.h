// The headless replay: a recording run at once, with pictures of its moments and runs on request.
#pragma once

#include <string>

#include "console/shown_picture.h"

// Replays the recording at once. With picturesDir ("" for none) writes there,
// once the replay has come through: tNNNNNN.png every `every` seconds of session
// time, run-N-end.png and run-N-view.png for each run's report and closing
// view, and run-N-debrief.svg where the debrief map is built in. Returns the
// exit status: 2 with one line on standard error for a refused or diverging
// recording (nothing written); a recording cut short replays what it has, says
// so on standard error and returns 0.
int RunHeadlessReplay(const std::string& recordingPath, const std::string& picturesDir, double every);

// Taking a headless replay over: from `at` seconds of session time the keys
// come from the script, with the virtual clock going on from that moment; with
// record (not "") the whole session, the part replayed and what followed, is
// recorded there as one session. A recording that ends before `at` has nothing
// to take over: status 2. One cut short is taken over where it stops.
struct HeadlessTakeOver {
  double at = 0;
  std::string script;
  std::string record;
  ShownAspect aspect = ShownAspect::Round;
};
int RunHeadlessReplay(const std::string& recordingPath, const std::string& picturesDir, double every,
                      const HeadlessTakeOver& takeOver);
