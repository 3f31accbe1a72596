// The proportions the picture is shown at, and the screen drawn at them for a handout.
#include "console/shown_picture.h"

#include <algorithm>

namespace {

constexpr int shownScale = 2;  // columns per picture column in ShowPicture

}  // namespace

ShownSize ShownSizeAtTwiceWidth(ShownAspect aspect) {
  // 350 rows of pixels 1.25 times as tall as wide at 1280 wide: 350 * 2 * 1.25.
  if (aspect == ShownAspect::Round) return {2 * screenWidth, 875};
  return {2 * screenWidth, 960};
}

bool ParseShownAspect(std::string_view text, ShownAspect& aspect) {
  if (text != "4:3") return false;
  aspect = ShownAspect::FourByThree;
  return true;
}

int SourceRowOf(int row, int height) {
  if (height <= 0) return 0;
  const std::int64_t source =
      (2 * static_cast<std::int64_t>(row) + 1) * screenHeight / (2 * static_cast<std::int64_t>(height));
  return static_cast<int>(std::clamp<std::int64_t>(source, 0, screenHeight - 1));
}

ShownPicture ShowPicture(const Screen& screen, ShownAspect aspect) {
  const ShownSize size = ShownSizeAtTwiceWidth(aspect);
  ShownPicture picture;
  picture.width = screenWidth * shownScale;
  picture.height = size.height * picture.width / size.width;
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  std::size_t at = 0;
  for (int row = 0; row < picture.height; ++row) {
    const std::uint8_t* source = screen.pixels[SourceRowOf(row, picture.height)];
    for (int column = 0; column < picture.width; ++column) {
      const std::uint32_t value = PaletteRgb(source[column / shownScale] & 15);
      picture.rgb[at++] = static_cast<std::uint8_t>(value >> 16);
      picture.rgb[at++] = static_cast<std::uint8_t>(value >> 8);
      picture.rgb[at++] = static_cast<std::uint8_t>(value);
    }
  }
  return picture;
}
