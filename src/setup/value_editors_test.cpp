// The editors of true airspeed, slew ratio, fix and starting point.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "setup/editors.h"
#include "support/setup_screens.h"
#include "support/headless_session.h"

namespace {

// These adapters give each editor the one signature void(Scenario&), so a table can hold them side
// by side and one loop can run them. Each binds the editor's reference parameters to members of
// the scenario it is handed, which is where the tests then look for the result.
void EditAirspeed(Scenario& s) { EditTrueAirspeed(s.trueAirspeed, s.actualWindSpeed); }
void EditSlew(Scenario& s) { EditSlewRatio(s.slewRatio); }
void EditFixRadialOf(Scenario& s) { EditFixRadial(s.fixRadial); }
void EditFixDmeOf(Scenario& s) { EditFixDme(s.fixDme); }
void EditStartRadialOf(Scenario& s) { EditStartRadial(s.startRadial); }
void EditStartDmeOf(Scenario& s) { EditStartDme(s.startDme); }

struct ScreenCase {
  const char* name;
  std::function<void(Scenario&)> edit;
  std::vector<const char*> rows;  // from row 1, the last one being the prompt
  int echoColumn;                 // of the field, on the prompt's row; 0 for the slew ratio
};

// Compares the whole 25-row screen of each editor while it waits for input: the listed rows with
// the echo of two typed digits, then nothing below the prompt.
TEST(ValueEditors, DrawTheirScreens) {
  const ScreenCase cases[] = {
      {"airspeed", EditAirspeed,
       {"  Enter the TRUE airspeed in nautical miles per hour (KTAS).",
        "  Minimum Value: 60 KTAS or the actual wind speed (whichever is greater)",
        "  Maximum Value: 999 KTAS.", "", "  Press Escape to leave the value unchanged.", "",
        "  The present true airspeed is  420  knots.", "  Enter the new true airspeed in knots:"}, 41},
      {"slew ratio", EditSlew,
       {"Enter the slew ratio.  You can use this number to fast forward the program.",
        "A slew ratio of 1.0 will result in the program running real time.  However,",
        "you may want to fast forward the program or slow it down.  A slew ratio of",
        "3.0 will result in travelling 3 times as fast as normal.  Likewise a slew",
        "ratio of 0.5 will result in travelling half as fast as usual.  Maximum",
        "value is 9.9, minimum is 0.1.", "", "Enter the slew ratio:  ?"}, 0},
      {"fix radial", EditFixRadialOf,
       {"Enter the new desired fix radial.", "Press ESCAPE to leave the value unchanged.", "",
        "The present fix radial is the 45 radial.", "Enter the desired fix radial:"}, 31},
      {"fix DME", EditFixDmeOf,
       {"Presently, the DME of the fix is 7 DME.", "Enter the desired fix DME (0-200)"}, 35},
      {"starting radial", EditStartRadialOf,
       {"Enter the new starting radial.", "Press ESCAPE to leave the value unchanged.", "",
        "The present starting radial is the 300 radial.", "Enter the desired starting radial:"}, 36},
      {"starting DME", EditStartDmeOf,
       {"Presently, the starting DME is 60 DME.", "Enter the desired starting DME (0-200):"}, 41},
  };
  // Each case gets its own scenario and session, so a value stored by one editor cannot show up on
  // the screen of the next.
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario = KnownExercise();
    HeadlessSession session;
    // A column of 0 marks the slew ratio, which is read as a line and not through a digit field.
    const bool field = c.echoColumn > 0;
    // The capture stands between typing and leaving, so the snapshot shows the field still open
    // with "12" in it. The last keys let the editor return: ESC for a field, a valid 1 for the
    // slew ratio, whose screen is captured before anything is typed.
    session.Type(field ? "12" : "").Capture().Type(field ? "\x1b" : "1\r");
    // An assertion and not an expectation, because the snapshot read next is of use only after a
    // completed run.
    ASSERT_TRUE(session.Run([&] { c.edit(scenario); }));
    const Snapshot& screen = session.Snapshots().at(0);
    const int promptRow = static_cast<int>(c.rows.size());
    for (int row = 1; row <= promptRow; ++row) {
      std::string expected = WholeRow(c.rows[row - 1]);
      // Columns count from 1 and string positions from 0, so column 41 is index 40. Three cells
      // are replaced, the width of the field: two digits and the blank of the unused third.
      if (field && row == promptRow) expected.replace(c.echoColumn - 1, 3, "12 ");
      EXPECT_EQ(screen.Row(row), expected) << "row " << row;
    }
    if (field) {
      // Four cells are compared here, the three of the field and the one after it, which holds a
      // zero character. That one is appended as a char, because a zero inside the literal would
      // end the string early when it is converted.
      EXPECT_EQ(Cells(screen.screen, promptRow, c.echoColumn, c.echoColumn + 3),
                std::string("12 ") + '\0');
    }
    // The prompt is the last row printed, so from the row below it down to 25 the screen must be
    // blank.
    for (int row = static_cast<int>(c.rows.size()) + 1; row <= 25; ++row) {
      EXPECT_EQ(screen.Row(row), WholeRow("")) << "row " << row;
    }
  }
}

