// The compass card: rings, graduations, index marks and the twelve stroke labels.
#include "display/compass_card.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/display_fixture.h"

namespace {

using CompassCardTest = DisplayTest;

// Pixel centre of the instrument and the rings' vertical squeeze, in pixels.
constexpr double centreColumn = 320;
const double centreRow = windowTop * (screenHeight - 1) / (windowTop - windowBottom);
constexpr double ringAspect = 0.8;

// Angle (degrees, 0..360) of a pixel on the rings, undoing the rings' squeeze.
double RingAngle(int column, int row) {
  const double dx = column - centreColumn;
  const double dy = (centreRow - row) / ringAspect;
  double angle = std::atan2(dy, dx) * 180 / std::numbers::pi;
  return angle < 0 ? angle + 360 : angle;
}

// Distance of an angle from an arc running counter-clockwise from `from` to `to`
// (0 inside it), all in 0..360.
double OutsideArc(double angle, double from, double to) {
  auto ccw = [](double a, double b) { return std::fmod(b - a + 720, 360); };
  if (ccw(from, angle) <= ccw(from, to)) return 0;
  return std::min(ccw(angle, from), ccw(to, angle));
}

TEST_F(CompassCardTest, WholeRingsAreClosedEllipsesOfTheirRadiiAndColours) {
  DrawCompassRings(1, 361);
  struct RingCase {
    double radius;
    int colour;
  };
  for (RingCase ring :
       {RingCase{114, 7}, RingCase{162.5, 7}, RingCase{175.5, 8}, RingCase{182, 8}}) {
    SCOPED_TRACE(ring.radius);
    const int right = static_cast<int>(std::nearbyint(centreColumn + ring.radius));
    const int left = static_cast<int>(std::nearbyint(centreColumn - ring.radius));
    const int top = static_cast<int>(std::nearbyint(centreRow - ring.radius * ringAspect));
    EXPECT_EQ(PixelAt(right, 175), ring.colour);
    EXPECT_EQ(PixelAt(left, 175), ring.colour);
    EXPECT_EQ(PixelAt(320, top), ring.colour);
    EXPECT_EQ(PixelAt(320, top - 1), 0);
  }
  // The inner ring: 114 pixels across, 91.2 down.
  EXPECT_EQ(PixelAt(434, 175), 7);
  EXPECT_EQ(PixelAt(435, 175), 0);
  EXPECT_EQ(PixelAt(433, 175), 0);
  EXPECT_EQ(PixelAt(320, 84), 7);
  EXPECT_EQ(PixelAt(320, 85), 0);
  EXPECT_EQ(PixelAt(320, 266), 7);
  // A fill from the centre stays inside the inner ring: it is closed.
  FloodFill(0, 0, Cyan, LightGrey);
  EXPECT_EQ(WorldPixel(0, 50), Cyan);
  EXPECT_EQ(WorldPixel(100, 0), Cyan);
  EXPECT_EQ(WorldPixel(0, 110), Cyan);
  EXPECT_EQ(WorldPixel(0, 120), 0);
  EXPECT_EQ(WorldPixel(140, 0), 0);
}

TEST_F(CompassCardTest, PiecesOfTheRingsRunCounterClockwiseAndAcrossEast) {
  DrawCompassRings(1, 361);
  const Picture whole = TakePicture();
  struct ArcCase {
    double start, end;      // as passed
    double from, to;        // the screen angles they stand for
  };
  for (ArcCase arc : {ArcCase{715, 725, 355, 5}, ArcCase{655, 665, 295, 305},
                      ArcCase{265, 275, 265, 275}, ArcCase{985, 995, 265, 275}}) {
    SCOPED_TRACE(arc.start);
    ClearScreen();
    DrawCompassRings(arc.start, arc.end);
    int inside = 0;
    for (int row = 0; row < screenHeight; ++row) {
      for (int column = 0; column < screenWidth; ++column) {
        const int drawn = PixelAt(column, row);
        if (whole.pixels[row][column] == 0) {
          EXPECT_EQ(drawn, 0) << column << "," << row;
          continue;
        }
        const double away = OutsideArc(RingAngle(column, row), arc.from, arc.to);
        if (away == 0 && OutsideArc(RingAngle(column, row), arc.from + 1, arc.to - 1) == 0) {
          EXPECT_EQ(drawn, whole.pixels[row][column]) << column << "," << row;
          ++inside;
        }
        if (away > 1) {
          EXPECT_EQ(drawn, 0) << column << "," << row;
        }
      }
    }
    EXPECT_GT(inside, 40);
  }
}

TEST_F(CompassCardTest, GraduationsTurnWithTheHeadingInTheirColours) {
  struct TickCase {
    double heading, screenAngle, radius;
    int colour;
  };
  const TickCase cases[] = {
      {45, 95, 151, 15},  {45, 95, 160, 15},  // card direction 40: a 10-degree tick
      {45, 90, 157, 7},   {45, 90, 152, 0},   // card direction 45: a 5-degree tick, shorter
      {45, 92.5, 157, 0},                     // nothing between
      {0, 90, 151, 15},   {0, 85, 158, 7},    // north at the top
      {90, 180, 151, 15}, {90, 90, 151, 15},  // N on the left, E on top
      {10.5, 100.5, 155, 15}, {10.5, 95.5, 158, 7},
  };
  for (const TickCase& t : cases) {
    SCOPED_TRACE(testing::Message() << t.heading << " at " << t.screenAngle << " r " << t.radius);
    ClearScreen();
    DrawCardTicks(t.heading, 15, 7);
    EXPECT_EQ(PolarPixel(t.radius, t.screenAngle), t.colour);
    EXPECT_EQ(PolarPixel(148, t.screenAngle), 0);
    EXPECT_EQ(PolarPixel(163.5, t.screenAngle), 0);
  }
}

TEST_F(CompassCardTest, IndexMarksStayPutForEveryHeadingAndLeaveTheTopFree) {
  auto outerPixels = [] {
    std::set<std::pair<int, int>> outer;
    for (int row = 0; row < screenHeight; ++row) {
      for (int column = 0; column < screenWidth; ++column) {
        const double x = PixelX(column), y = PixelY(row);
        if (PixelAt(column, row) != 0 && std::hypot(x, y) > 181) {
          EXPECT_EQ(PixelAt(column, row), 7);
          outer.insert({column, row});
        }
      }
    }
    return outer;
  };
  DrawCardTicks(0, 15, 7);
  const auto atNorth = outerPixels();
  EXPECT_FALSE(atNorth.empty());
  for (double heading : {37.5, 90.0, 181.0, 359.9, -45.0, 720.0}) {
    SCOPED_TRACE(heading);
    ClearScreen();
    DrawCardTicks(heading, 15, 7);
    EXPECT_EQ(outerPixels(), atNorth);
  }
  for (double s : {-225.0, -180.0, -135.0, -90.0, -45.0, 0.0, 45.0}) {
    EXPECT_TRUE(NearPolarPixel(184, s, 7)) << s;
    EXPECT_TRUE(NearPolarPixel(194, s, 7)) << s;
    EXPECT_EQ(PolarPixel(197, s), 0) << s;
  }
  // Every mark lies on one of the seven angles; none at the top.
  for (auto [column, row] : atNorth) {
    double angle = std::atan2(PixelY(row), PixelX(column)) * 180 / std::numbers::pi;
    if (angle < 0) angle += 360;
    const double nearest = std::fmod(std::nearbyint(angle / 45) * 45, 360);
    EXPECT_NE(nearest, 90) << column << "," << row;
    EXPECT_LT(std::fabs(std::remainder(angle - nearest, 360)), 1.5) << column << "," << row;
  }
}

struct LabelCase {
  const char* label;
  double cardDirection;
};
const LabelCase allLabels[] = {{"N", 0},    {"3", 30},   {"6", 60},   {"E", 90},
                               {"12", 120}, {"15", 150}, {"S", 180},  {"21", 210},
                               {"24", 240}, {"W", 270},  {"30", 300}, {"33", 330}};

TEST_F(CompassCardTest, EveryLabelStandsInItsOwnFrameAtEveryHeading) {
  for (const LabelCase& label : allLabels) {
    for (double heading : {0.0, 33.0, 90.0, 181.5, 359.0}) {
      SCOPED_TRACE(testing::Message() << label.label << " at heading " << heading);
      ClearScreen();
      DrawCardLabel(label.label, heading, 15);
      const double angle = Radians(90 + heading - label.cardDirection);
      const double c = std::cos(angle), s = std::sin(angle);
      long lit = 0;
      double sumA = 0;
      for (int row = 0; row < screenHeight; ++row) {
        for (int column = 0; column < screenWidth; ++column) {
          const int p = PixelAt(column, row);
          if (p == 0) continue;
          ++lit;
          EXPECT_EQ(p, 15);
          const double x = PixelX(column), y = PixelY(row);
          const double a = x * s - y * c, o = x * c + y * s;
          sumA += a;
          EXPECT_LE(std::fabs(a), 12.5) << column << "," << row;
          EXPECT_GE(o, 121.5) << column << "," << row;
          EXPECT_LE(o, 150.5) << column << "," << row;
        }
      }
      EXPECT_GT(lit, 15);
      // Centred on the label's axis.
      EXPECT_LT(std::fabs(sumA / static_cast<double>(lit)), 3.5);
    }
  }
}

TEST_F(CompassCardTest, LettersReadUprightAtTheTopAndTurnWithTheCard) {
  struct StrokeCase {
    const char* label;
    double heading, x, y;  // a world point on one of the label's lines
  };
  const StrokeCase cases[] = {
      {"N", 0, -6, 130},    {"N", 0, 6, 140},      // N's uprights at the top
      {"N", 90, -130, -6},  {"N", 90, -140, 6},    // N on the left at heading 90
      {"E", 0, 130, 6},     {"E", 0, 148, 0},      // E on the right at heading 0
      {"E", 90, -6, 130},   {"E", 90, 0, 148},     // E at the top at heading 90
      {"E", 90, 0, 123},    {"W", 270, 0, 145},    // W's middle point
      {"S", 180, 0, 136},                          // where S's two loops meet
  };
  for (const StrokeCase& t : cases) {
    SCOPED_TRACE(testing::Message() << t.label << " at heading " << t.heading);
    ClearScreen();
    DrawCardLabel(t.label, t.heading, 15);
    EXPECT_EQ(WorldPixel(t.x, t.y), 15);
  }
  // The label 3 stands at screen angle 60 at heading 0.
  ClearScreen();
  DrawCardLabel("3", 0, 15);
  EXPECT_EQ(FramePixel(60, 4, 144), 15);     // the dot at the right of its upper loop
  EXPECT_EQ(FramePixel(60, 0, 140), 15);     // where its two loops meet
  EXPECT_EQ(FramePixel(90, 0, 140), 0);      // nothing of it at the top
  ClearScreen();
  DrawCardLabel("X", 0, 15);
  DrawCardLabel("", 0, 15);
  EXPECT_EQ(LitPixels(), 0);
}

// Dots about one unit apart share pixels on the run's screen; under a window that
// magnifies the label every dot has a pixel of its own and can be counted.
constexpr double magnifiedTop = 150, magnifiedBottom = 120;
long DotsBetween(double lowO, double highO) {
  long dots = 0;
  for (int row = 0; row < screenHeight; ++row) {
    for (int column = 0; column < screenWidth; ++column) {
      const double o =
          magnifiedTop - row * (magnifiedTop - magnifiedBottom) / (screenHeight - 1);
      if (PixelAt(column, row) != 0 && o >= lowO && o < highO) ++dots;
    }
  }
  return dots;
}

TEST_F(CompassCardTest, DottedArcsIncludeBothEnds) {
  SetWorldWindow(-10, magnifiedTop, 10, magnifiedBottom);
  DrawCardLabel("3", 30, 15);  // at the top, its frame is the world
  EXPECT_EQ(DotsBetween(140.25, 150), 22);
  EXPECT_EQ(DotsBetween(120, 140.25), 25);
  ClearScreen();
  DrawCardLabel("33", 330, 15);
  EXPECT_EQ(DotsBetween(120, 150), 92);
  ClearScreen();
  DrawCardLabel("S", 180, 15);  // the loops meet in one dot
  EXPECT_EQ(DotsBetween(120, 150), 49);
}

TEST_F(CompassCardTest, ValuesThatAreNotNumbersDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {nan, inf, -inf}) {
    SCOPED_TRACE(bad);
    ClearScreen();
    DrawCompassRings(bad, 361);
    DrawCompassRings(1, bad);
    for (const LabelCase& label : allLabels) DrawCardLabel(label.label, bad, 15);
    EXPECT_EQ(LitPixels(), 0);
    DrawCardTicks(bad, 15, 7);  // the index marks do not turn with the card
    DrawCardTicks(0, 15, 7);
    const Picture fixedMarksAndTicks = TakePicture();
    ClearScreen();
    DrawCardTicks(0, 15, 7);
    EXPECT_TRUE(TakePicture() == fixedMarksAndTicks);
  }
}

