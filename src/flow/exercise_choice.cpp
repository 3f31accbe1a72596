// Choosing one of a folder's exercises on a page before the session.
#include "flow/exercise_choice.h"

#include "console/console.h"
#include "exercise/session_inputs.h"
#include "pages/exercise_page.h"

// Keeps the one list of offered exercises, which the caller fills through this reference, and
// copies the student's pick into the session's inputs.
ExerciseChoices& OfferedExercises() {
  static ExerciseChoices offered;
  return offered;
}

bool ChooseExerciseBeforeSession(Host& host) {
  const ExerciseChoices& offered = OfferedExercises();
  if (offered.exercises.empty() || !Session().exerciseText.empty()) return true;
  // The titles keep the order of the exercises, so the chosen index fits both lists.
  std::vector<std::string> titles;
  for (const ExerciseChoice& choice : offered.exercises) titles.push_back(choice.title);
  StartConsole(host);
  std::size_t chosen = 0;
  try {
    chosen = ChooseFromExerciseList(offered.heading, titles);
  } catch (const ProgramEnded&) {
    return false;
  }
  // Reached only after a pick; an ended program leaves the session unchanged.
  Session().exerciseName = offered.exercises[chosen].name;
  Session().exerciseText = offered.exercises[chosen].text;
  return true;
}
