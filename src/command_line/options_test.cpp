// The table of options: where each may be given, its rules, and the man page kept in step with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_line/options.h"
#include "console/program_version.h"

namespace {

// ReadOptions over the given arguments; the status and what it printed to standard error.
struct Reading {
  // ReadOptions' own return value: -1 means the program may go on, 2 means the usage was refused.
  int status = 0;
  std::string error;
  Options options;
};

// The strings live in owned because ReadOptions takes writable char pointers. The pointers are
// collected only after the last insertion, since growing the vector could move the strings and
// leave earlier pointers dangling. "zek" fills argv[0], the program's name, so callers list only
// what follows it.
Reading Read(const std::vector<std::string>& arguments) {
  std::vector<std::string> owned = {"zek"};
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : owned) argv.push_back(argument.data());
  Reading reading;
  // Google Test allows one capture of standard error at a time, so the capture started here has to
  // be ended before Read returns. Standard output is not captured.
  testing::internal::CaptureStderr();
  reading.status = ReadOptions(static_cast<int>(argv.size()), argv.data(), reading.options);
  reading.error = testing::internal::GetCapturedStderr();
  return reading;
}

// Makes the command line readable in failure messages. It adds no quotes, so {"--record", ""}
// shows as "--record" with a trailing space.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// A command line that picks one front end and is complete enough to be accepted. The table test
// appends one option to it, so a refusal can be put down to that option and not to a missing
// argument.
struct FrontEndBase {
  FrontEnd frontEnd;
  const char* name;
  std::vector<std::string> arguments;
};

// One base for each single FrontEnd bit. A new front end needs its own entry here, or the table
// test will not try any option in it.
const FrontEndBase frontEndBases[] = {
    {windowRun, "the window", {}},
    {headlessRun, "a headless run", {"--headless", "--script", "run.script"}},
    {windowReplay, "a replay in the window", {"--replay", "session.zekrec"}},
    {headlessReplay, "a headless replay", {"--headless", "--replay", "session.zekrec"}},
    {classDebrief, "the class debrief", {"--debrief", "site", "session.zekrec"}},
    {exerciseLink, "the exercise link", {"--link", "exercise.toml"}},
    {classServer, "the class server", {"--serve", "class"}},
    {coursePackage, "a course package", {"--course", "course.zip", "exercise.toml"}},
};

// Compares whole arguments, so an option written as --name=value would not be found. The bases
// therefore give an option and its value as two arguments.
bool InBase(const FrontEndBase& base, std::string_view name) {
  return std::find(base.arguments.begin(), base.arguments.end(), name) != base.arguments.end();
}

}  // namespace

// Each option is taken in exactly the front ends its row names, and refused
// with one line and status 2 in the others.
TEST(OptionTable, EachOptionIsTakenWhereItsRowSaysAndRefusedElsewhere) {
  for (const OptionRow& row : OptionTable()) {
    // These two print their text and end the program with an exit status instead of returning -1,
    // so neither outcome checked below fits them.
    if (row.name == "--help" || row.name == "--version") continue;
    // The options that pick a front end are part of the bases themselves.
    bool picksFrontEnd = false;
    // Adding such an option again would repeat it or change the front end under test: --replay
    // added to the window's empty base makes a replay, which has a different bit. --script is left
    // out too, because the headless base holds it.
    for (const FrontEndBase& base : frontEndBases) picksFrontEnd = picksFrontEnd || InBase(base, row.name);
    if (picksFrontEnd) continue;
    for (const FrontEndBase& base : frontEndBases) {
      std::vector<std::string> arguments = base.arguments;
      // The companion option is added first, so that a refusal comes from the front end and not
      // from the missing companion. For a row that needs --pictures, the headless replay becomes
      // --headless --replay session.zekrec --pictures, its example, then the row's option. A
      // companion already in the base is not added again, since an option with a value may be
      // refused as given twice.
      if (!row.needs.empty() && !InBase(base, row.needs)) {
        const OptionRow* needed = nullptr;
        for (const OptionRow& other : OptionTable())
          if (other.name == row.needs) needed = &other;
        // ASSERT ends the whole test here, because the next lines dereference the pointer.
        ASSERT_NE(needed, nullptr) << row.name << " needs an option that is not in the table";
        arguments.emplace_back(needed->name);
        // The example is added unconditionally, so an option named in needs is expected to take a
        // value.
        arguments.emplace_back(needed->example);
      }
      arguments.emplace_back(row.name);
      // The row's example has to be a value that the option's handling accepts; otherwise the
      // option fails here even in its own front ends.
      if (row.value != OptionValue::None) arguments.emplace_back(row.example);
      const Reading reading = Read(arguments);
      // A row for windowRun and windowReplay has the bits 1 and 4, together 5. Against
      // headlessRun, 5 & 2 is 0 and a refusal is expected; against windowReplay, 5 & 4 is 4 and
      // the option must be taken.
      const bool taken = (row.frontEnds & base.frontEnd) != 0;
      if (taken) {
        EXPECT_EQ(reading.status, -1) << row.name << " in " << base.name << " (" << Joined(arguments)
                                      << ") was refused: " << reading.error;
        EXPECT_EQ(reading.error, "");
      } else {
        EXPECT_EQ(reading.status, 2) << row.name << " in " << base.name << " (" << Joined(arguments)
                                     << ") was taken";
        EXPECT_EQ(std::count(reading.error.begin(), reading.error.end(), '\n'), 1) << reading.error;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(reading.error.rfind("zek: ", 0), 0u) << reading.error;
      }
    }
  }
}

