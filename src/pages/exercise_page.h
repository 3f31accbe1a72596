// The exercise's own page: its title and notes on the trainer's text screen, for a student who has no terminal to read them on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines of text broken at blanks to at most width characters each (a word
// longer than a line is cut); a line break in the text starts a new line.
// Characters the screen's font cannot show (anything but printable ASCII) are
// shown as '?'.
std::vector<std::string> WrappedLines(std::string_view text, std::size_t width);

// Clears the text screen, shows the title and notes, and waits for a key.
void ShowExercisePage(const std::string& title, const std::string& notes);

// The most exercises one list page shows: two columns of nineteen.
constexpr std::size_t exerciseListLimit = 38;

// Clears the text screen, lists the titles numbered from 1 under the heading
// (at most exerciseListLimit of them), and asks for a number until one of the
// list is typed; returns its index (0 for the first).
std::size_t ChooseFromExerciseList(const std::string& heading, const std::vector<std::string>& titles);
