// Where the 640x350 picture goes in a window of any size, and how it is scaled to get there.
#pragma once

#include <cstdint>
#include <vector>

// The picture is shown at the 4:3 proportions it was designed for: its 350
// rows fill the height of a 640x480 area. Columns are first repeated a whole
// number of times (nearest neighbour), then fitted to the target width with
// linear filtering, which blurs nothing when the two widths match; each row
// of the target shows its nearest source row.
struct PictureLayout {
  // The target rectangle in window pixels, centred, black around it.
  int x = 0, y = 0, width = 0, height = 0;
  // The smallest whole repeat of the source columns that reaches the target width.
  int columnRepeat = 1;
};

// The layout for a window area; sizes below 1 are taken as 1.
PictureLayout FitPicture(int areaWidth, int areaHeight);

// The source row (0..349) shown on target row `row` of a picture `height` rows high.
int SourceRowOf(int row, int height);

// One target column of the linear step: the two source columns it lies
// between and the weight of the right one, 0..256 (0: the left one alone).
struct ColumnTap {
  std::uint16_t left = 0, right = 0;
  std::uint16_t rightWeight = 0;
};
// The taps of every target column of a layout.
std::vector<ColumnTap> ColumnTaps(const PictureLayout& layout);

// The largest whole multiple of 640x480 that fits an area (at least 1).
int WholeMultipleFitting(int areaWidth, int areaHeight);