// A rule that names an option the table does not hold could never apply.
TEST(OptionTable, RulesNameOnlyOptionsOfTheTable) {
  // Rules may name these two although they are not options, so they have no row in the table.
  std::set<std::string_view> known = {commandLineText, quickStartText};
  for (const OptionRow& row : OptionTable()) known.insert(row.name);
  for (const OptionRule& rule : OptionRules()) {
    for (std::string_view name : rule.given) {
      // Unused slots of the fixed-size arrays are empty and set no condition, so they pass.
      EXPECT_TRUE(name.empty() || known.count(name)) << "rule '" << rule.text << "' names " << name;
    }
    for (std::string_view name : rule.absent) {
      EXPECT_TRUE(name.empty() || known.count(name)) << "rule '" << rule.text << "' names " << name;
    }
    // The message of a CannotGoWith rule is built from given[0] and given[1], so the second name
    // must be there. Other kinds print their text alone and may leave it empty.
    EXPECT_TRUE(rule.kind != OptionRule::Kind::CannotGoWith || !rule.given[1].empty()) << rule.text;
  }
  std::set<std::string_view> names;
  for (const OptionRow& row : OptionTable()) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name << " is in the table twice";
    // The name of the value in --help and the reading of a value must agree: both present or both
    // absent.
    EXPECT_EQ(row.argument.empty(), row.value == OptionValue::None) << row.name;
    EXPECT_NE(row.help, "") << row.name;
  }
}

// The answers to combinations the command line refuses, and to values it does
// not take: the first rule that applies is the answer.
TEST(OptionRules, RefuseWithTheirOwnLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Several cases break more than one rule, to pin the order of the rules. With --headless
  // --replay, --fullscreen and --every 5, the missing --pictures would also be refused, but the
  // --fullscreen rule answers first. Values sit just past their limits: 101 characters against
  // 100, and 0.04 against 0.05. Moving a rule in the table can change these answers.
  const Case cases[] = {
      {{"--debrief", "site", "--every", "5", "a.zekrec"},
       "--debrief cannot go with --every: it replays the recordings it is given"},
      {{"--debrief", "site", "--results", "r.csv", "--headless", "a.zekrec"},
       "--debrief cannot go with --headless: it replays the recordings it is given"},
      {{"--replay", "a.zekrec", "--results", "r.csv"},
       "--replay cannot go with --results: the session's results were written when it was flown"},
      {{"--replay", "a.zekrec", "q"}, "--replay cannot go with a command-line text: it comes from the recording"},
      {{"--replay", "a.zekrec", "--student", "Ann"}, "--replay cannot go with --student: the recording names the student"},
      {{"--replay", "a.zekrec", "--pictures", "out"},
       "--pictures needs --headless (zek --headless --replay FILE --pictures DIR)"},
      {{"--headless", "--replay", "a.zekrec", "--fullscreen", "--every", "5"},
       "--fullscreen is for the desktop window, not for --headless"},
      {{"--pictures", "out"}, "--pictures needs --replay FILE (and --headless)"},
      {{"--headless", "--replay", "a.zekrec", "--every", "5"}, "--every needs --pictures DIR"},
      {{"--headless", "--fullscreen", "--pictures", "out"}, "--pictures needs --replay FILE (and --headless)"},
      {{"--headless", "--script", "s", "--fullscreen"}, "--fullscreen is for the desktop window, not for --headless"},
      {{"--exercise", "e.toml", "Q"},
       "--exercise and the quick start 'q' are two ways of setting up one run; give one of them"},
      {{"--student", std::string(101, 'a')}, "--student takes a name of at most 100 characters"},
      {{"--student", "a\tb"}, "--student takes a name without control characters, not 'a\\tb'"},
      {{"--every", "0.04"}, "--every needs seconds of session time, a number >= 0.05 such as 10, not '0.04'"},
      {{"--record", ""}, "--record needs a file name"},
      {{"--pictures="}, "--pictures needs a folder name"},
      {{"--record", "a", "--record=b"}, "--record is given twice"},
      {{"--nothing=x", "q"}, "--nothing takes no value"},
      {{"-h=1"}, "-h takes no value"},
      {{"--serve", "class", "--headless", "--script", "s"},
       "--serve cannot go with --headless: the students fly in their browsers"},
      {{"--serve", "class", "q"}, "--serve takes no command-line text (zek --serve CLASSDIR)"},
      {{"--listen", "127.0.0.1:0", "q"}, "--listen needs --serve CLASSDIR"},
      {{"--serve", "a", "--serve", "b"}, "--serve is given twice"},
  };
  for (const Case& c : cases) {
    const Reading reading = Read(c.arguments);
    EXPECT_EQ(reading.status, 2) << Joined(c.arguments);
    // The case holds only the message; the prefix and the newline are added here. Comparing the
    // whole text also catches a second line of output.
    EXPECT_EQ(reading.error, "zek: " + c.error + "\n") << Joined(c.arguments);
  }
  // What is taken: repeated flags, '--' before a text that looks like an option, a value after '='.
  const Reading taken = Read({"--fullscreen", "--fullscreen", "--student=Ann", "--", "-x", "q"});
  EXPECT_EQ(taken.status, -1) << taken.error;
  EXPECT_TRUE(taken.options.fullscreen);
  // value_or makes a missing student fail the comparison, where dereferencing an empty optional
  // would be undefined.
  EXPECT_EQ(taken.options.student.value_or(""), "Ann");
  EXPECT_EQ(taken.options.text, "-x q");
}

