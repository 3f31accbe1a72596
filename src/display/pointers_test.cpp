// The figures over the card: where each one stands, how it fills, and that drawing
// it again in colour 0 erases it.
#include "display/pointers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/display_fixture.h"

namespace {

using PointersTest = DisplayTest;

// With heading equal to course the arrow points straight up, so its tip is at (0, 112). Otherwise
// it turns clockwise by course minus heading: 10/100 is a quarter turn right, tip (112, 0), and
// 200/20 a half turn, tip (0, -112).
TEST_F(PointersTest, CourseArrowAndDotsLieOnTheCourseLine) {
  struct ArrowCase {
    double heading, course;
    double tipX, tipY;  // the head's tip; the tail's point is opposite
  };
  for (ArrowCase t : {ArrowCase{0, 0, 0, 112}, ArrowCase{123, 123, 0, 112},
                      ArrowCase{359.5, 359.5, 0, 112}, ArrowCase{10, 100, 112, 0},
                      ArrowCase{200, 20, 0, -112}}) {
    SCOPED_TRACE(testing::Message() << t.heading << "/" << t.course);
    ClearScreen();
    DrawCourseArrowHead(t.heading, t.course, 15);
    DrawCourseArrowTail(t.heading, t.course, 15);
    EXPECT_EQ(WorldPixel(t.tipX, t.tipY), 15);
    EXPECT_EQ(WorldPixel(-t.tipX, -t.tipY), 15);
    // Scaling the tip by 100/112 gives the point at radius 100 on the same line, so one set of
    // factors serves each direction: 100 is inside the head, 115 just past the tip, and 85 short
    // of the head's base.
    EXPECT_EQ(WorldPixel(t.tipX * 100 / 112, t.tipY * 100 / 112), 15);  // filled head
    EXPECT_EQ(WorldPixel(-t.tipX * 100 / 112, -t.tipY * 100 / 112), 15);
    EXPECT_EQ(WorldPixel(t.tipX * 115 / 112, t.tipY * 115 / 112), 0);
    EXPECT_EQ(WorldPixel(t.tipX * 85 / 112, t.tipY * 85 / 112), 0);  // the bar's gap
  }
  for (double heading : {0.0, 77.0, 359.5}) {
    SCOPED_TRACE(heading);
    ClearScreen();
    DrawDeviationDots(heading, heading, 15);
    for (double k : {-66.0, -33.0, 33.0, 66.0}) {
      for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) EXPECT_EQ(WorldPixel(k + i, j), 15) << k;
      }
      EXPECT_EQ(WorldPixel(k + 2.5, 0), 0) << k;
      EXPECT_EQ(WorldPixel(k, 2.6), 0) << k;
    }
    // Four dots of 3 by 3 pixels make 36. The exact total catches stray pixels that the probes
    // beside each dot would miss.
    EXPECT_EQ(LitPixels(), 4 * 9);
  }
  // Across a course 90 degrees right of the heading, the dots stand on the vertical.
  ClearScreen();
  DrawDeviationDots(0, 90, 15);
  EXPECT_EQ(WorldPixel(0, -66), 15);
  EXPECT_EQ(WorldPixel(0, 33), 15);
}

