// The numbered setup menu and its dispatch.
#pragma once

#include "exercise/scenario.h"

// Shows the menu with the scenario's values and reads the number typed into
// scenario.menuChoice; nothing else of the scenario changes.
void ShowSetupMenu(Scenario& scenario);
// Shows the menu and runs the chosen editor until 12 (returns) or 99 (clears the
// screen and ends the program through EndProgram).
void RunSetupMenu(Scenario& scenario);
