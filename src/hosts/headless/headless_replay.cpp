// The headless replay: runs a recording at once and writes its pictures into a folder only when it came through.
#include "hosts/headless/headless_replay.h"

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/files.h"
#include "console/shown_text.h"
#include "debrief/debrief_map.h"
#include "exercise/session_inputs.h"
#include "exercise/session_time.h"
#include "flow/run_watch.h"
#include "hosts/headless/headless_front_end.h"
#include "hosts/scripted/headless_host.h"
#include "hosts/headless/png.h"
#include "hosts/scripted/script.h"
#include "recording/recording_host.h"
#include "recording/replay.h"

namespace {

// A signal that ends the program while it writes pictures: the pictures stop,
// and the folder they were written into is removed as the program ends.
volatile std::sig_atomic_t stopSignal = 0;

void StopPictures(int signal) { stopSignal = signal; }

// Takes SIGTERM, SIGINT and SIGHUP while it lives, so that a stopped run
// leaves no temporary folder with a half picture behind.
class PictureSignals {
 public:
  PictureSignals() {
    struct sigaction stop {};
    stop.sa_handler = StopPictures;
    sigemptyset(&stop.sa_mask);
    for (int k = 0; k < 3; ++k) ::sigaction(signals_[k], &stop, &before_[k]);
  }
  ~PictureSignals() {
    for (int k = 0; k < 3; ++k) ::sigaction(signals_[k], &before_[k], nullptr);
  }
  PictureSignals(const PictureSignals&) = delete;
  PictureSignals& operator=(const PictureSignals&) = delete;

 private:
  const int signals_[3] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction before_[3] {};
};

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
    if (stopSignal != 0 && error_.empty()) error_ = "stopped by a signal: no pictures were written";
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
    if (stopSignal != 0 && error_.empty()) error_ = "stopped by a signal: no pictures were written";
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

// The most pictures one replay writes: a picture a second of a 277-hour session.
constexpr double mostPictures = 1e6;

// What the pictures of a recording would be refused for: a wait's end (which
// the program never sees, only the pictures use it) that runs back before the
// reading before it or on past the reading after it, which no host's clock
// gives; or more pictures than mostPictures at this interval. "" when none.
std::string PicturesProblem(const Recording& recording, const std::string& name, double every) {
  const std::string prefix = "recording " + ShownText(name) + " line ";
  double latest = recording.header.clockStart;
  double before = latest;
  std::optional<RecordingEvent> openWait;  // the wait just before, while no reading has followed it
  for (const RecordingEvent& event : recording.events) {
    if (event.kind != RecordingEvent::Kind::Clock && event.kind != RecordingEvent::Kind::Wait) continue;
    if (openWait && event.kind == RecordingEvent::Kind::Clock && event.clock < openWait->clock)
      return prefix + std::to_string(openWait->line) + ": a wait ends after the clock reading that follows it";
    openWait.reset();
    if (event.kind == RecordingEvent::Kind::Wait) {
      if (event.clock < before)
        return prefix + std::to_string(event.line) + ": a wait ends before the clock reading before it";
      openWait = event;
    }
    before = event.clock;
    latest = std::max(latest, event.clock);
  }
  const double pictures = (latest - recording.header.clockStart) / every;
  if (!(pictures <= mostPictures)) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "--pictures: a picture every %g s of this %.0f-second session would be %.0f pictures, "
                  "more than %.0f; give a longer --every",
                  every, std::min(latest - recording.header.clockStart, 1e300), std::min(pictures, 1e300), mostPictures);
    return text;
  }
  return "";
}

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
  std::optional<PictureSignals> signals;
  if (!picturesDir.empty()) signals.emplace();
  StagedFolder folder;
  std::unique_ptr<ReplayPictures> pictures;
  if (!picturesDir.empty()) {
    if (const std::string problem = PicturesProblem(recording, recordingPath, every); !problem.empty())
      return Refuse(problem);
    if (!folder.Begin(picturesDir, StagedFolder::Placing::AddTo, error)) return Refuse(error);
    pictures = std::make_unique<ReplayPictures>(folder, every, recording.header.clockStart);
    options.watcher = pictures.get();
    options.onWait = [&pictures](double clock) { pictures->AtWait(clock); };
  }
  const ReplayOutcome outcome = ReplayRecording(recording, recordingPath, options);
  if (!outcome.error.empty()) return Refuse(outcome.error);
  if (stopSignal != 0) {
    std::fprintf(stderr, "zek: stopped by signal %d: no pictures were written\n", static_cast<int>(stopSignal));
    return 128 + stopSignal;
  }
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
