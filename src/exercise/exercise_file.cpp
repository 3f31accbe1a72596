// Reads an exercise file's TOML text into an Exercise, refusing what the setup menu would refuse.
#include "exercise/exercise_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

// The parser reports errors as values, never by throwing: every build reads
// an exercise the same way, and no exception leaves the reader.
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include "console/shown_text.h"
#include "exercise/setup_limits.h"

namespace {

constexpr std::size_t titleLengthLimit = 120;
constexpr std::size_t notesLengthLimit = 4000;
// The largest miss the end report can print.
constexpr double highestPassDistance = 999.99;

const char* const knownKeys =
    "title, notes, airspeed, slew, fix, start, wind, actual_wind, seed, heading, course, bars, pass_nm";

// A problem of the text; line 0 when no line can be named.
// toml++ 3.3 asks of a character beyond ASCII whether it is a blank wherever
// TOML allows one, and for many of them (an accented letter among them) that
// question reaches a point the library marks unreachable: undefined behaviour.
// None of those characters is a blank. So before the library reads the text,
// each of them is replaced by a stand-in from the private use area that the
// library classifies safely and alike (not a blank, not a key letter, fine in
// texts and comments), and every text that comes out of the library, values,
// keys and messages, has the stand-ins turned back.
constexpr char32_t standInBase = 0xF0000;
constexpr char32_t firstReplaced = 0xA0;
constexpr char32_t lastReplaced = 0xFEFF;
constexpr char32_t lastStandIn = standInBase + (lastReplaced - firstReplaced);

// The blanks beyond ASCII that the library knows, which it classifies safely.
bool IsBlankBeyondAscii(char32_t c) {
  return c == 0xA0 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
         c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

// The code point of the well-formed UTF-8 sequence at text[at] and its length, or length 0.
std::size_t DecodeAt(std::string_view text, std::size_t at, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (lead >= 0xF5) length = 0;
  if (length == 0 || at + length > text.size()) return 0;
  c = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  const char32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (c < shortest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The text with each character the library cannot classify safely replaced by
// its stand-in; false when the text holds a stand-in itself (the line in line).
bool WithStandIns(std::string_view text, std::string& out, int& line) {
  out.clear();
  out.reserve(text.size() + text.size() / 2);
  line = 1;
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    const std::size_t length = static_cast<unsigned char>(text[at]) >= 0x80 ? DecodeAt(text, at, c) : 0;
    if (length == 0) {
      if (text[at] == '\n') ++line;
      out += text[at++];
      continue;
    }
    if (c >= standInBase && c <= lastStandIn) return false;
    if (c >= firstReplaced && c <= lastReplaced && !IsBlankBeyondAscii(c)) {
      Encode(standInBase + (c - firstReplaced), out);
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return true;
}

// A text the library gave back, with the stand-ins turned back into their characters.
std::string WithoutStandIns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    const std::size_t length = static_cast<unsigned char>(text[at]) >= 0xF0 ? DecodeAt(text, at, c) : 0;
    if (length != 0 && c >= standInBase && c <= lastStandIn) {
      Encode(firstReplaced + (c - standInBase), out);
      at += length;
    } else {
      out += text[at++];
    }
  }
  return out;
}

// Every text value of a parsed table, in tables and arrays, with its stand-ins turned back.
void TurnBackStandIns(toml::node& node) {
  if (toml::table* table = node.as_table()) {
    for (auto&& [key, value] : *table) TurnBackStandIns(value);
  } else if (toml::array* array = node.as_array()) {
    for (toml::node& element : *array) TurnBackStandIns(element);
  } else if (toml::value<std::string>* text = node.as_string()) {
    text->get() = WithoutStandIns(text->get());
  }
}

struct Problem {
  int line = 0;
  std::string what;
};

const char* TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string: return "a text";
    case toml::node_type::integer: return "a whole number";
    case toml::node_type::floating_point: return "a decimal number";
    case toml::node_type::boolean: return "true or false";
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "a list";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date and time";
    default: return "nothing";
  }
}

int LineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// The value as the file wrote it, for a message.
std::string Written(const toml::node& node) {
  if (const auto* text = node.as_string()) return "\"" + ShownText(text->get()) + "\"";
  if (const auto* whole = node.as_integer()) return std::to_string(whole->get());
  if (const auto* real = node.as_floating_point()) {
    // The fewest digits that read back as the same number, so a value just
    // over a limit is never quoted as the limit itself.
    char out[64];
    for (int digits = 6; digits <= 17; ++digits) {
      std::snprintf(out, sizeof out, "%.*g", digits, real->get());
      if (!std::isfinite(real->get()) || std::strtod(out, nullptr) == real->get()) break;
    }
    return out;
  }
  return TypeName(node);
}

// True when the text holds a C1 control character (U+0080 to U+009F), which
// some terminals act on as they do on ESC.
bool HasWideControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (lead == 0xC2 && next >= 0x80 && next <= 0x9F) return true;
  }
  return false;
}

