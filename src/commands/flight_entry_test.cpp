// In-flight value entry: what each key does, what is accepted, and what the run screen shows.
#include <gtest/gtest.h>

#include <string>

#include "commands/flight_entry.h"
#include "console/console.h"
#include "support/headless_session.h"

namespace {

// Braces build a two-character string, character 0 followed by the scan code, which is how an
// extended key is read. Parentheses would mean zero copies of a character, an empty string.
const std::string left{'\0', 75};
const std::string del{'\0', 83};

}  // namespace

// Each case types into a session of its own with the target back at 45, so no case depends on the
// one before.
TEST(EnterFlightValue, KeysAndLimits) {
  struct Case {
    std::string keys;
    float expected;  // the target starts at 45, ESC restores 30
  };
  // 365 is over the limit and leaves 45, while a bare ENTER counts as 0 and replaces it. The
  // fourth digit of 1234 is dropped before the limit is applied, so 123 is accepted. K and S have
  // the character codes 75 and 83, the scan codes of the two extended keys, and take back a digit
  // just as those do.
  const Case cases[] = {
      {"090\r", 90},        {"360\r", 360},   {"0\r", 0},           {"365\r", 45},
      {"\x1b", 30},         {"09\x1b", 30},   {"\r", 0},            {"1234\r", 123},
      {"12\b5\r", 15},      {"12K5\r", 15},   {"12S5\r", 15},       {"12" + left + "5\r", 15},
      {"12" + del + "5\r", 15}, {"\b\r", 0},  {"1.5\r", 15},        {"x7\r", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    float target = 45;
    HeadlessSession session;
    session.Type(c.keys);
    EXPECT_TRUE(session.Run([&] {
      SetScreenMode(9);
      EnterFlightValue(30, target, "Heading");
    }));
    EXPECT_EQ(target, c.expected);
  }
}

TEST(EnterFlightValue, EscapeRestoresWhatTheDisplayShowsWhenPressed) {
  // A heading of 090 was entered just before; the next entry is cancelled with
  // ESC. Before the tick has drawn 090 the cancel undoes it; after, it keeps it.
  struct Case {
    double escAfter;
    float expected;
  };
  const Case cases[] = {{0.5, 45}, {1.5, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escAfter);
    float previousHeading = 45;
    float heading = 90;
    HeadlessSession session;
    session.Wait(c.escAfter).Type("\x1b");
    EXPECT_TRUE(session.Run([&] {
      SetScreenMode(9);
      // EnterFlightValue holds previousHeading by reference, so this handler changes what ESC
      // restores while the entry is still waiting. The first tick is due 1 s after TickOn: ESC at
      // 0.5 finds 45, ESC at 1.5 finds 90.
      InstallTick(1, [&] { previousHeading = heading; });
      TickOn();
      EnterFlightValue(previousHeading, heading, "Heading");
      // The handler refers to locals of this case, so the tick must be off before they go out of
      // scope.
      TickOff();
    }));
    EXPECT_EQ(heading, c.expected);
  }
}

TEST(EnterFlightValue, PromptEchoAndClearing) {
  float target = 45;
  HeadlessSession session;
  // The pauses let the entry handle the keys typed so far before each capture; ENTER comes last
  // because it clears the prompt.
  session.Wait(0.1).Capture().Type("1").Wait(0.1).Capture().Type("2345").Wait(0.1).Capture().Type("\r");
  EXPECT_TRUE(session.Run([&] {
    SetScreenMode(9);
    EnterFlightValue(30, target, "Position");
  }));
  const auto& shots = session.Snapshots();
  // ASSERT rather than EXPECT, because the lines below index the captures.
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].Row(22).substr(0, 14), "New Position: ");
  EXPECT_EQ(shots[1].Row(23).substr(0, 4), "1   ");
  EXPECT_EQ(shots[2].Row(23).substr(0, 4), "123 ");  // a fourth digit is dropped
  EXPECT_EQ(session.Row(22).substr(0, 13), std::string(13, ' '));
  EXPECT_EQ(session.Row(23).substr(0, 5), std::string(5, ' '));
  EXPECT_EQ(target, 123);
}

TEST(EnterAirspeed, MustExceedTheActualWindByMoreThanOneKnot) {
  struct Case {
    std::string keys;
    float wind;
    float expected;  // airspeed starts at 420
  };
  // The limit is strict: with a wind of 20, 21 is refused and 22 accepted. An empty entry counts
  // as 0, which fails even with no wind, so 420 stays.
  const Case cases[] = {{"21\r", 20, 420}, {"22\r", 20, 22}, {"999\r", 20, 999},
                        {"\r", 0, 420},    {"\x1b", 0, 420}, {"61\r", 60, 420}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    float airspeed = 420;
    HeadlessSession session;
    session.Type(c.keys);
    EXPECT_TRUE(session.Run([&] {
      SetScreenMode(9);
      EnterAirspeed(airspeed, c.wind);
    }));
    EXPECT_EQ(airspeed, c.expected);
  }
}

TEST(EnterAirspeed, EchoesTheValueRightAligned) {
  float airspeed = 420;
  HeadlessSession session;
  session.Wait(0.1).Capture().Type("5").Wait(0.1).Capture().Type("\b").Wait(0.1).Capture().Type("\x1b");
  EXPECT_TRUE(session.Run([&] {
    SetScreenMode(9);
    EnterAirspeed(airspeed, 0);
  }));
  const auto& shots = session.Snapshots();
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].Row(22).substr(0, 13), "New Airspeed:");
  EXPECT_EQ(shots[1].Row(23).substr(0, 3), "  5");
  // Taking back the only digit shows 0, not an empty field.
  EXPECT_EQ(shots[2].Row(23).substr(0, 3), "  0");
}

TEST(EnterSlewRatio, AcceptsThePointAndBothLimits) {
  struct Case {
    std::string keys;
    float expected;  // the slew ratio starts at 2
  };
  // Both 0.1 and 9.9 are accepted, while 10 and .05 fall outside and leave 2. A second point does
  // not spoil the number before it, so "1.." gives 1; points alone give no usable value.
  const Case cases[] = {{"0.1\r", 0.1f}, {".1\r", 0.1f}, {"9.9\r", 9.9f}, {"10\r", 2},
                        {"0\r", 2},      {".05\r", 2},   {"1..\r", 1},    {"...\r", 2},
                        {"2.5\r", 2.5f}, {"\x1b", 2},    {"\r", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    float slew = 2;
    HeadlessSession session;
    session.Type(c.keys);
    EXPECT_TRUE(session.Run([&] {
      SetScreenMode(9);
      EnterSlewRatio(slew);
    }));
    // The expected values are float literals, so 0.1f compares equal exactly where the double 0.1
    // would not.
    EXPECT_EQ(slew, c.expected);
  }
}

TEST(EnterSlewRatio, PromptAndItsWiderClearing) {
  float slew = 1;
  HeadlessSession session;
  session.Wait(0.1).Capture().Type("1.5\r");
  EXPECT_TRUE(session.Run([&] {
    SetScreenMode(9);
    EnterSlewRatio(slew);
  }));
  ASSERT_EQ(session.Snapshots().size(), 1u);
  EXPECT_EQ(session.Snapshots()[0].Row(22).substr(0, 16), "New Slew Ratio: ");
  // Sixteen columns cover the whole prompt, with the blank after its colon.
  EXPECT_EQ(session.Row(22).substr(0, 16), std::string(16, ' '));
  EXPECT_EQ(slew, 1.5f);
}
