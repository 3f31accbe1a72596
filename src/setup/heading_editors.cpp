// The setup editors of the instrument's starting settings: heading, course select and captain's bars.
#include "console/console.h"
#include "exercise/setup_limits.h"
#include "flight/navigation.h"
#include "flight/wind.h"
#include "setup/digit_field.h"
#include "setup/editor_frame.h"
#include "setup/editors.h"

namespace {

// Three screens ask for a direction and store it through the caller's reference once it is
// accepted. Heading and course first ask for a method: some methods compute or copy the value and
// return at once, while the manual one goes on to a digit field. The captain's bars go straight to
// the field. A refused answer shows a message for three seconds and starts the whole screen again,
// with the stored value untouched.
constexpr float fullCircle = 360;
constexpr double refusalSeconds = 3;

// The answers to the method questions, compared exactly with what was typed.
constexpr float manualHeading = 1;
constexpr float randomHeading = 2;
constexpr float noWindHeading = 3;
constexpr float forecastWindHeading = 4;
constexpr float actualWindHeading = 5;
constexpr float fixRadialCourse = 1;
constexpr float reciprocalCourse = 2;
constexpr float manualCourse = 3;

// Both ends are included, so 0 and 360 are both accepted and stay different stored values; 360 is
// not folded to 0.
bool WithinDirections(float value) {
  return value >= lowestDirection && value <= highestDirection;
}

void PrintDirectionRefusal() { PrintLine("Please enter a number between 0 and 360."); }

}  // namespace

// Methods 2 to 5 store their result and return, so the typed entry at the bottom is reached with
// method 1 alone. All parameters but the last are only read.
void EditInitialHeading(float& startRadial, float& startDme, float& fixRadial, float& fixDme,
                        float& trueAirspeed, float& forecastWindDirection,
                        float& forecastWindSpeed, float& actualWindDirection,
                        float& actualWindSpeed, float& initialHeading) {
  for (;;) {
    ClearScreen();
    PrintLine("With this value you have several choices.  You can choose to:");
    PrintLine("   1. enter the starting heading manually,");
    PrintLine("   2. have the computer choose a heading at random");
    PrintLine("   3. have the computer put you on a no wind heading to the fix");
    PrintLine("   4. have the computer put you on a heading adjusted for forecast winds");
    PrintLine("   5. have the computer put you on a heading adjusted for actual winds");
    NewLine();
    // The answer stays a float, so 2.0 selects method 2, while 2.5 equals none of the constants
    // and ends in the refusal below.
    const float headingMethod =
        InputNumber("Which method would you prefer <1-5> ", QuestionMark::Shown);

    // The computed headings are kept as they come, unrounded.
    if (headingMethod == randomHeading) {
      RandomDirectionBetween(0, fullCircle, initialHeading);
      return;
    }
    if (headingMethod == noWindHeading) {
      // A wind speed of zero takes the wind out of the calculation, so the zero given as its
      // direction has no effect.
      initialHeading =
          ComputeHeadingToFix(startRadial, startDme, fixRadial, fixDme, trueAirspeed, 0, 0);
      return;
    }
    if (headingMethod == forecastWindHeading) {
      initialHeading = ComputeHeadingToFix(startRadial, startDme, fixRadial, fixDme, trueAirspeed,
                                           forecastWindDirection, forecastWindSpeed);
      return;
    }
    if (headingMethod == actualWindHeading) {
      initialHeading = ComputeHeadingToFix(startRadial, startDme, fixRadial, fixDme, trueAirspeed,
                                           actualWindDirection, actualWindSpeed);
      return;
    }
    if (headingMethod != manualHeading) {
      PrintLine("Please enter a number between 1 and 5.");
      Delay(refusalSeconds);
      // Starting again clears the screen and asks for the method anew, also after a bad heading
      // further down.
      continue;
    }

    PrintText("Presently, the initial heading is");
    PrintNumber(initialHeading);
    NewLine();
    PrintLine("Press ESCAPE to leave unchanged.");
    PrintLine("Enter the new initial heading (0-360):");
    // Row 11 and column 40 must match the text above: the question is on row 8, three rows follow
    // it, and the 38-character prompt plus a blank ends in column 39. Adding or rewording a line
    // means moving the field. The current heading goes in so that Escape can give it back
    // unrounded.
    const DigitFieldResult field = ReadDigitField(11, 40, initialHeading);
    if (!WithinDirections(field.fieldValue)) {
      PrintDirectionRefusal();
      Delay(refusalSeconds);
      continue;
    }
    // An Enter on the empty field arrives here as 0 and is stored as such.
    initialHeading = field.fieldValue;
    return;
  }
}

void EditCourseSelect(float& fixRadial, float& courseSelect) {
  for (;;) {
    ClearScreen();
    PrintLine("With this value you have 2 choices.  You can choose to:");
    PrintLine("   1. use the fix radial");
    PrintLine("   2. use the reciprocal of the fix radial");
    PrintLine("   3. enter the starting course manually");
    NewLine();
    const float courseMethod =
        InputNumber("Which method would you prefer <1,2 or 3> ", QuestionMark::Shown);

    if (courseMethod == fixRadialCourse) {
      // This copies the radial as it is now; a later change of the fix radial does not move the
      // course.
      courseSelect = fixRadial;
      return;
    }
    if (courseMethod == reciprocalCourse) {
      // The result stays within the circle: 45 gives 225, 300 gives 120, 180 gives 0.
      courseSelect = ReciprocalOfRadial(fixRadial);
      return;
    }
    if (courseMethod != manualCourse) {
      PrintLine("Please enter a number between 1 and 3.");
      Delay(refusalSeconds);
      continue;
    }

    PrintText("Presently, the selected course is");
    PrintNumber(courseSelect);
    NewLine();
    PrintLine("Enter initial course (0-360): ");
    // The prompt is on row 8 and its 29 characters and trailing blank fill columns 1 to 30, so
    // typing starts in column 31.
    const DigitFieldResult field = ReadDigitField(8, 31, courseSelect);
    if (!WithinDirections(field.fieldValue)) {
      PrintDirectionRefusal();
      Delay(refusalSeconds);
      continue;
    }
    courseSelect = field.fieldValue;
    return;
  }
}

void EditCaptainsBars(float& barsSetting) {
  for (;;) {
    ClearScreen();
    PrintLine("Enter the new captain's bars position.");
    PrintLine("Press ESCAPE to leave the value unchanged.");
    NewLine();
    PrintText("Presently, the heading set marker is on");
    PrintNumber(barsSetting);
    NewLine();
    PrintLine("Enter the desired position:");
    const DigitFieldResult field = ReadDigitField(5, 29, barsSetting);
    // Here the accepted value leaves the loop, and a refused one falls through to the message and
    // the next round.
    if (WithinDirections(field.fieldValue)) {
      barsSetting = field.fieldValue;
      return;
    }
    PrintLine("Please enter a number between 0 and 360 degrees.");
    Delay(refusalSeconds);
  }
}
