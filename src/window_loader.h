// The desktop window, loaded from its module only when a window is to be opened.
#pragma once

// Loads the window module (beside the executable, or in the installed module
// folder under the executable's parent) and runs the whole program in a window.
// Returns the exit status; a module that cannot be found or loaded is refused
// with one line on standard error and status 2.
int RunWindowFromModule(bool fullscreen);
