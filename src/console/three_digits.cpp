// The three-digit text of a direction, as the setup menu and the navigation display print it.
#include "console/three_digits.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "console/rounding.h"

namespace {

constexpr double wholeDigitsLimit = 9007199254740992.0;  // 2^53

}  // namespace

// The menu and the navigation display pass directions from 0 to 360, which always
// give exactly three digits. For anything else the text stays readable rather than
// exact in width: a value that rounds below zero gives "-" and the three-digit text
// of its size (-5 gives "-005"), one that rounds to 1000 or more gives all its
// digits ("1000"), and a value that is not a number or infinite gives "???".
std::string FormatThreeDigits(float value) {
  if (!std::isfinite(value)) return "???";
  const double rounded = RoundHalfToEven(value);
  const bool negative = rounded < 0;
  // A whole number is written by its digits; within 2^53 they are those of a long.
  const double magnitude = std::fabs(rounded);
  char digits[64];
  if (magnitude < wholeDigitsLimit) {
    const auto end = std::to_chars(digits, digits + sizeof digits - 1,
                                   static_cast<long long>(magnitude)).ptr;
    *end = '\0';
  } else {
    std::snprintf(digits, sizeof digits, "%.0f", magnitude);
  }
  std::string text = digits;
  if (std::fabs(rounded) < 100) text = "0" + text;
  if (std::fabs(rounded) < 10) text = "0" + text;
  return negative ? "-" + text : text;
}
