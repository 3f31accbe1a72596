// How long the headless front end takes over a script of the largest size it reads (16 MB), of several shapes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "flow/driver.h"
#include "hosts/scripted/headless_host.h"
#include "hosts/scripted/script.h"

namespace {

constexpr std::size_t scriptSize = 16 * 1024 * 1024;
constexpr double clockStart = 43200;

// The title, then the quick start's nine answers: a run of 100 knots from the
// station, 200 NM short of its fix.
const std::string quickStartRun =
    "wait 5\n"
    "type 100\\n1\\n0\\n0\\n360\\n200\\n0\\n0\\n90\\n\n";

// A body repeated until the script is 16 MB, after a start.
std::string Filled(const std::string& start, const std::string& body) {
  std::string script = start;
  script.reserve(scriptSize);
  while (script.size() + body.size() <= scriptSize) script += body;
  return script;
}

// One line of 16 MB of keys, typed into the first answer of the quick start.
std::string OneLongTypeLine() {
  std::string script = "wait 5\ntype ";
  script.append(scriptSize - script.size() - 1, '7');
  return script + "\n";
}

struct Shape {
  const char* name;
  std::string (*make)();
};

const Shape shapes[] = {
    {"one type line into an answer", OneLongTypeLine},
    {"key lines during a run",
     [] { return Filled(quickStartRun, "key ENTER LEFT F1 SPACE\n"); }},
    {"type lines of run commands",
     [] { return Filled(quickStartRun, "type x\nkey DOWN\n"); }},
    {"waits at the offer of another exercise",
     [] { return Filled(quickStartRun + "wait 60\ntype \\e\nwait 1\ntype x\n", "wait 1\n"); }},
    {"comments and blank lines", [] { return Filled("wait 1\n", "# a comment\n\n   \n"); }},
};

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Reading and checking the script, then the whole program on it, as the front end runs it.
void BM_LargestScript(benchmark::State& state) {
  const Shape& shape = shapes[state.range(0)];
  state.SetLabel(shape.name);
  const std::string text = shape.make();
  double clock = 0;
  for (auto _ : state) {
    std::vector<ScriptCommand> script;
    std::string error;
    if (!ParseScript(text, script, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    HeadlessHost host(std::move(script), clockStart, nullptr);
    SetCommandLineText("q");
    RunProgramOn(host);
    clock = host.Now();
  }
  state.counters["script_MB"] = static_cast<double>(text.size()) / (1024 * 1024);
  state.counters["virtual_s"] = clock - clockStart;
  state.counters["peak_RSS_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024;
}
BENCHMARK(BM_LargestScript)->DenseRange(0, sizeof shapes / sizeof shapes[0] - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
