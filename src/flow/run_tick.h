// The run's tick: each second the step is flown, drawn on the instrument, then taken into the state.
#pragma once

#include "exercise/scenario.h"

// The run's first step, which draws the whole instrument, with the course as set.
void FlyFirstStep(Scenario& scenario, FlightState& flight);

// The tick handler: one step with the live values, then rangeToFix.
void FlightTick(Scenario& scenario, FlightState& flight);
