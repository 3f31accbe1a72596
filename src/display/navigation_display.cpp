// The navigation display: what each tick redraws and the run screen's readouts.
#include "display/navigation_display.h"

#include <cmath>
#include <string>

#include "console/console.h"
#include "console/three_digits.h"
#include "display/compass_card.h"
#include "display/pointers.h"
#include "console/rounding.h"

namespace {

constexpr int cardMajorColour = 15;
constexpr int cardMinorColour = 7;
constexpr int labelColour = 15;
constexpr int barsColour = 7;
constexpr int pointerColour = 15;
constexpr int frameColour = 8;
constexpr int arrowColour = 15;
constexpr int dotsColour = 15;
constexpr int boxColour = 8;
constexpr int triangleColour = 15;
constexpr int barColour = 15;
constexpr int lubberColour = 7;
constexpr int erase = 0;
// The captain's bars are redrawn after a pointer erase when the pointer came this
// close to them (degrees).
constexpr double barsRepairSeparation = 10;

constexpr int readoutRow = 3;
constexpr int labelRow = 4;
constexpr int dmeColumn = 11;
constexpr int courseColumn = 66;
constexpr int sideFirstRow = 12;
constexpr int leftColumn = 1;
constexpr int rightColumn = 70;


void PrintAt(int row, int column, const char* text) {
  MoveCursor(row, column);
  PrintText(text);
}

// A filled figure is erased by drawing it again in colour 0, whose fill starts at
// one seed and stops at black. The black centre line drawn over the instrument on
// every update splits a figure lying across it, so that seed reaches only one
// piece, or none when it lies on the line. Drawing the figure first in a colour
// the instrument never uses fills its whole inside, black included, and the erase
// then clears all of it, as it would have without the line. The screen is never
// shown in between. The captain's bars are erased the same way: the erase of a
// pointer that lay over them leaves black lines across them, which would keep the
// erase from reaching every piece.
constexpr int joiningColour = 1;

void EraseBars(float heading, float bars) {
  DrawCaptainsBars(heading, bars, joiningColour);
  DrawCaptainsBars(heading, bars, erase);
}

void EraseArrowHead(float heading, float course) {
  DrawCourseArrowHead(heading, course, joiningColour);
  DrawCourseArrowHead(heading, course, erase);
}

void EraseArrowTail(float heading, float course) {
  DrawCourseArrowTail(heading, course, joiningColour);
  DrawCourseArrowTail(heading, course, erase);
}

void EraseToFrom(float heading, float course, float radial) {
  DrawToFromIndicator(heading, course, radial, joiningColour, joiningColour);
  DrawToFromIndicator(heading, course, radial, erase, erase);
}

void DrawCourseFigures(float heading, float course, float radial) {
  DrawDeviationFrame(heading, course, frameColour);
  DrawCourseArrowTail(heading, course, arrowColour);
  DrawCourseArrowHead(heading, course, arrowColour);
  DrawDeviationDots(heading, course, dotsColour);
  DrawToFromIndicator(heading, course, radial, boxColour, triangleColour);
  DrawDeviationBar(heading, course, radial, barColour);
}

void PrintSideValue(int row, int column, float direction, float value) {
  MoveCursor(row, column);
  PrintFormatted("\\ \\/###", {FormatThreeDigits(direction), static_cast<double>(value)});
  NewLine();
}

void PrintLabelsAndSideValues(float fixRadial, float fixDme, float forecastWindDirection,
                              float forecastWindSpeed) {
  PrintAt(labelRow, courseColumn, "COURSE");
  PrintAt(labelRow, dmeColumn, "MILES");
  PrintAt(sideFirstRow, leftColumn, "Forecast");
  PrintAt(sideFirstRow + 1, leftColumn, "Winds:");
  PrintSideValue(sideFirstRow + 2, leftColumn, forecastWindDirection, forecastWindSpeed);
  PrintAt(sideFirstRow, rightColumn, "Desired");
  NewLine();
  PrintAt(sideFirstRow + 1, rightColumn, "Fix:");
  NewLine();
  PrintSideValue(sideFirstRow + 2, rightColumn, fixRadial, fixDme);
}

// The four rings whole: they do not turn with the card.
void DrawWholeRings() { DrawCompassRings(1, 361); }

void FullRedraw(float heading, float course, float bars, float newRadial) {
  static ScreenBackground rings;
  ClearScreenToBackground(rings, DrawWholeRings);
  DrawCardFace(heading, cardMajorColour, cardMinorColour, labelColour);
  DrawCaptainsBars(heading, bars, barsColour);
  DrawBearingPointer(heading, newRadial, pointerColour);
  DrawCourseFigures(heading, course, newRadial);
}

// The bars share the rim with the bearing pointer, whose erase cuts into them.
void BarsStep(float heading, float previousHeading, float bars, float previousBars,
              float barsBearingSeparation) {
  if (previousBars != bars) {
    EraseBars(previousHeading, previousBars);
    DrawCaptainsBars(heading, bars, barsColour);
  } else if (barsBearingSeparation < barsRepairSeparation) {
    DrawCaptainsBars(previousHeading, previousBars, barsColour);
  }
}

// The 10-degree piece of the rings where the erased bearing pointer lay.
void RingRepair(float previousHeading, float radial) {
  const double turn = static_cast<double>(previousHeading) - radial;
  DrawCompassRings(turn + 625, turn + 635);
}

void CourseRedraw(float heading, float previousHeading, float course, float previousCourse,
                  float bars, float previousBars, float radial, float newRadial,
                  float barsBearingSeparation) {
  DrawDeviationFrame(previousHeading, previousCourse, erase);
  EraseArrowTail(previousHeading, previousCourse);
  EraseArrowHead(previousHeading, previousCourse);
  DrawDeviationDots(previousHeading, previousCourse, erase);
  EraseToFrom(previousHeading, previousCourse, radial);
  DrawDeviationBar(previousHeading, previousCourse, radial, erase);
  DrawBearingPointer(previousHeading, radial, erase);
  BarsStep(heading, previousHeading, bars, previousBars, barsBearingSeparation);
  RingRepair(previousHeading, radial);
  DrawBearingPointer(heading, newRadial, pointerColour);
  DrawCourseFigures(heading, course, newRadial);
}

void SteadyUpdate(float heading, float previousHeading, float course, float previousCourse,
                  float bars, float previousBars, float radial, float newRadial,
                  float barsBearingSeparation) {
  EraseToFrom(previousHeading, previousCourse, radial);
  DrawDeviationBar(previousHeading, previousCourse, radial, erase);
  // Erasing the old bar cut gaps into the frame; this redraw fills them.
  DrawDeviationFrame(heading, course, frameColour);
  DrawToFromIndicator(heading, course, newRadial, boxColour, triangleColour);
  DrawDeviationBar(heading, course, newRadial, barColour);
  DrawBearingPointer(previousHeading, radial, erase);
  BarsStep(heading, previousHeading, bars, previousBars, barsBearingSeparation);
  RingRepair(previousHeading, radial);
  DrawBearingPointer(heading, newRadial, pointerColour);
  // The old bar may have lain over a dot.
  DrawDeviationDots(heading, course, dotsColour);
}

void DrawAlwaysDrawnPart(float course, float newDme) {
  DrawAircraftSymbol();
  DrawLine(0, 195, 0, 118, lubberColour);
  DrawLine(0, 112, 0, 18, erase);
  MoveCursor(readoutRow, dmeColumn);
  PrintFormatted("###.#", {RoundHalfToEven(static_cast<double>(newDme) * 10) / 10});
  NewLine();
  MoveCursor(readoutRow, courseColumn);
  PrintFormatted("\\ \\", {FormatThreeDigits(course)});
}

}  // namespace

// Called by the flight tick once per second, and with previousHeading made to
// differ from heading whenever the whole screen must be drawn afresh.
void UpdateNavigationDisplay(float heading, float previousHeading, float course,
                             float previousCourse, float bars, float previousBars,
                             float radial, float newRadial, float newDme,
                             float barsBearingSeparation, float fixRadial, float fixDme,
                             float forecastWindDirection, float forecastWindSpeed) {
  if (previousHeading != heading) {
    FullRedraw(heading, course, bars, newRadial);
    PrintLabelsAndSideValues(fixRadial, fixDme, forecastWindDirection, forecastWindSpeed);
  } else if (previousCourse != course) {
    CourseRedraw(heading, previousHeading, course, previousCourse, bars, previousBars, radial,
                 newRadial, barsBearingSeparation);
  } else {
    SteadyUpdate(heading, previousHeading, course, previousCourse, bars, previousBars, radial,
                 newRadial, barsBearingSeparation);
  }
  DrawAlwaysDrawnPart(course, newDme);
}
