// The figures over the card: captain's bars, bearing pointer, course arrow, deviation
// bar, TO/FROM and the aircraft.
#include "display/pointers.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "console/console.h"
#include "display/instrument_frame.h"

namespace {

// Draws the figures that lie over the compass card, each placed by a screen angle worked out from
// the heading and the figure's own direction. Filled figures get a closed outline first and then a
// flood fill from a seed inside it, so the order of those steps matters. Nothing is remembered
// between calls except the pixels on the screen: a figure is erased by drawing it in colour 0 with
// the same heading, course and radial it was drawn with.
constexpr int barsOutlineColour = 8;
// At this limit the bar's middle stands 69.3 units out (33 * 10.5 / 5), so its three lines stay
// inside the deviation frame, which ends at 71.
constexpr double maximumDeviationDegrees = 10.5;
constexpr double dotSpacing = 33;  // one dot spacing stands for 5 degrees
constexpr double degreesPerDot = 5;
constexpr double deviationBarHalfLength = 88;
constexpr double deviationDotOffsets[] = {66, -66, 33, -33};

// Lines joining each point to the next, in the order given.
void DrawFramePath(double screenAngle, std::initializer_list<FramePoint> points, int colour) {
  // Stays null for the first point, which has nothing to join to. The path is not closed by
  // itself: a figure to be filled must repeat its first point or add the last side separately.
  const FramePoint* previous = nullptr;
  for (const FramePoint& point : points) {
    if (previous) DrawFrameLine(screenAngle, *previous, point, colour);
    previous = &point;
  }
}

void DrawPolarLine(double screenAngle, double r1, double d1, double r2, double d2, int colour) {
  DrawWorldLine(PolarPoint(screenAngle, r1, d1), PolarPoint(screenAngle, r2, d2), colour);
}

void FillAtPolarPoint(double screenAngle, double radius, double offset, int fillColour,
                      int borderColour) {
  const WorldPoint at = PolarPoint(screenAngle, radius, offset);
  FloodFill(at.x, at.y, fillColour, borderColour);
}

// The bearing from the aircraft to the station on a radial.
double StationBearing(double radial) { return radial + 180; }

void DrawBox(double screenAngle, double sign, int colour) {
  DrawFramePath(screenAngle,
                {{-8 * sign, 39 * sign},
                 {-8 * sign, 55 * sign},
                 {8 * sign, 55 * sign},
                 {8 * sign, 39 * sign},
                 {-8 * sign, 39 * sign}},
                colour);
}

}  // namespace

void DrawCaptainsBars(double heading, double barsHeading, int colour) {
  const double angle = ScreenAngle(heading, barsHeading);
  // The outline is also the border that stops the fills below, so an erase has to turn both black.
  const int outline = colour != 0 ? barsOutlineColour : 0;
  DrawPolarLine(angle, 174, -4.7, 165, -5, outline);
  DrawPolarLine(angle, 174, 4.7, 165, 5, outline);
  DrawPolarLine(angle, 174, -4.7, 174, 4.7, outline);
  DrawPolarLine(angle, 165, -5, 165, 5, outline);
  // Seeds in both halves: the split line of an earlier drawing divides the inside.
  for (double offset : {4.0, -4.0, 1.0, -1.0}) {
    FillAtPolarPoint(angle, 170, offset, colour, outline);
  }
  // The split is black whatever the colour, and comes last because a fill bounded by the grey
  // outline would paint over it.
  DrawPolarLine(angle, 174, 0, 165, 0, 0);
}

// The pointer aims at the station, not along the radial: with heading 0 and radial 180 it stands
// at the top.
void DrawBearingPointer(double heading, double radial, int colour) {
  const double angle = ScreenAngle(heading, StationBearing(radial));
  DrawPolarLine(angle, 175, -1, 165, -1, colour);
  DrawPolarLine(angle, 165, -1, 165, 1, colour);
  DrawPolarLine(angle, 165, 1, 175, 1, colour);
  // The head's base is left open between -1 and 1, joining head and stem into one inside for the
  // single seed at 180.
  DrawPolarLine(angle, 175, 1, 175, 3, colour);
  DrawPolarLine(angle, 175, 3, 184, 0, colour);
  DrawPolarLine(angle, 184, 0, 175, -3, colour);
  DrawPolarLine(angle, 175, -3, 175, -1, colour);
  FillAtPolarPoint(angle, 180, 0, colour, colour);
}

