// The letterbox rectangle and the whole-pixel scale of the window's picture.
#include "hosts/sdl/picture_layout.h"

#include <algorithm>
#include <cstdint>

#include "console/console.h"

namespace {

constexpr int shownWidth = 640;   // the 4:3 area the 640x350 picture fills
constexpr int shownHeight = 480;

}  // namespace

PictureLayout FitPicture(int drawableWidth, int drawableHeight, int maxTextureSide) {
  const std::int64_t width = std::max(drawableWidth, 1);
  const std::int64_t height = std::max(drawableHeight, 1);
  const int maxSide = std::max(maxTextureSide, shownWidth);

  PictureLayout layout;
  if (width * shownHeight <= height * shownWidth) {
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(std::max<std::int64_t>(1, (width * shownHeight + shownWidth / 2) / shownWidth));
  } else {
    layout.height = static_cast<int>(height);
    layout.width = static_cast<int>(std::max<std::int64_t>(1, (height * shownWidth + shownHeight / 2) / shownHeight));
  }
  layout.x = static_cast<int>((width - layout.width) / 2);
  layout.y = static_cast<int>((height - layout.height) / 2);

  // Columns: the smallest whole repeat that reaches the target width, so the
  // linear step only ever shrinks a little (or not at all) and stays sharp.
  layout.columnRepeat = std::clamp((layout.width + screenWidth - 1) / screenWidth, 1, maxSide / screenWidth);
  layout.intermediateWidth = screenWidth * layout.columnRepeat;
  // Rows: exactly the target's rows, at least one per source row.
  layout.intermediateHeight = std::clamp(layout.height, screenHeight, maxSide);
  return layout;
}

int SourceRowOf(int row, int height) {
  if (height <= 0) return 0;
  const std::int64_t source = (2 * static_cast<std::int64_t>(row) + 1) * screenHeight / (2 * static_cast<std::int64_t>(height));
  return static_cast<int>(std::clamp<std::int64_t>(source, 0, screenHeight - 1));
}

int WholeMultipleFitting(int areaWidth, int areaHeight) {
  return std::max(1, std::min(areaWidth / shownWidth, areaHeight / shownHeight));
}
