// The program's control flow: the title, the quick start or the instructions, then exercises until the student stops.
#include "flow/driver.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "console/console.h"
#include "flow/exercise_choice.h"
#include "flow/exercise_setup.h"
#include "flow/random_scenario.h"
#include "flow/run_watch.h"
#include "pages/exercise_page.h"
#include "pages/pages.h"
#include "setup/setup_menu.h"

bool IsQuickStartText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  std::string word(first == std::string_view::npos ? std::string_view() : text.substr(first));
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return word == "Q";
}

void RunProgram() {
  // The one exercise, run state and ground track of the program's whole life.
  Scenario scenario;
  FlightState flight;
  TrackLog log;

  // An exercise given to the session takes the place of every random one. Its
  // front end has refused a bad one before the start, so a refused text here
  // (a recording altered since) ends the program before anything is flown.
  Exercise exercise;
  std::string exerciseError;
  const bool flyExercise = ReadSessionExercise(exercise, exerciseError);
  if (!exerciseError.empty()) return;

  WatchNewSession();
  ShowTitle();
  bool another = true;
  if (!flyExercise && IsQuickStartText(CommandLineText())) {
    NameNextRuns("quick start");
    QuickStart(scenario, flight);
    StartRunScreen(flight);
    SetTrackFix(scenario.fixRadial, scenario.fixDme, log);
    FlyRun(scenario, flight, log);
    another = EndRun(flight, log);
  } else {
    ShowInstructions();
  }
  while (another) {
    if (flyExercise) NameNextRuns(exercise.title, exercise.passNm);
    else NameNextRuns("random");
    ClearTrackLog(log, flight.trackCount);
    if (flyExercise) {
      SetUpExercise(exercise, scenario);
    } else {
      GenerateRandomScenario(scenario);
    }
    scenario.menuChoice = 0;
    RunSetupMenu(scenario);
    StartRun(scenario, flight);
    SetTrackFix(scenario.fixRadial, scenario.fixDme, log);
    FlyRun(scenario, flight, log);
    another = EndRun(flight, log);
  }
  ClearScreen();
}

void RunProgramOn(Host& host) {
  StartConsole(host);
  try {
    RunProgram();
  } catch (const ProgramEnded& ended) {
    if (!ended.recordingRanOut) WatchProgramClosed();
  }
}

bool ShowExerciseBeforeSession(Host& host) {
  if (!ChooseExerciseBeforeSession(host)) return false;
  Exercise exercise;
  std::string error;
  if (!ReadSessionExercise(exercise, error)) return true;
  StartConsole(host);
  try {
    ShowExercisePage(exercise.title, exercise.notes);
  } catch (const ProgramEnded&) {
    return false;
  }
  return true;
}