// A busy picture under the card: lines of every colour across the instrument, the
// same each time, so the card is drawn over pixels of its own colours and others.
void DrawBusyBackground() {
  std::uint32_t state = 12345;
  auto next = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(range));
  };
  for (int k = 0; k < 300; ++k) {
    DrawLine(next(640) - 320, next(440) - 220, next(640) - 320, next(440) - 220, next(16));
  }
}

// The card's face as it was always drawn: graduations, then each label in turn.
void DrawFaceStrokeByStroke(double heading, int major, int minor, int labelColour) {
  DrawCardTicks(heading, major, minor);
  for (const char* label : {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"}) {
    DrawCardLabel(label, heading, labelColour);
  }
}

// The picture after drawing the face one way, and after a line from the last
// graphics point it left, which shows that point.
Picture Shown() {
  Picture picture;
  std::memcpy(picture.pixels, CurrentScreen().pixels, sizeof picture.pixels);
  return picture;
}

std::pair<Picture, Picture> FaceAndLastPoint(ScreenBackground& background,
                                             void (*draw)(double, int, int, int), double heading,
                                             int major, int minor, int labelColour) {
  ClearScreenToBackground(background, DrawBusyBackground);
  draw(heading, major, minor, labelColour);
  const Picture face = Shown();
  DrawLineTo(5, -7, Yellow);
  return {face, Shown()};
}

TEST_F(CompassCardTest, KeptFaceIsPixelForPixelTheFaceDrawnStrokeByStroke) {
  struct Window {
    double x1, y1, x2, y2;
  };
  struct Colours {
    int major, minor, label;
  };
  std::vector<double> headings;
  for (int h = 0; h <= 360; ++h) headings.push_back(h);
  // Headings that are not kept go the old way; they must still agree.
  for (double h : {0.5, 89.75, 359.9, -10.0, 370.0, 725.0}) headings.push_back(h);
  for (const Window window : {Window{windowLeft, windowTop, windowRight, windowBottom},
                              Window{-400, 300, 400, -300}, Window{-250, 180, 260, -170}}) {
    SetWorldWindow(window.x1, window.y1, window.x2, window.y2);
    ScreenBackground background;
    for (const Colours colours : {Colours{15, 7, 15}, Colours{14, 9, 12}, Colours{15, 7, 0}}) {
      for (const double heading : headings) {
        SCOPED_TRACE(::testing::Message() << "window " << window.x1 << " heading " << heading
                                          << " colours " << colours.major << "/" << colours.minor
                                          << "/" << colours.label);
        const auto expected = FaceAndLastPoint(background, DrawFaceStrokeByStroke, heading,
                                               colours.major, colours.minor, colours.label);
        // The first drawing at a heading keeps it, the second puts it back.
        for (int pass = 0; pass < 2; ++pass) {
          const auto kept = FaceAndLastPoint(background, DrawCardFace, heading, colours.major,
                                             colours.minor, colours.label);
          ASSERT_TRUE(kept.first == expected.first) << "pass " << pass;
          ASSERT_TRUE(kept.second == expected.second) << "pass " << pass;
        }
      }
    }
  }
}

}  // namespace
