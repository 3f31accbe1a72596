// The God's-eye view: station, fix and ground track from above, north up, scaled to fit.
#include "display/gods_eye_view.h"

#include <algorithm>

#include "console/console.h"
#include "display/instrument_frame.h"

namespace {

constexpr float sideMargin = 4;      // NM left and right
constexpr float endMargin = 3;       // NM top and bottom
constexpr float stationRadius = 1;   // NM
constexpr float pointRadius = 0.5f;  // NM

struct Bounds {
  float minX = 0, maxX = 0, minY = 0, maxY = 0;  // the station is always inside
};

Bounds TrackBounds(const TrackLog& log, int trackCount) {
  Bounds b;
  for (int k = 0; k <= trackCount; ++k) {
    const TrackPoint& p = log.slots[static_cast<std::size_t>(k)];
    if (b.minX > p.x) b.minX = p.x;
    if (b.minY > p.y) b.minY = p.y;
    if (b.maxX < p.x) b.maxX = p.x;
    if (b.maxY < p.y) b.maxY = p.y;
  }
  return b;
}

// A window of 4 : 3 around the bounds, widened or heightened equally on both sides.
void SetViewWindow(const Bounds& b) {
  const float w = b.maxX - b.minX;
  const float h = b.maxY - b.minY;
  if (0.75f * w < h) {
    const float d = ((4.0f / 3.0f) * h - w) / 2;
    SetWorldWindow(b.minX - d - sideMargin, b.minY - endMargin, b.maxX + d + sideMargin,
                   b.maxY + endMargin);
  } else {
    const float e = ((3.0f / 4.0f) * w - h) / 2;
    SetWorldWindow(b.minX - sideMargin, b.minY - e - endMargin, b.maxX + sideMargin,
                   b.maxY + e + endMargin);
  }
}

}  // namespace

void ShowGodsEyeView(const TrackLog& log, int trackCount, const std::function<void()>& whenDrawn) {
  trackCount = std::clamp(trackCount, 0, trackCapacity);
  ClearScreen();
  SetViewWindow(TrackBounds(log, trackCount));
  DrawCircle(0, 0, stationRadius, White);
  DrawCircle(log.slots[0].x, log.slots[0].y, pointRadius, White);
  DrawCircle(log.slots[1].x, log.slots[1].y, pointRadius, LightGrey);
  for (int k = 2; k <= trackCount; ++k) {
    const TrackPoint& from = log.slots[static_cast<std::size_t>(k - 1)];
    const TrackPoint& to = log.slots[static_cast<std::size_t>(k)];
    DrawLine(from.x, from.y, to.x, to.y, LightGrey);
  }
  if (whenDrawn) whenDrawn();
  WaitForKey();
  ClearScreen();
  SetRunWorldWindow();
}
