// The replay's controls: a position that runs on at a speed from an anchor, moved by the viewer's keys.
#include "recording/replay_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "flow/run_watch.h"
#include "recording/replay.h"

namespace {

// Turns key presses and the real clock into the moment of a recording to show. OutlineOf replays a
// recording at once to learn where its waits and runs lie, and a ReplayPlayer uses such an outline
// to bound its seeks and scale its time bar. The player keeps no running clock: it works the
// moment out on demand from an anchor, which pairs a recording moment with a real time. A change
// of speed or pause therefore sets a new anchor at the current moment.
constexpr double shortSeek = 10;  // seconds, the arrows
constexpr double longSeek = 60;   // PgUp and PgDn

// Notes at which wait each run showed its first picture and lost its closing view.
class OutlineWatcher : public RunWatcher {
 public:
  explicit OutlineWatcher(SessionOutline& outline) : outline_(outline) {}

  void RunStarted(const RunRecord& run) override {
    outline_.runs.push_back(SessionOutline::Run{run.number, -1, -1});
    startPending_ = true;
  }
  void RunEnded(const RunRecord&) override { endPending_ = true; }

  // Runs start and end between waits, so the callbacks only leave a flag and the next wait
  // supplies the clock.
  void AtWait(double clock) {
    if (!seenWait_) outline_.start = clock;
    seenWait_ = true;
    if (startPending_) outline_.runs.back().start = clock;
    if (endPending_) outline_.runs.back().end = clock;
    startPending_ = endPending_ = false;
    // Moves on at each wait; unless the replay diverged, ReplayRecording's closing onWait call
    // brings it to the last clock reading.
    outline_.end = clock;
  }

 private:
  SessionOutline& outline_;
  bool seenWait_ = false;
  bool startPending_ = false;
  bool endPending_ = false;
};

}  // namespace

SessionOutline OutlineOf(const Recording& recording) {
  SessionOutline outline;
  outline.clockStart = recording.header.clockStart;
  // Keeps the bounds in order for std::clamp even when the replay diverges before its first wait.
  outline.start = outline.end = recording.header.clockStart;
  OutlineWatcher watcher(outline);
  ReplayOptions options;
  options.watcher = &watcher;
  options.onWait = [&watcher](double clock) { watcher.AtWait(clock); };
  ReplayRecording(recording, "", options);
  for (SessionOutline::Run& run : outline.runs) {
    // -1 marks a moment never reached, which relies on clock readings not being negative.
    if (run.start < 0) run.start = outline.end;
    if (run.end < 0) run.end = outline.end;
  }
  return outline;
}

ReplayPlayer::ReplayPlayer(SessionOutline outline, double realNow)
    : outline_(std::move(outline)), anchorPosition_(outline_.clockStart), anchorReal_(realNow) {}

double ReplayPlayer::Speed() const { return std::ldexp(1.0, speedStep_); }

// At 2x, 3 real seconds after an anchor at 100 the position is 106. Paused or live, the anchor
// itself is the position.
double ReplayPlayer::Position(double realNow) const {
  if (paused_ || live_) return anchorPosition_;
  const double position = anchorPosition_ + (realNow - anchorReal_) * Speed();
  return std::clamp(position, outline_.clockStart, outline_.end);
}

// The inverse of Position: at 4x, a moment 10 seconds ahead is due in 2.5 real seconds. While
// playing, a moment already reached gives realNow, so a wait held until then is due at once.
double ReplayPlayer::RealTimeAt(double position, double realNow) const {
  const double now = Position(realNow);
  if (paused_ || live_ || position <= now) return paused_ || live_ ? std::numeric_limits<double>::infinity() : realNow;
  return realNow + (position - now) / Speed();
}

void ReplayPlayer::Anchor(double position, double realNow) {
  anchorPosition_ = std::clamp(position, outline_.clockStart, outline_.end);
  anchorReal_ = realNow;
}

void ReplayPlayer::SeekTo(double position, double realNow) { Anchor(position, realNow); }

void ReplayPlayer::TookOver(double moment) {
  live_ = true;
  liveFrom_ = moment;
  anchorPosition_ = moment;
}