void DrawDeviationFrame(double heading, double course, int colour) {
  const double angle = ScreenAngle(heading, course);
  DrawFrameLine(angle, {-71, -66}, {-71, -75}, colour);
  DrawFrameLine(angle, {-71, -75}, {71, -75}, colour);
  DrawFrameLine(angle, {71, -66}, {71, -75}, colour);
  DrawFrameLine(angle, {71, -66}, {-71, -66}, colour);
}

void DrawCourseArrowTail(double heading, double course, int colour) {
  const double angle = ScreenAngle(heading, course);
  DrawFramePath(angle, {{-1, -91}, {-1, -105}, {0, -112}, {1, -105}, {1, -91}}, colour);
  // Closes the open end of the tail; without this side the fill would run out over the instrument.
  DrawFrameLine(angle, {-1, -91}, {1, -91}, colour);
  FillAtFramePoint(angle, {0, -100}, colour, colour);
}

void DrawCourseArrowHead(double heading, double course, int colour) {
  const double angle = ScreenAngle(heading, course);
  DrawFramePath(angle,
                {{-1, 91}, {-1, 98}, {-3, 98}, {0, 112}, {3, 98}, {1, 98}, {1, 91}, {-1, 91}},
                colour);
  FillAtFramePoint(angle, {0, 100}, colour, colour);
}

void DrawDeviationDots(double heading, double course, int colour) {
  // The across axis of the course figures, at screen angle heading - course.
  const double across = Radians(heading - course);
  const double c = std::cos(across), s = std::sin(across);
  for (int i = -1; i <= 1; ++i) {
    for (int j = -1; j <= 1; ++j) {
      for (double k : deviationDotOffsets) {
        // Only the dot's centre turns with the course. The 3 by 3 block around it stays upright,
        // so its shape does not depend on the angle.
        SetPixel(k * c + i, k * s + j, colour);
      }
    }
  }
}

void DrawToFromIndicator(double heading, double course, double radial, int boxColour,
                         int triangleColour) {
  const double angle = ScreenAngle(heading, course);
  DrawBox(angle, 1, boxColour);
  DrawBox(angle, -1, boxColour);
  // TO when the station lies within 90 degrees of the course; a right angle is FROM.
  const bool to = CosineOfDegrees(StationBearing(radial) - course) > 0;
  const double sign = to ? 1 : -1;
  DrawFramePath(angle,
                {{-6 * sign, 41 * sign}, {6 * sign, 41 * sign}, {0, 53 * sign},
                 {-6 * sign, 41 * sign}},
                triangleColour);
  // The seed lies between the triangle's base at 41 and its tip at 53, on whichever side was
  // chosen.
  FillAtFramePoint(angle, {0, 47 * sign}, triangleColour, triangleColour);
}

void DrawDeviationBar(double heading, double course, double radial, int colour) {
  const double angle = ScreenAngle(heading, course);
  const double offCourse = Radians(StationBearing(radial) - course);
  // Folds the angle into -90..90, so only the distance from the course line counts, ahead or
  // behind. For course 0, radial 185 gives 5 degrees and an offset of 33; radial 5 also folds to
  // 5, but its negative cosine turns that into -33.
  double deviationDegrees = Degrees(std::atan(std::tan(offCourse)));
  deviationDegrees =
      std::clamp(deviationDegrees, -maximumDeviationDegrees, maximumDeviationDegrees);
  // Behind the station the folded angle has the other sense.
  if (std::cos(offCourse) < 0) deviationDegrees = -deviationDegrees;
  const double deviationOffset = dotSpacing * deviationDegrees / degreesPerDot;
  // Three lines one unit apart give the bar its width, so erasing needs the same radial to hit all
  // of them.
  for (int i = -1; i <= 1; ++i) {
    DrawFrameLine(angle, {deviationOffset + i, deviationBarHalfLength},
                  {deviationOffset + i, -deviationBarHalfLength}, colour);
  }
}

// Takes no angle because the aircraft stays fixed while the card turns. The deviation bar can
// cross it, so it has to be redrawn after the bar.
void DrawAircraftSymbol() {
  constexpr int symbolColour = 7;
  DrawLine(-26, 0, 26, 0, symbolColour);
  DrawLine(0, 16, 0, -36, symbolColour);
  DrawLine(-13, -30, 13, -30, symbolColour);
}
