// How the browser build's toml++ turns the digits of a decimal number into a
// double, without the C++ streams (iostream and locales are a third of the
// page's code otherwise).
//
// toml++ reads numbers through std::from_chars when TOML_FLOAT_CHARCONV is on
// (web.cmake turns it on, with TOML_INT_CHARCONV, for the browser build only),
// and through a std::stringstream when it is off, as in the desktop build.
// Emscripten's C++ library has no floating-point from_chars, so this file,
// included ahead of every source of the browser build, gives one with the
// desktop stream's own answers, so that an exercise file reads and is refused
// alike in every front end: the nearest double (strtod, correctly rounded, in
// the C locale's format that toml++ has already checked), a value too small
// for a double read as the nearest one or zero, and a value too large for one
// refused as "could not be interpreted" (invalid_argument; the stream's
// failure gives toml++ that message). to_chars writes a double for toml++'s
// messages as the stream does at 17 significant digits.
#pragma once

#if defined(__EMSCRIPTEN__) && defined(__cplusplus)

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace std {

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  const std::string digits(first, last);  // strtod needs an end it can see
  char* end = nullptr;
  const double read = std::strtod(digits.c_str(), &end);
  if (end == digits.c_str()) return {first, errc::invalid_argument};
  if (std::isinf(read)) return {first, errc::invalid_argument};
  value = read;
  return {first + (end - digits.c_str()), errc{}};
}

// Writes printf's text of the value for the format, within [first, last).
inline to_chars_result ToCharsPrinted(char* first, char* last, const char* format, int precision, double value) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, format, precision, value);
  if (length < 0 || length > last - first) return {last, errc::value_too_large};
  std::memcpy(first, text, static_cast<std::size_t>(length));
  return {first + length, errc{}};
}

// As a stream with the type's max_digits10 precision writes it (toml++'s messages).
inline to_chars_result to_chars(char* first, char* last, double value) {
  return ToCharsPrinted(first, last, "%.*g", 17, value);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
  return ToCharsPrinted(first, last, "%.*g", 9, value);
}
// toml++'s printing of values (which the program does not use) needs these to compile.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
  return format == chars_format::hex ? ToCharsPrinted(first, last, "%.*a", 13, value) : to_chars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
  return format == chars_format::hex ? ToCharsPrinted(first, last, "%.*a", 6, value) : to_chars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format, int precision) {
  return ToCharsPrinted(first, last, "%.*g", precision, value);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format, int precision) {
  return ToCharsPrinted(first, last, "%.*g", precision, value);
}

}  // namespace std

#endif
