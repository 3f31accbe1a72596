// What each update of the navigation display redraws, and the run screen's readouts.
#include "display/navigation_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>

#include "display/compass_card.h"
#include "display/pointers.h"
#include "support/display_fixture.h"

namespace {

// The values the flight tick hands to the display, and its bookkeeping after.
struct Instrument {
  float heading = 0, previousHeading = 0, course = 0, previousCourse = 0, bars = 0,
        previousBars = 0, radial = 180, newRadial = 180, newDme = 20,
        barsBearingSeparation = 90, fixRadial = 90, fixDme = 40, forecastWindDirection = 270,
        forecastWindSpeed = 25;

  void Update() {
    UpdateNavigationDisplay(heading, previousHeading, course, previousCourse, bars, previousBars,
                            radial, newRadial, newDme, barsBearingSeparation, fixRadial, fixDme,
                            forecastWindDirection, forecastWindSpeed);
  }
  void Commit() {
    previousHeading = heading;
    previousCourse = course;
    previousBars = bars;
    radial = newRadial;
  }
  // The first update of a run: the last-drawn heading differs, forcing a full redraw.
  void Start() {
    previousHeading = heading + 1;
    Update();
    Commit();
  }
  // The angle between the bars and the line through the radial, folded into 0..90,
  // as the flight step gives it.
  void FoldSeparation() {
    double d = std::fmod(std::fabs(static_cast<double>(previousBars) - newRadial), 180.0);
    if (d > 90) d = 180 - d;
    barsBearingSeparation = static_cast<float>(d);
  }
};

class NavigationDisplayTest : public DisplayTest {
 protected:
  // Marks outside the instrument that only a cleared screen loses.
  static void PutMarks() {
    SetPixel(300, -200, Red);
    MoveCursor(24, 1);
    PrintText("mark");
  }
  static bool MarksStand() { return WorldPixel(300, -200) == Red && Cells(24, 1, 4) == "mark"; }

  static double PixelRadius(int column, int row) { return std::hypot(PixelX(column), PixelY(row)); }
  // The card's labels and graduations: between the inner ring and the ring at 162.5.
  static bool OnCardFace(int column, int row) {
    const double r = PixelRadius(column, row);
    return r >= 115 && r <= 161.5;
  }
  static std::string Grid() {
    std::string grid;
    for (int row = 1; row <= textRows; ++row) grid += Row(row) + "\n";
    return grid;
  }
  static long DifferingPixels(const Picture& a, const Picture& b, bool (*where)(int, int)) {
    long differ = 0;
    for (int row = 0; row < screenHeight; ++row) {
      for (int column = 0; column < screenWidth; ++column) {
        if (where(column, row) && a.pixels[row][column] != b.pixels[row][column]) ++differ;
      }
    }
    return differ;
  }
  // The picture a full redraw makes of the instrument's present values.
  static Picture FullRedrawOf(Instrument instrument) {
    ClearScreen();
    instrument.previousHeading = instrument.heading + 1;
    instrument.radial = instrument.newRadial;
    instrument.Update();
    return TakePicture();
  }
};

TEST_F(NavigationDisplayTest, FirstUpdateClearsTheScreenAndPrintsEveryLabel) {
  Instrument instrument;
  instrument.heading = 10;
  instrument.course = 45;
  instrument.newDme = 12.3f;
  instrument.forecastWindDirection = 5.4f;
  instrument.forecastWindSpeed = 7.6f;
  instrument.fixRadial = 90;
  instrument.fixDme = 140;
  PutMarks();
  instrument.Start();
  EXPECT_FALSE(MarksStand());
  EXPECT_EQ(Row(24), std::string(80, ' '));
  EXPECT_EQ(Cells(3, 11, 5), " 12.3");
  EXPECT_EQ(Cells(3, 66, 3), "045");
  EXPECT_EQ(Cells(4, 11, 5), "MILES");
  EXPECT_EQ(Cells(4, 66, 6), "COURSE");
  EXPECT_EQ(Cells(12, 1, 8), "Forecast");
  EXPECT_EQ(Cells(13, 1, 6), "Winds:");
  EXPECT_EQ(Cells(14, 1, 7), "005/  8");
  EXPECT_EQ(Cells(12, 70, 7), "Desired");
  EXPECT_EQ(Cells(13, 70, 4), "Fix:");
  EXPECT_EQ(Cells(14, 70, 7), "090/140");
  // Nothing else on the text grid.
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(3).substr(15, 50), std::string(50, ' '));
  // The instrument is drawn: the inner ring, the lubber line, the aircraft.
  EXPECT_EQ(PixelAt(434, 175), 7);
  EXPECT_EQ(WorldPixel(0, 190), 7);
  EXPECT_EQ(WorldPixel(-20, 0), 7);
}

