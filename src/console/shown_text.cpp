// Escapes for input quoted in messages.
#include "console/shown_text.h"

#include <cstdio>

// Makes quoted input printable and judges names before they are accepted. ShownText,
// HasControlCharacter and CharacterCount work byte by byte, so they also take text that is not
// valid UTF-8. NameProblem instead reads whole characters through DecodeUtf8, which moves the
// position on only when it succeeds. No state is kept between calls.
std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative; without this cast \xC3 would be
    // printed as FFFFFFC3 and cut off by the small buffer.
    const auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': shown += "\\\\"; continue;
      case '\r': shown += "\\r"; continue;
      case '\n': shown += "\\n"; continue;
      case '\t': shown += "\\t"; continue;
      default: break;
    }
    if (code >= 32 && code < 127) {
      shown += c;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", code);
    shown += escape;
  }
  return shown;
}

bool HasControlCharacter(std::string_view text) {
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) return true;
  }
  return false;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  // Continuation bytes have the top bits 10, so "caf\xc3\xa9" has five bytes and counts four.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

namespace {

// Decodes one UTF-8 character at text[at] (shortest form, no surrogates, at
// most U+10FFFF); false when the bytes there are not one.
bool DecodeUtf8(std::string_view text, std::size_t& at, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int more = 0;
  char32_t lowest = 0;
  if (lead < 0x80) {
    code = lead;
    ++at;
    return true;
  }
  // C0 and C1 could only start overlong forms of ASCII, and leads above F4 only codes past
  // U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, code = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, code = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, code = lead & 0x07, lowest = 0x10000;
  } else {
    return false;
  }
  // Must come before the loop, which reads text[at + more]: a lead C3 as the last byte leaves 1 <=
  // 1 and is refused.
  if (text.size() - at <= static_cast<std::size_t>(more)) return false;
  for (int k = 1; k <= more; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return false;
    code = (code << 6) | (next & 0x3F);
  }
  // E0 80 80 decodes to 0, below 0x800, and ED A0 80 to the surrogate U+D800; both pass the bit
  // tests above.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  at += static_cast<std::size_t>(more) + 1;
  return true;
}

bool IsBidirectionalControl(char32_t code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string NameProblem(std::string_view name, std::size_t maxCharacters) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < name.size(); ++characters) {
    char32_t code = 0;
    if (!DecodeUtf8(name, at, code)) return "is not UTF-8 text";
    if (code < 32 || (code >= 0x7F && code <= 0x9F)) return "holds a control character";
    if (IsBidirectionalControl(code)) {
      char shown[16];
      std::snprintf(shown, sizeof shown, "U+%04X", static_cast<unsigned>(code));
      return std::string("holds the bidirectional control ") + shown;
    }
  }
  // Checked last, so a bad character is reported ahead of excess length; exactly maxCharacters is
  // accepted.
  if (characters > maxCharacters) return "is longer than " + std::to_string(maxCharacters) + " characters";
  return "";
}
