// Fuzz target: PrintFormatted and FormatPicture with any pattern and any values.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz_check.h"

namespace {

// A number field of the digits asked for, "###.##"; one '#' at least.
std::string NumberField(int before, int after) {
  std::string field(static_cast<std::size_t>(before), '#');
  if (after > 0) field += '.' + std::string(static_cast<std::size_t>(after), '#');
  return field;
}

// One value through one number field, checked against its value: a value that
// fits fills exactly the field and reads back within half its last digit.
void CheckOneField(FuzzedDataProvider& input) {
  const int before = input.ConsumeIntegralInRange(1, 8);
  const int after = input.ConsumeIntegralInRange(0, 4);
  const double value = input.ConsumeFloatingPoint<double>();
  const std::string field = NumberField(before, after);
  const std::string text = FormatPicture(field, {value});
  const std::string shown = field + " " + std::to_string(value) + " -> " + text;
  const double halfDigit = 0.5 * std::pow(10.0, -after);
  // Clearly fits: the rounded value has room for its digits (and a minus sign
  // before them, which needs a digit position of its own).
  const double room = value < 0 ? (before >= 2 ? std::pow(10.0, before - 1) : 0) : std::pow(10.0, before);
  const bool clearlyFits = std::isfinite(value) && std::fabs(value) + halfDigit < room * (1 - 1e-9);
  if (text.find('%') != std::string::npos) {
    FuzzCheck(!clearlyFits, "a value that fits is not marked:", shown);
    return;
  }
  FuzzCheck(std::isfinite(value), "a value that is no number is marked:", shown);
  FuzzCheck(text.size() == field.size(), "a value that fits fills its field exactly:", shown);
  const double readBack = std::strtod(text.c_str(), nullptr);
  FuzzCheck(std::fabs(readBack - value) <= halfDigit * 1.000001 + std::fabs(value) * 1e-15,
            "the field shows the value rounded to its digits:", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool()) {
    CheckOneField(input);
    return 0;
  }
  const std::string pattern = input.ConsumeRandomLengthString(80);
  std::vector<FormatValue> values;
  while (input.remaining_bytes() > 0 && values.size() < 16) {
    if (input.ConsumeBool()) {
      double value;
      const std::uint64_t bits = input.ConsumeIntegral<std::uint64_t>();
      std::memcpy(&value, &bits, sizeof value);  // any double: NaNs, infinities, subnormals
      values.emplace_back(value);
    } else {
      values.emplace_back(input.ConsumeRandomLengthString(100));
    }
  }
  const std::string text = FormatPicture(pattern, values);
  // What PrintFormatted puts on the screen is that text, from the cursor on.
  StartConsole(CurrentHost());
  SetScreenMode(0);
  PrintFormatted(pattern, values);
  std::string printed;
  for (int row = 0; row < textRows && printed.size() < text.size(); ++row)
    for (int column = 0; column < textColumns && printed.size() < text.size(); ++column)
      printed += CurrentScreen().cells[row][column];
  if (text.size() <= static_cast<std::size_t>(textRows * textColumns)) {
    for (std::size_t i = 0; i < printed.size(); ++i) {
      // A character without a glyph shows as a blank cell.
      const auto code = static_cast<unsigned char>(text[i]);
      const char expected = code >= 32 && code <= 126 ? text[i] : ' ';
      FuzzCheck(printed[i] == expected, "PrintFormatted prints what FormatPicture makes:", text);
    }
  }
  FuzzCheck(ScreenMode() == 0, "printing keeps the screen mode");
  return 0;
}
