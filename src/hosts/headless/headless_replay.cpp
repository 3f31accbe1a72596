// The headless replay: runs a recording at once and writes its pictures into a folder only when it came through.
#include "hosts/headless/headless_replay.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/shown_text.h"
#include "console/files.h"
#include "debrief/debrief_map.h"
#include "exercise/session_inputs.h"
#include "exercise/session_time.h"
#include "flow/run_watch.h"
#include "hosts/headless/headless_front_end.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/png.h"
#include "hosts/headless/script.h"
#include "recording/recording_host.h"
#include "recording/replay.h"

namespace {

// "t000130.png" for 130 s of session time; fractions of a second, when the
// interval has them, follow a point: "t000002.5.png".
std::string MomentName(double seconds) {
  const long long milliseconds = std::llround(seconds * 1000);
  char text[48];
  if (milliseconds % 1000 == 0) {
    std::snprintf(text, sizeof text, "t%06lld.png", milliseconds / 1000);
  } else {
    std::snprintf(text, sizeof text, "t%06lld.%03lld", milliseconds / 1000, milliseconds % 1000);
    std::string name = text;
    while (name.back() == '0') name.pop_back();
    return name + ".png";
  }
  return text;
}

class ReplayPictures : public RunWatcher {
 public:
  ReplayPictures(StagedFolder& folder, double every, double clockStart)
      : folder_(folder), every_(every), clockStart_(clockStart), shown_(std::make_unique<Screen>()) {}

  // At every wait. The screen at a moment is the one of the wait under way
  // then; a moment that a wait begins at exactly shows the first wait of that
  // instant: everything due by then has been done, no key of that instant yet.
  void AtWait(double clock) {
    const double sessionSeconds = clock - clockStart_;
    for (;;) {
      const double moment = static_cast<double>(nextMoment_) * every_;
      if (!(moment <= sessionSeconds) || !error_.empty()) break;
      Write(MomentName(moment), moment < sessionSeconds ? *shown_ : CurrentScreen());
      ++nextMoment_;
    }
    *shown_ = CurrentScreen();
  }

  void RunReported(const RunRecord& run) override { Write(RunFile(run, "end.png"), CurrentScreen()); }
  void RunViewShown(const RunRecord& run) override { Write(RunFile(run, "view.png"), CurrentScreen()); }
  // The run is complete: its debrief map, captioned with who flew it and when it started.
  void RunEnded(const RunRecord& run) override {
    if (!error_.empty()) return;
    const DebriefCaption caption{Session().student, LocalDateTimeText(Session().date, run.startClock)};
    const std::string svg = DebriefMapSvg(run, caption);
    folder_.Write(RunFile(run, "debrief.svg"), svg, error_);
  }

  const std::string& Error() const { return error_; }

 private:
  static std::string RunFile(const RunRecord& run, const char* what) {
    return "run-" + std::to_string(run.number) + "-" + what;
  }

  void Write(const std::string& file, const Screen& screen) {
    if (!error_.empty()) return;
    std::string bytes;
    if (!EncodePng(screen, folder_.Target() + "/" + file, bytes, error_)) return;
    folder_.Write(file, bytes, error_);
  }

  StagedFolder& folder_;
  double every_;
  double clockStart_;
  long long nextMoment_ = 0;
  std::unique_ptr<Screen> shown_;
  std::string error_;
};

int Refuse(const std::string& problem) {
  std::fprintf(stderr, "zek: %s\n", problem.c_str());
  return 2;
}

}  // namespace

namespace {

// The replay, taken over by the script's host when takeOver is given.
int ReplayHeadless(const std::string& recordingPath, const std::string& picturesDir, double every,
                   const HeadlessTakeOver* takeOver) {
  Recording recording;
  std::string error;
  if (!ReadRecordingFile(recordingPath, recording, error)) return Refuse(error);

  std::unique_ptr<HeadlessHost> live;
  RecordingFile newRecording;
  ReplayOptions options;
  if (takeOver != nullptr) {
    std::vector<ScriptCommand> commands;
    if (!ReadScriptCommands(takeOver->script, commands, error)) return Refuse(error);
    const ShownAspect aspect = takeOver->aspect;
    options.takeOverAt = recording.header.clockStart + takeOver->at;
    live = std::make_unique<HeadlessHost>(std::move(commands), options.takeOverAt,
                                          [aspect](const ScriptCommand& command, const Screen& screen, double) {
                                            return CaptureScriptScreen(command, screen, aspect);
                                          });
    options.live = live.get();
    if (!takeOver->record.empty()) {
      if (!newRecording.Open(takeOver->record, error)) return Refuse(error);
      options.record = [&newRecording](std::string_view line) { newRecording.Line(line); };
    }
  }

  // The pictures are written into a fresh folder beside the one asked for;
  // only a replay that came through moves them in, so a refused recording, a
  // full disk or a stopped run leaves nothing.
  StagedFolder folder;
  std::unique_ptr<ReplayPictures> pictures;
  if (!picturesDir.empty()) {
    if (!folder.Begin(picturesDir, StagedFolder::Placing::AddTo, error)) return Refuse(error);
    pictures = std::make_unique<ReplayPictures>(folder, every, recording.header.clockStart);
    options.watcher = pictures.get();
    options.onWait = [&pictures](double clock) { pictures->AtWait(clock); };
  }
  const ReplayOutcome outcome = ReplayRecording(recording, recordingPath, options);
  if (!outcome.error.empty()) return Refuse(outcome.error);
  if (live && !live->CaptureError().empty()) return Refuse(live->CaptureError());
  if (!newRecording.WriteError().empty()) return Refuse(newRecording.WriteError());
  if (takeOver != nullptr && !outcome.takenOver) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", outcome.lastClock - recording.header.clockStart);
    return Refuse("recording " + ShownText(recordingPath) + " ends at " + seconds +
                  " s of session time, before the moment of --take-over: there is nothing to take over");
  }
  if (pictures && !pictures->Error().empty()) return Refuse(pictures->Error());
  if (pictures && !folder.Commit(error)) return Refuse(error);
  if (!outcome.stoppedEarly.empty()) std::fprintf(stderr, "zek: %s\n", outcome.stoppedEarly.c_str());
  return 0;
}

}  // namespace

int RunHeadlessReplay(const std::string& recordingPath, const std::string& picturesDir, double every) {
  return ReplayHeadless(recordingPath, picturesDir, every, nullptr);
}

int RunHeadlessReplay(const std::string& recordingPath, const std::string& picturesDir, double every,
                      const HeadlessTakeOver& takeOver) {
  return ReplayHeadless(recordingPath, picturesDir, every, &takeOver);
}
