// How long the class debrief takes: thirty students' one-hour recordings replayed and made into the site.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/console.h"
#include "debrief/class_site.h"
#include "exercise/session_inputs.h"
#include "hosts/class_debrief/class_debrief.h"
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

// Thirty recordings in a folder of this process's own, made once and removed at exit.
class ClassRecordings {
 public:
  ClassRecordings() : folder_(fs::temp_directory_path() / ("zek-bench-debrief-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_ / "class");
    for (int k = 1; k <= students; ++k) {
      const fs::path script = folder_ / ("student-" + std::to_string(k) + ".script");
      std::ofstream(script) << HourScript(k);
      SetCommandLineText("q");
      Session().student = "Student " + std::to_string(k);
      Session().date = "2026-12-22";
      const fs::path recording = folder_ / "class" / ("student-" + std::to_string(k) + ".zekrec");
      RunHeadless(script.string(), clockStart, recording.string());
    }
  }
  ~ClassRecordings() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  const fs::path& Folder() const { return folder_; }

 private:
  fs::path folder_;
};

const fs::path& ClassFolder() {
  static const ClassRecordings recordings;
  return recordings.Folder();
}

// zek --debrief OUTDIR --jobs N CLASS, at one worker and at the default (argument 0: the CPUs this
// process may run on): the time is the wall clock's, since the replays run in worker processes.
void BM_ClassDebriefThirtyHours(benchmark::State& state) {
  const fs::path& folder = ClassFolder();
  const int jobs = static_cast<int>(state.range(0));
  int status = 0;
  for (auto _ : state) status = RunClassDebrief((folder / "site").string(), {(folder / "class").string()},
                                                ReplayRecordingForDebrief, jobs);
  std::ifstream csv(folder / "site" / "results.csv");
  int lines = 0;
  for (std::string line; std::getline(csv, line);) ++lines;
  if (status != 0 || lines != students + 1) {
    state.SkipWithError("the debrief did not give every student's run");
    return;
  }
  state.counters["recordings"] = students;
  state.counters["jobs"] = jobs > 0 ? jobs : DebriefWorkers();
}
BENCHMARK(BM_ClassDebriefThirtyHours)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same in this process alone, one recording after the other: what the workers save.
void BM_ClassDebriefThirtyHoursOneProcess(benchmark::State& state) {
  const fs::path& folder = ClassFolder();
  std::size_t runs = 0;
  for (auto _ : state) {
    std::vector<ReplayedRecording> recordings = FindRecordings({(folder / "class").string()});
    ReplayRecordings(recordings, ReplayRecordingForDebrief, 1);
    std::string error;
    if (!WriteSiteFiles((folder / "site-one").string(), ClassSiteFiles(recordings), error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    runs = 0;
    for (const ReplayedRecording& recording : recordings) runs += recording.runs.size();
  }
  if (runs != students) state.SkipWithError("the debrief did not give every student's run");
  state.counters["recordings"] = students;
}
BENCHMARK(BM_ClassDebriefThirtyHoursOneProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
