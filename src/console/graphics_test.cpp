// Pixel checks of the graphics primitives: world window, lines, ellipse arcs, pixels, flood fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/console_state.h"
#include "console/host.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

double Radians(double degrees) { return degrees * pi / 180; }

// A host that never waits: the primitives must not need one.
class StillHost : public Host {
 public:
  double Now() override { return 0; }
  void Wait(const WaitRequest&) override { throw ProgramEnded{}; }
  void Present(const Screen&) override {}
};

using PixelSet = std::set<std::pair<int, int>>;  // (column, row)

// Every pixel that is not colour 0.
PixelSet Drawn() {
  PixelSet drawn;
  for (int row = 0; row < screenHeight; ++row) {
    for (int column = 0; column < screenWidth; ++column) {
      if (PixelAt(column, row) != 0) drawn.insert({column, row});
    }
  }
  return drawn;
}

PixelSet OfColour(int colour) {
  PixelSet found;
  for (int row = 0; row < screenHeight; ++row) {
    for (int column = 0; column < screenWidth; ++column) {
      if (PixelAt(column, row) == colour) found.insert({column, row});
    }
  }
  return found;
}

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartConsole(host_);
    SetScreenMode(9);
  }
  void Blank() {
    ClearScreen();
    ASSERT_TRUE(Drawn().empty());
  }
  static void SetRunWindow() { SetWorldWindow(-320, 219, 319, -218); }
  // The console as at the start, without a world window.
  void StartAgain() {
    StartConsole(host_);
    SetScreenMode(9);
  }

 private:
  StillHost host_;
};

// ---- World window -------------------------------------------------------------

struct MappingCase {
  bool window;
  double x1, y1, x2, y2;  // the window, when set
  double x, y;
  long column, row;
};

TEST_F(GraphicsTest, WorldPointsFallOnTheirRoundedPixel) {
  const MappingCase cases[] = {
      // The run's window: centre and corners.
      {true, -320, 219, 319, -218, 0, 0, 320, 175},
      {true, -320, 219, 319, -218, -320, 219, 0, 0},
      {true, -320, 219, 319, -218, 319, -218, 639, 349},
      {true, -320, 219, 319, -218, -320, -218, 0, 349},
      // Corners given the other way round map the same.
      {true, 319, -218, -320, 219, 0, 0, 320, 175},
      {true, 319, 219, -320, -218, 319, 219, 639, 0},
      // Two world units a pixel: odd units fall on halves, which go to the even pixel.
      {true, 0, 0, 1278, 698, 1, 697, 0, 0},
      {true, 0, 0, 1278, 698, 3, 695, 2, 2},
      {true, 0, 0, 1278, 698, 5, 693, 2, 2},
      {true, 0, 0, 1278, 698, 7, 691, 4, 4},
      // Without a window coordinates are pixels, rounded the same way.
      {false, 0, 0, 0, 0, 2.5, 3.5, 2, 4},
      {false, 0, 0, 0, 0, -0.5, -1.5, 0, -2},
      {false, 0, 0, 0, 0, 10.49, 10.51, 10, 11},
      {false, 0, 0, 0, 0, 1e9, -1e9, 1000000000, -1000000000},
  };
  for (const MappingCase& c : cases) {
    StartAgain();
    if (c.window) SetWorldWindow(c.x1, c.y1, c.x2, c.y2);
    long column = -7, row = -7;
    ASSERT_TRUE(WorldToPixel(c.x, c.y, column, row)) << c.x << ", " << c.y;
    EXPECT_EQ(column, c.column) << c.x << ", " << c.y;
    EXPECT_EQ(row, c.row) << c.x << ", " << c.y;
  }
}

