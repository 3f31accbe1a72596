// Where the 640x350 picture goes in a window of any size, and how it is scaled to get there.
#pragma once

// The picture is shown at the 4:3 proportions it was designed for: its 350
// rows fill the height of a 640x480 area. It is first scaled in whole pixels
// (nearest neighbour) into an intermediate picture, then fitted to the target
// rectangle with linear filtering, which blurs nothing when the two match.
struct PictureLayout {
  // The target rectangle in drawable pixels, centred, black around it.
  int x = 0, y = 0, width = 0, height = 0;
  // The intermediate picture: every source column repeated columnRepeat times;
  // its rows are the target's rows, each showing its nearest source row.
  int intermediateWidth = 0, intermediateHeight = 0;
  int columnRepeat = 1;
};

// The layout for a drawable area; sizes below 1 are taken as 1, and the
// intermediate picture never exceeds maxTextureSide on either side.
PictureLayout FitPicture(int drawableWidth, int drawableHeight, int maxTextureSide);

// The source row (0..349) shown on intermediate row `row` of a picture `height` rows high.
int SourceRowOf(int row, int height);

// The largest whole multiple of 640x480 that fits an area (at least 1).
int WholeMultipleFitting(int areaWidth, int areaHeight);
