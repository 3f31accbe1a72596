// The navigation display: what each tick redraws and the run screen's readouts.
#pragma once

// Brings the instrument up to date after a flight step; changes none of its arguments.
void UpdateNavigationDisplay(float heading, float previousHeading, float course,
                             float previousCourse, float bars, float previousBars,
                             float radial, float newRadial, float newDme,
                             float barsBearingSeparation, float fixRadial, float fixDme,
                             float forecastWindDirection, float forecastWindSpeed);