// Reads the keys of one exercise; the first problem stops it.
class KeyReader {
 public:
  explicit KeyReader(Exercise& exercise) : exercise_(exercise) {}

  // Each key's value in turn; false with problem set.
  bool Read(const toml::table& table) {
    for (auto&& [key, node] : table) {
      line_ = LineOf(node);
      key_ = WithoutStandIns(key.str());
      if (!ReadKey(node)) return false;
    }
    return true;
  }

  // The checks between keys, once all are read.
  bool CheckTogether(const toml::table& table) {
    for (const char* needed : {"fix", "start"}) {
      if (!table.contains(needed)) {
        problem = {0, std::string("no ") + needed + " = \"RRR/DDD\" (the " +
                          (needed == std::string("fix") ? "fix" : "starting point") +
                          "'s radial and DME)"};
        return false;
      }
    }
    const float airspeed = exercise_.trueAirspeed;
    if (const auto* wind = table.get("wind"); wind && exercise_.windSpeed > ForecastWindLimit(airspeed)) {
      problem = {LineOf(*wind), "wind = " + Written(*wind) + ": a forecast wind speed is at most " +
                                    Whole(ForecastWindLimit(airspeed)) + " knots at an airspeed of " +
                                    Whole(airspeed) + " knots (75 % of it, and never above 300)"};
      return false;
    }
    if (const auto* actual = table.get("actual_wind");
        actual && exercise_.actualWindSpeed > ActualWindLimit(airspeed)) {
      problem = {LineOf(*actual), "actual_wind = " + Written(*actual) +
                                      ": an actual wind speed is at most " +
                                      Whole(ActualWindLimit(airspeed)) + " knots at an airspeed of " +
                                      Whole(airspeed) + " knots (below it, and never above 300)"};
      return false;
    }
    if (exercise_.title.empty()) {
      exercise_.title = "fix " + Point(exercise_.fixRadial, exercise_.fixDme) + " from " +
                        Point(exercise_.startRadial, exercise_.startDme);
    }
    return true;
  }

  Problem problem;

 private:
  static std::string Whole(float value) { return std::to_string(static_cast<long>(value)); }

  static std::string Point(float direction, float amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%03d/%d", static_cast<int>(direction), static_cast<int>(amount));
    return text;
  }

  bool Refuse(const toml::node& node, const std::string& what) {
    problem = {line_, key_ + " = " + Written(node) + ": " + what};
    return false;
  }

  bool WrongType(const toml::node& node, const std::string& wanted) {
    problem = {line_, key_ + " must be " + wanted + ", not " + TypeName(node)};
    return false;
  }

  bool ReadKey(const toml::node& node) {
    if (key_ == "title") return ReadTitle(node);
    if (key_ == "notes") return ReadNotes(node);
    if (key_ == "airspeed") return ReadAirspeed(node);
    if (key_ == "slew") return ReadSlew(node);
    if (key_ == "fix") return ReadPoint(node, exercise_.fixRadial, exercise_.fixDme);
    if (key_ == "start") return ReadPoint(node, exercise_.startRadial, exercise_.startDme);
    if (key_ == "wind") return ReadWind(node, exercise_.windDirection, exercise_.windSpeed);
    if (key_ == "actual_wind") {
      exercise_.actualWindGiven = true;
      return ReadWind(node, exercise_.actualWindDirection, exercise_.actualWindSpeed);
    }
    if (key_ == "seed") return ReadSeed(node);
    if (key_ == "heading") return ReadHeading(node);
    if (key_ == "course") return ReadCourse(node);
    if (key_ == "bars") {
      float bars = 0;
      if (!ReadDirection(node, bars, "the captain's bars heading, 0 to 360 (such as 090)")) return false;
      exercise_.barsSetting = bars;
      return true;
    }
    if (key_ == "pass_nm") return ReadPassDistance(node);
    problem = {line_, "unknown key '" + ShownText(key_) + "' (the keys are " + knownKeys + ")"};
    return false;
  }

