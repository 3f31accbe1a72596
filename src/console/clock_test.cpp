// The clock, Delay, the deferred tick and the random generator.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "console/console.h"
#include "console/console_state.h"
#include "support/fake_host.h"

namespace {

TEST_F(ConsoleTest, ClockSecondsCountsWholeClockTicks) {
  struct Case {
    double now;
    double expected;
  };
  // 0.05 s is 0.91 of a tick and reads 0; 0.06 s is 1.09 ticks and reads one. The last case lies
  // past 86400 and shows that the count does not start again at midnight.
  for (const Case& c : {Case{0, 0}, Case{0.05, 0}, Case{0.06, 0.0549255}, Case{1, 18 * 0.0549255},
                        Case{43200, 786520 * 0.0549255}, Case{90000.01, 1638585 * 0.0549255}}) {
    host.now = c.now;
    EXPECT_DOUBLE_EQ(ClockSeconds(), c.expected) << c.now;
  }
}

TEST_F(ConsoleTest, DelayWaitsItsSecondsAndKeepsKeysInOrder) {
  host.now = 100;
  // One key is waiting before the delay, two arrive during it, and the one at 107 lies beyond its
  // end at 103, so three are left to read.
  PushKey("a");
  host.TypeAt(101, "b");
  host.TypeAt(102, "c");
  host.TypeAt(107, "late");
  Delay(3);
  EXPECT_EQ(host.now, 103);
  EXPECT_EQ(KeysWaiting(), 3u);
  EXPECT_EQ(ReadKey(), "a");
  EXPECT_EQ(ReadKey(), "b");
  EXPECT_EQ(ReadKey(), "c");
}

TEST_F(ConsoleTest, DelayOfNothingOrNonsenseDoesNotWait) {
  for (double seconds : {0.0, -5.0, std::nan(""), static_cast<double>(INFINITY)}) Delay(seconds);
  // An empty list proves the host was not asked to wait at all, not merely that the wait was
  // short.
  EXPECT_TRUE(host.waits.empty());
}

TEST_F(ConsoleTest, TheTickRunsOncePerIntervalWhileOn) {
  std::vector<double> runs;
  InstallTick(1, [&] { runs.push_back(host.now); });
  Delay(2);
  EXPECT_TRUE(runs.empty());  // installing leaves the tick off
  // Turning the tick on from off counts the interval from now, second 2, not from InstallTick, so
  // the first run is at 3.
  TickOn();
  Delay(3.5);
  EXPECT_EQ(runs, (std::vector<double>{3, 4, 5}));
}

TEST_F(ConsoleTest, ATickDueWhileStoppedRunsOnceAtTickOn) {
  int ticks = 0;
  InstallTick(1, [&] { ++ticks; });
  TickOn();
  TickStop();
  Delay(5);
  EXPECT_EQ(ticks, 0);
  const std::size_t waits = host.waits.size();
  // The tick was due at 1 and the clock stands at 5. RunTick calls the handler once and moves the
  // due time five whole intervals on, to 6.
  TickOn();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(host.waits.size(), waits);  // it ran inside TickOn, not in a wait
  Delay(0.5);
  EXPECT_EQ(ticks, 1);  // no burst of the ticks missed: the next is a whole interval on
  Delay(0.6);
  EXPECT_EQ(ticks, 2);
}

TEST_F(ConsoleTest, TickOnWithNothingDueWhileStoppedRunsNothing) {
  int ticks = 0;
  InstallTick(1, [&] { ++ticks; });
  TickOn();
  TickStop();
  Delay(0.5);
  // Stopping keeps the due time at 1, so TickOn at 0.5 finds nothing to run and the tick still
  // comes at 1, within the next delay.
  TickOn();
  EXPECT_EQ(ticks, 0);
  Delay(0.6);
  EXPECT_EQ(ticks, 1);
}

TEST_F(ConsoleTest, TickOffForgetsATickDueMeanwhile) {
  int ticks = 0;
  InstallTick(1, [&] { ++ticks; });
  TickOn();
  TickStop();
  Delay(5);
  TickOff();
  // After TickOff the interval starts afresh at 5, so the tick is due at 6: not yet at 5.9, but
  // past at 6.1.
  TickOn();
  EXPECT_EQ(ticks, 0);
  Delay(0.9);
  EXPECT_EQ(ticks, 0);
  Delay(0.2);
  EXPECT_EQ(ticks, 1);
}

TEST_F(ConsoleTest, AHostThatOversleepsGetsOneTickNotABurst) {
  int ticks = 0;
  InstallTick(1, [&] { ++ticks; });
  TickOn();
  host.oversleep = 10.3;
  Delay(0.5);
  EXPECT_EQ(ticks, 1);
  host.oversleep = 0;
  Delay(0.65);  // now 10.95: the next tick keeps its whole seconds, due at 11
  EXPECT_EQ(ticks, 1);
  Delay(0.1);
  EXPECT_EQ(ticks, 2);
}

TEST_F(ConsoleTest, TheTickNeverRunsInsideItself) {
  int depth = 0, deepest = 0, ticks = 0;
  InstallTick(1, [&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    // What a printing routine does inside a tick: stop, print, start again; and
    // a stray wait, with the next tick long due.
    TickStop();
    PrintText("readout");
    // TickOn from stopped would normally run an overdue tick at once; the tickRunning flag holds
    // it back here.
    TickOn();
    // Moves the clock past the next due time, so a wait that ignored the flag would enter the
    // handler again and raise depth to 2.
    Delay(3);
    ReadKey();
    KeyWaiting();
    --depth;
  });
  TickOn();
  Delay(1.5);
  EXPECT_EQ(deepest, 1);
  // Only a lower bound, because the handler's own delay carries the clock past the end of the
  // outer one.
  EXPECT_GE(ticks, 1);
  EXPECT_FALSE(Console().tickRunning);
}

TEST_F(ConsoleTest, WaitsAskTheHostToReturnForTheTick) {
  host.now = 50;
  InstallTick(1, [] {});
  TickOn();
  host.TypeAt(50.25, "x");
  KeyWaiting();
  ASSERT_EQ(host.waits.size(), 1u);
  // The deadline is the tick's due time, 50 + 1, although the key comes sooner; the host returns
  // early for a key by itself.
  EXPECT_EQ(host.waits[0].deadline, 51);
  // Empties the buffer, so that the next KeyWaiting has to ask the host again.
  ReadKey();
  TickStop();
  // With the tick stopped the wait has no deadline, so a key must be on its way or the fake host
  // ends the program.
  host.TypeAt(60, "y");
  KeyWaiting();
  EXPECT_TRUE(std::isinf(host.waits.back().deadline));
}

TEST_F(ConsoleTest, AHostEndingTheProgramEndsTheWait) {
  EXPECT_THROW(WaitForKey(), ProgramEnded);  // the fake host has no key left to give
  EXPECT_THROW(EndProgram(), ProgramEnded);
}

std::vector<float> Draws(int count) {
  std::vector<float> draws;
  for (int i = 0; i < count; ++i) draws.push_back(Random());
  return draws;
}

TEST_F(ConsoleTest, TheSameSeedDealsTheSameNumbers) {
  Reseed(43200.5);
  const std::vector<float> first = Draws(50);
  // Moves the generator on, so the second Reseed has to restart it rather than find it where it
  // was.
  Draws(7);
  Reseed(43200.5);
  EXPECT_EQ(Draws(50), first);
  // A hundredth more makes the seed 4320051 instead of 4320050.
  Reseed(43200.51);
  EXPECT_NE(Draws(50), first);
  for (float r : first) {
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.0f);
  }
}

