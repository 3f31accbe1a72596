// The key script language: what each line becomes, and the answer to every bad line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/script.h"

namespace {

using Kind = ScriptCommand::Kind;
using Keys = std::vector<std::string>;

// An extended key is two characters, a NUL and then the scan code, so UP is NUL followed by 72.
// The braces build the string from its characters; built from a C string it would end at the NUL
// and be empty.
std::string Extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value. A
// failed parse therefore carries on to the return, where an empty list gives a default command
// instead of an index out of range.
ScriptCommand ParseOne(const std::string& line) {
  std::vector<ScriptCommand> commands;
  std::string error;
  EXPECT_TRUE(ParseScript(line, commands, error)) << line << ": " << error;
  EXPECT_EQ(commands.size(), 1u) << line;
  return commands.empty() ? ScriptCommand{} : commands[0];
}

}  // namespace

TEST(ParseScript, TypedTextBecomesOneKeyPerCharacter) {
  struct Case {
    const char* line;
    Keys keys;
  };
  // The doubled backslashes are C++ escapes: the script itself holds a backslash and an n, which
  // becomes the one key "\r". A # starts a comment only at the front of a line, so here it is
  // typed. "type " with nothing after its blank is valid and gives no keys.
  const Case cases[] = {
      {"type 12", {"1", "2"}},
      {"type  a b ", {" ", "a", " ", "b", " "}},  // only the one blank after type is eaten
      {"type 360\\n", {"3", "6", "0", "\r"}},
      {"type \\e\\b\\t\\\\", {"\x1b", "\b", "\t", "\\"}},
      {"type #1", {"#", "1"}},
      {"type ", {}},
      {"  type x", {"x"}},
  };
  for (const Case& c : cases) {
    const ScriptCommand command = ParseOne(c.line);
    EXPECT_EQ(command.kind, Kind::Type) << c.line;
    EXPECT_EQ(command.keys, c.keys) << c.line;
  }
}

TEST(ParseScript, NamedKeysInAnyCase) {
  const ScriptCommand command =
      ParseOne("key ENTER esc Backspace TAB SPACE UP DOWN LEFT RIGHT HOME END PGUP PGDN INSERT "
               "DELETE F1 f10");
  EXPECT_EQ(command.kind, Kind::Key);
  // In the order of the names above: the first five keys are single characters, the rest extended
  // pairs. The function keys run on from F1 at 59, so F10 is 59 + 9 = 68.
  const Keys expected = {"\r",         "\x1b",       "\b",         "\t",         " ",
                         Extended(72), Extended(80), Extended(75), Extended(77), Extended(71),
                         Extended(79), Extended(73), Extended(81), Extended(82), Extended(83),
                         Extended(59), Extended(68)};
  EXPECT_EQ(command.keys, expected);
}

TEST(ParseScript, WaitCapturesAndQuit) {
  struct Case {
    const char* line;
    Kind kind;
    double seconds;
    const char* file;
  };
  // Fields a command does not use must keep their defaults, 0 seconds and an empty file name.
  // Unlike type, these commands accept a tab as separator and drop the blanks around their
  // argument.
  const Case cases[] = {
      {"wait 4", Kind::Wait, 4, ""},       {"wait 0.25", Kind::Wait, 0.25, ""},
      {"wait .5", Kind::Wait, 0.5, ""},    {"wait 0", Kind::Wait, 0, ""},
      {"wait\t7.", Kind::Wait, 7, ""},     {"screen page2.png", Kind::Screen, 0, "page2.png"},
      {"text -", Kind::Text, 0, "-"},      {"text  out.txt  ", Kind::Text, 0, "out.txt"},
      {"picture handout.png", Kind::Picture, 0, "handout.png"},
      {"quit", Kind::Quit, 0, ""},
  };
  for (const Case& c : cases) {
    const ScriptCommand command = ParseOne(c.line);
    EXPECT_EQ(command.kind, c.kind) << c.line;
    // Exact comparison works because each of these values, such as 0.25 and 0.5, has an exact
    // binary form.
    EXPECT_EQ(command.seconds, c.seconds) << c.line;
    EXPECT_EQ(command.file, c.file) << c.line;
  }
}

TEST(ParseScript, SkipsBlankAndCommentLinesAndKeepsTheirNumbers) {
  std::vector<ScriptCommand> commands;
  std::string error;
  ASSERT_TRUE(ParseScript("# the title\n\n   \t\n  # indented comment\r\nwait 2\r\ntext -\nquit",
                          commands, error))
      << error;
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].line, 5);
  EXPECT_EQ(commands[0].seconds, 2);
  EXPECT_EQ(commands[1].line, 6);
  EXPECT_EQ(commands[1].file, "-");  // the CR of a CRLF line is not part of the name
  EXPECT_EQ(commands[2].line, 7);
  EXPECT_EQ(commands[2].kind, Kind::Quit);
}

TEST(ParseScript, EveryBadLineIsNamedWithItsNumber) {
  struct Case {
    const char* line;
    const char* mentions;  // a word the message must contain
  };
  // Command words are case-sensitive, though key names are not. The number format is narrower than
  // that of strtod, which would take 1e3, inf and nan. The two bytes after "caf" are one accented
  // letter in UTF-8, outside the keys that can be typed.
  const Case cases[] = {
      {"typo x", "unknown command 'typo'"},
      {"TYPE x", "unknown command 'TYPE'"},
      {"type", "type needs"},
      {"type\tx", "type needs"},
      {"type \\q", "unknown escape"},
      {"type abc\\", "backslash ends the line"},
      {"type caf\xc3\xa9", "not a key"},
      {"type a\x01", "not a key"},
      {"key", "key needs"},
      {"key ENTR", "unknown key name 'ENTR'"},
      {"key F11", "unknown key name 'F11'"},
      {"wait", "wait needs"},
      {"wait 1 2", "more: '2'"},
      {"wait -1", "not a number of seconds"},
      {"wait 1e3", "not a number of seconds"},
      {"wait inf", "not a number of seconds"},
      {"wait nan", "not a number of seconds"},
      {"wait 1.2.3", "not a number of seconds"},
      {"wait .", "not a number of seconds"},
      {"screen", "screen needs"},
      {"screen a.png b.png", "more: 'b.png'"},
      {"screen -", "standard output"},
      {"picture", "picture needs"},
      {"picture -", "picture cannot write a PNG to standard output"},
      {"text", "text needs"},
      {"quit now", "more: 'now'"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptCommand> commands;
    std::string error;
    // The comment line gives no command, so the bad line is the second command but the third line;
    // a parser that counted commands would report 2.
    const std::string script = std::string("# two lines before\nwait 1\n") + c.line + "\nquit\n";
    EXPECT_FALSE(ParseScript(script, commands, error)) << c.line;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the line number.
    EXPECT_EQ(error.rfind("script line 3: ", 0), 0u) << c.line << " -> " << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.line << " -> " << error;
  }
}

TEST(ParseScript, AnEmptyScriptHasNoCommands) {
  // Starts with one command in the list to show that parsing replaces earlier contents rather than
  // adding to them.
  std::vector<ScriptCommand> commands(1);
  std::string error;
  EXPECT_TRUE(ParseScript("", commands, error));
  EXPECT_TRUE(commands.empty());
}