TEST_F(GraphicsTest, AWindowWithoutSizeOrNumbersIsRefusedAndTheOldOneKept) {
  const double refused[][4] = {
      {1, 1, 1, 5}, {1, 1, 5, 1}, {2, 2, 2, 2}, {nan, 0, 10, 10}, {0, inf, 10, 10},
      {0, 0, -inf, 10}, {-1e308, 0, 1e308, 10}, {0, 0, 1e-320, 10},
  };
  for (const auto& w : refused) {
    SetRunWindow();
    SetWorldWindow(w[0], w[1], w[2], w[3]);
    long column = 0, row = 0;
    ASSERT_TRUE(WorldToPixel(0, 0, column, row));
    EXPECT_EQ(column, 320) << w[0] << " " << w[1] << " " << w[2] << " " << w[3];
    EXPECT_EQ(row, 175) << w[0] << " " << w[1] << " " << w[2] << " " << w[3];
  }
  StartAgain();
  long column = 0, row = 0;
  ASSERT_TRUE(WorldToPixel(0, 0, column, row));
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
}

TEST_F(GraphicsTest, PointsWithoutAPixelNumberHaveNoPixel) {
  long column = 5, row = 6;
  EXPECT_FALSE(WorldToPixel(nan, 0, column, row));
  EXPECT_FALSE(WorldToPixel(0, inf, column, row));
  EXPECT_FALSE(WorldToPixel(1e30, 0, column, row));
  SetRunWindow();
  EXPECT_FALSE(WorldToPixel(0, -inf, column, row));
  EXPECT_FALSE(WorldToPixel(1e308, 0, column, row));  // overflows on the way to a pixel
  EXPECT_EQ(column, 5);
  EXPECT_EQ(row, 6);
}

// ---- Lines ----------------------------------------------------------------------

struct LineEnds {
  int x0, y0, x1, y1;
};

// A line of whole ends is one pixel per step of its longer axis, both ends
// included, each within half a pixel of the true line, and the same pixels
// whichever end comes first.
TEST_F(GraphicsTest, LinesAreOnePixelPerStepBetweenBothEnds) {
  const LineEnds lines[] = {
      {10, 20, 15, 20},   {40, 5, 40, 30},    {10, 10, 14, 14},   {100, 10, 60, 50},
      {0, 0, 4, 2},       {3, 2, 20, 9},      {50, 300, 400, 120}, {7, 7, 9, 40},
      {600, 340, 590, 3}, {320, 175, 320, 175}, {0, 349, 639, 0},  {639, 0, 0, 1},
  };
  for (const LineEnds& l : lines) {
    Blank();
    DrawLine(l.x0, l.y0, l.x1, l.y1, White);
    const PixelSet forward = Drawn();
    Blank();
    DrawLine(l.x1, l.y1, l.x0, l.y0, White);
    const PixelSet backward = Drawn();
    EXPECT_EQ(forward, backward) << l.x0 << "," << l.y0 << " " << l.x1 << "," << l.y1;

    const int dx = l.x1 - l.x0, dy = l.y1 - l.y0;
    const bool steep = std::abs(dy) > std::abs(dx);
    const int steps = std::max(std::abs(dx), std::abs(dy));
    EXPECT_EQ(forward.size(), static_cast<std::size_t>(steps + 1));
    EXPECT_TRUE(forward.count({l.x0, l.y0}));
    EXPECT_TRUE(forward.count({l.x1, l.y1}));
    std::set<int> majors;
    for (const auto& [column, row] : forward) {
      const int major = steep ? row : column;
      const int minor = steep ? column : row;
      majors.insert(major);
      const double exact = steep ? l.x0 + static_cast<double>(row - l.y0) * dx / dy
                                 : l.y0 + static_cast<double>(column - l.x0) * dy / (dx == 0 ? 1 : dx);
      EXPECT_LE(std::fabs(minor - exact), 0.5) << column << "," << row;
      EXPECT_EQ(PixelAt(column, row), White);
    }
    EXPECT_EQ(majors.size(), forward.size()) << "two pixels on one step";
  }
}

TEST_F(GraphicsTest, LineEndsAreRoundedHalvesToEven) {
  DrawLine(10.5, 20.5, 13.5, 20.5, White);  // 10 .. 14 on row 20
  EXPECT_EQ(Drawn(), (PixelSet{{10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20}}));
}

