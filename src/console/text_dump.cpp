// The character grid as text: what the `text` script command writes.
#include "console/text_dump.h"

std::string TextDump(const Screen& screen) {
  std::string dump;
  dump.reserve(textRows * (textColumns + 1));
  for (int row = 0; row < textRows; ++row) {
    for (int column = 0; column < textColumns; ++column) {
      const char cell = screen.cells[row][column];
      dump += cell == 0 ? ' ' : cell;
    }
    dump += '\n';
  }
  return dump;
}
