// The desktop window's host: sleeps in the window's event wait, shows the picture letterboxed and blinks the input cursor.
#include "hosts/sdl/sdl_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include "console/font.h"
#include "hosts/sdl/key_translation.h"

namespace {

constexpr double blinkHalfPeriod = 0.5;  // seconds the cursor is lit, then dark
constexpr int cursorColour = LightGrey;
constexpr int cursorFirstLine = 11;      // the underline's lines within the 14-line cell
constexpr int cursorLastLine = 12;
constexpr double longestSleep = 3600;    // seconds; a farther deadline is slept towards in steps
constexpr double frameWatchSeconds = 1;  // how long the host wakes often for the window's frame
constexpr double frameWatchSleep = 0.02; // seconds between wake-ups meanwhile

double LocalTimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t whole = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  if (localtime_r(&whole, &local) == nullptr) return 0;
  const double fraction =
      std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(whole)).count();
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
  return std::clamp(seconds, 0.0, 86399.999);
}

std::uint32_t Argb(int colour) { return 0xFF000000u | PaletteRgb(colour); }

// A new window surface is drawn in full at once. Its memory, shared with the X
// server, is otherwise faulted in a page at a time as the drawing first touches
// it (a thousand faults for a large window); asking for all of it in one call
// costs a fraction of that. Where the system cannot, the pages come one by one.
void FaultInAtOnce(SDL_Surface* surface) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(surface->pixels);
  const std::uintptr_t end = start + static_cast<std::uintptr_t>(surface->pitch) * surface->h;
  const std::uintptr_t first = start & ~(page - 1);
  madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)surface;
#endif
}

}  // namespace

WindowClock::WindowClock() : start_(std::chrono::steady_clock::now()), startOfDay_(LocalTimeOfDay()) {}

