// Finds the window module relative to the running executable and runs the program in it.
#include "hosts/window_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef ZEK_WINDOW_MODULE_NAME
#define ZEK_WINDOW_MODULE_NAME "zek-window.so"
#endif
#ifndef ZEK_WINDOW_MODULE_DIR
#define ZEK_WINDOW_MODULE_DIR "lib/zek"
#endif

namespace {

constexpr int cannotOpen = 2;
// The proportions cross as an int: 0 round instruments, 1 the classic 4:3.
using RunEntry = int (*)(bool, int, const char*);
using ReplayEntry = int (*)(const char*, bool, int, double, const char*);

int AspectNumber(ShownAspect aspect) { return aspect == ShownAspect::FourByThree ? 1 : 0; }

// The folder of the running executable, "" when the system does not say.
std::string ExecutableFolder() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return "";
  std::string whole(path.data(), static_cast<std::size_t>(length));
  const std::size_t slash = whole.rfind('/');
  return slash == std::string::npos ? std::string() : whole.substr(0, slash);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The entry point of that name in the window module, loaded on first use; null, with
// the problem told on standard error, when it cannot be had.
void* WindowEntry(const char* entryPoint) {
  const std::string folder = ExecutableFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "zek: cannot open a window: cannot find where zek itself is\n");
    return nullptr;
  }
  // The build tree keeps the module beside zek; an installation under PREFIX/lib/zek.
  const std::string slash = folder == "/" ? "" : "/";
  const std::string candidates[] = {
      folder + slash + ZEK_WINDOW_MODULE_NAME,
      folder + slash + "../" ZEK_WINDOW_MODULE_DIR "/" ZEK_WINDOW_MODULE_NAME,
  };
  const std::string* found = nullptr;
  for (const std::string& candidate : candidates) {
    if (Exists(candidate)) {
      found = &candidate;
      break;
    }
  }
  if (found == nullptr) {
    std::fprintf(stderr,
                 "zek: cannot open a window: the window module %s is neither beside zek nor in "
                 "../%s; 'zek --help' shows how to run without a window\n",
                 ZEK_WINDOW_MODULE_NAME, ZEK_WINDOW_MODULE_DIR);
    return nullptr;
  }
  void* module = dlopen(found->c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "zek: cannot open a window: cannot load %s: %s\n", found->c_str(),
                 dlerror());
    return nullptr;
  }
  // The module stays loaded to the end: SDL's threads and exit handlers live in it.
  void* entry = dlsym(module, entryPoint);
  if (entry == nullptr) {
    std::fprintf(stderr, "zek: cannot open a window: %s has no %s\n", found->c_str(), entryPoint);
  }
  return entry;
}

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
