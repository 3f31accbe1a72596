// The desktop window's host: the real clock, waiting on the window's events, and the picture in the window.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "hosts/sdl/picture_layout.h"
#include "hosts/sdl/window_settings.h"
#include "recording/replay_player.h"

// Seconds since the local midnight of the moment it was made, counted on from
// there by the monotonic clock: it never jumps with the wall clock and keeps
// counting past midnight.
class WindowClock {
 public:
  WindowClock();
  double Now() const;

 private:
  std::chrono::steady_clock::time_point start_;
  double startOfDay_;
};

// A replay's time bar below the picture (recording/replay_player.h).
using TimeBar = PlayerBar;
constexpr int timeBarHeight = 22;  // window pixels

// Draws into the window's own surface: only the rows that changed are drawn
// and sent to the display, so a blinking cursor or a ticking readout costs
// next to nothing.
class SdlHost : public Host {
 public:
  // The window stays the caller's; the host draws into its surface.
  // windowed: the window's size as it opens (before any full screen); by default
  // its size now.
  SdlHost(SDL_Window* window, ShownAspect aspect, WindowSize windowed = {});
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;
  ~SdlHost() override;

  double Now() override;
  void Wait(const WaitRequest& request) override;
  void Present(const Screen& screen) override;

  void ToggleFullScreen();
  // The window's last size out of full screen.
  WindowSize WindowedSize() const { return windowed_; }
  // Faults the window's new surface in on a thread of its own while the caller
  // goes on (showing the window waits for the display, with a window manager
  // for the manager); the first drawing waits until it is done.
  void FaultInSurfaceMeanwhile(SDL_Surface* surface);
  // The front end's fitting of the window to the window manager's frame, which
  // arrives some time after the window is shown, or never: asked after every
  // wake-up until it answers true. For the first second the host wakes often
  // enough to ask even when no event comes.
  void FitFrameWhenKnown(std::function<bool()> fit);
  // For a replay: every key goes to the handler instead of the program; a key
  // for which it answers true ends the wait under way. The handler may throw
  // ProgramEnded (ESC). An empty handler gives the keys back to the program.
  void SendKeysTo(std::function<bool(const std::string& key)> handler);
  // For a replay: the picture leaves timeBarHeight pixels at the foot of the
  // window to the bar, asked for at every wake-up and drawn when it changed.
  void ShowTimeBar(std::function<TimeBar()> bar);

 private:
  struct BlinkingCursor {
    bool requested = false;   // the console asked for it
    int row = 0, column = 0;  // 1-based cell
    bool lit = false;         // in the visible half of its blink
    double nextChange = 0;    // host seconds
  };

  void FollowCursorRequest(const WaitRequest& request, double now);
  void RestartBlink(double now);
  void MarkCursorRows(int cellRow);
  void HandleEvent(const SDL_Event& event, bool& keysPushed);
  void ComposeRow(int sourceRow, std::uint32_t* out) const;
  void Show();
  void DrawTimeBar(SDL_Surface* surface, bool whole, std::vector<SDL_Rect>& spans);

  SDL_Window* window_;
  ShownAspect aspect_;
  WindowClock clock_;
  std::thread faultingIn_;          // FaultInSurfaceMeanwhile's, until the first drawing
  WindowSize windowed_;
  std::function<bool()> fitFrame_;  // empty once the frame is fitted
  double fitFrameUntil_ = 0;        // host seconds: the short wake-ups end here

  std::uint8_t picture_[screenHeight][screenWidth] = {};  // as last presented
  bool rowStale_[screenHeight] = {};                      // source rows to draw again
  bool windowStale_ = true;    // new size or first showing: clear and draw everything
  bool exposed_ = false;       // the surface is right, the display must get it again
  int surfaceWidth_ = 0, surfaceHeight_ = 0;
  PictureLayout layout_;
  std::vector<ColumnTap> taps_;
  std::vector<std::uint32_t> rowPixels_;  // one target row, ARGB
  std::vector<std::uint8_t> rowInFormat_; // the same row in the surface's pixel format
  BlinkingCursor cursor_;
  int drawnCursorRow_ = 0;  // the cell row whose underline is drawn, 0 for none
  std::function<bool(const std::string&)> keyHandler_;
  std::function<TimeBar()> timeBar_;
  TimeBar drawnBar_;
  bool barDrawn_ = false;
};
