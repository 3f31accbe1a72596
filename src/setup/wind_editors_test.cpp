// The wind editors: forecast or actual wind direction and speed, and the speed limit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "setup/editors.h"
#include "setup/setup_menu.h"
#include "support/setup_screens.h"
#include "support/headless_session.h"

namespace {

// Adapters that bind an editor's parameters to the scenario's members. Both have the same type, so
// tables and loops can take either one.
void EditDirection(Scenario& s) {
  EditWindDirection(s.forecastWindDirection, s.actualWindDirection, s.menuWindDirection);
}
void EditSpeed(Scenario& s) {
  EditWindSpeed(s.forecastWindSpeed, s.actualWindSpeed, s.menuWindSpeed, s.trueAirspeed);
}

// Runs each editor with each method and compares every row down to the prompt, then leaves with
// ESC and expects the scenario unchanged.
TEST(WindEditors, DrawTheirScreensForEachMethod) {
  struct ScreenCase {
    const char* name;
    std::function<void(Scenario&)> edit;
    // Typed as the answer to the method question, and therefore also part of the expected row that
    // ends in "? 1" or "? 2".
    const char* method;
    std::vector<const char*> rows;  // from row 1 to the prompt of the field
  };
  // Nine fixed rows; with the six that each direction case adds, the prompt comes to row 15.
  const std::vector<const char*> directionText = {
      "With this value you have 2 choices.",
      "  1. Enter the forecast wind direction",
      "  2. Enter the actual wind direction",
      "",
      "  If you enter a forecast wind direction, actual winds will be",
      "  within 30 degrees of that direction.  All directions should",
      "  already be converted from true to magnetic for this program.",
      "  And don't forget, the direction is where the wind is coming from.",
      ""};
  // Eleven fixed rows; the speed cases add five, because no blank row follows the method question,
  // and the prompt comes to row 16.
  const std::vector<const char*> speedText = {
      "With this value you have 2 choices.  You can choose to:",
      "  1. Enter the forecast wind speed",
      "  2. Enter the actual wind speed",
      "",
      "  If you enter a forecast speed, the actual wind speed will be within",
      "  plus or minus 30% of the forecast.  Also note that actual winds must",
      "  not exceed your true airspeed or 300 knots.  Therefore forecast winds",
      "  are limited to 75% of your true airspeed.  This allows the actual",
      "  wind to be as much as 97% of your true airspeed.  Imagine going",
      "  100 knots into a 97 knot headwind.",
      ""};
  // Takes both lists by value, so the shared text stays as it is and each case gets its own
  // extended copy.
  auto with = [](std::vector<const char*> rows, std::vector<const char*> more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
  };
  // Both speed prompts offer 300. At the airspeed of 420 a forecast could reach 75%, which is 315,
  // and an actual wind 419, but the cap of 300 holds for either.
  const ScreenCase cases[] = {
      {"direction, forecast", EditDirection, "1",
       with(directionText, {"  Which method would you prefer <1 or 2>? 1", "",
                            "  Currently, the winds are from 250",
                            "  Press ESCAPE to leave the value unchanged.", "",
                            "  Enter the forecast wind direction <0-360>:"})},
      {"direction, actual", EditDirection, "2",
       with(directionText, {"  Which method would you prefer <1 or 2>? 2", "",
                            "  Currently, the winds are from 250",
                            "  Press ESCAPE to leave the value unchanged.", "",
                            "  Enter the actual wind direction <0 - 360>:"})},
      {"speed, forecast", EditSpeed, "1",
       with(speedText, {"  Which method would you prefer <1 or 2> ? 1",
                        "  Currently, the winds are 35 knots.",
                        "  Press ESCAPE to leave the value unchanged.", "",
                        "  Enter the forecast wind speed <0 to 300 >:"})},
      {"speed, actual", EditSpeed, "2",
       with(speedText, {"  Which method would you prefer <1 or 2> ? 2",
                        "  Currently, the winds are 35 knots.",
                        "  Press ESCAPE to leave the value unchanged.", "",
                        "  Enter the actual wind speed <0 to 300 >:"})},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario = KnownExercise();
    HeadlessSession session;
    // The method needs Enter before the field opens. "12" is then captured while the field is
    // still being edited, and ESC afterwards throws it away.
    session.Type(std::string(c.method) + "\r").Type("12").Capture().Type("\x1b");
    ASSERT_TRUE(session.Run([&] { c.edit(scenario); }));
    const Snapshot& screen = session.Snapshots().at(0);
    // The field's echo at column 46 of the prompt's row.
    const int echoRow = static_cast<int>(c.rows.size());
    for (int row = 1; row <= echoRow; ++row) {
      std::string expected = WholeRow(c.rows[row - 1]);
      // Column 46 is index 45. The field is three cells wide, so the unused third is expected as a
      // blank.
      if (row == echoRow) expected.replace(45, 3, "12 ");
      EXPECT_EQ(screen.Row(row), expected) << "row " << row;
    }
    // Compared cell by cell, with the one after the field, which holds a zero character.
    EXPECT_EQ(Cells(screen.screen, echoRow, 46, 49), std::string("12 ") + '\0');
    // ESC also copies the forecast to the menu value. That leaves no trace here because the two
    // are equal in the known exercise.
    ExpectSameValues(scenario, KnownExercise());
  }
}

// A method answer other than 1 or 2 draws the screen again at once, with no message.
TEST(WindEditors, OtherMethodAnswersAskAgainAtOnce) {
  for (auto edit : {EditDirection, EditSpeed}) {
    for (const char* answer : {"3", "0", "1.5", "-1", "x"}) {
      SCOPED_TRACE(answer);
      Scenario scenario = KnownExercise();
      HeadlessSession session;
      // One capture before the wrong answer and one after it; the closing keys choose a valid
      // method and leave with ESC, so that the editor returns.
      session.Capture().Type(std::string(answer) + "\r").Capture().Type("2\r\x1b");
      ASSERT_TRUE(session.Run([&] { edit(scenario); }));
      const Snapshot& first = session.Snapshots().at(0);
      const Snapshot& again = session.Snapshots().at(1);
      // The wrong answer itself must be gone as well, since the second pass clears the screen
      // before drawing.
      EXPECT_EQ(again.Grid(), first.Grid());
      // An equal clock shows that no delay ran between the two screens, unlike after a refused
      // value.
      EXPECT_EQ(again.clock, first.clock);
      ExpectSameValues(scenario, KnownExercise());
    }
  }
}

// Replaces the random source with a fixed number, so a low, a middle and a high draw can each be
// checked against the range allowed around the forecast.
TEST(WindEditors, ForecastEntryDrawsANewActualValueNearIt) {
  struct ForecastCase {
    const char* name;
    std::function<void(Scenario&)> edit;
    // The three members that belong together for direction or for speed, so one loop can check
    // either editor.
    float Scenario::*forecast;
    float Scenario::*actual;
    float Scenario::*menu;
    const char* keys;
    float entered;
    float lowest, highest;  // the actual values that may be drawn
  };
  // The keys are the method, then the value. "1\r\r" leaves the field empty, which reads as 0, and
  // a forecast of 0 allows no actual speed but 0.
  const ForecastCase cases[] = {
      {"direction 100", EditDirection, &Scenario::forecastWindDirection,
       &Scenario::actualWindDirection, &Scenario::menuWindDirection, "1\r100\r", 100, 70, 129},
      {"speed 100", EditSpeed, &Scenario::forecastWindSpeed, &Scenario::actualWindSpeed,
       &Scenario::menuWindSpeed, "1\r100\r", 100, 85, 115},
      {"speed 0", EditSpeed, &Scenario::forecastWindSpeed, &Scenario::actualWindSpeed,
       &Scenario::menuWindSpeed, "1\r\r", 0, 0, 0},
      // The same forecast again still draws a new actual value.
      {"direction as before", EditDirection, &Scenario::forecastWindDirection,
       &Scenario::actualWindDirection, &Scenario::menuWindDirection, "1\r250\r", 250, 220, 279},
      {"speed as before", EditSpeed, &Scenario::forecastWindSpeed, &Scenario::actualWindSpeed,
       &Scenario::menuWindSpeed, "1\r35\r", 35, 29, 40},
  };
  for (const ForecastCase& c : cases) {
    // Filled in the order of the chances, so front() is the lowest draw and back() the highest.
    std::vector<float> drawn;
    for (float chance : {0.02f, 0.5f, 0.999f}) {
      SCOPED_TRACE(std::string(c.name) + " with chance " + std::to_string(chance));
      Scenario scenario = KnownExercise();
      // Lies below each range in the table, so an editor that left the actual value alone would
      // fail the lower bound.
      scenario.*c.actual = -1;  // a value no draw gives
      HeadlessSession session;
      session.Type(c.keys);
      ASSERT_TRUE(session.Run([&] {
        // The lambda copies chance, and so does not depend on the loop variable after this pass.
        OverrideRandom([chance] { return chance; });
        c.edit(scenario);
      }));
      // An empty function takes the fixed number away again before the next use.
      OverrideRandom({});
      EXPECT_EQ(scenario.*c.forecast, c.entered);
      EXPECT_EQ(scenario.*c.menu, c.entered);
      EXPECT_GE(scenario.*c.actual, c.lowest);
      EXPECT_LE(scenario.*c.actual, c.highest);
      drawn.push_back(scenario.*c.actual);
    }
    // The actual value follows the draw: below the forecast for a low one,
    // above it for a high one, wherever the range allows.
    if (c.highest > c.lowest) {
      EXPECT_LT(drawn.front(), c.entered) << c.name;
      EXPECT_GT(drawn.back(), c.entered) << c.name;
    }
  }
}

// A forecast direction of 0 draws the actual one from both sides of north.
TEST(WindEditors, ForecastDirectionNorthStaysWithinTheCircle) {
  // With a forecast of 0, the two smaller numbers should draw from below north and the largest
  // from above it.
  for (float chance : {0.0f, 0.3f, 0.999f}) {
    SCOPED_TRACE(chance);
    Scenario scenario = KnownExercise();
    HeadlessSession session;
    // The second Enter leaves an empty field, which is how the forecast of 0 is entered.
    session.Type("1\r\r");
    ASSERT_TRUE(session.Run([&] {
      OverrideRandom([chance] { return chance; });
      EditDirection(scenario);
    }));
    OverrideRandom({});
    const float actual = scenario.actualWindDirection;
    // The 30 degrees below north appear as 330 to 359, not as negative numbers, so the allowed
    // range falls into two parts.
    EXPECT_TRUE((actual >= 330 && actual <= 359) || (actual >= 0 && actual <= 29)) << actual;
    // The drawn direction is a whole degree.
    EXPECT_EQ(actual, std::floor(actual));
    EXPECT_EQ(scenario.forecastWindDirection, 0);
  }
}

TEST(WindEditors, ActualEntrySetsAllThreeAlike) {
  Scenario scenario = KnownExercise();
  HeadlessSession session;
  // One script feeds both editors: the direction editor uses up the first method and value, and
  // the speed editor reads on from there.
  session.Type("2\r100\r").Type("2\r60\r");
  ASSERT_TRUE(session.Run([&] {
    EditDirection(scenario);
    EditSpeed(scenario);
  }));
  Scenario expected = KnownExercise();
  // An actual entry also replaces the forecast and the menu copy, so no draw is involved and exact
  // values can be expected.
  expected.forecastWindDirection = expected.actualWindDirection = expected.menuWindDirection = 100;
  expected.forecastWindSpeed = expected.actualWindSpeed = expected.menuWindSpeed = 60;
  ExpectSameValues(scenario, expected);
}

// ESC keeps both winds, and the menu copy becomes the forecast.
TEST(WindEditors, EscapeKeepsTheWindsAndShowsTheForecast) {
  Scenario scenario = KnownExercise();
  // Set apart from the forecasts of 250 and 35, so that the copy made on ESC becomes visible.
  scenario.menuWindDirection = 10;
  scenario.menuWindSpeed = 11;
  HeadlessSession session;
  // Leaves the direction field after two typed digits and the speed field untouched, once with
  // each method; neither the digits nor the method may matter.
  session.Type("1\r12\x1b").Type("2\r\x1b");
  ASSERT_TRUE(session.Run([&] {
    EditDirection(scenario);
    EditSpeed(scenario);
  }));
  // Equal to the known exercise again means the menu values went from 10 and 11 back to the
  // forecasts, with both winds unchanged.
  ExpectSameValues(scenario, KnownExercise());
}

TEST(WindEditors, TheMenuShowsTheForecastAfterAForecastEntry) {
  Scenario scenario = KnownExercise();
  HeadlessSession session;
  // In the menu 5 opens the direction editor and 6 the speed editor. The capture comes after both
  // have returned to the menu, and 12 then ends it.
  session.Type("5\r1\r100\r").Type("6\r1\r40\r").Capture().Type("12\r");
  ASSERT_TRUE(session.Run([&] { RunSetupMenu(scenario); }));
  const Snapshot& menu = session.Snapshots().at(0);
  // The menu shows the entered forecasts, 100 and 40. The actual winds drawn from them are random
  // and appear in neither row.
  EXPECT_EQ(menu.Row(5), WholeRow("5.  Wind Direction   100"));
  EXPECT_EQ(menu.Row(6), WholeRow("6.  Wind Speed        40"));
}

// The limit offered, the limit accepted and one knot more refused, for each
// airspeed and method.
TEST(WindEditors, SpeedLimitFollowsTheAirspeed) {
  // For each airspeed and method, types one knot above the limit, checks the offered limit and the
  // refusal, then types the limit itself.
  struct LimitCase {
    float trueAirspeed;
    int forecastLimit;
    int actualLimit;
  };
  // The forecast limit is 75% of the airspeed in whole knots, with halves going to the even
  // number: 70 gives 52.5 and so 52, 90 gives 67.5 and so 68. The actual limit is one knot below
  // the airspeed. Both stop at 300, which the forecast reaches at 400 and the actual wind already
  // before 380.
  const LimitCase cases[] = {
      {60, 45, 59},    {70, 52, 69},    {90, 68, 89},    {300, 225, 299},
      {380, 285, 300}, {400, 300, 300}, {420, 300, 300}, {999, 300, 300},
  };
  for (const LimitCase& c : cases) {
    for (int method : {1, 2}) {
      const int limit = method == 1 ? c.forecastLimit : c.actualLimit;
      SCOPED_TRACE("airspeed " + std::to_string(c.trueAirspeed) + ", method " +
                   std::to_string(method));
      Scenario scenario = KnownExercise();
      scenario.trueAirspeed = c.trueAirspeed;
      // Starting from 0 makes sure that the limit found in the forecast at the end was stored by
      // this run.
      scenario.forecastWindSpeed = 0;
      const std::string answer = std::to_string(method) + "\r";
      HeadlessSession session;
      // A refusal leads back to the method question, so the method is typed again before the
      // second value. The wait of 3.2 seconds outlasts the refusal's 3.
      session.Type(answer + std::to_string(limit + 1) + "\r")
          .Capture()
          .Wait(3.2)
          .Type(answer + std::to_string(limit) + "\r");
      ASSERT_TRUE(session.Run([&] { EditSpeed(scenario); }));
      const Snapshot& refused = session.Snapshots().at(0);
      // PrintNumber sets a blank on each side of the limit, hence " 45 " between the text and the
      // closing bracket.
      std::string offered = WholeRow((method == 1 ? "  Enter the forecast wind speed <0 to"
                                                  : "  Enter the actual wind speed <0 to") +
                                     (" " + std::to_string(limit) + " >:"));
      std::string echo = std::to_string(limit + 1);
      // A two-digit entry such as 46 is filled up to the three cells of the field.
      echo.resize(3, ' ');
      offered.replace(45, 3, echo);
      EXPECT_EQ(refused.Row(16), offered);
      EXPECT_EQ(refused.Row(17), WholeRow("  Please enter a number between 0 and " +
                                          std::to_string(limit) + " ."));
      // The limit itself is accepted. The actual speed is not checked, since with method 1 it is a
      // random draw.
      EXPECT_EQ(scenario.forecastWindSpeed, limit);
      EXPECT_EQ(scenario.menuWindSpeed, limit);
    }
  }
}

TEST(WindEditors, RefuseValuesOutsideTheirRange) {
  // The refusals begin on the row below the prompt, 16 for direction and 17 for speed. The keys
  // that leave start with a method, because the editor asks for it again before ESC can reach the
  // field.
  const RefusalCase cases[] = {
      {"direction 400", EditDirection, "1\r400\r", 16,
       {"  Please enter a number between 0 and 360."}, 3, "1\r\x1b"},
      {"direction 361, actual", EditDirection, "2\r361\r", 16,
       {"  Please enter a number between 0 and 360."}, 3, "2\r\x1b"},
      {"speed 301", EditSpeed, "1\r301\r", 17, {"  Please enter a number between 0 and 300 ."},
       3, "1\r\x1b"},
  };
  for (const RefusalCase& c : cases) ExpectRefusal(c);
}

// ESC restores the forecast speed, which is tested like a typed one: above the
// chosen method's limit it is refused, and only a typed value within it leaves.
TEST(WindEditors, EscapeWithAForecastAboveTheLimitIsRefused) {
  Scenario scenario = KnownExercise();
  // An airspeed of 300 limits an actual wind to 299 and a forecast to 225, so the old forecast of
  // 300 is too high for either method.
  scenario.trueAirspeed = 300;
  scenario.forecastWindSpeed = scenario.menuWindSpeed = 300;
  HeadlessSession session;
  // The first two captures lie within the 3 seconds of the refusal, at its start and after 2.8;
  // the third, at 3.2, shows the editor started over. A second ESC is refused in the same way, and
  // 250 finally gets out.
  session.Type("2\r\x1b")
      .Capture()
      .Wait(2.8)
      .Capture()
      .Wait(0.4)
      .Capture()
      .Type("2\r\x1b")
      .Capture()
      .Wait(3.2)
      .Type("2\r250\r");
  ASSERT_TRUE(session.Run([&] { EditSpeed(scenario); }));
  const std::vector<Snapshot>& shots = session.Snapshots();
  ASSERT_EQ(shots.size(), 4u);
  const std::string message = WholeRow("  Please enter a number between 0 and 299 .");
  EXPECT_EQ(shots[0].Row(17), message);
  EXPECT_EQ(shots[1].Row(17), message);
  // The method is asked again, with the forecast still in place.
  EXPECT_EQ(shots[2].Row(12), WholeRow("  Which method would you prefer <1 or 2> ?"));
  // The row with the current wind is still blank, because it is printed only after the method has
  // been answered.
  EXPECT_EQ(shots[2].Row(13), WholeRow(""));
  // The refusals stored nothing, so the menu copy still reads 300.
  EXPECT_EQ(shots[3].Row(13), WholeRow("  Currently, the winds are 300 knots."));
  EXPECT_EQ(shots[3].Row(17), message);
  // Method 2 writes the accepted speed to the forecast, the actual wind and the menu copy alike.
  EXPECT_EQ(scenario.forecastWindSpeed, 250);
  EXPECT_EQ(scenario.actualWindSpeed, 250);
  EXPECT_EQ(scenario.menuWindSpeed, 250);
}

}  // namespace
