// The exercise's page, shown before the session in the window: the title and the instructor's notes.
#include "pages/exercise_page.h"

#include <algorithm>

#include "console/console.h"

namespace {

// Lays text out on the text screen with absolute cursor moves, for one page of reading and one
// list to choose from. Titles, notes and the heading pass through WrappedLines, which first makes
// them printable, so that one byte is one column and a length can be checked against a width. The
// lines then go to fixed rows, and text that does not fit ends in " ...". The first page ends with
// a key, the list with a number that is in it. Nothing is kept between calls.
constexpr int indent = 4;
constexpr std::size_t lineWidth = 72;
constexpr int titleRow = 3;
// With a one-line title the notes start on row 5, so 18 lines of them fit.
constexpr int lastNotesRow = 22;
constexpr int pagePromptRow = 25;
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
      // The carriage return of a CR LF pair becomes a blank at the line's end, which the wrapping
      // drops.
      shown += ' ';
    } else {
      shown += '?';
      // The continuation bytes belong to the character already shown: C3 BC gives one '?', not
      // two. A continuation byte without a lead byte gets its own.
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
    // The cut keeps 68 characters, so with the four of " ..." the line still fits in 72.
    PrintText(cut ? lines[i].substr(0, lineWidth - 4) + " ..." : lines[i]);
  }
}

}  // namespace

std::vector<std::string> WrappedLines(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  const std::string shown = Showable(text);
  std::size_t start = 0;
  // Equality is let in so that the empty piece after a final line break is handled too; the last
  // piece sets start to size + 1, which ends the loop.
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
      // The width must be above 0, as each round takes that many characters off. At width 5
      // "abcdefghijkl" gives "abcde" and "fghij", and "kl" is left to begin the next line.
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
    // Pushed even when empty, which keeps blank lines between paragraphs.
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
  // A one-line title puts the notes on row 5, a longer one on row 6, each after one empty row.
  const int notesRow = titleRow + static_cast<int>(std::min<std::size_t>(titleLines.size(), 2)) + 1;
  PrintLinesFrom(notesRow, WrappedLines(notes, lineWidth), lastNotesRow);
  MoveCursor(pagePromptRow, 1);
  PrintText("                                         <press any key>");
  WaitForKey();
}

std::size_t ChooseFromExerciseList(const std::string& heading, const std::vector<std::string>& titles) {
  constexpr int firstRow = 3;
  constexpr int rowsPerColumn = 19;
  constexpr int answerRow = 23;
  const std::size_t count = std::min(titles.size(), exerciseListLimit);
  const bool twoColumns = count > static_cast<std::size_t>(rowsPerColumn);
  // The second column starts at 43. Number, two blanks and 32 characters take 36 columns, so the
  // first ends at 40 and the second at 78.
  const std::size_t titleWidth = twoColumns ? 32 : lineWidth - 4;
  SetScreenMode(0);
  ClearScreen();
  SetTextColour(textColour);
  MoveCursor(1, indent + 1);
  PrintText(WrappedLines(heading, lineWidth).empty() ? "" : WrappedLines(heading, lineWidth).front());
  for (std::size_t i = 0; i < count; ++i) {
    const int row = firstRow + static_cast<int>(i) % rowsPerColumn;
    const int column = indent + 1 + (static_cast<int>(i) / rowsPerColumn) * 38;
    std::string number = std::to_string(i + 1);
    if (number.size() < 2) number = " " + number;
    MoveCursor(row, column);
    SetTextColour(titleColour);
    PrintText(number);
    SetTextColour(textColour);
    std::vector<std::string> words = WrappedLines(titles[i], titleWidth);
    std::string shown = words.empty() ? "" : words.front();
    if (words.size() > 1) shown = shown.substr(0, titleWidth - 4) + " ...";
    PrintText("  " + shown);
  }
  const std::string prompt = "    Type the number of the exercise, then ENTER: ";
  for (;;) {
    MoveCursor(answerRow, 1);
    PrintText(std::string(79, ' '));
    MoveCursor(answerRow, 1);
    const std::string answer = InputLine(prompt, QuestionMark::Hidden);
    const std::size_t first = answer.find_first_not_of(' ');
    const std::size_t last = answer.find_last_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string digits = answer.substr(first, last - first + 1);
    // Three digits at most keep stoi within range, and digits alone keep it from throwing; "007"
    // is taken as 7.
    if (digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::size_t chosen = static_cast<std::size_t>(std::stoi(digits));
    // With no titles count is 0 and no number passes, so the caller must give at least one.
    if (chosen >= 1 && chosen <= count) return chosen - 1;
  }
}
