// Printing on the run screen with the tick stopped, so a tick never moves the cursor mid-print.
#pragma once

#include "console/console.h"

// Used by every in-flight command that prints: a tick that falls due meanwhile
// runs right after, at TickOn.
template <typename Print>
void PrintWithTickStopped(Print print) {
  TickStop();
  print();
  TickOn();
}