// The part of a very long line on the screen is exactly that of a short line of the
// same slope from the same start; the work does not grow with the length.
TEST_F(GraphicsTest, FarOffEndsDrawExactlyTheOnScreenPart) {
  struct Pair {
    double far[4], near[4];
  };
  const Pair pairs[] = {
      {{5, 7, 5 + 1e9, 7 + 3e8}, {5, 7, 1005, 307}},
      {{300, 0, 300 - 2e8, 1e9}, {300, 0, 100, 1000}},
      {{-1e9, -1e9, 1e9, 1e9}, {0, 0, 639, 639}},
      {{639 + 7e8, 100 - 1e8, 639 - 7e8, 100 + 1e8}, {639 + 700, 0, -61, 200}},
  };
  for (const Pair& p : pairs) {
    Blank();
    DrawLine(p.near[0], p.near[1], p.near[2], p.near[3], Yellow);
    const PixelSet expected = Drawn();
    ASSERT_FALSE(expected.empty());
    Blank();
    DrawLine(p.far[0], p.far[1], p.far[2], p.far[3], Yellow);
    EXPECT_EQ(Drawn(), expected) << p.far[0] << "," << p.far[1] << " " << p.far[2] << "," << p.far[3];
  }
}

TEST_F(GraphicsTest, EndsBeyondWholeNumberReachStillDrawTheLineNearTheScreen) {
  DrawLine(-1e30, 100, 1e30, 100, LightRed);
  PixelSet row100;
  for (int column = 0; column < screenWidth; ++column) row100.insert({column, 100});
  EXPECT_EQ(Drawn(), row100);

  Blank();
  DrawLine(-1e30, -1e30, 1e30, 1e30, LightRed);
  PixelSet diagonal;
  for (int k = 0; k < screenHeight; ++k) diagonal.insert({k, k});
  EXPECT_EQ(Drawn(), diagonal);

  Blank();
  DrawLine(-1e300, 5e299, 1e300, 5e299, LightRed);  // far below the screen
  DrawLine(1e30, -1e30, 2e30, -3e30, LightRed);
  EXPECT_TRUE(Drawn().empty());

  Blank();
  SetRunWindow();
  DrawLine(0, -1e25, 0, 1e25, LightRed);  // world x = 0 is column 320
  PixelSet column320;
  for (int row = 0; row < screenHeight; ++row) column320.insert({320, row});
  EXPECT_EQ(Drawn(), column320);
}

TEST_F(GraphicsTest, NonFiniteCoordinatesDrawNothingAndKeepTheLastPoint) {
  DrawLine(10, 10, 20, 10, White);
  const PixelSet before = Drawn();
  const double bad[] = {nan, inf, -inf};
  for (double b : bad) {
    DrawLine(b, 10, 30, 10, White);
    DrawLine(10, 10, 30, b, White);
    DrawLineTo(b, 40, White);
    SetPixel(5, b, White);
    DrawCircle(b, 100, 10, White);
    DrawCircle(100, 100, b, White);
    DrawCircle(100, 100, 10, White, b, 1, 0.8);
    DrawCircle(100, 100, 10, White, 1, b, 0.8);
    DrawCircle(100, 100, 10, White, 0, 1, b);
    FloodFill(b, 3, White, Red);
  }
  EXPECT_EQ(Drawn(), before);
  DrawLineTo(20, 14, Red);  // still from the end of the first line, (20, 10)
  EXPECT_EQ(OfColour(Red), (PixelSet{{20, 10}, {20, 11}, {20, 12}, {20, 13}, {20, 14}}));
}

TEST_F(GraphicsTest, LineToStartsAtTheLastGraphicsPoint) {
  DrawLine(10, 10, 20, 10, White);
  DrawLineTo(20, 12, Red);
  EXPECT_EQ(OfColour(Red), (PixelSet{{20, 10}, {20, 11}, {20, 12}}));

  SetPixel(100, 50, Green);
  DrawLineTo(102, 50, Red);
  EXPECT_TRUE(OfColour(Red).count({100, 50}));
  EXPECT_TRUE(OfColour(Red).count({102, 50}));

  DrawCircle(200, 100, 10, Blue);
  DrawLineTo(200, 102, Magenta);
  EXPECT_EQ(OfColour(Magenta), (PixelSet{{200, 100}, {200, 101}, {200, 102}}));

  // In world coordinates the last point is a world point too.
  SetRunWindow();
  Blank();
  DrawLine(-100, 0, 0, 0, White);
  DrawLineTo(0, -5, Red);
  long column = 0, row = 0;
  ASSERT_TRUE(WorldToPixel(0, 0, column, row));
  EXPECT_EQ(PixelAt(column, row), Red);
  ASSERT_TRUE(WorldToPixel(0, -5, column, row));
  EXPECT_EQ(PixelAt(column, row), Red);
}

