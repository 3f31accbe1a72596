// How long the class debrief takes: thirty students' one-hour recordings replayed and made into the site.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "console/console.h"
#include "exercise/session_inputs.h"
#include "hosts/headless/class_debrief.h"
#include "hosts/headless/headless_front_end.h"

namespace {

namespace fs = std::filesystem;

constexpr int students = 30;
constexpr double clockStart = 43200;

// The quick start at 100 kt, the fix 200 NM north; student k turns at minute k
// and flies on for the rest of the hour, then ESC, the report, the view and no.
std::string HourScript(int student) {
  return "wait 5\ntype 100\\n1\\n0\\n0\\n360\\n200\\n0\\n0\\n0\\n\nwait " + std::to_string(60 * student) +
         "\ntype h" + std::to_string(10 + student) + "\\n\nwait " + std::to_string(3600 - 60 * student) +
         "\ntype \\e\nwait 1\ntype x\nwait 1\ntype x\nwait 1\ntype n\\n\n";
}

// Thirty recordings in a folder of this process's own, made once.
const fs::path& ClassFolder() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() / ("zek-bench-debrief-" + std::to_string(::getpid()));
    fs::create_directories(path / "class");
    for (int k = 1; k <= students; ++k) {
      const fs::path script = path / ("student-" + std::to_string(k) + ".script");
      std::ofstream(script) << HourScript(k);
      SetCommandLineText("q");
      Session().student = "Student " + std::to_string(k);
      Session().date = "2026-12-22";
      RunHeadless(script.string(), clockStart, (path / "class" / ("student-" + std::to_string(k) + ".zekrec")).string());
    }
    return path;
  }();
  return folder;
}

// zek --debrief OUTDIR CLASS: the time is the wall clock's, since the replays run in worker processes.
void BM_ClassDebriefThirtyHours(benchmark::State& state) {
  const fs::path& folder = ClassFolder();
  int status = 0;
  for (auto _ : state) status = RunClassDebrief((folder / "site").string(), {(folder / "class").string()},
                                                ReplayRecordingForDebrief);
  std::ifstream csv(folder / "site" / "results.csv");
  int lines = 0;
  for (std::string line; std::getline(csv, line);) ++lines;
  if (status != 0 || lines != students + 1) {
    state.SkipWithError("the debrief did not give every student's run");
    return;
  }
  state.counters["recordings"] = students;
  state.counters["workers"] = DebriefWorkers();
}
BENCHMARK(BM_ClassDebriefThirtyHours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
