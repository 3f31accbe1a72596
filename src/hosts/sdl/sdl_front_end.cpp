// The desktop front end: opens the ZEK window on the desktop and runs the whole program in it.
#include "hosts/sdl/sdl_front_end.h"

#include <SDL.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <optional>
#include <cstdio>
#include <thread>
#include <string>

#include "console/console.h"
#include "console/shown_text.h"
#include "flow/driver.h"
#include "recording/recording_host.h"
#include "recording/replay.h"
#include "recording/replay_player.h"
#include "hosts/sdl/picture_layout.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/window_settings.h"
#include "hosts/sdl/x11_errors.h"
#include "hosts/sdl/x11_frame.h"

namespace {

constexpr int failedToOpen = 2;

int CannotOpen() {
  // SDL may quote the display name it was given, which comes from the environment.
  std::fprintf(stderr, "zek: cannot open a window: %s\n", ShownText(SDL_GetError()).c_str());
  return failedToOpen;
}

// Without a display SDL falls back to drivers that draw into memory only: the
// program would then wait for keys in a window nobody can see, for ever. They
// are used only when asked for by name (SDL_VIDEODRIVER).
bool ShowsNothing(const char* driver) {
  if (driver == nullptr) return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != '\0') return false;
  return SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0;
}

// Everything SDL gave us, handed back in the right order however the program ends.
struct WindowResources {
  SDL_Window* window = nullptr;
  ~WindowResources() {
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

SDL_Rect UsableArea(int display) {
  SDL_Rect usable{0, 0, 640, 480};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 && SDL_GetDisplayBounds(display, &usable) != 0)
    usable = SDL_Rect{0, 0, 640, 480};
  return usable;
}

// The window of a size, centred on the usable area with its frame around it.
SDL_Rect PlaceOf(const SDL_Rect& usable, const FrameExtents& frame, WindowSize size) {
  return SDL_Rect{usable.x + (usable.w - size.width - frame.left - frame.right) / 2 + frame.left,
                  usable.y + (usable.h - size.height - frame.top - frame.bottom) / 2 + frame.top,
                  size.width, size.height};
}

// The window's size for a picture that opens at OpeningSize, with barHeight
// rows below it (a replay's time bar); a remembered size is the picture's alone.
WindowSize WindowOpening(const SDL_Rect& usable, const FrameExtents& frame, ShownAspect aspect,
                         std::optional<WindowSize> remembered, int barHeight) {
  if (remembered) remembered->height -= barHeight;
  WindowSize size = OpeningSize(usable.w, usable.h - barHeight, frame, aspect, remembered);
  size.height += barHeight;
  return size;
}

// Where a window manager does not tell its frame before the window is shown, it
// is known only once the window is up: the program starts at once, and the host
// asks this again as it waits until it answers true. When the framed window does
// not fit, it takes the largest size that does, centred.
bool FitFrameOnDisplay(SDL_Window* window, ShownAspect aspect, int barHeight) {
  FrameExtents frame;
  if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) return true;  // never known
  if (frame.top + frame.left + frame.bottom + frame.right <= 0) return false;
  const int display = SDL_GetWindowDisplayIndex(window);
  const SDL_Rect usable = UsableArea(display < 0 ? 0 : display);
  WindowSize size;
  SDL_GetWindowSize(window, &size.width, &size.height);
  const WindowSize fitting = WindowOpening(usable, frame, aspect, size, barHeight);
  if (fitting == size) return true;
  const SDL_Rect place = PlaceOf(usable, frame, fitting);
  SDL_SetWindowSize(window, place.w, place.h);
  SDL_SetWindowPosition(window, place.x, place.y);
  return true;
}