TEST_F(PointersTest, DeviationBarShowsWhereTheCourseLineLies) {
  struct BarCase {
    double heading, course, radial;
    double offset;  // across the course line, to the right of the arrow
  };
  const BarCase cases[] = {
      {0, 0, 180, 0},        // on course, TO
      {0, 0, 185, 33},       // 5 degrees: over the inner right dot
      {0, 0, 192, 69.3},     // 12 degrees: held at 10.5
      {0, 0, 250, 69.3},     // far off: held
      {0, 0, 175, -33},
      {0, 0, 355, 33},       // FROM: the folded angle reverses
      {0, 0, 5, -33},        // FROM, the other side
      {90, 90, 275, 33},
      {270.5, 270.5, 95.5, 33},
      {30, 120, 305, 33},    // the bar turns with the course
      {30, 120, 125, -33},   // FROM, 185 degrees from the course
      {30, 120, 300, 0},     // the station straight behind
  };
  for (const BarCase& t : cases) {
    SCOPED_TRACE(testing::Message() << t.heading << "/" << t.course << " radial " << t.radial);
    ClearScreen();
    DrawDeviationBar(t.heading, t.course, t.radial, 15);
    // The arrow's direction as an angle counted anticlockwise from the screen's right. Heading 30
    // with course 120 gives 0, an arrow pointing right, and equal values give 90, straight up.
    const double s = 90 + t.heading - t.course;
    // The bar must be lit along its length up to 87 and dark at 90, and dark 3.5 units to either
    // side, which bounds both its length and its width.
    for (double along : {-80.0, 0.0, 50.0, 87.0}) {
      EXPECT_TRUE(NearFrame(s, t.offset, along, 15)) << along;
      EXPECT_EQ(FramePixel(s, t.offset + 3.5, along), 0) << along;
      EXPECT_EQ(FramePixel(s, t.offset - 3.5, along), 0) << along;
    }
    EXPECT_EQ(FramePixel(s, t.offset, 90), 0);
    EXPECT_EQ(FramePixel(s, t.offset, -90), 0);
  }
}

TEST_F(PointersTest, TriangleStandsInTheFrontBoxOnlyWhenTheStationIsAhead) {
  struct ToFromCase {
    double course, radial;
    bool to;
  };
  // The station is ahead when the cosine of radial minus course is negative: 269 on course 0 gives
  // about -0.017, TO, and 271 gives +0.017, FROM. The exact right angles matter because a plain
  // floating-point cosine of 270 degrees comes out as a tiny negative number, which would read as
  // TO.
  const ToFromCase cases[] = {
      {0, 180, true},   {0, 0, false},  {0, 269, true}, {0, 271, false}, {0, 91, true},
      {0, 270, false},  // abeam: a cosine of exactly 0 is FROM
      {0, 90, false},   {90, 180, false}, {90, 0, false}, {45, 225, true},
  };
  for (const ToFromCase& t : cases) {
    SCOPED_TRACE(testing::Message() << t.course << " radial " << t.radial);
    ClearScreen();
    // The course is passed as the heading too, so the indicator stays upright and both boxes can
    // be probed on the vertical axis whatever the course.
    DrawToFromIndicator(t.course, t.course, t.radial, 8, 15);
    EXPECT_EQ(WorldPixel(0, 47), t.to ? 15 : 0);
    EXPECT_EQ(WorldPixel(0, -47), t.to ? 0 : 15);
    EXPECT_EQ(WorldPixel(0, t.to ? 53 : -53), 15);  // the tip
    for (double sign : {1.0, -1.0}) {
      EXPECT_EQ(WorldPixel(-8, 47 * sign), 8);
      EXPECT_EQ(WorldPixel(8, 47 * sign), 8);
      EXPECT_EQ(WorldPixel(0, 55 * sign), 8);
      EXPECT_EQ(WorldPixel(0, 39 * sign), 8);
      EXPECT_EQ(WorldPixel(-7, 54 * sign), 0);  // a box is not filled
    }
  }
}

TEST_F(PointersTest, BearingPointerPointsOutwardAtTheStation) {
  struct PointerCase {
    double heading, radial, screenAngle;
  };
  // The pointer shows the bearing to the station, the radial's reciprocal, so its screen angle is
  // heading - radial - 90, taken modulo 360. Heading 10 with radial 45 gives -125; heading 0 with
  // radial 180 gives -270, which is 90, straight up.
  for (PointerCase t : {PointerCase{0, 180, 90}, PointerCase{250, 70, 90},
                        PointerCase{359.5, 179.5, 90}, PointerCase{0, 270, 0},
                        PointerCase{90, 0, 0}, PointerCase{10, 45, -125}}) {
    SCOPED_TRACE(testing::Message() << t.heading << " radial " << t.radial);
    ClearScreen();
    DrawBearingPointer(t.heading, t.radial, 15);
    EXPECT_TRUE(NearPolarPixel(184, t.screenAngle, 15));
    EXPECT_EQ(PolarPixel(179, t.screenAngle), 15);  // the head, filled
    EXPECT_EQ(PolarPixel(170, t.screenAngle), 15);  // the stem
    EXPECT_EQ(PolarPixel(187, t.screenAngle), 0);
    EXPECT_EQ(PolarPixel(162, t.screenAngle), 0);
    EXPECT_EQ(PolarPixel(170, t.screenAngle + 2.5), 0);  // the stem is narrower than the head
    EXPECT_EQ(PolarPixel(177, t.screenAngle + 2), 15);
  }
  ClearScreen();
  DrawBearingPointer(0, 180, 15);
  EXPECT_EQ(WorldPixel(0, 184), 15);
}

