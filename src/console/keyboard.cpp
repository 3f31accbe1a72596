// The key buffer, the keyboard reads, and line input with its answers.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "console/console.h"
#include "console/console_state.h"
#include "console/console_wait.h"

namespace {

constexpr char enterKey = 13;
constexpr char backspaceKey = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::function<void(const std::string&)> pushedKeyListener;

}  // namespace

void ListenToPushedKeys(std::function<void(const std::string&)> listener) {
  pushedKeyListener = std::move(listener);
}

void PushKey(std::string key) {
  if (key.empty()) return;
  if (pushedKeyListener) pushedKeyListener(key);
  ConsoleState& c = Console();
  if (c.keys.size() >= keyBufferCapacity) return;
  c.keys.push_back(std::move(key));
}

std::size_t KeysWaiting() { return Console().keys.size(); }

std::string ReadKey() {
  ConsoleState& c = Console();
  // With the tick on, an empty buffer lets the host sleep until the tick or a
  // key; with it off or stopped nothing could change, so the answer is at once.
  if (c.keys.empty() && c.tickState == TickState::On && !c.tickRunning) WaitForHost();
  if (c.keys.empty()) return "";
  std::string key = std::move(c.keys.front());
  c.keys.pop_front();
  return key;
}

bool KeyWaiting() {
  ConsoleState& c = Console();
  if (!c.keys.empty()) return true;
  if (c.tickRunning) return false;  // the handler never waits
  WaitForHost();
  return !c.keys.empty();
}

std::string WaitForKey() {
  if (Console().tickRunning) return "";  // the handler never waits
  while (!KeyWaiting()) {
  }
  return ReadKey();
}

namespace {

// One line of input; keys says what the line is for (a number or a text), for
// hosts that offer keys on screen.
std::string ReadLine(std::string_view prompt, QuestionMark mark, KeysWanted keys) {
  if (Console().tickRunning) return "";  // the handler never waits
  PrintText(prompt);
  if (mark == QuestionMark::Shown) PrintText("? ");
  std::string line;
  for (;;) {
    // After column 80 the next character goes to the start of the next row.
    const ConsoleState& c = Console();
    if (c.cursorColumn > textColumns && c.cursorRow < textRows) {
      ShowInputCursor(c.cursorRow + 1, 1);
    } else {
      ShowInputCursor(c.cursorRow, c.cursorColumn);
    }
    Console().inputCursorKeys = keys;
    std::string key;
    try {
      key = WaitForKey();
    } catch (...) {
      HideInputCursor();
      throw;
    }
    if (key.size() != 1) continue;  // extended keys do nothing here
    const char k = key[0];
    if (k == enterKey) break;
    if (k == backspaceKey) {
      if (line.empty()) continue;
      line.pop_back();
      // Step back over the echo, to the end of the previous row after a wrap.
      int row = CursorRow();
      int column = Console().cursorColumn - 1;
      if (column < 1) {
        if (row > 1) {
          --row;
          column = textColumns;
        } else {
          column = 1;
        }
      }
      MoveCursor(row, column);
      PrintText(" ");
      MoveCursor(row, column);
      continue;
    }
    // A tab stays in the answer (its cell shows a blank): it ends a number there,
    // so "1<TAB>2" is 1, not 12. Other control keys do nothing.
    if ((k < 32 && k != '\t') || k > 126) continue;
    if (line.size() >= inputLineCapacity) continue;
    line.push_back(k);
    PrintText(key);
  }
  HideInputCursor();
  NewLine();
  return line;
}

}  // namespace

std::string InputLine(std::string_view prompt, QuestionMark mark) { return ReadLine(prompt, mark, KeysWanted::Text); }

float AnswerNumber(std::string_view answer) {
  std::size_t i = 0;
  while (i < answer.size() && (answer[i] == ' ' || answer[i] == '\t' || answer[i] == '\n')) ++i;
  const std::size_t start = i;
  if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < answer.size() && IsDigit(answer[i])) ++i, ++digits;
  if (i < answer.size() && answer[i] == '.') {
    ++i;
    while (i < answer.size() && IsDigit(answer[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0f;
  if (i < answer.size() && (answer[i] == 'E' || answer[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < answer.size() && (answer[j] == '+' || answer[j] == '-')) ++j;
    if (j < answer.size() && IsDigit(answer[j])) {
      while (j < answer.size() && IsDigit(answer[j])) ++j;
      i = j;
    }
  }
  const std::string number(answer.substr(start, i - start));
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  const double largest = std::numeric_limits<float>::max();
  if (!std::isfinite(value) || std::fabs(value) > largest) return static_cast<float>(std::copysign(largest, value));
  return static_cast<float>(value);
}

std::string AnswerText(std::string_view answer) {
  const std::size_t first = answer.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) return "";
  answer.remove_prefix(first);
  if (answer.front() == '"') {
    answer.remove_prefix(1);
    return std::string(answer.substr(0, answer.find('"')));
  }
  std::string_view text = answer.substr(0, answer.find(','));
  const std::size_t last = text.find_last_not_of(" \t\n");
  return std::string(text.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

float InputNumber(std::string_view prompt, QuestionMark mark) {
  return AnswerNumber(ReadLine(prompt, mark, KeysWanted::Number));
}