TEST_F(NavigationDisplayTest, AnyHeadingChangeRedrawsEverythingAndNothingElseDoes) {
  struct HeadingCase {
    float from, to;
    bool full;
  };
  const HeadingCase cases[] = {
      {0, 360, true}, {90, 90.001f, true}, {359, 1, true}, {10, 190, true},
      {10, 10, false}, {359.5f, 359.5f, false},
  };
  for (const HeadingCase& t : cases) {
    SCOPED_TRACE(testing::Message() << t.from << " -> " << t.to);
    Instrument instrument;
    instrument.heading = t.from;
    instrument.Start();
    PutMarks();
    instrument.heading = t.to;
    instrument.Update();
    EXPECT_EQ(MarksStand(), !t.full);
    EXPECT_EQ(Cells(4, 66, 6), "COURSE");
  }
}

TEST_F(NavigationDisplayTest, CourseChangeRedrawsTheCourseFiguresAndNotTheCard) {
  Instrument instrument;
  instrument.heading = 30;
  instrument.course = 100;
  instrument.newRadial = 270;
  instrument.Start();
  const Picture before = TakePicture();
  PutMarks();
  instrument.course = 160;
  instrument.newRadial = 271;
  instrument.Update();
  EXPECT_TRUE(MarksStand());
  EXPECT_EQ(DifferingPixels(before, TakePicture(), OnCardFace), 0);
  EXPECT_EQ(Cells(3, 66, 3), "160");
  // The head moved from screen angle 20 to -40, the tail from 200 to 140.
  EXPECT_TRUE(NearPolarPixel(112, -40, 15));
  EXPECT_EQ(PolarPixel(104, -40), 15);
  EXPECT_EQ(PolarPixel(104, 20), 0);
  EXPECT_EQ(PolarPixel(100, 140), 15);
  EXPECT_EQ(PolarPixel(100, 200), 0);
  // The deviation frame behind the centre turned with it.
  EXPECT_TRUE(NearFrame(90 + 30 - 160, 0, -75, 8));
  EXPECT_EQ(FramePixel(90 + 30 - 100, 20, -75), 0);
}

TEST_F(NavigationDisplayTest, BarsMoveOnTheNextUpdateAloneOrWithTheCourse) {
  for (bool withCourse : {false, true}) {
    SCOPED_TRACE(withCourse ? "with the course" : "alone");
    Instrument instrument;
    instrument.newRadial = 0;  // the pointer at the bottom, out of the way
    instrument.Start();
    ASSERT_EQ(PolarPixel(170, 93), 7);
    PutMarks();
    instrument.bars = 40;
    if (withCourse) instrument.course = 20;
    instrument.Update();
    EXPECT_TRUE(MarksStand());
    EXPECT_EQ(PolarPixel(170, 93), 0);
    EXPECT_EQ(PolarPixel(170, 87), 0);
    EXPECT_EQ(PolarPixel(170, 53), 7);
    EXPECT_EQ(PolarPixel(170, 47), 7);
    // The arrow head, beside the black centre line that splits it at the top.
    EXPECT_EQ(FramePixel(withCourse ? 70 : 90, 1, 104), 15);
    EXPECT_EQ(FramePixel(withCourse ? 90 : 70, 1, 104), 0);
  }
}

