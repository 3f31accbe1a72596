// The values of an exercise file turned into the Scenario of a run.
#include "flow/exercise_setup.h"

#include "console/console.h"
#include "exercise/session_inputs.h"
#include "flight/navigation.h"
#include "flight/wind.h"

namespace {

// Reseed takes a clock reading and keeps hundredths of it; a seed handed over
// in hundredths reaches the generator as the file wrote it.
constexpr double reseedScale = 100;

}  // namespace

bool ReadSessionExercise(Exercise& exercise, std::string& error) {
  error.clear();
  const SessionInputs& session = Session();
  if (session.exerciseName.empty() && session.exerciseText.empty()) return false;
  return ReadExercise(session.exerciseText, session.exerciseName, exercise, error);
}

void SetUpExercise(const Exercise& exercise, Scenario& scenario) {
  if (exercise.seed) {
    Reseed(static_cast<double>(*exercise.seed) / reseedScale);
  } else {
    Reseed(ClockSeconds());
  }
  scenario.trueAirspeed = exercise.trueAirspeed;
  scenario.slewRatio = exercise.slewRatio;
  scenario.fixRadial = exercise.fixRadial;
  scenario.fixDme = exercise.fixDme;
  scenario.startRadial = exercise.startRadial;
  scenario.startDme = exercise.startDme;

  scenario.forecastWindDirection = exercise.windDirection;
  scenario.menuWindDirection = exercise.windDirection;
  scenario.forecastWindSpeed = exercise.windSpeed;
  scenario.menuWindSpeed = exercise.windSpeed;
  if (exercise.actualWindGiven) {
    scenario.actualWindDirection = exercise.actualWindDirection;
    scenario.actualWindSpeed = exercise.actualWindSpeed;
  } else {
    PickActualWindDirection(scenario.forecastWindDirection, scenario.actualWindDirection);
    PickActualWindSpeed(scenario.forecastWindSpeed, scenario.actualWindSpeed);
  }

  switch (exercise.headingFrom) {
    case ExerciseHeading::Given:
      scenario.initialHeading = exercise.initialHeading;
      break;
    case ExerciseHeading::ToFix:
      // The forecast wind, as the heading editor's method 4: what a briefing gives.
      scenario.initialHeading = ComputeHeadingToFix(
          scenario.startRadial, scenario.startDme, scenario.fixRadial, scenario.fixDme,
          scenario.trueAirspeed, scenario.forecastWindDirection, scenario.forecastWindSpeed);
      break;
  }
  switch (exercise.courseFrom) {
    case ExerciseCourse::Given:
      scenario.courseSelect = exercise.courseSelect;
      break;
    case ExerciseCourse::Radial:
      scenario.courseSelect = scenario.fixRadial;
      break;
    case ExerciseCourse::Reciprocal:
      scenario.courseSelect = ReciprocalOfRadial(scenario.fixRadial);
      break;
  }
  scenario.barsSetting = exercise.barsSetting.value_or(scenario.initialHeading);
}
