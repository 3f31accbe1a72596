// Reads and checks a whole key script before the program starts.
#include "hosts/scripted/script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "console/key_codes.h"
#include "console/shown_text.h"

namespace {

// Turns the text of a key script into a list of commands, all or nothing. ParseScript cuts the
// text into lines, leaves out blank and comment lines and hands each remaining one to ParseLine,
// which chooses the command by its first word and fills in keys, seconds or a file name. Key names
// come from one table built on first use, while typed text is turned into keys character by
// character. A helper only words its problem; ParseScript puts the line number in front and stops
// at the first bad line.
struct NamedKey {
  std::string_view name;
  std::string key;
};

// Key names are matched in any case: "enter", "Enter" and "ENTER" are the same key.
const std::vector<NamedKey>& KeyNames() {
  // Built once, on the first call; the reference handed out stays valid for later calls.
  static const std::vector<NamedKey> names = [] {
    std::vector<NamedKey> keys = {
        {"ENTER", "\r"}, {"ESC", "\x1b"}, {"BACKSPACE", "\b"}, {"TAB", "\t"}, {"SPACE", " "},
    };
    // The name is only a view, so the text behind scriptName must live as long as this table.
    for (const ExtendedKeyName& key : extendedKeys) keys.push_back({key.scriptName, ExtendedKey(key.code)});
    return keys;
  }();
  return names;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  // toupper is undefined for negative values other than EOF, and a byte such as 0xC3 is negative
  // where char is signed, hence the cast first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::optional<std::string> KeyNamed(std::string_view name) {
  const std::string wanted = Upper(name);
  // Only the wanted word was put in upper case; a table name with a small letter in it would never
  // match.
  for (const NamedKey& named : KeyNames())
    if (wanted == named.name) return named.key;
  return std::nullopt;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    // Blanks at the end of the text leave start at its end and add no word, so " a  b " gives just
    // "a" and "b". The words are views into text and must not outlive it.
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

// A character as an error message shows it: 'x', ' ', '\x01'.
std::string Shown(char c) { return "'" + ShownText(std::string_view(&c, 1)) + "'"; }

// A word of the script as an error message quotes it.
std::string Quoted(std::string_view word) { return "'" + ShownText(word) + "'"; }

// The keys of a type command's text; false with the problem in error.
bool TypedKeys(std::string_view text, std::vector<std::string>& keys, std::string& error) {
  // An upper bound: an escape uses two characters for one key.
  keys.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      // Checked before the index moves on, because the next line reads the character after the
      // backslash.
      if (i + 1 == text.size()) {
        error = "type: a backslash ends the line (write \\\\ for a backslash)";
        return false;
      }
      const char escape = text[++i];
      switch (escape) {
        case 'n': keys.emplace_back("\r"); break;
        case 'e': keys.emplace_back("\x1b"); break;
        case 'b': keys.emplace_back("\b"); break;
        case 't': keys.emplace_back("\t"); break;
        case '\\': keys.emplace_back("\\"); break;
        default:
          error = "type: unknown escape: a backslash before " + Shown(escape) +
                  " (known: \\n \\e \\b \\t \\\\)";
          return false;
      }
      continue;
    }
    const auto code = static_cast<unsigned char>(c);
    // A real tab character passes as the TAB key. The unsigned code puts the bytes of UTF-8 text
    // above 126, so they are refused here too.
    if (c != '\t' && (code < 32 || code > 126)) {
      error = "type: " + Shown(c) +
              " is not a key of the keyboard (type plain ASCII; use escapes or key names for "
              "the others)";
      return false;
    }
    keys.emplace_back(1, c);
  }
  return true;
}

