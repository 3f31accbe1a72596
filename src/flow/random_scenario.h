// The random fix-to-fix exercise and the start of a run.
#pragma once

#include "exercise/scenario.h"

// Fills every Scenario value but menuChoice with a new random exercise.
void GenerateRandomScenario(Scenario& scenario);
// Copies the setup values into the FlightState, then StartRunScreen.
void StartRun(const Scenario& scenario, FlightState& flight);
// The second half of StartRun: clear, graphics mode 9, the run's world window,
// timeBase from the clock. The quick start calls only this.
void StartRunScreen(FlightState& flight);
