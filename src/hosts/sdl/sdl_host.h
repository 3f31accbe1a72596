// The desktop window's host: the real clock, waiting on the window's events, and the picture in the window.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "hosts/sdl/picture_layout.h"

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

class SdlHost : public Host {
 public:
  // The window and renderer stay the caller's; the host draws into them.
  SdlHost(SDL_Window* window, SDL_Renderer* renderer);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  double Now() override;
  void Wait(const WaitRequest& request) override;
  void Present(const Screen& screen) override;

  void ToggleFullScreen();

 private:
  struct BlinkingCursor {
    bool requested = false;  // the console asked for it
    int row = 0, column = 0;  // 1-based cell
    bool lit = false;         // in the visible half of its blink
    double nextChange = 0;    // host seconds
  };

  void FollowCursorRequest(const WaitRequest& request, double now);
  void RestartBlink(double now);
  void HandleEvent(const SDL_Event& event, bool& keysPushed);
  void Relayout();
  void ComposeRows(int firstRow, int endRow);
  void ComposeCursorRows(int cursorRow);
  void Show();

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  WindowClock clock_;

  std::uint8_t picture_[screenHeight][screenWidth] = {};  // as last presented
  std::vector<std::uint32_t> scaled_;                     // the intermediate picture
  PictureLayout layout_;
  int maxTextureSide_ = 4096;
  BlinkingCursor cursor_;
  int drawnCursorRow_ = 0;  // the cell row whose underline is in scaled_, 0 for none
  bool pictureStale_ = true;  // scaled_ must be composed again
  bool cursorStale_ = false;  // only the cursor's rows must
  bool windowStale_ = true;   // the window must be drawn again
};
