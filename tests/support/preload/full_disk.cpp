// A full disk for the tests: preloaded (LD_PRELOAD), write(2) to a regular
// file takes ZEK_FULL_DISK_BYTES bytes in all and no more; the write that
// reaches the end is cut short there, the ones after it fail with ENOSPC.
// Standard output, standard error and pipes are written as usual.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {
long long left = -1;
}  // namespace

extern "C" ssize_t write(int descriptor, const void* bytes, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  if (left < 0) {
    const char* budget = std::getenv("ZEK_FULL_DISK_BYTES");
    left = budget != nullptr ? std::atoll(budget) : (1LL << 62);
  }
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return real(descriptor, bytes, count);
  if (left == 0 && count > 0) {
    errno = ENOSPC;
    return -1;
  }
  if (static_cast<long long>(count) > left) count = static_cast<size_t>(left);
  const ssize_t wrote = real(descriptor, bytes, count);
  if (wrote > 0) left -= wrote;
  return wrote;
}
