// The program's control flow: title, exercises, runs, the end.
#pragma once

#include "display/track_log.h"
#include "exercise/scenario.h"

class Host;

// The whole program; returns (or throws ProgramEnded) only to end it.
void RunProgram();
// What every front end runs: a fresh console on its host (the command-line text
// is kept), then the whole program until it ends itself or the host ends it.
void RunProgramOn(Host& host);
void FlyRun(Scenario& scenario, FlightState& flight, TrackLog& log);
// True when the student wants another exercise.
bool EndRun(FlightState& flight, TrackLog& log);
void QuickStart(Scenario& scenario, FlightState& flight);
