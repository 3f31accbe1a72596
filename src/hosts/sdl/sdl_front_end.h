// The desktop front end: the trainer in an SDL2 window.
#pragma once

#include "console/shown_picture.h"

// Opens the window, runs the whole program in it with the picture at the
// given proportions, returns the exit status.
int RunWindow(bool fullscreen, ShownAspect aspect);
