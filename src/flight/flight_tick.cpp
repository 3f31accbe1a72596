// The once-per-second dead-reckoning step of a run.
#include "flight/flight_tick.h"

#include <cmath>

#include "console/console.h"
#include "flight/navigation.h"

namespace {

constexpr float secondsPerHour = 3600;
constexpr float offTheNorthSouthLine = 0.00001f;  // keeps the arctangent from dividing by 0

}  // namespace

float BarsBearingSeparation(float bars, float radial) {
  return std::fabs(Degrees(std::atan(std::tan(Radians(bars - radial)))));
}

FlightStep ComputeFlightStep(const FlightState& flight, const StepAir& air) {
  // The clock is read once, here; the clock does not restart at midnight, so a run
  // across it flies on normally.
  const float elapsedHours = (static_cast<float>(ClockSeconds()) - flight.timeBase) / secondsPerHour;

  const PlanePoint present = PlanePosition(flight.radial, flight.dme);
  const float dx = elapsedHours * air.airspeed * std::cos(Radians(90 - flight.heading)) +
                   elapsedHours * air.windSpeed * std::cos(Radians(270 - air.windDirection));
  const float dy = elapsedHours * air.airspeed * std::sin(Radians(90 - flight.heading)) +
                   elapsedHours * air.windSpeed * std::sin(Radians(270 - air.windDirection));
  float x1 = dx + present.x;
  if (x1 == 0) x1 = offTheNorthSouthLine;
  const float y1 = dy + present.y;

  FlightStep step;
  step.hours = elapsedHours;
  step.radial = 90 - Degrees(std::atan(y1 / x1));
  if (x1 < 0) step.radial += 180;
  if (step.radial < 0) step.radial += 360;
  step.dme = std::sqrt(x1 * x1 + y1 * y1);
  step.barsSeparation = BarsBearingSeparation(flight.previousBars, flight.radial);

  // A speed so large that the step overflows gives a position that is not a number.
  // The aircraft then stays where it last was, on the screen and in the state, so the
  // display, the track log and the readouts only ever see finite values; the caller
  // learns of it from the result and ends the run.
  step.flown = std::isfinite(step.radial) && std::isfinite(step.dme);
  if (!step.flown) {
    step.radial = flight.radial;
    step.dme = flight.dme;
  }
  return step;
}

void CommitFlightStep(const FlightStep& step, FlightState& flight) {
  flight.dme = step.dme;
  flight.radial = step.radial;
  flight.previousBars = flight.bars;
  flight.timeBase = flight.timeBase + secondsPerHour * step.hours;
}
