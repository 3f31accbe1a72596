// The seeded monkey: whole sessions headless, driven by random keys, answers and waits, checked after every step.
//
//   zek_monkey [--first SEED] [--seeds N]   run N seeds from SEED on (default 1 and 100)
//   zek_monkey --script SEED                 print the session of a seed as a headless script
//
// Each seed is one session of the program: the quick start or the normal start,
// a clock at start, then a few hundred steps, each a key, an answer or a wait,
// followed by a capture at which the checks run. Every seed runs twice; both
// runs must show the same screens at the same clock readings.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "console/shown_text.h"
#include "exercise/session_inputs.h"
#include "flow/driver.h"
#include "flow/run_watch.h"
#include "hosts/scripted/headless_host.h"
#include "hosts/scripted/script.h"

namespace {

constexpr int stepsPerSession = 160;
constexpr int trackLimit = 100;
// Host calls the program may make between two steps before it counts as stuck:
// a fixed allowance and a generous one per virtual second that passed (a tick
// reads the clock a few times a second).
constexpr double hostCallAllowance = 20000;
constexpr double hostCallsPerSecond = 200;
// Real time one run of a seed may take before the watchdog calls it a hang.
constexpr unsigned watchdogSeconds = 120;

// ---- The session of a seed ----------------------------------------------------

struct MonkeySession {
  bool quickStart = false;
  double clockStart = 0;
  std::string script;
};

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : engine_(seed) {}
  // 0 <= n < count, the same on every platform (no library distribution).
  std::uint64_t Below(std::uint64_t count) { return engine_() % count; }
  bool Chance(int percent) { return Below(100) < static_cast<std::uint64_t>(percent); }
  template <typename T, std::size_t N>
  const T& Pick(const T (&choices)[N]) {
    return choices[Below(N)];
  }

 private:
  std::mt19937_64 engine_;
};

const char* const keyNames[] = {"ENTER", "ESC",  "BACKSPACE", "TAB", "SPACE", "UP",     "DOWN",
                                "LEFT",  "RIGHT", "HOME",     "END", "PGUP",  "PGDN",   "INSERT",
                                "DELETE", "F1",   "F2",       "F3",  "F4",    "F5",     "F6",
                                "F7",    "F8",    "F9",       "F10"};
const char* const runKeys[] = {"h", "c", "b", "a", "s", "v", "r", "p", "g",
                               "H", "C", "B", "A", "S", "V", "R", "P", "G"};
const char* const extremeAnswers[] = {"",     "0",      "-1",     "-360",   "1e38",  "-1e38",
                                      "3e39", "0.0001", "999999", "1,2",    "\"x",   " 12x",
                                      "1e-40", "360",   "99999999999999999999", "-0"};

// A text of the keys a person may type in an answer, escaped for a type line.
std::string LongText(Dice& dice) {
  static const char letters[] = "0123456789.-+eE abcxyzQ,\"";
  std::string text;
  const std::size_t length = 200 + dice.Below(200);
  for (std::size_t i = 0; i < length; ++i) text += letters[dice.Below(sizeof letters - 1)];
  return text;
}

std::string Answer(Dice& dice) {
  const auto roll = dice.Below(100);
  if (roll < 15) return "12";  // fly
  if (roll < 35) return std::to_string(1 + dice.Below(11));  // a setup item
  if (roll < 36) return "99";
  if (roll < 55) return dice.Chance(90) ? "y" : "n";
  if (roll < 70) return std::to_string(dice.Below(1000));
  if (roll < 75) return LongText(dice);
  return dice.Pick(extremeAnswers);
}

std::string Wait(Dice& dice) {
  const auto roll = dice.Below(100);
  double seconds;
  if (roll < 60) {
    seconds = 0.05 * static_cast<double>(1 + dice.Below(100));  // up to 5 s
  } else if (roll < 90) {
    seconds = static_cast<double>(10 + dice.Below(290));
  } else {
    seconds = static_cast<double>(600 + dice.Below(3000));
  }
  char text[32];
  std::snprintf(text, sizeof text, "wait %.2f", seconds);
  return text;
}

std::string Step(Dice& dice) {
  const auto roll = dice.Below(100);
  if (roll < 25) return "type " + Answer(dice) + "\\n";
  if (roll < 45) return std::string("type ") + dice.Pick(runKeys);
  if (roll < 57) {
    static const char keys[] = "0123456789abcdefghijklmnopqrstuvwxyzQYN .-,";
    return std::string("type ") + keys[dice.Below(sizeof keys - 1)];
  }
  if (roll < 67) return std::string("key ") + dice.Pick(keyNames);
  if (roll < 72) return "type \\e";
  return Wait(dice);
}

