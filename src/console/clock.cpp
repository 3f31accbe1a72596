// The clock, the console's waits, the deferred tick and the random generator.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/console.h"
#include "console/console_state.h"
#include "console/console_wait.h"

namespace {

// Numbers a test supplies instead of the generator's. Kept across StartConsole,
// because a test session starts its own console after the test has set it.
std::function<float()> randomOverride;

// A tick interval that is zero, negative or not a number would make the tick
// fall due at every wait; it is taken as one clock tick instead.
double UsableInterval(double seconds) {
  return (std::isfinite(seconds) && seconds > 0) ? std::max(seconds, secondsPerClockTick) : secondsPerClockTick;
}

// Runs the handler once, then moves the next due time forward by whole
// intervals past now, so ticks missed meanwhile do not come in a burst.
void RunTick() {
  ConsoleState& c = Console();
  c.tickPending = false;
  if (c.tickHandler) {
    struct Running {
      ConsoleState& c;
      explicit Running(ConsoleState& state) : c(state) { c.tickRunning = true; }
      ~Running() { c.tickRunning = false; }
    } running(c);
    c.tickHandler();
  }
  const double now = ActiveHost().Now();
  if (c.nextTickDue <= now) {
    c.nextTickDue += c.tickInterval * (std::floor((now - c.nextTickDue) / c.tickInterval) + 1);
    if (c.nextTickDue <= now) c.nextTickDue = now + c.tickInterval;  // rounding at large clock values
  }
}

}  // namespace

void RunTickIfDue() {
  ConsoleState& c = Console();
  if (c.tickRunning || c.tickState == TickState::Off) return;
  const bool due = ActiveHost().Now() >= c.nextTickDue;
  if (c.tickState == TickState::Stopped) {
    if (due) c.tickPending = true;
    return;
  }
  if (due) RunTick();
}

void WaitForHost(double deadline) {
  ConsoleState& c = Console();
  Host& host = ActiveHost();
  if (c.screenChanged) {
    c.screenChanged = false;
    host.Present(c.screen);
  }
  WaitRequest request;
  request.deadline = deadline;
  if (c.tickState == TickState::On && !c.tickRunning) request.deadline = std::min(request.deadline, c.nextTickDue);
  request.showCursor = c.inputCursorShown;
  request.cursorRow = c.inputCursorRow;
  request.cursorColumn = c.inputCursorColumn;
  if (c.inputCursorShown) {
    request.keys = c.inputCursorKeys;
  } else if (c.tickState == TickState::On) {
    request.keys = KeysWanted::Flight;
  } else {
    request.keys = std::isinf(deadline) ? KeysWanted::Any : KeysWanted::None;
  }
  host.Wait(request);
  RunTickIfDue();
}

double ClockSeconds() { return std::floor(ActiveHost().Now() * clockTicksPerSecond) * secondsPerClockTick; }

void Delay(double seconds) {
  // Not a number, negative or infinite: no wait at all rather than a hang.
  if (!std::isfinite(seconds) || seconds <= 0) return;
  Host& host = ActiveHost();
  const double end = host.Now() + seconds;
  while (host.Now() < end) WaitForHost(end);
}

void InstallTick(double intervalSeconds, std::function<void()> handler) {
  ConsoleState& c = Console();
  c.tickInterval = UsableInterval(intervalSeconds);
  c.tickHandler = std::move(handler);
  c.nextTickDue = ActiveHost().Now() + c.tickInterval;
  c.tickPending = false;
}

void TickOn() {
  ConsoleState& c = Console();
  if (c.tickState == TickState::On) return;
  const TickState before = c.tickState;
  c.tickState = TickState::On;
  if (c.tickInterval <= 0) c.tickInterval = UsableInterval(0);
  if (before == TickState::Off) {
    c.nextTickDue = ActiveHost().Now() + c.tickInterval;
    c.tickPending = false;
    return;
  }
  // From stopped: the one tick that fell due meanwhile runs now.
  if (!c.tickRunning && (c.tickPending || ActiveHost().Now() >= c.nextTickDue)) RunTick();
}

void TickStop() {
  ConsoleState& c = Console();
  if (c.tickState == TickState::On) c.tickState = TickState::Stopped;
}

void TickOff() {
  ConsoleState& c = Console();
  c.tickState = TickState::Off;
  c.tickPending = false;
}

float Random() {
  if (randomOverride) {
    const float r = randomOverride();
    // Keep a supplied number inside [0, 1) so no caller meets a value it cannot use.
    if (!(r >= 0.0f)) return 0.0f;
    if (r >= 1.0f) return std::nextafter(1.0f, 0.0f);
    return r;
  }
  const std::uint32_t draw = static_cast<std::uint32_t>(Console().random());
  return static_cast<float>(draw >> 8) * (1.0f / 16777216.0f);
}

// The generator restarts from llround(seed * 100) reduced modulo 2^32, so clock
// readings a hundredth of a second apart give different exercises and a seed
// beyond the range of 64 bits still gives a definite sequence.
void Reseed(double seed) {
  std::uint32_t value = 0;
  const double scaled = seed * 100;
  if (std::isfinite(scaled)) {
    const double reduced = std::fmod(std::round(scaled), 4294967296.0);
    const long long whole = std::llround(reduced);
    value = static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole));
  }
  Console().random.seed(value);
}

void OverrideRandom(std::function<float()> source) { randomOverride = std::move(source); }
