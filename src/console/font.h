// The 8x14 bitmaps of the printable ASCII characters drawn into every text cell.
#pragma once

#include <cstdint>

constexpr int fontFirstCharacter = 32;  // blank
constexpr int fontLastCharacter = 126;  // tilde
constexpr int fontGlyphCount = fontLastCharacter - fontFirstCharacter + 1;

// One row of eight pixels per byte, top row first; the most significant bit is
// the leftmost pixel. Glyph i is the character fontFirstCharacter + i.
extern const std::uint8_t fontGlyphs[fontGlyphCount][14];
