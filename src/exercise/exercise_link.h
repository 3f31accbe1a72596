// The web page's address for an exercise: the file's text in the query, or its values as the page's short keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exercise/exercise_file.h"

// The address of the page as a link gives it when no other is said.
constexpr const char* defaultExerciseSite = "index.html";

// True when text can stand before a query: not empty, no blank or control
// character, no '?' or '#'.
bool IsSiteAddress(std::string_view text);

// text with every byte but the letters, digits, - _ . ! ~ * ' ( ) and / written
// %XX, as the page's decoding reads it back (a '+' is written %2B, since the
// page reads '+' as a blank).
std::string AddressEncoded(std::string_view text);

// site?exercise=TEXT: the file's text exactly, encoded.
std::string FullExerciseLink(std::string_view site, std::string_view toml);

// The short form's parts for the exercise: title, notes and the values the
// file gives, each key as the page knows it, in the page's order.
std::vector<std::pair<std::string, std::string>> ShortLinkParts(const Exercise& exercise);

// What the page writes of a short form's parts for the program to read: one
// "key = value" line each, the numbers of airspeed, slew, seed and pass_nm
// bare, every other value as a TOML text.
std::string PageTextOfParts(const std::vector<std::pair<std::string, std::string>>& parts);

// site?title=...&fix=...: the exercise in the page's short keys, when the page
// reads them back as the very same exercise; nothing when it would not.
std::optional<std::string> ShortExerciseLink(std::string_view site, const Exercise& exercise);
