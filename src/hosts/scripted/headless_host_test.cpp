// The headless host and the test session: when script steps run, and how the virtual clock moves.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "hosts/scripted/headless_host.h"
#include "hosts/scripted/script.h"
#include "support/headless_session.h"

namespace {

// Not zero, so that a clock reading confused with a time since the start would show. The tests
// write the moments they expect as offsets from it.
constexpr double startClock = 43200;

std::vector<ScriptCommand> Script(const std::string& text) {
  std::vector<ScriptCommand> commands;
  std::string error;
  EXPECT_TRUE(ParseScript(text, commands, error)) << error;
  return commands;
}

// A host driven straight through Wait, with every capture recorded.
struct HostUnderTest {
  // These members stand before host because members are built in order and the capture handler
  // uses them. The handler holds this object's address, so the object must stay where it was
  // built.
  std::vector<double> captureClocks;
  std::vector<std::string> captureFiles;
  std::string failWith;
  HeadlessHost host;

  explicit HostUnderTest(const std::string& script)
      : host(Script(script), startClock,
             [this](const ScriptCommand& command, const Screen&, double clock) {
               captureClocks.push_back(clock);
               captureFiles.push_back(command.file);
               return failWith;
             }) {
    StartConsole(host);
  }

  // INFINITY makes a wait that only a key can end. A finite value stands for a Delay or a tick.
  void WaitUntil(double deadline) {
    WaitRequest request;
    request.deadline = deadline;
    host.Wait(request);
  }
};

}  // namespace

TEST(HeadlessHost, APollRunsNoCommandAndMovesNoClock) {
  HostUnderTest test("text a\ntype x\n");
  // A deadline equal to the clock already counts as passed, so the capture at the head of the
  // script must not run.
  test.WaitUntil(startClock);
  test.WaitUntil(startClock - 1);
  EXPECT_EQ(test.host.Now(), startClock);
  EXPECT_TRUE(test.captureFiles.empty());
  EXPECT_EQ(KeysWaiting(), 0u);
}