TEST_F(NavigationDisplayTest, BarsAreMendedAfterThePointerOnlyBelowTenDegrees) {
  // The bars alone, as they should look (but for the lubber line over their split).
  DrawCaptainsBars(0, 0, 7);
  const Picture bars = TakePicture();
  auto barPixelsLost = [&bars] {
    long lost = 0;
    for (int row = 0; row < screenHeight; ++row) {
      for (int column = 0; column < screenWidth; ++column) {
        if (column != 320 && bars.pixels[row][column] != 0 &&
            PixelAt(column, row) != bars.pixels[row][column]) {
          ++lost;
        }
      }
    }
    return lost;
  };
  struct SeparationCase {
    float separation;
    bool mended;
  };
  for (SeparationCase t : {SeparationCase{9.99f, true}, SeparationCase{10, false},
                           SeparationCase{0, true}, SeparationCase{45, false}}) {
    SCOPED_TRACE(t.separation);
    ClearScreen();
    Instrument instrument;
    instrument.newRadial = 184;  // the pointer 4 degrees right of the bars, over them
    instrument.Start();
    instrument.newRadial = 220;  // it moves away
    instrument.barsBearingSeparation = t.separation;
    instrument.Update();
    if (t.mended) {
      EXPECT_EQ(barPixelsLost(), 0);
    } else {
      EXPECT_GT(barPixelsLost(), 10);
    }
  }
}

// Erasing the old pointer leaves black lines across the bars it lay over; moving the
// bars on the same update must still take every piece of them away.
TEST_F(NavigationDisplayTest, BarsMovedFromUnderThePointerLeaveNothingBehind) {
  for (float pointerOffset : {-3.5f, -3.0f, -2.0f, -1.5f, 1.5f, 2.0f, 3.0f, 3.5f}) {
    for (bool withCourse : {false, true}) {
      SCOPED_TRACE(testing::Message() << "pointer " << pointerOffset << " degrees off the bars"
                                      << (withCourse ? ", course changed too" : ""));
      ClearScreen();
      Instrument instrument;
      instrument.bars = 40;  // at screen angle 50
      instrument.newRadial = 220 + pointerOffset;
      instrument.Start();
      instrument.bars = 300;
      if (withCourse) instrument.course = 200;
      instrument.newRadial = 120;
      instrument.barsBearingSeparation = std::fabs(pointerOffset);
      instrument.Update();
      long left = 0;
      for (int row = 0; row < screenHeight; ++row) {
        for (int column = 0; column < screenWidth; ++column) {
          const double angle = std::atan2(PixelY(row), PixelX(column)) * 180 / std::numbers::pi;
          const double r = PixelRadius(column, row);
          if (angle > 43 && angle < 57 && r > 164 && r < 174.5) left += PixelAt(column, row) != 0;
        }
      }
      EXPECT_EQ(left, 0);
      EXPECT_EQ(PolarPixel(170, 90 - 300 + 3), 7);  // the bars at their new place
    }
  }
}

TEST_F(NavigationDisplayTest, SteadyUpdateMendsWhatTheOldBarCrossed) {
  Instrument instrument;
  instrument.newRadial = 185;  // the bar 33 right, over the inner right dot
  instrument.Start();
  ASSERT_EQ(WorldPixel(33, 0), 15);
  instrument.newRadial = 180;  // back on course: the bar moves to the centre
  instrument.Update();
  for (int i = -1; i <= 1; ++i) {
    for (int j = -1; j <= 1; ++j) EXPECT_EQ(WorldPixel(33 + i, j), 15) << i << "," << j;
  }
  for (double x : {32.0, 33.0, 34.0}) {
    EXPECT_EQ(WorldPixel(x, -66), 8) << x;  // the deviation frame's edges
    EXPECT_EQ(WorldPixel(x, -75), 8) << x;
    EXPECT_EQ(WorldPixel(x, -50), 0) << x;  // and nothing left of the old bar
    EXPECT_EQ(WorldPixel(x, 80), 0) << x;
  }
  EXPECT_EQ(WorldPixel(1, 50), 15);  // the bar at its new place
}

