// Making the page's links for an exercise, and checking that the short form reads back as the same exercise.
#include "exercise/exercise_link.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A float in the fewest digits that read back as the same float, without an
// exponent (TOML and the page take 300, not 3e+02).
std::string ShortestNumber(float value) {
  // Room enough for the fixed form below: the largest float has 39 digits before the point, and a
  // sign, the point and nine decimals still fit.
  char text[64];
  // Nine significant digits tell any two floats apart. 2.5 prints as "2" with one digit, which
  // reads back as another value, and is returned as "2.5" with two.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    // 300 prints as "3e+02" with one or two digits; that reads back equal but has an exponent, so
    // the loop goes on to "300".
    if (std::strtof(text, nullptr) == value && std::strchr(text, 'e') == nullptr) return text;
  }
  // Reached when each precision that reads back needs an exponent, as for 1e10, and for NaN, which
  // never equals itself.
  std::snprintf(text, sizeof text, "%.9f", static_cast<double>(value));
  return text;
}

// The cast cuts towards zero, so 90.5 gives "090". The lost fraction is noticed only by the
// comparison in ShortExerciseLink. Three digits is a minimum width: 7 gives "007".
std::string Digits3(float value) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", static_cast<int>(value));
  return text;
}

// The second number is cut to a whole one too but not padded, so 90 and 5.5 give "090/5".
std::string Pair(float first, float second) {
  return Digits3(first) + "/" + std::to_string(static_cast<int>(second));
}

// What the page writes bare: [+-]?(0|[1-9][0-9]*)(\.[0-9]+)? or [+-]?(inf|nan).
bool IsPageNumber(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text == "inf" || text == "nan") return true;
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  // "0" passes, while "01", "" and ".5" fail here; "5." fails on the next line, having no digits
  // after its point.
  if (!digits(whole) || (whole.size() > 1 && whole[0] == '0')) return false;
  return point == std::string_view::npos || digits(text.substr(point + 1));
}

// A heading of "100" looks like a number too, but its key is not among these, so PageTextOfParts
// quotes it.
bool IsBareNumberKey(std::string_view key) {
  return key == "airspeed" || key == "slew" || key == "seed" || key == "pass_nm";
}

// A TOML basic string holding the text exactly, as the page writes one.
std::string TomlText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Taken as unsigned so that UTF-8 bytes from 0x80 up are not negative where char is signed;
    // they would otherwise pass for control characters and be escaped.
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (code < 0x20 || code == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

bool IsSiteAddress(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code <= 0x20 || code == 0x7f || c == '?' || c == '#') return false;
  }
  return true;
}

std::string AddressEncoded(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      std::string_view("-_.!~*'()/").find(c) != std::string_view::npos;
    if (kept) {
      out += c;
    } else {
      out += '%';
      // The high four bits, then the low four, index the hex digits: a blank, 0x20, becomes %20.
      out += hex[code >> 4];
      out += hex[code & 15];
    }
  }
  return out;
}

std::string FullExerciseLink(std::string_view site, std::string_view toml) {
  return std::string(site) + "?exercise=" + AddressEncoded(toml);
}

std::vector<std::pair<std::string, std::string>> ShortLinkParts(const Exercise& e) {
  std::vector<std::pair<std::string, std::string>> parts;
  parts.emplace_back("title", e.title);
  if (!e.notes.empty()) parts.emplace_back("notes", e.notes);
  parts.emplace_back("airspeed", ShortestNumber(e.trueAirspeed));
  parts.emplace_back("slew", ShortestNumber(e.slewRatio));
  parts.emplace_back("fix", Pair(e.fixRadial, e.fixDme));
  parts.emplace_back("start", Pair(e.startRadial, e.startDme));
  parts.emplace_back("wind", Pair(e.windDirection, e.windSpeed));
  // Left out when the exercise gives none, so the read-back must arrive at the same actual wind
  // without it.
  if (e.actualWindGiven) parts.emplace_back("actual_wind", Pair(e.actualWindDirection, e.actualWindSpeed));
  if (e.seed) parts.emplace_back("seed", std::to_string(*e.seed));
  parts.emplace_back("heading", e.headingFrom == ExerciseHeading::ToFix ? "fix" : Digits3(e.initialHeading));
  parts.emplace_back("course", e.courseFrom == ExerciseCourse::Radial       ? "radial"
                               : e.courseFrom == ExerciseCourse::Reciprocal ? "reciprocal"
                                                                            : Digits3(e.courseSelect));
  if (e.barsSetting) parts.emplace_back("bars", Digits3(*e.barsSetting));
  if (e.passNm) parts.emplace_back("pass_nm", ShortestNumber(*e.passNm));
  return parts;
}

std::string PageTextOfParts(const std::vector<std::pair<std::string, std::string>>& parts) {
  std::string text;
  for (const auto& [key, value] : parts) {
    // Both tests must hold: a slew of "01" has a number's key but not a number's form, and goes
    // out quoted.
    const bool bare = IsBareNumberKey(key) && IsPageNumber(value);
    text += key + " = " + (bare ? value : TomlText(value)) + "\n";
  }
  return text;
}

std::optional<std::string> ShortExerciseLink(std::string_view site, const Exercise& exercise) {
  const std::vector<std::pair<std::string, std::string>> parts = ShortLinkParts(exercise);
  Exercise readBack;
  std::string error;
  // This is where whatever the short form loses is caught: a fix radial of 90.5 is written "090",
  // reads back as 90, differs, and gives no link.
  if (!ReadExercise(PageTextOfParts(parts), "link", readBack, error) || !(readBack == exercise)) return std::nullopt;
  std::string link = std::string(site) + "?";
  // Keys go in as they are. Values are encoded, so an '&' in a title becomes %26 and cannot be
  // taken for the separator.
  for (std::size_t i = 0; i < parts.size(); ++i)
    link += (i > 0 ? "&" : "") + parts[i].first + "=" + AddressEncoded(parts[i].second);
  return link;
}