// Runs one editor per case from a known value and wind, and checks the stored result at the edges
// of the range, for an empty field and for ESC.
TEST(ValueEditors, StoreValuesWithinTheirRange) {
  struct StoreCase {
    const char* name;
    std::function<void(Scenario&)> edit;
    // A pointer to member lets one loop set and check whichever value the case is about.
    float Scenario::*value;
    float before;
    float actualWind;
    const char* keys;
    float stored;
  };
  // "4205" stores 420 because the field takes three digits and drops the fourth. "1\b\b\r" erases
  // once more than was typed and still reads as an empty field, 0. The slew ratios are expected as
  // float literals, since the stored value is a float and 0.1 as a double would differ from it.
  const StoreCase cases[] = {
      {"airspeed typed", EditAirspeed, &Scenario::trueAirspeed, 420, 38, "4205\r", 420},
      {"airspeed at the floor", EditAirspeed, &Scenario::trueAirspeed, 420, 60, "60\r", 60},
      {"airspeed at the wind", EditAirspeed, &Scenario::trueAirspeed, 420, 250, "250\r", 250},
      {"airspeed highest", EditAirspeed, &Scenario::trueAirspeed, 420, 38, "999\r", 999},
      {"airspeed ESC", EditAirspeed, &Scenario::trueAirspeed, 420, 38, "12\x1b", 420},
      {"slew lowest", EditSlew, &Scenario::slewRatio, 1, 0, "0.1\r", 0.1f},
      {"slew highest", EditSlew, &Scenario::slewRatio, 1, 0, "9.9\r", 9.9f},
      {"slew decimal", EditSlew, &Scenario::slewRatio, 1, 0, "2.5\r", 2.5f},
      {"fix radial 360", EditFixRadialOf, &Scenario::fixRadial, 45, 0, "360\r", 360},
      {"fix radial empty", EditFixRadialOf, &Scenario::fixRadial, 45, 0, "\r", 0},
      {"fix radial erased", EditFixRadialOf, &Scenario::fixRadial, 45, 0, "1\b\b\r", 0},
      {"fix radial ESC", EditFixRadialOf, &Scenario::fixRadial, 45, 0, "27\x1b", 45},
      {"fix DME 200", EditFixDmeOf, &Scenario::fixDme, 7, 0, "200\r", 200},
      {"fix DME empty", EditFixDmeOf, &Scenario::fixDme, 7, 0, "\r", 0},
      {"fix DME ESC", EditFixDmeOf, &Scenario::fixDme, 7, 0, "\x1b", 7},
      {"starting radial", EditStartRadialOf, &Scenario::startRadial, 300, 0, "90\r", 90},
      {"starting radial empty", EditStartRadialOf, &Scenario::startRadial, 300, 0, "\r", 0},
      {"starting DME", EditStartDmeOf, &Scenario::startDme, 60, 0, "200\r", 200},
      {"starting DME empty", EditStartDmeOf, &Scenario::startDme, 60, 0, "\r", 0},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario = KnownExercise();
    scenario.*c.value = c.before;
    scenario.actualWindSpeed = c.actualWind;
    // Copied after the starting value and the wind are set, so the edited member is the one place
    // where expected may differ from what the editor was given.
    Scenario expected = scenario;
    expected.*c.value = c.stored;
    HeadlessSession session;
    session.Type(c.keys);
    ASSERT_TRUE(session.Run([&] { c.edit(scenario); }));
    ExpectSameValues(scenario, expected);
  }
}

