// The desktop front end: the trainer in an SDL2 window.
#pragma once

// Opens the window, runs the whole program in it, returns the exit status.
int RunWindow(bool fullscreen);
