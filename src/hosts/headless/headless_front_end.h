// The headless front end: a script, a virtual clock, PNG and text dumps.
#pragma once

#include <string>

#include "console/shown_picture.h"

// Runs the whole program on the script read from scriptPath ("-": standard input)
// with the virtual clock starting at clockStart; returns the exit status. With
// recordPath (not "") the session is recorded into that file as it goes. The
// script's picture command draws the screen at the given proportions.
int RunHeadless(const std::string& scriptPath, double clockStart, const std::string& recordPath = "",
                ShownAspect aspect = ShownAspect::Round);
