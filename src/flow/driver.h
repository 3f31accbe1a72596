// The program's control flow: title, exercises, runs, the end.
#pragma once

#include <string_view>

#include "flight/track_log.h"
#include "exercise/scenario.h"

class Host;

// True when the command-line text picks the quick start: q or Q alone, leading
// blanks aside. The front ends ask it too, to refuse an exercise given with it.
bool IsQuickStartText(std::string_view text);

// The whole program; returns (or throws ProgramEnded) only to end it.
void RunProgram();
// What every front end runs: a fresh console on its host (the command-line text
// is kept), then the whole program until it ends itself or the host ends it.
void RunProgramOn(Host& host);
// Before the session, in a front end that has no other place for them (the
// window): the choice among the exercises offered (flow/exercise_choice.h),
// then the session's exercise, its title and notes, on a page of its own
// until a key is pressed. Not part of the session: nothing of it is recorded.
// False when the host ended the program on it (the window closed); true at
// once when the session has no exercise.
bool ShowExerciseBeforeSession(Host& host);
void FlyRun(Scenario& scenario, FlightState& flight, TrackLog& log);
// True when the student wants another exercise.
bool EndRun(FlightState& flight, TrackLog& log);
void QuickStart(Scenario& scenario, FlightState& flight);
