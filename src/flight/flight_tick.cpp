// The once-per-second dead-reckoning step of a run.
#include "flight/flight_tick.h"

#include <cmath>
#include <limits>

#include "console/console.h"
#include "display/navigation_display.h"
#include "flight/navigation.h"

namespace {

constexpr float secondsPerHour = 3600;
constexpr float offTheNorthSouthLine = 0.00001f;  // keeps the arctangent from dividing by 0
// The range a tick reports when the true one is not a number: beyond every limit, so
// the run's end test ends the run.
constexpr float unmeasurableRange = std::numeric_limits<float>::max();

}  // namespace

float BarsBearingSeparation(float bars, float radial) {
  return std::fabs(Degrees(std::atan(std::tan(Radians(bars - radial)))));
}

bool AdvanceAircraft(float& lastDrawnHeading, float& heading, float airspeedNow, float& previousBars,
                     float& bars, float& lastDrawnCourse, float& course, float& radial, float& dme,
                     float& fixRadial, float& fixDme, float& timeBase, float& actualWindDirection,
                     float windSpeedNow, float& forecastWindDirection, float& forecastWindSpeed) {
  // The clock is read once, here; the clock does not restart at midnight, so a run
  // across it flies on normally.
  const float elapsedHours = (static_cast<float>(ClockSeconds()) - timeBase) / secondsPerHour;

  const PlanePoint present = PlanePosition(radial, dme);
  const float dx = elapsedHours * airspeedNow * std::cos(Radians(90 - heading)) +
                   elapsedHours * windSpeedNow * std::cos(Radians(270 - actualWindDirection));
  const float dy = elapsedHours * airspeedNow * std::sin(Radians(90 - heading)) +
                   elapsedHours * windSpeedNow * std::sin(Radians(270 - actualWindDirection));
  float x1 = dx + present.x;
  if (x1 == 0) x1 = offTheNorthSouthLine;
  const float y1 = dy + present.y;

  float newRadial = 90 - Degrees(std::atan(y1 / x1));
  if (x1 < 0) newRadial += 180;
  if (newRadial < 0) newRadial += 360;
  float newDme = std::sqrt(x1 * x1 + y1 * y1);
  float separation = BarsBearingSeparation(previousBars, radial);

  // A speed so large that the step overflows gives a position that is not a number.
  // The aircraft then stays where it last was, on the screen and in the state, so the
  // display, the track log and the readouts only ever see finite values; the caller
  // learns of it from the result and ends the run.
  const bool flown = std::isfinite(newRadial) && std::isfinite(newDme);
  if (!flown) {
    newRadial = radial;
    newDme = dme;
  }

  UpdateNavigationDisplay(heading, lastDrawnHeading, course, lastDrawnCourse, bars, previousBars,
                          radial, newRadial, newDme, separation, fixRadial, fixDme,
                          forecastWindDirection, forecastWindSpeed);

  lastDrawnCourse = course;
  dme = newDme;
  radial = newRadial;
  previousBars = bars;
  lastDrawnHeading = heading;
  timeBase = timeBase + secondsPerHour * elapsedHours;
  return flown;
}

void FlightTick(Scenario& scenario, FlightState& flight) {
  const float airspeedNow = scenario.trueAirspeed * scenario.slewRatio;
  const float windSpeedNow = scenario.actualWindSpeed * scenario.slewRatio;
  const bool flown =
      AdvanceAircraft(flight.previousHeading, flight.heading, airspeedNow, flight.previousBars,
                      flight.bars, flight.previousCourse, flight.course, flight.radial, flight.dme,
                      scenario.fixRadial, scenario.fixDme, flight.timeBase,
                      scenario.actualWindDirection, windSpeedNow, scenario.forecastWindDirection,
                      scenario.forecastWindSpeed);
  const float range =
      ComputeRangeToFix(flight.radial, flight.dme, scenario.fixRadial, scenario.fixDme);
  flight.rangeToFix = (flown && std::isfinite(range)) ? range : unmeasurableRange;
}
