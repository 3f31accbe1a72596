// Where the window puts the picture at any size, and which source row each row of it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/console.h"
#include "hosts/sdl/picture_layout.h"

namespace {

struct LayoutCase {
  int areaWidth, areaHeight;
  int x, y, width, height, columnRepeat;
};

TEST(SdlLayout, PictureIsCentredAt4To3AndScaledByWholeColumns) {
  const std::vector<LayoutCase> cases = {
      // Whole multiples of 640x480: the repeated columns are the target's columns.
      {640, 480, 0, 0, 640, 480, 1},
      {1280, 960, 0, 0, 1280, 960, 2},
      // Taller than 4:3: black above and below.
      {1280, 1024, 0, 32, 1280, 960, 2},
      {1000, 1000, 0, 125, 1000, 750, 2},
      // Wider than 4:3: black at the sides.
      {1920, 1080, 240, 0, 1440, 1080, 3},
      {3840, 2160, 480, 0, 2880, 2160, 5},
      {1000, 700, 33, 0, 933, 700, 2},
      // Degenerate sizes give a usable layout, never a zero or negative size.
      {1, 1, 0, 0, 1, 1, 1},
      {0, -7, 0, 0, 1, 1, 1},
  };
  for (const LayoutCase& c : cases) {
    const PictureLayout got = FitPicture(c.areaWidth, c.areaHeight);
    SCOPED_TRACE(testing::Message() << c.areaWidth << "x" << c.areaHeight);
    EXPECT_EQ(got.x, c.x);
    EXPECT_EQ(got.y, c.y);
    EXPECT_EQ(got.width, c.width);
    EXPECT_EQ(got.height, c.height);
    EXPECT_EQ(got.columnRepeat, c.columnRepeat);
  }
}

// The linear step: at a whole multiple every target column shows one source
// column unmixed; at any width the taps walk the source columns in order,
// mix at most two neighbours and leave none out.
TEST(SdlLayout, ColumnTapsMixAtMostNeighboursAndNothingAtWholeMultiples) {
  for (int width = 640; width <= 2600; ++width) {
    const PictureLayout layout = FitPicture(width, width);  // a square area: the picture is `width` wide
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

TEST(SdlLayout, StartingMultipleIsTheLargestThatFits) {
  struct Area {
    int width, height, multiple;
  };
  const std::vector<Area> areas = {
      {1280, 1024, 2}, {1280, 959, 1}, {1920, 1080, 2}, {1920, 1200, 2}, {2560, 1440, 3},
      {3840, 2160, 4}, {639, 479, 1},  {0, 0, 1},       {7680, 4320, 9},
  };
  for (const Area& a : areas)
    EXPECT_EQ(WholeMultipleFitting(a.width, a.height), a.multiple) << a.width << "x" << a.height;
}

}  // namespace
