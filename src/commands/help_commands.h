// Vectors, range and pause during a run.
#pragma once

void ShowVectors(float radial, float dme, float fixRadial, float fixDme, float trueAirspeed,
                 float forecastWindDirection, float forecastWindSpeed, float actualWindDirection,
                 float actualWindSpeed);
void ShowRange(float rangeToFix);
void PauseRun(float pausedAt, float& timeBase);
