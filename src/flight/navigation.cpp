// The range between two radial/DME points and the wind-corrected heading from one to the other.
#include "flight/navigation.h"

#include <cmath>

namespace {

const float floatPi = 4 * std::atan(1.0f);
const float degreesToRadians = floatPi / 180;
const float radiansToDegrees = 180 / floatPi;

constexpr float smallestRange = 0.0000001f;     // coincident points are never exactly 0 apart
constexpr float smallestDifference = 0.0000001f;
constexpr float halfCircle = 180;
constexpr float circleDegrees = 360;

}  // namespace

float Radians(float degrees) { return degrees * degreesToRadians; }
float Degrees(float radians) { return radians * radiansToDegrees; }

float ReciprocalOfRadial(float radial) {
  const float reciprocal = radial - halfCircle;
  return reciprocal < 0 ? reciprocal + circleDegrees : reciprocal;
}

PlanePoint PlanePosition(float radial, float dme) {
  return {dme * std::cos(Radians(90 - radial)), dme * std::sin(Radians(90 - radial))};
}

float ComputeRangeToFix(float radialA, float dmeA, float radialB, float dmeB) {
  const float northA = dmeA * std::cos(Radians(radialA));
  const float eastA = dmeA * std::sin(Radians(radialA));
  const float northB = dmeB * std::cos(Radians(radialB));
  const float eastB = dmeB * std::sin(Radians(radialB));
  float dn = northB - northA;
  if (dn == 0) dn = smallestRange;
  const float de = eastB - eastA;
  return std::sqrt(dn * dn + de * de);
}

float ComputeHeadingToFix(float fromRadial, float fromDme, float toRadial, float toDme,
                          float trueAirspeed, float windDirection, float windSpeed) {
  const PlanePoint from = PlanePosition(fromRadial, fromDme);
  const PlanePoint to = PlanePosition(toRadial, toDme);
  float dx = to.x - from.x;
  if (dx == 0) dx = smallestDifference;
  const float dy = to.y - from.y;

  // Plane angle of the track, counter-clockwise from east.
  float track = Degrees(std::atan(dy / dx));
  if (dx < 0) track += 180;
  if (track < 0) track += 360;

  // Plane angle of the direction the wind blows towards.
  float windAngle = 270 - windDirection;
  if (windAngle < 0) windAngle += 360;
  const float crosswind = windSpeed * std::sin(Radians(windAngle - track));

  // The wind triangle. When the crosswind is at least the airspeed no heading holds the
  // track; the nose is then turned a full 90 degrees into the wind, the limit of the
  // formula as the crosswind grows to the airspeed.
  float correction = 0;
  if (std::fabs(crosswind) >= trueAirspeed || trueAirspeed == 0) {
    if (crosswind > 0) correction = -90;
    if (crosswind < 0) correction = 90;
  } else {
    const float ratio = crosswind / trueAirspeed;
    correction = Degrees(std::atan(-crosswind / (trueAirspeed * std::sqrt(1 - ratio * ratio))));
  }

  float heading = 90 - (correction + track);
  if (heading < 0) heading += 360;
  // A heading a rounding step below 0 comes out as 360 after the addition.
  if (heading >= 360) heading -= 360;
  // Only points so far out that their difference overflows get here; north is the answer
  // then, so every caller can print it.
  if (!std::isfinite(heading)) heading = 0;
  return heading;
}
