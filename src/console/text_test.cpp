// Text in the grid and the picture: wrapping, scrolling, clearing and the glyphs.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/console_state.h"
#include "console/font.h"
#include "support/fake_host.h"

namespace {

// True when the cell shows the glyph of the character in that colour on 0.
bool CellShows(int row, int column, char character, int colour) {
  // The character must lie between fontFirstCharacter and fontLastCharacter, or the index leaves
  // the glyph table.
  const std::uint8_t* glyph = fontGlyphs[character - fontFirstCharacter];
  for (int line = 0; line < cellHeight; ++line) {
    for (int bit = 0; bit < cellWidth; ++bit) {
      // The top bit of a glyph line is the leftmost pixel. Pixels whose bit is clear must be 0, so
      // leftovers of an earlier drawing fail the check too.
      const int expected = (glyph[line] & (0x80 >> bit)) ? colour : 0;
      // Row and column count from 1 as in MoveCursor, while pixels and cells count from 0.
      const int y = (row - 1) * cellHeight + line;
      const int x = (column - 1) * cellWidth + bit;
      if (CurrentScreen().pixels[y][x] != expected) return false;
    }
  }
  return true;
}

TEST_F(ConsoleTest, PrintTextDrawsGlyphsAndStoresCharacters) {
  SetTextColour(Yellow);
  MoveCursor(2, 5);
  PrintText("A#");
  // The cursor position (2, 5) is cells[1][4], and two characters leave the cursor at column 7.
  EXPECT_EQ(CurrentScreen().cells[1][4], 'A');
  EXPECT_EQ(CurrentScreen().cells[1][5], '#');
  EXPECT_TRUE(CellShows(2, 5, 'A', Yellow));
  EXPECT_TRUE(CellShows(2, 6, '#', Yellow));
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 7);
}

TEST_F(ConsoleTest, EveryGlyphHasInkExceptTheBlank) {
  for (int code = fontFirstCharacter + 1; code <= fontLastCharacter; ++code) {
    int ink = 0;
    // Counts the glyph lines with at least one pixel set, not the pixels; one such line is enough.
    for (std::uint8_t line : fontGlyphs[code - fontFirstCharacter]) ink += line != 0;
    EXPECT_GT(ink, 0) << "character " << code;
  }
  for (std::uint8_t line : fontGlyphs[0]) EXPECT_EQ(line, 0);
}

TEST_F(ConsoleTest, ACharacterReplacesItsWholeCellInModeNine) {
  SetScreenMode(9);
  // The cell is filled with another colour first, so a background pixel that PrintText leaves
  // alone shows up as LightRed. The blank printed afterwards must in turn erase the W.
  for (int y = 0; y < cellHeight; ++y)
    for (int x = 0; x < cellWidth; ++x) Console().screen.pixels[y][x] = LightRed;
  SetTextColour(White);
  PrintText("W");
  EXPECT_TRUE(CellShows(1, 1, 'W', White));
  MoveCursor(1, 1);
  PrintText(" ");
  EXPECT_TRUE(CellShows(1, 1, ' ', White));
}

TEST_F(ConsoleTest, CharactersWithoutGlyphsPrintAsBlankCells) {
  // Each of the five bytes takes one cell, the tab included: it does not jump to a tab stop, so
  // the cursor ends at column 6.
  PrintText(std::string("a\x01\xff\tb", 5));
  EXPECT_EQ(RowText(1), "a   b");
  EXPECT_TRUE(CellShows(1, 2, ' ', LightGrey));
  EXPECT_EQ(CursorColumn(), 6);
}

TEST_F(ConsoleTest, TextWrapsAtColumnEightyOne) {
  // "ab" fills columns 79 and 80 exactly. The cursor stays on row 1 until "c" arrives, which lands
  // at row 2, column 1 and leaves the cursor at column 2.
  MoveCursor(1, 79);
  PrintText("ab");
  EXPECT_EQ(CursorRow(), 1);  // the wrap waits for the next character
  PrintText("c");
  EXPECT_EQ(Row(1).substr(78), "ab");
  EXPECT_EQ(RowText(2), "c");
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 2);
}

