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