double WindowClock::Now() const {
  return startOfDay_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

SdlHost::SdlHost(SDL_Window* window, ShownAspect aspect, WindowSize windowed)
    : window_(window), aspect_(aspect), windowed_(windowed) {
  if (windowed_.width <= 0 || windowed_.height <= 0) SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

SdlHost::~SdlHost() {
  if (faultingIn_.joinable()) faultingIn_.join();
}

void SdlHost::FaultInSurfaceMeanwhile(SDL_Surface* surface) {
  if (faultingIn_.joinable()) faultingIn_.join();
  try {
    faultingIn_ = std::thread([surface] { FaultInAtOnce(surface); });
  } catch (const std::system_error&) {
    // No thread to be had: the first drawing faults the surface in itself.
  }
}

double SdlHost::Now() { return clock_.Now(); }

void SdlHost::Present(const Screen& screen) {
  for (int row = 0; row < screenHeight; ++row) {
    if (std::memcmp(picture_[row], screen.pixels[row], screenWidth) == 0) continue;
    std::memcpy(picture_[row], screen.pixels[row], screenWidth);
    rowStale_[row] = true;
  }
}

void SdlHost::FitFrameWhenKnown(std::function<bool()> fit) {
  fitFrame_ = std::move(fit);
  fitFrameUntil_ = Now() + frameWatchSeconds;
}

void SdlHost::SendKeysTo(std::function<bool(const std::string& key)> handler) { keyHandler_ = std::move(handler); }

void SdlHost::ShowTimeBar(std::function<TimeBar()> bar) {
  timeBar_ = std::move(bar);
  windowStale_ = true;
}

void SdlHost::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  windowStale_ = true;
}

void SdlHost::Wait(const WaitRequest& request) {
  const double deadline = std::isnan(request.deadline) ? std::numeric_limits<double>::infinity() : request.deadline;
  bool keysPushed = false;
  for (;;) {
    const double now = Now();
    FollowCursorRequest(request, now);
    Show();

    SDL_Event event;
    bool got;
    if (deadline <= now) {
      got = SDL_PollEvent(&event) != 0;  // a poll: take what is there, sleep not at all
    } else {
      double until = deadline;
      if (cursor_.requested) until = std::min(until, cursor_.nextChange);
      if (fitFrame_ && now < fitFrameUntil_) until = std::min(until, now + frameWatchSleep);
      if (std::isinf(until)) {
        got = SDL_WaitEvent(&event) != 0;
      } else {
        const double seconds = std::min(until - now, longestSleep);
        const int milliseconds = std::max(0, static_cast<int>(std::ceil(seconds * 1000)));
        got = SDL_WaitEventTimeout(&event, milliseconds) != 0;
      }
    }
    if (got) {
      HandleEvent(event, keysPushed);
      while (SDL_PollEvent(&event) != 0) HandleEvent(event, keysPushed);
    }
    if (fitFrame_ && fitFrame_()) fitFrame_ = nullptr;
    if (keysPushed) {
      RestartBlink(Now());
      Show();
      return;
    }
    if (Now() >= deadline) return;
  }
}

void SdlHost::FollowCursorRequest(const WaitRequest& request, double now) {
  const bool inGrid = request.cursorRow >= 1 && request.cursorRow <= textRows && request.cursorColumn >= 1 &&
                      request.cursorColumn <= textColumns;
  const bool wanted = request.showCursor && inGrid;
  if (!wanted) {
    if (cursor_.requested) {
      cursor_.requested = false;
      MarkCursorRows(drawnCursorRow_);
      drawnCursorRow_ = 0;
    }
    return;
  }
  if (!cursor_.requested || cursor_.row != request.cursorRow || cursor_.column != request.cursorColumn) {
    MarkCursorRows(drawnCursorRow_);
    cursor_.requested = true;
    cursor_.row = request.cursorRow;
    cursor_.column = request.cursorColumn;
    cursor_.lit = false;
    RestartBlink(now);
    return;
  }
  if (now >= cursor_.nextChange) {
    // Whole half-periods passed: a late wake-up keeps the rhythm.
    const double changes = std::floor((now - cursor_.nextChange) / blinkHalfPeriod) + 1;
    if (std::fmod(changes, 2) != 0) {
      cursor_.lit = !cursor_.lit;
      MarkCursorRows(cursor_.row);
    }
    cursor_.nextChange += blinkHalfPeriod * changes;
  }
}

void SdlHost::RestartBlink(double now) {
  if (!cursor_.requested) return;
  if (!cursor_.lit) MarkCursorRows(cursor_.row);
  cursor_.lit = true;
  cursor_.nextChange = now + blinkHalfPeriod;
  drawnCursorRow_ = cursor_.row;
}

void SdlHost::MarkCursorRows(int cellRow) {
  if (cellRow < 1 || cellRow > textRows) return;
  for (int line = cursorFirstLine; line <= cursorLastLine; ++line) rowStale_[(cellRow - 1) * cellHeight + line] = true;
}

void SdlHost::HandleEvent(const SDL_Event& event, bool& keysPushed) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnded{};
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT: {
      const KeyTranslation translation = TranslateKeyEvent(event);
      if (translation.toggleFullScreen) ToggleFullScreen();
      if (keyHandler_) {
        const auto handler = keyHandler_;  // the handler may hand the keys back meanwhile
        for (const std::string& key : translation.keys)
          if (handler(key)) keysPushed = true;
        break;
      }
      for (const std::string& key : translation.keys) PushKey(key);
      if (!translation.keys.empty()) keysPushed = true;
      break;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          windowStale_ = true;
          if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
            SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
          }
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          exposed_ = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

// One target row: the source row through the column taps, with the cursor's
// underline over it while lit.
void SdlHost::ComposeRow(int sourceRow, std::uint32_t* out) const {
  const bool underline = cursor_.requested && cursor_.lit &&
                         sourceRow >= (cursor_.row - 1) * cellHeight + cursorFirstLine &&
                         sourceRow <= (cursor_.row - 1) * cellHeight + cursorLastLine;
  const int cursorLeft = (cursor_.column - 1) * cellWidth;
  const auto colourAt = [&](int column) {
    if (underline && column >= cursorLeft && column < cursorLeft + cellWidth) return cursorColour;
    return picture_[sourceRow][column] & 15;
  };
  std::uint32_t palette[16];
  for (int colour = 0; colour < 16; ++colour) palette[colour] = Argb(colour);
  for (std::size_t column = 0; column < taps_.size(); ++column) {
    const ColumnTap& tap = taps_[column];
    const std::uint32_t left = palette[colourAt(tap.left)];
    if (tap.rightWeight == 0) {
      out[column] = left;
      continue;
    }
    const std::uint32_t right = palette[colourAt(tap.right)];
    const std::uint32_t w = tap.rightWeight;
    std::uint32_t mixed = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::uint32_t a = (left >> shift) & 0xFF, b = (right >> shift) & 0xFF;
      mixed |= (((a * (256 - w) + b * w + 128) >> 8) & 0xFF) << shift;
    }
    out[column] = mixed;
  }
}

