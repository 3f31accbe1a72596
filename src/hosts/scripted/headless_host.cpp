// The headless host: the script advances, and the virtual clock moves, only while the program waits.
#include "hosts/scripted/headless_host.h"

#include <algorithm>
#include <cmath>
#include <utility>

HeadlessHost::HeadlessHost(std::vector<ScriptCommand> script, double clockStart,
                           CaptureHandler onCapture)
    : script_(std::move(script)), now_(clockStart), onCapture_(std::move(onCapture)) {}

double HeadlessHost::Now() { return now_; }

// Each call either moves the clock, puts keys in the buffer, runs at least one
// command or ends the program, so a program that keeps waiting always gets to
// the end of its script.
void HeadlessHost::Wait(const WaitRequest& request) {
  const double deadline = std::isnan(request.deadline) ? INFINITY : request.deadline;
  // A deadline already passed is a poll, not a wait: nothing happens at a poll.
  if (deadline <= now_) return;

  while (!waiting_) {
    if (next_ == script_.size()) throw ProgramEnded{};
    ScriptCommand& command = script_[next_++];
    switch (command.kind) {
      case ScriptCommand::Kind::Type:
      case ScriptCommand::Kind::Key: {
        // The keys go in as far as the key buffer has room; the rest stay with
        // the command and go in at the next wait, so a script loses no key. The
        // command keeps its place in its keys, so a long line costs no more per
        // key than a short one.
        const std::size_t before = keysPushed_;
        while (keysPushed_ < command.keys.size() && KeysWaiting() < keyBufferCapacity)
          PushKey(std::move(command.keys[keysPushed_++]));
        if (keysPushed_ == command.keys.size()) {
          keysPushed_ = 0;
          return;
        }
        if (keysPushed_ > before || std::isfinite(deadline)) {
          --next_;
          // A full buffer while the program sits in a Delay or waits for the
          // tick: its time runs on while the keys wait for room.
          if (keysPushed_ == before) now_ = deadline;
          return;
        }
        // Only a key could end this wait and none fits: never reached with the
        // console's buffer, but the script moves on rather than hang.
        keysPushed_ = 0;
        break;
      }
      case ScriptCommand::Kind::Wait:
        waitEnd_ = now_ + command.seconds;
        waiting_ = true;
        break;
      case ScriptCommand::Kind::Screen:
      case ScriptCommand::Kind::Picture:
      case ScriptCommand::Kind::Text:
        if (onCapture_) {
          captureError_ = onCapture_(command, CurrentScreen(), now_);
          if (!captureError_.empty()) throw ProgramEnded{};
        }
        break;
      case ScriptCommand::Kind::Quit:
        throw ProgramEnded{};
    }
  }

  // A wait command is running: the clock runs to the deadline or to the wait's end.
  // The command after the wait runs at the next wait of the program.
  now_ = std::min(deadline, waitEnd_);
  if (now_ >= waitEnd_) waiting_ = false;
}

void HeadlessHost::Present(const Screen&) {}

void HeadlessHost::Append(ScriptCommand command) { script_.push_back(std::move(command)); }

const std::string& HeadlessHost::CaptureError() const { return captureError_; }
