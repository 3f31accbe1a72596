// Range between two radial/DME points and the wind-corrected heading from one to the other.
#pragma once

float ComputeRangeToFix(float radialA, float dmeA, float radialB, float dmeB);
// The heading to fly, 0 <= heading < 360; never a value that is not a number.
float ComputeHeadingToFix(float fromRadial, float fromDme, float toRadial, float toDme,
                          float trueAirspeed, float windDirection, float windSpeed);

// The direction opposite a radial, as the course editor's reciprocal method
// gives it: radial - 180, plus 360 when that is negative (0 and 360 give 180).
float ReciprocalOfRadial(float radial);

// A radial/DME point in the flat plane of the station: x NM east, y NM north.
struct PlanePoint {
  float x = 0;
  float y = 0;
};
PlanePoint PlanePosition(float radial, float dme);

// Degrees to radians and back, with pi as 4 * atan(1).
float Radians(float degrees);
float Degrees(float radians);