ReplayPlayer::Action ReplayPlayer::Key(const std::string& key, double realNow) {
  if (key == "\x1b") return Action::End;
  if (live_) return Action::None;
  const double now = Position(realNow);
  if (key == " ") {
    // Play at the end starts again from the beginning, as players do.
    if (paused_ && now >= outline_.end) Anchor(outline_.clockStart, realNow);
    else Anchor(now, realNow);
    // The anchor was renewed just before, so time spent paused is not counted on resuming.
    paused_ = !paused_;
    return Action::Changed;
  }
  if (key == "+" || key == "=" || key == "-" || key == "_") {
    const int step = speedStep_ + (key == "+" || key == "=" ? 1 : -1);
    if (step < slowestStep || step > fastestStep) return Action::None;
    // Without a new anchor, going from 1x to 2x ten seconds after the old one would jump ten
    // seconds ahead.
    Anchor(now, realNow);
    speedStep_ = step;
    return Action::Changed;
  }
  if (key == "t" || key == "T") {
    if (now >= outline_.end) return Action::None;  // the program has ended: nothing to take over
    Anchor(now, realNow);
    // Holds the position still until Play next looks at TakeOverAsked and hands over to the live
    // host.
    paused_ = true;
    takeOverAsked_ = true;
    return Action::TakeOver;
  }
  double target = now;
  // These keys begin with a NUL character, so the length must be given or the string would be
  // empty.
  if (key == std::string("\0K", 2)) target = now - shortSeek;          // left
  else if (key == std::string("\0M", 2)) target = now + shortSeek;     // right
  else if (key == std::string("\0I", 2)) target = now - longSeek;      // PgUp
  else if (key == std::string("\0Q", 2)) target = now + longSeek;      // PgDn
  else if (key == std::string("\0G", 2)) target = outline_.clockStart;  // Home
  else if (key == std::string("\0O", 2)) target = outline_.end;        // End
  else if (key == "n") {
    const auto next = std::find_if(outline_.runs.begin(), outline_.runs.end(),
                                   [now](const SessionOutline::Run& run) { return run.start > now; });
    if (next == outline_.runs.end()) return Action::None;
    target = next->start;
  } else if (key == "N") {
    // Strictly before now: at the exact start of a run this goes to the previous run, later in the
    // run to its own start.
    const auto previous = std::find_if(outline_.runs.rbegin(), outline_.runs.rend(),
                                       [now](const SessionOutline::Run& run) { return run.start < now; });
    if (previous == outline_.runs.rend()) return Action::None;
    target = previous->start;
  } else {
    return Action::None;
  }
  // The target may lie outside the session; Anchor clamps it.
  SeekTo(target, realNow);
  return Action::Changed;
}

std::string ReplayPlayer::SessionTimeText(double sessionSeconds) {
  // Rounds before splitting, so 59.96 becomes 0:01:00.0 and not 0:00:60.0.
  const long long tenths = std::llround(std::max(0.0, sessionSeconds) * 10);
  const long long seconds = tenths / 10;
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld", seconds / 3600, seconds / 60 % 60, seconds % 60,
                tenths % 10);
  return text;
}

PlayerBar ReplayPlayer::Bar(double realNow) const {
  // The floor avoids dividing by zero when the session has no length.
  const double length = std::max(outline_.end - outline_.clockStart, 1e-9);
  const auto fraction = [&](double clock) { return (clock - outline_.clockStart) / length; };
  PlayerBar bar;
  bar.text = BarText(realNow);
  bar.position = fraction(Position(realNow));
  for (const SessionOutline::Run& run : outline_.runs) bar.runs.emplace_back(fraction(run.start), fraction(run.end));
  return bar;
}

std::string ReplayPlayer::BarText(double realNow) const {
  const double now = Position(realNow);
  std::string text = SessionTimeText(now - outline_.clockStart) + " / " +
                     SessionTimeText(outline_.end - outline_.clockStart);
  if (live_) return text + "  live since " + SessionTimeText(liveFrom_ - outline_.clockStart) + " (taken over)";
  const double speed = Speed();
  // Below 1x only the steps -1 and -2 exist; a lower slowestStep would need its own text here.
  text += speed >= 1 ? "  " + std::to_string(static_cast<int>(speed)) + "x" : speed == 0.5 ? "  1/2x" : "  1/4x";
  int run = 0;
  // The last run begun by now counts, even after its end, until the next one starts.
  for (const SessionOutline::Run& each : outline_.runs)
    if (each.start <= now) run = each.number;
  if (run > 0) text += "  run " + std::to_string(run) + " of " + std::to_string(outline_.runs.back().number);
  if (now >= outline_.end) text += "  end";
  else if (paused_) text += "  paused";
  return text + "  (T takes over)";
}
