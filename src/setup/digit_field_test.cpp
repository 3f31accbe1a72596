// The three-digit entry field: digits, the erasing keys, ESC, ENTER and the echo.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "setup/digit_field.h"
#include "support/setup_screens.h"
#include "support/headless_session.h"

namespace {

constexpr int echoRow = 8;
constexpr int echoColumn = 41;
constexpr float oldValue = 77;

struct FieldCase {
  const char* script;  // headless script lines
  float value;
  bool escape;
  const char* echo;  // columns 41 to 43 of the echo row, "" when nothing was echoed
};

TEST(ReadDigitField, KeysGiveTheirValueAndEcho) {
  const FieldCase cases[] = {
      {"type 4205\\n", 420, false, "420"},
      {"type 12\\b5\\n", 15, false, "15 "},
      {"type 12K5\\n", 15, false, "15 "},
      {"type 12S5\\n", 15, false, "15 "},
      {"type 12\nkey LEFT\ntype 5\\n", 15, false, "15 "},
      {"type 12\nkey DELETE\ntype 5\\n", 15, false, "15 "},
      {"type 7\\b\\b\\b\\n", 0, false, "   "},
      {"type \\n", 0, false, ""},
      {"type 007\\n", 7, false, "007"},
      {"type 999\\n", 999, false, "999"},
      // Keys that are not digits or erasers do nothing: a point, a sign, other
      // letters (lower-case k and s too), TAB, and the other extended keys.
      {"type 1.-ks+\\t2\nkey UP DOWN RIGHT HOME END PGUP PGDN INSERT F1 F10\ntype 3\\n", 123,
       false, "123"},
      {"type \\e", oldValue, true, ""},
      {"type 25\\e", oldValue, true, "25 "},
      {"type 25\\b\\b\\e", oldValue, true, "   "},
  };
  for (const FieldCase& c : cases) {
    HeadlessSession session;
    session.Script(c.script).Capture();
    DigitFieldResult result;
    // The field ends the prompt's row itself in every editor; start below it.
    ASSERT_TRUE(session.Run([&] {
      MoveCursor(echoRow + 1, 1);
      result = ReadDigitField(echoRow, echoColumn, oldValue);
      PrintText("after");
    })) << c.script;
    EXPECT_EQ(result.fieldValue, c.value) << c.script;
    EXPECT_EQ(result.leftWithEscape, c.escape) << c.script;
    const std::string nothing(3, '\0');
    EXPECT_EQ(Cells(CurrentScreen(), echoRow, echoColumn, echoColumn + 2),
              *c.echo ? std::string(c.echo) : nothing)
        << c.script;
    // Nothing else is written on the echo row, and the cursor ends at column 1 below it.
    EXPECT_EQ(Cells(CurrentScreen(), echoRow, 1, echoColumn - 1),
              std::string(echoColumn - 1, '\0'))
        << c.script;
    EXPECT_EQ(session.Row(echoRow + 1), WholeRow("after")) << c.script;
  }
}

// The echo follows every key: what the field shows while it still waits.
TEST(ReadDigitField, EchoesAfterEveryDigitAndErase) {
  struct EchoStep {
    const char* keys;
    const char* echo;
  };
  const EchoStep steps[] = {
      {"4", "4  "}, {"2", "42 "}, {"0", "420"}, {"5", "420"}, {"\b", "42 "},
      {"K", "4  "}, {"S", "   "}, {"\b", "   "}, {"9", "9  "},
  };
  HeadlessSession session;
  for (const EchoStep& step : steps) session.Type(step.keys).Capture();
  session.Type("\r");
  DigitFieldResult result;
  ASSERT_TRUE(session.Run([&] {
    MoveCursor(3, 1);
    result = ReadDigitField(2, 31, oldValue);
  }));
  ASSERT_EQ(session.Snapshots().size(), std::size(steps));
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(session.Snapshots()[i].Row(2), WholeRow(std::string(30, ' ') + steps[i].echo))
        << "after step " << i;
  }
  EXPECT_EQ(result.fieldValue, 9);
}

// A host that hands over one key per wait and notes where the text cursor was
// asked for while the program waited.
class CursorWatchingHost : public Host {
 public:
  explicit CursorWatchingHost(std::deque<std::string> keys) : keys_(std::move(keys)) {}
  double Now() override { return 43200; }
  void Wait(const WaitRequest& request) override {
    cursors.push_back(request.showCursor ? std::pair{request.cursorRow, request.cursorColumn}
                                         : std::pair{0, 0});
    if (keys_.empty()) throw ProgramEnded{};
    PushKey(keys_.front());
    keys_.pop_front();
  }
  void Present(const Screen&) override {}
  std::vector<std::pair<int, int>> cursors;  // {0, 0}: no cursor shown

 private:
  std::deque<std::string> keys_;
};

// While the field waits, the cursor stands where the next digit goes; once the
// field has ended it is gone.
TEST(ReadDigitField, ShowsTheCursorWhereTheNextDigitGoes) {
  CursorWatchingHost host({"4", "2", "0", "5", "\b", std::string("\0K", 2), "\r", "x"});
  StartConsole(host);
  DigitFieldResult result;
  try {
    result = ReadDigitField(8, 41, oldValue);
    WaitForKey();
  } catch (const ProgramEnded&) {
  }
  const std::vector<std::pair<int, int>> expected = {
      {8, 41}, {8, 42}, {8, 43}, {8, 44}, {8, 44}, {8, 43}, {8, 42}, {0, 0}};
  EXPECT_EQ(host.cursors, expected);
  EXPECT_EQ(result.fieldValue, 4);
}

}  // namespace
