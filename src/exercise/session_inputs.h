// What a session is given besides keys and clock readings; a recording keeps them so a replay gets the same.
#pragma once

#include <cstddef>
#include <string>

// The kind of front end the session is shown in, for the words that depend on
// it (page 4 names its way to the quick start).
enum class FrontEndKind { Desktop, Browser };

// The longest student's name, in characters, wherever a name enters (the
// command line, a recording, the page's name field).
constexpr std::size_t longestStudentName = 100;

struct SessionInputs {
  std::string date;          // the local date the session started on, "YYYY-MM-DD" ("" unknown)
  std::string student;       // who flies ("" when nobody said)
  std::string exerciseName;  // the exercise as named on the command line or the page ("" for none)
  std::string exerciseText;  // the exercise file's text
  FrontEndKind frontEnd = FrontEndKind::Desktop;  // the window and headless: Desktop; the page: Browser
};

// The one set of the running session. Front ends fill it before the program
// starts; the program only reads it. The console never reads the system's
// clock or the environment itself: these are inputs like the keys.
SessionInputs& Session();
