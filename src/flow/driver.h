// The program's control flow: title, exercises, runs, the end.
#pragma once

#include "display/track_log.h"
#include "flow/scenario.h"

// The whole program; returns (or throws ProgramEnded) only to end it.
void RunProgram();
void FlyRun(Scenario& scenario, FlightState& flight, TrackLog& log);
// True when the student wants another exercise.
bool EndRun(FlightState& flight, TrackLog& log);
void QuickStart(Scenario& scenario, FlightState& flight);
