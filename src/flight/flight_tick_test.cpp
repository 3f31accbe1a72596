// The flight step: dead reckoning, the new radial and DME, the commit and the range to the fix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/console.h"
#include "flight/flight_tick.h"
#include "flow/run_tick.h"
#include "flight/navigation.h"
#include "flow/random_scenario.h"
#include "exercise/scenario.h"
#include "support/headless_session.h"

namespace {

// A low clock keeps a float time base precise to well under a millisecond.
constexpr double earlyClock = 1000;
// Far longer than the longest Delay in these tests, 60.5 s.
constexpr double plentyOfTime = 100000;

// Inside this unnamed namespace the name hides the PlanePoint that navigation.h declares.
struct PlanePoint {
  float x, y;
};

// The test's own conversion to NM east and north: radial 90 at 10 NM gives (10, 0). Comparing
// points in the plane avoids the jump of the radial from 360 to 0.
PlanePoint Plane(float radial, float dme) {
  return {dme * std::cos(Radians(90 - radial)), dme * std::sin(Radians(90 - radial))};
}

// A run as it stands after StartRun, with no wind and the fix far away to the west.
struct TestRun {
  Scenario scenario;
  FlightState flight;
  TestRun() {
    // 360 knots is 0.1 NM a second, so the expected distances can be worked out in the head.
    scenario.trueAirspeed = 360;
    scenario.slewRatio = 1;
    scenario.fixRadial = 270;
    scenario.fixDme = 50;
    flight.heading = flight.previousHeading = 90;
    flight.course = flight.previousCourse = 90;
    flight.bars = flight.previousBars = 90;
  }
  // FlownSecondsAgo has to follow this call, so that the time base it sets is the one the next
  // tick sees.
  void StartAt(float radial, float dme) {
    flight.radial = radial;
    flight.dme = dme;
    StartRunScreen(flight);
  }
  // The time base as if the aircraft had last been flown this many seconds ago.
  void FlownSecondsAgo(float seconds) { flight.timeBase = static_cast<float>(ClockSeconds()) - seconds; }
};

void RunOnSession(const std::function<void()>& routine, double clockStart = earlyClock) {
  HeadlessSession session(clockStart);
  session.Wait(plentyOfTime);
  // A failed ASSERT leaves only the function it stands in: one inside the routine ends the
  // routine, and this one returns to the test, which carries on.
  ASSERT_TRUE(session.Run(routine));
}

// The time base is set back instead of letting the clock run, so each case is one step of known
// length. At slew ratio 2, 360 knots for 60 s is 360 * 2 * 60 / 3600 = 12 NM.
TEST(FlightTick, DeadReckoningOfAirAndWind) {
  struct {
    const char* what;
    float heading, airspeed, windDirection, windSpeed, slewRatio, seconds;
    PlanePoint moved;
  } const cases[] = {
      {"heading 090 at 360 kt for 10 s", 90, 360, 0, 0, 1, 10, {1, 0}},
      {"heading 180 at 360 kt for 10 s", 180, 360, 0, 0, 1, 10, {0, -1}},
      {"wind from 270 at 60 kt for a minute", 0, 0, 270, 60, 1, 60, {1, 0}},
      {"wind from 360 at 60 kt for a minute", 0, 0, 360, 60, 1, 60, {0, -1}},
      {"wind from 270 at 60 kt for an hour", 0, 0, 270, 60, 1, 3600, {60, 0}},
      {"air and wind together", 90, 360, 360, 60, 1, 60, {6, -1}},
      {"slew ratio 2 doubles air and wind", 90, 360, 360, 60, 2, 60, {12, -2}},
      {"slew ratio 0.5 halves them", 90, 360, 360, 60, 0.5f, 60, {3, -0.5f}},
  };
  for (const auto& c : cases) {
    RunOnSession([&] {
      TestRun run;
      run.scenario.actualWindDirection = c.windDirection;
      run.scenario.actualWindSpeed = c.windSpeed;
      run.scenario.trueAirspeed = c.airspeed;
      run.scenario.slewRatio = c.slewRatio;
      run.flight.heading = c.heading;
      run.StartAt(45, 10);
      run.FlownSecondsAgo(c.seconds);
      FlightTick(run.scenario, run.flight);
      // The start is away from the station, so the step has to be added to an existing position;
      // only the difference is compared.
      const PlanePoint before = Plane(45, 10);
      const PlanePoint after = Plane(run.flight.radial, run.flight.dme);
      EXPECT_NEAR(after.x - before.x, c.moved.x, 2e-3f) << c.what;
      EXPECT_NEAR(after.y - before.y, c.moved.y, 2e-3f) << c.what;
    });
  }
}

// With no airspeed and the actual wind left at 0, nothing may move. Were the forecast wind used,
// 60 knots for 60 s would carry the aircraft 1 NM east.
TEST(FlightTick, TheForecastWindDoesNotMoveTheAircraft) {
  RunOnSession([] {
    TestRun run;
    run.scenario.trueAirspeed = 0;
    run.scenario.forecastWindDirection = 270;
    run.scenario.forecastWindSpeed = 60;
    run.StartAt(45, 10);
    run.FlownSecondsAgo(60);
    FlightTick(run.scenario, run.flight);
    EXPECT_NEAR(run.flight.radial, 45, 1e-3f);
    EXPECT_NEAR(run.flight.dme, 10, 1e-4f);
  });
}

TEST(FlightTick, RadialAndDmeOfTheNewPositionInEveryQuadrant) {
  // From the station, 10 s along each diagonal at 360 * sqrt(2) kt ends at (+-1, +-1).
  struct {
    // West of the station the arctangent alone gives the opposite direction: at (-1, -1) it yields
    // radial 45, and the added 180 makes 225. For heading 180 x is a rounding remainder, and
    // either sign of it leads to 180. Heading 0 would not suit this table, since its radial may
    // come out near 0 or near 360.
    float heading, radial;
  } const cases[] = {{45, 45}, {135, 135}, {225, 225}, {315, 315}, {90, 90}, {270, 270}, {180, 180}};
  for (const auto& c : cases) {
    RunOnSession([&] {
      TestRun run;
      const bool diagonal = std::fmod(c.heading, 90.0f) != 0;
      run.scenario.trueAirspeed = diagonal ? 360 * std::sqrt(2.0f) : 360;
      run.flight.heading = c.heading;
      run.StartAt(0, 0);
      run.FlownSecondsAgo(10);
      FlightTick(run.scenario, run.flight);
      EXPECT_NEAR(run.flight.radial, c.radial, 0.01f) << "heading " << c.heading;
      EXPECT_NEAR(run.flight.dme, diagonal ? std::sqrt(2.0f) : 1, 1e-4f) << "heading " << c.heading;
    });
  }
}

// The time base is not set back, so hardly any time passes and the step is a round trip from
// radial and DME to the plane and back. Radials 200, 225 and 315 take the branch for negative x.
TEST(FlightTick, AnUnchangedPositionGivesBackItsRadialAndDme) {
  struct {
    float radial, dme;
  } const cases[] = {{45, 10}, {135, 10}, {225, 10}, {315, 10}, {200, 87}, {1, 30}};
  for (const auto& c : cases) {
    RunOnSession([&] {
      TestRun run;
      run.StartAt(c.radial, c.dme);
      FlightTick(run.scenario, run.flight);
      EXPECT_NEAR(run.flight.radial, c.radial, 1e-3f);
      EXPECT_NEAR(run.flight.dme, c.dme, 1e-4f);
    });
  }
}

// Both coordinates are exactly 0 here, so x is replaced by 0.00001 to avoid 0 / 0. The arctangent
// of 0 then gives radial 90, and the DME is that small x itself.
TEST(FlightTick, AtTheStationWithNoTimeElapsed) {
  RunOnSession([] {
    TestRun run;
    run.StartAt(0, 0);
    FlightTick(run.scenario, run.flight);
    EXPECT_FLOAT_EQ(run.flight.radial, 90);
    EXPECT_FLOAT_EQ(run.flight.dme, 0.00001f);
  });
}

// CommitFlightStep takes over only the bars; the drawn heading and course are left to its caller,
// so this checks FlightTick as a whole. The three values differ from the 90 that TestRun sets, or
// an omitted copy would go unnoticed.
TEST(FlightTick, CommitsTheDrawnValuesTheTimeBaseAndTheRange) {
  RunOnSession([] {
    TestRun run;
    run.StartAt(90, 10);  // 60 NM east of the fix at radial 270 DME 50
    run.flight.heading = 270;
    run.flight.course = 123;
    run.flight.bars = 321;
    run.FlownSecondsAgo(10);
    FlightTick(run.scenario, run.flight);
    EXPECT_EQ(run.flight.previousHeading, 270);
    EXPECT_EQ(run.flight.previousCourse, 123);
    EXPECT_EQ(run.flight.previousBars, 321);
    // Compared exactly: the commit rebuilds the time base from the hours flown, and that detour
    // must not lose the clock reading.
    EXPECT_EQ(run.flight.timeBase, static_cast<float>(ClockSeconds()));
    // Ten seconds westward at 360 knots takes 1 NM off the 60.
    EXPECT_NEAR(run.flight.rangeToFix, 59, 1e-3f);
  });
}

TEST(FlightTick, ATickHeldBackByACommandFliesTheWholeDelay) {
  RunOnSession([] {
    TestRun run;
    run.StartAt(0, 0);
    InstallTick(1, [&run] { FlightTick(run.scenario, run.flight); });
    TickOn();
    Delay(2);
    const PlanePoint before = Plane(run.flight.radial, run.flight.dme);
    const float timeBaseBefore = run.flight.timeBase;
    TickStop();
    Delay(3);
    // Counted from the last tick's time base, not from TickStop, because the next step covers all
    // the time since then.
    const float heldFor = static_cast<float>(ClockSeconds()) - timeBaseBefore;
    TickOn();  // the tick that fell due meanwhile runs now
    TickOff();
    EXPECT_GT(heldFor, 2.9f);
    const PlanePoint after = Plane(run.flight.radial, run.flight.dme);
    // Three seconds make 0.3 NM; a tick that flew only its nominal one second would make 0.1.
    EXPECT_NEAR(after.x - before.x, 360 * heldFor / 3600, 1e-4f);
    EXPECT_NEAR(after.y - before.y, 0, 1e-4f);
    EXPECT_EQ(run.flight.timeBase, static_cast<float>(ClockSeconds()));
  });
}

// However often the tick runs, the aircraft ends where the clock time puts it.
TEST(FlightTick, TheNumberOfTicksChangesNothing) {
  struct Flown {
    float radial, dme;
  };
  auto fly = [](double tickInterval) {
    // The routine returns nothing, so the result leaves through this captured variable; it stays
    // zero if the routine never gets that far.
    Flown flown{};
    RunOnSession([&] {
      TestRun run;
      run.scenario.actualWindDirection = 200;
      run.scenario.actualWindSpeed = 45;
      run.flight.heading = 33;
      run.StartAt(120, 40);
      InstallTick(tickInterval, [&run] { FlightTick(run.scenario, run.flight); });
      TickOn();
      Delay(60.5);
      TickOff();
      FlightTick(run.scenario, run.flight);  // up to the same clock reading in every case
      flown = {run.flight.radial, run.flight.dme};
    });
    return flown;
  };
  // An interval of 1000 s is longer than the 60.5 s delay, so the closing FlightTick call flies
  // the whole time in one step. The shorter intervals are measured against that.
  const Flown once = fly(1000);
  for (double interval : {1.0, 10.0, 0.25}) {
    const Flown often = fly(interval);
    EXPECT_NEAR(often.radial, once.radial, 1e-3f) << "tick every " << interval << " s";
    EXPECT_NEAR(often.dme, once.dme, 1e-3f) << "tick every " << interval << " s";
  }
  // And that place is a minute's flight away.
  const PlanePoint start = Plane(120, 40);
  const PlanePoint end = Plane(once.radial, once.dme);
  const float moved = std::hypot(end.x - start.x, end.y - start.y);
  // At 360 knots 60.5 s is 6.05 NM, and the 45 knot wind can add or take at most about 0.76. The
  // bounds catch the case where all runs agree only because none of them moved.
  EXPECT_GT(moved, 5.0f);
  EXPECT_LT(moved, 7.5f);
}

TEST(FlightTick, ATickAcrossMidnightFliesTheNormalDistance) {
  RunOnSession(
      [] {
        TestRun run;
        run.StartAt(0, 0);
        const float startedAt = run.flight.timeBase;
        Delay(20);
        // Makes sure the run really crossed midnight: it starts at 86390 s and 20 s later the
        // clock must read more than 86400, not restart at 0.
        ASSERT_GT(ClockSeconds(), 86400);
        // Near 86400 a float holds seconds only in steps of 1/128, so the expected distance is
        // worked out from the same rounded readings the tick uses.
        const float flownSeconds = static_cast<float>(ClockSeconds()) - startedAt;
        EXPECT_NEAR(flownSeconds, 20, 0.1f);
        FlightTick(run.scenario, run.flight);
        EXPECT_NEAR(run.flight.radial, 90, 0.01f);
        EXPECT_NEAR(run.flight.dme, 360 * flownSeconds / 3600, 1e-3f);
      },
      86390);
}

// The tangent repeats every 180 degrees, which makes a direction and its reciprocal equal: 10 -
// 185 = -175 has the tangent of 5, and 350 - 10 = 340 that of -20, whose size is 20. At 90 the
// tangent is only very large in floats, so the result still comes close to 90.
TEST(BarsBearingSeparation, TheSmallerAngleBetweenTwoLines) {
  struct {
    float bars, radial, separation;
  } const cases[] = {
      {10, 185, 5},  {185, 10, 5}, {45, 45, 0},  {350, 10, 20}, {200, 10, 10},
      {100, 10, 90}, {0, 90, 90},  {360, 0, 0},  {90, 300, 30},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(BarsBearingSeparation(c.bars, c.radial), c.separation, 1e-3f)
        << "bars " << c.bars << ", radial " << c.radial;
  }
}

// Speeds so large that the step overflows must neither put a position that is not a
// number on the screen nor keep the run from ending.
TEST(FlightTick, AnOverflowingStepLeavesTheAircraftAndEndsTheRun) {
  // In the first three cases the speed is too large for the step: 1e38 knots still gives a finite
  // x after one second, but its square overflows. In the last the aircraft stands still and its
  // DME is finite, while the square of the 3e19 NM to the fix is not.
  struct {
    const char* what;
    float airspeed, slewRatio, startDme, fixRadial, fixDme, seconds;
  } const cases[] = {
      {"airspeed 1e38", 1e38f, 1, 10, 270, 50, 1},
      {"airspeed 1e38 at slew 9.9 is infinite", 1e38f, 9.9f, 10, 270, 50, 1},
      {"the largest airspeed for a whole hour", std::numeric_limits<float>::max(), 1, 10, 270, 50, 3600},
      {"the range to a far fix overflows", 0, 1, 1.5e19f, 270, 1.5e19f, 1},
  };
  for (const auto& c : cases) {
    RunOnSession([&] {
      TestRun run;
      run.scenario.trueAirspeed = c.airspeed;
      run.scenario.slewRatio = c.slewRatio;
      run.scenario.fixRadial = c.fixRadial;
      run.scenario.fixDme = c.fixDme;
      run.StartAt(90, c.startDme);
      run.FlownSecondsAgo(c.seconds);
      FlightTick(run.scenario, run.flight);
      EXPECT_TRUE(std::isfinite(run.flight.radial)) << c.what;
      EXPECT_TRUE(std::isfinite(run.flight.dme)) << c.what;
      // The first three cases keep the aircraft 60 NM from the fix, so the true range would not
      // end the run. A NaN fails this comparison too.
      EXPECT_GT(run.flight.rangeToFix, runRangeLimit) << c.what;
      // Time moves on even when the aircraft does not, so the next step does not fly the same
      // interval again.
      EXPECT_EQ(run.flight.timeBase, static_cast<float>(ClockSeconds())) << c.what;
    });
  }
}

// The first step is flown and committed so that the second, with infinite airspeed, has a known
// position to fall back on.
TEST(ComputeFlightStep, ReportsWhetherTheStepCouldBeFlown) {
  RunOnSession([] {
    TestRun run;
    run.StartAt(90, 10);
    run.FlownSecondsAgo(1);
    FlightState& f = run.flight;
    const FlightStep flown = ComputeFlightStep(f, {360, run.scenario.actualWindDirection, 0});
    EXPECT_TRUE(flown.flown);
    CommitFlightStep(flown, f);
    const float radial = f.radial, dme = f.dme;
    run.FlownSecondsAgo(1);
    const FlightStep overflowed =
        ComputeFlightStep(f, {std::numeric_limits<float>::infinity(), run.scenario.actualWindDirection, 0});
    EXPECT_FALSE(overflowed.flown);
    // Exact equality holds because the old position is copied from the state, not converted to the
    // plane and back.
    EXPECT_EQ(overflowed.radial, radial);
    EXPECT_EQ(overflowed.dme, dme);
    CommitFlightStep(overflowed, f);
    EXPECT_EQ(f.radial, radial);
    EXPECT_EQ(f.dme, dme);
  });
}

}  // namespace
