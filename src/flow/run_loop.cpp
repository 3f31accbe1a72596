// A run from its first picture to the end test, its command keys, and the end of the run.
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "commands/flight_entry.h"
#include "commands/help_commands.h"
#include "console/console.h"
#include "display/gods_eye_view.h"
#include "flight/flight_tick.h"
#include "flight/navigation.h"
#include "flow/driver.h"
#include "flow/run_tick.h"
#include "flow/run_watch.h"

namespace {

// Flies one run and closes it. FlyRun takes the first step, starts a one-second tick that moves
// the aircraft, and polls keys until the range or Escape ends the run; EndRun then stops the tick,
// shows the miss distance and the closing view, and asks about another run. Both work on the
// caller's FlightState, which the tick handler changes too. EndRun prints the previousRange that
// FlyRun leaves behind, so it must follow it.
constexpr double tickIntervalSeconds = 1;
constexpr double firstPictureSeconds = 5;
constexpr float firstRangeMargin = 15;  // the first end test cannot find the range growing
constexpr float passedFixRange = 10;
const std::string escapeKey(1, '\x1b');

// The range has begun to grow after being under 10: 0.8 then 0.9 ends the run, 12 then 12.5 does
// not.
bool PassedTheFix(const FlightState& flight) {
  return flight.previousRange < passedFixRange && flight.previousRange < flight.rangeToFix;
}

// A range that could not be measured is stored as the largest float, so it ends the run through
// these same comparisons.
bool RunHasEnded(const std::string& flightKey, const FlightState& flight) {
  return flightKey == escapeKey || PassedTheFix(flight) || flight.rangeToFix > runRangeLimit;
}

// Which of the end test's conditions ended the run, in the order the test names them.
RunEnding HowTheRunEnded(const std::string& flightKey, const FlightState& flight) {
  if (flightKey == escapeKey) return RunEnding::Escape;
  if (PassedTheFix(flight)) return RunEnding::PassedFix;
  return RunEnding::BeyondLimit;
}

// The G key: the view takes no flight time, and the next tick redraws the whole instrument.
void ShowViewDuringRun(FlightState& flight, TrackLog& log) {
  const auto viewStartedAt = static_cast<float>(ClockSeconds());
  TickOff();
  RecordTrackPoint(flight.radial, flight.dme, flight.trackCount, log);
  ShowGodsEyeView(log, flight.trackCount);
  // A drawn heading that differs from the real one makes the next tick redraw everything the view
  // covered.
  flight.previousHeading = flight.previousHeading - 1;
  // Moves the time base on by the time spent in the view. With a base of 100, opened at 130 and
  // left at 150, it becomes 120, still 30 behind the clock.
  flight.timeBase = static_cast<float>(ClockSeconds()) + flight.timeBase - viewStartedAt;
  TickOn();
}

void HandleFlightKey(const std::string& flightKey, Scenario& scenario, FlightState& flight,
                     TrackLog& log) {
  if (flightKey.size() != 1) return;  // none waiting, or an extended key
  switch (std::toupper(static_cast<unsigned char>(flightKey[0]))) {
    case 'H': {
      // Copied first because the entry may change flight.heading; only a real change is counted.
      const float headingBefore = flight.heading;
      EnterFlightValue(flight.previousHeading, flight.heading, "Heading");
      WatchHeadingEntry(headingBefore, flight.heading);
      RecordTrackPoint(flight.radial, flight.dme, flight.trackCount, log);
      break;
    }
    case 'C':
      EnterFlightValue(flight.previousCourse, flight.course, "Course");
      break;
    case 'B':
      EnterFlightValue(flight.previousBars, flight.bars, "Position");
      break;
    case 'A':
      EnterAirspeed(scenario.trueAirspeed, scenario.actualWindSpeed);
      RecordTrackPoint(flight.radial, flight.dme, flight.trackCount, log);
      break;
    case 'V':
      ShowVectors(flight.radial, flight.dme, scenario.fixRadial, scenario.fixDme,
                  scenario.trueAirspeed, scenario.forecastWindDirection,
                  scenario.forecastWindSpeed, scenario.actualWindDirection,
                  scenario.actualWindSpeed);
      break;
    case 'P':
      PauseRun(static_cast<float>(ClockSeconds()), flight.timeBase);
      break;
    case 'S':
      EnterSlewRatio(scenario.slewRatio);
      break;
    case 'R':
      ShowRange(flight.rangeToFix);
      break;
    case 'G':
      ShowViewDuringRun(flight, log);
      break;
    default:
      break;
  }
}

}  // namespace

void FlyRun(Scenario& scenario, FlightState& flight, TrackLog& log) {
  const FlightState asSet = flight;  // the start as given, before the first step rewrites the radial
  FlyFirstStep(scenario, flight);
  RecordTrackPoint(flight.radial, flight.dme, flight.trackCount, log);
  WatchRunStart(scenario, asSet, flight);
  Delay(firstPictureSeconds);

  // The handler holds references, so scenario and flight must outlive the ticking, which EndRun
  // stops. The watcher is told after the step, since it samples the new position.
  InstallTick(tickIntervalSeconds, [&scenario, &flight] {
    FlightTick(scenario, flight);
    WatchRunTick(flight);
  });
  TickOn();

  flight.rangeToFix = ComputeRangeToFix(flight.radial, flight.dme, scenario.fixRadial, scenario.fixDme);
  // Comparisons with NaN are false, so without this the range tests could not end the run.
  if (!std::isfinite(flight.rangeToFix)) flight.rangeToFix = std::numeric_limits<float>::max();
  flight.previousRange = flight.rangeToFix + firstRangeMargin;
  std::string flightKey;
  while (!RunHasEnded(flightKey, flight)) {
    // Saved before the key is handled, so the test compares the ranges on either side of it. When
    // the range grows from 0.8 to 0.9, 0.8 remains here as the miss distance.
    flight.previousRange = flight.rangeToFix;
    flightKey = ReadKey();
    HandleFlightKey(flightKey, scenario, flight, log);
  }
  WatchRunEnding(HowTheRunEnded(flightKey, flight), flight);
}

bool EndRun(FlightState& flight, TrackLog& log) {
  TickOff();
  MoveCursor(23, 46);
  PrintFormatted("Distance from fix: ###.## miles", {static_cast<double>(flight.previousRange)});
  NewLine();
  // Told once the distance is on the screen and before the wait, so a program closed at this point
  // has already reported its run.
  WatchRunReported();
  WaitForKey();
  // The final position must be recorded before the view, which draws the log and whose callback
  // passes on the track count.
  RecordTrackPoint(flight.radial, flight.dme, flight.trackCount, log);
  ShowGodsEyeView(log, flight.trackCount, [&flight] { WatchRunViewShown(flight); });
  WatchRunEnded();
  SetScreenMode(0);
  MoveCursor(12, 15);
  const std::string anotherAnswer =
      InputLine("Do you want to try another?  Yes or <No> ", QuestionMark::Shown);
  // Leading blanks are skipped: "  yes" gives true, while an empty or blank answer finds nothing
  // and means no.
  const auto first = anotherAnswer.find_first_not_of(" \t\n");
  return first != std::string::npos &&
         std::toupper(static_cast<unsigned char>(anotherAnswer[first])) == 'Y';
}