// ---- Ellipses -------------------------------------------------------------------

struct Extremes {
  int left, right, top, bottom;
};

Extremes ExtremesOf(const PixelSet& pixels) {
  Extremes e{screenWidth, -1, screenHeight, -1};
  for (const auto& [column, row] : pixels) {
    e.left = std::min(e.left, column);
    e.right = std::max(e.right, column);
    e.top = std::min(e.top, row);
    e.bottom = std::max(e.bottom, row);
  }
  return e;
}

// True when every pixel of the set has another one among its eight neighbours and
// the set is one piece.
bool OneConnectedPiece(const PixelSet& pixels) {
  if (pixels.empty()) return false;
  PixelSet reached{*pixels.begin()};
  std::vector<std::pair<int, int>> pending{*pixels.begin()};
  while (!pending.empty()) {
    const auto [column, row] = pending.back();
    pending.pop_back();
    for (int dc = -1; dc <= 1; ++dc) {
      for (int dr = -1; dr <= 1; ++dr) {
        const std::pair<int, int> next{column + dc, row + dr};
        if (pixels.count(next) && reached.insert(next).second) pending.push_back(next);
      }
    }
  }
  return reached.size() == pixels.size();
}

TEST_F(GraphicsTest, TheRunWindowsRingsHaveTheirHalfAxesInPixels) {
  // Centre (320, 174.897...): row 175 holds the east and west points.
  struct Ring {
    double radius;
    Extremes expected;
  };
  const Ring rings[] = {
      {100, {220, 420, 95, 255}},   // half-axes 100 and 80
      {114, {206, 434, 84, 266}},   // half-axes 114 and 91.2
      {182, {138, 502, 29, 320}},   // half-axes 182 and 145.6
  };
  for (const Ring& ring : rings) {
    Blank();
    SetRunWindow();
    DrawCircle(0, 0, ring.radius, LightGrey, 0, 2 * pi, 0.8);
    const PixelSet drawn = Drawn();
    const Extremes e = ExtremesOf(drawn);
    EXPECT_EQ(e.left, ring.expected.left) << ring.radius;
    EXPECT_EQ(e.right, ring.expected.right) << ring.radius;
    EXPECT_EQ(e.top, ring.expected.top) << ring.radius;
    EXPECT_EQ(e.bottom, ring.expected.bottom) << ring.radius;
    EXPECT_TRUE(drawn.count({ring.expected.left, 175})) << ring.radius;
    EXPECT_TRUE(drawn.count({ring.expected.right, 175})) << ring.radius;
    EXPECT_TRUE(drawn.count({320, ring.expected.top})) << ring.radius;
    EXPECT_TRUE(drawn.count({320, ring.expected.bottom})) << ring.radius;
    EXPECT_TRUE(OneConnectedPiece(drawn)) << ring.radius;
    // Closed: a fill from the centre stays inside.
    FloodFill(0, 0, Blue, LightGrey);
    EXPECT_EQ(PixelAt(0, 0), 0) << ring.radius;
    EXPECT_EQ(PixelAt(320, 175), Blue) << ring.radius;
  }
}

TEST_F(GraphicsTest, TheAspectSetsWhichAxisTheRadiusMeasures) {
  struct Case {
    double aspect;
    Extremes expected;  // centre (300, 150), radius 40, no window
  };
  const Case cases[] = {
      {0.5, {260, 340, 130, 170}},   // 40 across, 20 down
      {1, {260, 340, 110, 190}},     // a circle
      {2, {280, 320, 110, 190}},     // 40 down, 20 across
  };
  for (const Case& c : cases) {
    Blank();
    DrawCircle(300, 150, 40, Cyan, 0, 0, c.aspect);
    const Extremes e = ExtremesOf(Drawn());
    EXPECT_EQ(e.left, c.expected.left) << c.aspect;
    EXPECT_EQ(e.right, c.expected.right) << c.aspect;
    EXPECT_EQ(e.top, c.expected.top) << c.aspect;
    EXPECT_EQ(e.bottom, c.expected.bottom) << c.aspect;
  }
  // Without an aspect the whole ellipse has 0.73.
  Blank();
  DrawCircle(300, 150, 100, Cyan);
  const Extremes e = ExtremesOf(Drawn());
  EXPECT_EQ(e.left, 200);
  EXPECT_EQ(e.right, 400);
  EXPECT_EQ(e.top, 77);
  EXPECT_EQ(e.bottom, 223);
}

