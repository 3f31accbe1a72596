// The window module's entry points, looked up by name when the executable loads the module.
#include <string>

#include "hosts/sdl/sdl_front_end.h"

namespace {

// The proportions as the executable passes them: 1 the classic 4:3, else round instruments.
ShownAspect AspectOf(int number) { return number == 1 ? ShownAspect::FourByThree : ShownAspect::Round; }

}  // namespace

extern "C" __attribute__((visibility("default"))) int ZekRunWindow(bool fullscreen, int aspect,
                                                                   const char* recordPath) {
  return RunWindow(fullscreen, AspectOf(aspect), recordPath);
}

extern "C" __attribute__((visibility("default"))) int ZekReplayInWindow(const char* recordingPath,
                                                                        bool fullscreen, int aspect,
                                                                        double takeOverAt, const char* recordPath) {
  return ReplayInWindow(recordingPath, fullscreen, AspectOf(aspect), takeOverAt, recordPath);
}
