// Replaying a recording: a host that gives back the recorded readings and keys and stops at the first mismatch.
#include "recording/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "console/console.h"
#include "console/files.h"
#include "console/program_version.h"
#include "console/shown_text.h"
#include "flow/driver.h"
#include "recording/recording_host.h"
#include "recording/replay_player.h"

namespace {

// Thrown out of a wait when the viewer seeks to a moment before it: the replay
// starts again from the recording's start.
struct ReplayRewound {};

// The screen of before the first wait: nothing drawn yet.
const Screen& BlankScreen() {
  static const Screen blank{};
  return blank;
}

// The host of a replay. Any call of the console that is not the next recorded
// event ends the program with the divergence kept; so does the end of a
// recording cut short. Every call takes one event, so a replay always ends.
// Once a live host has taken over, every call goes to it, its clock moved on to
// go on from the moment of the take-over.
class ReplayHost : public Host {
 public:
  ReplayHost(const Recording& recording, const std::string& name, const ReplayOptions& options)
      : recording_(recording), events_(recording.events), name_(ShownText(name)), options_(options),
        now_(recording.header.clockStart) {
    if (options_.pace != nullptr) paceStart_ = options_.pace->Now();
  }

  double Now() override {
    if (live_ == nullptr && TakesOverAtCut()) BeginLive(hostTime_);
    if (live_ != nullptr) {
      now_ = std::max(now_, live_->Now() + offset_);  // never back, whatever the rounding
      hostTime_ = now_;
      return now_;
    }
    const RecordingEvent& event = Next("reads the clock");
    if (event.kind != RecordingEvent::Kind::Clock) Diverge(event, "the program reads the clock where the recording has " + What(event));
    now_ = event.clock;
    hostTime_ = now_;
    return now_;
  }

  void Wait(const WaitRequest& request) override {
    if (live_ == nullptr && TakesOverAtCut()) BeginLive(hostTime_);
    if (live_ != nullptr) {
      if (options_.onWait) options_.onWait(hostTime_);
      LiveWait(request);
      return;
    }
    const RecordingEvent& event = Next("waits");
    if (event.kind != RecordingEvent::Kind::Wait) Diverge(event, "the program waits where the recording has " + What(event));
    if (event.request != WaitRequestCode(request))
      Diverge(event, "the program waits for something else than the recording's wait asked for");
    if (options_.onWait) options_.onWait(hostTime_);
    const double start = hostTime_;
    // What the session last showed, for the viewer at its end.
    if (options_.player != nullptr && event.line == recording_.events.LastWaitLine())
      lastWaitScreen_ = std::make_unique<Screen>(CurrentScreen());
    // The picture of this wait is the one shown until the next wait begins.
    const double spanEnd = event.endsProgram ? event.clock : events_.SpanEnd(event);
    // The wait taken over is the one whose picture the moment shows: the first
    // wait of that instant, or the one under way then. The wait a host ended the
    // program in is taken over when reached, at its end at the latest.
    if (std::isfinite(options_.takeOverAt) && options_.live != nullptr &&
        (event.endsProgram || options_.takeOverAt <= start || options_.takeOverAt < spanEnd)) {
      const double moment = std::min(std::max(start, options_.takeOverAt), event.endsProgram ? event.clock : spanEnd);
      BeginLive(moment);
      LiveWait(request);
      return;
    }
    if (Paced() && options_.player != nullptr) {
      if (Play(request, start, spanEnd)) {
        LiveWait(request);
        return;
      }
    } else if (Paced()) {
      Hold(request, event.clock);
    }
    hostTime_ = event.clock;
    std::string key;
    for (std::size_t at = 0; event.NextKey(at, key);) PushKey(key);
    const bool endsProgram = event.endsProgram;  // event changes as the next ones are looked at
    // A new name given during this wait holds from its end on, as it did live.
    for (const RecordingEvent* next = events_.Peek(); next != nullptr && next->kind == RecordingEvent::Kind::Student;
         next = events_.Peek())
      Session().student = events_.Next()->student;
    if (endsProgram) throw ProgramEnded{};
  }

