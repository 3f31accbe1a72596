// The exercises of a folder to choose from before the session (zek --exercise DIR).
#pragma once

#include <string>
#include <vector>

class Host;

struct ExerciseChoice {
  std::string name;   // the file as found, as the session names its exercise
  std::string text;   // its TOML text, already read without fault
  std::string title;  // its title, as the list shows it
};

// What the front end offers; empty when the session was given no folder. The
// heading names the folder on the list page.
struct ExerciseChoices {
  std::string heading;
  std::vector<ExerciseChoice> exercises;
};
ExerciseChoices& OfferedExercises();

// With exercises offered and none in the session yet: the list on a page of
// its own; the one the student picks becomes the session's exercise
// (Session().exerciseName and exerciseText). Not part of the session: nothing
// of it is recorded. True at once with none offered; false when the host
// ended the program on the list (the window closed, the script ran out).
bool ChooseExerciseBeforeSession(Host& host);
