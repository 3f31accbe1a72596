// The desktop window, loaded from its module only when a window is to be opened.
#pragma once

#include <string>

// Load the window module (beside the executable, or in the installed module
// folder under the executable's parent) and run the whole program in a window
// (recorded into recordPath unless it is "") or play a recording there. They
// return the exit status; a module that cannot be found or loaded is refused
// with one line on standard error and status 2.
int RunWindowFromModule(bool fullscreen, const std::string& recordPath);
int ReplayInWindowFromModule(const std::string& recordingPath, bool fullscreen);
