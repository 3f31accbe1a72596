// The quick start: one exercise's values asked in a fixed order, without instructions or menu.
#include <string_view>

#include "console/console.h"
#include "flow/driver.h"

namespace {

// An airspeed of exactly 60 is kept and there is no upper limit, so 1500 stands.
constexpr float lowestQuickStartAirspeed = 60;
constexpr float lowestQuickStartSlew = 1;
constexpr float highestQuickStartSlew = 9.9f;

float Ask(std::string_view prompt) { return InputNumber(prompt, QuestionMark::Shown); }

}  // namespace

// Each wind answer sets both forecast and actual, so the two agree. The start position goes
// straight into the FlightState, not into startRadial and startDme. StartRun would overwrite it
// from those, so this path needs StartRunScreen instead.
void QuickStart(Scenario& scenario, FlightState& flight) {
  ClearScreen();
  scenario.trueAirspeed = Ask("True airspeed<420>    ");
  if (scenario.trueAirspeed < lowestQuickStartAirspeed) scenario.trueAirspeed = defaultAirspeed;
  scenario.slewRatio = Ask("slew factor <1.0>     ");
  // Both ends are allowed: 9.9 is kept, 10 falls back to the default.
  if (scenario.slewRatio < lowestQuickStartSlew || scenario.slewRatio > highestQuickStartSlew) {
    scenario.slewRatio = defaultSlewRatio;
  }
  scenario.actualWindDirection = Ask("wind direction <360>  ");
  scenario.forecastWindDirection = scenario.actualWindDirection;
  scenario.actualWindSpeed = Ask("wind speed <0>        ");
  scenario.forecastWindSpeed = scenario.actualWindSpeed;
  scenario.fixRadial = Ask("Fix Radial   <360>    ");
  // The fix radial doubles as the selected course, and the live and previous course start equal.
  scenario.courseSelect = scenario.fixRadial;
  flight.previousCourse = scenario.fixRadial;
  flight.course = scenario.fixRadial;
  scenario.fixDme = Ask("Fix DME       <0>     ");
  flight.radial = Ask("Starting Radial <360> ");
  flight.dme = Ask("Starting DME    <0>   ");
  flight.previousHeading = Ask("Initial Heading <360> ");
  flight.heading = flight.previousHeading;
}
