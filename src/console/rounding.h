// Rounding to a whole number, halves to the even neighbour, as every screen and readout rounds.
#pragma once

#include <cmath>

// Nearest whole number, a half going to the even neighbour (0.5 gives 0, 2.5 gives 2),
// whatever the floating-point rounding mode.
inline double RoundHalfToEven(double value) {
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}
