// Small pieces the setup editors share.
#pragma once

#include <string_view>

#include "console/console.h"

// One row of an editor's screen: the text, then the cursor to the next row.
inline void PrintLine(std::string_view text) {
  PrintText(text);
  NewLine();
}