TEST_F(ConsoleTest, RandomIsTheTopOfAMersenneTwisterDrawSeededInHundredths) {
  // Every build and platform must deal the same exercise for the same clock.
  Reseed(432.1);
  std::mt19937 reference(43210);
  for (int i = 0; i < 20; ++i) {
    // Dropping 8 bits leaves 24, which a float holds exactly, so the quotient is exact and at most
    // 1 - 2^-24, never 1.
    const float expected = static_cast<float>(reference() >> 8) / 16777216.0f;
    ASSERT_EQ(Random(), expected) << i;
  }
}

TEST_F(ConsoleTest, SeedsOutsideThirtyTwoBitsStillGiveADefiniteSequence) {
  // Far beyond 64 bits, but still finite after the multiplication by 100, so the remainder modulo
  // 2^32 is well defined.
  Reseed(1e300);
  const std::vector<float> huge = Draws(5);
  Reseed(1e300);
  EXPECT_EQ(Draws(5), huge);
  Reseed(-1);  // -100 modulo 2^32
  std::mt19937 reference(4294967196u);
  EXPECT_EQ(Random(), static_cast<float>(reference() >> 8) / 16777216.0f);
  // A seed that is not finite is replaced by 0.
  Reseed(std::nan(""));
  for (float r : Draws(5)) EXPECT_TRUE(r >= 0.0f && r < 1.0f);
}

TEST_F(ConsoleTest, OverrideRandomSuppliesTheNumbersUntilCleared) {
  std::vector<float> supplied{0.25f, 0.75f, 1.5f, -1.0f};
  std::size_t next = 0;
  OverrideRandom([&] { return supplied[next++ % supplied.size()]; });
  EXPECT_EQ(Random(), 0.25f);
  EXPECT_EQ(Random(), 0.75f);
  // 1.5 becomes the largest float below 1, and -1 becomes 0.
  EXPECT_LT(Random(), 1.0f);   // kept inside [0, 1)
  EXPECT_EQ(Random(), 0.0f);
  // The override outlives StartConsole, so left in place it would feed later tests as well.
  OverrideRandom({});
  Reseed(7);
  std::mt19937 reference(700);
  EXPECT_EQ(Random(), static_cast<float>(reference() >> 8) / 16777216.0f);
}

}  // namespace
