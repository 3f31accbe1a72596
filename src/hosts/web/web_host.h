// The page host: the browser's clock, the page's keys and the canvas.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"
#include "console/host.h"

// The screen's palette indices as the canvas's RGBA bytes, row by row.
using CanvasFrame = std::array<std::uint8_t, screenWidth * screenHeight * 4>;
void ConvertToCanvasFrame(const Screen& screen, CanvasFrame& frame);

class WebHost : public Host {
 public:
  double Now() override;
  // Sleeps on the page (no busy loop) until a key or the deadline. A name
  // typed into the page's student field meanwhile is the session's student
  // from the end of the wait on (a recording writes the change down).
  void Wait(const WaitRequest& request) override;
  void Present(const Screen& screen) override;

 private:
  // Hands the keys the page has queued to the console; true when there were any.
  bool TakePageKeys();
  void WaitOnPage(const WaitRequest& request);

  CanvasFrame frame_{};
  // What the page was last told the program waits for.
  KeysWanted keysShown_ = KeysWanted::None;
  bool keysTold_ = false;
  double lastYield_ = 0;
};
