// The window module's one entry point, looked up by name when the executable loads the module.
#include "hosts/sdl/sdl_front_end.h"

extern "C" __attribute__((visibility("default"))) int ZekRunWindow(bool fullscreen) {
  return RunWindow(fullscreen);
}
