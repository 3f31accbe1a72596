// The picture as a person sees it: its proportions, the aspect names it takes, and the handout picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/shown_picture.h"

namespace {

TEST(ShownAspect, OnlyFourByThreeNamesAChoice) {
  struct Case {
    const char* text;
    bool taken;
  };
  for (const Case c : {Case{"4:3", true}, Case{"4:3 ", false}, Case{" 4:3", false}, Case{"16:9", false},
                       Case{"4/3", false}, Case{"", false}, Case{"round", false}, Case{"4:3\n", false}}) {
    ShownAspect aspect = ShownAspect::Round;
    EXPECT_EQ(ParseShownAspect(c.text, aspect), c.taken) << '"' << c.text << '"';
    EXPECT_EQ(aspect, c.taken ? ShownAspect::FourByThree : ShownAspect::Round) << '"' << c.text << '"';
  }
}

// Every column of the picture twice, every row on whole rows of the result in
// order, none left out: pixels 1.25 (round) or 480/350 (4:3) times as tall as
// wide on average, and each pixel of the result is one pixel of the screen.
TEST(ShowPicture, EveryPixelShowsWholeAtTheProportionsOfItsAspect) {
  auto screen = std::make_unique<Screen>();
  for (int row = 0; row < screenHeight; ++row)
    for (int column = 0; column < screenWidth; ++column)
      screen->pixels[row][column] = static_cast<std::uint8_t>((row * 5 + column / 2 * 3 + row * column) % 16);
  struct Case {
    ShownAspect aspect;
    int width, height;
    int fewestRows, mostRows;  // result rows per screen row
  };
  for (const Case c : {Case{ShownAspect::Round, 1280, 875, 2, 3}, Case{ShownAspect::FourByThree, 1280, 960, 2, 3}}) {
    const ShownPicture picture = ShowPicture(*screen, c.aspect);
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    ASSERT_EQ(picture.rgb.size(), static_cast<std::size_t>(c.width) * c.height * 3);
    std::vector<int> rowsShowing(screenHeight, 0);
    int previous = 0;
    for (int row = 0; row < picture.height; ++row) {
      // The screen row this result row shows: the one whose every pixel matches.
      int shown = -1;
      for (int source = previous; source < screenHeight && shown < 0; ++source) {
        bool all = true;
        for (int column = 0; column < picture.width && all; ++column) {
          const std::uint32_t want = PaletteRgb(screen->pixels[source][column / 2]);
          const std::uint8_t* got = &picture.rgb[(static_cast<std::size_t>(row) * picture.width + column) * 3];
          all = got[0] == (want >> 16 & 0xFF) && got[1] == (want >> 8 & 0xFF) && got[2] == (want & 0xFF);
        }
        if (all) shown = source;
      }
      ASSERT_GE(shown, 0) << "result row " << row << " shows no screen row whole, or one out of order";
      previous = shown;
      ++rowsShowing[static_cast<std::size_t>(shown)];
    }
    for (int source = 0; source < screenHeight; ++source) {
      EXPECT_GE(rowsShowing[static_cast<std::size_t>(source)], c.fewestRows) << "screen row " << source;
      EXPECT_LE(rowsShowing[static_cast<std::size_t>(source)], c.mostRows) << "screen row " << source;
    }
  }
}

TEST(ShownSize, RoundPixelsAreAQuarterTallerThanWide) {
  const ShownSize round = ShownSizeAtTwiceWidth(ShownAspect::Round);
  EXPECT_DOUBLE_EQ((static_cast<double>(round.height) / screenHeight) / (static_cast<double>(round.width) / screenWidth), 1.25);
  const ShownSize classic = ShownSizeAtTwiceWidth(ShownAspect::FourByThree);
  EXPECT_EQ(classic.width * 3, classic.height * 4);
}

}  // namespace
