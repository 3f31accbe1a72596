// The key buffer, the keyboard reads, line input and the values of answers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_state.h"
#include "support/fake_host.h"

namespace {

const std::string enter = "\r";
const std::string backspace = "\b";
// The length 2 is needed because a plain C string would end at the leading zero character; 'K' is
// 75, the code scanLeft.
const std::string leftArrow = std::string("\0K", 2);

// PushKey returns without storing once the buffer is full, so the 40 extra keys leave no trace and
// the count stays at keyBufferCapacity.
TEST_F(ConsoleTest, TheKeyBufferKeepsOrderAndDropsKeysBeyondItsBound) {
  for (std::size_t i = 0; i < keyBufferCapacity + 40; ++i) PushKey(std::to_string(i % 10));
  EXPECT_EQ(KeysWaiting(), keyBufferCapacity);
  for (std::size_t i = 0; i < keyBufferCapacity; ++i) ASSERT_EQ(ReadKey(), std::to_string(i % 10));
  EXPECT_EQ(KeysWaiting(), 0u);
}

// ReadKey calls the host only while the tick is on, so both an uninstalled and a stopped tick must
// leave host.waits empty.
TEST_F(ConsoleTest, ReadKeyWithTheTickOffAnswersAtOnceWithoutWaiting) {
  EXPECT_EQ(ReadKey(), "");
  InstallTick(1, [] {});
  TickOn();
  TickStop();
  EXPECT_EQ(ReadKey(), "");
  EXPECT_TRUE(host.waits.empty());
}

// The first wait starts at 10 with a period of 1, so its deadline is 11. It ends by the tick and
// not by a key, which is why ReadKey comes back empty after one tick.
TEST_F(ConsoleTest, ReadKeyWithTheTickOnLetsTheHostSleepUntilTheTick) {
  host.now = 10;
  int ticks = 0;
  InstallTick(1, [&] { ++ticks; });
  TickOn();
  EXPECT_EQ(ReadKey(), "");
  ASSERT_EQ(host.waits.size(), 1u);
  EXPECT_EQ(host.waits[0].deadline, 11);
  EXPECT_EQ(ticks, 1);

  // This key falls before the next tick is due, so the wait ends at 11.5 with the key.
  host.TypeAt(11.5, "h");
  EXPECT_EQ(ReadKey(), "h");
  EXPECT_EQ(host.now, 11.5);
}

TEST_F(ConsoleTest, ExtendedKeysComeAsZeroAndScanCode) {
  PushKey(leftArrow);
  const std::string key = ReadKey();
  ASSERT_EQ(key.size(), 2u);
  EXPECT_EQ(key[0], '\0');
  EXPECT_EQ(key[1], 'K');
}

TEST_F(ConsoleTest, KeyWaitingDoesNotTakeTheKey) {
  PushKey("x");
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(host.waits.empty());
  EXPECT_EQ(ReadKey(), "x");

  // With no tick and an empty buffer, KeyWaiting has to wait, and only a key can end that wait:
  // the deadline is infinite. The key then stays in the buffer.
  host.TypeAt(3, "y");
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(host.waits.size(), 1u);
  EXPECT_TRUE(std::isinf(host.waits[0].deadline));
  EXPECT_EQ(KeysWaiting(), 1u);
}

// Ticks fall at 1, 2 and 3, before the key at 3.5. Each ends one wait without a key, and
// WaitForKey loops until KeyWaiting finds one.
TEST_F(ConsoleTest, WaitForKeyLetsTheTickRunMeanwhile) {
  int ticks = 0;
  InstallTick(1, [&] { ++ticks; });
  TickOn();
  host.TypeAt(3.5, "k");
  EXPECT_EQ(WaitForKey(), "k");
  EXPECT_EQ(ticks, 3);
}

// BACKSPACE removes the b and c takes its cell. The left arrow is skipped because its text is two
// characters long, ESC because it is a control character below 32.
TEST_F(ConsoleTest, InputLineEchoesAndEditsWithBackspace) {
  PrintText("Name");
  for (const std::string& key : {std::string("a"), std::string("b"), backspace, std::string("c"), leftArrow,
                                 std::string("\x1b"), enter})
    host.TypeAt(1, key);
  EXPECT_EQ(InputLine(" please", QuestionMark::Shown), "ac");
  EXPECT_EQ(RowText(1), "Name please? ac");
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ConsoleTest, InputLineKeepsATabThatEndsANumber) {
  host.TypeEach(1, "\t1\t2\r");
  EXPECT_EQ(InputNumber("Heading", QuestionMark::Hidden), 1.0f);
  EXPECT_EQ(RowText(1), "Heading 1 2");  // the tabs show as blank cells
  host.TypeEach(2, "2\t\b5\r");
  EXPECT_EQ(InputNumber("", QuestionMark::Hidden), 25.0f);  // BACKSPACE takes a tab back too
  EXPECT_EQ(RowText(2), "25");
}

// "Heading" fills columns 1 to 7, so the first wait shows the cursor at 8, and the echoed 7 moves
// it to 9. Once the line is finished the cursor must be hidden again.
TEST_F(ConsoleTest, InputLineShowsTheInputCursorWhileItWaits) {
  MoveCursor(5, 1);
  host.TypeAt(1, "7");
  host.TypeAt(2, enter);
  EXPECT_EQ(InputLine("Heading", QuestionMark::Hidden), "7");
  ASSERT_EQ(host.waits.size(), 2u);
  EXPECT_TRUE(host.waits[0].showCursor);
  EXPECT_EQ(host.waits[0].cursorRow, 5);
  EXPECT_EQ(host.waits[0].cursorColumn, 8);
  EXPECT_EQ(host.waits[1].cursorColumn, 9);
  PushKey("z");
  KeyWaiting();
  EXPECT_FALSE(Console().inputCursorShown);
}

// The dashes leave one free cell: a lands in column 80 and b wraps to row 2. The first BACKSPACE
// clears b, the second steps back to row 1, column 80, and the third finds the line empty, so the
// last dash survives.
TEST_F(ConsoleTest, InputLineBackspaceErasesAcrossAWrap) {
  PrintText(std::string(79, '-'));
  for (const char* key : {"a", "b", "\b", "\b", "\b", "c", "\r"}) host.TypeAt(1, key);
  EXPECT_EQ(InputLine("", QuestionMark::Hidden), "c");
  EXPECT_EQ(Row(1), std::string(79, '-') + "c");
  EXPECT_EQ(RowText(2), "");
}

// Characters past the capacity are discarded, not held back, so one BACKSPACE frees exactly one
// place and y fills it.
TEST_F(ConsoleTest, InputLineStopsAtItsCapacity) {
  host.TypeEach(1, std::string(inputLineCapacity + 20, 'x'));
  host.TypeAt(1, backspace);
  host.TypeAt(1, "y");
  host.TypeAt(1, enter);
  const std::string line = InputLine("", QuestionMark::Hidden);
  EXPECT_EQ(line, std::string(inputLineCapacity - 1, 'x') + "y");
}

// ENTER on the bottom row scrolls the screen up, so the answered prompt is found on row 24 while
// the cursor remains on 25.
TEST_F(ConsoleTest, InputLineAtTheBottomScrollsOnEnter) {
  MoveCursor(25, 1);
  host.TypeAt(0, "5");
  host.TypeAt(0, enter);
  EXPECT_EQ(InputNumber("Speed", QuestionMark::Shown), 5.0f);
  EXPECT_EQ(RowText(24), "Speed? 5");
  EXPECT_EQ(CursorRow(), 25);
}

struct AnswerNumberCase {
  const char* answer;
  float expected;
};

class AnswerNumberTest : public ::testing::TestWithParam<AnswerNumberCase> {};

TEST_P(AnswerNumberTest, LongestLeadingNumber) {
  EXPECT_EQ(AnswerNumber(GetParam().answer), GetParam().expected) << '"' << GetParam().answer << '"';
}

// An exponent without digits is left out ("2e+" is 2), and a sign or point without digits gives 0.
// Values beyond the float range are held at FLT_MAX with their sign, even where strtod itself
// overflows to infinity, as for "1e99999".
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerNumberTest,
    ::testing::Values(AnswerNumberCase{"12abc", 12}, AnswerNumberCase{" 12x", 12}, AnswerNumberCase{"abc", 0},
                      AnswerNumberCase{".5", 0.5f}, AnswerNumberCase{"1..", 1}, AnswerNumberCase{"-1", -1},
                      AnswerNumberCase{"+3", 3}, AnswerNumberCase{"", 0}, AnswerNumberCase{"-", 0},
                      AnswerNumberCase{"-.", 0}, AnswerNumberCase{"\t\n 7", 7}, AnswerNumberCase{"1 2", 1},
                      AnswerNumberCase{"1e38", 1e38f}, AnswerNumberCase{"1.5E2x", 150}, AnswerNumberCase{"2e", 2},
                      AnswerNumberCase{"2e+", 2}, AnswerNumberCase{"2e-1", 0.2f}, AnswerNumberCase{"1e-60", 0},
                      AnswerNumberCase{"0.1", 0.1f}, AnswerNumberCase{"1e39", FLT_MAX},
                      AnswerNumberCase{"-1e39", -FLT_MAX}, AnswerNumberCase{"3.4028236e38", FLT_MAX},
                      AnswerNumberCase{"1e99999", FLT_MAX},
                      AnswerNumberCase{"99999999999999999999999999999999999999999999", FLT_MAX}));