TEST_F(PointersTest, CaptainsBarsAreTwoGreyBlocksOutlinedAndSplit) {
  for (double heading : {0.0, 200.0}) {
    SCOPED_TRACE(heading);
    ClearScreen();
    DrawCaptainsBars(heading, heading, 7);
    for (double side : {-1.0, 1.0}) {
      // These two probes are outline corners, at radii of about 174 and 165. The outline is colour
      // 8 although the caller passes only the fill colour, 7.
      EXPECT_EQ(WorldPixel(14.26 * side, 173.41), 8);
      EXPECT_EQ(WorldPixel(14.38 * side, 164.37), 8);
      EXPECT_EQ(WorldPixel(7 * side, 169), 7);
      EXPECT_EQ(WorldPixel(2 * side, 169), 7);
      EXPECT_EQ(WorldPixel(13 * side, 169), 7);
      EXPECT_EQ(WorldPixel(17 * side, 169), 0);
    }
    EXPECT_EQ(WorldPixel(0, 169), 0);  // the split
    EXPECT_EQ(WorldPixel(0, 167), 0);
    EXPECT_EQ(WorldPixel(0, 176), 0);
    EXPECT_EQ(WorldPixel(0, 162), 0);
  }
  ClearScreen();
  DrawCaptainsBars(0, 30, 7);  // 30 degrees right of the heading
  // Bars 30 degrees right of the heading are centred at screen angle 60, so 63 and 57 fall in the
  // two blocks on either side of the split.
  EXPECT_EQ(PolarPixel(170, 63), 7);
  EXPECT_EQ(PolarPixel(170, 57), 7);
  EXPECT_EQ(PolarPixel(170, 90), 0);
}

TEST_F(PointersTest, AircraftSymbolIsFixed) {
  DrawAircraftSymbol();
  for (auto [x, y] : {std::pair{-26.0, 0.0}, {26.0, 0.0}, {0.0, 16.0}, {0.0, -36.0},
                      {-13.0, -30.0}, {13.0, -30.0}, {10.0, 0.0}, {0.0, -20.0}}) {
    EXPECT_EQ(WorldPixel(x, y), 7) << x << "," << y;
  }
  // Each of these points lies just beyond an end probed above, so a symbol drawn too large fails.
  EXPECT_EQ(WorldPixel(28, 0), 0);
  EXPECT_EQ(WorldPixel(0, 18), 0);
  EXPECT_EQ(WorldPixel(15, -30), 0);
}

// Each figure, drawn in its colours or erased, for a heading, course and radial.
struct Figure {
  std::string name;
  // Takes all three angles so that one loop can drive every figure; each function ignores those
  // its figure doesn't use.
  std::function<void(double heading, double course, double radial, bool erase)> draw;
  long mostPixels;  // a fill that escaped its outline lights far more
};

