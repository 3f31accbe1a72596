// Fuzz target: InputLine and the digit field of the setup editors, fed any keys.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz_check.h"
#include "hosts/scripted/headless_host.h"
#include "setup/digit_field.h"

namespace {

// The keys of the input: each byte a key, except that a 0 byte and the byte
// after it are one extended key, as the console queues them.
std::vector<std::string> KeysOf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      keys.push_back(std::string{'\0', static_cast<char>(data[i + 1])});
      ++i;
    } else {
      keys.emplace_back(1, static_cast<char>(data[i]));
    }
  }
  return keys;
}

void CheckLine(const std::string& line) {
  FuzzCheck(line.size() <= inputLineCapacity, "an answer is cut at its capacity:", line);
  for (const char c : line) {
    const auto code = static_cast<unsigned char>(c);
    FuzzCheck(c == '\t' || (code >= 32 && code <= 126), "an answer holds typed characters only:", line);
  }
  FuzzCheck(std::isfinite(AnswerNumber(line)), "an answer's value is finite:", line);
  FuzzCheck(AnswerText(line).size() <= line.size(), "an answer's text is part of it:", line);
}

}  // namespace

// The first byte picks the reader (and, for the digit field, where it echoes);
// the next four are the field's old value; the rest are the keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::uint8_t pick = data[0];
  float oldValue;
  std::memcpy(&oldValue, data + 1, sizeof oldValue);
  ScriptCommand typing;
  typing.kind = ScriptCommand::Kind::Type;
  typing.keys = KeysOf(data + 5, size - 5);
  HeadlessHost host({typing}, 43200, nullptr);
  StartConsole(host);
  SetScreenMode((pick & 2) ? 9 : 0);
  try {
    if (pick & 1) {
      const int row = 1 + (pick >> 2) % textRows;
      const int column = 1 + (pick >> 2) * 7 % (textColumns - 2);
      const DigitFieldResult result = ReadDigitField(row, column, oldValue);
      if (result.leftWithEscape) {
        FuzzCheck(std::memcmp(&result.fieldValue, &oldValue, sizeof oldValue) == 0,
                  "ESC gives back the old value");
      } else {
        const float v = result.fieldValue;
        FuzzCheck(v >= 0 && v <= 999 && v == std::floor(v), "a field's value is 0 to 999, whole");
      }
    } else {
      CheckLine(InputLine("Answer", (pick & 4) ? QuestionMark::Shown : QuestionMark::Hidden));
    }
  } catch (const ProgramEnded&) {
    // The keys ran out before ENTER: the reader was still waiting, as it should.
  }
  FuzzCheck(CursorRow() >= 1 && CursorRow() <= textRows, "the cursor stays on the screen");
  FuzzCheck(KeysWaiting() <= keyBufferCapacity, "the key buffer stays bounded");
  return 0;
}
