// The editors of initial heading, course select and captain's bars.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "setup/editors.h"
#include "setup/setup_menu.h"
#include "support/setup_screens.h"
#include "support/headless_session.h"

namespace {

// These tests drive the three editors through scripted keys in a headless session, then compare
// the screen and the whole scenario with what is expected. Small adapters give each editor the
// same signature, taking a scenario, so that tables of cases can name the editor to run. Many
// cases start from KnownExercise and change only what they need, and the comparison of all values
// also catches an editor that touches a setting it should leave alone.
void EditHeading(Scenario& s) {
  EditInitialHeading(s.startRadial, s.startDme, s.fixRadial, s.fixDme, s.trueAirspeed,
                     s.forecastWindDirection, s.forecastWindSpeed, s.actualWindDirection,
                     s.actualWindSpeed, s.initialHeading);
}
void EditCourse(Scenario& s) { EditCourseSelect(s.fixRadial, s.courseSelect); }
void EditBars(Scenario& s) { EditCaptainsBars(s.barsSetting); }

// Each editor is stopped with 12 half typed in its field, so that the fixed texts, the place of
// the field and the echo of the digits are checked in one snapshot.
TEST(HeadingEditors, DrawTheirScreens) {
  struct ScreenCase {
    const char* name;
    std::function<void(Scenario&)> edit;
    const char* keys;  // up to the field
    std::vector<std::string> rows;
    // Counted from 1, like the screen; they must equal the position the editor gives to its digit
    // field.
    int echoRow, echoColumn;
  };
  const ScreenCase cases[] = {
      {"heading",
       EditHeading,
       "1\r",
       {"With this value you have several choices.  You can choose to:",
        "   1. enter the starting heading manually,",
        "   2. have the computer choose a heading at random",
        "   3. have the computer put you on a no wind heading to the fix",
        "   4. have the computer put you on a heading adjusted for forecast winds",
        "   5. have the computer put you on a heading adjusted for actual winds", "",
        "Which method would you prefer <1-5> ? 1", "Presently, the initial heading is 123.456",
        "Press ESCAPE to leave unchanged.", "Enter the new initial heading (0-360):"},
       11,
       40},
      {"course",
       EditCourse,
       "3\r",
       {"With this value you have 2 choices.  You can choose to:", "   1. use the fix radial",
        "   2. use the reciprocal of the fix radial", "   3. enter the starting course manually",
        "", "Which method would you prefer <1,2 or 3> ? 3",
        "Presently, the selected course is 359.7", "Enter initial course (0-360):"},
       8,
       31},
      {"bars",
       EditBars,
       "",
       {"Enter the new captain's bars position.", "Press ESCAPE to leave the value unchanged.", "",
        "Presently, the heading set marker is on" + NumberText(0.4f),
        "Enter the desired position:"},
       5,
       29},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario = KnownExercise();
    HeadlessSession session;
    // The order matters: the snapshot is taken after the digits and before Escape, which then ends
    // the editor without storing 12.
    session.Type(std::string(c.keys) + "12").Capture().Type("\x1b");
    ASSERT_TRUE(session.Run([&] { c.edit(scenario); }));
    const Snapshot& screen = session.Snapshots().at(0);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      std::string expected = c.rows[i];
      // The row is first padded to full width, because the field can start beyond the end of the
      // text. Column 40 is index 39 in the string.
      if (row == c.echoRow) expected = WholeRow(expected).replace(c.echoColumn - 1, 3, "12 ");
      EXPECT_EQ(screen.Row(row), WholeRow(expected)) << "row " << row;
    }
    // A cell never written reads as a null character and a written blank as a space. The field
    // therefore has three written cells, the last one blank, and nothing is written in the fourth.
    EXPECT_EQ(Cells(screen.screen, c.echoRow, c.echoColumn, c.echoColumn + 3),
              std::string("12 ") + '\0');
    // Nothing may be left below the last expected row, down to the bottom of the 25-row screen.
    for (int row = static_cast<int>(c.rows.size()) + 1; row <= 25; ++row) {
      EXPECT_EQ(screen.Row(row), WholeRow("")) << "row " << row;
    }
    // Escape must give back even the unrounded 123.456, not the 12 in the field.
    ExpectSameValues(scenario, KnownExercise());
  }
}

// Values where the heading to the fix is known, and where it is not a whole number.
Scenario FarFix() {
  Scenario s = KnownExercise();
  s.startRadial = 45;
  s.startDme = 100;
  s.fixRadial = 200;
  s.fixDme = 20;
  s.trueAirspeed = 420;
  // Both winds start equal, so methods 4 and 5 agree until a case changes one of them.
  s.forecastWindDirection = s.actualWindDirection = 300;
  s.forecastWindSpeed = s.actualWindSpeed = 50;
  return s;
}