MonkeySession SessionOf(std::uint64_t seed) {
  Dice dice(seed);
  MonkeySession session;
  session.quickStart = dice.Chance(40);
  session.clockStart = static_cast<double>(dice.Below(8640000)) / 100;  // any moment of the day
  // Past the title (and, on the normal start, the four instruction pages) at once,
  // so the steps spend their time in exercises.
  session.script = session.quickStart ? "wait 5\n" : "wait 5\ntype abcd\n";
  for (int i = 0; i < stepsPerSession; ++i) session.script += Step(dice) + "\ntext -\n";
  return session;
}

// ---- Running a seed ------------------------------------------------------------

// What the watchdog says, written before each seed starts (a signal handler may
// only write what is ready).
char watchdogMessage[160];

void OnWatchdog(int) {
  [[maybe_unused]] const auto written = write(2, watchdogMessage, std::strlen(watchdogMessage));
  _exit(1);
}

// A hash of a block of memory, eight bytes at a time (a screen is hashed at every step).
std::uint64_t Hash(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
  }
  for (; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// Watches the runs: every position flown is finite, the track log never holds
// more than its capacity.
class RunChecks : public RunWatcher {
 public:
  std::string failure;
  int runs = 0;
  double flownSeconds = 0;

  void RunTicked(const RunRecord& run) override {
    const PathSample& at = run.path.back();
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.secondsFlown))
      Fail("a tick committed a position that is not finite");
  }
  void RunViewShown(const RunRecord& run) override {
    if (run.trackPoints < 0 || run.trackPoints > trackLimit)
      Fail("the track log holds " + std::to_string(run.trackPoints) + " points");
  }
  void RunEnded(const RunRecord& run) override {
    ++runs;
    flownSeconds += run.secondsFlown;
    if (!std::isfinite(run.missDistance)) Fail("the reported distance is not finite");
  }

 private:
  void Fail(const std::string& what) {
    if (failure.empty()) failure = what;
  }
};

// The headless host, counting what the program asks of it between two steps.
class MonkeyHost : public Host {
 public:
  MonkeyHost(std::vector<ScriptCommand> script, double clockStart, HeadlessHost::CaptureHandler onCapture)
      : inner_(std::move(script), clockStart, std::move(onCapture)), stepClock_(clockStart) {}

  double Now() override {
    Count();
    return inner_.Now();
  }
  void Wait(const WaitRequest& request) override {
    Count();
    inner_.Wait(request);
  }
  void Present(const Screen& screen) override { inner_.Present(screen); }

  // A step has ended: the count starts again.
  void StepEnded() {
    calls_ = 0;
    stepClock_ = inner_.Now();
  }
  std::string stuck;

 private:
  void Count() {
    ++calls_;
    const double allowed = hostCallAllowance + hostCallsPerSecond * (inner_.Now() - stepClock_);
    if (calls_ > allowed && stuck.empty()) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "the program made %.0f host calls without reaching its next step (clock %.3f)", calls_,
                    inner_.Now());
      stuck = text;
      throw ProgramEnded{};
    }
  }

  HeadlessHost inner_;
  double stepClock_;
  double calls_ = 0;
};

// A number on the screen that is no number: "nan" or "inf" standing alone.
bool ShowsNoNumber(const Screen& screen) {
  for (int row = 0; row < textRows; ++row) {
    std::string line(screen.cells[row], screen.cells[row] + textColumns);
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"nan", "inf"}) {
      for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
        const bool startsWord = at == 0 || !std::isalpha(static_cast<unsigned char>(line[at - 1]));
        const bool endsWord = at + 3 >= line.size() || !std::isalpha(static_cast<unsigned char>(line[at + 3]));
        if (startsWord && endsWord) return true;
      }
    }
  }
  return false;
}

struct Outcome {
  std::string failure;  // "" when every check held
  std::vector<std::uint64_t> screens;  // a hash of each step's screen and clock
  double virtualSeconds = 0;
  int runs = 0;
  double flownSeconds = 0;
};

