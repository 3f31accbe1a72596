// The window manager's frame, asked for before the window is first shown so that it opens at its final size.
#include "hosts/sdl/x11_frame.h"

#ifdef ZEK_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

constexpr auto answerWait = std::chrono::milliseconds(200);
constexpr auto pollInterval = std::chrono::microseconds(500);

// The window named by a window property of the root (the window manager's own
// _NET_SUPPORTING_WM_CHECK), or 0.
Window RootWindowProperty(Display* display, Window root, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(display, root, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
    found = *reinterpret_cast<Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return found;
}

bool Supports(Display* display, Window root, Atom feature) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long k = 0; k < count && !found; ++k) found = atoms[k] == feature;
  }
  if (data != nullptr) XFree(data);
  return found;
}

// The four numbers of _NET_FRAME_EXTENTS on the window, once the window manager has set them.
bool ReadFrameExtents(Display* display, Window window, Atom extents, long (&frame)[4]) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && type == XA_CARDINAL && format == 32 && count == 4) {
    const long* values = reinterpret_cast<long*>(data);
    for (int k = 0; k < 4; ++k) frame[k] = values[k];
    found = true;
  }
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace

bool AskFrameBeforeShowing(SDL_Window* window, bool& windowManagerRuns, int& left, int& right, int& top,
                           int& bottom) {
  windowManagerRuns = true;
  left = right = top = bottom = 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const Window ours = info.info.x11.window;
  const Window root = DefaultRootWindow(display);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window manager = RootWindowProperty(display, root, check);
  // The check window names itself when the window manager is alive; a stale
  // property left by one that ended does not.
  if (manager == 0 || RootWindowProperty(display, manager, check) != manager) {
    windowManagerRuns = false;
    return true;
  }
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  if (!Supports(display, root, request)) return false;
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = ours;
  message.xclient.message_type = request;
  message.xclient.format = 32;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
  XFlush(display);
  const auto until = std::chrono::steady_clock::now() + answerWait;
  long frame[4] = {};
  do {
    if (ReadFrameExtents(display, ours, extents, frame)) {
      left = static_cast<int>(frame[0]);
      right = static_cast<int>(frame[1]);
      top = static_cast<int>(frame[2]);
      bottom = static_cast<int>(frame[3]);
      return true;
    }
    std::this_thread::sleep_for(pollInterval);
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

#else

bool AskFrameBeforeShowing(SDL_Window*, bool& windowManagerRuns, int& left, int& right, int& top,
                           int& bottom) {
  windowManagerRuns = true;
  left = right = top = bottom = 0;
  return false;
}

#endif
