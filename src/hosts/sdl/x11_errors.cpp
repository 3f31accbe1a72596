// X11's error reports while the window runs: a window that went away is not fatal.
#include "hosts/sdl/x11_errors.h"

#ifdef ZEK_X11
#include <X11/Xlib.h>

namespace {

XErrorHandler xlibHandler = nullptr;

int IgnoreWindowsThatWentAway(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return xlibHandler != nullptr ? xlibHandler(display, error) : 0;
}

}  // namespace

void TolerateWindowsThatWentAway() {
  if (xlibHandler != nullptr) return;
  xlibHandler = XSetErrorHandler(IgnoreWindowsThatWentAway);
}

#else

void TolerateWindowsThatWentAway() {}

#endif
