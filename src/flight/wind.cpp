// The actual wind drawn near the forecast, and a random direction between two limits.
#include "flight/wind.h"

#include <cmath>

#include "console/console.h"

void PickActualWindDirection(float forecastDirection, float& actualDirection) {
  float actual = std::floor(60 * Random()) + forecastDirection - 30;
  if (actual < 0) actual += 360;
  if (actual > 360) actual -= 360;
  actualDirection = actual;
}

// The offset is worked out in double precision: in single precision 0.15 x 100
// comes out a hair above 15, and the floor would then reach one knot below the
// intended range.
void PickActualWindSpeed(float forecastSpeed, float& actualSpeed) {
  const double forecast = forecastSpeed;
  const double offset = std::floor(0.3 * forecast * Random() - 0.15 * forecast);
  actualSpeed = static_cast<float>(forecast + offset);
}

void RandomDirectionBetween(float lower, float upper, float& result) {
  if (upper < lower) lower -= 360;  // the range runs clockwise through north
  float direction = lower + std::floor((upper - lower) * Random());
  if (direction < 0) direction += 360;
  result = direction;
}
