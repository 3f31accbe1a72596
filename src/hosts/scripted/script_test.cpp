// The key script language: what each line becomes, and the answer to every bad line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/shown_text.h"
#include "hosts/scripted/script.h"

namespace {

using Kind = ScriptCommand::Kind;
using Keys = std::vector<std::string>;

// The braces make a string of exactly two characters, the leading NUL included; built from a C
// string it would end at that NUL and be empty. Extended(72) is NUL followed by 'H'.
std::string Extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// Parses a script that should hold one good command. It uses EXPECT because the ASSERT macros
// cannot be used in a function that returns a value.
ScriptCommand ParseOne(const std::string& line) {
  std::vector<ScriptCommand> commands;
  std::string error;
  EXPECT_TRUE(ParseScript(line, commands, error)) << line << ": " << error;
  EXPECT_EQ(commands.size(), 1u) << line;
  // After a failed parse the list is empty; a default command keeps the caller's checks running
  // without reading past its end.
  return commands.empty() ? ScriptCommand{} : commands[0];
}

}  // namespace

TEST(ParseScript, TypedTextBecomesOneKeyPerCharacter) {
  struct Case {
    const char* line;
    Keys keys;
  };
  // The doubled backslashes are C++ escapes: the script itself holds one, so "360\\n" is five
  // characters that become four keys. "type " with nothing after its blank is a valid command
  // without keys.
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
  // In the order of the names on the line. The scan codes are written as plain numbers, not taken
  // from the key table, so a wrong entry there shows up here; F1 to F10 run from 59 to 68.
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
  // Fields a command does not use are expected at their defaults, 0 and "". The numbers of seconds
  // have exact binary forms, so plain equality is enough for them.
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
  // ASSERT ends the test here if the count is wrong, since the lines below index three commands.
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
  // A mention is only part of the message, enough to tell which check refused the line. In the
  // "caf" case the last letter is two UTF-8 bytes, and the first of them already stops the parse.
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
    // The bad line is always the third: the comment above it has to count although it gives no
    // command, and the good lines around it must not hide the error.
    const std::string script = std::string("# two lines before\nwait 1\n") + c.line + "\nquit\n";
    EXPECT_FALSE(ParseScript(script, commands, error)) << c.line;
    // rfind from position 0 can match only at the very start, so this asks whether the error
    // begins with the prefix.
    EXPECT_EQ(error.rfind("script line 3: ", 0), 0u) << c.line << " -> " << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.line << " -> " << error;
  }
}

TEST(ParseScript, AnEmptyScriptHasNoCommands) {
  // Starts with one command in the list, to show that a successful parse replaces what was there
  // instead of adding to it.
  std::vector<ScriptCommand> commands(1);
  std::string error;
  EXPECT_TRUE(ParseScript("", commands, error));
  EXPECT_TRUE(commands.empty());
}

TEST(ParseScript, TheWaitsOfAScriptAreBoundedInAll) {
  struct Case {
    std::string script;
    int badLine;  // 0: accepted
  };
  const Case cases[] = {
      {"wait 10000000\n", 0},
      {"wait 4000000\ntype x\nwait 6000000\nquit\n", 0},
      {"wait 10000000.001\n", 1},
      {"wait 9999999\n# a comment\nwait 2\n", 3},
      {"wait 10000000000000000\n", 1},
      {"wait 9007199254740976\n", 1},
  };
  for (const Case& c : cases) {
    std::vector<ScriptCommand> commands;
    std::string error;
    const bool parsed = ParseScript(c.script, commands, error);
    EXPECT_EQ(parsed, c.badLine == 0) << c.script;
    // An accepted script leaves no error to look at.
    if (c.badLine == 0) continue;
    EXPECT_EQ(error.rfind("script line " + std::to_string(c.badLine) + ": wait: ", 0), 0u)
        << c.script << " -> " << error;
    EXPECT_NE(error.find("10000000 seconds"), std::string::npos) << error;
  }
}

TEST(ParseScript, AFileNameWithAControlCharacterIsRefused) {
  using namespace std::string_literals;
  // The s suffix keeps the whole literal, where a plain C string would end at the embedded NUL.
  // The CR in "a\rb.txt" is not at the end of its line, so it is not removed as part of a CRLF.
  const std::string refused[] = {"text out\0.txt"s, "screen out\0.png"s, "text a\x01b"s,
                                 "screen a\x7f.png"s, "text a\rb.txt"s, "text \x1b[2J"s,
                                 "picture p\x02.png"s};
  for (const std::string& line : refused) {
    std::vector<ScriptCommand> commands;
    std::string error;
    // Failure output goes through ShownText too, so a failing case does not send its raw control
    // characters to the terminal.
    EXPECT_FALSE(ParseScript("wait 1\n" + line + "\n", commands, error)) << ShownText(line);
    EXPECT_EQ(error.rfind("script line 2: ", 0), 0u) << ShownText(error);
    EXPECT_NE(error.find("control character"), std::string::npos) << ShownText(error);
    // The message quotes the refused name, so this checks that the quoting has escaped it.
    EXPECT_FALSE(HasControlCharacter(error)) << ShownText(error);
  }
  // Names beyond ASCII are fine: only control characters are refused.
  EXPECT_EQ(ParseOne("text caf\xc3\xa9.txt").file, "caf\xc3\xa9.txt");
}

// A message that quotes a line shows what a terminal would act on written out,
// so it can never overwrite itself or change the terminal.
TEST(ParseScript, MessagesQuoteControlCharactersEscaped) {
  struct Case {
    std::string line;
    const char* shown;
  };
  // Control characters other than tab are not blanks: the CR stays inside the word "ty\rpe", and
  // \x08 after quit counts as an extra argument. The doubled backslashes in shown stand for a
  // visible backslash in the message.
  const Case cases[] = {
      {"ty\rpe x", "unknown command 'ty\\rpe'"},
      {"\x01", "unknown command '\\x01'"},
      {"key ENTER\x1b[2J", "unknown key name 'ENTER\\x1B[2J'"},
      {"wait 1\x7f", "wait: '1\\x7F'"},
      {"quit \x08", "more: '\\x08'"},
      {"type a\x01", "type: '\\x01' is not a key"},
      {"type \\\x02", "a backslash before '\\x02'"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_FALSE(ParseScript(c.line + "\n", commands, error)) << ShownText(c.line);
    EXPECT_NE(error.find(c.shown), std::string::npos) << ShownText(error);
    EXPECT_FALSE(HasControlCharacter(error)) << ShownText(error);
  }
}

TEST(ParseClockStart, SecondsSinceMidnightOnly) {
  struct Case {
    const char* text;
    bool accepted;
    double seconds;
  };
  // The range is half open: 86399.999 is in, 86400 is out. The empty text has no digit, and " 5"
  // fails because a blank is neither digit nor point.
  const Case cases[] = {
      {"0", true, 0},           {"43200", true, 43200},   {"86399.999", true, 86399.999},
      {"86400", false, 0},      {"86400.0", false, 0},    {"9007199254740976", false, 0},
      {"100000000000000000000", false, 0}, {"-1", false, 0}, {"1e3", false, 0},
      {"", false, 0},           {" 5", false, 0},
  };
  for (const Case& c : cases) {
    // No accepted case expects -1, so a parser that returned true without setting seconds would be
    // noticed.
    double seconds = -1;
    EXPECT_EQ(ParseClockStart(c.text, seconds), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
    }
  }
}
