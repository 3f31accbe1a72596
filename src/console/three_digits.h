// The three-digit text of a direction, as the setup menu and the navigation display print it.
#pragma once

#include <string>

// "090" for 90: rounded halves to even, then padded to three digits.
std::string FormatThreeDigits(float value);
