// Long sequences of instrument updates and drawing calls, each screen hashed and checked
// against the hashes this drawing code has always produced.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "display/navigation_display.h"
#include "support/display_fixture.h"
#include "hosts/headless/png.h"

namespace {

using RedrawSequenceTest = DisplayTest;

// A hash of the picture and the character grid, eight bytes at a time (both sizes
// are multiples of eight).
std::uint64_t ScreenHash() {
  const Screen& screen = CurrentScreen();
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k + 8 <= size; k += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes + k, 8);
      hash = (hash ^ word) * 1099511628211ull;
      hash ^= hash >> 29;
    }
  };
  static_assert(sizeof screen.pixels % 8 == 0 && sizeof screen.cells % 8 == 0);
  add(screen.pixels, sizeof screen.pixels);
  add(screen.cells, sizeof screen.cells);
  return hash;
}

// The sequences' own numbers, the same on every machine: a 64-bit linear
// congruential generator, its top bits as a fraction.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  double Next() {  // 0 <= r < 1
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }
  double Between(double low, double high) { return low + (high - low) * Next(); }
  bool Chance(double p) { return Next() < p; }

 private:
  std::uint64_t state_;
};

// The values of a run between two ticks, handed to the display as the flight tick does.
struct Flight {
  float heading = 0, previousHeading = 1, course = 0, previousCourse = 0;
  float bars = 0, previousBars = 0, radial = 180, newRadial = 180, dme = 40;
  float fixRadial = 45, fixDme = 30, windDirection = 270, windSpeed = 25;

  void Tick() {
    const double off = (previousBars - radial) * 3.14159265358979323846 / 180;
    float separation = static_cast<float>(std::fabs(std::atan(std::tan(off))) * 180 /
                                          3.14159265358979323846);
    UpdateNavigationDisplay(heading, previousHeading, course, previousCourse, bars, previousBars,
                            radial, newRadial, dme, separation, fixRadial, fixDme, windDirection,
                            windSpeed);
    previousHeading = heading;
    previousCourse = course;
    previousBars = bars;
    radial = newRadial;
  }
};

// Where a sequence stands after so many steps.
struct Checkpoint {
  int step;
  std::uint64_t hash;
};

struct SequenceCase {
  const char* name;
  std::uint64_t seed;
  double headingChance, courseChance, barsChance;  // per tick
  double radialStep;                                // largest radial move per tick, degrees
  int ticks;
  std::vector<Checkpoint> checkpoints;
};

// A failing case writes its last screen as NAME.actual.png beside the golden pictures.
void WriteActual(const std::string& name) {
  const std::filesystem::path actual =
      std::filesystem::path(ZEK_SOURCE_DIR) / "tests" / "display" / "golden" / (name + ".actual.png");
  std::string error;
  WritePng(CurrentScreen(), actual.string(), error);
}

// The combined hash of every screen from the first step up to each checkpoint, so
// a single changed pixel in any of them shows. A failure names the first checkpoint
// that differs and lists all that were reached, in the form of the table.
void CheckCheckpoints(const std::string& name, const std::vector<Checkpoint>& expected,
                      const std::vector<Checkpoint>& actual) {
  ASSERT_EQ(expected.size(), actual.size()) << name;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(expected[k].step, actual[k].step) << name;
    if (expected[k].hash == actual[k].hash) continue;
    std::ostringstream reached;
    for (const Checkpoint& c : actual) reached << " {" << std::dec << c.step << ", 0x" << std::hex << c.hash << "},";
    ADD_FAILURE() << name << ": the screens up to step " << actual[k].step
                  << " differ from those recorded; reached" << reached.str();
    WriteActual(name);
    return;
  }
}

std::uint64_t Combine(std::uint64_t running, std::uint64_t screen) {
  return (running ^ screen) * 1099511628211ull + 0x9e3779b97f4a7c15ull;
}

