// The console's own state, shared by its source files and by nothing else.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>

#include "console/console.h"
#include "console/host.h"

enum class TickState { Off, On, Stopped };

struct WorldWindow {
  bool set = false;
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  double xScale = 1, yScale = 1;  // pixels per world unit: 639 / width, 349 / height
};

struct ConsoleState {
  Host* host = nullptr;
  Screen screen;
  bool screenChanged = true;  // since the last Present
  std::uint64_t touches = 0;  // drawings and printings since the console started
  // The touch count just after the last fill whose fill and border colours differ,
  // and those colours: a fill seeded inside it with nothing drawn since is done.
  std::uint64_t lastFillTouches = ~std::uint64_t{0};
  int lastFillColour = -1, lastBorderColour = -1;

  int mode = 0;
  int cursorRow = 1;     // 1-based
  int cursorColumn = 1;  // 1-based; 81 means "wrap before the next character"
  int textColour = 7;

  WorldWindow window;
  double lastX = 0, lastY = 0;  // last graphics point, in the coordinates in use

  std::deque<std::string> keys;
  bool inputCursorShown = false;
  int inputCursorRow = 1, inputCursorColumn = 1;
  KeysWanted inputCursorKeys = KeysWanted::Number;  // what the open field takes

  std::function<void()> tickHandler;
  double tickInterval = 0;     // seconds
  double nextTickDue = 0;      // host seconds
  TickState tickState = TickState::Off;
  bool tickPending = false;    // fell due while stopped
  bool tickRunning = false;    // the handler is running: never nested

  std::mt19937 random{0};
  std::string commandLine;
};

// The one console; inline, for the drawing routines call it for every figure.
inline ConsoleState& Console() {
  static ConsoleState state;
  return state;
}

// All that ClearScreen does but blanking the picture: grid, cursor, last point.
void ClearScreenButPicture();

// Marks the screen changed; every drawing and printing routine calls it.
inline void TouchScreen() {
  ConsoleState& console = Console();
  console.screenChanged = true;
  ++console.touches;
}
