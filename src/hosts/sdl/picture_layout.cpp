// The letterbox rectangle, the whole-pixel column repeat and the linear step of the window's picture.
#include "hosts/sdl/picture_layout.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"

namespace {

constexpr int weightScale = 256;

}  // namespace

PictureLayout FitPicture(int areaWidth, int areaHeight, ShownAspect aspect) {
  const ShownSize shown = ShownSizeAtTwiceWidth(aspect);
  const std::int64_t shownWidth = shown.width, shownHeight = shown.height;
  const std::int64_t width = std::max(areaWidth, 1);
  const std::int64_t height = std::max(areaHeight, 1);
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
  // The linear step then only ever shrinks a little, or not at all, and stays sharp.
  layout.columnRepeat = std::max(1, (layout.width + screenWidth - 1) / screenWidth);
  return layout;
}

int ShownHeightAt(int width, ShownAspect aspect) {
  const ShownSize shown = ShownSizeAtTwiceWidth(aspect);
  return static_cast<int>((static_cast<std::int64_t>(width) * shown.height + shown.width / 2) / shown.width);
}

std::vector<ColumnTap> ColumnTaps(const PictureLayout& layout) {
  const int repeated = screenWidth * layout.columnRepeat;  // columns after the whole-pixel step
  std::vector<ColumnTap> taps(static_cast<std::size_t>(std::max(layout.width, 0)));
  for (int column = 0; column < layout.width; ++column) {
    // The centre of the target column, in the repeated picture's pixel coordinates.
    const double at = (column + 0.5) * repeated / layout.width - 0.5;
    const double left = std::clamp(std::floor(at), 0.0, repeated - 1.0);
    const int weight = std::clamp(static_cast<int>(std::lround((at - left) * weightScale)), 0, weightScale);
    const int leftColumn = static_cast<int>(left);
    const int rightColumn = std::min(leftColumn + 1, repeated - 1);
    ColumnTap& tap = taps[static_cast<std::size_t>(column)];
    tap.left = static_cast<std::uint16_t>(leftColumn / layout.columnRepeat);
    tap.right = static_cast<std::uint16_t>(rightColumn / layout.columnRepeat);
    tap.rightWeight = static_cast<std::uint16_t>(tap.left == tap.right ? 0 : weight);
  }
  return taps;
}
