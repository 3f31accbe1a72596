// How long the navigation display and the drawing primitives under it take on the run screen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "console/console.h"
#include "console/host.h"
#include "display/navigation_display.h"

namespace {

// A host that never blocks: its clock moves only to the deadlines it is asked to wait for.
class BenchHost : public Host {
 public:
  double Now() override { return now_; }
  void Wait(const WaitRequest& request) override {
    if (!std::isfinite(request.deadline)) throw ProgramEnded{};
    if (request.deadline > now_) now_ = request.deadline;
  }
  void Present(const Screen&) override {}

 private:
  double now_ = 43200;
};

// A console on the run screen: graphics mode 9 with the instrument's world window.
void StartRunScreen(BenchHost& host) {
  StartConsole(host);
  SetScreenMode(9);
  SetWorldWindow(-320, 219, 319, -218);
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// The angle between the bars and the line through a radial, folded into 0..90.
float Separation(float bars, float radial) {
  float d = std::fmod(std::fabs(bars - radial), 180.0f);
  return d > 90 ? 180 - d : d;
}

// The values of one moment of a run, as the flight tick hands them to the display.
struct DisplayValues {
  float heading = 90, previousHeading = 90;
  float course = 45, previousCourse = 45;
  float bars = 120, previousBars = 120;
  float radial = 200, newRadial = 200, newDme = 62.4f;
  float separation = 0;
  float fixRadial = 45, fixDme = 30;
  float windDirection = 270, windSpeed = 25;

  void Update() {
    separation = Separation(previousBars, radial);
    UpdateNavigationDisplay(heading, previousHeading, course, previousCourse, bars, previousBars,
                            radial, newRadial, newDme, separation, fixRadial, fixDme,
                            windDirection, windSpeed);
  }
};

// True when the run screen's labels are up, so the display has really been drawn.
bool LabelsShown() {
  const Screen& screen = CurrentScreen();
  const std::string grid(&screen.cells[0][0], sizeof screen.cells);
  return grid.find("COURSE") != std::string::npos && grid.find("MILES") != std::string::npos;
}

// A heading change: the whole card turns, so the screen is cleared and everything drawn.
void BM_FullRedraw(benchmark::State& state) {
  BenchHost host;
  StartRunScreen(host);
  DisplayValues v;
  for (auto _ : state) {
    v.previousHeading = v.heading;
    v.heading = std::fmod(v.heading + 1, 360.0f);
    v.Update();
    benchmark::ClobberMemory();
  }
  if (!LabelsShown()) state.SkipWithError("the full redraw printed no labels");
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

// A tick with heading, course and bars unchanged: only the radial moves, so only
// the pointers are erased and redrawn with the pieces they overlap.
void BM_SteadyUpdate(benchmark::State& state) {
  BenchHost host;
  StartRunScreen(host);
  DisplayValues v;
  v.previousHeading = v.heading + 1;  // the first drawing of the run
  v.Update();
  v.previousHeading = v.heading;
  v.radial = v.newRadial;
  for (auto _ : state) {
    v.newRadial = std::fmod(v.radial + 0.25f, 360.0f);
    v.newDme = std::fmod(v.newDme + 0.1f, 400.0f);
    v.Update();
    v.radial = v.newRadial;
    benchmark::ClobberMemory();
  }
  if (!LabelsShown()) state.SkipWithError("a steady update cleared the labels");
}
BENCHMARK(BM_SteadyUpdate)->Unit(benchmark::kMicrosecond);

// The outer ring of the card, drawn whole with the instrument's aspect.
void BM_DrawRing(benchmark::State& state) {
  BenchHost host;
  StartRunScreen(host);
  int colour = White;
  for (auto _ : state) {
    DrawCircle(0, 0, 182, colour, Radians(1), Radians(361), 0.8);
    colour = colour == White ? DarkGrey : White;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawRing)->Unit(benchmark::kMicrosecond);

// Filling a closed region the size of the captain's bars (about 30 by 9 world units).
void BM_FloodFillBars(benchmark::State& state) {
  BenchHost host;
  StartRunScreen(host);
  DrawLine(-15, 174, 15, 174, White);
  DrawLine(15, 174, 15, 165, White);
  DrawLine(15, 165, -15, 165, White);
  DrawLine(-15, 165, -15, 174, White);
  int colour = LightGrey;
  long filled = 0;
  for (auto _ : state) {
    FloodFill(0, 170, colour, White);
    colour = colour == LightGrey ? DarkGrey : LightGrey;
    benchmark::ClobberMemory();
    ++filled;
  }
  // The fill must have reached the region, or this measures nothing.
  long column = 0, row = 0;
  WorldToPixel(0, 170, column, row);
  if (filled > 0 && PixelAt(static_cast<int>(column), static_cast<int>(row)) == Black)
    state.SkipWithError("the flood fill left the region empty");
}
BENCHMARK(BM_FloodFillBars)->Unit(benchmark::kMicrosecond);

// A line the whole width of the screen.
void BM_DrawLine640(benchmark::State& state) {
  BenchHost host;
  StartRunScreen(host);
  int colour = White;
  for (auto _ : state) {
    DrawLine(-320, 0, 319, 0, colour);
    colour = colour == White ? DarkGrey : White;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawLine640)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
