// The desktop front end: the trainer in an SDL2 window.
#pragma once

#include <string>

#include "console/shown_picture.h"

// Opens the window, runs the whole program in it with the picture at the
// given proportions, returns the exit status. With recordPath (not "") the
// session is recorded into that file as it goes.
int RunWindow(bool fullscreen, ShownAspect aspect, const std::string& recordPath = "");

// Plays a recording in the window at its recorded pace; ESC or closing the
// window ends it, other keys do nothing. A refused recording is named on
// standard error with status 2 before any window opens.
int ReplayInWindow(const std::string& recordingPath, bool fullscreen, ShownAspect aspect);
