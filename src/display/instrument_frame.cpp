// Angles and the two point forms shared by the compass card and the pointers.
#include "display/instrument_frame.h"

#include <cmath>

#include "console/console.h"

namespace {

// pi as the instrument has always computed it; drawing and erasing share it, so an
// erase falls on the pixels of the drawing.
const double pi = 4 * std::atan(1.0);

// The cosine and sine of an angle in radians. The points of one figure share their
// angle (a label's strokes, a graduation's two ends), and an update draws its
// figures again at the angles of the update before (a pointer erased where it was
// drawn, the bars and the course figures where they stand), so the answers for the
// last few angles are kept, the latest looked at first.
void CosineAndSine(double angle, double& c, double& s) {
  struct Kept {
    double angle = 0, cosine = 1, sine = 0;
  };
  constexpr int keptCount = 16;
  static Kept kept[keptCount];
  static int latest = 0;
  if (kept[latest].angle != angle) {
    int found = -1;
    for (int k = 0; k < keptCount; ++k) {
      if (kept[k].angle == angle) {
        found = k;
        break;
      }
    }
    if (found < 0) {
      found = (latest + 1) % keptCount;
      kept[found] = {angle, std::cos(angle), std::sin(angle)};
    }
    latest = found;
  }
  c = kept[latest].cosine;
  s = kept[latest].sine;
}

}  // namespace

void SetRunWorldWindow() {
  SetWorldWindow(runWindowLeft, runWindowTop, runWindowRight, runWindowBottom);
}

double Radians(double degrees) { return degrees * pi / 180; }

double Degrees(double radians) { return radians * 180 / pi; }

double CosineOfDegrees(double degrees) {
  const double turn = std::fabs(std::fmod(degrees, 360.0));  // exact
  if (turn == 90 || turn == 270) return 0;
  return std::cos(Radians(degrees));
}

double ScreenAngle(double heading, double cardDirection) { return 90 + heading - cardDirection; }

WorldPoint PolarPoint(double screenAngle, double radius, double offset) {
  double c = 1, s = 0;
  CosineAndSine(Radians(screenAngle + offset), c, s);
  return {radius * c, radius * s};
}

WorldPoint FrameToWorld(double screenAngle, FramePoint point) {
  double c = 1, s = 0;
  CosineAndSine(Radians(screenAngle), c, s);
  return {point.o * c + point.a * s, point.o * s - point.a * c};
}

void DrawWorldLine(WorldPoint from, WorldPoint to, int colour) {
  DrawLine(from.x, from.y, to.x, to.y, colour);
}

void DrawFrameLine(double screenAngle, FramePoint from, FramePoint to, int colour) {
  DrawWorldLine(FrameToWorld(screenAngle, from), FrameToWorld(screenAngle, to), colour);
}

void FillAtFramePoint(double screenAngle, FramePoint seed, int fillColour, int borderColour) {
  const WorldPoint at = FrameToWorld(screenAngle, seed);
  FloodFill(at.x, at.y, fillColour, borderColour);
}
