// The headless replay: runs a recording at once and writes its pictures into a folder only when it came through.
#include "hosts/headless/headless_replay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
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

// The pictures go into a fresh folder beside the one asked for; only a replay
// that came through moves them in, so a refused recording leaves nothing.
class PictureFolder {
 public:
  ~PictureFolder() { Discard(); }

  bool Create(const std::string& target, std::string& error) {
    target_ = target;
    struct stat info {};
    if (stat(target.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
      error = "cannot write pictures into " + target + ": it is not a folder";
      return false;
    }
    std::string pattern = target;
    while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    pattern += ".partial-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
      error = "cannot write pictures into " + target + ": " + std::strerror(errno);
      return false;
    }
    partial_ = name.data();
    return true;
  }

  std::string PathOf(const std::string& file) const { return partial_ + "/" + file; }
  void Written(const std::string& file) { files_.push_back(file); }

  // Moves every picture into the folder asked for (made when missing).
  bool Keep(std::string& error) {
    if (mkdir(target_.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot write pictures into " + target_ + ": " + std::strerror(errno);
      return false;
    }
    for (const std::string& file : files_) {
      const std::string to = target_ + "/" + file;
      if (std::rename(PathOf(file).c_str(), to.c_str()) != 0) {
        error = "cannot write " + to + ": " + std::strerror(errno);
        return false;
      }
    }
    files_.clear();
    Discard();
    return true;
  }

  void Discard() {
    if (partial_.empty()) return;
    for (const std::string& file : files_) std::remove(PathOf(file).c_str());
    files_.clear();
    rmdir(partial_.c_str());
    partial_.clear();
  }

 private:
  std::string target_;
  std::string partial_;
  std::vector<std::string> files_;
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
  ReplayPictures(PictureFolder& folder, double every, double clockStart)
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
    const std::string file = RunFile(run, "debrief.svg");
    const std::string path = folder_.PathOf(file);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool written = out != nullptr && std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
    const std::string reason = std::strerror(errno);
    if (out != nullptr && std::fclose(out) != 0) written = false;
    if (out != nullptr) folder_.Written(file);
    if (!written) error_ = "cannot write " + path + ": " + reason;
  }

  const std::string& Error() const { return error_; }

 private:
  static std::string RunFile(const RunRecord& run, const char* what) {
    return "run-" + std::to_string(run.number) + "-" + what;
  }

  void Write(const std::string& file, const Screen& screen) {
    if (!error_.empty()) return;
    if (!WritePng(screen, folder_.PathOf(file), error_)) return;
    folder_.Written(file);
  }

  PictureFolder& folder_;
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

  PictureFolder folder;
  std::unique_ptr<ReplayPictures> pictures;
  if (!picturesDir.empty()) {
    if (!folder.Create(picturesDir, error)) return Refuse(error);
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
    return Refuse("recording " + recordingPath + " ends at " + seconds +
                  " s of session time, before the moment of --take-over: there is nothing to take over");
  }
  if (pictures && !pictures->Error().empty()) return Refuse(pictures->Error());
  if (pictures && !folder.Keep(error)) return Refuse(error);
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
