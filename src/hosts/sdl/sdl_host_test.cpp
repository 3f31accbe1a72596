// The window's host on SDL's display-less driver: the picture where it belongs, the cursor over it, and what ends a wait.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "hosts/sdl/picture_layout.h"
#include "hosts/sdl/sdl_host.h"

namespace {

// An SDL window in memory only, so the pixels the host drew can be read back
// from its surface.
class SdlHostTest : public testing::Test {
 protected:
  void Open(int width, int height, ShownAspect aspect = ShownAspect::Round) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("ZEK", 0, 0, width, height, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    host_ = std::make_unique<SdlHost>(window_, aspect);
    StartConsole(*host_);
    width_ = width;
    height_ = height;
  }

  void TearDown() override {
    host_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // A wait that only lets the host draw: the deadline has passed already.
  void Draw(bool cursor = false, int row = 1, int column = 1) {
    WaitRequest request;
    request.deadline = host_->Now();
    request.showCursor = cursor;
    request.cursorRow = row;
    request.cursorColumn = column;
    host_->Wait(request);
  }

  std::vector<std::uint32_t> ReadWindow() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    if (surface == nullptr) return pixels;
    EXPECT_EQ(surface->w, width_);
    EXPECT_EQ(SDL_ConvertPixels(width_, height_, surface->format->format, surface->pixels, surface->pitch,
                                SDL_PIXELFORMAT_RGB888, pixels.data(), width_ * 4),
              0)
        << SDL_GetError();
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
  }

  // The window pixel at the centre of a source pixel's share of the letterbox rectangle.
  std::uint32_t Sample(const std::vector<std::uint32_t>& pixels, const PictureLayout& layout, int column,
                       int row) const {
    const int x = layout.x + static_cast<int>((column + 0.5) * layout.width / screenWidth);
    const int y = layout.y + static_cast<int>((row + 0.5) * layout.height / screenHeight);
    return pixels[static_cast<std::size_t>(y) * width_ + x];
  }