  bool ReadTitle(const toml::node& node) {
    const auto* text = node.as_string();
    if (text == nullptr) return WrongType(node, "a text in quotes");
    const std::string& title = text->get();
    if (title.find_first_not_of(' ') == std::string::npos) return Refuse(node, "the title is empty");
    if (HasControlCharacter(title) || HasWideControlCharacter(title)) return Refuse(node, "a title is one line without control characters");
    if (const std::string problem = NameProblem(title, titleLengthLimit); problem.find("bidirectional") != std::string::npos)
      return Refuse(node, "a title " + problem);
    if (CharacterCount(title) > titleLengthLimit)
      return Refuse(node, "a title is at most " + std::to_string(titleLengthLimit) + " characters");
    exercise_.title = title;
    return true;
  }

  bool ReadNotes(const toml::node& node) {
    const auto* text = node.as_string();
    if (text == nullptr) return WrongType(node, "a text in quotes");
    const std::string& notes = text->get();
    bool control = HasWideControlCharacter(notes);
    for (unsigned char c : notes) control = control || (c < 32 && c != '\n' && c != '\t') || c == 127;
    if (control) return Refuse(node, "notes may hold line breaks and tabs but no other control characters");
    if (CharacterCount(notes) > notesLengthLimit)
      return Refuse(node, "notes are at most " + std::to_string(notesLengthLimit) + " characters");
    exercise_.notes = notes;
    return true;
  }

  bool ReadAirspeed(const toml::node& node) {
    const auto* whole = node.as_integer();
    if (whole == nullptr) return WrongType(node, "a whole number of knots, 60 to 999");
    if (whole->get() < lowestTrueAirspeed || whole->get() > highestTrueAirspeed)
      return Refuse(node, "the true airspeed is 60 to 999 knots");
    exercise_.trueAirspeed = static_cast<float>(whole->get());
    return true;
  }

  // A whole or decimal number; false for any other type.
  static bool NumberOf(const toml::node& node, double& value) {
    if (const auto* whole = node.as_integer()) {
      value = static_cast<double>(whole->get());
      return true;
    }
    if (const auto* real = node.as_floating_point()) {
      value = real->get();
      return true;
    }
    return false;
  }

  bool ReadSlew(const toml::node& node) {
    double slew = 0;
    if (!NumberOf(node, slew)) return WrongType(node, "a number, 0.1 to 9.9");
    // As the slew editor compares: the answer as the program holds it.
    const auto held = static_cast<float>(std::clamp(slew, -1e30, 1e30));
    if (!std::isfinite(slew) || held < lowestSlewRatio || held > highestSlewRatio)
      return Refuse(node, "the slew ratio is 0.1 to 9.9");
    exercise_.slewRatio = held;
    return true;
  }

  // The miss a run may have and still pass: any distance above zero.
  bool ReadPassDistance(const toml::node& node) {
    double nm = 0;
    if (!NumberOf(node, nm)) return WrongType(node, "a number of nautical miles above 0 (such as 2.5)");
    if (!std::isfinite(nm) || nm <= 0 || nm > highestPassDistance)
      return Refuse(node, "the pass distance is above 0 and at most 999.99 nautical miles");
    exercise_.passNm = static_cast<float>(nm);
    return true;
  }

  // One to three digits, as the setup editors take them; -1 when it is not that.
  static int Digits(std::string_view text) {
    if (text.empty() || text.size() > 3) return -1;
    int value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value;
  }

  // "RRR/DDD" or "DDD/SS": two fields of digits; false with problem set.
  bool ReadPair(const toml::node& node, const char* form, int& first, int& second) {
    const auto* text = node.as_string();
    if (text == nullptr) return WrongType(node, std::string("a text such as \"") + form + "\"");
    const std::string_view value = text->get();
    const std::size_t slash = value.find('/');
    first = slash == std::string_view::npos ? -1 : Digits(value.substr(0, slash));
    second = slash == std::string_view::npos ? -1 : Digits(value.substr(slash + 1));
    if (first < 0 || second < 0)
      return Refuse(node, std::string("write it as \"") + form + "\", whole numbers of up to three digits");
    return true;
  }

  bool ReadPoint(const toml::node& node, float& radial, float& dme) {
    int r = 0, d = 0;
    if (!ReadPair(node, "090/30", r, d)) return false;
    if (r > highestDirection) return Refuse(node, "a radial is 0 to 360");
    if (d > highestDme) return Refuse(node, "a DME is 0 to 200");
    radial = static_cast<float>(r);
    dme = static_cast<float>(d);
    return true;
  }

  // The speed is checked against the airspeed once every key is read.
  bool ReadWind(const toml::node& node, float& direction, float& speed) {
    int from = 0, knots = 0;
    if (!ReadPair(node, "270/30", from, knots)) return false;
    if (from > highestDirection) return Refuse(node, "a wind direction is 0 to 360");
    direction = static_cast<float>(from);
    speed = static_cast<float>(knots);
    return true;
  }

