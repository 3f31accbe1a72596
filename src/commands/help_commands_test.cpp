// Vectors, range and pause: what they show, the key they take, and the time base.
#include <gtest/gtest.h>

#include <string>

#include "commands/help_commands.h"
#include "console/console.h"
#include "support/headless_session.h"

TEST(ShowRange, RoundsHalvesToEven) {
  struct Case {
    float range;
    const char* shown;
  };
  // 2.5 and 3.5 are both halves and go to the even neighbours 2 and 4; the other values round to
  // the nearest mile.
  const Case cases[] = {{0.4f, "Range: 0 miles"},   {2.5f, "Range: 2 miles"},
                        {3.5f, "Range: 4 miles"},   {24.7f, "Range: 25 miles"},
                        {449.6f, "Range: 450 miles"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    HeadlessSession session;
    // The capture is taken while ShowRange waits for its key, since the text is gone once "x"
    // arrives.
    session.Wait(0.1).Capture().Type("x");
    EXPECT_TRUE(session.Run([&] {
      SetScreenMode(9);
      ShowRange(c.range);
    }));
    ASSERT_EQ(session.Snapshots().size(), 1u);
    const std::string shown = c.shown;
    // One column more than the text is compared, so a stray character right after "miles" would
    // fail.
    EXPECT_EQ(session.Snapshots()[0].Row(23).substr(0, shown.size() + 1), shown + " ");
    EXPECT_EQ(session.Row(23).substr(0, 24), std::string(24, ' '));
  }
}

TEST(ShowVectors, ThreeHeadingsOneUnderAnother) {
  struct Case {
    const char* what;
    float windDirection, windSpeed;
    const char* forecastRow;
  };
  // From radial 180 DME 10 to the station at 200 kt: heading 000 with no wind; a
  // wind from 270 at 20 kt asks for 354.26, shown as 354.
  const Case cases[] = {{"no wind", 0, 0, "Forcast Wind:   0"},
                        {"west wind", 270, 20, "Forcast Wind: 354"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessSession session;
    // ESC serves here as any other key: it only ends the display.
    session.Wait(0.1).Capture().Type("\x1b");
    EXPECT_TRUE(session.Run([&] {
      SetScreenMode(9);
      // The same wind is passed as forecast and as actual, so rows 22 and 23 must show the same
      // heading.
      ShowVectors(180, 10, 0, 0, 200, c.windDirection, c.windSpeed, c.windDirection, c.windSpeed);
    }));
    ASSERT_EQ(session.Snapshots().size(), 1u);
    const Snapshot& shot = session.Snapshots()[0];
    EXPECT_EQ(shot.Row(21).substr(0, 17), "No Wind:        0");
    EXPECT_EQ(shot.Row(22).substr(0, 17), c.forecastRow);
    // Skipping the 14 characters of "Forcast Wind: " leaves the three-column number, "354" or "
    // 0", to put behind the other label.
    EXPECT_EQ(shot.Row(23).substr(0, 17), std::string("Actual Wind:  ") + (c.forecastRow + 14));
    for (int row = 21; row <= 23; ++row) EXPECT_EQ(session.Row(row).substr(0, 17), std::string(17, ' '));
  }
}

TEST(PauseRun, ShiftsTheTimeBaseByTheLengthOfThePause) {
  float timeBase = 0;
  float pausedAt = 0;
  double endedAt = 0;
  HeadlessSession session;
  session.Wait(200).Type("p");
  EXPECT_TRUE(session.Run([&] {
    pausedAt = static_cast<float>(ClockSeconds());
    // With the base 3 seconds before the pause, the elapsed time must read 3 again afterwards, not
    // 203.
    timeBase = pausedAt - 3;  // three seconds not yet flown when P was pressed
    PauseRun(pausedAt, timeBase);
    endedAt = ClockSeconds();
  }));
  // Both readings are cut down to whole clock ticks of about 0.055 s, so the difference can be off
  // by up to one tick.
  EXPECT_NEAR(endedAt - pausedAt, 200, 0.1);
  // This tolerance is smaller than a clock tick: it allows for float rounding of the base only, so
  // endedAt must fall in the same tick as the reading PauseRun took.
  EXPECT_NEAR(endedAt - timeBase, 3, 0.01);
}