TEST_F(ConsoleTest, ANewLineBelowTheLastRowScrollsGridAndPicture) {
  PrintText("top");
  MoveCursor(2, 1);
  PrintText("second");
  MoveCursor(25, 1);
  PrintText("X");
  // Everything moves up one row: "top" is lost, "second" goes from row 2 to 1 and "X" from 25 to
  // 24. CellShows repeats the checks on the pixels, because the grid and the picture could scroll
  // differently.
  NewLine();
  EXPECT_EQ(RowText(1), "second");
  EXPECT_EQ(RowText(24), "X");
  EXPECT_EQ(RowText(25), "");
  EXPECT_TRUE(CellShows(24, 1, 'X', LightGrey));
  EXPECT_TRUE(CellShows(1, 1, 's', LightGrey));
  EXPECT_TRUE(CellShows(25, 1, ' ', LightGrey));
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ConsoleTest, AWrapBelowTheLastRowScrolls) {
  // The "y" takes the last cell without scrolling; the "z" then forces the wrap, which pushes "y"
  // up to row 24.
  MoveCursor(25, 80);
  PrintText("yz");
  EXPECT_EQ(Row(24).back(), 'y');
  EXPECT_EQ(RowText(25), "z");
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ConsoleTest, ClearScreenEmptiesAndResetsCursorAndLastPoint) {
  SetScreenMode(9);
  PrintText("hello");
  // Moves the last point away from its reset value, so the check below cannot pass by leaving it
  // untouched.
  Console().lastX = 5;
  ClearScreen();
  EXPECT_EQ(RowText(1), "");
  EXPECT_TRUE(CellShows(1, 1, ' ', LightGrey));
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(Console().lastX, 320);
  EXPECT_EQ(Console().lastY, 175);

  // With a window set, the last point is the window's middle in world units: (-320 + 319) / 2 =
  // -0.5 and (-218 + 219) / 2 = 0.5.
  Console().window = WorldWindow{true, -320, 319, -218, 219};
  ClearScreen();
  EXPECT_EQ(Console().lastX, -0.5);
  EXPECT_EQ(Console().lastY, 0.5);
}

TEST_F(ConsoleTest, SetScreenModeResetsColourWindowAndCursor) {
  SetScreenMode(9);
  Console().window = WorldWindow{true, -320, 319, -218, 219};
  SetTextColour(Yellow);
  MoveCursor(10, 10);
  PrintText("x");
  SetScreenMode(0);
  EXPECT_EQ(ScreenMode(), 0);
  EXPECT_FALSE(Console().window.set);
  EXPECT_EQ(RowText(10), "");
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 1);
  // Printed without setting a colour: LightGrey shows that the Yellow chosen before the mode
  // change is gone.
  PrintText("A");
  EXPECT_TRUE(CellShows(1, 1, 'A', LightGrey));

  SetScreenMode(5);  // no such mode: nothing changes
  EXPECT_EQ(ScreenMode(), 0);
  EXPECT_EQ(RowText(1), "A");
}

TEST_F(ConsoleTest, MoveCursorKeepsTheCursorOnTheScreen) {
  // Each coordinate is limited on its own: row 0 becomes 1 and column 200 becomes 80.
  MoveCursor(0, 200);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 80);
  MoveCursor(99, -3);
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ConsoleTest, TheScreenIsPresentedOnlyBeforeAWaitAfterAChange) {
  // One key for each of the three waits below. The second wait follows no drawing and must not add
  // to the count.
  host.TypeAt(0, "a");
  host.TypeAt(0, "b");
  host.TypeAt(0, "c");
  PrintText("x");
  EXPECT_EQ(host.presents, 0);
  WaitForKey();
  EXPECT_EQ(host.presents, 1);
  WaitForKey();
  EXPECT_EQ(host.presents, 1);  // nothing changed since
  PrintText("y");
  WaitForKey();
  EXPECT_EQ(host.presents, 2);
}

TEST_F(ConsoleTest, PaletteIsTheStandardSixteenColours) {
  // The values read 0xRRGGBB, so LightBlue has its full byte last.
  EXPECT_EQ(PaletteRgb(Black), 0x000000u);
  EXPECT_EQ(PaletteRgb(Brown), 0xAA5500u);
  EXPECT_EQ(PaletteRgb(DarkGrey), 0x555555u);
  EXPECT_EQ(PaletteRgb(LightBlue), 0x5555FFu);
  EXPECT_EQ(PaletteRgb(White), 0xFFFFFFu);
}

TEST_F(ConsoleTest, CommandLineTextLosesLeadingBlanksAndOutlivesARestart) {
  // Only the blanks in front go; the two after the "q" stay. StartConsole must leave the text as
  // it was, and a text of blanks alone becomes empty.
  SetCommandLineText("   q  ");
  EXPECT_EQ(CommandLineText(), "q  ");
  StartConsole(host);
  EXPECT_EQ(CommandLineText(), "q  ");
  SetCommandLineText("   ");
  EXPECT_EQ(CommandLineText(), "");
}

}  // namespace