TEST_F(GraphicsTest, ArcsRunCounterClockwiseFromStartToEnd) {
  // Points of the run window's ring of radius 100, aspect 0.8.
  const std::pair<int, int> east{420, 175}, north{320, 95}, west{220, 175}, south{320, 255};
  struct Arc {
    double start, end;  // degrees
    bool east, north, west, south;
  };
  const Arc arcs[] = {
      {355, 5, true, false, false, false},
      {715, 725, true, false, false, false},   // limits beyond a turn
      {5, 355, false, true, true, true},
      {-5, 5, true, false, false, false},      // below zero, taken modulo a turn
      {80, 100, false, true, false, false},
      {100, 80, true, false, true, true},
      {0, 90, true, true, false, false},       // both limits drawn
      {180, 270, false, false, true, true},
  };
  for (const Arc& a : arcs) {
    Blank();
    SetRunWindow();
    DrawCircle(0, 0, 100, White, Radians(a.start), Radians(a.end), 0.8);
    const PixelSet drawn = Drawn();
    EXPECT_EQ(drawn.count(east) == 1, a.east) << a.start << " to " << a.end;
    EXPECT_EQ(drawn.count(north) == 1, a.north) << a.start << " to " << a.end;
    EXPECT_EQ(drawn.count(west) == 1, a.west) << a.start << " to " << a.end;
    EXPECT_EQ(drawn.count(south) == 1, a.south) << a.start << " to " << a.end;
    EXPECT_TRUE(OneConnectedPiece(drawn)) << a.start << " to " << a.end;
  }
}

// A piece of a ring drawn again falls on the ring's own pixels and nowhere else:
// the ring repair draws such pieces every second of a run.
TEST_F(GraphicsTest, AnArcDrawnAgainFallsOnTheWholeRing) {
  for (double radius : {114.0, 162.5, 175.5, 182.0}) {
    for (double start = 265; start < 995; start += 7.3) {
      Blank();
      SetRunWindow();
      DrawCircle(0, 0, radius, LightGrey, 0, 0, 0.8);
      const PixelSet ring = Drawn();
      DrawCircle(0, 0, radius, White, Radians(start), Radians(start + 10), 0.8);
      const PixelSet piece = OfColour(White);
      int off = 0;
      for (const auto& p : piece) off += ring.count(p) ? 0 : 1;
      EXPECT_EQ(off, 0) << radius << " from " << start;
      EXPECT_GE(piece.size(), 10u) << radius << " from " << start;
    }
  }
}

TEST_F(GraphicsTest, LimitsAFullTurnApartDrawTheWholeEllipse) {
  SetRunWindow();
  DrawCircle(0, 0, 114, White);
  const PixelSet whole = Drawn();
  const double limits[][2] = {{1, 361},  {5, 365},   {10, 730}, {-30, 690},
                             {0, 360},  {90, 90},   {715, 355}, {-30, 330}};
  for (const auto& l : limits) {
    Blank();
    DrawCircle(0, 0, 114, White, Radians(l[0]), Radians(l[1]), defaultModeNineAspect);
    EXPECT_EQ(Drawn(), whole) << l[0] << " to " << l[1];
  }
}

TEST_F(GraphicsTest, BadRadiiAndAspectsDrawNothing) {
  DrawCircle(100, 100, -1, White);
  DrawCircle(100, 100, 10, White, 0, 1, 0);
  DrawCircle(100, 100, 10, White, 0, 1, -0.8);
  EXPECT_TRUE(Drawn().empty());
  DrawCircle(100, 100, 0, White);  // a circle of no size is its centre
  EXPECT_EQ(Drawn(), (PixelSet{{100, 100}}));
}

