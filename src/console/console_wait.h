// The console's own waiting and tick machinery, shared by its source files only.
#pragma once

#include <limits>

// Shows the screen if it changed, lets the host wait until a key arrives or the
// deadline passes (the next tick due is folded in while the tick is on), then
// runs the tick if it fell due. ProgramEnded from the host goes through.
void WaitForHost(double deadline = std::numeric_limits<double>::infinity());

// Runs the tick handler when the tick is on and due, or remembers one tick due
// while it is stopped. Never runs the handler inside itself.
void RunTickIfDue();

// The host the console talks to: the one given to StartConsole, or a stand-in
// whose clock only moves to the deadlines it is asked to wait for.
Host& ActiveHost();
