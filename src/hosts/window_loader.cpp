// Loads the window module and runs the program in it.
#include "hosts/window_loader.h"

#include "hosts/module_loader.h"

#ifndef ZEK_WINDOW_MODULE_NAME
#define ZEK_WINDOW_MODULE_NAME "zek-window.so"
#endif

namespace {

constexpr int cannotOpen = 2;
// The proportions cross as an int: 0 round instruments, 1 the classic 4:3.
using RunEntry = int (*)(bool, int, const char*);
using ReplayEntry = int (*)(const char*, bool, int, double, const char*);

int AspectNumber(ShownAspect aspect) { return aspect == ShownAspect::FourByThree ? 1 : 0; }

// Bound lazily: SDL brings some fifty libraries, and the window's first frame waits for them.
constexpr ZekModule windowModule{ZEK_WINDOW_MODULE_NAME, "window module",
                                 "; 'zek --help' shows how to run without a window", false};

void* WindowEntry(const char* entryPoint) { return ZekModuleEntry(windowModule, "open a window", entryPoint); }

}  // namespace

int RunWindowFromModule(bool fullscreen, ShownAspect aspect, const std::string& recordPath) {
  void* entry = WindowEntry("ZekRunWindow");
  if (entry == nullptr) return cannotOpen;
  return reinterpret_cast<RunEntry>(entry)(fullscreen, AspectNumber(aspect), recordPath.c_str());
}

int ReplayInWindowFromModule(const std::string& recordingPath, bool fullscreen, ShownAspect aspect, double takeOverAt,
                             const std::string& recordPath) {
  void* entry = WindowEntry("ZekReplayInWindow");
  if (entry == nullptr) return cannotOpen;
  return reinterpret_cast<ReplayEntry>(entry)(recordingPath.c_str(), fullscreen, AspectNumber(aspect), takeOverAt,
                                              recordPath.c_str());
}
