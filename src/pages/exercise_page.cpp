// The exercise's page, shown before the session in the window: the title and the instructor's notes.
#include "pages/exercise_page.h"

#include <algorithm>

#include "console/console.h"

namespace {

constexpr int indent = 4;
constexpr std::size_t lineWidth = 72;
constexpr int titleRow = 3;
constexpr int lastNotesRow = 22;
constexpr int promptRow = 25;
constexpr int titleColour = 14;  // yellow, as the setup menu's headings
constexpr int textColour = 7;

// Printable ASCII as it is; a UTF-8 sequence or a control character as one '?'.
std::string Showable(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || (c >= 0x20 && c < 0x7f)) {
      shown += static_cast<char>(c);
    } else if (c == '\t' || c == '\r') {
      shown += ' ';
    } else {
      shown += '?';
      if (c >= 0xc0)
        while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xc0) == 0x80) ++i;
    }
  }
  return shown;
}

void PrintLinesFrom(int row, const std::vector<std::string>& lines, int lastRow) {
  for (std::size_t i = 0; i < lines.size() && row <= lastRow; ++i, ++row) {
    MoveCursor(row, indent + 1);
    const bool cut = row == lastRow && i + 1 < lines.size();
    PrintText(cut ? lines[i].substr(0, lineWidth - 4) + " ..." : lines[i]);
  }
}

}  // namespace

std::vector<std::string> WrappedLines(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  const std::string shown = Showable(text);
  std::size_t start = 0;
  while (start <= shown.size()) {
    std::size_t end = shown.find('\n', start);
    if (end == std::string::npos) end = shown.size();
    std::string paragraph = shown.substr(start, end - start);
    std::string line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
      const std::size_t wordStart = paragraph.find_first_not_of(' ', at);
      if (wordStart == std::string::npos) break;
      std::size_t wordEnd = paragraph.find(' ', wordStart);
      if (wordEnd == std::string::npos) wordEnd = paragraph.size();
      std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
      at = wordEnd;
      while (word.size() > width) {  // a word longer than a line is cut
        if (!line.empty()) lines.push_back(line);
        lines.push_back(word.substr(0, width));
        word.erase(0, width);
        line.clear();
      }
      if (word.empty()) continue;
      if (line.empty()) {
        line = word;
      } else if (line.size() + 1 + word.size() <= width) {
        line += ' ' + word;
      } else {
        lines.push_back(line);
        line = word;
      }
    }
    lines.push_back(line);
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

void ShowExercisePage(const std::string& title, const std::string& notes) {
  SetScreenMode(0);
  ClearScreen();
  SetTextColour(textColour);
  MoveCursor(1, indent + 1);
  PrintText("Exercise");
  SetTextColour(titleColour);
  const std::vector<std::string> titleLines = WrappedLines(title, lineWidth);
  PrintLinesFrom(titleRow, titleLines, titleRow + 1);
  SetTextColour(textColour);
  const int notesRow = titleRow + static_cast<int>(std::min<std::size_t>(titleLines.size(), 2)) + 1;
  PrintLinesFrom(notesRow, WrappedLines(notes, lineWidth), lastNotesRow);
  MoveCursor(promptRow, 1);
  PrintText("                                         <press any key>");
  WaitForKey();
}