TEST_F(GraphicsTest, HugeEllipsesFinishAndDrawOnlyWhatReachesTheScreen) {
  DrawCircle(1e12, 1e12, 10, White);       // far off: nothing
  DrawCircle(320, 175, 1e15, White);       // all of it far beyond the screen
  DrawCircle(100, 100, 1e308, White, 0, 1, 2);
  EXPECT_TRUE(Drawn().empty());
  DrawCircle(320, 175 + 1e5, 1e5, White, 0, 0, 1);  // its top passes through the screen
  EXPECT_TRUE(Drawn().count({320, 175}));
  for (const auto& [column, row] : Drawn()) EXPECT_GE(row, 174);
}

// ---- Pixels -----------------------------------------------------------------------

TEST_F(GraphicsTest, PixelsAreSetInTheirColourMaskedToTheSixteen) {
  const int colours[][2] = {{5, 5}, {15, 15}, {16, 0}, {17, 1}, {-1, 15}, {255, 15}};
  for (const auto& c : colours) {
    SetPixel(3, 4, c[0]);
    EXPECT_EQ(PixelAt(3, 4), c[1]) << c[0];
  }
  SetPixel(-1, 4, White);
  SetPixel(640, 4, White);
  SetPixel(3, 350, White);
  SetPixel(1e30, -1e30, White);
  EXPECT_EQ(Drawn(), (PixelSet{{3, 4}}));
  EXPECT_EQ(PixelAt(-1, 0), -1);
  EXPECT_EQ(PixelAt(640, 0), -1);
  EXPECT_EQ(PixelAt(0, 350), -1);
  EXPECT_EQ(PixelAt(0, -1), -1);
  EXPECT_EQ(PixelAt(639, 349), 0);

  SetRunWindow();
  SetPixel(0, 0, Red);
  EXPECT_EQ(PixelAt(320, 175), Red);
}

TEST_F(GraphicsTest, EveryDrawingRoutineMarksTheScreenChanged) {
  const std::function<void()> draws[] = {
      [] { DrawLine(1, 1, 5, 5, White); },
      [] { DrawLineTo(9, 9, White); },
      [] { DrawCircle(50, 50, 10, White); },
      [] { DrawCircle(50, 50, 10, White, 0, 1, 0.8); },
      [] { SetPixel(7, 7, White); },
      [] { FloodFill(300, 300, Green, Red); },
  };
  for (const auto& draw : draws) {
    Console().screenChanged = false;
    draw();
    EXPECT_TRUE(Console().screenChanged);
  }
}

// ---- Flood fill -------------------------------------------------------------------

TEST_F(GraphicsTest, AFillDoesNotLeakThroughADiagonalLine) {
  DrawLine(0, 60, 60, 0, Red);  // with the screen's corner, a triangle
  FloodFill(2, 2, Green, Red);
  for (int row = 0; row < 80; ++row) {
    for (int column = 0; column < 80; ++column) {
      const int expected = column + row < 60 ? Green : column + row == 60 ? Red : 0;
      ASSERT_EQ(PixelAt(column, row), expected) << column << "," << row;
    }
  }
  EXPECT_EQ(PixelAt(639, 349), 0);
}

TEST_F(GraphicsTest, ASeedOnTheBorderColourOrOffTheScreenFillsNothing) {
  DrawLine(0, 60, 60, 0, Red);
  const PixelSet before = Drawn();
  FloodFill(30, 30, Green, Red);   // on the line
  FloodFill(-1, 5, Green, Red);    // off the screen
  FloodFill(5, 1e20, Green, Red);
  EXPECT_EQ(Drawn(), before);
  EXPECT_EQ(OfColour(Red), before);
}

