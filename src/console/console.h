// The console services: screen, text, keyboard, clock, tick and chance, the one door to the platform.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class Host;

// Palette numbers of the standard sixteen-colour palette.
enum Colour : int {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
};

constexpr int screenWidth = 640;
constexpr int screenHeight = 350;
constexpr int textRows = 25;
constexpr int textColumns = 80;
constexpr int cellWidth = 8;
constexpr int cellHeight = 14;
constexpr double clockTicksPerSecond = 18.2065;
constexpr double secondsPerClockTick = 0.0549255;
constexpr double defaultModeNineAspect = 0.73;
constexpr std::size_t keyBufferCapacity = 256;   // keys beyond this are dropped
constexpr std::size_t inputLineCapacity = 255;   // an InputLine answer is cut here

// What the console holds on screen: the picture and the character grid over it.
struct Screen {
  std::uint8_t pixels[screenHeight][screenWidth] = {};  // palette indices
  char cells[textRows][textColumns] = {};               // 0 for an empty cell
};

// RGB of palette colour n, as 0xRRGGBB.
std::uint32_t PaletteRgb(int colour);

// ---- Screen and text ----------------------------------------------------

void SetScreenMode(int mode);  // 0 text, 9 graphics
int ScreenMode();
void ClearScreen();
void SetTextColour(int foreground);
void MoveCursor(int row, int column);  // 1-based
int CursorRow();
int CursorColumn();
void PrintText(std::string_view text);
void PrintNumber(double value);
void NewLine();

// One value for a picture field: a number for # fields, a text for \ \ fields.
using FormatValue = std::variant<double, std::string>;

// The text a picture pattern makes of its values (one value per field, in order).
std::string FormatPicture(std::string_view pattern, const std::vector<FormatValue>& values);
void PrintFormatted(std::string_view pattern, const std::vector<FormatValue>& values);
// The text PrintNumber writes for a value: " 420 ", "-1.5 ".
std::string NumberText(double value);

// ---- Keyboard ---------------------------------------------------------------

// The next waiting key: one character, or character 0 plus a scan code for an
// extended key; "" at once when none is waiting. While the tick is on, an empty
// buffer lets the host sleep until the tick falls due or a key arrives.
std::string ReadKey();
// True when a key is waiting, without taking it. With none waiting it first lets
// the host wait for a key or for the next tick, whichever comes first.
bool KeyWaiting();
// Waits until a key is waiting (the tick runs meanwhile) and takes it.
std::string WaitForKey();

enum class QuestionMark { Hidden, Shown };
// Prints the prompt (and "? " when shown), reads a line with echo and BACKSPACE
// editing until ENTER, then moves to the next row. Returns the raw line typed.
std::string InputLine(std::string_view prompt, QuestionMark mark);
// The numeric value of an answer: the longest leading number after leading
// blanks, tabs and line feeds; 0 when none; never infinite.
float AnswerNumber(std::string_view answer);
// The text value of an answer: quoted up to the next quote, else up to the first comma.
std::string AnswerText(std::string_view answer);
float InputNumber(std::string_view prompt, QuestionMark mark);

// The command-line text, with leading blanks removed.
std::string CommandLineText();
void SetCommandLineText(std::string_view text);

// While a digit field waits for keys, the host shows a text cursor here.
void ShowInputCursor(int row, int column);
void HideInputCursor();

// ---- Graphics -----------------------------------------------------------------

void SetWorldWindow(double x1, double y1, double x2, double y2);
// The pixel a world point falls on (halves rounded to even). False when not finite
// or too far off for a long to hold.
bool WorldToPixel(double x, double y, long& column, long& row);
void DrawLine(double x1, double y1, double x2, double y2, int colour);
void DrawLineTo(double x2, double y2, int colour);  // from the last graphics point
// An arc of an ellipse; angles in radians counter-clockwise from east.
void DrawCircle(double x, double y, double radius, int colour, double startAngle, double endAngle,
                double aspect);
void DrawCircle(double x, double y, double radius, int colour);  // whole, default aspect
void SetPixel(double x, double y, int colour);
void FloodFill(double x, double y, int fillColour, int borderColour);
int PixelAt(int column, int row);  // palette index at a pixel, -1 off the screen

// The picture a cleared screen shows once drawBackground has drawn on it, kept for
// the next clear under the same mode and world window.
// The world window a kept picture was drawn under: set or not, and its bounds.
struct KeptWorldWindow {
  bool set = false;
  double bounds[4] = {};  // xMin, xMax, yMin, yMax
};

struct ScreenBackground {
  void (*drawnBy)() = nullptr;
  int mode = -1;
  KeptWorldWindow window;
  double lastX = 0, lastY = 0;
  // The picture's lit pixels (row · 640 + column) and their colours; a picture
  // mostly lit is kept whole instead.
  std::vector<std::int32_t> litPixels;
  std::vector<std::uint8_t> litColours;
  std::vector<std::uint8_t> wholePicture;
  bool kept = false;
};
// ClearScreen, then drawBackground; when the background was last drawn by the same
// routine under the same mode and world window, its picture is copied instead,
// with the last graphics point it left. The routine must draw with the graphics
// operations only, from what they read alone (a cleared screen, the mode and the
// window), so the copy is what it would draw again.
void ClearScreenToBackground(ScreenBackground& background, void (*drawBackground)());

// What a drawing of lines, points and arcs stored, kept so that drawing it again
// under the same world window costs only its stores: the pixels it left lit, each
// with the colour it left there (row · 640 + column, shifted left by four, or'd
// with the colour), and the last graphics point it left.
struct KeptDrawing {
  bool kept = false;
  KeptWorldWindow window;
  std::vector<std::uint32_t> stores;
  double lastX = 0, lastY = 0;
};
// Runs draw, or, when kept holds what it drew under the same world window, puts
// those pixels and that last point back instead. draw may use only DrawLine,
// SetPixel and DrawCircle, never colour 0 and never the last graphics point, so
// that what it stores is the same each time and depends on nothing on the screen.
void DrawKept(KeptDrawing& kept, const std::function<void()>& draw);

// ---- Clock, tick and chance -------------------------------------------------------

double ClockSeconds();  // seconds since midnight, in whole clock ticks
void Delay(double seconds);
void InstallTick(double intervalSeconds, std::function<void()> handler);
void TickOn();
void TickStop();
void TickOff();
float Random();  // 0 <= r < 1
void Reseed(double seed);
// Tests replace the generator with their own numbers; an empty function restores it.
void OverrideRandom(std::function<float()> source);

// ---- Program end and the host below -------------------------------------------------

// Thrown out of any console wait when the program must end at once (the window
// closed, an interrupt, a script that ran out or said quit) and by EndProgram.
struct ProgramEnded {
  // A replay's recording has run out before its end: the session went on past
  // what is known of it, so nothing was closed there.
  bool recordingRanOut = false;
};
[[noreturn]] void EndProgram();

// Puts a fresh console (mode 0, empty screen and buffer, tick off) on this host.
void StartConsole(Host& host);
Host& CurrentHost();
const Screen& CurrentScreen();
// Called by hosts: a key typed, in typing order. Dropped when the buffer is full.
void PushKey(std::string key);
// A recording host hears every key pushed, kept or dropped, before the buffer
// takes it; an empty function stops it. Nothing else changes with a listener.
void ListenToPushedKeys(std::function<void(const std::string&)> listener);
std::size_t KeysWaiting();
