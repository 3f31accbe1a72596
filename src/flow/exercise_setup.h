// Flying an exercise file: its values on the setup menu in place of a random exercise.
#pragma once

#include <string>

#include "exercise/exercise_file.h"
#include "exercise/scenario.h"

// The session's exercise (Session().exerciseText, named Session().exerciseName).
// False when the session has none; false with error set when its text is refused.
bool ReadSessionExercise(Exercise& exercise, std::string& error);

// Fills every Scenario value but menuChoice from the exercise, as
// GenerateRandomScenario would for a random one. The generator is seeded with
// the exercise's seed, or without one with the clock as for a random exercise,
// and then draws whatever of the actual wind the file leaves to chance:
// direction first, then speed. So every run of a seeded exercise, on any
// machine and at any time, gets the same actual wind.
void SetUpExercise(const Exercise& exercise, Scenario& scenario);
