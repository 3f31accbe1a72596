// Replaying a recording: the same program fed the same host events, headless at once or at the recorded pace.
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "console/host.h"
#include "exercise/session_inputs.h"
#include "flow/run_watch.h"
#include "recording/recording_format.h"

// RecordingHeader (format version, program version, start clock, command-line
// text and SessionInputs) is declared in recording/recording_format.h.

// Replays one recording file headless at once with the watcher attached (may be
// nullptr); writes no file. False with error "recording FILE line N: ..." (no
// "zek: " prefix) when the file is refused or the replay diverges. A recording
// that stops early (cut) replays what it has and returns true with
// stoppedEarly set to the one-line notice ("" otherwise).
bool ReplayRecordingFile(const std::string& path, RunWatcher* watcher,
                         RecordingHeader& header, std::string& stoppedEarly,
                         std::string& error);

// The whole file; false with error "recording FILE line N: ..." when it cannot
// be read or is not a recording this program can replay.
bool ReadRecordingFile(const std::string& path, Recording& recording, std::string& error);

class ReplayPlayer;

// How a replay runs besides the recording itself.
struct ReplayOptions {
  // A real host to show the replay on at the recorded pace: each wait is held
  // until the real host's clock has run as long since the start as the
  // recording's had. It ends the replay by throwing ProgramEnded (ESC, closing
  // the window). nullptr: at once, shown nowhere.
  Host* pace = nullptr;
  // With pace: the viewer's controls set the pace instead (pause, speed, seek,
  // T). A seek backwards replays the recording again from its start, at once up
  // to the moment sought; at the end the replay stays on its last picture until
  // the viewer seeks back or ends it. The pace host's keys go to the player.
  ReplayPlayer* player = nullptr;
  // Called at every wait with the clock reading of that moment, the screen then
  // being CurrentScreen(); and once at the end with the last reading.
  std::function<void(double clock)> onWait;
  RunWatcher* watcher = nullptr;

  // Taking over: from the wait under way at takeOverAt (the recording's host
  // clock; infinity: only when the player's T asks), the program goes on as a
  // live session on the live host, whose clock is moved to go on from that
  // moment. Up to then the replay runs at once (without player). A recording
  // cut short is taken over where it stops.
  Host* live = nullptr;
  double takeOverAt = std::numeric_limits<double>::infinity();
  // Called as the live host takes over, before its first wait.
  std::function<void(double clock)> onTakeOver;
  // When set, the whole session (the part replayed, then the live part) is
  // recorded again line by line into this sink, under the recording's own
  // header: the new recording replays as one session. Lines of a replay that is
  // played again from its start (a seek backwards) are held back until the
  // take-over or the end, so the sink only ever gets one session.
  std::function<void(std::string_view line)> record;
};

// What came of a replay.
struct ReplayOutcome {
  std::string error;         // "recording FILE line N: ..." when it diverged
  std::string stoppedEarly;  // the notice when the recording is cut short
  bool endedByViewer = false;  // the pace host ended it before the recording's end
  bool takenOver = false;      // the live host took over (and the program has since ended)
  double takenOverAt = 0;      // then: the recording's host clock at that moment
  double lastClock = 0;
};

// Restores the command-line text and Session() from the recording's header,
// then runs the whole program on the recorded events. name is the file's name
// as messages give it.
ReplayOutcome ReplayRecording(const Recording& recording, const std::string& name, const ReplayOptions& options);
