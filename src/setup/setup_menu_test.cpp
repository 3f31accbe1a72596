// The setup menu screen and the loop that hands each choice to its editor.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "setup/setup_menu.h"
#include "support/setup_screens.h"
#include "support/headless_session.h"

namespace {

// The menu is driven by scripted keys, with snapshots taken between them to see a screen before
// the next answer changes it. The tests cover the drawing of the menu, the dispatch to each editor
// and the two ways out. After a run the whole scenario is compared with KnownExercise, changed by
// just what the chosen editor should have stored, so a value handed to the wrong editor shows up
// as a difference.
TEST(SetupMenu, ShowsEveryValueInColumnsTwentyTwoToTwentyFour) {
  Scenario scenario = KnownExercise();
  HeadlessSession session;
  // The snapshot comes before the answer, so its prompt row holds the question mark alone.
  session.Capture().Type("7\r");
  ASSERT_TRUE(session.Run([&] { ShowSetupMenu(scenario); }));
  ASSERT_EQ(session.Snapshots().size(), 1u);
  const Snapshot& menu = session.Snapshots()[0];

  // Directions are rounded and filled with zeros, so a heading of 123.456 appears as 123 and bars
  // of 0.4 as 000, while the other numbers are padded with blanks on the left.
  const char* const rows[] = {
      "1.  True Airspeed    420",
      "2.  Slew Ratio       1.0",
      "3.  Fix Radial       045",
      "4.  Fix DME            7",
      "5.  Wind Direction   250",
      "6.  Wind Speed        35",
      "7.  Initial Radial   300",
      "8.  Initial DME       60",
      "9.  Initial Heading  123",
      "10. Course Select    360",
      "11. Captain's Bars   000",
      "",
      "12. Finished with setup",
      "99. Exit Program",
      "",
      "ENTER THE NUMBER OF THE PARAMETER YOU WISH TO CHANGE",
      "?",
  };
  for (int row = 1; row <= 17; ++row) {
    EXPECT_EQ(menu.Row(row), WholeRow(rows[row - 1])) << "row " << row;
  }
  for (int row = 18; row <= 25; ++row) EXPECT_EQ(menu.Row(row), WholeRow("")) << "row " << row;

  // Row 13 carries its eleven trailing blanks as written characters, and the
  // prompt's blank after the question mark is written too.
  EXPECT_EQ(Cells(menu.screen, 13, 24, 35), std::string(11, ' ') + '\0');
  EXPECT_EQ(Cells(menu.screen, 17, 1, 3), std::string("? ") + '\0');
  // Every label is twenty characters: the value field's blank is written in column 21.
  for (int row = 1; row <= 11; ++row) EXPECT_EQ(Cells(menu.screen, row, 21, 21), " ") << "row " << row;

  EXPECT_EQ(scenario.menuChoice, 7);
  // This reads the screen after the run, where the typed 7 is echoed, unlike the earlier snapshot.
  EXPECT_EQ(session.Row(17), WholeRow("? 7"));
  // The comparison does not cover menuChoice, which has just changed; that is why it has its own
  // check above.
  ExpectSameValues(scenario, KnownExercise());
}

// Answers that name no item show the menu again and change nothing.
TEST(SetupMenu, AnswersThatNameNoItemChangeNothing) {
  // 2.5 and 12.5 show that an answer is neither rounded nor cut to a valid choice, and 13 and 98
  // lie right beside valid ones. Text and an empty answer must be harmless too.
  for (const char* answer : {"13", "0", "50", "-1", "2.5", "abc", "", "12.5", "98"}) {
    Scenario scenario = KnownExercise();
    HeadlessSession session;
    // The snapshot falls between the two answers and so shows the second drawing of the menu; 12
    // then ends the loop.
    session.Type(std::string(answer) + "\r").Capture().Type("12\r");
    ASSERT_TRUE(session.Run([&] { RunSetupMenu(scenario); })) << "answer " << answer;
    ExpectSameValues(scenario, KnownExercise());
    ASSERT_EQ(session.Snapshots().size(), 1u);
    const Snapshot& again = session.Snapshots()[0];
    EXPECT_EQ(again.Row(1), WholeRow("1.  True Airspeed    420")) << "answer " << answer;
    // The prompt is empty again, so the earlier answer was cleared with the rest of the screen.
    EXPECT_EQ(again.Row(17), WholeRow("?")) << "answer " << answer;
  }
}

// Each item reaches its own editor with the values it belongs to, and nothing
// else moves: changing the fix radial leaves the course select as it was.
TEST(SetupMenu, EachItemEditsItsOwnValues) {
  // The first row tells which editor opened, but items 6 and 10 begin with the same line. The
  // change to the values is what tells such editors apart.
  struct ItemCase {
    const char* choice;
    const char* editorKeys;
    const char* editorFirstRow;
    std::function<void(Scenario&)> change;
  };
  // The choice 2.0 reaches item 2 because answers are compared as numbers, not as text. In the
  // wind cases method 2 enters the actual wind, which also sets the forecast and the menu's copy.
  const ItemCase cases[] = {
      {"1", "500\r", "  Enter the TRUE airspeed in nautical miles per hour (KTAS).",
       [](Scenario& s) { s.trueAirspeed = 500; }},
      {"2", "2.5\r", "Enter the slew ratio.  You can use this number to fast forward the program.",
       [](Scenario& s) { s.slewRatio = 2.5f; }},
      {"2.0", "3\r", "Enter the slew ratio.  You can use this number to fast forward the program.",
       [](Scenario& s) { s.slewRatio = 3; }},
      {"3", "100\r", "Enter the new desired fix radial.", [](Scenario& s) { s.fixRadial = 100; }},
      {"4", "150\r", "Presently, the DME of the fix is 7 DME.",
       [](Scenario& s) { s.fixDme = 150; }},
      {"5", "2\r100\r", "With this value you have 2 choices.",
       [](Scenario& s) {
         s.forecastWindDirection = s.actualWindDirection = s.menuWindDirection = 100;
       }},
      {"6", "2\r50\r", "With this value you have 2 choices.  You can choose to:",
       [](Scenario& s) { s.forecastWindSpeed = s.actualWindSpeed = s.menuWindSpeed = 50; }},
      {"7", "200\r", "Enter the new starting radial.", [](Scenario& s) { s.startRadial = 200; }},
      {"8", "30\r", "Presently, the starting DME is 60 DME.",
       [](Scenario& s) { s.startDme = 30; }},
      {"9", "1\r250\r", "With this value you have several choices.  You can choose to:",
       [](Scenario& s) { s.initialHeading = 250; }},
      {"10", "1\r", "With this value you have 2 choices.  You can choose to:",
       [](Scenario& s) { s.courseSelect = s.fixRadial; }},
      {"11", "77\r", "Enter the new captain's bars position.",
       [](Scenario& s) { s.barsSetting = 77; }},
  };
  for (const ItemCase& c : cases) {
    Scenario scenario = KnownExercise();
    HeadlessSession session;
    // The first snapshot shows the opened editor and the second the menu after it; the final 12 is
    // needed to let the loop return.
    session.Type(std::string(c.choice) + "\r").Capture().Type(c.editorKeys).Capture().Type("12\r");
    ASSERT_TRUE(session.Run([&] { RunSetupMenu(scenario); })) << "item " << c.choice;
    Scenario expected = KnownExercise();
    // The same change is made by hand to a fresh scenario, which then serves as the expected
    // result.
    c.change(expected);
    ExpectSameValues(scenario, expected);
    ASSERT_EQ(session.Snapshots().size(), 2u) << "item " << c.choice;
    EXPECT_EQ(session.Snapshots()[0].Row(1), WholeRow(c.editorFirstRow)) << "item " << c.choice;
    // Back on the menu, which shows the values as the editor left them.
    EXPECT_EQ(session.Snapshots()[1].Row(16),
              WholeRow("ENTER THE NUMBER OF THE PARAMETER YOU WISH TO CHANGE"))
        << "item " << c.choice;
  }
}

// The fix radial goes from 45 to 5. The menu must show 005 at once, while the course select keeps
// its 360, since it is not tied to the radial.
TEST(SetupMenu, MenuShowsTheValuesAnEditorLeft) {
  Scenario scenario = KnownExercise();
  HeadlessSession session;
  session.Type("3\r5\r").Capture().Type("12\r");
  ASSERT_TRUE(session.Run([&] { RunSetupMenu(scenario); }));
  ASSERT_EQ(session.Snapshots().size(), 1u);
  EXPECT_EQ(session.Snapshots()[0].Row(3), WholeRow("3.  Fix Radial       005"));
  EXPECT_EQ(session.Snapshots()[0].Row(10), WholeRow("10. Course Select    360"));
}

// The choice stays in menuChoice after the return, and the menu is still on the screen because
// this way out does not clear it.
TEST(SetupMenu, TwelveLeavesAtOnce) {
  Scenario scenario = KnownExercise();
  HeadlessSession session;
  session.Type("12\r");
  ASSERT_TRUE(session.Run([&] { RunSetupMenu(scenario); }));
  EXPECT_EQ(scenario.menuChoice, 12);
  EXPECT_EQ(session.Row(17), WholeRow("? 12"));
  ExpectSameValues(scenario, KnownExercise());
}

TEST(SetupMenu, NinetyNineClearsTheScreenAndEndsTheProgram) {
  Scenario scenario = KnownExercise();
  HeadlessSession session;
  // Keys after 99 must never be read: the program has ended.
  session.Type("99\r").Type("12\r");
  // Run gives false here because the program was ended inside it, where the runs that return
  // normally give true.
  EXPECT_FALSE(session.Run([&] { RunSetupMenu(scenario); }));
  // The screen is cleared before the program ends, so neither the menu nor the typed 99 may
  // remain.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(session.Row(row), WholeRow("")) << "row " << row;
  EXPECT_EQ(scenario.menuChoice, 99);
}

}  // namespace
