// The three-digit entry field of the setup editors: digits, erasing, ESC and ENTER.
#include "setup/digit_field.h"

#include <string>

#include "console/console.h"
#include "console/key_codes.h"

namespace {

constexpr std::size_t fieldCapacity = 3;
constexpr char enterKey = 13;
constexpr unsigned char escapeCode = 27;
constexpr unsigned char backspaceCode = 8;
constexpr unsigned char leftArrowCode = scanLeft;  // also a capital K
constexpr unsigned char deleteCode = scanDelete;   // also a capital S
constexpr unsigned char firstDigitCode = '0';
constexpr unsigned char lastDigitCode = '9';

// The field holds digits only, so its value is that of all its characters.
float FieldNumber(const std::string& fieldText) {
  float value = 0;
  for (char digit : fieldText) value = value * 10 + static_cast<float>(digit - '0');
  return value;
}

void EchoField(int echoRow, int echoColumn, const std::string& fieldText) {
  MoveCursor(echoRow, echoColumn);
  PrintFormatted("\\ \\", {fieldText});
  NewLine();
}

// Takes the next key while the host shows a text cursor where the next digit goes;
// the cursor is hidden again even when the program ends during the wait.
std::string WaitForDigitKey(int cursorRow, int cursorColumn) {
  struct CursorShown {
    CursorShown(int row, int column) { ShowInputCursor(row, column); }
    ~CursorShown() { HideInputCursor(); }
  } cursor(cursorRow, cursorColumn);
  return WaitForKey();
}

}  // namespace

DigitFieldResult ReadDigitField(int echoRow, int echoColumn, float oldValue) {
  std::string fieldText;
  std::string lastKey;
  DigitFieldResult result;
  const std::string enter(1, enterKey);
  while (lastKey != enter) {
    lastKey = WaitForDigitKey(echoRow, echoColumn + static_cast<int>(fieldText.size()));
    if (lastKey.empty()) continue;
    // An extended key is classified by its scan code, the last of its two characters.
    const unsigned char lastKeyCode = static_cast<unsigned char>(lastKey.back());
    if (lastKeyCode == escapeCode) {
      result.fieldValue = oldValue;
      result.leftWithEscape = true;
      lastKey = enter;
    } else if (lastKeyCode >= firstDigitCode && lastKeyCode <= lastDigitCode) {
      // Only the digit itself goes into the field, so the text stays a number
      // even for an extended key whose scan code happens to be a digit's code.
      if (fieldText.size() < fieldCapacity) fieldText += static_cast<char>(lastKeyCode);
      result.fieldValue = FieldNumber(fieldText);
      EchoField(echoRow, echoColumn, fieldText);
    } else if (lastKeyCode == backspaceCode || lastKeyCode == leftArrowCode ||
               lastKeyCode == deleteCode) {
      if (!fieldText.empty()) fieldText.pop_back();
      result.fieldValue = FieldNumber(fieldText);
      EchoField(echoRow, echoColumn, fieldText);
    }
  }
  return result;
}
