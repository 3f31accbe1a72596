// The desktop window, loaded from its module only when a window is to be opened.
#pragma once

#include <string>

#include "console/shown_picture.h"

// Load the window module (beside the executable, or in the installed module
// folder under the executable's parent) and run the whole program in a window
// (recorded into recordPath unless it is "") or play a recording there. They
// return the exit status; a module that cannot be found or loaded is refused
// with one line on standard error and status 2. The window shows the picture
// at the given proportions.
int RunWindowFromModule(bool fullscreen, ShownAspect aspect, const std::string& recordPath);
// takeOverAt: seconds of session time to take the replay over at, negative for
// none; recordPath: "" or where the taken-over session is recorded.
int ReplayInWindowFromModule(const std::string& recordingPath, bool fullscreen, ShownAspect aspect, double takeOverAt,
                             const std::string& recordPath);
