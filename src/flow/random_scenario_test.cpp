// The random exercise and the start of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>

#include "console/console.h"
#include "flight/navigation.h"
#include "flow/random_scenario.h"
#include "exercise/scenario.h"
#include "support/headless_session.h"

namespace {

// The largest float below 1 stands for the highest draw. Times 360 it rounds to 360, so the top
// value of a range can be reached.
const float justUnderOne = std::nextafter(1.0f, 0.0f);

// Holds for negative whole numbers too, since floor leaves those unchanged.
bool Whole(float v) { return v == std::floor(v); }

// Degrees from a to b going clockwise, 0 to 360.
float Clockwise(float a, float b) {
  // fmod keeps the sign of b - a, so a turn through north comes out negative and needs 360 added:
  // from 350 to 10 gives -340, then 20.
  float d = std::fmod(b - a, 360.0f);
  return d < 0 ? d + 360 : d;
}

// The ten draws of one exercise, named by what they decide.
struct Draws {
  // A draw left at 0 gives the lowest value of its range, so a test sets just the draws it cares
  // about.
  float fixRadial = 0, fixDme = 0, windDirection = 0, actualDirection = 0, windSpeed = 0,
        actualSpeed = 0, startOffset = 0, startDme = 0, heading = 0, mirror = 0;
  // This must match the order in which GenerateRandomScenario takes its draws, including the one
  // inside each of the two wind pickers. A draw added or moved there shifts every later value
  // here.
  std::deque<float> InOrder() const {
    return {fixRadial, fixDme,      windDirection, actualDirection, windSpeed,
            actualSpeed, startOffset, startDme,    heading,         mirror};
  }
};

// Replaces the random generator with a fixed queue of draws, so expected values can be worked out
// by hand. Tests that don't call Generate run on the real generator, seeded from the session's
// clock.
class RandomScenario : public ::testing::Test {
 protected:
  // Passing an empty function removes the override, so no test hands its fixed draws to the next.
  void TearDown() override { OverrideRandom({}); }

  // Generates an exercise from the given draws; counts the draws taken.
  Scenario Generate(const Draws& draws) {
    Scenario scenario;
    // An arbitrary mark: the generator must leave menuChoice alone, and a changed 7 would show
    // that it did not.
    scenario.menuChoice = 7;
    std::deque<float> queue = draws.InOrder();
    drawsTaken = 0;
    OverrideRandom([this, &queue] {
      ++drawsTaken;
      // Draws beyond the tenth give 0 but are still counted, so a generator that takes too many
      // fails the count of 10 instead of reading from an empty queue.
      if (queue.empty()) return 0.0f;
      const float r = queue.front();
      queue.pop_front();
      return r;
    });
    HeadlessSession session;
    EXPECT_TRUE(session.Run([&] { GenerateRandomScenario(scenario); }));
    // The override refers to the local queue, so it has to go before this method returns.
    OverrideRandom({});
    return scenario;
  }