// Built on the first call and shared by the tests below, so a figure added here gets the erasing,
// filling and bad-number checks at once. The aircraft symbol is absent because it takes no colour
// and so can't be drawn in 0.
const std::vector<Figure>& Figures() {
  static const std::vector<Figure> figures = {
      {"captain's bars",
       [](double h, double c, double, bool e) { DrawCaptainsBars(h, c, e ? 0 : 7); }, 700},
      {"bearing pointer",
       [](double h, double, double r, bool e) { DrawBearingPointer(h, r, e ? 0 : 15); }, 500},
      {"course arrow head",
       [](double h, double c, double, bool e) { DrawCourseArrowHead(h, c, e ? 0 : 15); }, 200},
      {"course arrow tail",
       [](double h, double c, double, bool e) { DrawCourseArrowTail(h, c, e ? 0 : 15); }, 200},
      {"deviation frame",
       [](double h, double c, double, bool e) { DrawDeviationFrame(h, c, e ? 0 : 8); }, 600},
      {"deviation dots",
       [](double h, double c, double, bool e) { DrawDeviationDots(h, c, e ? 0 : 15); }, 36},
      {"TO/FROM indicator",
       [](double h, double c, double r, bool e) {
         DrawToFromIndicator(h, c, r, e ? 0 : 8, e ? 0 : 15);
       },
       400},
      {"deviation bar",
       [](double h, double c, double r, bool e) { DrawDeviationBar(h, c, r, e ? 0 : 15); }, 600},
  };
  return figures;
}

TEST_F(PointersTest, EachFigureDrawnAgainInColourZeroLeavesTheScreenEmpty) {
  struct Values {
    double heading, course, radial;
  };
  const Values values[] = {{0, 0, 180},     {17, 263.5, 2.5}, {359, 1, 355},
                           {90, 270, 270},  {45, 45, 185},    {123.4, 300.2, 77.7}};
  for (const Figure& figure : Figures()) {
    for (const Values& v : values) {
      SCOPED_TRACE(testing::Message() << figure.name << " at " << v.heading << "/" << v.course
                                      << " radial " << v.radial);
      ClearScreen();
      figure.draw(v.heading, v.course, v.radial, false);
      // Without this check a figure that drew nothing would pass the erasing test.
      EXPECT_GT(LitPixels(), 0);
      figure.draw(v.heading, v.course, v.radial, true);
      EXPECT_EQ(LitPixels(), 0);
    }
  }
}

TEST_F(PointersTest, FillsStayInsideTheirOutlinesAtEveryAngle) {
  for (const Figure& figure : Figures()) {
    for (double turn = 0; turn < 360; turn += 2.5) {
      SCOPED_TRACE(testing::Message() << figure.name << " turned " << turn);
      ClearScreen();
      // The course makes nearly a whole turn while the radial moves a third as fast, so radial
      // minus course runs from 180 down to about -58. The TO/FROM triangle therefore changes boxes
      // at a turn of 135, and both are tried.
      figure.draw(31, 31 + turn, 211 + turn / 3, false);
      const long lit = LitPixels();
      EXPECT_GT(lit, 0);
      EXPECT_LE(lit, figure.mostPixels);
      // Ends this figure's turn after its first escaped fill, so one fault isn't reported at every
      // later angle; the next figure is still tried.
      if (lit > figure.mostPixels) break;
    }
  }
}

TEST_F(PointersTest, ValuesThatAreNotNumbersDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const Figure& figure : Figures()) {
    for (double bad : {nan, inf, -inf}) {
      SCOPED_TRACE(testing::Message() << figure.name << " " << bad);
      ClearScreen();
      figure.draw(bad, 0, 180, false);  // every figure turns with the heading
      figure.draw(bad, bad, bad, false);
      EXPECT_EQ(LitPixels(), 0);
      figure.draw(bad, bad, bad, true);
      EXPECT_EQ(LitPixels(), 0);
    }
  }
  // The heading is good here, so a bad radial or course has to be caught by itself. NaN fails
  // every ordering comparison, so a limit such as the bar's hold at 10.5 degrees can't be relied
  // on to stop it.
  for (double bad : {nan, inf}) {
    ClearScreen();
    DrawBearingPointer(0, bad, 15);
    DrawDeviationBar(0, 0, bad, 15);
    DrawDeviationBar(0, bad, 180, 15);
    EXPECT_EQ(LitPixels(), 0);
  }
}

}  // namespace