// Headings, courses, radials and the captain's bars sweeping over whole turns, with
// full redraws, course redraws and steady updates mixed as a student's inputs make them.
TEST_F(RedrawSequenceTest, InstrumentScreensStayAsTheyWere) {
  const SequenceCase cases[] = {
      // Every tick a new heading: full redraws only, the card turning through many turns.
      {"full_redraws", 1, 1.0, 0.3, 0.3, 3, 240,
       {{60, 0x9e42a79168e92a76}, {120, 0x8e802b76ebd1c49d}, {180, 0x8fde3e665e0f78e9}, {240, 0x692ee68fccc74d5e}}},
      // Heading held: course and bars changes among steady radial sweeps.
      {"course_and_bars", 2, 0.0, 0.15, 0.2, 6, 600,
       {{150, 0x8662cf187729aae9}, {300, 0x89342d674010e6bc}, {450, 0x8ad63005d22a0075}, {600, 0xaf18e5b97fee0fa}}},
      // Steady updates only, the bearing pointer sweeping past the bars again and again.
      {"steady_sweep", 3, 0.0, 0.0, 0.0, 7, 900,
       {{225, 0xad5e6d9e2fd25f8f}, {450, 0x194b0582ee57bc15}, {675, 0x5a74db3388d1f9e9}, {900, 0x78d1e0e12d6d4b15}}},
      // A mixture, as a run with a student at the keys.
      {"mixed_flight", 4, 0.05, 0.05, 0.08, 2.5, 900,
       {{225, 0xf44abb4a4e41c3a0}, {450, 0x7b81c5b3672c0b1e}, {675, 0xc2ae0e5ed499d60}, {900, 0x6f097049093b2857}}},
  };
  for (const SequenceCase& t : cases) {
    SCOPED_TRACE(t.name);
    StartConsole(CurrentHost());
    SetScreenMode(9);
    SetWorldWindow(windowLeft, windowTop, windowRight, windowBottom);
    Sequence chance(t.seed);
    Flight flight;
    flight.heading = static_cast<float>(chance.Between(0, 360));
    flight.previousHeading = flight.heading + 1;
    flight.course = static_cast<float>(chance.Between(0, 360));
    flight.bars = static_cast<float>(chance.Between(0, 360));
    flight.radial = flight.newRadial = static_cast<float>(chance.Between(0, 360));
    std::vector<Checkpoint> actual;
    std::uint64_t running = 0;
    std::size_t next = 0;
    for (int step = 1; step <= t.ticks; ++step) {
      // Whole and fractional values, 0 and 360 among them, as typed and as flown.
      if (chance.Chance(t.headingChance)) {
        flight.heading = chance.Chance(0.2) ? std::round(chance.Between(0, 360))
                                            : static_cast<float>(chance.Between(0, 360));
      }
      if (chance.Chance(t.courseChance)) flight.course = std::round(chance.Between(0, 360));
      if (chance.Chance(t.barsChance)) flight.bars = std::round(chance.Between(0, 360));
      float radial = flight.radial + static_cast<float>(chance.Between(-0.3, 1) * t.radialStep);
      if (radial >= 360) radial -= 360;
      if (radial < 0) radial += 360;
      flight.newRadial = radial;
      flight.dme = static_cast<float>(chance.Between(0, 300));
      flight.Tick();
      running = Combine(running, ScreenHash());
      if (next < t.checkpoints.size() && step == t.checkpoints[next].step) {
        actual.push_back({step, running});
        ++next;
      }
    }
    CheckCheckpoints(t.name, t.checkpoints, actual);
  }
}

// The primitives under the instrument, called with what the instrument never passes:
// ellipses of every size and aspect, arcs across east, lines far off the screen,
// fills of what they leave, with and without a world window.
TEST_F(RedrawSequenceTest, DrawingPrimitiveScreensStayAsTheyWere) {
  struct PrimitiveCase {
    const char* name;
    std::uint64_t seed;
    bool window;
    double reach;  // how far off the screen points may lie, in pixels
    int calls;
    std::vector<Checkpoint> checkpoints;
  };
  const PrimitiveCase cases[] = {
      {"run_window", 11, true, 100, 1500, {{500, 0x55aa4589bce2f157}, {1000, 0xbc2dd8ac22bdcb1f}, {1500, 0xa1d565936e335d2f}}},
      {"pixel_coordinates", 12, false, 100, 1500, {{500, 0xc709cbd42f21e967}, {1000, 0x9e41280218ffee36}, {1500, 0x85494239bd6d43}}},
      {"far_ends", 13, true, 1e7, 600, {{200, 0xcf1a1ab91a312da2}, {400, 0xc3dee9402c6108d2}, {600, 0x68cd78a997b36fb0}}},
  };
  for (const PrimitiveCase& t : cases) {
    SCOPED_TRACE(t.name);
    StartConsole(CurrentHost());
    SetScreenMode(9);
    if (t.window) SetWorldWindow(windowLeft, windowTop, windowRight, windowBottom);
    Sequence chance(t.seed);
    auto x = [&] {
      const double pixel = chance.Between(-t.reach, screenWidth + t.reach);
      return t.window ? windowLeft + pixel * (windowRight - windowLeft) / (screenWidth - 1) : pixel;
    };
    auto y = [&] {
      const double pixel = chance.Between(-t.reach, screenHeight + t.reach);
      return t.window ? windowTop - pixel * (windowTop - windowBottom) / (screenHeight - 1) : pixel;
    };
    std::vector<Checkpoint> actual;
    std::uint64_t running = 0;
    std::size_t next = 0;
    for (int call = 1; call <= t.calls; ++call) {
      const int colour = static_cast<int>(chance.Between(0, 16));
      const double pick = chance.Next();
      if (pick < 0.4) {
        DrawLine(x(), y(), x(), y(), colour);
      } else if (pick < 0.5) {
        DrawLineTo(x(), y(), colour);
      } else if (pick < 0.75) {
        const double radius = chance.Chance(0.2) ? chance.Between(0, 3) : chance.Between(0, 400);
        const double aspect = chance.Chance(0.3) ? 0.8 : chance.Between(0.2, 2.5);
        const bool whole = chance.Chance(0.3);
        const double start = whole ? 0 : chance.Between(-7, 20);
        const double end = whole ? 0 : chance.Between(-7, 20);
        DrawCircle(x(), y(), radius, colour, start, end, aspect);
      } else if (pick < 0.9) {
        SetPixel(x(), y(), colour);
      } else {
        const int border = chance.Chance(0.5) ? colour : static_cast<int>(chance.Between(0, 16));
        FloodFill(x(), y(), colour, border);
      }
      if (chance.Chance(0.03)) ClearScreen();
      running = Combine(running, ScreenHash());
      if (next < t.checkpoints.size() && call == t.checkpoints[next].step) {
        actual.push_back({call, running});
        ++next;
      }
    }
    CheckCheckpoints(t.name, t.checkpoints, actual);
  }
}

}  // namespace
