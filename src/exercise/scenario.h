// The values of one exercise (Scenario) and the moving state of a run (FlightState).
#pragma once

// The setup values of the exercise; all zero at program start.
struct Scenario {
  float trueAirspeed = 0;
  float slewRatio = 0;
  float forecastWindDirection = 0;
  float actualWindDirection = 0;
  float menuWindDirection = 0;
  float forecastWindSpeed = 0;
  float actualWindSpeed = 0;
  float menuWindSpeed = 0;
  float fixRadial = 0;
  float fixDme = 0;
  float startRadial = 0;
  float startDme = 0;
  float initialHeading = 0;
  float courseSelect = 0;
  float barsSetting = 0;
  float menuChoice = 0;
};

// The moving state of one run; all zero at program start.
struct FlightState {
  float radial = 0;
  float dme = 0;
  float heading = 0;
  float previousHeading = 0;
  float course = 0;
  float previousCourse = 0;
  float bars = 0;
  float previousBars = 0;
  float timeBase = 0;
  float rangeToFix = 0;
  float previousRange = 0;
  int trackCount = 0;
};

constexpr float defaultAirspeed = 420;
constexpr float defaultSlewRatio = 1;
