// The random fix-to-fix exercise and the start of a run.
#include "flow/random_scenario.h"

#include <cmath>

#include "console/console.h"
#include "display/instrument_frame.h"
#include "flight/wind.h"

namespace {

constexpr int runScreenMode = 9;
constexpr float mirrorChance = 0.5f;

// A whole number, halves to the even neighbour.
float Round(float value) { return std::nearbyint(value); }

}  // namespace

void GenerateRandomScenario(Scenario& scenario) {
  Reseed(ClockSeconds());
  scenario.slewRatio = defaultSlewRatio;
  scenario.trueAirspeed = defaultAirspeed;
  scenario.fixRadial = Round(Random() * 360);
  scenario.fixDme = Round(Random() * 20) + 10;

  scenario.menuWindDirection = Round(Random() * 360);
  scenario.forecastWindDirection = scenario.menuWindDirection;
  PickActualWindDirection(scenario.forecastWindDirection, scenario.actualWindDirection);
  scenario.menuWindSpeed = Round(Random() * 50) + 15;
  scenario.forecastWindSpeed = scenario.menuWindSpeed;
  PickActualWindSpeed(scenario.forecastWindSpeed, scenario.actualWindSpeed);

  // The start lies 45 to 135 degrees counter-clockwise of the fix, 80 to 120 NM out.
  scenario.startRadial = scenario.fixRadial - Round(Random() * 90) - 45;
  if (scenario.startRadial < 0) scenario.startRadial += 360;
  if (scenario.startRadial > 360) scenario.startRadial -= 360;
  scenario.startDme = Round(Random() * 40) + 80;
  scenario.initialHeading = Round(Random() * 359) + 1;

  // Half the exercises are mirrored about the north-south line, putting the start
  // clockwise of the fix; the winds and the heading stay as drawn.
  if (Random() < mirrorChance) {
    scenario.startRadial = 360 - scenario.startRadial;
    scenario.fixRadial = 360 - scenario.fixRadial;
  }
  scenario.courseSelect = scenario.fixRadial;
  scenario.barsSetting = scenario.initialHeading + 45;
  if (scenario.barsSetting > 360) scenario.barsSetting -= 360;
}

void StartRun(const Scenario& scenario, FlightState& flight) {
  flight.radial = scenario.startRadial;
  flight.dme = scenario.startDme;
  flight.previousHeading = scenario.initialHeading;
  flight.previousCourse = scenario.courseSelect;
  flight.previousBars = scenario.barsSetting;
  flight.heading = flight.previousHeading;
  flight.course = flight.previousCourse;
  flight.bars = flight.previousBars;
  StartRunScreen(flight);
}

void StartRunScreen(FlightState& flight) {
  ClearScreen();
  SetScreenMode(runScreenMode);
  SetRunWorldWindow();
  flight.timeBase = static_cast<float>(ClockSeconds());
}