TEST_F(GraphicsTest, AFillPaintsThroughPixelsOfOtherColoursAndOfItsOwn) {
  // A box outlined in red, holding a pixel of the fill colour and one of another.
  DrawLine(100, 100, 140, 100, Red);
  DrawLine(140, 100, 140, 130, Red);
  DrawLine(140, 130, 100, 130, Red);
  DrawLine(100, 130, 100, 100, Red);
  SetPixel(110, 110, Green);
  SetPixel(111, 110, Magenta);
  DrawLine(120, 101, 120, 129, Green);  // a wall of the fill colour is no barrier
  FloodFill(105, 105, Green, Red);
  for (int row = 95; row <= 135; ++row) {
    for (int column = 95; column <= 145; ++column) {
      const bool inside = column > 100 && column < 140 && row > 100 && row < 130;
      const bool outline = !inside && column >= 100 && column <= 140 && row >= 100 && row <= 130;
      const int expected = inside ? Green : outline ? Red : 0;
      ASSERT_EQ(PixelAt(column, row), expected) << column << "," << row;
    }
  }
}

// A second fill seeded in the region the last one filled changes nothing, unless
// something was drawn in between: then it must fill again.
TEST_F(GraphicsTest, AFillAgainInsideTheLastFillRefillsWhatWasDrawnSince) {
  auto box = [] {
    DrawLine(100, 100, 140, 100, Red);
    DrawLine(140, 100, 140, 130, Red);
    DrawLine(140, 130, 100, 130, Red);
    DrawLine(100, 130, 100, 100, Red);
  };
  struct Between {
    const char* name;
    void (*draw)();
  };
  for (const Between between :
       {Between{"nothing", [] {}}, Between{"a line", [] { DrawLine(101, 115, 139, 115, Black); }},
        Between{"a pixel", [] { SetPixel(130, 120, Magenta); }},
        Between{"text", [] {
                  MoveCursor(9, 14);  // inside the box
                  PrintText("A");
                }},
        Between{"a fill of another colour", [] { FloodFill(110, 110, Blue, Red); }}}) {
    SCOPED_TRACE(between.name);
    ClearScreen();
    box();
    FloodFill(105, 105, Green, Red);
    between.draw();
    FloodFill(135, 125, Green, Red);
    for (int row = 101; row < 130; ++row) {
      for (int column = 101; column < 140; ++column) {
        ASSERT_EQ(PixelAt(column, row), Green) << column << "," << row;
      }
    }
  }
}

TEST_F(GraphicsTest, AFillOfAnOpenScreenReachesEveryPixel) {
  FloodFill(320, 175, Brown, White);
  EXPECT_EQ(OfColour(Brown).size(), static_cast<std::size_t>(screenWidth) * screenHeight);
  FloodFill(0, 0, Blue, Brown);  // a seed of the border colour: nothing
  EXPECT_EQ(OfColour(Brown).size(), static_cast<std::size_t>(screenWidth) * screenHeight);
}

// A figure drawn and filled, then drawn and filled again in colour 0, leaves
// nothing behind: the way every pointer of the instrument is erased.
TEST_F(GraphicsTest, DrawingAFilledFigureAgainInColourZeroErasesIt) {
  SetRunWindow();
  for (double turn = 0; turn < 360; turn += 23) {
    const double t = Radians(turn);
    auto at = [t](double r, double degrees, double& x, double& y) {
      x = r * std::cos(t + Radians(degrees));
      y = r * std::sin(t + Radians(degrees));
    };
    auto figure = [&](int colour) {
      // An arrow on the rim: a stem and a head, one closed outline.
      const double outline[][2] = {{175, -1}, {165, -1}, {165, 1}, {175, 1},
                                   {175, 3},  {184, 0},  {175, -3}, {175, -1}};
      for (int k = 0; k + 1 < 8; ++k) {
        double x1, y1, x2, y2;
        at(outline[k][0], outline[k][1], x1, y1);
        at(outline[k + 1][0], outline[k + 1][1], x2, y2);
        DrawLine(x1, y1, x2, y2, colour);
      }
      double sx, sy;
      at(179, 0, sx, sy);
      FloodFill(sx, sy, colour, colour);
    };
    Blank();
    SetRunWindow();
    figure(White);
    const PixelSet drawn = Drawn();
    ASSERT_FALSE(drawn.empty());
    // Filled, not leaked: far less than the screen.
    EXPECT_LT(drawn.size(), 400u) << turn;
    figure(Black);
    EXPECT_TRUE(Drawn().empty()) << turn;
  }
}

}  // namespace