  void Present(const Screen& screen) override {
    if (live_ != nullptr) {
      live_->Present(screen);
    } else if (Paced() && options_.player == nullptr) {
      options_.pace->Present(screen);
    }
  }

  double WaitEnded() override { return live_ != nullptr ? std::max(now_, live_->WaitEnded() + offset_) : hostTime_; }

  // After the program has ended: the recording must end there too.
  void Finish() {
    if (live_ != nullptr) return;  // the live part has no recording to follow
    if (!outcome_.error.empty() || !outcome_.stoppedEarly.empty() || outcome_.endedByViewer) return;
    if (const RecordingEvent* event = events_.Peek(); event != nullptr) {
      if (event->kind != RecordingEvent::Kind::End)
        Diverge(*event, "the program has ended where the recording goes on", Unwind::No);
      return;
    }
    if (!recording_.complete) StopEarly();
  }

  // The screen of the recording's last wait, once the player has got there; nullptr before.
  const Screen* LastWaitScreen() const { return lastWaitScreen_.get(); }

  ReplayOutcome& Outcome() {
    outcome_.lastClock = hostTime_;
    return outcome_;
  }

 private:
  enum class Unwind { Yes, No };

  // Shown at a pace, not run at once towards a take-over.
  bool Paced() const { return options_.pace != nullptr && !std::isfinite(options_.takeOverAt); }

  bool TakesOverAtCut() {
    return options_.live != nullptr && std::isfinite(options_.takeOverAt) && !recording_.complete &&
           events_.Peek() == nullptr && outcome_.error.empty();
  }

  void BeginLive(double moment) {
    live_ = options_.live;
    offset_ = moment - live_->Now();
    now_ = std::max(now_, moment);
    hostTime_ = now_;
    outcome_.takenOver = true;
    outcome_.takenOverAt = moment;
    if (options_.onTakeOver) options_.onTakeOver(moment);
    live_->Present(CurrentScreen());
  }

  void LiveWait(const WaitRequest& request) {
    WaitRequest shifted = request;
    shifted.deadline = request.deadline - offset_;
    try {
      live_->Wait(shifted);
    } catch (const ProgramEnded&) {
      hostTime_ = WaitEnded();
      throw;
    }
    hostTime_ = WaitEnded();
  }

  const RecordingEvent& Next(const char* doing) {
    if (!outcome_.error.empty() || !outcome_.stoppedEarly.empty()) throw ProgramEnded{!outcome_.stoppedEarly.empty()};
    const RecordingEvent* next = events_.Next();
    if (next == nullptr) {
      if (recording_.complete) {
        outcome_.error = Prefix(recording_.events.LastLine()) +
                         "the program " + doing + " after the recording's end";
        throw ProgramEnded{};
      }
      StopEarly();
      throw ProgramEnded{true};
    }
    const RecordingEvent& event = *next;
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

  // At the viewer's pace: shows this wait's picture while the player's position
  // is in [start, spanEnd). True when the viewer took over meanwhile.
  bool Play(const WaitRequest& request, double start, double spanEnd) {
    Host& pace = *options_.pace;
    ReplayPlayer& player = *options_.player;
    bool shown = false;
    try {
      for (;;) {
        const double real = pace.Now();
        const double position = player.Position(real);
        if (player.TakeOverAsked()) {
          BeginLive(std::clamp(position, start, std::max(start, spanEnd)));
          return true;
        }
        // Before the first wait there is nothing to go back to.
        if (position < start && waitsPlayed_ > 0) throw ReplayRewound{};
        // A moment that waits begin at shows the first of them.
        if (position >= spanEnd && position != start) {
          ++waitsPlayed_;
          return false;
        }
        // Before the first wait nothing was shown yet, as the pictures of a
        // replay have it.
        const bool beforeAll = position < start && waitsPlayed_ == 0;
        if (!shown || beforeAll != blankShown_) pace.Present(beforeAll ? BlankScreen() : CurrentScreen());
        blankShown_ = beforeAll;
        shown = true;
        WaitRequest held = request;
        held.deadline = std::min(player.RealTimeAt(spanEnd, real), player.Paused() ? held.deadline : real + barRefresh);
        if (player.Paused()) held.deadline = std::numeric_limits<double>::infinity();
        pace.Wait(held);
      }
    } catch (const ProgramEnded&) {
      outcome_.endedByViewer = true;
      throw;
    }
  }

  static constexpr double barRefresh = 0.1;  // seconds between the time bar's updates while playing

  const Recording& recording_;
  RecordingEvents::Reader events_;  // the events not yet taken
  std::string name_;
  const ReplayOptions& options_;
  double now_;
  double hostTime_ = now_;  // the latest the recording says of the host's clock
  double paceStart_ = 0;
  std::unique_ptr<Screen> lastWaitScreen_;
  long long waitsPlayed_ = 0;  // by Play, so far
  bool blankShown_ = false;    // Play shows the blank screen of before the first wait
  Host* live_ = nullptr;  // once taken over
  double offset_ = 0;     // the live host's clock + offset_ = the session's clock
  ReplayOutcome outcome_;
};

// After the program has ended at the viewer's pace: the last picture the
// session showed while it ran (the screen of its last wait) stays until the
// viewer seeks back (true) or ends the replay (false).
bool HoldAtEnd(Host& pace, ReplayPlayer& player, const Screen* lastShown) {
  pace.Present(lastShown != nullptr ? *lastShown : CurrentScreen());
  try {
    for (;;) {
      if (player.Position(pace.Now()) < player.Outline().end) return true;
      pace.Wait(WaitRequest{});
    }
  } catch (const ProgramEnded&) {
    return false;
  }
}

// The lines of a new recording: held back while the replay may still start
// again, then handed on.
struct StagedLines {
  const std::function<void(std::string_view)>* sink = nullptr;
  bool held = false;
  std::string pending;

