// Key scripts, as the headless front end and the page's test session run them: parsing and the commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ScriptCommand {
  enum class Kind { Type, Key, Wait, Screen, Picture, Text, Quit };
  Kind kind = Kind::Quit;
  std::vector<std::string> keys;  // Type and Key: the keys in order, as the console queues them
  double seconds = 0;             // Wait
  std::string file;               // Screen, Picture and Text; "-" is standard output for Text
  int line = 0;                   // line number in the script
};

// The most virtual time the waits of one script may ask for, in all: far beyond
// any session, and it keeps the clock where one second is still one second to
// the run's single-precision time base (below 2^24 s with any clock start).
constexpr double scriptWaitLimit = 1e7;
// The clock reading a headless run may start at: seconds since midnight, below this.
constexpr double secondsPerDay = 86400;

// Parses a whole script. On a bad line returns false with error set to
// "script line N: <what is wrong>".
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& commands, std::string& error);

// A non-negative finite decimal number (digits with at most one point, nothing
// else), as `wait` and --clock take it.
bool ParseDecimalSeconds(std::string_view text, double& seconds);
// A clock reading at start as --clock takes it: a decimal number of seconds
// since midnight, 0 <= seconds < 86400.
bool ParseClockStart(std::string_view text, double& seconds);
