// A run's graphics screen on a console of its own, with pixel helpers for the instrument's tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>

#include "console/console.h"
#include "console/host.h"

// Drawing never waits; a wait would mean a test went wrong, so it ends the program.
class StillHost : public Host {
 public:
  double Now() override { return 0; }
  void Wait(const WaitRequest&) override { throw ProgramEnded{}; }
  void Present(const Screen&) override {}
};

struct Picture {
  std::uint8_t pixels[screenHeight][screenWidth];
  bool operator==(const Picture& other) const {
    return std::memcmp(pixels, other.pixels, sizeof pixels) == 0;
  }
};

// The run's window: world (0, 0) is the centre of the instrument.
constexpr double windowLeft = -320, windowTop = 219, windowRight = 319, windowBottom = -218;

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartConsole(host_);
    SetScreenMode(9);
    SetWorldWindow(windowLeft, windowTop, windowRight, windowBottom);
  }

  static double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

  // Colour of the pixel a world point falls on; -1 off the screen.
  static int WorldPixel(double x, double y) {
    long column = 0, row = 0;
    if (!WorldToPixel(x, y, column, row)) return -1;
    return PixelAt(static_cast<int>(column), static_cast<int>(row));
  }
  // Radius r at screen angle s (degrees).
  static int PolarPixel(double r, double s) {
    return WorldPixel(r * std::cos(Radians(s)), r * std::sin(Radians(s)));
  }
  // Frame point (a, o) of a figure at screen angle s.
  static int FramePixel(double s, double a, double o) {
    const double c = std::cos(Radians(s)), n = std::sin(Radians(s));
    return WorldPixel(o * c + a * n, o * n - a * c);
  }

  // True when the pixel of a world point or one of its eight neighbours has the
  // colour: for points on slanted lines, which step between pixels.
  static bool NearWorldPixel(double x, double y, int colour) {
    long column = 0, row = 0;
    if (!WorldToPixel(x, y, column, row)) return false;
    for (long dr = -1; dr <= 1; ++dr) {
      for (long dc = -1; dc <= 1; ++dc) {
        const int c = static_cast<int>(column + dc), r = static_cast<int>(row + dr);
        if (PixelAt(c, r) == colour) return true;
      }
    }
    return false;
  }
  static bool NearFrame(double s, double a, double o, int colour) {
    const double c = std::cos(Radians(s)), n = std::sin(Radians(s));
    return NearWorldPixel(o * c + a * n, o * n - a * c, colour);
  }
  static bool NearPolarPixel(double r, double s, int colour) {
    return NearWorldPixel(r * std::cos(Radians(s)), r * std::sin(Radians(s)), colour);
  }

  // World centre of a pixel of the run's window.
  static double PixelX(int column) {
    return windowLeft + column * (windowRight - windowLeft) / (screenWidth - 1);
  }
  static double PixelY(int row) {
    return windowTop - row * (windowTop - windowBottom) / (screenHeight - 1);
  }

  static Picture TakePicture() {
    Picture picture;
    std::memcpy(picture.pixels, CurrentScreen().pixels, sizeof picture.pixels);
    return picture;
  }
  static long LitPixels() {
    long lit = 0;
    for (const auto& row : CurrentScreen().pixels) {
      for (std::uint8_t p : row) lit += p != 0;
    }
    return lit;
  }
  // The 80 characters of a text row (1-based), blanks for empty cells.
  static std::string Row(int row) {
    std::string text;
    for (char c : CurrentScreen().cells[row - 1]) text += c ? c : ' ';
    return text;
  }
  static std::string Cells(int row, int column, int count) {
    return Row(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count));
  }

 private:
  StillHost host_;
};