struct AnswerTextCase {
  const char* answer;
  const char* expected;
};

class AnswerTextTest : public ::testing::TestWithParam<AnswerTextCase> {};

TEST_P(AnswerTextTest, QuotedOrUpToAComma) {
  EXPECT_EQ(AnswerText(GetParam().answer), GetParam().expected) << '"' << GetParam().answer << '"';
}

// A quote counts only as the first character after leading blanks; it then protects commas and
// blanks up to the closing quote, or to the end if none follows. Otherwise the text stops at the
// first comma and loses its trailing blanks.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTextTest,
    ::testing::Values(AnswerTextCase{"  yes", "yes"}, AnswerTextCase{"a,b", "a"}, AnswerTextCase{"no  ", "no"},
                      AnswerTextCase{"\"a,b\" c", "a,b"}, AnswerTextCase{"  \" x \"", " x "},
                      AnswerTextCase{"\"open", "open"}, AnswerTextCase{"", ""}, AnswerTextCase{"   ", ""},
                      AnswerTextCase{",x", ""}, AnswerTextCase{"y \"q\"", "y \"q\""}));

// Each wait tells the host what the program has a use for, so that keys on a
// touch screen can offer just those: a number, a line of text, any key, the
// flight commands, or nothing during a timed pause.
TEST_F(ConsoleTest, EveryWaitSaysWhichKeysTheProgramWants) {
  host.TypeEach(0, "7\r");
  InputNumber("Airspeed", QuestionMark::Shown);
  host.TypeEach(1, "y\r");
  InputLine("Again", QuestionMark::Shown);
  host.TypeAt(2, "x");
  WaitForKey();
  Delay(1);
  InstallTick(1, [] {});
  // ReadKey on an empty buffer reaches the host only with the tick on; without this no Flight wait
  // would be recorded.
  TickOn();
  ReadKey();
  // An input cursor opened outside a line input asks for a number, even with the tick on and
  // although the last line input asked for text.
  ShowInputCursor(24, 1);
  ReadKey();
  HideInputCursor();
  TickOff();

  // Runs of equal hints are folded into one, since a line input waits once per key: "7" and ENTER
  // give two Number waits.
  std::vector<KeysWanted> seen;
  for (const WaitRequest& wait : host.waits) {
    if (seen.empty() || seen.back() != wait.keys) seen.push_back(wait.keys);
  }
  const std::vector<KeysWanted> expected = {KeysWanted::Number, KeysWanted::Text, KeysWanted::Any,
                                            KeysWanted::None,   KeysWanted::Flight, KeysWanted::Number};
  EXPECT_EQ(seen, expected);
}

}  // namespace