  static void Take(void* context, std::string_view line) {
    auto* self = static_cast<StagedLines*>(context);
    if (self->held) {
      self->pending.append(line);
    } else {
      (*self->sink)(line);
    }
  }
  void Release() {
    held = false;
    if (!pending.empty()) (*sink)(pending);
    pending.clear();
  }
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
  if (!ParseRecording(std::move(text), recording, problem)) {
    error = "recording " + name + " " + problem;
    return false;
  }
  return true;
}

ReplayOutcome ReplayRecording(const Recording& recording, const std::string& name, const ReplayOptions& options) {
  const bool playing = options.pace != nullptr && options.player != nullptr && !std::isfinite(options.takeOverAt);
  for (;;) {
    SetCommandLineText(recording.header.commandLineText);
    Session() = recording.header.session;
    StagedLines lines;
    lines.sink = &options.record;
    lines.held = playing;
    RecordingWriter writer(&StagedLines::Take, &lines);
    ReplayOptions attempt = options;
    attempt.onTakeOver = [&](double clock) {
      if (options.player != nullptr) options.player->TookOver(clock);
      lines.Release();
      if (options.onTakeOver) options.onTakeOver(clock);
    };
    if (options.watcher != nullptr) AddRunWatcher(*options.watcher);
    ReplayHost host(recording, name, attempt);
    try {
      if (options.record) {
        RecordingHeader header = recording.header;
        header.formatVersion = recordingFormatVersion;
        header.programVersion = programVersion;
        writer.WriteHeader(header);
        {
          RecordingHost recorder(host, writer);
          RunProgramOn(recorder);
        }
        writer.Ended();
      } else {
        RunProgramOn(host);
      }
    } catch (const ReplayRewound&) {
      if (options.watcher != nullptr) RemoveRunWatcher(*options.watcher);
      continue;
    } catch (...) {
      if (options.watcher != nullptr) RemoveRunWatcher(*options.watcher);
      throw;
    }
    if (options.watcher != nullptr) RemoveRunWatcher(*options.watcher);
    host.Finish();
    ReplayOutcome outcome = host.Outcome();
    if (playing && outcome.error.empty() && !outcome.takenOver && !outcome.endedByViewer) {
      if (HoldAtEnd(*options.pace, *options.player, host.LastWaitScreen())) continue;
      outcome.endedByViewer = true;
    }
    if (options.record) lines.Release();
    if (options.onWait && outcome.error.empty()) options.onWait(outcome.lastClock);
    return outcome;
  }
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
