// Where the window puts the picture at any size, and which source row each row of it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/console.h"
#include "hosts/sdl/picture_layout.h"

namespace {

struct LayoutCase {
  int drawableWidth, drawableHeight, maxSide;
  int x, y, width, height;
  int intermediateWidth, intermediateHeight, columnRepeat;
};

TEST(SdlLayout, PictureIsCentredAt4To3AndScaledByWholeColumns) {
  const std::vector<LayoutCase> cases = {
      // Whole multiples of 640x480: the intermediate picture is the target itself.
      {640, 480, 8192, 0, 0, 640, 480, 640, 480, 1},
      {1280, 960, 8192, 0, 0, 1280, 960, 1280, 960, 2},
      // Taller than 4:3: black above and below.
      {1280, 1024, 8192, 0, 32, 1280, 960, 1280, 960, 2},
      {1000, 1000, 8192, 0, 125, 1000, 750, 1280, 750, 2},
      // Wider than 4:3: black at the sides.
      {1920, 1080, 8192, 240, 0, 1440, 1080, 1920, 1080, 3},
      {3840, 2160, 8192, 480, 0, 2880, 2160, 3200, 2160, 5},
      // Shorter than the picture's rows: the rows are kept and shrunk by the final step.
      {320, 240, 8192, 0, 0, 320, 240, 640, 350, 1},
      // Degenerate sizes give a usable layout, never a zero or negative size.
      {1, 1, 8192, 0, 0, 1, 1, 640, 350, 1},
      {0, -7, 8192, 0, 0, 1, 1, 640, 350, 1},
      // A renderer's texture limit caps the intermediate picture.
      {20000, 15000, 4096, 0, 0, 20000, 15000, 3840, 4096, 6},
  };
  for (const LayoutCase& c : cases) {
    const PictureLayout got = FitPicture(c.drawableWidth, c.drawableHeight, c.maxSide);
    SCOPED_TRACE(testing::Message() << c.drawableWidth << "x" << c.drawableHeight);
    EXPECT_EQ(got.x, c.x);
    EXPECT_EQ(got.y, c.y);
    EXPECT_EQ(got.width, c.width);
    EXPECT_EQ(got.height, c.height);
    EXPECT_EQ(got.intermediateWidth, c.intermediateWidth);
    EXPECT_EQ(got.intermediateHeight, c.intermediateHeight);
    EXPECT_EQ(got.columnRepeat, c.columnRepeat);
    EXPECT_EQ(got.intermediateWidth, screenWidth * got.columnRepeat);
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
