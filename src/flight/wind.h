// The actual wind drawn near the forecast, and a random direction between two limits.
#pragma once

void PickActualWindDirection(float forecastDirection, float& actualDirection);
void PickActualWindSpeed(float forecastSpeed, float& actualSpeed);
void RandomDirectionBetween(float lower, float upper, float& result);
