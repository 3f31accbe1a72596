// The extended keys: a key that is no character reaches the console as
// character 0 followed by its PC scan code. The window, the script reader,
// flight entry and the page (web/page.js, checked against this table by a
// test) all take the codes from here.
#pragma once

#include <string>
#include <string_view>

enum ScanCode : unsigned char {
  scanF1 = 59,  // F1..F10 are 59..68
  scanF10 = 68,
  scanHome = 71,
  scanUp = 72,
  scanPageUp = 73,
  scanLeft = 75,
  scanRight = 77,
  scanEnd = 79,
  scanDown = 80,
  scanPageDown = 81,
  scanInsert = 82,
  scanDelete = 83,
};

struct ExtendedKeyName {
  std::string_view scriptName;  // the name in a script's key command
  std::string_view pageName;    // the browser's KeyboardEvent.key
  ScanCode code;
};

inline constexpr ExtendedKeyName extendedKeys[] = {
    {"UP", "ArrowUp", scanUp},          {"DOWN", "ArrowDown", scanDown},
    {"LEFT", "ArrowLeft", scanLeft},    {"RIGHT", "ArrowRight", scanRight},
    {"HOME", "Home", scanHome},         {"END", "End", scanEnd},
    {"PGUP", "PageUp", scanPageUp},     {"PGDN", "PageDown", scanPageDown},
    {"INSERT", "Insert", scanInsert},   {"DELETE", "Delete", scanDelete},
    {"F1", "F1", ScanCode(scanF1 + 0)}, {"F2", "F2", ScanCode(scanF1 + 1)},
    {"F3", "F3", ScanCode(scanF1 + 2)}, {"F4", "F4", ScanCode(scanF1 + 3)},
    {"F5", "F5", ScanCode(scanF1 + 4)}, {"F6", "F6", ScanCode(scanF1 + 5)},
    {"F7", "F7", ScanCode(scanF1 + 6)}, {"F8", "F8", ScanCode(scanF1 + 7)},
    {"F9", "F9", ScanCode(scanF1 + 8)}, {"F10", "F10", scanF10},
};

// The console's key text of an extended key: character 0, then the code.
inline std::string ExtendedKey(unsigned char code) { return std::string{'\0', static_cast<char>(code)}; }
