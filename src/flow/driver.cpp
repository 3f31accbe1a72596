// The program's control flow, from the title to the end of the program.
#include "flow/driver.h"

#include "pages/pages.h"

// For now the program shows the title and the instruction pages and ends; the
// exercise cycle (setup menu, run, report, another exercise) comes later.
void RunProgram() {
  ShowTitle();
  ShowInstructions();
}
