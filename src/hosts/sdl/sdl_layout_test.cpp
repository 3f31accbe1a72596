// Where the window puts the picture at any size, and which source row each row of it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/console.h"
#include "hosts/sdl/picture_layout.h"

namespace {

struct LayoutCase {
  ShownAspect aspect;
  int areaWidth, areaHeight;
  int x, y, width, height, columnRepeat;
};

TEST(SdlLayout, PictureIsCentredAtItsProportionsAndScaledByWholeColumns) {
  constexpr ShownAspect round = ShownAspect::Round, classic = ShownAspect::FourByThree;
  const std::vector<LayoutCase> cases = {
      // Whole multiples of the picture's width: the repeated columns are the target's columns.
      {round, 1280, 875, 0, 0, 1280, 875, 2},
      {round, 640, 438, 0, 0, 640, 438, 1},
      {classic, 640, 480, 0, 0, 640, 480, 1},
      {classic, 1280, 960, 0, 0, 1280, 960, 2},
      // Taller than the picture: black above and below.
      {round, 1280, 960, 0, 42, 1280, 875, 2},
      {classic, 1280, 1024, 0, 32, 1280, 960, 2},
      {classic, 1000, 1000, 0, 125, 1000, 750, 2},
      {round, 1000, 1000, 0, 158, 1000, 684, 2},
      // Wider than the picture: black at the sides.
      {round, 1920, 1080, 170, 0, 1580, 1080, 3},
      {classic, 1920, 1080, 240, 0, 1440, 1080, 3},
      {classic, 3840, 2160, 480, 0, 2880, 2160, 5},
      {round, 3840, 2160, 340, 0, 3160, 2160, 5},
      {classic, 1000, 700, 33, 0, 933, 700, 2},
      // Degenerate sizes give a usable layout, never a zero or negative size.
      {round, 1, 1, 0, 0, 1, 1, 1},
      {classic, 0, -7, 0, 0, 1, 1, 1},
  };
  for (const LayoutCase& c : cases) {
    const PictureLayout got = FitPicture(c.areaWidth, c.areaHeight, c.aspect);
    SCOPED_TRACE(testing::Message() << c.areaWidth << "x" << c.areaHeight << (c.aspect == round ? " round" : " 4:3"));
    EXPECT_EQ(got.x, c.x);
    EXPECT_EQ(got.y, c.y);
    EXPECT_EQ(got.width, c.width);
    EXPECT_EQ(got.height, c.height);
    EXPECT_EQ(got.columnRepeat, c.columnRepeat);
  }
}

// With round instruments a pixel is 1.25 times as tall as wide at every
// whole multiple, within the rounding of one window row.
TEST(SdlLayout, RoundInstrumentsHavePixelsAQuarterTallerThanWide) {
  for (int multiple = 1; multiple <= 8; ++multiple) {
    const int width = screenWidth * multiple;
    const double pixelShape = static_cast<double>(ShownHeightAt(width, ShownAspect::Round)) / screenHeight /
                              (static_cast<double>(width) / screenWidth);
    EXPECT_NEAR(pixelShape, 1.25, 0.5 / screenHeight / multiple + 1e-12) << width;
  }
  EXPECT_EQ(ShownHeightAt(640, ShownAspect::Round), 438);
  EXPECT_EQ(ShownHeightAt(1920, ShownAspect::Round), 1313);
  EXPECT_EQ(ShownHeightAt(640, ShownAspect::FourByThree), 480);
}

// The linear step: at a whole multiple every target column shows one source
// column unmixed; at any width the taps walk the source columns in order,
// mix at most two neighbours and leave none out.
TEST(SdlLayout, ColumnTapsMixAtMostNeighboursAndNothingAtWholeMultiples) {
  for (int width = 640; width <= 2600; ++width) {
    const PictureLayout layout = FitPicture(width, width, ShownAspect::Round);  // a square area: the picture is `width` wide
    ASSERT_EQ(layout.width, width);
    const std::vector<ColumnTap> taps = ColumnTaps(layout);
    ASSERT_EQ(static_cast<int>(taps.size()), width);
    const bool whole = width % screenWidth == 0;
    int previous = 0;
    std::vector<bool> shown(screenWidth, false);
    for (int column = 0; column < width; ++column) {
      const ColumnTap& tap = taps[static_cast<std::size_t>(column)];
      ASSERT_LE(tap.rightWeight, 256);
      ASSERT_TRUE(tap.right == tap.left || tap.right == tap.left + 1) << width << " " << column;
      ASSERT_GE(tap.left, previous) << width << " " << column;
      ASSERT_LT(tap.right, screenWidth);
      previous = tap.left;
      if (tap.rightWeight < 128) shown[tap.left] = true;
      if (tap.rightWeight >= 128) shown[tap.right] = true;
      if (whole) {
        ASSERT_EQ(tap.rightWeight, 0) << width << " " << column;
        ASSERT_EQ(tap.left, column / (width / screenWidth));
      }
    }
    for (int source = 0; source < screenWidth; ++source)
      ASSERT_TRUE(shown[static_cast<std::size_t>(source)]) << "width " << width << " loses column " << source;
  }
}

// A picture compared pixel by pixel is sampled at the centre of each source
// row's share of the height; that sample must show that very row, and no
// row may be left out, at every height from the picture's own upwards.
TEST(SdlLayout, EveryRowIsShownAndItsCentreShowsIt) {
  for (int height = screenHeight; height <= 2200; ++height) {
    int previous = -1;
    for (int row = 0; row < height; ++row) {
      const int source = SourceRowOf(row, height);
      ASSERT_TRUE(source == previous || source == previous + 1) << "height " << height << " row " << row;
      previous = source;
    }
    ASSERT_EQ(previous, screenHeight - 1) << "height " << height;
    for (int source = 0; source < screenHeight; ++source) {
      const int centre = static_cast<int>(std::floor((source + 0.5) * height / screenHeight));
      ASSERT_EQ(SourceRowOf(centre, height), source) << "height " << height;
    }
  }
}

TEST(SdlLayout, RowsOutsideThePictureStayInside) {
  EXPECT_EQ(SourceRowOf(-5, 960), 0);
  EXPECT_EQ(SourceRowOf(5000, 960), screenHeight - 1);
  EXPECT_EQ(SourceRowOf(3, 0), 0);
}

}  // namespace
