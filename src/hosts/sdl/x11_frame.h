// The window manager's frame around a window not yet shown, asked of it on X11.
#pragma once

#include <SDL.h>


// Whether a window manager runs on the window's display at all (none: no frame).
// When it does, asks it what frame it will put around the window once shown
// (_NET_REQUEST_FRAME_EXTENTS), waiting up to a fifth of a second for the
// answer. False when the display is not X11, or the window manager does not
// answer: the frame is then known only once the window is shown.
// (Xlib's own names clash with the console's, so the frame comes as four numbers.)
bool AskFrameBeforeShowing(SDL_Window* window, bool& windowManagerRuns, int& left, int& right, int& top,
                           int& bottom);