Outcome RunSession(const MonkeySession& session) {
  Outcome outcome;
  std::vector<ScriptCommand> script;
  std::string error;
  if (!ParseScript(session.script, script, error)) {
    outcome.failure = "the session's script is refused: " + error;
    return outcome;
  }
  RunChecks checks;
  AddRunWatcher(checks);
  MonkeyHost* hostSeen = nullptr;
  auto onCapture = [&](const ScriptCommand& command, const Screen& screen, double clock) {
    std::uint64_t hash = Hash(1469598103934665603ull, &screen, sizeof screen);
    hash = Hash(hash, &clock, sizeof clock);
    outcome.screens.push_back(hash);
    std::string problem;
    if (ScreenMode() != 0 && ScreenMode() != 9) problem = "the screen mode is " + std::to_string(ScreenMode());
    if (problem.empty() && ShowsNoNumber(screen)) problem = "the screen shows a value that is no number";
    if (problem.empty() && !checks.failure.empty()) problem = checks.failure;
    if (!problem.empty()) {
      outcome.failure = problem + " after the step on script line " + std::to_string(command.line - 1);
      return std::string("stop");
    }
    if (hostSeen) hostSeen->StepEnded();
    return std::string();
  };
  SetCommandLineText(session.quickStart ? "q" : "");
  Session().date = "2026-01-01";
  MonkeyHost host(std::move(script), session.clockStart, onCapture);
  hostSeen = &host;
  alarm(watchdogSeconds);
  try {
    RunProgramOn(host);
  } catch (const std::exception& failure) {
    outcome.failure = std::string("the program threw: ") + failure.what();
  }
  alarm(0);
  RemoveRunWatcher(checks);
  if (outcome.failure.empty() && !host.stuck.empty()) outcome.failure = host.stuck;
  if (outcome.failure.empty() && !checks.failure.empty()) outcome.failure = checks.failure;
  if (outcome.failure.empty() && ScreenMode() != 0 && ScreenMode() != 9)
    outcome.failure = "the program ended in screen mode " + std::to_string(ScreenMode());
  outcome.virtualSeconds = host.Now() - session.clockStart;
  outcome.runs = checks.runs;
  outcome.flownSeconds = checks.flownSeconds;
  return outcome;
}

void PrintReplay(std::uint64_t seed) {
  std::fprintf(stderr,
               "  replay: zek_monkey --first %llu --seeds 1\n"
               "  or as a script: zek_monkey --script %llu > seed.script, then the command in its first line\n",
               static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
}

bool ReadCount(const char* text, std::uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long read = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || text[0] == '-') return false;
  value = read;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t first = 1, seeds = 100;
  bool printScript = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    const bool known = option == "--first" || option == "--seeds" || option == "--script";
    if (!known || i + 1 == argc) {
      std::fprintf(stderr, "zek_monkey: usage: zek_monkey [--first SEED] [--seeds N] | --script SEED\n");
      return 2;
    }
    std::uint64_t value = 0;
    if (!ReadCount(argv[++i], value)) {
      std::fprintf(stderr, "zek_monkey: %s needs a whole number, not '%s'\n", argv[i - 1],
                   ShownText(argv[i]).c_str());
      return 2;
    }
    if (option == "--seeds") seeds = value;
    else first = value;
    if (option == "--script") printScript = true;
  }

  if (printScript) {
    const MonkeySession session = SessionOf(first);
    std::printf("# zek --headless --clock %.2f --script seed.script%s\n%s", session.clockStart,
                session.quickStart ? " q" : "", session.script.c_str());
    return 0;
  }

  std::signal(SIGALRM, OnWatchdog);
  int failed = 0;
  double virtualSeconds = 0, flownSeconds = 0;
  long runs = 0, steps = 0;
  for (std::uint64_t seed = first; seed < first + seeds; ++seed) {
    std::snprintf(watchdogMessage, sizeof watchdogMessage,
                  "monkey: seed %llu FAILED: it hung for %u s of real time\n"
                  "  replay: zek_monkey --first %llu --seeds 1\n",
                  static_cast<unsigned long long>(seed), watchdogSeconds,
                  static_cast<unsigned long long>(seed));
    const MonkeySession session = SessionOf(seed);
    const Outcome once = RunSession(session);
    const Outcome again = once.failure.empty() ? RunSession(session) : once;
    std::string failure = once.failure;
    if (failure.empty() && !again.failure.empty()) failure = "the second run failed: " + again.failure;
    if (failure.empty() && once.screens != again.screens) {
      std::size_t step = 0;
      while (step < once.screens.size() && step < again.screens.size() && once.screens[step] == again.screens[step])
        ++step;
      failure = "the second run of the seed showed another screen at step " + std::to_string(step + 1);
    }
    if (!failure.empty()) {
      ++failed;
      std::fprintf(stderr, "monkey: seed %llu FAILED: %s\n", static_cast<unsigned long long>(seed),
                   failure.c_str());
      PrintReplay(seed);
    }
    virtualSeconds += once.virtualSeconds;
    flownSeconds += once.flownSeconds;
    runs += once.runs;
    steps += static_cast<long>(once.screens.size());
  }
  std::printf("monkey: seeds %llu to %llu: %llu sessions, %ld steps, %ld runs, %.1f virtual hours (%.1f flown in runs)\n",
              static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + seeds - 1),
              static_cast<unsigned long long>(seeds), steps, runs, virtualSeconds / 3600,
              flownSeconds / 3600);
  std::printf("%llu passed, %d failed\n", static_cast<unsigned long long>(seeds - failed), failed);
  return failed == 0 ? 0 : 1;
}
