// Where the 640x350 picture goes in a window of any size, and how it is scaled to get there.
#pragma once

#include <cstdint>
#include <vector>

#include "console/shown_picture.h"

// The picture is shown at the proportions of its ShownAspect: with round
// instruments (1280x875 at twice its width) or at 4:3 (1280x960). Columns are
// first repeated a whole number of times (nearest neighbour), then fitted to
// the target width with linear filtering, which blurs nothing when the two
// widths match; each row of the target shows its nearest source row
// (SourceRowOf).
struct PictureLayout {
  // The target rectangle in window pixels, centred, black around it.
  int x = 0, y = 0, width = 0, height = 0;
  // The smallest whole repeat of the source columns that reaches the target width.
  int columnRepeat = 1;
};

// The layout for a window area; sizes below 1 are taken as 1.
PictureLayout FitPicture(int areaWidth, int areaHeight, ShownAspect aspect);

// The height of the shown picture at a width, rounded (halves up): 438 at 640 wide with round instruments.
int ShownHeightAt(int width, ShownAspect aspect);

// One target column of the linear step: the two source columns it lies
// between and the weight of the right one, 0..256 (0: the left one alone).
struct ColumnTap {
  std::uint16_t left = 0, right = 0;
  std::uint16_t rightWeight = 0;
};
// The taps of every target column of a layout.
std::vector<ColumnTap> ColumnTaps(const PictureLayout& layout);
