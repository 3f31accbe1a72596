// The character grid as text: what the `text` script command writes.
#pragma once

#include <string>

#include "console/console.h"

// 25 lines of exactly 80 characters, a blank for an empty cell, each ended by '\n'.
std::string TextDump(const Screen& screen);
