// Finds one of zek's modules relative to the running executable and gives its entry points.
#include "hosts/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef ZEK_MODULE_DIR
#define ZEK_MODULE_DIR "lib/zek"
#endif

namespace {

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

}  // namespace

void* ZekModuleEntry(const ZekModule& module, const char* action, const char* entryPoint) {
  const std::string folder = ExecutableFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "zek: cannot %s: cannot find where zek itself is\n", action);
    return nullptr;
  }
  // The build tree keeps the module beside zek; an installation under PREFIX/lib/zek.
  const std::string slash = folder == "/" ? "" : "/";
  const std::string candidates[] = {
      folder + slash + module.file,
      folder + slash + "../" ZEK_MODULE_DIR "/" + module.file,
  };
  const std::string* found = nullptr;
  for (const std::string& candidate : candidates) {
    if (Exists(candidate)) {
      found = &candidate;
      break;
    }
  }
  if (found == nullptr) {
    std::fprintf(stderr, "zek: cannot %s: the %s %s is neither beside zek nor in ../%s%s\n", action, module.kind,
                 module.file, ZEK_MODULE_DIR, module.hint);
    return nullptr;
  }
  void* loaded = dlopen(found->c_str(), (module.bindNow ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
  if (loaded == nullptr) {
    std::fprintf(stderr, "zek: cannot %s: cannot load %s: %s\n", action, found->c_str(), dlerror());
    return nullptr;
  }
  // The module stays loaded to the end: its threads and exit handlers (SDL's, for one) live in it.
  void* entry = dlsym(loaded, entryPoint);
  if (entry == nullptr) std::fprintf(stderr, "zek: cannot %s: %s has no %s\n", action, found->c_str(), entryPoint);
  return entry;
}
