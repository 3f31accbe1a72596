// The limits of the setup values, shared by the setup editors and the exercise file reader.
#pragma once

#include <algorithm>

#include "console/rounding.h"

// True airspeed in knots. The digit field holds at most 999, so the editor
// tests only the floor; an exercise file is tested against both.
constexpr float lowestTrueAirspeed = 60;
constexpr float highestTrueAirspeed = 999;

constexpr float lowestSlewRatio = 0.1f;
constexpr float highestSlewRatio = 9.9f;

// Radials, wind directions, headings, courses and the captain's bars, degrees.
constexpr float lowestDirection = 0;
constexpr float highestDirection = 360;

// The DME of the fix and of the starting point, NM.
constexpr float lowestDme = 0;
constexpr float highestDme = 200;

// Wind speeds, knots.
constexpr float lowestWindSpeed = 0;
constexpr float highestWindSpeed = 300;
constexpr float forecastShareOfAirspeed = 0.75f;

// The most a forecast wind speed may be at an airspeed: room is left for the
// actual wind drawn near it.
inline float ForecastWindLimit(float trueAirspeed) {
  const auto limit = static_cast<float>(RoundHalfToEven(trueAirspeed * forecastShareOfAirspeed));
  return std::min(limit, highestWindSpeed);
}

// The most an actual wind speed may be at an airspeed: below the airspeed.
inline float ActualWindLimit(float trueAirspeed) { return std::min(trueAirspeed - 1, highestWindSpeed); }