// Each case runs the editor and then the menu in one session. The stored heading must keep its
// fraction while the menu shows it as three rounded digits: 220.91 is stored and 221 shown.
TEST(HeadingEditors, ComputedHeadingsAreStoredUnrounded) {
  struct ComputedCase {
    const char* name;
    Scenario start;
    const char* method;
    float heading;
    const char* menuText;
  };
  // Start and fix lie 10 from the station on opposite radials, 270 and 90, so the way leads
  // through it on heading 90.
  Scenario opposite = KnownExercise();
  opposite.startRadial = 270;
  opposite.startDme = 10;
  opposite.fixRadial = 90;
  opposite.fixDme = 10;
  Scenario slow = opposite;
  // Without wind the airspeed must not matter, so 60 and 999 have to give the same 90.
  slow.trueAirspeed = 60;
  Scenario fast = opposite;
  fast.trueAirspeed = 999;
  // One wind calm and the other not tells which wind a method used.
  Scenario actualCalm = FarFix();
  // With the actual wind calm, method 5 must fall to the no-wind 220.91 while method 4 stays at
  // 227.62. An editor that mixed up the two winds would swap these numbers.
  actualCalm.actualWindSpeed = 0;
  Scenario forecastCalm = FarFix();
  forecastCalm.forecastWindSpeed = 0;
  const ComputedCase cases[] = {
      {"across the station", opposite, "3", 90, "090"},
      {"across the station, slow", slow, "3", 90, "090"},
      {"across the station, fast", fast, "3", 90, "090"},
      {"no wind", FarFix(), "3", 220.91f, "221"},
      {"forecast wind", FarFix(), "4", 227.62f, "228"},
      {"actual wind", FarFix(), "5", 227.62f, "228"},
      {"actual calm", actualCalm, "5", 220.91f, "221"},
      {"actual calm, forecast method", actualCalm, "4", 227.62f, "228"},
      {"forecast calm", forecastCalm, "4", 220.91f, "221"},
      {"forecast calm, actual method", forecastCalm, "5", 227.62f, "228"},
  };
  for (const ComputedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario = c.start;
    HeadlessSession session;
    // The first answer is used up by the editor, so the snapshot shows the menu, and 12 then
    // leaves it.
    session.Type(std::string(c.method) + "\r").Capture().Type("12\r");
    ASSERT_TRUE(session.Run([&] {
      EditHeading(scenario);
      RunSetupMenu(scenario);
    }));
    EXPECT_NEAR(scenario.initialHeading, c.heading, 0.01);
    // This applies only where the expected heading has a fraction: 220.91 is 0.09 away from 221
    // and is checked, while a case expecting 90 would fail here for being right.
    if (std::fabs(c.heading - std::round(c.heading)) > 0.05f) {
      EXPECT_GT(std::fabs(scenario.initialHeading - std::round(scenario.initialHeading)), 0.05f);
    }
    EXPECT_EQ(session.Snapshots().at(0).Row(9),
              WholeRow(std::string("9.  Initial Heading  ") + c.menuText));
    // The heading was judged above, so the computed one is copied in and the comparison is about
    // all the other values.
    Scenario expected = c.start;
    expected.initialHeading = scenario.initialHeading;
    ExpectSameValues(scenario, expected);
  }
}

// The two wind editors run first, in the same session, so the equal winds come from real entries
// and not from values set by the test.
TEST(HeadingEditors, ForecastAndActualAgreeWhenTheWindsAreEqual) {
  Scenario start = KnownExercise();
  HeadlessSession session;
  Scenario forecast, actual;
  // The wind entered as actual makes both winds the same.
  session.Type("2\r200\r2\r80\r4\r5\r");
  ASSERT_TRUE(session.Run([&] {
    EditWindDirection(start.forecastWindDirection, start.actualWindDirection,
                      start.menuWindDirection);
    EditWindSpeed(start.forecastWindSpeed, start.actualWindSpeed, start.menuWindSpeed,
                  start.trueAirspeed);
    // Both copies are taken after the wind edits; each method then starts from the same values and
    // writes only to its own copy.
    forecast = start;
    EditHeading(forecast);
    actual = start;
    EditHeading(actual);
  }));
  // Exact equality is right here, since both methods make the same calculation with the same
  // numbers.
  EXPECT_EQ(forecast.initialHeading, actual.initialHeading);
  // The wind moved the heading away from the one without wind.
  Scenario still = start;
  still.initialHeading = -1;
  HeadlessSession noWind;
  noWind.Type("3\r");
  ASSERT_TRUE(noWind.Run([&] { EditHeading(still); }));
  // Without this check the equality above would also hold if both methods ignored the wind.
  EXPECT_GT(std::fabs(forecast.initialHeading - still.initialHeading), 1);
}

// The random source is replaced by a fixed fraction of the circle. 0.5 gives 180, and 0.999 gives
// 359.64, of which the fraction is dropped, so the highest case ends at 359.
TEST(HeadingEditors, RandomHeadingIsAWholeDegree) {
  const struct {
    float chance;
    float heading;
  } cases[] = {{0, 0}, {0.5f, 180}, {0.999f, 359}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chance);
    Scenario scenario = KnownExercise();
    HeadlessSession session;
    session.Type("2\r");
    ASSERT_TRUE(session.Run([&] {
      OverrideRandom([&] { return c.chance; });
      EditHeading(scenario);
    }));
    // An empty function replaces the lambda, which refers to this case and must not be called once
    // the cases are gone.
    OverrideRandom({});
    EXPECT_EQ(scenario.initialHeading, c.heading);
  }
}

