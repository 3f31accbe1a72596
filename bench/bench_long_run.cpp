// Ten virtual hours in one run with the track log overflowing: the time it takes and the memory it holds, hour by hour.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "flow/driver.h"
#include "flow/run_watch.h"
#include "hosts/scripted/headless_host.h"
#include "hosts/scripted/script.h"

namespace {

constexpr double clockStart = 3600;
constexpr int hours = 10;
constexpr int headingChangesPerHour = 60;

// The quick start at 60 knots from the station, the fix 200 NM north; then a
// heading entry every minute, east and west in turn, so the aircraft stays
// within a mile of the station's meridian and far from both ends of the run,
// and the track log (a point per entry) overflows six times an hour. The
// screen is taken at the end of every hour; then ESC, the report and the view.
std::string LongRunScript() {
  std::string script = "wait 5\ntype 60\\n1\\n0\\n0\\n360\\n200\\n0\\n0\\n90\\n\nwait 5\n";
  for (int hour = 0; hour < hours; ++hour) {
    for (int minute = 0; minute < headingChangesPerHour; ++minute)
      script += minute % 2 == 0 ? "wait 60\ntype h270\\n\n" : "wait 60\ntype h90\\n\n";
    script += "text -\n";
  }
  return script + "type \\e\nwait 1\ntype x\nwait 1\ntype x\nwait 1\n";
}

// Bytes the program holds from the heap, small blocks and mapped ones alike.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

class TrackWatch : public RunWatcher {
 public:
  int trackPoints = -1;
  int headingChanges = 0;
  double pathBytes = 0;  // what the run's record holds of its path, one sample per tick
  void RunTicked(const RunRecord& run) override {
    pathBytes = static_cast<double>(run.path.capacity() * sizeof(PathSample));
  }
  void RunViewShown(const RunRecord& run) override {
    trackPoints = run.trackPoints;
    headingChanges = run.headingChanges;
  }
};

void BM_TenHoursWithTheTrackLogOverflowing(benchmark::State& state) {
  std::vector<ScriptCommand> script;
  std::string error;
  if (!ParseScript(LongRunScript(), script, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> heapAtHour, pathAtHour;
  std::string lastGrid;
  TrackWatch watch;
  AddRunWatcher(watch);
  for (auto _ : state) {
    heapAtHour.clear();
    pathAtHour.clear();
    heapAtHour.reserve(hours);  // so the bench's own vectors do not grow during the run
    pathAtHour.reserve(hours);
    lastGrid.reserve(sizeof(Screen::cells));
    HeadlessHost host(script, clockStart, [&](const ScriptCommand&, const Screen& screen, double) {
      heapAtHour.push_back(static_cast<double>(HeapInUse()));
      pathAtHour.push_back(watch.pathBytes);
      lastGrid.assign(&screen.cells[0][0], sizeof screen.cells);
      return std::string();
    });
    SetCommandLineText("q");
    RunProgramOn(host);
  }
  RemoveRunWatcher(watch);
  // A run that ended before its ten hours, or a log that never overflowed, measured something else.
  if (heapAtHour.size() != hours || lastGrid.find("MILES") == std::string::npos ||
      lastGrid.find("Distance from fix") != std::string::npos || watch.trackPoints != 100 ||
      watch.headingChanges < hours * headingChangesPerHour) {
    state.SkipWithError("the run did not fly ten hours with an overflowing track log");
    return;
  }
  state.counters["heap_hour1_kB"] = heapAtHour.front() / 1024;
  state.counters["heap_hour10_kB"] = heapAtHour.back() / 1024;
  // Over the last nine hours, what the program holds more per hour of flight.
  state.counters["growth_B_per_h"] = (heapAtHour.back() - heapAtHour.front()) / (hours - 1);
  // The same without the run record's path, which keeps every tick by design.
  state.counters["growth_besides_path_B_per_h"] =
      ((heapAtHour.back() - pathAtHour.back()) - (heapAtHour.front() - pathAtHour.front())) / (hours - 1);
  state.counters["track_points"] = watch.trackPoints;
}
BENCHMARK(BM_TenHoursWithTheTrackLogOverflowing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