// --help lists every option of the table, its value and its text, in the table's order.
TEST(OptionTable, HelpListsEveryRowInOrder) {
  const std::string usage = UsageText();
  // Each search starts after the previous row's match, which is how the order is checked: a row
  // printed too early is no longer found.
  std::size_t from = 0;
  for (const OptionRow& row : OptionTable()) {
    const std::string left = std::string(row.name) + (row.argument.empty() ? "" : " " + std::string(row.argument));
    const std::size_t at = usage.find(left, from);
    ASSERT_NE(at, std::string::npos) << row.name << " is not in --help after the rows before it";
    // Only the first line of the help is compared, so the layout of continuation lines is free.
    // Without a '\n', find gives npos and substr takes the whole text.
    const std::string firstLine(row.help.substr(0, row.help.find('\n')));
    EXPECT_NE(usage.find(firstLine, at), std::string::npos) << row.name;
    from = at + left.size();
  }
  EXPECT_EQ(VersionLine(), std::string("zek ") + programVersion);
  // With an empty version the comparison above would still hold, as both sides would be "zek ".
  EXPECT_NE(std::string(programVersion), "");
}

// The man page's OPTIONS section holds an entry for exactly the options of the
// table, each with its value (".BI \-\-script " file"").
TEST(OptionTable, ManPageListsExactlyTheOptionsOfTheTable) {
  // ZEK_SOURCE_DIR must be a string literal, since it is joined to the path at compile time.
  std::ifstream in(ZEK_SOURCE_DIR "/packaging/zek.6");
  ASSERT_TRUE(in) << "cannot read the man page";
  std::set<std::string> listed;
  std::string line, previous;
  bool inOptions = false;
  while (std::getline(in, line)) {
    // Any other section heading switches the flag off again, so .TP entries outside OPTIONS are
    // not counted.
    if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
    if (inOptions && previous == ".TP") {
      // ".BI \-\-script " file"" -> "--script file"; ".BR \-h ", " \-\-help" -> "-h, --help".
      std::string entry = line.substr(line.find(' ') + 1);
      std::string plain;
      // Turns the escaped "\-" into a plain dash and drops the quotes. The spaces on both sides of
      // a quote remain, so the two samples become "--script  file" and "-h ,  --help" at this
      // stage.
      for (std::size_t i = 0; i < entry.size(); ++i) {
        if (entry.compare(i, 2, "\\-") == 0) {
          plain += '-';
          ++i;
        } else if (entry[i] != '"') {
          plain += entry[i];
        }
      }
      std::string squeezed;
      // Runs of spaces shrink to one, and a comma takes the place of a space before it: "-h ,
      // --help" becomes "-h, --help".
      for (char c : plain)
        if (c == ',' && !squeezed.empty() && squeezed.back() == ' ') squeezed.back() = ',';
        else if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
      listed.insert(squeezed);
    }
    previous = line;
  }
  std::set<std::string> wanted;
  for (const OptionRow& row : OptionTable()) {
    std::string entry = row.shortName.empty() ? "" : std::string(row.shortName) + ", ";
    entry += row.name;
    if (!row.argument.empty()) {
      std::string argument(row.argument);
      // The man page writes value names in lower case where the table has capitals, so FILE is
      // compared as file. The unsigned char parameter keeps tolower defined for characters above
      // 127.
      std::transform(argument.begin(), argument.end(), argument.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      entry += " " + argument;
    }
    wanted.insert(entry);
  }
  // Set equality fails both for an option the page lacks and for an entry the table no longer has.
  // The order of the entries is not compared.
  EXPECT_EQ(listed, wanted);
}

// The class server takes one --exercise for each exercise of the class, in order.
TEST(OptionTable, ServerTakesSeveralExercises) {
  const Reading reading = Read({"--serve", "class", "--exercise", "a.toml", "--exercise", "b.toml", "--listen=[::]:8038"});
  EXPECT_EQ(reading.status, -1) << reading.error;
  EXPECT_EQ(reading.options.exercises, (std::vector<std::string>{"a.toml", "b.toml"}));
  // An optional without a value compares unequal to a string, so a missing --listen fails here
  // without being dereferenced.
  EXPECT_EQ(reading.options.listen, "[::]:8038");
}