// The window at the size it opens at, and at the place that size takes. On X11
// the window manager is asked for its frame before the window is shown, so that
// the window is drawn first at the size it keeps.
struct Opening {
  bool frameKnown = false;
  WindowSize size;
};
Opening PlaceBeforeShowing(SDL_Window* window, const SDL_Rect& usable, ShownAspect aspect,
                           const std::optional<WindowSize>& remembered, int barHeight, WindowSize guess) {
  Opening opening;
  opening.size = guess;
  bool windowManagerRuns = true;
  FrameExtents frame;
  if (!AskFrameBeforeShowing(window, windowManagerRuns, frame.left, frame.right, frame.top, frame.bottom))
    return opening;
  opening.frameKnown = true;
  opening.size = WindowOpening(usable, frame, aspect, remembered, barHeight);
  const SDL_Rect place = PlaceOf(usable, frame, opening.size);
  if (!(opening.size == guess)) SDL_SetWindowSize(window, place.w, place.h);
  SDL_SetWindowPosition(window, place.x, place.y);
  return opening;
}

// The window's size and full-screen state, kept for the next session. A
// failure costs only that: the next window opens as a first one would.
void RememberWindow(const std::string& path, WindowSettings settings, ShownAspect aspect,
                    WindowSize windowed, bool fullscreen) {
  if (path.empty()) return;
  RememberedSize(settings, aspect) = windowed;
  settings.fullscreen = fullscreen;
  std::string error;
  if (!WriteWindowSettings(path, settings, error))
    std::fprintf(stderr, "zek: the window's size is not remembered: %s\n", ShownText(error).c_str());
}

// Ctrl+C in the terminal and SIGTERM end the program as closing the window
// does. The two signals are blocked in every thread but this one, which waits
// for them and posts a quit event: nothing runs inside a signal handler.
class SignalWatcher {
 public:
  SignalWatcher() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
    thread_ = std::thread([this] {
      int signal = 0;
      while (sigwait(&signals_, &signal) == 0 && !stopping_) {
        signalled_ = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    });
  }
  ~SignalWatcher() {
    stopping_ = true;
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  }
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

  // A signal came before the event queue could take its quit event.
  bool Signalled() const { return signalled_; }

 private:
  sigset_t signals_;
  sigset_t previousMask_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> signalled_{false};
  std::thread thread_;
};

// Opens the window and runs the session on its host; returns the exit status.
template <typename Session>
int InWindow(bool fullscreen, ShownAspect aspect, int barHeight, Session&& session) {
  SignalWatcher signals;  // first, so that every thread SDL starts blocks the signals too
  SDL_SetHint(SDL_HINT_APP_NAME, "ZEK");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The host draws only the rows that change, straight into the window's
  // surface; a renderer in between would redraw the whole window each time,
  // which costs a lot where OpenGL runs on the CPU.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Before SDL's video starts: SDL keeps the X error handler it finds and puts
  // it back as it ends, while its last requests (a wake-up sent to the window
  // just closed) may still answer with an error.
  TolerateWindowsThatWentAway();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const int status = CannotOpen();
    SDL_Quit();
    return status;
  }
  WindowResources sdl;
  if (ShowsNothing(SDL_GetCurrentVideoDriver())) {
    std::fprintf(stderr,
                 "zek: cannot open a window: no display found (is DISPLAY set?); "
                 "'zek --help' shows how to run without a window\n");
    return failedToOpen;
  }
  const std::string settingsPath = WindowSettingsPath();
  const WindowSettings settings = ReadWindowSettings(settingsPath);
  const std::optional<WindowSize> remembered = aspect == ShownAspect::FourByThree ? settings.fourByThree : settings.round;
  const bool startFull = fullscreen || settings.fullscreen;
  const SDL_Rect usable = UsableArea(0);
  const WindowSize guess = WindowOpening(usable, FrameExtents{}, aspect, remembered, barHeight);
  const SDL_Rect place = PlaceOf(usable, FrameExtents{}, guess);
  sdl.window = SDL_CreateWindow("ZEK", place.x, place.y, place.w, place.h,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (sdl.window == nullptr) return CannotOpen();
  // As small as the picture at its own width, and no smaller.
  SDL_SetWindowMinimumSize(sdl.window, screenWidth, ShownHeightAt(screenWidth, aspect) + barHeight);
  const Opening opening = PlaceBeforeShowing(sdl.window, usable, aspect, remembered, barHeight, guess);
  if (startFull) SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);

  SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
  if (surface == nullptr) return CannotOpen();
  SdlHost host(sdl.window, aspect, opening.size);
  host.FaultInSurfaceMeanwhile(surface);
  SDL_ShowWindow(sdl.window);
  if (startFull) SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();

  if (!startFull && !opening.frameKnown)
    host.FitFrameWhenKnown([window = sdl.window, aspect, barHeight] { return FitFrameOnDisplay(window, aspect, barHeight); });
  if (signals.Signalled()) return 0;
  const int status = session(host);
  const WindowSize windowed = host.WindowedSize();
  RememberWindow(settingsPath, settings, aspect, WindowSize{windowed.width, windowed.height - barHeight},
                 (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN) != 0);
  return status;
}

}  // namespace

