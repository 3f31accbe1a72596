// The window manager's frame, asked for before the window is first shown so that it opens at its final size.
#include "hosts/sdl/x11_frame.h"

#ifdef ZEK_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr auto answerWait = std::chrono::milliseconds(200);
constexpr auto pollInterval = std::chrono::microseconds(500);

// Up to count 32-bit items of a window's property of a type (format 32 arrives
// as longs); none when the property is missing, of another type or the window gone.
std::vector<long> Property(Display* display, Window window, Atom property, Atom type, long count) {
  Atom actualType = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(display, window, property, 0, count, False, type, &actualType, &format, &items,
                         &after, &data) == Success &&
      data != nullptr && actualType == type && format == 32) {
    const long* longs = reinterpret_cast<long*>(data);
    values.assign(longs, longs + items);
  }
  if (data != nullptr) XFree(data);
  return values;
}

// The window a window property names (the window manager's _NET_SUPPORTING_WM_CHECK), or 0.
Window WindowProperty(Display* display, Window window, Atom property) {
  const std::vector<long> values = Property(display, window, property, XA_WINDOW, 1);
  return values.size() == 1 ? static_cast<Window>(values[0]) : 0;
}

bool Supports(Display* display, Window root, Atom feature) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  for (const long atom : Property(display, root, supported, XA_ATOM, 4096)) {
    if (static_cast<Atom>(atom) == feature) return true;
  }
  return false;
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
  const Window manager = WindowProperty(display, root, check);
  // The check window names itself when the window manager is alive; a stale
  // property left by one that ended does not.
  if (manager == 0 || WindowProperty(display, manager, check) != manager) {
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
  do {
    const std::vector<long> frame = Property(display, ours, extents, XA_CARDINAL, 4);
    if (frame.size() == 4) {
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