  int drawsTaken = 0;
};

// Follows one exercise through every step, including the wrap below 0 and the mirroring: the fix
// goes from 100 to 360 - 100 = 260 and the start from 325 to 35, while the winds and the heading
// of 315 stay as drawn.
TEST_F(RandomScenario, TheWorkedExampleDrawByDraw) {
  Draws draws;
  draws.fixRadial = 100.0f / 360;  // 100
  draws.fixDme = 0.25f;            // 15
  draws.windDirection = 0.5f;      // 180
  draws.actualDirection = 0.5f;    // 180 + 30 - 30
  draws.windSpeed = 0.1f;          // 20
  draws.actualSpeed = 0;           // 20 - 3
  draws.startOffset = justUnderOne;  // 90: 100 - 90 - 45 = -35, kept as 325
  draws.startDme = 0.75f;          // 110
  draws.heading = 314.0f / 359;    // 315
  draws.mirror = 0.25f;            // mirrored

  const Scenario s = Generate(draws);
  EXPECT_EQ(drawsTaken, 10);
  EXPECT_EQ(s.trueAirspeed, 420);
  EXPECT_EQ(s.slewRatio, 1);
  EXPECT_EQ(s.fixRadial, 260);
  EXPECT_EQ(s.fixDme, 15);
  EXPECT_EQ(s.menuWindDirection, 180);
  EXPECT_EQ(s.forecastWindDirection, 180);
  EXPECT_EQ(s.actualWindDirection, 180);
  EXPECT_EQ(s.menuWindSpeed, 20);
  EXPECT_EQ(s.forecastWindSpeed, 20);
  EXPECT_EQ(s.actualWindSpeed, 17);
  EXPECT_EQ(s.startRadial, 35);
  EXPECT_EQ(s.startDme, 110);
  EXPECT_EQ(s.initialHeading, 315);
  EXPECT_EQ(s.courseSelect, 260);
  // 315 + 45 is exactly 360, which is not above 360 and so is not reduced to 0.
  EXPECT_EQ(s.barsSetting, 360);
  EXPECT_EQ(s.menuChoice, 7) << "the menu choice is not part of the exercise";

  // The generator compares with a strict less-than, so 0.5 is the lowest draw that leaves the
  // exercise unmirrored.
  draws.mirror = 0.5f;  // not below one half: not mirrored
  const Scenario unmirrored = Generate(draws);
  EXPECT_EQ(unmirrored.fixRadial, 100);
  EXPECT_EQ(unmirrored.startRadial, 325);
  EXPECT_EQ(unmirrored.courseSelect, 100);
}

// Both 0 and 360 can come out for north, and these cases pin down which one. Fix 45 with the
// smallest offset starts at 45 - 0 - 45 = 0, which mirrors to 360, while fix 360 mirrors to 0.
TEST_F(RandomScenario, EdgesOfTheDraws) {
  struct {
    const char* what;
    // The first four numbers of a case are draws, the four after them the values expected from
    // those draws.
    float fixDraw, offsetDraw, headingDraw, mirrorDraw;
    float fixRadial, startRadial, initialHeading, barsSetting;
  } const cases[] = {
      {"a start at 0 mirrored is 360", 45.0f / 360, 0, 0, 0, 315, 360, 1, 46},
      {"all draws lowest, not mirrored", 0, 0, 0, 0.5f, 0, 315, 1, 46},
      {"all draws highest, not mirrored", justUnderOne, justUnderOne, justUnderOne, justUnderOne, 360, 225, 360, 45},
      {"fix 360 mirrored is 0", justUnderOne, justUnderOne, 0, 0, 0, 135, 1, 46},
      {"heading 316 gives bars 1", 0.5f, 0.5f, 315.0f / 359, justUnderOne, 180, 90, 316, 1},
      {"heading 315 gives bars 360", 0.5f, 0.5f, 314.0f / 359, justUnderOne, 180, 90, 315, 360},
  };
  for (const auto& c : cases) {
    Draws draws;
    draws.fixRadial = c.fixDraw;
    draws.startOffset = c.offsetDraw;
    draws.heading = c.headingDraw;
    draws.mirror = c.mirrorDraw;
    const Scenario s = Generate(draws);
    EXPECT_EQ(s.fixRadial, c.fixRadial) << c.what;
    EXPECT_EQ(s.startRadial, c.startRadial) << c.what;
    EXPECT_EQ(s.initialHeading, c.initialHeading) << c.what;
    EXPECT_EQ(s.barsSetting, c.barsSetting) << c.what;
    EXPECT_EQ(s.courseSelect, s.fixRadial) << c.what;
  }
}

TEST_F(RandomScenario, RangesOverManyClockReadings) {
  // Here the real generator runs, so these checks cover the seeding and the wind pickers together.
  HeadlessSession session;
  // The 3000 delays of 0.06 s add up to 180 s, well inside this wait.
  session.Wait(100000);
  int mirrored = 0, unmirrored = 0;
  // A failed ASSERT inside the lambda leaves just the lambda, ending the loop at the first bad
  // exercise; the counts after it are then too low as well.
  ASSERT_TRUE(session.Run([&] {
    for (int k = 0; k < 3000; ++k) {
      // Moves the clock on before each exercise. The clock is the seed, so an unchanged reading
      // would deal the same exercise again.
      Delay(0.06);
      Scenario s;
      GenerateRandomScenario(s);
      // The reading is the seed, so a failure message carries what is needed to deal that exercise
      // again.
      const std::string at = "at clock " + std::to_string(ClockSeconds());
      ASSERT_EQ(s.trueAirspeed, 420) << at;
      ASSERT_EQ(s.slewRatio, 1) << at;
      for (float v : {s.fixRadial, s.fixDme, s.menuWindDirection, s.actualWindDirection, s.menuWindSpeed,
                      s.actualWindSpeed, s.startRadial, s.startDme, s.initialHeading, s.barsSetting})
        ASSERT_TRUE(Whole(v)) << v << " " << at;
      ASSERT_GE(s.fixRadial, 0) << at;
      ASSERT_LE(s.fixRadial, 360) << at;
      ASSERT_GE(s.fixDme, 10) << at;
      ASSERT_LE(s.fixDme, 30) << at;
      ASSERT_EQ(s.forecastWindDirection, s.menuWindDirection) << at;
      ASSERT_GE(s.menuWindDirection, 0) << at;
      ASSERT_LE(s.menuWindDirection, 360) << at;
      ASSERT_GE(s.actualWindDirection, 0) << at;
      ASSERT_LE(s.actualWindDirection, 360) << at;
      const float directionOffset = Clockwise(s.forecastWindDirection, s.actualWindDirection);
      // The actual wind may lie from 30 degrees counter-clockwise to 29 clockwise of the forecast.
      // Measured clockwise, the first part reads 330 to 359: forecast 10 and actual 345 give 335.
      ASSERT_TRUE(directionOffset <= 29 || directionOffset >= 330) << directionOffset << " " << at;
      ASSERT_EQ(s.forecastWindSpeed, s.menuWindSpeed) << at;
      ASSERT_GE(s.menuWindSpeed, 15) << at;
      ASSERT_LE(s.menuWindSpeed, 65) << at;
      // The lower bound is rounded down to a whole knot: a forecast of 30 allows 30 - 5 = 25, and
      // at the top anything below about 34.5.
      ASSERT_GE(s.actualWindSpeed, s.forecastWindSpeed + std::floor(-0.15f * s.forecastWindSpeed)) << at;
      ASSERT_LT(s.actualWindSpeed, s.forecastWindSpeed * 1.15f) << at;
      ASSERT_GE(s.startRadial, 0) << at;
      ASSERT_LE(s.startRadial, 360) << at;
      ASSERT_GE(s.startDme, 80) << at;
      ASSERT_LE(s.startDme, 120) << at;
      ASSERT_GE(s.initialHeading, 1) << at;
      ASSERT_LE(s.initialHeading, 360) << at;
      ASSERT_EQ(s.courseSelect, s.fixRadial) << at;
      // Measured clockwise so that the wrap passes too: heading 316 with bars 1 is still 45 apart.
      ASSERT_EQ(Clockwise(s.initialHeading, s.barsSetting), 45) << at;

      // The start lies 45 to 135 degrees from the fix, on one side or the other.
      const float counterClockwise = Clockwise(s.startRadial, s.fixRadial);
      const float clockwise = Clockwise(s.fixRadial, s.startRadial);
      if (counterClockwise >= 45 && counterClockwise <= 135) {
        ++unmirrored;
      } else {
        ASSERT_GE(clockwise, 45) << at;
        ASSERT_LE(clockwise, 135) << at;
        ++mirrored;
      }
      const float distance = ComputeRangeToFix(s.startRadial, s.startDme, s.fixRadial, s.fixDme);
      // The nearest start is 80 NM out, 45 degrees from a fix at 30 NM, about 62.50 NM apart. The
      // farthest is 120 NM out at 135 degrees, about 142.80. The bounds leave 0.05 NM for
      // rounding.
      ASSERT_GE(distance, 62.45f) << at;
      ASSERT_LE(distance, 142.85f) << at;
    }
  }));
  // With a chance of one half, each side should get near 1500 of the 3000, so 1000 leaves wide
  // room for chance.
  EXPECT_GT(mirrored, 1000);
  EXPECT_GT(unmirrored, 1000);
}

TEST_F(RandomScenario, TheSameClockReadingDealsTheSameExercise) {
  // Each call gets a session of its own, so nothing but the clock start differs between two deals.
  auto dealtAt = [](double clock) {
    Scenario s;
    HeadlessSession session(clock);
    EXPECT_TRUE(session.Run([&] { GenerateRandomScenario(s); }));
    return s;
  };
  // Values left out are constants or follow from those compared: the course from the fix, the bars
  // from the heading, the menu winds from the forecast.
  auto same = [](const Scenario& a, const Scenario& b) {
    return a.fixRadial == b.fixRadial && a.fixDme == b.fixDme && a.startRadial == b.startRadial &&
           a.startDme == b.startDme && a.initialHeading == b.initialHeading &&
           a.forecastWindDirection == b.forecastWindDirection && a.actualWindDirection == b.actualWindDirection &&
           a.forecastWindSpeed == b.forecastWindSpeed && a.actualWindSpeed == b.actualWindSpeed;
  };
  EXPECT_TRUE(same(dealtAt(43200), dealtAt(43200)));
  EXPECT_TRUE(same(dealtAt(50000), dealtAt(50000)));
  EXPECT_FALSE(same(dealtAt(43200), dealtAt(50000)));
}

TEST(StartRun, LiveAndDrawnValuesStartEqualOnTheRunScreen) {
  Scenario scenario;
  scenario.startRadial = 123;
  scenario.startDme = 95;
  scenario.initialHeading = 200;
  scenario.courseSelect = 300;
  scenario.barsSetting = 245;
  FlightState flight;
  // Live values start at 1 and previous ones at 2, so a field that StartRun fails to set cannot
  // pass as equal or correct.
  flight.radial = flight.dme = flight.heading = flight.course = flight.bars = 1;
  flight.previousHeading = flight.previousCourse = flight.previousBars = 2;
  HeadlessSession session(60000);
  session.Wait(10);
  ASSERT_TRUE(session.Run([&] {
    // Two seconds pass first, so a timeBase above 60001 shows that the clock was read in StartRun
    // and not at the session's start.
    Delay(2);
    StartRun(scenario, flight);
    EXPECT_EQ(ScreenMode(), 9);
    EXPECT_EQ(flight.timeBase, static_cast<float>(ClockSeconds()));
    EXPECT_GT(flight.timeBase, 60001);
    struct {
      double x, y;
      long column, row;
    } const corners[] = {{0, 0, 320, 175}, {-320, 219, 0, 0}, {319, -218, 639, 349}};
    // World y points up and pixel rows count down. A column is one unit wide, but 437 units of
    // height share 349 rows, so the centre lies 219 * 349 / 437 = 174.9, or row 175, from the top.
    for (const auto& c : corners) {
      long column = -1, row = -1;
      ASSERT_TRUE(WorldToPixel(c.x, c.y, column, row));
      EXPECT_EQ(column, c.column) << "world " << c.x << ", " << c.y;
      EXPECT_EQ(row, c.row) << "world " << c.x << ", " << c.y;
    }
  }));
  EXPECT_EQ(flight.radial, 123);
  EXPECT_EQ(flight.dme, 95);
  EXPECT_EQ(flight.heading, 200);
  EXPECT_EQ(flight.previousHeading, 200);
  EXPECT_EQ(flight.course, 300);
  EXPECT_EQ(flight.previousCourse, 300);
  EXPECT_EQ(flight.bars, 245);
  EXPECT_EQ(flight.previousBars, 245);
}

// The quick start has already filled in the FlightState when this half runs, so the position must
// survive it. Heading and previous heading differ here, so copying one to the other would show.
TEST(StartRun, TheScreenHalfLeavesThePositionAlone) {
  FlightState flight;
  flight.radial = 10;
  flight.dme = 20;
  flight.heading = 30;
  flight.previousHeading = 40;
  HeadlessSession session(30000);
  ASSERT_TRUE(session.Run([&] {
    // Text on row 1 gives the clear something to erase; the row is checked for 80 blanks after the
    // run.
    PrintText("left over");
    StartRunScreen(flight);
    EXPECT_EQ(ScreenMode(), 9);
    EXPECT_EQ(flight.timeBase, static_cast<float>(ClockSeconds()));
  }));
  EXPECT_EQ(session.Row(1), std::string(80, ' '));
  EXPECT_EQ(flight.radial, 10);
  EXPECT_EQ(flight.dme, 20);
  EXPECT_EQ(flight.previousHeading, 40);
}

}  // namespace
