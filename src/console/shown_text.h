// Input quoted in a message, with what a terminal would act on written out.
#pragma once

#include <string>
#include <string_view>

// The text as a message shows it: printable ASCII as it stands; a backslash as
// "\\"; carriage return, line feed and tab as "\r", "\n", "\t"; every other byte
// below 32 or above 126 as "\xHH". So a message that quotes input can never
// overwrite itself or change the terminal.
std::string ShownText(std::string_view text);

// True when the text holds a byte below 32 or the DEL byte 127.
bool HasControlCharacter(std::string_view text);

// The number of characters of UTF-8 text (each byte that does not continue a
// character counts one).
std::size_t CharacterCount(std::string_view text);

// What is wrong with a name or title a person gave, that goes into results,
// recordings and pages: "" when nothing, else why it is refused ("holds a
// control character", "is not UTF-8 text", "holds the bidirectional control
// U+202E", "is longer than 100 characters"). Control characters are C0, DEL
// and C1; the bidirectional controls are U+061C, U+200E, U+200F, U+202A to
// U+202E and U+2066 to U+2069, which reorder what a terminal or a spreadsheet
// shows after them.
std::string NameProblem(std::string_view name, std::size_t maxCharacters);
