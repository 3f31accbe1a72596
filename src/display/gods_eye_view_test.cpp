// The God's-eye view's window, checked through where the station and fix circles fall.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "console/console.h"
#include "display/gods_eye_view.h"
#include "flight/track_log.h"
#include "support/headless_session.h"

namespace {

struct Window {
  double xMin, yMin, xMax, yMax;
};

// Where the window puts a world point, by the pixel mapping of the screen.
void PixelOf(const Window& w, double x, double y, int& column, int& row) {
  column = static_cast<int>(std::nearbyint((x - w.xMin) * 639 / (w.xMax - w.xMin)));
  row = static_cast<int>(std::nearbyint((w.yMax - y) * 349 / (w.yMax - w.yMin)));
}

// True when a pixel of the colour lies within one pixel of the spot.
bool ColourNear(const Snapshot& shot, int column, int row, int colour) {
  for (int dc = -1; dc <= 1; ++dc)
    for (int dr = -1; dr <= 1; ++dr)
      if (shot.Pixel(column + dc, row + dr) == colour) return true;
  return false;
}

Snapshot ViewOf(const TrackLog& log, int trackCount) {
  HeadlessSession session;
  session.Wait(0.1).Capture().Type("\x1b");
  EXPECT_TRUE(session.Run([&] {
    SetScreenMode(9);
    ShowGodsEyeView(log, trackCount);
  }));
  EXPECT_EQ(session.Snapshots().size(), 1u);
  // After the key the screen is cleared again.
  for (int row = 0; row < screenHeight; row += 7)
    for (int column = 0; column < screenWidth; column += 7) EXPECT_EQ(session.Pixel(column, row), 0);
  return session.Snapshots().empty() ? Snapshot{} : session.Snapshots()[0];
}

}  // namespace

TEST(GodsEyeView, WindowFitsEverythingAtFourToThree) {
  struct Case {
    const char* what;
    TrackPoint fix;
    std::initializer_list<TrackPoint> positions;
    Window window;
  };
  const Case cases[] = {
      {"wide", {30, 0}, {{-50, 10}, {-20, 5}}, {-54, -28, 34, 38}},
      {"tall", {0, 20}, {{-30, -60}, {-10, 15}}, {-72 - 1.0 / 3, -63, 42 + 1.0 / 3, 23}},
      {"all at the station", {0, 0}, {{0, 0}}, {-4, -3, 4, 3}},
      {"exactly four to three", {40, 30}, {{0, 0}}, {-4, -3, 44, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackLog log;
    log.slots[0] = c.fix;
    int trackCount = 0;
    for (const TrackPoint& p : c.positions) log.slots[static_cast<std::size_t>(++trackCount)] = p;
    const Snapshot shot = ViewOf(log, trackCount);
    int column = 0, row = 0;
    // The station circle, radius 1 NM, white at its east and west points.
    PixelOf(c.window, 1, 0, column, row);
    EXPECT_TRUE(ColourNear(shot, column, row, White)) << column << "," << row;
    PixelOf(c.window, -1, 0, column, row);
    EXPECT_TRUE(ColourNear(shot, column, row, White)) << column << "," << row;
    // The fix circle, radius 0.5 NM, white at its east point (unless the first
    // position's grey circle lies on it).
    if (c.fix.x != c.positions.begin()->x || c.fix.y != c.positions.begin()->y) {
      PixelOf(c.window, c.fix.x + 0.5, c.fix.y, column, row);
      EXPECT_TRUE(ColourNear(shot, column, row, White)) << column << "," << row;
      PixelOf(c.window, c.positions.begin()->x + 0.5, c.positions.begin()->y, column, row);
      EXPECT_TRUE(ColourNear(shot, column, row, LightGrey)) << column << "," << row;
    }
  }
}

TEST(GodsEyeView, GreyCircleMarksTheOldestPositionKept) {
  // 105 positions northward: the first five have slid out of the log.
  TrackLog log;
  log.slots[0] = {20, 50};
  int trackCount = 0;
  for (int k = 1; k <= 105; ++k) RecordTrackPoint(0, static_cast<float>(k), trackCount, log);
  ASSERT_EQ(trackCount, 100);
  const Snapshot shot = ViewOf(log, trackCount);
  // Bounds x 0..20, y 0..105: the tall case.
  const double d = ((4.0 / 3) * 105 - 20) / 2;
  const Window window{0 - d - 4, -3, 20 + d + 4, 108};
  int column = 0, row = 0;
  PixelOf(window, 0.5, 6, column, row);
  EXPECT_TRUE(ColourNear(shot, column, row, LightGrey));
  PixelOf(window, 0.5, 1, column, row);
  EXPECT_FALSE(ColourNear(shot, column, row, LightGrey));
  // The track runs from the oldest kept position to the newest.
  PixelOf(window, 0, 60, column, row);
  EXPECT_TRUE(ColourNear(shot, column, row, LightGrey));
}