TEST_F(NavigationDisplayTest, RingsAreMendedWhereThePointerWas) {
  DrawCompassRings(1, 361);
  const Picture rings = TakePicture();
  struct RepairCase {
    float heading, radial;
    double pointerAngle;  // screen angle of the old pointer
  };
  for (RepairCase t : {RepairCase{90, 0, 0}, RepairCase{0, 90, 180}, RepairCase{200, 10, 100},
                       RepairCase{359, 0.5f, 268.5}, RepairCase{0.5f, 359, 271.5}}) {
    SCOPED_TRACE(testing::Message() << t.heading << " radial " << t.radial);
    ClearScreen();
    Instrument instrument;
    instrument.heading = instrument.course = instrument.bars = t.heading;
    instrument.newRadial = t.radial;
    instrument.Start();
    instrument.newRadial = t.radial + 60;  // the pointer moves well away
    instrument.Update();
    long checked = 0;
    for (int row = 0; row < screenHeight; ++row) {
      for (int column = 0; column < screenWidth; ++column) {
        const double angle = std::atan2(PixelY(row), PixelX(column)) * 180 / std::numbers::pi;
        const double away = std::fabs(std::remainder(angle - t.pointerAngle, 360));
        const double r = PixelRadius(column, row);
        if (away > 4 || r < 170 || r > 182.7) continue;  // the two outer rings
        EXPECT_EQ(PixelAt(column, row), rings.pixels[row][column]) << column << "," << row;
        checked += rings.pixels[row][column] != 0;
      }
    }
    EXPECT_GT(checked, 8);
  }
}

TEST_F(NavigationDisplayTest, ReadoutsRoundHalvesToEven) {
  struct DmeCase {
    float dme;
    const char* shown;
  };
  Instrument instrument;
  instrument.Start();
  for (DmeCase t : {DmeCase{12.25f, " 12.2"}, DmeCase{12.75f, " 12.8"}, DmeCase{0.04f, "  0.0"},
                    DmeCase{0.25f, "  0.2"}, DmeCase{123.45f, "123.4"}, DmeCase{0, "  0.0"}}) {
    instrument.newDme = t.dme;
    instrument.Update();
    instrument.Commit();
    EXPECT_EQ(Cells(3, 11, 5), t.shown) << t.dme;
  }
  struct CourseCase {
    float course;
    const char* shown;
  };
  for (CourseCase t : {CourseCase{5, "005"}, CourseCase{359.6f, "360"}, CourseCase{0, "000"},
                       CourseCase{180.5f, "180"}, CourseCase{99.5f, "100"}}) {
    instrument.course = t.course;
    instrument.Update();
    instrument.Commit();
    EXPECT_EQ(Cells(3, 66, 3), t.shown) << t.course;
    EXPECT_EQ(Cells(3, 69, 1), " ");
  }
}

TEST_F(NavigationDisplayTest, FiguresSplitByTheCentreLineAreErasedWhole) {
  // Course equal to heading: the black centre line runs through the arrow head and
  // the front triangle, right through their fill seeds.
  Instrument instrument;
  instrument.newRadial = 180;  // TO
  instrument.Start();
  ASSERT_EQ(WorldPixel(-1, 102), 15);
  ASSERT_EQ(WorldPixel(1, 102), 15);
  ASSERT_EQ(WorldPixel(0, 102), 0);
  ASSERT_EQ(WorldPixel(-2, 45), 15);
  ASSERT_EQ(WorldPixel(2, 45), 15);
  instrument.newRadial = 0;  // past the station: FROM
  instrument.Update();
  instrument.Commit();
  // Only the deviation bar, centred, crosses the front box now.
  for (double x : {-3.0, -2.0, 2.0, 3.0}) EXPECT_EQ(WorldPixel(x, 45), 0) << x;
  EXPECT_EQ(WorldPixel(2, -45), 15);
  instrument.course = 30;
  instrument.Update();
  for (double x : {-1.0, 1.0}) EXPECT_EQ(WorldPixel(x, 102), 0) << x;
  EXPECT_EQ(FramePixel(60, 1, 102), 15);
}