  bool ReadSeed(const toml::node& node) {
    const auto* whole = node.as_integer();
    if (whole == nullptr) return WrongType(node, "a whole number, 0 to 4294967295");
    if (whole->get() < 0 || whole->get() > std::numeric_limits<std::uint32_t>::max())
      return Refuse(node, "a seed is 0 to 4294967295");
    exercise_.seed = static_cast<std::uint32_t>(whole->get());
    return true;
  }

  // 0 to 360, as a whole number (360) or in digits as the menu shows it ("090").
  bool ReadDirection(const toml::node& node, float& value, const std::string& wanted) {
    long long direction = -1;
    if (const auto* whole = node.as_integer()) {
      direction = whole->get();
    } else if (const auto* text = node.as_string()) {
      direction = Digits(text->get());
      if (direction < 0) return Refuse(node, "expected " + wanted);
    } else {
      return WrongType(node, wanted);
    }
    if (direction < lowestDirection || direction > highestDirection) return Refuse(node, "expected " + wanted);
    value = static_cast<float>(direction);
    return true;
  }

  bool ReadHeading(const toml::node& node) {
    if (const auto* text = node.as_string(); text && text->get() == "fix") {
      exercise_.headingFrom = ExerciseHeading::ToFix;
      return true;
    }
    exercise_.headingFrom = ExerciseHeading::Given;
    return ReadDirection(node, exercise_.initialHeading,
                         "a heading 0 to 360 (such as 360 or \"090\") or \"fix\"");
  }

  bool ReadCourse(const toml::node& node) {
    if (const auto* text = node.as_string()) {
      if (text->get() == "radial" || text->get() == "fix") {
        exercise_.courseFrom = ExerciseCourse::Radial;
        return true;
      }
      if (text->get() == "reciprocal") {
        exercise_.courseFrom = ExerciseCourse::Reciprocal;
        return true;
      }
    }
    exercise_.courseFrom = ExerciseCourse::Given;
    return ReadDirection(node, exercise_.courseSelect,
                         "a course 0 to 360 (such as \"090\"), \"radial\" or \"reciprocal\"");
  }

  Exercise& exercise_;
  int line_ = 0;
  std::string key_;
};

// toml++ says "cannot redefine existing integer 'a'" for a key given twice.
std::string ParseProblem(std::string_view description) {
  const std::string text(description);
  if (text.find("cannot redefine existing") != std::string::npos) {
    const std::size_t open = text.find('\'');
    const std::size_t close = text.rfind('\'');
    if (open != std::string::npos && close > open)
      return "the key '" + ShownText(text.substr(open + 1, close - open - 1)) + "' is given twice";
  }
  std::string what = text;
  if (what.find("leading zeroes") != std::string::npos) what += "; write such a value in quotes, as \"090\"";
  const std::string prefix = "Error while parsing ";
  if (what.rfind(prefix, 0) == 0) what = "not TOML (" + what.substr(prefix.size()) + ")";
  else what = "not TOML (" + what + ")";
  return ShownText(what);
}

// The parser reads a dotted key, a table header and a nested array or inline
// table by calling itself once a part or a level: thousands of parts overflow
// its stack. An exercise's keys are single words and its values plain, so
// before the parser sees the text, a key of more than a few dotted parts and
// values nested more than a few deep are refused. Strings and comments are
// skipped as TOML writes them; only the structure around them is counted.
constexpr int mostKeyParts = 8;
constexpr int mostNesting = 8;

// A decimal number too small for a double's normal range (5e-324): one C++
// library reads it as a subnormal value, another refuses it, so the desktop
// and the page would answer apart. It is refused alike, as the page does.
bool UnderflowingNumber(std::string_view token) {
  if (token.find_first_of("eE.") == std::string_view::npos || token.find(':') != std::string_view::npos) return false;
  std::string digits;
  for (const char c : token)
    if (c != '_') digits += c;
  if (digits.find_first_of("123456789") == std::string::npos) return false;  // a zero
  const std::size_t exponent = digits.find_first_of("eE");
  if (digits.find_first_of("123456789") >= exponent) return false;  // the digits before the exponent are zeros
  char* end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  if (end != digits.c_str() + digits.size()) return false;  // not a number: the parser says what it is
  return std::fabs(value) < std::numeric_limits<double>::min();
}

