// The command line of zek: one table of its options, read into Options.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/shown_picture.h"
#include "course/course_format.h"

// What the command line asked for. Each option's row in the table below says
// which of these it fills.
struct Options {
  bool headless = false;
  bool fullscreen = false;
  std::optional<ShownAspect> aspect;
  std::optional<std::string> script;
  std::optional<double> clock;
  std::optional<std::string> exercise;
  std::optional<std::string> results;
  std::optional<std::string> student;
  std::optional<std::string> record;
  std::optional<std::string> replay;
  std::optional<std::string> pictures;
  std::optional<double> every;
  std::optional<double> takeOver;
  std::optional<std::string> debrief;
  std::optional<std::string> link;
  std::optional<std::string> site;
  std::optional<int> jobs;   // --debrief's workers; none given: as many as the processors
  std::optional<std::string> serve;    // the class folder of zek --serve
  std::optional<std::string> listen;   // ADDRESS:PORT
  std::optional<std::string> page;     // the web page's folder the server serves or --course packs
  std::vector<std::string> exercises;  // every --exercise in order (--serve takes several)
  std::optional<std::string> course;   // the package zek --course writes
  std::optional<CourseFormat> format;
  std::string text;
  bool hasText = false;
  std::vector<std::string> words;  // the arguments that are not options, one by one
  // The long names of the options given, and commandLineText when there is one:
  // what the "cannot go with" rules look at.
  std::set<std::string, std::less<>> given;

  bool Given(std::string_view name) const { return given.find(name) != given.end(); }
};

// The front ends an option is for, as a set of bits. The front end is picked by
// --link, --serve, --course, --debrief, --replay and --headless; without any of them zek opens a window.
enum FrontEnd : unsigned {
  windowRun = 1u << 0,       // zek [TEXT]
  headlessRun = 1u << 1,     // zek --headless --script FILE [TEXT]
  windowReplay = 1u << 2,    // zek --replay FILE
  headlessReplay = 1u << 3,  // zek --headless --replay FILE
  classDebrief = 1u << 4,    // zek --debrief OUTDIR REC...
  classServer = 1u << 5,     // zek --serve CLASSDIR
  coursePackage = 1u << 6,   // zek --course OUT.zip EXERCISE...
  exerciseLink = 1u << 7,    // zek --link FILE [--site URL]
  everyFrontEnd = (1u << 8) - 1,
};

// The value an option takes. A file or folder name is refused when it is empty
// or holds a control character, before the option's own handling sees it.
enum class OptionValue { None, FileName, FolderName, Other };

// An option's handling of its value (or of its being given, for one without a
// value): fills options and returns -1 to go on, or prints the problem (or the
// help, the version) and returns the exit status to end with.
using TakeOption = int (*)(const std::string& value, Options& options);

struct OptionRow {
  std::string_view name;       // "--script"
  std::string_view shortName;  // "-h", or "" for none
  std::string_view argument;   // what --help calls the value ("FILE"); "" when it takes none
  OptionValue value;
  unsigned frontEnds;          // FrontEnd bits: where it may be given
  std::string_view needs;      // another option it is only given with ("--pictures"), or ""
  std::string_view example;    // a value it takes, for the checks of the table
  std::string_view help;       // its --help text; a '\n' starts a continuation line
  TakeOption take;
  bool repeatable = false;     // may be given more than once (each value is taken)
};

// A combination the command line refuses. The rule applies when every name in
// `given` was given and none in `absent` was (an empty name is no condition).
// A cannot-go-with rule says "<given[0]> cannot go with <given[1]>: <text>";
// any other says its text alone. Rules are looked at in order, once every
// argument has been read; the first that applies is the answer.
struct OptionRule {
  enum class Kind { CannotGoWith, Other };
  Kind kind;
  std::string_view given[3];
  std::string_view absent[2];
  std::string_view text;
};

// The pseudo-names the rules use for the command-line text, and for that text
// when it is the quick start.
inline constexpr std::string_view commandLineText = "a command-line text";
inline constexpr std::string_view quickStartText = "the quick start 'q'";

std::span<const OptionRow> OptionTable();
std::span<const OptionRule> OptionRules();

// The text zek --help prints, made from the table.
std::string UsageText();
// The first line of zek --version, "zek 1.0.0".
std::string VersionLine();

// Fills options from argv; returns -1 to go on, or the exit status to end with
// (after printing the problem to standard error, or the help or the version to
// standard output).
int ReadOptions(int argc, char** argv, Options& options);

// Prints "zek: <problem>" to standard error and returns the command line's
// status for bad usage, 2.
int RefuseUsage(const std::string& problem);
