// The run's tick: each second the step is flown, drawn on the instrument, then taken into the state.
#include "flow/run_tick.h"

#include <cmath>
#include <limits>

#include "display/navigation_display.h"
#include "flight/flight_tick.h"
#include "flight/navigation.h"

namespace {

// The range a tick reports when the true one is not a number: beyond every limit, so
// the run's end test ends the run.
constexpr float unmeasurableRange = std::numeric_limits<float>::max();

// The instrument brought up to date from what it showed (drawnHeading, drawnCourse)
// to the step's new position, before the step is taken into the state.
void DrawFlightStep(const Scenario& scenario, const FlightState& flight, float drawnHeading, float course,
                    float drawnCourse, const FlightStep& step) {
  UpdateNavigationDisplay(flight.heading, drawnHeading, course, drawnCourse, flight.bars, flight.previousBars,
                          flight.radial, step.radial, step.dme, step.barsSeparation, scenario.fixRadial,
                          scenario.fixDme, scenario.forecastWindDirection, scenario.forecastWindSpeed);
}

}  // namespace

void FlyFirstStep(Scenario& scenario, FlightState& flight) {
  const StepAir air{scenario.trueAirspeed * scenario.slewRatio, scenario.actualWindDirection,
                    scenario.actualWindSpeed * scenario.slewRatio};
  const FlightStep step = ComputeFlightStep(flight, air);
  // A drawn heading that differs forces the whole instrument.
  DrawFlightStep(scenario, flight, flight.heading - 1, scenario.courseSelect, scenario.courseSelect, step);
  CommitFlightStep(step, flight);
}

void FlightTick(Scenario& scenario, FlightState& flight) {
  const StepAir air{scenario.trueAirspeed * scenario.slewRatio, scenario.actualWindDirection,
                    scenario.actualWindSpeed * scenario.slewRatio};
  const FlightStep step = ComputeFlightStep(flight, air);
  DrawFlightStep(scenario, flight, flight.previousHeading, flight.course, flight.previousCourse, step);
  CommitFlightStep(step, flight);
  flight.previousCourse = flight.course;
  flight.previousHeading = flight.heading;
  const float range = ComputeRangeToFix(flight.radial, flight.dme, scenario.fixRadial, scenario.fixDme);
  flight.rangeToFix = (step.flown && std::isfinite(range)) ? range : unmeasurableRange;
}
