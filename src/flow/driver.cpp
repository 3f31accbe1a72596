// The program's control flow: the title, the quick start or the instructions, then exercises until the student stops.
#include "flow/driver.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "console/console.h"
#include "flow/random_scenario.h"
#include "flow/run_watch.h"
#include "pages/pages.h"
#include "setup/setup_menu.h"

namespace {

bool IsQuickStart(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text == "Q";
}

}  // namespace

void RunProgram() {
  // The one exercise, run state and ground track of the program's whole life.
  Scenario scenario;
  FlightState flight;
  TrackLog log;

  WatchNewSession();
  ShowTitle();
  bool another = true;
  if (IsQuickStart(CommandLineText())) {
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
    NameNextRuns("random");
    ClearTrackLog(log, flight.trackCount);
    GenerateRandomScenario(scenario);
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
  } catch (const ProgramEnded&) {
  }
}