// Each case gives the keys, the row where the refusal begins, its text, the seconds it stays and
// the keys that then leave the editor. The seconds follow the editors' own delays: 5 for the
// airspeed, 3 for radials and DME, 2 for the slew ratio.
TEST(ValueEditors, RefuseValuesOutsideTheirRange) {
  // A wind of 62 lies above the fixed floor of 60, so 61 is refused because of the wind alone. ESC
  // then leaves, as the old airspeed of 420 is above both.
  Scenario windy = KnownExercise();
  windy.actualWindSpeed = 62;
  ExpectRefusal({"airspeed under the wind", EditAirspeed, "61\r", 9,
                 {"", "  Value must not be less than 60 knots or winds which are 62  knots.",
                  "                  (Whichever is higher)"},
                 5, "\x1b"},
                windy);
  ExpectRefusal({"airspeed empty", EditAirspeed, "\r", 9,
                 {"", "  Value must not be less than 60 knots or winds which are 38  knots.",
                  "                  (Whichever is higher)"},
                 5, "\x1b"});
  // Checked from row 10, past the blank row 9 that the two cases above include. 59 is one below
  // the fixed floor, while the wind of 38 would have allowed it.
  ExpectRefusal({"airspeed 59", EditAirspeed, "59\r", 10,
                 {"  Value must not be less than 60 knots or winds which are 38  knots."}, 5,
                 "\x1b"});

  // The slew cases end with a typed 1, because that editor wants a number in range; the field
  // editors end with ESC, which restores a value already within the limits.
  const RefusalCase cases[] = {
      {"slew too small", EditSlew, "0.05\r", 9, {"Value may not be less than 0.1"}, 2, "1\r"},
      {"slew zero", EditSlew, "0\r", 9, {"Value may not be less than 0.1"}, 2, "1\r"},
      {"slew text", EditSlew, "fast\r", 9, {"Value may not be less than 0.1"}, 2, "1\r"},
      {"slew too large", EditSlew, "10\r", 9, {"Value may not be more than 9.9"}, 2, "1\r"},
      {"fix radial", EditFixRadialOf, "361\r", 6,
       {"Please enter a number between 0 and 360 degrees."}, 3, "\x1b"},
      {"fix DME", EditFixDmeOf, "201\r", 3, {"Please enter a number between 0 and 200."}, 3,
       "\x1b"},
      {"starting radial", EditStartRadialOf, "999\r", 6,
       {"Please enter a number between 0 and 360 degrees."}, 3, "\x1b"},
      {"starting DME", EditStartDmeOf, "250\r", 3, {"Please enter a number between 0 and 200."},
       3, "\x1b"},
  };
  for (const RefusalCase& c : cases) ExpectRefusal(c);
}

// An old airspeed below the actual wind is refused again after ESC: the only way
// out is a valid airspeed.
TEST(ValueEditors, EscapeKeepsOnlyAValidAirspeed) {
  Scenario scenario = KnownExercise();
  scenario.trueAirspeed = 100;
  scenario.actualWindSpeed = 150;
  HeadlessSession session;
  // ESC brings back 100, which is below the wind of 150 and refused. The wait of 5.2 seconds
  // outlasts the 5 seconds of the refusal, so 150 goes into a freshly drawn field; equal to the
  // wind, it is accepted.
  session.Type("\x1b").Capture().Wait(5.2).Type("150\r");
  ASSERT_TRUE(session.Run([&] { EditAirspeed(scenario); }));
  EXPECT_EQ(session.Snapshots().at(0).Row(10),
            WholeRow("  Value must not be less than 60 knots or winds which are 150  knots."));
  EXPECT_EQ(scenario.trueAirspeed, 150);
}

}  // namespace
