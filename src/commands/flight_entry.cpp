// Value entry on the run screen: heading, course, captain's bars, airspeed and slew ratio.
#include "commands/flight_entry.h"

#include <string>

#include "commands/tick_paused_print.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "exercise/setup_limits.h"

namespace {

constexpr int promptRow = 22;
constexpr int echoRow = 23;
// Counts the decimal point too, so "1.5" fills the field.
constexpr std::size_t fieldCapacity = 3;
constexpr int echoClearWidth = 5;
constexpr char enterKey = '\r';
constexpr unsigned char escapeCode = 27;
constexpr unsigned char backspaceCode = 8;
constexpr unsigned char leftArrowCode = scanLeft;  // also a capital K
constexpr unsigned char deleteCode = scanDelete;   // also a capital S
constexpr unsigned char pointCode = '.';

enum class Characters { Digits, DigitsAndPoint };
// TypedText shows the characters as entered; PendingValue shows the number made from them.
enum class Echo { TypedText, PendingValue };

struct EntryLayout {
  std::string prompt;
  Characters characters;
  Echo echo;
  int promptClearWidth;
};


// Both patterns are three characters long, the same as fieldCapacity.
void EchoField(const EntryLayout& layout, const std::string& fieldText, float fieldValue) {
  PrintWithTickStopped([&] {
    MoveCursor(echoRow, 1);
    if (layout.echo == Echo::TypedText) {
      PrintFormatted("\\ \\", {fieldText});
    } else {
      PrintFormatted("###", {static_cast<double>(fieldValue)});
    }
    NewLine();
  });
}

// Runs one entry and hands back the pending value: what was typed, or the
// restore value after ESC. The caller decides whether to accept it.
float RunEntry(const EntryLayout& layout, const float& restoreValue) {
  PrintWithTickStopped([&] {
    MoveCursor(promptRow, 1);
    PrintText(layout.prompt);
  });

  std::string lastKey;
  std::string fieldText;
  // Enter without any typing hands back this 0, which the caller's range check then judges like a
  // typed value.
  float fieldValue = 0;
  while (lastKey != std::string(1, enterKey)) {
    ShowInputCursor(echoRow, 1 + static_cast<int>(fieldText.size()));
    lastKey = WaitForKey();
    HideInputCursor();
    // An empty key leaves lastKey different from Enter, so the loop waits again; back() on an
    // empty string would be undefined.
    if (lastKey.empty()) continue;
    // Only the last character counts, so an arrow or delete key is known by its scan code alone
    // and cannot be told from the capital letter with the same code.
    const auto lastKeyCode = static_cast<unsigned char>(lastKey.back());
    const bool isDigit = lastKeyCode >= '0' && lastKeyCode <= '9';
    const bool isPoint = layout.characters == Characters::DigitsAndPoint && lastKeyCode == pointCode;
    if (lastKeyCode == escapeCode) {
      // restoreValue is a reference read only now, so ESC gives its value at this moment, not the
      // one at the start of the entry. Setting lastKey to Enter ends the loop.
      fieldValue = restoreValue;
      lastKey = std::string(1, enterKey);
    } else if (isDigit || isPoint) {
      // A fourth character is dropped: after "123", typing 4 leaves 123.
      if (fieldText.size() < fieldCapacity) fieldText.push_back(static_cast<char>(lastKeyCode));
      fieldValue = AnswerNumber(fieldText);
      EchoField(layout, fieldText, fieldValue);
    } else if (lastKeyCode == backspaceCode || lastKeyCode == leftArrowCode ||
               lastKeyCode == deleteCode) {
      if (!fieldText.empty()) fieldText.pop_back();
      fieldValue = AnswerNumber(fieldText);
      EchoField(layout, fieldText, fieldValue);
    }
  }

  PrintWithTickStopped([&] {
    MoveCursor(promptRow, 1);
    PrintText(std::string(static_cast<std::size_t>(layout.promptClearWidth), ' '));
    MoveCursor(echoRow, 1);
    PrintText(std::string(echoClearWidth, ' '));
  });
  return fieldValue;
}

constexpr float airspeedMarginOverWind = 1;

}  // namespace

// ESC yields restoreValue, which may differ from target and passes the same range check. A value
// out of range leaves target as it was, without a message. The clear width of 13 covers names of
// up to eight characters.
void EnterFlightValue(const float& restoreValue, float& target, std::string_view valueName) {
  const EntryLayout layout{"New " + std::string(valueName) + ":", Characters::Digits,
                           Echo::TypedText, 13};
  const float value = RunEntry(layout, restoreValue);
  if (value >= lowestDirection && value <= highestDirection) target = value;
}

void EnterAirspeed(float& trueAirspeed, float actualWindSpeed) {
  const EntryLayout layout{"New Airspeed:", Characters::Digits, Echo::PendingValue, 13};
  const float value = RunEntry(layout, trueAirspeed);
  // The airspeed must exceed the wind by more than the margin: with a wind of 20, 21 is refused
  // and 22 is taken.
  if (value - airspeedMarginOverWind > actualWindSpeed) trueAirspeed = value;
}

void EnterSlewRatio(float& slewRatio) {
  const EntryLayout layout{"New Slew Ratio:", Characters::DigitsAndPoint, Echo::TypedText, 16};
  const float value = RunEntry(layout, slewRatio);
  // After ESC the value is the current ratio, so storing it changes nothing.
  if (value >= lowestSlewRatio && value <= highestSlewRatio) slewRatio = value;
}
