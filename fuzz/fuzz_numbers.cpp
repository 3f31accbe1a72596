// Fuzz target: the number readers, fed any text: wait's seconds, --clock, an answer's value.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "fuzz_check.h"
#include "hosts/scripted/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string shown(text);

  double seconds = -1;
  const bool decimal = ParseDecimalSeconds(text, seconds);
  if (decimal) {
    FuzzCheck(std::isfinite(seconds) && seconds >= 0, "seconds are finite and >= 0:", shown);
    FuzzCheck(text.find_first_not_of("0123456789.") == std::string_view::npos,
              "seconds are digits and a point only:", shown);
  }

  double clock = -1;
  const bool clockRead = ParseClockStart(text, clock);
  if (clockRead) {
    FuzzCheck(decimal && clock == seconds, "a clock reading is a decimal number of seconds:", shown);
    FuzzCheck(clock >= 0 && clock < secondsPerDay, "a clock reading lies within the day:", shown);
  } else {
    FuzzCheck(!decimal || seconds >= secondsPerDay, "every reading within the day is taken:", shown);
  }

  const float answer = AnswerNumber(text);
  FuzzCheck(std::isfinite(answer), "an answer's value is finite:", shown);
  // A plain decimal number is the same number as an answer, up to the float range.
  if (decimal) {
    const float expected = seconds > FLT_MAX ? FLT_MAX : static_cast<float>(seconds);
    FuzzCheck(answer == expected, "a plain decimal answer has its own value:", shown);
  }
  // Text after the number does not change it; text before it makes it 0.
  if (decimal) {
    FuzzCheck(AnswerNumber(shown + "x1") == answer, "trailing text leaves the value:", shown);
    FuzzCheck(AnswerNumber("x" + shown) == 0, "leading text gives 0:", shown);
  }
  return 0;
}
