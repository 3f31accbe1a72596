// The desktop front end: the trainer in an SDL2 window.
#pragma once

#include <string>

#include "console/shown_picture.h"

// Opens the window, runs the whole program in it with the picture at the
// given proportions, returns the exit status. With recordPath (not "") the
// session is recorded into that file as it goes.
int RunWindow(bool fullscreen, ShownAspect aspect, const std::string& recordPath = "");

// Plays a recording in the window with the player's keys (Space, + and -, the
// arrows, PgUp/PgDn, Home/End, N and Shift+N, T, ESC) and its time bar below
// the picture; ESC or closing the window ends it. T, or takeOverAt (seconds of
// session time, >= 0; negative for none: then the replay runs at once up to
// it), hands the session over to the window's keys. With recordPath (not "")
// the session, the part replayed and what followed, is recorded there as one.
// A refused recording is named on standard error with status 2 before any
// window opens.
int ReplayInWindow(const std::string& recordingPath, bool fullscreen, ShownAspect aspect, double takeOverAt = -1,
                   const std::string& recordPath = "");
