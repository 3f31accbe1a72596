// The range between two points and the wind-corrected heading to the fix.
#include <gtest/gtest.h>

#include <cmath>

#include "flight/navigation.h"

namespace {

// The smaller difference between two directions, so 359.999 and 0 count as close.
float AngleBetween(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  // Folds the difference into 0 to 180: 350 and 10 differ by 340, which becomes 20.
  return d > 180 ? 360 - d : d;
}

// Shared by the worked cases and the strong crosswind cases; the last member is the expected
// heading.
struct HeadingCase {
  const char* what;
  float fromRadial, fromDme, toRadial, toDme, airspeed, windDirection, windSpeed;
  float heading;
};

// With wind from 270 at 20 and airspeed 200, the northbound track has plane angle 90 and the
// crosswind is -20. The correction is the arcsine of 0.1, 5.74 degrees, and 90 - (5.74 + 90) =
// -5.74 becomes 354.26. For equal points the replaced dx points east, hence 90.
TEST(ComputeHeadingToFix, WorkedCases) {
  const HeadingCase cases[] = {
      {"north to the station, no wind", 180, 10, 0, 0, 200, 0, 0, 0},
      {"north to the station, wind from 270", 180, 10, 0, 0, 200, 270, 20, 354.26f},
      {"east to west across the station, wind from 360", 90, 10, 270, 10, 420, 360, 60, 278.21f},
      {"a long leg, no wind", 45, 100, 200, 20, 420, 0, 0, 220.91f},
      {"a long leg, wind from 300", 45, 100, 200, 20, 420, 300, 50, 227.62f},
      {"to the same point", 45, 10, 45, 10, 420, 0, 0, 90},
      {"from the station out along radial 000, a rounding step past north", 0, 0, 0, 10, 420, 0, 0, 0},
      {"south to the station, wind from 90", 0, 10, 0, 0, 300, 90, 30, 180 - 5.74f},
  };
  for (const HeadingCase& c : cases) {
    const float heading = ComputeHeadingToFix(c.fromRadial, c.fromDme, c.toRadial, c.toDme,
                                              c.airspeed, c.windDirection, c.windSpeed);
    EXPECT_LT(AngleBetween(heading, c.heading), 0.01f) << c.what << ": got " << heading;
    // Checked apart from the angle, because AngleBetween would take 360 for 0.
    EXPECT_GE(heading, 0) << c.what;
    EXPECT_LT(heading, 360) << c.what;
  }
}

// Only the ratio of crosswind to airspeed enters the correction, so multiplying both by 3 must
// leave the heading alone.
TEST(ComputeHeadingToFix, AirspeedAndWindScaledTogetherGiveTheSameHeading) {
  const float once = ComputeHeadingToFix(45, 100, 200, 20, 420, 300, 50);
  const float thrice = ComputeHeadingToFix(45, 100, 200, 20, 1260, 300, 150);
  EXPECT_NEAR(once, thrice, 0.001f);
}

// No heading holds the track when the crosswind is at least the airspeed: the nose
// goes 90 degrees into the wind, never a value that is not a number.
TEST(ComputeHeadingToFix, CrosswindAtLeastTheAirspeedTurnsFullyIntoTheWind) {
  // Northbound with 150 knots from 270 the crosswind is -150, so the correction is 90 and 90 - (90
  // + 90) = -90 becomes 270. With neither airspeed nor wind the correction stays 0 and the heading
  // is the track.
  const HeadingCase cases[] = {
      {"northbound, wind from the west stronger than the airspeed", 180, 10, 0, 0, 100, 270, 150, 270},
      {"northbound, wind from the east stronger than the airspeed", 180, 10, 0, 0, 100, 90, 150, 90},
      {"southbound, wind from the east equal to the airspeed", 0, 10, 0, 0, 150, 90, 150, 90},
      {"northbound, no airspeed, wind from the west", 180, 10, 0, 0, 0, 270, 20, 270},
      {"northbound, no airspeed and no wind", 180, 10, 0, 0, 0, 270, 0, 0},
      {"eastbound, no airspeed, no wind", 270, 10, 90, 10, 0, 0, 0, 90},
  };
  for (const HeadingCase& c : cases) {
    const float heading = ComputeHeadingToFix(c.fromRadial, c.fromDme, c.toRadial, c.toDme,
                                              c.airspeed, c.windDirection, c.windSpeed);
    ASSERT_TRUE(std::isfinite(heading)) << c.what;
    // The tolerance is wider than in the worked cases: where wind and airspeed are equal, rounding
    // can put the crosswind just below the limit, and so near 90 degrees the formula turns that
    // into a few hundredths of a degree.
    EXPECT_LT(AngleBetween(heading, c.heading), 0.05f) << c.what << ": got " << heading;
    EXPECT_GE(heading, 0) << c.what;
    EXPECT_LT(heading, 360) << c.what;
  }
}

TEST(ComputeHeadingToFix, TheCorrectionGrowsSmoothlyUpToTheLimit) {
  // Northbound with a wind from the west: the nose turns left of north as the wind grows.
  float last = 360;
  // The values close in on the airspeed of 100 and pass it: 99.99 still gives about 270.8, while
  // 100 and 130 both give 270. That is why an equal heading is allowed below.
  for (float windSpeed : {20.0f, 50.0f, 90.0f, 99.0f, 99.99f, 100.0f, 130.0f}) {
    float heading = ComputeHeadingToFix(180, 10, 0, 0, 100, 270, windSpeed);
    ASSERT_TRUE(std::isfinite(heading)) << windSpeed;
    EXPECT_LE(heading, last) << "wind " << windSpeed;
    EXPECT_GE(heading, 270 - 0.001f) << "wind " << windSpeed;
    last = heading;
  }
}

TEST(ComputeRangeToFix, DistancesBetweenPoints) {
  struct {
    const char* what;
    float radialA, dmeA, radialB, dmeB, range;
  } const cases[] = {
      {"across the station east to west", 90, 10, 270, 10, 20},
      {"north and east at 10", 0, 10, 90, 10, 14.142136f},
      {"along one radial", 200, 5, 200, 25, 20},
      {"from the station", 0, 0, 135, 30, 30},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ComputeRangeToFix(c.radialA, c.dmeA, c.radialB, c.dmeB), c.range, 1e-4f) << c.what;
    // Swapping the points only changes the signs of the differences, which squaring removes.
    EXPECT_NEAR(ComputeRangeToFix(c.radialB, c.dmeB, c.radialA, c.dmeA), c.range, 1e-4f)
        << c.what << ", the other way";
  }
}

TEST(ComputeRangeToFix, EqualPointsAreNeverExactlyZeroApart) {
  // A north difference of exactly 0 is replaced by 0.0000001, and with no east difference that is
  // the whole range.
  EXPECT_FLOAT_EQ(ComputeRangeToFix(45, 10, 45, 10), 0.0000001f);
  EXPECT_FLOAT_EQ(ComputeRangeToFix(0, 0, 0, 0), 0.0000001f);
  // Equal north components with different east ones are the plain distance.
  EXPECT_NEAR(ComputeRangeToFix(90, 10, 270, 10), 20, 1e-5f);
}

}  // namespace
