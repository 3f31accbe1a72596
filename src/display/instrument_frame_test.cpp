// The angles and point forms shared by the card and the pointers.
#include "display/instrument_frame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(InstrumentFrame, FramePointsTurnWithTheFigure) {
  struct FrameCase {
    double screenAngle, a, o, x, y;
  };
  const FrameCase cases[] = {
      {90, 3, 100, 3, 100},      // pointing up: across is to the right
      {0, 3, 100, 100, -3},      // pointing right: across is down
      {180, 3, 100, -100, 3},
      {-90, 3, 100, -3, -100},
      {450, -5, 20, -5, 20},     // angles are not reduced, only their sine and cosine count
      {45, 0, 10, 10 / std::sqrt(2.0), 10 / std::sqrt(2.0)},
  };
  for (const FrameCase& t : cases) {
    SCOPED_TRACE(t.screenAngle);
    const WorldPoint world = FrameToWorld(t.screenAngle, {t.a, t.o});
    EXPECT_NEAR(world.x, t.x, 1e-9);
    EXPECT_NEAR(world.y, t.y, 1e-9);
    // A polar point is the frame point on the figure's axis, turned by its offset.
    const WorldPoint polar = PolarPoint(t.screenAngle - 90, t.o, 90);
    const WorldPoint onAxis = FrameToWorld(t.screenAngle, {0, t.o});
    EXPECT_NEAR(polar.x, onAxis.x, 1e-9);
    EXPECT_NEAR(polar.y, onAxis.y, 1e-9);
  }
  EXPECT_EQ(ScreenAngle(45, 40), 95);
  EXPECT_EQ(ScreenAngle(0, 90), 0);
}

TEST(InstrumentFrame, CosineIsExactlyZeroAtRightAngles) {
  for (double degrees : {90.0, 270.0, -90.0, 450.0, -630.0, 810.0}) {
    EXPECT_EQ(CosineOfDegrees(degrees), 0) << degrees;
  }
  EXPECT_GT(CosineOfDegrees(89.999), 0);
  EXPECT_LT(CosineOfDegrees(90.001), 0);
  EXPECT_NEAR(CosineOfDegrees(60), 0.5, 1e-12);
  EXPECT_NEAR(CosineOfDegrees(180), -1, 1e-12);
  EXPECT_TRUE(std::isnan(CosineOfDegrees(NAN)));
  EXPECT_TRUE(std::isnan(CosineOfDegrees(INFINITY)));
}

}  // namespace