// One line that is not blank or a comment; false with the problem in error.
bool ParseLine(std::string_view line, ScriptCommand& command, std::string& error) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  const std::string_view verb = line.substr(start, end - start);

  if (verb == "type") {
    // Everything after the one blank that follows the word is typed, blanks included.
    if (end == line.size() || line[end] != ' ') {
      error = "type needs a blank and the text to type";
      return false;
    }
    command.kind = ScriptCommand::Kind::Type;
    // With "type " the rest is empty, which is valid and gives no keys; "type  a" types a blank
    // and then a. This branch comes before the split into words, which would lose such blanks.
    return TypedKeys(line.substr(end + 1), command.keys, error);
  }

  const std::vector<std::string_view> arguments = Words(line.substr(end));
  // Has to succeed before arguments[0] is read. Of too many arguments the first extra one is
  // quoted: "wait 1 2" complains about '2'.
  const auto argumentCount = [&](std::size_t wanted, const char* what) {
    if (arguments.size() < wanted) {
      error = std::string(verb) + " needs " + what;
      return false;
    }
    if (arguments.size() > wanted) {
      error = std::string(verb) + " takes " + (wanted == 0 ? "nothing" : what) +
              ", but there is more: " + Quoted(arguments[wanted]);
      return false;
    }
    return true;
  };

  if (verb == "key") {
    if (arguments.empty()) {
      error = "key needs at least one key name";
      return false;
    }
    command.kind = ScriptCommand::Kind::Key;
    for (std::string_view name : arguments) {
      const std::optional<std::string> key = KeyNamed(name);
      if (!key) {
        error = "key: unknown key name " + Quoted(name) +
                " (known: ENTER ESC BACKSPACE TAB SPACE UP DOWN LEFT RIGHT HOME END PGUP PGDN "
                "INSERT DELETE F1..F10)";
        return false;
      }
      // A later unknown name leaves the earlier keys in command; ParseScript drops the whole
      // command then.
      command.keys.push_back(*key);
    }
    return true;
  }
  if (verb == "wait") {
    if (!argumentCount(1, "a number of seconds")) return false;
    command.kind = ScriptCommand::Kind::Wait;
    if (!ParseDecimalSeconds(arguments[0], command.seconds)) {
      error = "wait: " + Quoted(arguments[0]) +
              " is not a number of seconds (write a decimal number such as 4 or 0.5)";
      return false;
    }
    return true;
  }
  if (verb == "screen" || verb == "picture" || verb == "text") {
    if (!argumentCount(1, "a file name")) return false;
    command.kind = verb == "screen"    ? ScriptCommand::Kind::Screen
                   : verb == "picture" ? ScriptCommand::Kind::Picture
                                       : ScriptCommand::Kind::Text;
    command.file = std::string(arguments[0]);
    // A control character would cut the name short (a NUL) or make a name no one
    // can type back; such a name is refused rather than written somewhere else.
    if (HasControlCharacter(command.file)) {
      error = std::string(verb) + ": the file name " + Quoted(command.file) +
              " holds a control character";
      return false;
    }
    if (command.kind != ScriptCommand::Kind::Text && command.file == "-") {
      error = std::string(verb) + " cannot write a PNG to standard output; give a file name";
      return false;
    }
    return true;
  }
  if (verb == "quit") {
    if (!argumentCount(0, "")) return false;
    command.kind = ScriptCommand::Kind::Quit;
    return true;
  }
  // Command words are compared as written, so "TYPE" ends up here although key names may be in any
  // case.
  error = "unknown command " + Quoted(verb) + " (known: type key wait screen picture text quit)";
  return false;
}

}  // namespace

// A non-negative finite decimal number: digits with at most one point, nothing else.
bool ParseDecimalSeconds(std::string_view text, double& seconds) {
  // The characters are checked by hand because strtod alone would also take signs, exponents,
  // leading blanks, "inf" and "nan".
  int digits = 0, points = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else
      return false;
  }
  if (digits == 0 || points > 1) return false;
  // strtod needs a terminating NUL, which a view into a longer line does not have.
  const std::string copy(text);
  seconds = std::strtod(copy.c_str(), nullptr);
  // Digits alone can still overflow to infinity. seconds has been overwritten by then, so it means
  // nothing after false.
  return std::isfinite(seconds);
}

bool ParseClockStart(std::string_view text, double& seconds) {
  // Parsed into a local first, so that seconds keeps its old value when the text is refused.
  double value = 0;
  if (!ParseDecimalSeconds(text, value) || value >= secondsPerDay) return false;
  seconds = value;
  return true;
}

bool ParseScript(std::string_view text, std::vector<ScriptCommand>& commands, std::string& error) {
  std::vector<ScriptCommand> parsed;
  double waited = 0;  // seconds asked for by the wait commands so far
  int lineNumber = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t lineEnd = text.find('\n', at);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(at, lineEnd - at);
    // A last line without a newline moves past the end and stops the loop; a newline at the very
    // end adds no empty line.
    at = lineEnd + 1;
    ++lineNumber;
    // Must come before the blank check: a lone CR would otherwise be taken for a command. Only one
    // CR at the end goes; others stay in the line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a script saved with CRLF

    const std::size_t first = line.find_first_not_of(" \t");
    // A # starts a comment only as the first character that is not blank, so "type #1" types it.
    // The line has already been counted.
    if (first == std::string_view::npos || line[first] == '#') continue;

    ScriptCommand command;
    command.line = lineNumber;
    std::string problem;
    if (!ParseLine(line, command, problem)) {
      error = "script line " + std::to_string(lineNumber) + ": " + problem;
      return false;
    }
    if (command.kind == ScriptCommand::Kind::Wait) {
      waited += command.seconds;
      // Tested on the running sum, so the line that crosses the limit is the one named. Reaching
      // it exactly is allowed: 4000000 and 6000000 pass together.
      if (waited > scriptWaitLimit) {
        error = "script line " + std::to_string(lineNumber) +
                ": wait: the waits of the script add up to more than 10000000 seconds "
                "(115 days), more than any session needs";
        return false;
      }
    }
    parsed.push_back(std::move(command));
  }
  // Reached only when every line was good: commands is replaced as a whole, and after an error the
  // caller's list is as it was.
  commands = std::move(parsed);
  return true;
}
