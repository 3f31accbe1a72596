// The headless front end's key scripts: parsing and the commands.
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

// Parses a whole script. On a bad line returns false with error set to
// "script line N: <what is wrong>".
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& commands, std::string& error);

// A non-negative finite decimal number (digits with at most one point, nothing
// else), as `wait` and --clock take it.
bool ParseDecimalSeconds(std::string_view text, double& seconds);
