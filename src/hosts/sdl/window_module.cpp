// The window module's entry points, looked up by name when the executable loads the module.
#include <string>

#include "hosts/sdl/sdl_front_end.h"

extern "C" __attribute__((visibility("default"))) int ZekRunWindow(bool fullscreen,
                                                                   const char* recordPath) {
  return RunWindow(fullscreen, recordPath);
}

extern "C" __attribute__((visibility("default"))) int ZekReplayInWindow(const char* recordingPath,
                                                                        bool fullscreen) {
  return ReplayInWindow(recordingPath, fullscreen);
}
