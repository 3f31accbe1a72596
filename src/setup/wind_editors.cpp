// The setup editors of the wind: direction and speed, entered as forecast or as actual.
#include "console/console.h"
#include "exercise/setup_limits.h"
#include "flight/wind.h"
#include "setup/digit_field.h"
#include "setup/editor_frame.h"
#include "setup/editors.h"

namespace {

// The method is a float because InputNumber returns one. Whole numbers this small are exact in a
// float, so comparing with == is reliable and an answer of 1.5 matches neither.
constexpr float forecastMethod = 1;
constexpr float actualMethod = 2;
constexpr double windRefusalSeconds = 3;

bool IsWindMethod(float windMethod) {
  return windMethod == forecastMethod || windMethod == actualMethod;
}

// The largest speed accepted: a forecast leaves room for the actual wind drawn
// near it, an actual wind stays below the airspeed; neither above 300 knots.
float WindSpeedLimit(float windMethod, float trueAirspeed) {
  // At an airspeed of 60 this gives 45 for a forecast and 59 for an actual wind; at 420 both reach
  // the cap of 300.
  return windMethod == forecastMethod ? ForecastWindLimit(trueAirspeed) : ActualWindLimit(trueAirspeed);
}

}  // namespace

// Entering a forecast draws the actual direction from it; entering an actual direction sets the
// forecast to the same value. The menu copy follows the forecast in both cases, and also after
// ESC.
void EditWindDirection(float& forecastWindDirection, float& actualWindDirection,
                       float& menuWindDirection) {
  for (;;) {
    ClearScreen();
    PrintLine("With this value you have 2 choices.");
    PrintLine("  1. Enter the forecast wind direction");
    PrintLine("  2. Enter the actual wind direction");
    NewLine();
    PrintLine("  If you enter a forecast wind direction, actual winds will be");
    PrintLine("  within 30 degrees of that direction.  All directions should");
    PrintLine("  already be converted from true to magnetic for this program.");
    PrintLine("  And don't forget, the direction is where the wind is coming from.");
    NewLine();
    const float windMethod =
        InputNumber("  Which method would you prefer <1 or 2>", QuestionMark::Shown);
    // This extra row belongs to the layout: the prompt lands on row 15, where the field expects
    // it.
    NewLine();
    // Starts over without message or delay; nothing has been stored yet.
    if (!IsWindMethod(windMethod)) continue;

    PrintText("  Currently, the winds are from");
    PrintNumber(menuWindDirection);
    NewLine();
    PrintLine("  Press ESCAPE to leave the value unchanged.");
    NewLine();
    // Both prompts are 44 characters long, so one echo column, 46, serves either.
    PrintLine(windMethod == forecastMethod ? "  Enter the forecast wind direction <0-360>:"
                                           : "  Enter the actual wind direction <0 - 360>:");
    // ESC restores the forecast whichever method was chosen, even where the row above shows a
    // different menu value.
    const DigitFieldResult field = ReadDigitField(15, 46, forecastWindDirection);
    const float direction = field.fieldValue;
    if (direction < lowestDirection || direction > highestDirection) {
      PrintLine("  Please enter a number between 0 and 360.");
      Delay(windRefusalSeconds);
      continue;
    }
    // Without this test ESC would draw a new actual direction, or overwrite it with the forecast,
    // although the user asked for no change.
    if (!field.leftWithEscape) {
      if (windMethod == forecastMethod) {
        PickActualWindDirection(direction, actualWindDirection);
      } else {
        actualWindDirection = direction;
      }
      forecastWindDirection = direction;
    }
    // Outside the test for ESC on purpose of the result: after ESC, direction is the old forecast,
    // so a menu copy of 10 beside a forecast of 250 becomes 250.
    menuWindDirection = direction;
    return;
  }
}

// Works like the direction editor, except that the upper limit depends on the method and on the
// airspeed, which is only read.
void EditWindSpeed(float& forecastWindSpeed, float& actualWindSpeed, float& menuWindSpeed,
                   float& trueAirspeed) {
  for (;;) {
    ClearScreen();
    PrintLine("With this value you have 2 choices.  You can choose to:");
    PrintLine("  1. Enter the forecast wind speed");
    PrintLine("  2. Enter the actual wind speed");
    NewLine();
    PrintLine("  If you enter a forecast speed, the actual wind speed will be within");
    PrintLine("  plus or minus 30% of the forecast.  Also note that actual winds must");
    PrintLine("  not exceed your true airspeed or 300 knots.  Therefore forecast winds");
    PrintLine("  are limited to 75% of your true airspeed.  This allows the actual");
    PrintLine("  wind to be as much as 97% of your true airspeed.  Imagine going");
    PrintLine("  100 knots into a 97 knot headwind.");
    NewLine();
    const float windMethod =
        InputNumber("  Which method would you prefer <1 or 2> ", QuestionMark::Shown);
    // No blank row follows the question here, so the prompt falls on row 16.
    if (!IsWindMethod(windMethod)) continue;

    PrintText("  Currently, the winds are");
    PrintNumber(menuWindSpeed);
    PrintText("knots.");
    NewLine();
    PrintLine("  Press ESCAPE to leave the value unchanged.");
    NewLine();
    // Worked out once per pass, after the method is known, so the prompt, the test and the refusal
    // name the same limit.
    const float speedLimit = WindSpeedLimit(windMethod, trueAirspeed);
    PrintText(windMethod == forecastMethod ? "  Enter the forecast wind speed <0 to"
                                           : "  Enter the actual wind speed <0 to");
    PrintNumber(speedLimit);
    PrintText(">:");
    NewLine();
    // The longest prompt, a forecast with a three-digit limit, takes 44 characters, so column 46
    // is clear of it.
    const DigitFieldResult field = ReadDigitField(16, 46, forecastWindSpeed);
    const float speed = field.fieldValue;
    // A restored forecast is tested too: 300 at an airspeed of 300 exceeds the actual limit of 299
    // and is refused even after ESC.
    if (speed < lowestWindSpeed || speed > speedLimit) {
      PrintText("  Please enter a number between 0 and");
      PrintNumber(speedLimit);
      PrintText(".");
      NewLine();
      Delay(windRefusalSeconds);
      continue;
    }
    // ESC skips both winds; only the menu copy below is brought level with the forecast.
    if (!field.leftWithEscape) {
      if (windMethod == forecastMethod) {
        PickActualWindSpeed(speed, actualWindSpeed);
      } else {
        actualWindSpeed = speed;
      }
      forecastWindSpeed = speed;
    }
    menuWindSpeed = speed;
    return;
  }
}