  // Every pixel a different colour from its neighbours, so a shifted row or column shows.
  static std::unique_ptr<Screen> Pattern() {
    auto screen = std::make_unique<Screen>();
    for (int row = 0; row < screenHeight; ++row)
      for (int column = 0; column < screenWidth; ++column)
        screen->pixels[row][column] = static_cast<std::uint8_t>((row * 7 + column * 3 + row * column) % 16);
    return screen;
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<SdlHost> host_;
  int width_ = 0, height_ = 0;

  // At a whole multiple of the picture's width every source pixel shows
  // exactly, after every change, and the borders are black.
  void CheckWholeMultiple(ShownAspect aspect) {
  Open(1280, 1024, aspect);
  auto screen = Pattern();
  host_->Present(*screen);
  Draw();
  const std::vector<std::uint32_t> first = ReadWindow();
  const PictureLayout layout = FitPicture(1280, 1024, aspect);
  ASSERT_EQ(layout.height, ShownHeightAt(1280, aspect));
  int wrong = 0;
  for (int row = 0; row < screenHeight; ++row)
    for (int column = 0; column < screenWidth; ++column)
      if (Sample(first, layout, column, row) != PaletteRgb(screen->pixels[row][column])) ++wrong;
  EXPECT_EQ(wrong, 0);

  // The next picture differs in two rows only; those are drawn again, the rest stays.
  for (int column = 0; column < screenWidth; ++column) {
    screen->pixels[0][column] = static_cast<std::uint8_t>(15 - screen->pixels[0][column]);
    screen->pixels[200][column] = Yellow;
  }
  host_->Present(*screen);
  Draw();
  const std::vector<std::uint32_t> next = ReadWindow();
  wrong = 0;
  for (int row = 0; row < screenHeight; ++row)
    for (int column = 0; column < screenWidth; ++column)
      if (Sample(next, layout, column, row) != PaletteRgb(screen->pixels[row][column])) ++wrong;
  EXPECT_EQ(wrong, 0) << "after a change of two rows";

  const std::vector<std::uint32_t>& pixels = next;
  for (int x = 0; x < width_; ++x) {
    EXPECT_EQ(pixels[x], 0u) << "top border, x " << x;
    EXPECT_EQ(pixels[static_cast<std::size_t>(height_ - 1) * width_ + x], 0u) << "bottom border, x " << x;
  }
  }
};

TEST_F(SdlHostTest, WithRoundInstrumentsAtAWholeMultipleEveryPixelShows) { CheckWholeMultiple(ShownAspect::Round); }

TEST_F(SdlHostTest, At4To3AtAWholeMultipleEveryPixelShows) { CheckWholeMultiple(ShownAspect::FourByThree); }

// Between whole multiples the final step filters; whole character cells of
// one colour still show their colour at their centres.
TEST_F(SdlHostTest, AtAnOddSizeCellsKeepTheirColoursInTheCentredRectangle) {
  Open(1100, 700);
  auto screen = std::make_unique<Screen>();
  for (int row = 0; row < screenHeight; ++row)
    for (int column = 0; column < screenWidth; ++column)
      screen->pixels[row][column] = static_cast<std::uint8_t>((row / cellHeight + column / cellWidth) % 16);
  host_->Present(*screen);
  Draw();
  const std::vector<std::uint32_t> pixels = ReadWindow();
  const PictureLayout layout = FitPicture(1100, 700, ShownAspect::Round);
  ASSERT_EQ(layout.height, 700);
  ASSERT_GT(layout.x, 0);
  for (int cellRow = 0; cellRow < textRows; ++cellRow)
    for (int cellColumn = 0; cellColumn < textColumns; ++cellColumn) {
      const int row = cellRow * cellHeight + cellHeight / 2, column = cellColumn * cellWidth + cellWidth / 2;
      ASSERT_EQ(Sample(pixels, layout, column, row), PaletteRgb(screen->pixels[row][column]))
          << "cell " << cellRow << "," << cellColumn;
    }
  EXPECT_EQ(pixels[static_cast<std::size_t>(350) * width_ + layout.x / 2], 0u) << "left border";
}

TEST_F(SdlHostTest, CursorUnderlinesItsCellInTheWindowOnlyAndBlinks) {
  Open(1280, 960);
  const auto screen = std::make_unique<Screen>();  // all black
  host_->Present(*screen);
  const int row = 5, column = 10;
  const PictureLayout layout = FitPicture(1280, 960, ShownAspect::Round);
  const auto underlineShown = [&](const std::vector<std::uint32_t>& pixels) {
    int lit = 0, strayLit = 0;
    for (int y = 0; y < screenHeight; ++y)
      for (int x = 0; x < screenWidth; ++x) {
        const bool inUnderline = y >= (row - 1) * cellHeight + 11 && y <= (row - 1) * cellHeight + 12 &&
                                 x >= (column - 1) * cellWidth && x < column * cellWidth;
        const bool on = Sample(pixels, layout, x, y) == PaletteRgb(LightGrey);
        if (on && inUnderline) ++lit;
        if (on && !inUnderline) ++strayLit;
      }
    EXPECT_EQ(strayLit, 0);
    return lit;
  };

  Draw(true, row, column);
  EXPECT_EQ(underlineShown(ReadWindow()), 2 * cellWidth) << "lit when the field opens";
  for (int y = 0; y < screenHeight; ++y)
    for (int x = 0; x < screenWidth; ++x) ASSERT_EQ(CurrentScreen().pixels[y][x], 0) << "console's screen touched";

  // Half a second on it goes dark; the host wakes for it by itself.
  WaitRequest request;
  request.showCursor = true;
  request.cursorRow = row;
  request.cursorColumn = column;
  request.deadline = host_->Now() + 0.6;
  host_->Wait(request);
  EXPECT_EQ(underlineShown(ReadWindow()), 0) << "dark in the second half-second";

  Draw(false);
  EXPECT_EQ(underlineShown(ReadWindow()), 0) << "gone when the field closes";
}

TEST_F(SdlHostTest, WaitEndsAtItsDeadlineOrAtAKeyAndAQuitEndsTheProgram) {
  Open(640, 480);
  const double start = host_->Now();
  WaitRequest request;
  request.deadline = start + 0.2;
  host_->Wait(request);
  EXPECT_GE(host_->Now(), request.deadline);
  EXPECT_EQ(KeysWaiting(), 0u);

  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::strcpy(typed.text.text, "7");
  ASSERT_EQ(SDL_PushEvent(&typed), 1);
  SDL_Event up{};
  up.type = SDL_KEYDOWN;
  up.key.keysym.sym = SDLK_UP;
  up.key.keysym.scancode = SDL_SCANCODE_UP;
  ASSERT_EQ(SDL_PushEvent(&up), 1);
  request.deadline = std::numeric_limits<double>::infinity();
  host_->Wait(request);  // returns for the keys, however long the deadline
  EXPECT_EQ(ReadKey(), "7");
  EXPECT_EQ(ReadKey(), std::string({'\0', 72}));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_THROW(host_->Wait(request), ProgramEnded);
}

TEST(SdlWindowClock, CountsFromTheTimeOfDayAndNeverGoesBack) {
  const WindowClock clock;
  const double first = clock.Now();
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 86400.0);
  double previous = first;
  for (int i = 0; i < 1000; ++i) {
    const double now = clock.Now();
    ASSERT_GE(now, previous);
    previous = now;
  }
}

// The clock starts at the time of day on the wall clock of the student's own
// time zone, not of Greenwich.
TEST(SdlWindowClock, StartsAtTheLocalTimeOfDay) {
  const char* const saved = std::getenv("TZ");
  const std::string savedZone = saved != nullptr ? saved : "";
  struct Zone {
    const char* tz;
    double offsetSeconds;  // local time minus UTC
  };
  const std::vector<Zone> zones = {{"UTC0", 0}, {"EAST-5", 5 * 3600}, {"WEST+3:30", -3.5 * 3600}};
  for (const Zone& zone : zones) {
    setenv("TZ", zone.tz, 1);
    tzset();
    const double utc =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const WindowClock clock;
    const double expected = std::fmod(std::fmod(utc + zone.offsetSeconds, 86400) + 86400, 86400);
    const double apart = std::fabs(clock.Now() - expected);
    EXPECT_LT(std::min(apart, 86400 - apart), 1.0) << zone.tz << ": clock " << clock.Now();
  }
  if (saved != nullptr) {
    setenv("TZ", savedZone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
