// The page host: the browser's clock, the page's keys and the canvas.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/host.h"
#include "recording/replay_player.h"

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

  // For a replay: the page's keys go to the handler instead of the program (a
  // key it answers true for ends the wait), the student field is left alone,
  // and the player's bar is asked for at every wake-up and shown when it
  // changed. An empty handler gives the keys back to the program.
  void SendKeysTo(std::function<bool(const std::string& key)> handler);
  void ShowPlayerBar(std::function<PlayerBar()> bar);

 private:
  void ShowBar();

  // Hands the keys the page has queued to the console; true when there were any.
  bool TakePageKeys();
  void WaitOnPage(const WaitRequest& request);

  CanvasFrame frame_{};
  // What the page was last told the program waits for.
  KeysWanted keysShown_ = KeysWanted::None;
  bool keysTold_ = false;
  double lastYield_ = 0;
  std::function<bool(const std::string&)> keyHandler_;
  bool followStudentField_ = true;
  std::function<PlayerBar()> bar_;
  PlayerBar shownBar_;
  bool barShown_ = false;
};
