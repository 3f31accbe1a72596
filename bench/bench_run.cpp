// How long the program takes to fly an hour in the headless front end, and the track log when full.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "flight/track_log.h"
#include "flow/driver.h"
#include "hosts/scripted/headless_host.h"
#include "hosts/scripted/script.h"

namespace {

constexpr double clockStart = 43200;
constexpr double flightSeconds = 3600;

// The title, then the quick start's nine answers: 100 knots, no slew, no wind, a fix
// 200 NM north, a start at the station heading east. An hour of that stays far from
// both ends of the run (the fix is never approached, the range stays under 230 NM).
const char* const hourScript =
    "wait 5\n"
    "type 100\\n1\\n0\\n0\\n360\\n200\\n0\\n0\\n90\\n\n"
    "wait 3600\n"
    "text -\n";

// The whole program, quick start and an hour's run, as the headless front end runs it.
void BM_HourOfFlight(benchmark::State& state) {
  std::vector<ScriptCommand> script;
  std::string error;
  if (!ParseScript(hourScript, script, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double flown = 0;
  std::string lastGrid;
  for (auto _ : state) {
    HeadlessHost host(script, clockStart, [&](const ScriptCommand&, const Screen& screen, double) {
      lastGrid.assign(&screen.cells[0][0], sizeof screen.cells);
      return std::string();
    });
    StartConsole(host);
    SetCommandLineText("q");
    try {
      RunProgram();
    } catch (const ProgramEnded&) {
    }
    flown = host.Now() - clockStart;
  }
  // A run that ended early (a misread answer, an end test) measured less than an
  // hour: the last screen must still be the run screen, 100 NM out.
  if (flown < flightSeconds || lastGrid.find("MILES") == std::string::npos ||
      lastGrid.find("100.0") == std::string::npos ||
      lastGrid.find("Distance from fix") != std::string::npos) {
    state.SkipWithError("the run did not fly the whole hour");
    return;
  }
  state.counters["simulated_s"] = flown;
}
BENCHMARK(BM_HourOfFlight)->Unit(benchmark::kMillisecond);

// A recording into a log that already holds its hundred points: the window slides by one.
void BM_RecordTrackPointFull(benchmark::State& state) {
  TrackLog log;
  int trackCount = 0;
  ClearTrackLog(log, trackCount);
  SetTrackFix(45, 30, log);
  float radial = 0;
  for (int k = 0; k < trackCapacity; ++k) RecordTrackPoint(radial += 3, 50, trackCount, log);
  for (auto _ : state) {
    radial = radial >= 360 ? 0 : radial + 0.5f;
    RecordTrackPoint(radial, 50, trackCount, log);
    benchmark::DoNotOptimize(log);
  }
  if (trackCount != trackCapacity) state.SkipWithError("the full log did not stay at capacity");
}
BENCHMARK(BM_RecordTrackPointFull);

}  // namespace

BENCHMARK_MAIN();