// Brings the window up to date: the rows that changed, or everything after a
// new size; does nothing when nothing changed.
void SdlHost::Show() {
  if (faultingIn_.joinable()) faultingIn_.join();  // before the surface can be made anew
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  if (surface->w != surfaceWidth_ || surface->h != surfaceHeight_) windowStale_ = true;
  const bool whole = windowStale_;
  if (whole) {
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    layout_ = FitPicture(surface->w, surface->h - (timeBar_ ? timeBarHeight : 0), aspect_);
    taps_ = ColumnTaps(layout_);
    rowPixels_.assign(taps_.size(), 0);
    rowInFormat_.assign(static_cast<std::size_t>(layout_.width) * surface->format->BytesPerPixel, 0);
    FaultInAtOnce(surface);
    // Black around the picture; the picture's own rectangle is drawn in full just below.
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect around[] = {
        {0, 0, surface->w, layout_.y},
        {0, layout_.y + layout_.height, surface->w, surface->h - layout_.y - layout_.height},
        {0, layout_.y, layout_.x, layout_.height},
        {layout_.x + layout_.width, layout_.y, surface->w - layout_.x - layout_.width, layout_.height},
    };
    for (const SDL_Rect& bar : around)
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
    std::fill(std::begin(rowStale_), std::end(rowStale_), true);
    windowStale_ = false;
  }

  std::vector<SDL_Rect> spans;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // The source row in rowInFormat_, already in the surface's format: target rows
  // next to each other often share one, and are then copied, not converted again.
  int composed = -1;
  for (int row = 0; row < layout_.height; ++row) {
    const int source = SourceRowOf(row, layout_.height);
    if (!rowStale_[source]) continue;
    if (source != composed) {
      ComposeRow(source, rowPixels_.data());
      SDL_ConvertPixels(layout_.width, 1, SDL_PIXELFORMAT_ARGB8888, rowPixels_.data(),
                        static_cast<int>(rowPixels_.size() * sizeof(std::uint32_t)), surface->format->format,
                        rowInFormat_.data(), static_cast<int>(rowInFormat_.size()));
    }
    composed = source;
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(layout_.y + row) * surface->pitch +
                   static_cast<std::size_t>(layout_.x) * surface->format->BytesPerPixel;
    std::memcpy(target, rowInFormat_.data(), rowInFormat_.size());
    if (!spans.empty() && spans.back().y + spans.back().h == layout_.y + row)
      ++spans.back().h;
    else
      spans.push_back(SDL_Rect{layout_.x, layout_.y + row, layout_.width, 1});
  }
  if (timeBar_) DrawTimeBar(surface, whole, spans);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  std::fill(std::begin(rowStale_), std::end(rowStale_), false);

  if (whole || exposed_) {
    SDL_UpdateWindowSurface(window_);
  } else if (!spans.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, spans.data(), static_cast<int>(spans.size()));
  }
  exposed_ = false;
}

// The bar across the foot of the window, under the picture's area: a strip of
// the session with its runs and the moment shown, and the words below it.
void SdlHost::DrawTimeBar(SDL_Surface* surface, bool whole, std::vector<SDL_Rect>& spans) {
  const TimeBar bar = timeBar_();
  if (!whole && barDrawn_ && bar == drawnBar_) return;
  const int width = surface->w;
  const int top = surface->h - timeBarHeight;
  if (width <= 0 || top < 0) return;
  constexpr std::uint32_t background = 0xFF181818u, strip = 0xFF555555u, run = 0xFF00AAAAu, mark = 0xFFFFFFFFu,
                          words = 0xFFAAAAAAu;
  constexpr int stripTop = 2, stripBottom = 5, textTop = 7;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * timeBarHeight, background);
  const auto at = [width](double fraction) { return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * (width - 1))); };
  for (int y = stripTop; y <= stripBottom; ++y) {
    for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = strip;
    for (const auto& [from, to] : bar.runs)
      for (int x = at(from); x <= at(to); ++x) pixels[static_cast<std::size_t>(y) * width + x] = run;
  }
  const int position = at(bar.position);
  for (int y = 0; y < textTop - 1; ++y)
    for (int x = std::max(0, position - 1); x <= std::min(width - 1, position + 1); ++x)
      pixels[static_cast<std::size_t>(y) * width + x] = mark;
  for (std::size_t i = 0; i < bar.text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bar.text[i]);
    const int left = 4 + static_cast<int>(i) * cellWidth;
    if (left + cellWidth > width) break;
    if (c < fontFirstCharacter || c > fontLastCharacter) continue;
    for (int line = 0; line < cellHeight && textTop + line < timeBarHeight; ++line) {
      const std::uint8_t bits = fontGlyphs[c - fontFirstCharacter][line];
      for (int bit = 0; bit < cellWidth; ++bit)
        if ((bits & (0x80 >> bit)) != 0) pixels[static_cast<std::size_t>(textTop + line) * width + left + bit] = words;
    }
  }
  auto* target = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(top) * surface->pitch;
  SDL_ConvertPixels(width, timeBarHeight, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4, surface->format->format,
                    target, surface->pitch);
  spans.push_back(SDL_Rect{0, top, width, timeBarHeight});
  drawnBar_ = bar;
  barDrawn_ = true;
}
