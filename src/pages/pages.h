// The title screen and the four instruction pages.
#pragma once

void ShowTitle();
void ShowInstructions();
