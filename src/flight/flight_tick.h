// The once-per-second dead-reckoning step of a run: where the aircraft is after it.
#pragma once

#include "exercise/scenario.h"

// The air of one step: the airspeed and the actual wind, at the slew ratio.
struct StepAir {
  float airspeed = 0;
  float windDirection = 0;
  float windSpeed = 0;
};

// One step, computed from the state before it; nothing is committed yet.
struct FlightStep {
  float radial = 0;          // the new position; the old one when the step was not flown
  float dme = 0;
  float barsSeparation = 0;  // between the bars as drawn before the step and the radial before it
  float hours = 0;           // the time flown: from timeBase to the clock reading
  bool flown = true;         // false when the step overflowed and the aircraft stays where it was
};

// Flies from flight.timeBase to the present clock reading (read once, here) on
// flight.heading through the given air.
FlightStep ComputeFlightStep(const FlightState& flight, const StepAir& air);

// Takes the step into the state: the position, the time base, and the bars as
// now drawn. The heading and course drawn are the caller's to take over.
void CommitFlightStep(const FlightStep& step, FlightState& flight);

// The smaller angle between the line of the captain's bars and the line of a radial,
// a direction and its reciprocal being the same line: 0 to 90 degrees.
float BarsBearingSeparation(float bars, float radial);

// A range that is not a finite number counts as beyond every limit.
constexpr float runRangeLimit = 450;