bool StructureProblem(std::string_view text, Problem& problem) {
  int line = 1;
  std::vector<char> open;   // the brackets and braces of the value being read
  bool inKey = true;        // at a key: the start of a line outside any value, or in an inline table
  bool inHeader = false;    // inside [table] or [[array of tables]]
  int parts = 1;
  bool lineStart = true;
  const auto tooManyParts = [&] {
    problem = {line, "a key of more than " + std::to_string(mostKeyParts) +
                         " dotted parts (an exercise's keys are single words)"};
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      inHeader = false;
      if (open.empty()) {
        inKey = true;
        parts = 1;
        lineStart = true;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') continue;
    if (c == '#') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      const bool multi = text.substr(i, 3) == std::string_view(c == '"' ? "\"\"\"" : "\'\'\'");
      const std::string_view close = multi ? text.substr(i, 3) : text.substr(i, 1);
      i += close.size();
      for (; i < text.size(); ++i) {
        if (c == '"' && text[i] == '\\') {
          ++i;
          if (i < text.size() && text[i] == '\n') ++line;
          continue;
        }
        if (text[i] == '\n') {
          ++line;
          if (!multi) break;  // a one-line string ends with its line; the parser says what is wrong
        }
        if (text.substr(i, close.size()) == close) {
          i += close.size() - 1;
          // A multi-line string may end in up to two more quotes of its own.
          while (multi && i + 1 < text.size() && text[i + 1] == c) ++i;
          break;
        }
      }
      if (i < text.size() && text[i] == '\n' && !multi) {
        --i;
        --line;
      }
      lineStart = false;
      continue;
    }
    if (lineStart && open.empty() && c == '[') {
      inHeader = true;
      inKey = true;
      parts = 1;
      lineStart = false;
      if (i + 1 < text.size() && text[i + 1] == '[') ++i;
      continue;
    }
    lineStart = false;
    if (inKey || inHeader) {
      if (c == '.' && ++parts > mostKeyParts) return tooManyParts();
      if (c == ']' && inHeader) inHeader = false, inKey = false;
      if (c == '=') inKey = false;
      continue;
    }
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
      std::size_t end = i;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                                   text[end] == '.' || text[end] == '+' || text[end] == '-' || text[end] == ':'))
        ++end;
      const std::string_view token = text.substr(i, end - i);
      if (UnderflowingNumber(token)) {
        problem = {line, "not TOML (floating-point: '" + std::string(token) + "' could not be interpreted as a value)"};
        return true;
      }
      i = end - 1;
      continue;
    }
    if (c == '[' || c == '{') {
      open.push_back(c);
      if (static_cast<int>(open.size()) > mostNesting) {
        problem = {line, "values nested more than " + std::to_string(mostNesting) +
                             " deep (an exercise's values are numbers and texts)"};
        return true;
      }
      if (c == '{') inKey = true, parts = 1;
      continue;
    }
    if ((c == ']' || c == '}') && !open.empty()) {
      open.pop_back();
      continue;
    }
    if (c == ',' && !open.empty() && open.back() == '{') inKey = true, parts = 1;
  }
  return false;
}

std::string Message(const std::string& name, const Problem& problem) {
  std::string message = "exercise " + ShownText(name);
  if (problem.line > 0) message += " line " + std::to_string(problem.line);
  return message + ": " + problem.what;
}

}  // namespace

bool ReadExercise(std::string_view toml, const std::string& name, Exercise& exercise,
                  std::string& error) {
  if (toml.size() > exerciseSizeLimit) {
    error = Message(name, {0, "larger than 64 KB; an exercise is a few lines"});
    return false;
  }
  if (toml.find('\0') != std::string_view::npos) {
    error = Message(name, {0, "not TOML (a text file holds no zero bytes)"});
    return false;
  }
  std::string readable;
  int standInLine = 0;
  if (!WithStandIns(toml, readable, standInLine)) {
    error = Message(name, {standInLine, "not TOML for this reader (a character of the private use area from U+F0000)"});
    return false;
  }
  if (Problem deep; StructureProblem(readable, deep)) {
    error = Message(name, deep);
    return false;
  }
  toml::parse_result parsed = toml::parse(readable, std::string_view(name));
  if (!parsed) {
    const toml::parse_error& failure = parsed.error();
    error = Message(name, {static_cast<int>(failure.source().begin.line),
                           ParseProblem(WithoutStandIns(failure.description()))});
    return false;
  }
  TurnBackStandIns(parsed.table());
  Exercise read;
  KeyReader reader(read);
  if (!reader.Read(parsed.table()) || !reader.CheckTogether(parsed.table())) {
    error = Message(name, reader.problem);
    return false;
  }
  exercise = std::move(read);
  return true;
}
