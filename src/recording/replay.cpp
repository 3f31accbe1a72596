// Replaying a recording: a host that gives back the recorded readings and keys and stops at the first mismatch.
#include "recording/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/files.h"
#include "console/shown_text.h"
#include "flow/driver.h"

namespace {

// The host of a replay. Any call of the console that is not the next recorded
// event ends the program with the divergence kept; so does the end of a
// recording cut short. Every call takes one event, so a replay always ends.
class ReplayHost : public Host {
 public:
  ReplayHost(const Recording& recording, const std::string& name, const ReplayOptions& options)
      : recording_(recording), name_(ShownText(name)), options_(options), now_(recording.header.clockStart) {
    if (options_.pace != nullptr) paceStart_ = options_.pace->Now();
  }

  double Now() override {
    const RecordingEvent& event = Next("reads the clock");
    if (event.kind != RecordingEvent::Kind::Clock) Diverge(event, "the program reads the clock where the recording has " + What(event));
    now_ = event.clock;
    hostTime_ = now_;
    return now_;
  }

  void Wait(const WaitRequest& request) override {
    const RecordingEvent& event = Next("waits");
    if (event.kind != RecordingEvent::Kind::Wait) Diverge(event, "the program waits where the recording has " + What(event));
    if (event.request != WaitRequestCode(request))
      Diverge(event, "the program waits for something else than the recording's wait asked for");
    if (options_.onWait) options_.onWait(hostTime_);
    if (options_.pace != nullptr) Hold(request, event.clock);
    hostTime_ = event.clock;
    for (const std::string& key : event.keys) PushKey(key);
    // A new name given during this wait holds from its end on, as it did live.
    while (next_ < recording_.events.size() && recording_.events[next_].kind == RecordingEvent::Kind::Student)
      Session().student = recording_.events[next_++].student;
    if (event.endsProgram) throw ProgramEnded{};
  }

  void Present(const Screen& screen) override {
    if (options_.pace != nullptr) options_.pace->Present(screen);
  }

  // After the program has ended: the recording must end there too.
  void Finish() {
    if (!outcome_.error.empty() || !outcome_.stoppedEarly.empty() || outcome_.endedByViewer) return;
    if (next_ < recording_.events.size()) {
      const RecordingEvent& event = recording_.events[next_];
      if (event.kind != RecordingEvent::Kind::End)
        Diverge(event, "the program has ended where the recording goes on", Unwind::No);
      return;
    }
    if (!recording_.complete) StopEarly();
  }

  ReplayOutcome& Outcome() {
    outcome_.lastClock = hostTime_;
    return outcome_;
  }

 private:
  enum class Unwind { Yes, No };

  const RecordingEvent& Next(const char* doing) {
    if (!outcome_.error.empty() || !outcome_.stoppedEarly.empty()) throw ProgramEnded{!outcome_.stoppedEarly.empty()};
    if (next_ == recording_.events.size()) {
      if (recording_.complete) {
        outcome_.error = Prefix(recording_.events.empty() ? 0 : recording_.events.back().line) +
                         "the program " + doing + " after the recording's end";
        throw ProgramEnded{};
      }
      StopEarly();
      throw ProgramEnded{true};
    }
    const RecordingEvent& event = recording_.events[next_++];
    if (event.kind == RecordingEvent::Kind::End)
      Diverge(event, std::string("the program ") + doing + " where the recording has ended");
    return event;
  }

  static std::string What(const RecordingEvent& event) {
    switch (event.kind) {
      case RecordingEvent::Kind::Clock: return "a clock reading";
      case RecordingEvent::Kind::Wait: return "a wait";
      case RecordingEvent::Kind::Student: return "a new student's name";
      case RecordingEvent::Kind::End: return "its end";
    }
    return "an event";
  }

  std::string Prefix(int line) const { return "recording " + name_ + " line " + std::to_string(line) + ": "; }

  void Diverge(const RecordingEvent& event, const std::string& what, Unwind unwind = Unwind::Yes) {
    outcome_.error = Prefix(event.line) + "the replay does not follow the recording: " + what;
    if (unwind == Unwind::Yes) throw ProgramEnded{};
  }

  void StopEarly() {
    outcome_.stoppedEarly = Prefix(recording_.cutLine) +
                            "the recording stops early (before the session's end: downloaded during the session, "
                            "or the program was killed); replayed as far as it goes";
  }

  // At the recorded pace: shows the wait on the real host until its clock has
  // run as far since the start as the recording's had when the wait ended.
  void Hold(const WaitRequest& request, double until) {
    Host& pace = *options_.pace;
    const double target = paceStart_ + (until - recording_.header.clockStart);
    WaitRequest shown = request;
    shown.deadline = target;
    try {
      while (pace.Now() < target) pace.Wait(shown);
    } catch (const ProgramEnded&) {
      outcome_.endedByViewer = true;
      throw;
    }
  }

  const Recording& recording_;
  std::string name_;
  const ReplayOptions& options_;
  std::size_t next_ = 0;
  double now_;
  double hostTime_ = now_;  // the latest the recording says of the host's clock
  double paceStart_ = 0;
  ReplayOutcome outcome_;
};

}  // namespace

bool ReadRecordingFile(const std::string& path, Recording& recording, std::string& error) {
  const std::string name = ShownText(path);
  std::string text;
  std::string reason;
  switch (ReadFileBounded(path, recordingSizeLimit, text, reason)) {
    case FileRead::Read:
      break;
    case FileRead::TooLarge:
      error = "recording " + name + " line 1: larger than " + std::to_string(recordingSizeLimit >> 20) +
              " MB, more than this program records";
      return false;
    case FileRead::Failed:
      error = "cannot read recording " + name + ": " + reason;
      return false;
  }
  std::string problem;
  if (!ParseRecording(text, recording, problem)) {
    error = "recording " + name + " " + problem;
    return false;
  }
  return true;
}

ReplayOutcome ReplayRecording(const Recording& recording, const std::string& name, const ReplayOptions& options) {
  SetCommandLineText(recording.header.commandLineText);
  Session() = recording.header.session;
  if (options.watcher != nullptr) AddRunWatcher(*options.watcher);
  ReplayHost host(recording, name, options);
  try {
    RunProgramOn(host);
  } catch (...) {
    if (options.watcher != nullptr) RemoveRunWatcher(*options.watcher);
    throw;
  }
  if (options.watcher != nullptr) RemoveRunWatcher(*options.watcher);
  host.Finish();
  ReplayOutcome outcome = host.Outcome();
  if (options.onWait && outcome.error.empty()) options.onWait(outcome.lastClock);
  return outcome;
}

bool ReplayRecordingFile(const std::string& path, RunWatcher* watcher, RecordingHeader& header,
                         std::string& stoppedEarly, std::string& error) {
  stoppedEarly.clear();
  Recording recording;
  if (!ReadRecordingFile(path, recording, error)) return false;
  header = recording.header;
  ReplayOptions options;
  options.watcher = watcher;
  const ReplayOutcome outcome = ReplayRecording(recording, path, options);
  if (!outcome.error.empty()) {
    error = outcome.error;
    return false;
  }
  stoppedEarly = outcome.stoppedEarly;
  return true;
}
