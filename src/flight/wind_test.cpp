// The actual wind drawn near the forecast and the random direction between two limits.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "console/console.h"
#include "flight/wind.h"

namespace {

// The largest float below 1, for the top end of a draw: floor(60 x r) then gives 59, where a draw
// of 1 would give 60.
const float justUnderOne = std::nextafter(1.0f, 0.0f);

// The override is shared by the whole process, so each test sets its own draws and the teardown
// removes them before the next test.
class WindDraw : public ::testing::Test {
 protected:
  void Draw(float r) {
    // Captured by value, because the function is called after Draw has returned.
    OverrideRandom([r] { return r; });
  }
  void TearDown() override { OverrideRandom({}); }
};

// Both ends are included. A range through north has to be merged from two calls, since a start
// above the end gives an empty set.
std::set<int> WholeRange(int from, int to) {
  std::set<int> values;
  for (int v = from; v <= to; ++v) values.insert(v);
  return values;
}

TEST_F(WindDraw, ActualDirectionEndsOfTheDraw) {
  struct {
    // Draws such as 20.5 / 60 sit mid-step, so rounding cannot tip the floor. From forecast 10,
    // step 20 gives exactly 0 and step 19 gives -1, which wraps to 359. From 350, step 40 gives
    // 360, which stays 360 because only values above it wrap; step 41 gives 361 and so 1.
    float forecast, r, actual;
  } const cases[] = {
      {10, 0, 340},          {10, justUnderOne, 39},  {10, 20.5f / 60, 0},  {10, 19.5f / 60, 359},
      {0, 0, 330},           {0, justUnderOne, 29},   {0, 30.5f / 60, 0},
      {350, 0, 320},         {350, justUnderOne, 19}, {350, 40.5f / 60, 360}, {350, 41.5f / 60, 1},
  };
  for (const auto& c : cases) {
    Draw(c.r);
    float actual = -1;
    PickActualWindDirection(c.forecast, actual);
    EXPECT_EQ(actual, c.actual) << "forecast " << c.forecast << ", r " << c.r;
  }
}

TEST_F(WindDraw, ActualDirectionTakesSixtyEquallyLikelyValues) {
  struct {
    float forecast;
    std::set<int> expected;
  } cases[] = {
      {10, WholeRange(340, 359)},
      {0, WholeRange(330, 359)},
      {350, WholeRange(320, 360)},
  };
  cases[0].expected.merge(WholeRange(0, 39));
  cases[1].expected.merge(WholeRange(0, 29));
  cases[2].expected.merge(WholeRange(1, 19));
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int k = 0; k < 60; ++k) {
      Draw((k + 0.5f) / 60);
      float actual = -1;
      PickActualWindDirection(c.forecast, actual);
      // Checked before the cast, which would cut off a fraction unseen.
      ASSERT_EQ(actual, std::floor(actual)) << "forecast " << c.forecast;
      seen.insert(static_cast<int>(actual));
    }
    EXPECT_EQ(seen, c.expected) << "forecast " << c.forecast;
  }
}

// Every whole forecast the editors accept: the lowest draw is the forecast plus
// floor(-0.15 x forecast), worked out in whole numbers.
TEST_F(WindDraw, ActualSpeedLowestDrawForEveryWholeForecast) {
  for (int forecast = 0; forecast <= 300; ++forecast) {
    // Adding 99 before dividing rounds 15 percent up, as the floor of a negative offset does: 65
    // gives 1074 / 100 = 10 and so 55, and 100 gives 1599 / 100 = 15 and so 85.
    const int lowest = forecast - (15 * forecast + 99) / 100;
    float actual = -1;
    Draw(0);
    PickActualWindSpeed(static_cast<float>(forecast), actual);
    EXPECT_EQ(actual, static_cast<float>(lowest)) << "forecast " << forecast;
  }
}

TEST_F(WindDraw, ActualSpeedEndsOfTheDraw) {
  struct {
    // For 15 the offset runs from -2.25 to just under 2.25, floored to -3 and 2. For 40 it stays
    // just under 6 at the top, so the highest is 45 and not 46.
    float forecast, lowest, highest;
  } const cases[] = {
      {15, 12, 17}, {20, 17, 22}, {40, 34, 45}, {65, 55, 74}, {0, 0, 0},
      {100, 85, 114}, {300, 255, 344},
  };
  for (const auto& c : cases) {
    float actual = -1;
    Draw(0);
    PickActualWindSpeed(c.forecast, actual);
    EXPECT_EQ(actual, c.lowest) << "forecast " << c.forecast;
    Draw(justUnderOne);
    PickActualWindSpeed(c.forecast, actual);
    EXPECT_EQ(actual, c.highest) << "forecast " << c.forecast;
    for (int k = 0; k <= 100; ++k) {
      // Dividing by 101 keeps the last draw below 1.
      Draw(k / 101.0f);
      PickActualWindSpeed(c.forecast, actual);
      EXPECT_GE(actual, c.lowest) << "forecast " << c.forecast << ", r " << k / 101.0f;
      EXPECT_LE(actual, c.highest) << "forecast " << c.forecast << ", r " << k / 101.0f;
      EXPECT_EQ(actual, std::floor(actual)) << "forecast " << c.forecast;
    }
  }
}

// One draw from the middle of each of 360 equal steps must give each degree once. The upper limit
// is never reached, so north comes out as 0 and not as 360.
TEST_F(WindDraw, DirectionBetweenZeroAndThreeSixtyIsAWholeNumberUpTo359) {
  std::set<int> seen;
  for (int k = 0; k < 360; ++k) {
    Draw((k + 0.5f) / 360);
    float result = -1;
    RandomDirectionBetween(0, 360, result);
    ASSERT_EQ(result, std::floor(result));
    seen.insert(static_cast<int>(result));
  }
  EXPECT_EQ(seen, WholeRange(0, 359));

  float result = -1;
  Draw(0);
  RandomDirectionBetween(0, 360, result);
  EXPECT_EQ(result, 0);
  Draw(justUnderOne);
  RandomDirectionBetween(0, 360, result);
  EXPECT_EQ(result, 359);
}

TEST_F(WindDraw, DirectionBetweenLimitsThatRunThroughNorth) {
  struct {
    // From 300 to 60 the lower limit becomes -60 and the span 120: a draw of 0 gives -60, shown as
    // 300, one half gives 0, and the top gives 59.
    float lower, upper, r, result;
  } const cases[] = {
      {300, 60, 0, 300}, {300, 60, justUnderOne, 59}, {300, 60, 0.5f, 0},
      {90, 180, 0, 90},  {90, 180, justUnderOne, 179},
  };
  for (const auto& c : cases) {
    Draw(c.r);
    float result = -1;
    RandomDirectionBetween(c.lower, c.upper, result);
    EXPECT_EQ(result, c.result) << c.lower << " to " << c.upper << ", r " << c.r;
  }
}

// With a seeded generator, an extra draw in one routine would shift the numbers that later
// routines get.
TEST_F(WindDraw, EachRoutineDrawsOneNumber) {
  int draws = 0;
  OverrideRandom([&draws] {
    ++draws;
    return 0.5f;
  });
  float value = 0;
  PickActualWindDirection(90, value);
  EXPECT_EQ(draws, 1);
  PickActualWindSpeed(30, value);
  EXPECT_EQ(draws, 2);
  RandomDirectionBetween(0, 360, value);
  EXPECT_EQ(draws, 3);
}

}  // namespace
