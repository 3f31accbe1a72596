// Vectors, range and pause: help for the student that does not change the flight.
#include "commands/help_commands.h"

#include <string>

#include "commands/tick_paused_print.h"
#include "console/console.h"
#include "console/rounding.h"
#include "flight/navigation.h"

namespace {

// The width of the longest row: 14 characters of "Forcast Wind: " and three digits.
constexpr int vectorsClearWidth = 17;
// "Range:" and "miles" take 11 columns, which leaves 13 for the number and the blanks around it.
constexpr int rangeClearWidth = 24;


void DiscardOneKey() { WaitForKey(); }

}  // namespace

// The same heading is worked out three times with only the wind changed. The arguments are copies,
// so ticks during the wait for a key do not alter what is shown.
void ShowVectors(float radial, float dme, float fixRadial, float fixDme, float trueAirspeed,
                 float forecastWindDirection, float forecastWindSpeed, float actualWindDirection,
                 float actualWindSpeed) {
  const float noWindHeading = ComputeHeadingToFix(radial, dme, fixRadial, fixDme, trueAirspeed, 0, 0);
  const float forecastWindHeading = ComputeHeadingToFix(
      radial, dme, fixRadial, fixDme, trueAirspeed, forecastWindDirection, forecastWindSpeed);
  const float actualWindHeading = ComputeHeadingToFix(radial, dme, fixRadial, fixDme, trueAirspeed,
                                                      actualWindDirection, actualWindSpeed);
  PrintWithTickStopped([&] {
    MoveCursor(21, 1);
    PrintFormatted("No Wind:      ###", {static_cast<double>(noWindHeading)});
    NewLine();
    MoveCursor(22, 1);
    PrintFormatted("Forcast Wind: ###", {static_cast<double>(forecastWindHeading)});
    NewLine();
    MoveCursor(23, 1);
    PrintFormatted("Actual Wind:  ###", {static_cast<double>(actualWindHeading)});
    NewLine();
  });
  // The tick is on again here, so the run goes on while the text stays up. The key is taken from
  // the buffer and cannot act as a command afterwards.
  DiscardOneKey();
  PrintWithTickStopped([&] {
    for (int row = 21; row <= 23; ++row) {
      MoveCursor(row, 1);
      PrintText(std::string(vectorsClearWidth, ' '));
    }
  });
}

void ShowRange(float rangeToFix) {
  PrintWithTickStopped([&] {
    MoveCursor(23, 1);
    PrintText("Range:");
    // PrintNumber writes its own blanks around the number, so the texts on either side carry none.
    PrintNumber(RoundHalfToEven(rangeToFix));
    PrintText("miles");
  });
  DiscardOneKey();
  PrintWithTickStopped([&] {
    MoveCursor(23, 1);
    PrintText(std::string(rangeClearWidth, ' '));
  });
}

// TickOff, unlike TickStop, forgets a tick that falls due, so the next one comes a whole interval
// after the pause ends.
void PauseRun(float pausedAt, float& timeBase) {
  TickOff();
  DiscardOneKey();
  // Moves the base on by the length of the pause: base 100, paused at 103 and resumed at 303 gives
  // 300, so 3 seconds have still elapsed.
  timeBase = static_cast<float>(ClockSeconds()) + timeBase - pausedAt;
  TickOn();
}
