// The setup editors of single values: true airspeed, slew ratio, fix and starting point.
#include <functional>

#include "console/console.h"
#include "exercise/setup_limits.h"
#include "setup/digit_field.h"
#include "setup/editor_frame.h"
#include "setup/editors.h"

namespace {

// How long each refusal stays on the screen before the next pass clears it and draws the editor
// again.
constexpr double airspeedRefusalSeconds = 5;
constexpr double rangeRefusalSeconds = 3;
constexpr double slewRefusalSeconds = 2;

// PrintNumber puts a blank on each side of a non-negative value, so "is the", 45 and "radial."
// come out as "is the 45 radial."; the airspeed texts add blanks of their own and show two on each
// side.
void PrintValueLine(const char* before, float value, const char* after) {
  PrintText(before);
  PrintNumber(value);
  PrintText(after);
  NewLine();
}

// The frame every field editor shares: the screen, the field with the present
// value as the one ESC restores, and a refusal that waits and draws it all again.
void EditWithField(float& value, const std::function<void()>& drawScreen, int echoRow,
                   int echoColumn, const std::function<bool(float)>& isValid,
                   const std::function<void()>& printRefusal, double refusalSeconds) {
  // Nothing is written to value until isValid accepts the entry, so after a refusal the next field
  // still has the old value to restore.
  for (;;) {
    ClearScreen();
    drawScreen();
    // The result's escape flag is not looked at: a restored value goes through isValid like a
    // typed one, so ESC is refused when the old value is itself out of range.
    const DigitFieldResult field = ReadDigitField(echoRow, echoColumn, value);
    if (isValid(field.fieldValue)) {
      value = field.fieldValue;
      return;
    }
    printRefusal();
    // Without this wait the ClearScreen of the next pass would wipe the refusal at once.
    Delay(refusalSeconds);
  }
}

// Both ends pass, and 360 is stored as 360, not folded to 0. An empty field reads as 0 and is
// accepted too.
bool WithinRadials(float value) { return value >= lowestDirection && value <= highestDirection; }
bool WithinDme(float value) { return value >= lowestDme && value <= highestDme; }

void PrintRadialRefusal() { PrintLine("Please enter a number between 0 and 360 degrees."); }
void PrintDmeRefusal() { PrintLine("Please enter a number between 0 and 200."); }

}  // namespace

// The wind is only read here. With a wind of 38 the floor is 60; with a wind of 62 it is 62, so 61
// is refused. An empty field reads as 0 and is refused as well.
void EditTrueAirspeed(float& trueAirspeed, float& actualWindSpeed) {
  EditWithField(
      trueAirspeed,
      [&] {
        PrintLine("  Enter the TRUE airspeed in nautical miles per hour (KTAS).");
        PrintLine("  Minimum Value: 60 KTAS or the actual wind speed (whichever is greater)");
        PrintLine("  Maximum Value: 999 KTAS.");
        NewLine();
        PrintLine("  Press Escape to leave the value unchanged.");
        NewLine();
        PrintValueLine("  The present true airspeed is ", trueAirspeed, " knots.");
        // This is the eighth row and 39 characters long, so the echo at row 8, column 41 leaves
        // one blank after the colon. Adding or removing a row above means changing that position.
        PrintLine("  Enter the new true airspeed in knots:");
      },
      8, 41,
      // The field holds at most 999, the highest airspeed, so only the floor is tested.
      [&](float typed) { return typed >= lowestTrueAirspeed && typed >= actualWindSpeed; },
      [&] {
        // Leaving the field puts the cursor on row 9; this blank row moves the message to row 10.
        NewLine();
        PrintValueLine("  Value must not be less than 60 knots or winds which are", actualWindSpeed,
                       " knots.");
        PrintLine("                  (Whichever is higher)");
      },
      airspeedRefusalSeconds);
}

// Reads the answer with InputNumber, since a ratio such as 2.5 needs a decimal point. The loop
// ends only on an answer within the limits, and slewRatio keeps its old value until then.
void EditSlewRatio(float& slewRatio) {
  for (;;) {
    ClearScreen();
    PrintLine("Enter the slew ratio.  You can use this number to fast forward the program.");
    PrintLine("A slew ratio of 1.0 will result in the program running real time.  However,");
    PrintLine("you may want to fast forward the program or slow it down.  A slew ratio of");
    PrintLine("3.0 will result in travelling 3 times as fast as normal.  Likewise a slew");
    PrintLine("ratio of 0.5 will result in travelling half as fast as usual.  Maximum");
    PrintLine("value is 9.9, minimum is 0.1.");
    NewLine();
    const float answer = InputNumber("Enter the slew ratio:  ", QuestionMark::Shown);
    // The limits themselves pass. Text that is no number reads as 0 and is refused here, as 0.05
    // is.
    if (answer < lowestSlewRatio) {
      PrintLine("Value may not be less than 0.1");
    } else if (answer > highestSlewRatio) {
      PrintLine("Value may not be more than 9.9");
    } else {
      slewRatio = answer;
      return;
    }
    Delay(slewRefusalSeconds);
  }
}

void EditFixRadial(float& fixRadial) {
  EditWithField(
      fixRadial,
      [&] {
        PrintLine("Enter the new desired fix radial.");
        PrintLine("Press ESCAPE to leave the value unchanged.");
        NewLine();
        PrintValueLine("The present fix radial is the", fixRadial, "radial.");
        // The closing blank makes this 30 characters on row 5, so the echo starts directly after
        // it in column 31.
        PrintLine("Enter the desired fix radial: ");
      },
      5, 31, WithinRadials, PrintRadialRefusal, rangeRefusalSeconds);
}

// The screen does not mention ESC, but the shared field still takes it and keeps the present DME.
// Enter on an empty field stores 0.
void EditFixDme(float& fixDme) {
  EditWithField(
      fixDme,
      [&] {
        PrintValueLine("Presently, the DME of the fix is", fixDme, "DME.");
        PrintLine("Enter the desired fix DME (0-200)");
      },
      2, 35, WithinDme, PrintDmeRefusal, rangeRefusalSeconds);
}

// Same range and refusal as the fix radial; the prompt is five characters longer, which moves the
// echo from column 31 to 36.
void EditStartRadial(float& startRadial) {
  EditWithField(
      startRadial,
      [&] {
        PrintLine("Enter the new starting radial.");
        PrintLine("Press ESCAPE to leave the value unchanged.");
        NewLine();
        PrintValueLine("The present starting radial is the", startRadial, "radial.");
        PrintLine("Enter the desired starting radial: ");
      },
      5, 36, WithinRadials, PrintRadialRefusal, rangeRefusalSeconds);
}

void EditStartDme(float& startDme) {
  EditWithField(
      startDme,
      [&] {
        PrintValueLine("Presently, the starting DME is", startDme, "DME.");
        PrintLine("Enter the desired starting DME (0-200):");
      },
      2, 41, WithinDme, PrintDmeRefusal, rangeRefusalSeconds);
}