TEST_F(NavigationDisplayTest, ValuesThatAreNotNumbersNeverStopTheDisplay) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  enum class Bad { Heading, Course, Bars, Radial, Dme, Separation };
  for (Bad bad : {Bad::Heading, Bad::Course, Bad::Bars, Bad::Radial, Bad::Dme, Bad::Separation}) {
    for (float value : {nan, inf, -inf}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(bad) << " " << value);
      ClearScreen();
      Instrument instrument;
      instrument.Start();
      for (int update = 0; update < 3; ++update) {
        switch (bad) {
          case Bad::Heading: instrument.heading = value; break;
          case Bad::Course: instrument.course = value; break;
          case Bad::Bars: instrument.bars = value; break;
          case Bad::Radial: instrument.newRadial = value; break;
          case Bad::Dme: instrument.newDme = value; break;
          case Bad::Separation: instrument.barsBearingSeparation = value; break;
        }
        instrument.Update();
        instrument.Commit();
      }
      EXPECT_EQ(Cells(3, 66, 3), bad == Bad::Course ? "???" : "000");
      if (bad == Bad::Dme) {
        EXPECT_NE(Cells(3, 11, 5), "     ");
      } else {
        EXPECT_EQ(Cells(3, 11, 5), " 20.0");
      }
      EXPECT_EQ(Cells(4, 66, 6), "COURSE");
      // The lubber line and the aircraft are drawn whatever the values.
      EXPECT_EQ(WorldPixel(0, 190), 7);
      EXPECT_EQ(WorldPixel(-20, 0), 7);
      const bool cardTurns = bad != Bad::Heading;
      EXPECT_EQ(WorldPixel(-6, 135), cardTurns ? 15 : 0);  // the N at the top
    }
  }
}

// Where a long run of partial updates may differ from a full redraw of the same
// values: on the rings, whose 10-degree repairs overlap the tick ends and the
// index marks and may add a pixel at an arc's ends, and at the inner ends of the
// index marks, which the pointer's tip cuts and nothing mends.
bool NearRing(int column, int row) {
  const double centreRow = windowTop * (screenHeight - 1) / (windowTop - windowBottom);
  const double r = std::hypot(column - 320.0, (centreRow - row) / 0.8);
  for (double ring : {114.0, 162.5, 175.5, 182.0}) {
    if (std::fabs(r - ring) <= 1.5) return true;
  }
  return false;
}

TEST_F(NavigationDisplayTest, PartialUpdatesLeaveWhatAFullRedrawDraws) {
  const float courseSteps[] = {0, -30, 0, 180, 1, -1, 260, 0, 90, 0, 160};
  const float barsSteps[] = {20, 0, 5, 260, 60, 0};
  for (float heading : {40.0f, 0.0f, 137.0f}) {
    SCOPED_TRACE(testing::Message() << "heading " << heading);
    ClearScreen();
    Instrument instrument;
    instrument.heading = heading;
    instrument.course = heading - 30;
    instrument.bars = heading + 20;
    instrument.newRadial = 200;
    instrument.Start();
    for (int step = 1; step <= 400; ++step) {
      // The pointer sweeps most of the rim, past the bars; the station passes
      // from ahead to behind the course line and back.
      instrument.newRadial = 150 + step * 0.9f + 2 * std::sin(step * 0.3f);
      instrument.newDme = 20 + step * 0.01f;
      if (step % 25 == 0) instrument.course = heading + courseSteps[(step / 25) % 11];
      if (step % 37 == 0) instrument.bars = heading + barsSteps[(step / 37) % 6];
      instrument.FoldSeparation();
      instrument.Update();
      instrument.Commit();
    }
    const Picture partial = TakePicture();
    const std::string partialText = Grid();
    const Picture full = FullRedrawOf(instrument);
    EXPECT_EQ(Grid(), partialText);
    EXPECT_EQ(DifferingPixels(partial, full, OnCardFace), 0);
    long onRings = 0;
    for (int row = 0; row < screenHeight; ++row) {
      for (int column = 0; column < screenWidth; ++column) {
        if (partial.pixels[row][column] == full.pixels[row][column]) continue;
        const double r = PixelRadius(column, row);
        const bool indexMarkEnd = r > 182 && r < 186 && full.pixels[row][column] == 7;
        if (NearRing(column, row) || indexMarkEnd) {
          ++onRings;
          continue;
        }
        ADD_FAILURE() << "pixel " << column << "," << row << " at radius " << r << " is "
                      << int{partial.pixels[row][column]} << ", a full redraw makes it "
                      << int{full.pixels[row][column]};
      }
    }
    // A few stray ring pixels per hundred updates, not a smear.
    EXPECT_LT(onRings, 40);
  }
}

}  // namespace
