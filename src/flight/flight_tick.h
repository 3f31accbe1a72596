// The once-per-second dead-reckoning step of a run.
#pragma once

#include "exercise/scenario.h"

// Flies from timeBase to the present clock reading, hands old and new state to
// the navigation display, commits. Arguments in the order the run passes them.
// False when the step overflowed and the aircraft was left where it was.
bool AdvanceAircraft(float& lastDrawnHeading, float& heading, float airspeedNow, float& previousBars,
                     float& bars, float& lastDrawnCourse, float& course, float& radial, float& dme,
                     float& fixRadial, float& fixDme, float& timeBase, float& actualWindDirection,
                     float windSpeedNow, float& forecastWindDirection, float& forecastWindSpeed);

// The smaller angle between the line of the captain's bars and the line of a radial,
// a direction and its reciprocal being the same line: 0 to 90 degrees.
float BarsBearingSeparation(float bars, float radial);

// The tick handler: AdvanceAircraft with the live values, then rangeToFix.
void FlightTick(Scenario& scenario, FlightState& flight);

// A range that is not a finite number counts as beyond every limit.
constexpr float runRangeLimit = 450;
