// How the 640x350 picture is shown to a person: the proportions of its pixels, and the picture at them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/console.h"

// The picture's pixels as the student sees them. Round: 1.25 times as tall as
// wide, so the instrument's circles (drawn with aspect 0.8) are round and the
// picture is about 1.46:1. FourByThree: the classic 4:3 screen, 1.37 times as
// tall as wide, for which the God's-eye view (aspect 0.73) was drawn.
enum class ShownAspect { Round, FourByThree };

// The shown picture at twice the picture's width: 1280x875 (Round) or
// 1280x960 (FourByThree). Every other size keeps these proportions.
struct ShownSize {
  int width = 0, height = 0;
};
ShownSize ShownSizeAtTwiceWidth(ShownAspect aspect);

// The value of --aspect and of the page's ?aspect=: only "4:3" names a choice.
bool ParseShownAspect(std::string_view text, ShownAspect& aspect);

// The source row (0..349) shown on row `row` of a picture `height` rows high:
// the row whose share of the height holds that row's centre.
int SourceRowOf(int row, int height);

// The screen as shown, in square pixels at a whole-pixel scale: every column
// twice, every row of the result the nearest source row, so each pixel is one
// picture pixel and nothing is blended. 8-bit RGB, row by row.
struct ShownPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};
ShownPicture ShowPicture(const Screen& screen, ShownAspect aspect);
