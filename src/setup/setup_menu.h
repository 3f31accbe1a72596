// The numbered setup menu and its dispatch.
#pragma once

#include "exercise/scenario.h"

void ShowSetupMenu(float& trueAirspeed, float& slewRatio, float& fixRadial, float& fixDme,
                   float& menuWindDirection, float& menuWindSpeed, float& startRadial,
                   float& startDme, float& initialHeading, float& courseSelect,
                   float& barsSetting, float& menuChoice);
// Shows the menu and runs the chosen editor until 12 (returns) or 99 (clears the
// screen and ends the program through EndProgram).
void RunSetupMenu(Scenario& scenario);
