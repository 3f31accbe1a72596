// The page's test session: a key script on a virtual clock, captures kept by the page.
#pragma once

#include <string>

// Runs the whole program on the script with the headless front end's rules (a
// virtual clock, commands run when the program waits); screen captures keep
// the canvas, text captures the character grid, both handed to the page.
// Returns the exit status: 2 for a bad script, with the reason in error.
int RunTestSession(const std::string& script, double clockStart, std::string& error);