// The first wait runs both captures, queues x and y and returns. The second runs the capture of c
// and then the wait command, which moves the clock by its second.
TEST(HeadlessHost, CapturesRunAtOnceAndTypingEndsTheWait) {
  HostUnderTest test("text a\nscreen b\ntype xy\ntext c\nwait 1\n");
  test.WaitUntil(INFINITY);
  EXPECT_EQ(test.captureFiles, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(KeysWaiting(), 2u);
  EXPECT_EQ(test.host.Now(), startClock);  // keys take no time
  test.WaitUntil(INFINITY);
  EXPECT_EQ(test.captureFiles.size(), 3u);
  EXPECT_EQ(test.host.Now(), startClock + 1);
}

TEST(HeadlessHost, AWaitCommandRunsAcrossTheProgramsDeadlines) {
  HostUnderTest test("wait 10\ntext after\nwait 1\n");
  // The program waits for a tick due in 3 s: the clock stops there.
  test.WaitUntil(startClock + 3);
  EXPECT_EQ(test.host.Now(), startClock + 3);
  EXPECT_TRUE(test.captureFiles.empty());
  // Waiting for a key only: the clock runs to the end of the wait command, and
  // the capture after it waits for the program's next wait.
  test.WaitUntil(INFINITY);
  EXPECT_EQ(test.host.Now(), startClock + 10);
  EXPECT_TRUE(test.captureFiles.empty());
  // The wait command ended exactly at 10 s, so this call runs the capture at that reading and then
  // goes straight into the next wait, ending at 11 s.
  test.WaitUntil(INFINITY);
  EXPECT_EQ(test.captureClocks, (std::vector<double>{startClock + 10}));
  EXPECT_EQ(test.host.Now(), startClock + 11);
}

TEST(HeadlessHost, TheProgramEndsWhenTheScriptRunsOutOrSaysQuit) {
  HostUnderTest ranOut("type a\n");
  ranOut.WaitUntil(INFINITY);
  // The first wait used up the only command. The empty error text below is what tells an ordinary
  // end from a failed capture.
  EXPECT_THROW(ranOut.WaitUntil(INFINITY), ProgramEnded);
  EXPECT_TRUE(ranOut.host.CaptureError().empty());

  HostUnderTest quit("quit\ntype a\n");
  EXPECT_THROW(quit.WaitUntil(startClock + 1), ProgramEnded);
  // ranOut left its "a" unread, so the zero also relies on StartConsole beginning the second host
  // with an empty key buffer.
  EXPECT_EQ(KeysWaiting(), 0u);
  EXPECT_EQ(quit.host.Now(), startClock);
}

TEST(HeadlessHost, AFailedCaptureEndsTheProgramWithItsError) {
  HostUnderTest test("text a\ntype x\n");
  test.failWith = "cannot write a: No space left on device";
  EXPECT_THROW(test.WaitUntil(INFINITY), ProgramEnded);
  EXPECT_EQ(test.host.CaptureError(), test.failWith);
  // The type command after the failed capture must not have run.
  EXPECT_EQ(KeysWaiting(), 0u);
}

// Wait turns the value into INFINITY. Left as it was, it would come out of std::min as the new
// clock reading, and the clock would be lost for good.
TEST(HeadlessHost, ANotANumberDeadlineIsAKeyOnlyWait) {
  HostUnderTest test("wait 2\n");
  test.WaitUntil(NAN);
  EXPECT_EQ(test.host.Now(), startClock + 2);
}

// ---- The session, through the console's own waits ----------------------------------

TEST(HeadlessSession, DelaysAndWaitsInterleave) {
  // The title-like routine: text, a 3 s delay, more text, then a key.
  const auto routine = [] {
    PrintText("A");
    Delay(3);
    PrintText("B");
    WaitForKey();
    PrintText("C");
  };
  struct Case {
    double seconds;
    const char* shown;
  };
  // 1 and 2.9 fall inside the delay of 3 s, 3.5 and 600 after it. No key ever comes, so Run
  // returns false and "C" is never shown.
  for (const Case c : {Case{1, "A"}, Case{2.9, "A"}, Case{3.5, "AB"}, Case{600, "AB"}}) {
    HeadlessSession session(startClock);
    session.Wait(c.seconds).Capture();
    EXPECT_FALSE(session.Run(routine)) << c.seconds;
    ASSERT_EQ(session.Snapshots().size(), 1u) << c.seconds;
    // The added space makes sure that nothing follows: "A" alone would also match a row that
    // already reads "AB".
    const std::string shown = std::string(c.shown) + ' ';
    EXPECT_EQ(session.Snapshots()[0].Row(1).substr(0, shown.size()), shown)
        << c.seconds;
    EXPECT_NEAR(session.Snapshots()[0].clock, startClock + c.seconds, 1e-9);
  }
}

TEST(HeadlessSession, ADelayLastsItsTimeEvenWithKeysWaiting) {
  HeadlessSession session(startClock);
  // Queuing the keys returns from the host's Wait before the deadline, so Delay has to go on
  // waiting until its time is really up.
  session.Type("xyz").Wait(10);
  double delayEnded = 0;
  EXPECT_TRUE(session.Run([&] {
    Delay(4);
    delayEnded = ClockSeconds();
  }));
  // ClockSeconds is allowed two ticks of difference here, while the buffer test below reads
  // session.Clock() and expects the exact moment.
  EXPECT_NEAR(delayEnded, startClock + 4, 2 * secondsPerClockTick);
  EXPECT_EQ(KeysWaiting(), 3u);
}

TEST(HeadlessSession, KeysArriveInOrderAndTheRoutineEndsByItself) {
  HeadlessSession session(startClock);
  session.Type("a\r\x1b\b").Key("LEFT F1 enter");
  std::vector<std::string> keys;
  EXPECT_TRUE(session.Run([&] {
    for (int i = 0; i < 7; ++i) keys.push_back(WaitForKey());
  }));
  // A key without a character arrives as a zero byte and a code, 75 for LEFT and 59 for F1. The
  // braces build such two-character strings, where a plain literal would end at the zero. The name
  // "enter" in small letters gives the same key as a typed "\r".
  const std::vector<std::string> expected = {
      "a", "\r", "\x1b", "\b", std::string{'\0', 75}, std::string{'\0', 59}, "\r"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(session.Clock(), startClock);
}

TEST(HeadlessSession, KeysBeyondTheBufferWaitForRoomAndNoneIsLost) {
  std::string typed;
  // 44 keys more than the buffer holds. The running alphabet makes a missing or misplaced key show
  // in the comparison.
  for (std::size_t i = 0; i < keyBufferCapacity + 44; ++i) typed += static_cast<char>('a' + i % 26);
  struct Case {
    double delaySeconds;  // the program sits in a Delay first, its buffer filling up
  };
  // With the delay of 2 s, the first wait fills the buffer and returns without moving the clock.
  // The next finds no room and lets the time run to the deadline. The other keys go in once the
  // routine reads.
  for (const Case c : {Case{0}, Case{2}}) {
    HeadlessSession session(startClock);
    session.Type(typed);
    std::string read;
    double delayEnded = 0;
    EXPECT_TRUE(session.Run([&] {
      Delay(c.delaySeconds);
      delayEnded = session.Clock();
      while (read.size() < typed.size()) read += WaitForKey();
    })) << "the program still waited for keys after " << read.size();
    EXPECT_EQ(read, typed);
    EXPECT_EQ(delayEnded, startClock + c.delaySeconds);
  }
}

TEST(HeadlessSession, CapturesShowTheScreenAfterTheKeysBeforeThem) {
  HeadlessSession session(startClock);
  // Both keys are queued in one go, and the capture runs only when the routine waits again with
  // the buffer empty, so "ab" is on the screen by then. Capture(), "text" and "screen" each leave
  // a snapshot, which makes three.
  session.Type("ab").Capture().Script("# as a script\ntype c\ntext -\nwait 1\nscreen any.png\n");
  // The loop has no exit of its own: the script running out ends it, hence the false below.
  const bool ended = session.Run([] {
    for (;;) PrintText(WaitForKey());
  });
  EXPECT_FALSE(ended);
  ASSERT_EQ(session.Snapshots().size(), 3u);
  EXPECT_EQ(session.Snapshots()[0].Row(1).substr(0, 3), "ab ");
  EXPECT_EQ(session.Snapshots()[1].Row(1).substr(0, 4), "abc ");
  EXPECT_EQ(session.Snapshots()[2].clock, startClock + 1);
  EXPECT_EQ(session.Row(1).substr(0, 4), "abc ");
}

TEST(HeadlessSession, ReadsTheScreenAsTheRoutineLeftIt) {
  HeadlessSession session(startClock);
  ASSERT_TRUE(session.Run([] {
    // Columns 78 to 80 take the three letters, so the text ends in the last cell of the screen and
    // the row must not scroll away.
    MoveCursor(25, 78);
    PrintText("end");
  }));
  const std::string row = session.Row(25);
  EXPECT_EQ(row, std::string(77, ' ') + "end");
  const std::string grid = session.Grid();
  // 25 rows of 80 characters with a line break between rows and none after the last: 25 * 81 - 1 =
  // 2024. The first character that is not blank is the "e", three from the end, so the rest of the
  // grid is empty.
  EXPECT_EQ(grid.size(), 25u * 81 - 1);
  EXPECT_EQ(grid.substr(grid.size() - 80), row);
  EXPECT_EQ(grid.find_first_not_of(" \n"), grid.size() - 3);
  // The text cells are drawn into the picture, so some pixel of the last cell is lit.
  int lit = 0;
  for (int y = 24 * cellHeight; y < 25 * cellHeight; ++y)
    for (int x = 79 * cellWidth; x < 80 * cellWidth; ++x) lit += session.Pixel(x, y) != 0;
  EXPECT_GT(lit, 0);
  // Pixels count from zero and give -1 outside the picture. Rows of text count from one, so 0 and
  // 26 both throw.
  EXPECT_EQ(session.Pixel(-1, 0), -1);
  EXPECT_EQ(session.Pixel(0, screenHeight), -1);
  EXPECT_THROW(session.Row(0), std::out_of_range);
  EXPECT_THROW(session.Row(26), std::out_of_range);
}

TEST(HeadlessSession, RefusesABadScriptLineOrWait) {
  HeadlessSession session(startClock);
  // Caught by hand because the message is checked too: the line number counts within the text
  // handed over, and the bad name is quoted.
  try {
    session.Script("wait 1\nkey ENTR\n");
    ADD_FAILURE() << "a bad key name was taken";
  } catch (const std::invalid_argument& refused) {
    EXPECT_NE(std::string(refused.what()).find("script line 2: key: unknown key name 'ENTR'"),
              std::string::npos)
        << refused.what();
  }
  EXPECT_THROW(session.Key("NOKEY"), std::invalid_argument);
  EXPECT_THROW(session.Wait(-1), std::invalid_argument);
  // An endless wait could drive the clock to infinity. From then on each deadline would count as
  // passed, and no further command would run.
  EXPECT_THROW(session.Wait(INFINITY), std::invalid_argument);
}
