// How long the navigation display and the drawing primitives under it take on the run screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "display/navigation_display.h"
#include "display/pointers.h"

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

struct Picture {
  std::uint8_t pixels[screenHeight][screenWidth];
  bool operator==(const Picture& other) const {
    return std::memcmp(pixels, other.pixels, sizeof pixels) == 0;
  }
};

Picture TakePicture() {
  Picture picture;
  std::memcpy(picture.pixels, CurrentScreen().pixels, sizeof picture.pixels);
  return picture;
}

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

// The floor every redraw is measured against: touching the whole picture once.
void BM_ClearScreen(benchmark::State& state) {
  BenchHost host;
  StartRunScreen(host);
  for (auto _ : state) {
    ClearScreen();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearScreen)->Unit(benchmark::kMicrosecond);

// Full redraws from a heading on, one degree further each time.
void FullRedrawsFrom(benchmark::State& state, float firstHeading) {
  BenchHost host;
  StartRunScreen(host);
  DisplayValues v;
  v.heading = firstHeading;
  // The run's first drawing, once per run, keeps what later ones reuse.
  v.previousHeading = v.heading + 1;
  v.Update();
  for (auto _ : state) {
    v.previousHeading = v.heading;
    v.heading = std::fmod(v.heading + 1, 360.0f);
    v.Update();
    benchmark::ClobberMemory();
  }
  if (!LabelsShown()) state.SkipWithError("the full redraw printed no labels");
}

// A heading change: the whole card turns, so the screen is cleared and everything drawn.
void BM_FullRedraw(benchmark::State& state) { FullRedrawsFrom(state, 90); }
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

// The same at headings that are not whole degrees (a heading set from an exercise or a
// recording can be), whose card face is drawn stroke by stroke every time.
void BM_FullRedrawFractionalHeading(benchmark::State& state) { FullRedrawsFrom(state, 90.5f); }
BENCHMARK(BM_FullRedrawFractionalHeading)->Unit(benchmark::kMicrosecond);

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

// The filled figures of one redraw, each an outline and its flood fills, drawn again over
// the instrument as that redraw left it: the captain's bars (four seeds), the bearing
// pointer, the course arrow's head and tail and the TO/FROM triangle in its box. Each
// fills its whole figure again, so the picture must not change.
void BM_FrameFills(benchmark::State& state) {
  BenchHost host;
  StartRunScreen(host);
  DisplayValues v;
  v.previousHeading = v.heading + 1;
  v.Update();
  const Picture before = TakePicture();
  for (auto _ : state) {
    DrawCaptainsBars(v.heading, v.bars, LightGrey);
    DrawBearingPointer(v.heading, v.newRadial, White);
    DrawCourseArrowTail(v.heading, v.course, White);
    DrawCourseArrowHead(v.heading, v.course, White);
    DrawToFromIndicator(v.heading, v.course, v.newRadial, DarkGrey, White);
    benchmark::ClobberMemory();
  }
  if (!(TakePicture() == before)) state.SkipWithError("drawing the filled figures again changed them");
}
BENCHMARK(BM_FrameFills)->Unit(benchmark::kMicrosecond);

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

// The console's report, keeping each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of the runs of one benchmark, in its own unit (microseconds here).
  double Median(const std::string& name) const {
    if (const auto median = medians_.find(name); median != medians_.end()) return median->second;
    const auto found = times_.find(name);
    if (found == times_.end() || found->second.empty()) return 0;
    std::vector<double> t = found->second;
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;  // of repeated runs, as the library gives them
};

// One figure of the display for the interleaved rounds: start puts a run screen up as
// the figure needs it, step is one timed drawing.
struct Figure {
  const char* name;
  double goal;  // as a multiple of ClearScreen; 0: none
  std::function<void()> start;
  std::function<void()> step;
  int calls = 0;  // 0: batches of calls after a warm-up; else exactly this many, cold
};

// Microseconds per call of step, over batches of calls lasting about a fiftieth of a second.
double MicrosecondsPerCall(const std::function<void()>& step) {
  using Clock = std::chrono::steady_clock;
  long calls = 0;
  const Clock::time_point begin = Clock::now();
  Clock::time_point now = begin;
  while (now - begin < std::chrono::milliseconds(20)) {
    for (int k = 0; k < 64; ++k) step();
    calls += 64;
    now = Clock::now();
  }
  return std::chrono::duration<double, std::micro>(now - begin).count() / static_cast<double>(calls);
}

struct Range {
  double low = 1e300, high = 0;
  void Add(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
};

// Each figure timed in rounds, a ClearScreen timed just before and just after it in
// the same round on the same console: the figure's ratio in that round is its time
// over the mean of those two. The ranges are over the rounds.
void InterleavedRounds(int rounds) {
  BenchHost host;
  DisplayValues v;
  auto firstDrawing = [&] {
    StartRunScreen(host);
    v = DisplayValues{};
    v.previousHeading = v.heading + 1;
    v.Update();
  };
  auto clear = [] {
    ClearScreen();
    benchmark::ClobberMemory();
  };
  auto turnOneDegree = [&] {
    v.previousHeading = v.heading;
    v.heading = std::fmod(v.heading + 1, 360.0f);
    v.Update();
    benchmark::ClobberMemory();
  };
  // A world window of its own for each cold round, a hair off the run's, so that
  // nothing kept for a window (rings, lines, card faces) is there yet.
  int coldWindows = 0;
  const std::vector<Figure> figures = {
      {"full redraw, first at each heading", 0,
       [&] {
         firstDrawing();
         ++coldWindows;
         SetWorldWindow(-320 - coldWindows * 1e-6, 219, 319, -218);
         v.previousHeading = v.heading + 1;
         v.Update();
       },
       turnOneDegree,
       360},
      {"full redraw", 10, firstDrawing,
       turnOneDegree},
      {"full redraw, fractional heading", 0,
       [&] {
         firstDrawing();
         v.heading = 90.5f;
         v.previousHeading = 0;
         v.Update();
       },
       turnOneDegree},
      {"steady update", 2,
       [&] {
         firstDrawing();
         v.previousHeading = v.heading;
         v.radial = v.newRadial;
       },
       [&] {
         v.newRadial = std::fmod(v.radial + 0.25f, 360.0f);
         v.newDme = std::fmod(v.newDme + 0.1f, 400.0f);
         v.Update();
         v.radial = v.newRadial;
         benchmark::ClobberMemory();
       }},
  };
  std::printf("\nInterleaved, %d rounds (min-max over the rounds):\n", rounds);
  for (const Figure& figure : figures) {
    Range clearTimes, times, ratios;
    for (int round = 0; round < rounds; ++round) {
      StartRunScreen(host);
      const double before = MicrosecondsPerCall(clear);
      figure.start();
      double time = 0;
      if (figure.calls > 0) {
        const auto begin = std::chrono::steady_clock::now();
        for (int k = 0; k < figure.calls; ++k) figure.step();
        time = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() /
               figure.calls;
      } else {
        for (int k = 0; k < 1000; ++k) figure.step();  // past every first drawing
        time = MicrosecondsPerCall(figure.step);
      }
      StartRunScreen(host);
      const double after = MicrosecondsPerCall(clear);
      clearTimes.Add(before);
      clearTimes.Add(after);
      times.Add(time);
      ratios.Add(time / ((before + after) / 2));
    }
    std::printf("  %-32s %6.2f-%6.2f us = %5.1f-%5.1fx ClearScreen (%.2f-%.2f us)", figure.name,
                times.low, times.high, ratios.low, ratios.high, clearTimes.low, clearTimes.high);
    if (figure.goal > 0) std::printf("  goal <= %.0fx", figure.goal);
    std::printf("\n");
  }
}

}  // namespace

// Each redraw as a multiple of ClearScreen measured in the same run: on a shared machine
// the times move together, the ratios much less.
// --rounds N (default 7) sets the interleaved rounds that follow the library's runs.
int main(int argc, char** argv) {
  int rounds = 7;
  for (int k = 1; k + 1 < argc; ++k) {
    if (std::string(argv[k]) == "--rounds") {
      rounds = std::max(0, std::atoi(argv[k + 1]));
      for (int j = k; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      break;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double floor = reporter.Median("BM_ClearScreen");
  if (floor > 0) {
    std::printf("\nAgainst ClearScreen (%.2f us) in this run:\n", floor);
    for (const auto& [name, goal] : {std::pair<const char*, double>{"BM_FullRedraw", 10},
                                     {"BM_SteadyUpdate", 2}, {"BM_FrameFills", 0}}) {
      const double t = reporter.Median(name);
      if (t <= 0) continue;
      if (goal > 0) {
        std::printf("  %-16s %8.2f us = %5.1fx ClearScreen (goal <= %.0fx)\n", name, t, t / floor, goal);
      } else {
        std::printf("  %-16s %8.2f us = %5.1fx ClearScreen\n", name, t, t / floor);
      }
    }
  }
  if (rounds > 0) InterleavedRounds(rounds);
  benchmark::Shutdown();
  return 0;
}