int RunWindow(bool fullscreen, ShownAspect aspect, const std::string& recordPath) {
  RecordingFile recording;
  std::string error;
  if (!recordPath.empty() && !recording.Open(recordPath, error)) {
    std::fprintf(stderr, "zek: %s\n", error.c_str());
    return failedToOpen;
  }
  return InWindow(fullscreen, aspect, 0, [&](SdlHost& host) {
    if (!ShowExerciseBeforeSession(host)) {
      recording.RemoveIfEmpty();  // closed before the session: nothing to replay
      return 0;
    }
    if (recordPath.empty()) {
      RunProgramOn(host);
      return 0;
    }
    RunRecordedProgramOn(host, recording.Writer());
    if (!recording.WriteError().empty()) {
      std::fprintf(stderr, "zek: %s\n", recording.WriteError().c_str());
      return failedToOpen;
    }
    return 0;
  });
}

int ReplayInWindow(const std::string& recordingPath, bool fullscreen, ShownAspect aspect, double takeOverAt,
                   const std::string& recordPath) {
  Recording recording;
  std::string error;
  if (!ReadRecordingFile(recordingPath, recording, error)) {
    std::fprintf(stderr, "zek: %s\n", error.c_str());
    return failedToOpen;
  }
  RecordingFile newRecording;
  if (!recordPath.empty() && !newRecording.Open(recordPath, error)) {
    std::fprintf(stderr, "zek: %s\n", error.c_str());
    return failedToOpen;
  }
  const bool takesOverAtOnce = takeOverAt >= 0;
  // Where the runs are, for N and the bar: the recording replayed once at once.
  const SessionOutline outline = takesOverAtOnce ? SessionOutline{} : OutlineOf(recording);
  return InWindow(fullscreen, aspect, takesOverAtOnce ? 0 : timeBarHeight, [&](SdlHost& host) {
    ReplayOptions options;
    options.pace = &host;
    options.live = &host;
    std::optional<ReplayPlayer> player;
    if (takesOverAtOnce) {
      options.takeOverAt = recording.header.clockStart + takeOverAt;
    } else {
      player.emplace(outline, host.Now());
      options.player = &*player;
      host.SendKeysTo([&](const std::string& key) {
        const ReplayPlayer::Action action = player->Key(key, host.Now());
        if (action == ReplayPlayer::Action::End) throw ProgramEnded{};
        return action != ReplayPlayer::Action::None;
      });
      host.ShowTimeBar([&] { return player->Bar(host.Now()); });
    }
    // From the take-over on, the keys are the program's again.
    options.onTakeOver = [&](double) { host.SendKeysTo(nullptr); };
    if (!recordPath.empty()) options.record = [&](std::string_view line) { newRecording.Line(line); };
    const ReplayOutcome outcome = ReplayRecording(recording, recordingPath, options);
    if (!outcome.error.empty()) {
      std::fprintf(stderr, "zek: %s\n", outcome.error.c_str());
      return failedToOpen;
    }
    if (!outcome.stoppedEarly.empty()) std::fprintf(stderr, "zek: %s\n", outcome.stoppedEarly.c_str());
    if (!newRecording.WriteError().empty()) {
      std::fprintf(stderr, "zek: %s\n", newRecording.WriteError().c_str());
      return failedToOpen;
    }
    if (takesOverAtOnce && !outcome.takenOver) {
      std::fprintf(stderr,
                   "zek: recording %s ends at %.3f s of session time, before the moment of --take-over: there is "
                   "nothing to take over\n",
                   ShownText(recordingPath).c_str(), outcome.lastClock - recording.header.clockStart);
      return failedToOpen;
    }
    return 0;
  });
}
