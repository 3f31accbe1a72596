// The texts of numbers: PrintNumber's shortest form and the picture patterns.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "console/console.h"

namespace {

// A '#' field: its width in characters, the digit positions before the point
// and after it.
struct NumberField {
  int width = 0;
  int integerDigits = 0;
  int decimals = 0;
  bool point = false;
};

// The digits of a number at most seven significant digits long, as %g writes
// them, with an upper-case exponent; no sign.
std::string ShortestDigits(double magnitude) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7G", magnitude);
  return text;
}

// What "%.*f" writes for the value with up to two decimals, for values whose
// exact scaled value a long double holds: a double times 100 needs 60 bits, and
// the long double's rounding to a whole number, ties to even, is the correct
// rounding that printf does. False when it does not apply.
bool FixedDigits(double value, int decimals, char* text, std::size_t size) {
  if constexpr (std::numeric_limits<long double>::digits < 64) {
    return false;
  } else {
    constexpr double magnitudeLimit = 1e15;
    if (decimals < 0 || decimals > 2 || !(std::fabs(value) < magnitudeLimit) || size < 32) {
      return false;
    }
    const long double scale = decimals == 0 ? 1 : decimals == 1 ? 10 : 100;
    const long double scaled = std::nearbyint(static_cast<long double>(std::fabs(value)) * scale);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits,
                                   static_cast<long long>(scaled)).ptr;
    const std::size_t count = static_cast<std::size_t>(end - digits);
    const std::size_t places = static_cast<std::size_t>(decimals);
    // At least one digit before the point.
    char padded[32];
    std::size_t length = 0;
    while (length + count < places + 1) padded[length++] = '0';
    std::copy(digits, end, padded + length);
    length += count;
    char* out = text;
    if (std::signbit(value)) *out++ = '-';
    out = std::copy(padded, padded + length - places, out);
    if (places > 0) {
      *out++ = '.';
      out = std::copy(padded + length - places, padded + length, out);
    }
    *out = '\0';
    return true;
  }
}

// The value as a number field shows it, before alignment: rounded to the
// field's decimals. We round by the correctly rounded decimal conversion of the
// value as stored, so an exact half goes to the even digit (2.5 through "#" is 2)
// and 0.125 through "#.##" is 0.12. A rounded zero carries no minus sign.
std::string FieldNumber(double value, const NumberField& field) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  char text[400];
  if (!FixedDigits(value, field.decimals, text, sizeof text)) {
    std::snprintf(text, sizeof text, "%.*f", field.decimals, value);
  }
  std::string s = text;
  if (s[0] == '-' && s.find_first_of("123456789") == std::string::npos) s.erase(0, 1);
  if (field.decimals == 0 && field.point) s += '.';
  const bool negative = s[0] == '-';
  const std::size_t digitsAt = negative ? 1 : 0;
  // Without a digit position before the point a zero integer part is left out.
  if (field.integerDigits == 0 && s.compare(digitsAt, 2, "0.") == 0) s.erase(digitsAt, 1);
  return s;
}

void AppendNumberField(std::string& out, double value, const NumberField& field) {
  std::string s = FieldNumber(value, field);
  if (static_cast<int>(s.size()) > field.width || !std::isfinite(value)) {
    out += '%';  // does not fit (nor does a value that is no number): printed whole, marked, never cut
    out += s;
    return;
  }
  out.append(field.width - s.size(), ' ');
  out += s;
}

void AppendStringField(std::string& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) >= width) {
    out.append(text.substr(0, width));
  } else {
    out.append(text);
    out.append(width - text.size(), ' ');
  }
}

// The length of a string field starting at pattern[i] ('\', blanks, '\'), or 0.
std::size_t StringFieldLength(std::string_view pattern, std::size_t i) {
  if (pattern[i] != '\\') return 0;
  std::size_t j = i + 1;
  while (j < pattern.size() && pattern[j] == ' ') ++j;
  return (j < pattern.size() && pattern[j] == '\\') ? j - i + 1 : 0;
}

// A number field starting at pattern[i]: '#'s, then optionally one point and
// more '#'s; it may also start at a point followed by '#'. Zero width if none.
NumberField NumberFieldAt(std::string_view pattern, std::size_t i) {
  NumberField field;
  std::size_t j = i;
  while (j < pattern.size() && pattern[j] == '#') ++j, ++field.integerDigits;
  const bool pointStarts = field.integerDigits == 0;
  if (j < pattern.size() && pattern[j] == '.') {
    if (pointStarts && !(j + 1 < pattern.size() && pattern[j + 1] == '#')) return field;
    field.point = true;
    ++j;
    while (j < pattern.size() && pattern[j] == '#') ++j, ++field.decimals;
  }
  field.width = static_cast<int>(j - i);
  return field;
}

// Appends the pattern once with values from `next`; false when the values ran
// out at a field (the output stops there).
bool AppendPattern(std::string& out, std::string_view pattern, const std::vector<FormatValue>& values,
                   std::size_t& next) {
  std::size_t i = 0;
  while (i < pattern.size()) {
    if (const std::size_t length = StringFieldLength(pattern, i)) {
      if (next >= values.size()) return false;
      const FormatValue& value = values[next++];
      if (const auto* text = std::get_if<std::string>(&value)) {
        AppendStringField(out, *text, static_cast<int>(length));
      } else {
        AppendStringField(out, NumberText(std::get<double>(value)), static_cast<int>(length));
      }
      i += length;
      continue;
    }
    const NumberField field = NumberFieldAt(pattern, i);
    if (field.width > 0) {
      if (next >= values.size()) return false;
      const FormatValue& value = values[next++];
      if (const auto* number = std::get_if<double>(&value)) {
        AppendNumberField(out, *number, field);
      } else {
        out += '%';  // a text cannot go into a number field: shown as it is, marked
        out += std::get<std::string>(value);
      }
      i += field.width;
      continue;
    }
    out += pattern[i++];
  }
  return true;
}

bool PatternHasField(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (StringFieldLength(pattern, i) || NumberFieldAt(pattern, i).width > 0) return true;
  }
  return false;
}

}  // namespace

// A blank or a minus sign, the value at most seven significant digits long in
// its shortest form, then a blank. The value is a 32-bit float, so it prints
// what the float means to seven digits (0.1 as 0.1). We print a zero before the
// point of values below 1 (" 0.5 ") because students read it more easily.
std::string NumberText(double value) {
  if (std::isnan(value)) return " NaN ";
  if (std::isinf(value)) return value < 0 ? "-Inf " : " Inf ";
  const bool fitsFloat = std::fabs(value) <= std::numeric_limits<float>::max();
  const double stored = fitsFloat ? static_cast<double>(static_cast<float>(value)) : value;
  const std::string digits = ShortestDigits(std::fabs(stored));
  return (stored < 0 && digits != "0" ? "-" : " ") + digits + " ";
}

void PrintNumber(double value) { PrintText(NumberText(value)); }

std::string FormatPicture(std::string_view pattern, const std::vector<FormatValue>& values) {
  std::string out;
  std::size_t next = 0;
  // More values than fields: the pattern is used again for the rest, so no
  // value is dropped silently.
  if (!AppendPattern(out, pattern, values, next)) return out;
  if (!PatternHasField(pattern)) return out;
  while (next < values.size()) {
    if (!AppendPattern(out, pattern, values, next)) break;
  }
  return out;
}

void PrintFormatted(std::string_view pattern, const std::vector<FormatValue>& values) {
  PrintText(FormatPicture(pattern, values));
}
