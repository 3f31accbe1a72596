// The console's state, its start on a host, and text printed into the grid and the picture.
#include "console/console.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "console/console_state.h"
#include "console/console_wait.h"
#include "console/font.h"

namespace {

// Stands in for a host before StartConsole: time moves only to the deadlines it
// is asked to wait for, and a wait that only a key could end ends the program,
// because no key can ever come.
class NullHost : public Host {
 public:
  double Now() override { return now_; }
  void Wait(const WaitRequest& request) override {
    if (!std::isfinite(request.deadline)) throw ProgramEnded{};
    now_ = std::max(now_, request.deadline);
  }
  void Present(const Screen&) override {}

 private:
  double now_ = 0;
};

NullHost nullHost;

const std::uint32_t paletteRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Draws one character into its 8x14 cell, replacing the whole cell: the glyph in
// the text colour on colour 0. A character without a glyph is a blank cell.
void DrawCell(int row, int column, char character) {
  ConsoleState& c = Console();
  const int code = static_cast<unsigned char>(character);
  const std::uint8_t* glyph = nullptr;
  if (code >= fontFirstCharacter && code <= fontLastCharacter) glyph = fontGlyphs[code - fontFirstCharacter];
  const std::uint8_t colour = static_cast<std::uint8_t>(c.textColour & 15);
  const int top = (row - 1) * cellHeight;
  const int left = (column - 1) * cellWidth;
  // Each line of the glyph spread to eight bytes, one per pixel, all of the colour
  // where a bit is set.
  static const auto spread = [] {
    std::array<std::uint64_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits) {
      std::uint8_t bytes[cellWidth];
      for (int bit = 0; bit < cellWidth; ++bit) bytes[bit] = (bits & (0x80 >> bit)) ? 0xFF : 0;
      std::memcpy(&table[static_cast<std::size_t>(bits)], bytes, sizeof bytes);
    }
    return table;
  }();
  const std::uint64_t colours = 0x0101010101010101ull * colour;
  for (int line = 0; line < cellHeight; ++line) {
    const std::uint8_t bits = glyph ? glyph[line] : 0;
    const std::uint64_t row = spread[bits] & colours;
    std::memcpy(&c.screen.pixels[top + line][left], &row, sizeof row);
  }
}

// Moves grid and picture up one text row and clears the bottom row.
void ScrollUp() {
  Screen& s = Console().screen;
  std::memmove(&s.cells[0][0], &s.cells[1][0], sizeof(s.cells[0]) * (textRows - 1));
  std::memset(&s.cells[textRows - 1][0], 0, sizeof(s.cells[0]));
  std::memmove(&s.pixels[0][0], &s.pixels[cellHeight][0], sizeof(s.pixels[0]) * (screenHeight - cellHeight));
  std::memset(&s.pixels[screenHeight - cellHeight][0], 0, sizeof(s.pixels[0]) * cellHeight);
  TouchScreen();
}

// Column 1 of the next row, scrolling when the cursor is on the last row.
void AdvanceRow() {
  ConsoleState& c = Console();
  c.cursorColumn = 1;
  if (c.cursorRow >= textRows) {
    ScrollUp();
    c.cursorRow = textRows;
  } else {
    ++c.cursorRow;
  }
}

}  // namespace

Host& ActiveHost() {
  Host* host = Console().host;
  return host ? *host : nullHost;
}

void StartConsole(Host& host) {
  ConsoleState& c = Console();
  std::string commandLine = std::move(c.commandLine);
  c.~ConsoleState();
  new (&c) ConsoleState();
  c.commandLine = std::move(commandLine);
  c.host = &host;
  SetScreenMode(0);
}

Host& CurrentHost() { return ActiveHost(); }

const Screen& CurrentScreen() { return Console().screen; }

std::uint32_t PaletteRgb(int colour) { return paletteRgb[colour & 15]; }

void SetScreenMode(int mode) {
  if (mode != 0 && mode != 9) return;  // only the two modes the trainer knows
  ConsoleState& c = Console();
  c.mode = mode;
  c.window = WorldWindow{};
  c.textColour = LightGrey;
  ClearScreen();
}

int ScreenMode() { return Console().mode; }

void ClearScreen() {
  std::memset(&Console().screen.pixels[0][0], 0, sizeof(Console().screen.pixels));
  ClearScreenButPicture();
}

void ClearScreenButPicture() {
  ConsoleState& c = Console();
  std::memset(&c.screen.cells[0][0], 0, sizeof(c.screen.cells));
  c.cursorRow = 1;
  c.cursorColumn = 1;
  if (c.mode == 9) {
    if (c.window.set) {
      c.lastX = (c.window.xMin + c.window.xMax) / 2;
      c.lastY = (c.window.yMin + c.window.yMax) / 2;
    } else {
      c.lastX = screenWidth / 2;
      c.lastY = screenHeight / 2;
    }
  }
  TouchScreen();
}

void SetTextColour(int foreground) { Console().textColour = foreground & 15; }

void MoveCursor(int row, int column) {
  ConsoleState& c = Console();
  c.cursorRow = std::clamp(row, 1, textRows);
  c.cursorColumn = std::clamp(column, 1, textColumns);
}

int CursorRow() { return Console().cursorRow; }

int CursorColumn() { return std::min(Console().cursorColumn, textColumns); }

void PrintText(std::string_view text) {
  ConsoleState& c = Console();
  for (char character : text) {
    if (c.cursorColumn > textColumns) AdvanceRow();
    const int code = static_cast<unsigned char>(character);
    const char shown = (code >= fontFirstCharacter && code <= fontLastCharacter) ? character : ' ';
    c.screen.cells[c.cursorRow - 1][c.cursorColumn - 1] = shown;
    DrawCell(c.cursorRow, c.cursorColumn, shown);
    ++c.cursorColumn;
  }
  if (!text.empty()) TouchScreen();
}

void NewLine() {
  AdvanceRow();
  TouchScreen();
}

std::string CommandLineText() { return Console().commandLine; }

void SetCommandLineText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  Console().commandLine = first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

void ShowInputCursor(int row, int column) {
  ConsoleState& c = Console();
  c.inputCursorShown = true;
  c.inputCursorKeys = KeysWanted::Number;  // digit fields; a line of input says otherwise
  c.inputCursorRow = std::clamp(row, 1, textRows);
  c.inputCursorColumn = std::clamp(column, 1, textColumns);
}

void HideInputCursor() { Console().inputCursorShown = false; }

void EndProgram() { throw ProgramEnded{}; }
