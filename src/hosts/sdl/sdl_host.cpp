// The desktop window's host: sleeps in the window's event wait, shows the picture letterboxed and blinks the input cursor.
#include "hosts/sdl/sdl_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "hosts/sdl/key_translation.h"

namespace {

constexpr double blinkHalfPeriod = 0.5;  // seconds the cursor is lit, then dark
constexpr int cursorColour = LightGrey;
constexpr int cursorFirstLine = 11;      // the underline's lines within the 14-line cell
constexpr int cursorLastLine = 12;
constexpr double longestSleep = 3600;    // seconds; a farther deadline is slept towards in steps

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

}  // namespace

WindowClock::WindowClock() : start_(std::chrono::steady_clock::now()), startOfDay_(LocalTimeOfDay()) {}

double WindowClock::Now() const {
  return startOfDay_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

SdlHost::SdlHost(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
    maxTextureSide_ = std::min(info.max_texture_width, info.max_texture_height);
  else
    maxTextureSide_ = 16384;
  Relayout();
}

SdlHost::~SdlHost() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
}

double SdlHost::Now() { return clock_.Now(); }

void SdlHost::Present(const Screen& screen) {
  std::memcpy(picture_, screen.pixels, sizeof picture_);
  pictureStale_ = true;
}

void SdlHost::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  Relayout();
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
      cursorStale_ = true;
    }
    return;
  }
  if (!cursor_.requested || cursor_.row != request.cursorRow || cursor_.column != request.cursorColumn) {
    cursor_.requested = true;
    cursor_.row = request.cursorRow;
    cursor_.column = request.cursorColumn;
    RestartBlink(now);
    return;
  }
  if (now >= cursor_.nextChange) {
    // Whole half-periods passed: a late wake-up keeps the rhythm.
    const double changes = std::floor((now - cursor_.nextChange) / blinkHalfPeriod) + 1;
    if (std::fmod(changes, 2) != 0) {
      cursor_.lit = !cursor_.lit;
      cursorStale_ = true;
    }
    cursor_.nextChange += blinkHalfPeriod * changes;
  }
}

void SdlHost::RestartBlink(double now) {
  if (!cursor_.requested) return;
  if (!cursor_.lit) cursorStale_ = true;
  cursor_.lit = true;
  cursor_.nextChange = now + blinkHalfPeriod;
}

void SdlHost::HandleEvent(const SDL_Event& event, bool& keysPushed) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnded{};
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT: {
      const KeyTranslation translation = TranslateKeyEvent(event);
      if (translation.toggleFullScreen) ToggleFullScreen();
      for (const std::string& key : translation.keys) PushKey(key);
      if (!translation.keys.empty()) keysPushed = true;
      break;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          Relayout();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          windowStale_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      Relayout();
      break;
    default:
      break;
  }
}

// The window's drawable size changed (or may have): new target rectangle and,
// when its size differs, a new intermediate picture.
void SdlHost::Relayout() {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) SDL_GetWindowSize(window_, &width, &height);
  const PictureLayout next = FitPicture(width, height, maxTextureSide_);
  const bool sameTexture = texture_ != nullptr && next.intermediateWidth == layout_.intermediateWidth &&
                           next.intermediateHeight == layout_.intermediateHeight;
  layout_ = next;
  windowStale_ = true;
  if (sameTexture) return;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               layout_.intermediateWidth, layout_.intermediateHeight);
  if (texture_ != nullptr) {
    // Equal sizes: a plain copy. Otherwise the small final step is linear.
    const bool exact = layout_.intermediateWidth == layout_.width && layout_.intermediateHeight == layout_.height;
    SDL_SetTextureScaleMode(texture_, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  }
  scaled_.assign(static_cast<std::size_t>(layout_.intermediateWidth) * layout_.intermediateHeight, 0);
  pictureStale_ = true;
}

// Fills rows [firstRow, endRow) of the intermediate picture from the presented
// picture, with the cursor's underline over it while lit.
void SdlHost::ComposeRows(int firstRow, int endRow) {
  const int width = layout_.intermediateWidth;
  const int height = layout_.intermediateHeight;
  const int repeat = layout_.columnRepeat;
  const bool lit = cursor_.requested && cursor_.lit;
  const int cursorTop = (cursor_.row - 1) * cellHeight + cursorFirstLine;
  const int cursorBottom = (cursor_.row - 1) * cellHeight + cursorLastLine;
  const int cursorLeft = (cursor_.column - 1) * cellWidth;

  int previousSource = -1;
  for (int row = std::max(firstRow, 0); row < std::min(endRow, height); ++row) {
    std::uint32_t* out = scaled_.data() + static_cast<std::size_t>(row) * width;
    const int source = SourceRowOf(row, height);
    if (source == previousSource) {
      std::memcpy(out, out - width, sizeof(std::uint32_t) * width);
      continue;
    }
    previousSource = source;
    const bool underline = lit && source >= cursorTop && source <= cursorBottom;
    for (int column = 0; column < screenWidth; ++column) {
      int colour = picture_[source][column] & 15;
      if (underline && column >= cursorLeft && column < cursorLeft + cellWidth) colour = cursorColour;
      std::fill_n(out + static_cast<std::size_t>(column) * repeat, repeat, Argb(colour));
    }
  }
}

// Composes the intermediate rows that show the underline lines of a cell row.
void SdlHost::ComposeCursorRows(int cursorRow) {
  if (cursorRow < 1 || cursorRow > textRows) return;
  const int top = (cursorRow - 1) * cellHeight + cursorFirstLine;
  const int bottom = (cursorRow - 1) * cellHeight + cursorLastLine;
  const int height = layout_.intermediateHeight;
  int first = -1, end = -1;
  for (int row = 0; row < height; ++row) {
    const int source = SourceRowOf(row, height);
    if (source >= top && source <= bottom) {
      if (first < 0) first = row;
      end = row + 1;
    }
  }
  if (first < 0) return;
  ComposeRows(first, end);
  if (texture_ != nullptr) {
    const SDL_Rect rows{0, first, layout_.intermediateWidth, end - first};
    SDL_UpdateTexture(texture_, &rows, scaled_.data() + static_cast<std::size_t>(first) * layout_.intermediateWidth,
                      static_cast<int>(sizeof(std::uint32_t)) * layout_.intermediateWidth);
  }
}

// Brings the window up to date with the presented picture and the cursor;
// does nothing when nothing changed.
void SdlHost::Show() {
  if (pictureStale_) {
    ComposeRows(0, layout_.intermediateHeight);
    if (texture_ != nullptr)
      SDL_UpdateTexture(texture_, nullptr, scaled_.data(),
                        static_cast<int>(sizeof(std::uint32_t)) * layout_.intermediateWidth);
    drawnCursorRow_ = cursor_.requested ? cursor_.row : 0;
    pictureStale_ = false;
    cursorStale_ = false;
    windowStale_ = true;
  } else if (cursorStale_) {
    const int nowRow = cursor_.requested ? cursor_.row : 0;
    if (drawnCursorRow_ != 0 && drawnCursorRow_ != nowRow) ComposeCursorRows(drawnCursorRow_);
    ComposeCursorRows(nowRow);
    drawnCursorRow_ = nowRow;
    cursorStale_ = false;
    windowStale_ = true;
  }
  if (!windowStale_) return;
  windowStale_ = false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) {
    const SDL_Rect target{layout_.x, layout_.y, layout_.width, layout_.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
}