// Each case gives the keys for one editor and the single value that should change; after Escape
// the expected value is the old one, exactly.
TEST(HeadingEditors, StoreValues) {
  struct StoreCase {
    const char* name;
    std::function<void(Scenario&)> edit;
    // A pointer to member lets one table name which of the three settings the case stores into.
    float Scenario::*value;
    // Only the first two course methods depend on this; the other cases just need some radial.
    float fixRadial;
    const char* keys;
    float stored;
  };
  const StoreCase cases[] = {
      {"heading 360", EditHeading, &Scenario::initialHeading, 45, "1\r360\r", 360},
      {"heading empty", EditHeading, &Scenario::initialHeading, 45, "1\r\r", 0},
      {"heading ESC keeps it unrounded", EditHeading, &Scenario::initialHeading, 45, "1\r9\x1b",
       123.456f},
      {"course from radial 45", EditCourse, &Scenario::courseSelect, 45, "1\r", 45},
      {"course from radial 359.7", EditCourse, &Scenario::courseSelect, 359.7f, "1\r", 359.7f},
      {"reciprocal of 90", EditCourse, &Scenario::courseSelect, 90, "2\r", 270},
      {"reciprocal of 180", EditCourse, &Scenario::courseSelect, 180, "2\r", 0},
      {"reciprocal of 0", EditCourse, &Scenario::courseSelect, 0, "2\r", 180},
      {"reciprocal of 360", EditCourse, &Scenario::courseSelect, 360, "2\r", 180},
      {"reciprocal of 45", EditCourse, &Scenario::courseSelect, 45, "2\r", 225},
      {"reciprocal of 300", EditCourse, &Scenario::courseSelect, 300, "2\r", 120},
      {"course 2.0", EditCourse, &Scenario::courseSelect, 90, "2.0\r", 270},
      {"course typed 360", EditCourse, &Scenario::courseSelect, 45, "3\r360\r", 360},
      {"course typed empty", EditCourse, &Scenario::courseSelect, 45, "3\r\r", 0},
      {"course ESC", EditCourse, &Scenario::courseSelect, 45, "3\r1\x1b", 359.7f},
      {"bars 360", EditBars, &Scenario::barsSetting, 45, "360\r", 360},
      {"bars empty", EditBars, &Scenario::barsSetting, 45, "\r", 0},
      {"bars 90", EditBars, &Scenario::barsSetting, 45, "90\r", 90},
      {"bars ESC", EditBars, &Scenario::barsSetting, 45, "5\x1b", 0.4f},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario = KnownExercise();
    // The radial is set before the expected copy is made, so both sides hold it and it does not
    // count as a change.
    scenario.fixRadial = c.fixRadial;
    Scenario expected = scenario;
    expected.*c.value = c.stored;
    HeadlessSession session;
    session.Type(c.keys);
    ASSERT_TRUE(session.Run([&] { c.edit(scenario); }));
    ExpectSameValues(scenario, expected);
  }
}

// Methods outside the list, fractional methods and directions above 360 must be refused. The row
// in each case is the one just below the answer: a heading method is typed on row 8 and refused on
// row 9, a heading on row 11 and refused on row 12.
TEST(HeadingEditors, RefuseAnswersOutsideTheirRange) {
  // The 3 in each case matches the editors' delay in seconds, and the last keys answer the
  // restarted screen and leave by Escape.
  const RefusalCase cases[] = {
      {"heading method 6", EditHeading, "6\r", 9, {"Please enter a number between 1 and 5."}, 3,
       "1\r\x1b"},
      {"heading method 0", EditHeading, "0\r", 9, {"Please enter a number between 1 and 5."}, 3,
       "1\r\x1b"},
      {"heading method 2.5", EditHeading, "2.5\r", 9,
       {"Please enter a number between 1 and 5."}, 3, "1\r\x1b"},
      {"heading 361", EditHeading, "1\r361\r", 12, {"Please enter a number between 0 and 360."},
       3, "1\r\x1b"},
      {"course method 4", EditCourse, "4\r", 7, {"Please enter a number between 1 and 3."}, 3,
       "3\r\x1b"},
      {"course method 1.5", EditCourse, "1.5\r", 7, {"Please enter a number between 1 and 3."},
       3, "3\r\x1b"},
      {"course 361", EditCourse, "3\r361\r", 9, {"Please enter a number between 0 and 360."}, 3,
       "3\r\x1b"},
      {"bars 361", EditBars, "361\r", 6, {"Please enter a number between 0 and 360 degrees."}, 3,
       "\x1b"},
  };
  for (const RefusalCase& c : cases) ExpectRefusal(c);
}

}  // namespace
