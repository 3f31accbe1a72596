// The exercise's page before the session in the window: title and notes on the text screen, a key to go on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "exercise/session_inputs.h"
#include "flow/driver.h"
#include "pages/exercise_page.h"
#include "support/headless_session.h"

// Checks the wrapping directly and the pages through a HeadlessSession, whose script of waits,
// keys and captures is set up before Run calls the page. Run's result tells whether the function
// came back or the script ran out while it still waited, and the snapshots hold the rows to
// compare. The last test also goes through the shared Session() inputs, which it resets before and
// after.
TEST(WrappedLines, BreaksAtBlanksAndShowsOnlyWhatTheFontHas) {
  struct Case {
    const char* text;
    std::size_t width;
    std::vector<std::string> lines;
  };
  // In the last case the two bytes of the accented letter become one '?' and the escape character
  // another, so no control code reaches the screen.
  const Case cases[] = {
      {"", 10, {}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 8, {"one two", "three"}},
      {"  spaced   out  ", 20, {"spaced out"}},
      {"first\nsecond line\n\nthird", 6, {"first", "second", "line", "", "third"}},
      {"abcdefghijkl xy", 5, {"abcde", "fghij", "kl xy"}},
      {"Lt. M\xC3\xBCller\x1b[2J", 40, {"Lt. M?ller?[2J"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrappedLines(c.text, c.width), c.lines) << c.text;
}

TEST(ShowExercisePage, TitleAndNotesUntilAKey) {
  HeadlessSession session;
  session.Wait(2).Capture().Type("x").Wait(0.1);
  const std::string notes =
      "Forecast wind 270/30. Fly the forecast heading to the fix, then correct for the drift. "
      "Note the time at the station passage.\nThen: ESC.";
  // Set only after the page has returned, so it shows that the key ended the wait.
  bool returned = false;
  EXPECT_TRUE(session.Run([&] {
    ShowExercisePage("Fix to fix in a crosswind", notes);
    returned = true;
  }));
  EXPECT_TRUE(returned);
  ASSERT_EQ(session.Snapshots().size(), 1u);
  const Snapshot& page = session.Snapshots()[0];
  EXPECT_EQ(page.Row(1).substr(0, 12), "    Exercise");
  EXPECT_EQ(page.Row(3).substr(0, 29), "    Fix to fix in a crosswind");
  // The line has 71 characters; " for" would make it 75, over the limit of 72, so the word goes to
  // row 6. Four blanks before and five after fill the 80 columns.
  EXPECT_EQ(page.Row(5), std::string("    Forecast wind 270/30. Fly the forecast heading to the fix, then correct") +
                             std::string(5, ' '));
  EXPECT_EQ(page.Row(6).substr(0, 58), "    for the drift. Note the time at the station passage.  ");
  EXPECT_EQ(page.Row(7).substr(0, 16), "    Then: ESC.  ");
  EXPECT_NE(page.Row(25).find("<press any key>"), std::string::npos);
}

TEST(ShowExercisePage, NotesLongerThanThePageEndWithDots) {
  std::string notes;
  for (int i = 0; i < 40; ++i) notes += "line " + std::to_string(i) + "\n";
  HeadlessSession session;
  session.Wait(1).Capture();
  // No key is typed, so the page is still waiting when the script ends and Run gives false.
  EXPECT_FALSE(session.Run([&] { ShowExercisePage("Long", notes); }));
  const Snapshot& page = session.Snapshots()[0];
  EXPECT_EQ(page.Row(5).substr(0, 10), "    line 0");
  EXPECT_EQ(page.Row(22).substr(0, 19), "    line 17 ...    ");
  EXPECT_EQ(page.Row(23).substr(0, 10), "          ");
}

TEST(ShowExerciseBeforeSession, OnlyWithAnExercise) {
  // No exercise: nothing shown, no key waited for.
  Session() = SessionInputs{};
  {
    HeadlessSession session;
    // Starts as the opposite of the expected result, so the check fails if the call does not set
    // it.
    bool shown = false;
    EXPECT_TRUE(session.Run([&] { shown = ShowExerciseBeforeSession(CurrentHost()); }));
    EXPECT_TRUE(shown);
    // The clock has not moved from its start, so no time was spent waiting.
    EXPECT_EQ(session.Clock(), 43200);
  }
  Session().exerciseName = "crosswind.toml";
  Session().exerciseText = "title = \"Crosswind\"\nnotes = \"Mind the drift.\"\nfix = \"090/30\"\nstart = \"180/60\"\n";
  {
    HeadlessSession session;
    session.Wait(1).Capture();  // the steps run out on the page: the host ends the program there
    bool shown = true;
    EXPECT_TRUE(session.Run([&] { shown = ShowExerciseBeforeSession(CurrentHost()); }));
    EXPECT_FALSE(shown);
    ASSERT_EQ(session.Snapshots().size(), 1u);
    EXPECT_EQ(session.Snapshots()[0].Row(3).substr(0, 13), "    Crosswind");
    EXPECT_EQ(session.Snapshots()[0].Row(5).substr(0, 19), "    Mind the drift.");
  }
  // The inputs are shared by the whole test program; without this later tests would find an
  // exercise loaded.
  Session() = SessionInputs{};
}
