// The table of zek's options and the reading of the command line from it.
#include "command_line/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "console/program_version.h"
#include "console/shown_text.h"
#include "exercise/exercise_link.h"
#include "exercise/session_inputs.h"
#include "flow/driver.h"
#include "hosts/scripted/script.h"

namespace {

// The exit status of a refused command line, which RefuseUsage returns.
constexpr int usageError = 2;
// What a step returns when reading should continue. It is negative so that it cannot be mistaken
// for an exit status: 0 after --help or --version, 2 after a refusal. A new option handler must
// return this on success, since returning 0 would end the program.
constexpr int goOn = -1;
// The smallest --every accepted, itself included. TakeEvery's message spells the number out, so
// the two must change together.
constexpr double shortestPictureInterval = 0.05;
// The highest --jobs accepted; the refusal takes its number from here.
constexpr long mostJobs = 256;
// --help's columns: the option and its value, then its text from this column on.
constexpr std::size_t helpIndent = 2;
// Counted from 0 and including the indent, so the help text has 21 characters before it. An option
// too long for that gets a single blank instead.
constexpr std::size_t helpTextColumn = 21;

// UsageText puts this before the option rows; the empty line at its end sets them apart.
const char usageHead[] =
    "usage: zek [OPTIONS] [TEXT]\n"
    "The fix-to-fix procedures trainer for instrument navigation in the T-38.\n"
    "TEXT is the trainer's command-line text: 'zek q' is the quick start.\n"
    "\n";

// The replay keys are not options, so no table row produces these lines: a changed key has to be
// changed here by hand.
const char usageTail[] =
    "\n"
    "Keys of the window's replay: Space pause and play, + and - the speed (1/4x to 64x),\n"
    "Left and Right 10 s back and on, PgUp and PgDn a minute, Home and End the start\n"
    "and the end, N and Shift+N the next and the previous run's start, T take over\n"
    "(the session goes on live from there), ESC end the replay.\n";

// Brings its own newline, since PrintVersion's format adds one after the version only.
const char licenceLine[] =
    "Licence: MIT (see LICENSE); the 8x14 font, from Terminus Font, under the SIL Open Font License 1.1\n";

// Returns 0 and not goOn, so reading stops here and the program ends with success. Arguments after
// it are not looked at and the rules are not applied: "--help --nonsense" prints the help, while
// "--nonsense --help" is refused.
int PrintHelp(const std::string&, Options&) {
  std::fputs(UsageText().c_str(), stdout);
  return 0;
}

// Ends the reading with status 0, as PrintHelp does. Both parameters go unused; they are there
// because each row's handler has the same signature.
int PrintVersion(const std::string&, Options&) {
  std::printf("%s\n%s", VersionLine().c_str(), licenceLine);
  return 0;
}

// Parses into a local first, as the other parsing handlers do, so a refused value leaves the
// options as they were.
int TakeAspect(const std::string& value, Options& options) {
  ShownAspect aspect{};
  if (!ParseShownAspect(value, aspect))
    return RefuseUsage("--aspect takes only 4:3 (the default shows round instruments), not '" + ShownText(value) + "'");
  options.aspect = aspect;
  return goOn;
}

// ParseClockStart decides the range as well as the form: 0 is taken and 86400 is not, because the
// clock has to lie within one day.
int TakeClock(const std::string& value, Options& options) {
  double seconds = 0;
  if (!ParseClockStart(value, seconds))
    return RefuseUsage(
        "--clock needs seconds since midnight, a number from 0 up to (not including) 86400 "
        "such as 43200, not '" + ShownText(value) + "'");
  options.clock = seconds;
  return goOn;
}

// Three tests from the plainest to the most general, so that the message names the simplest thing
// wrong. The length is counted by CharacterCount and not by size(), which would count bytes.
int TakeStudent(const std::string& value, Options& options) {
  if (HasControlCharacter(value))
    return RefuseUsage("--student takes a name without control characters, not '" + ShownText(value) + "'");
  if (CharacterCount(value) > longestStudentName)
    return RefuseUsage("--student takes a name of at most " + std::to_string(longestStudentName) + " characters");
  // NameProblem returns the end of a sentence, which is put after the quoted name, or an empty
  // string when there is nothing to object to.
  if (const std::string problem = NameProblem(value, longestStudentName); !problem.empty())
    return RefuseUsage("--student: the name '" + ShownText(value) + "' " + problem);
  options.student = value;
  return goOn;
}

// The address has to come without '?' and '#', because the link for an exercise is made by adding
// to it.
int TakeSite(const std::string& value, Options& options) {
  if (!IsSiteAddress(value))
    return RefuseUsage("--site takes the page's address without blanks, '?' or '#', such as "
                       "https://example.org/zek/index.html, not '" + ShownText(value) + "'");
  options.site = value;
  return goOn;
}

// Takes a whole number from 1 to mostJobs with nothing after it; the tests are arranged so that
// each kind of bad text ends in the one message.
int TakeJobs(const std::string& value, Options& options) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise be taken for this one.
  errno = 0;
  // An empty value or one with a sign skips strtol, which would accept "+4". It leaves jobs at 0
  // and end null.
  const long jobs = value.empty() || value[0] == '-' || value[0] == '+' ? 0 : std::strtol(value.c_str(), &end, 10);
  // The null test has to come before *end is read. "8x" stops at the x and is refused, "0" and
  // "300" fail the range, and a number too long for a long is caught by errno.
  if (errno != 0 || end == nullptr || *end != '\0' || jobs < 1 || jobs > mostJobs)
    return RefuseUsage("--jobs needs a whole number of recordings replayed at once, 1 to " + std::to_string(mostJobs) +
                       ", not '" + ShownText(value) + "'");
  // The cast loses nothing, as jobs is at most 256 here.
  options.jobs = static_cast<int>(jobs);
  return goOn;
}

// Unlike --take-over, 0 is refused here: pictures need a step forward in time between them.
int TakeEvery(const std::string& value, Options& options) {
  double seconds = 0;
  if (!ParseDecimalSeconds(value, seconds) || seconds < shortestPictureInterval)
    return RefuseUsage("--every needs seconds of session time, a number >= 0.05 such as 10, not '" + ShownText(value) + "'");
  options.every = seconds;
  return goOn;
}

// 0 is a valid answer: the session is then live from its start.
int TakeTakeOver(const std::string& value, Options& options) {
  double seconds = 0;
  if (!ParseDecimalSeconds(value, seconds))
    return RefuseUsage("--take-over needs seconds of session time, a number >= 0 such as 120, not '" + ShownText(value) + "'");
  options.takeOver = seconds;
  return goOn;
}

// ParseCourseFormat knows the names; a name added there needs its place in this message and in the
// row's help.
int TakeFormat(const std::string& value, Options& options) {
  CourseFormat format{};
  if (!ParseCourseFormat(value, format)) return RefuseUsage("--format takes cmi5 or scorm12, not '" + ShownText(value) + "'");
  options.format = format;
  return goOn;
}

// The options of zek, in the order --help lists them. To add one: a row here
// (and its field in Options, its rules below, its entry in the man page).
constexpr OptionRow optionTable[] = {
    {"--headless", "", "", OptionValue::None, headlessRun | headlessReplay, "", "",
     "no window: a virtual clock, keys from --script",
     [](const std::string&, Options& o) { o.headless = true; return goOn; }},
    // A headless replay taken over goes on with the keys of a script (a rule below).
    {"--script", "", "FILE", OptionValue::FileName, headlessRun, "", "run.script",
     "the key script of the headless run ('-' reads standard input)",
     [](const std::string& v, Options& o) { o.script = v; return goOn; }},
    {"--clock", "", "SECONDS", OptionValue::Other, headlessRun, "", "43200",
     "headless: the clock at start, seconds since midnight (default 43200)", TakeClock},
    {"--fullscreen", "", "", OptionValue::None, windowRun | windowReplay, "", "",
     "desktop window: start in full screen (F11 or Alt+Enter toggles)",
     [](const std::string&, Options& o) { o.fullscreen = true; return goOn; }},
    // The debrief takes --aspect and has no use for it.
    {"--aspect", "", "4:3", OptionValue::Other, windowRun | headlessRun | windowReplay | classDebrief, "", "4:3",
     "show the picture at the classic 4:3 proportions instead of with\n"
     "round instruments (window; headless: the script's picture command)",
     TakeAspect},
    // --serve takes one for each exercise of the class; the others take one (main refuses a second).
    {"--exercise", "", "FILE", OptionValue::FileName, windowRun | headlessRun | classServer, "", "exercise.toml",
     "fly the exercise of a TOML file in place of random ones; given a\n"
     "folder, choose one of its exercises from a list first",
     [](const std::string& v, Options& o) {
       // The first file stays in exercise, for the modes that fly one, while exercises collects
       // each one in the order given. The true at the end of this row is what lets the option come
       // more than once.
       if (!o.exercise) o.exercise = v;
       o.exercises.push_back(v);
       return goOn;
     },
     true},
    {"--results", "", "FILE", OptionValue::FileName, windowRun | headlessRun, "", "results.csv",
     "append a CSV row per run to FILE (the header when it is new)",
     [](const std::string& v, Options& o) { o.results = v; return goOn; }},
    {"--student", "", "NAME", OptionValue::Other, windowRun | headlessRun, "", "Ann Example",
     "who flies, kept in the recording (default: the login name)", TakeStudent},
    // The window's replay records the session anew when T takes it over; a
    // headless replay with --take-over (a rule below).
    {"--record", "", "FILE", OptionValue::FileName, windowRun | headlessRun | windowReplay, "", "session.zekrec",
     "record the session into FILE as it goes (window or headless)",
     [](const std::string& v, Options& o) { o.record = v; return goOn; }},
    {"--replay", "", "FILE", OptionValue::FileName, windowReplay | headlessReplay, "", "session.zekrec",
     "replay a recording: in the window at its pace with the replay\n"
     "keys below (ESC ends it), or with --headless at once",
     [](const std::string& v, Options& o) { o.replay = v; return goOn; }},
    // Headless it needs the keys of --script (a rule below), so alone it is the window's.
    {"--take-over", "", "SECONDS", OptionValue::Other, windowReplay, "", "120",
     "with --replay: from that second of session time the session goes\n"
     "on live (the window's keys, or --script's with --headless); with\n"
     "--record NEW the whole session is recorded as one",
     TakeTakeOver},
    {"--pictures", "", "DIR", OptionValue::FolderName, headlessReplay, "", "pictures",
     "with --headless --replay: PNG pictures of the session and its runs",
     [](const std::string& v, Options& o) { o.pictures = v; return goOn; }},
    {"--every", "", "SECONDS", OptionValue::Other, headlessReplay, "--pictures", "10",
     "with --pictures: a picture every SECONDS of session time (default 10)", TakeEvery},
    {"--debrief", "", "OUTDIR", OptionValue::FolderName, classDebrief, "", "site",
     "replay every recording named after the options (or found in the\n"
     "folders named) and write the class debrief site into OUTDIR",
     [](const std::string& v, Options& o) { o.debrief = v; return goOn; }},
    {"--link", "", "FILE", OptionValue::FileName, exerciseLink, "", "exercise.toml",
     "print the web page's link for the exercise of FILE (the whole\n"
     "file, then the short form where the exercise fits it) and exit",
     [](const std::string& v, Options& o) { o.link = v; return goOn; }},
    {"--site", "", "URL", OptionValue::Other, exerciseLink, "", "https://example.org/zek/index.html",
     "with --link: the page's address (default index.html)", TakeSite},
    {"--jobs", "", "N", OptionValue::Other, classDebrief, "--debrief", "4",
     "with --debrief: replay N recordings at once (default: one per\n"
     "processor this process may use; fewer when memory is short)",
     TakeJobs},
    {"--serve", "", "CLASSDIR", OptionValue::FolderName, classServer, "", "class",
     "run the class's server: students fly the page from their browsers\n"
     "and the instructor watches them on the board; CLASSDIR keeps the class\n"
     "(--exercise may be given once for each exercise of the class)",
     [](const std::string& v, Options& o) { o.serve = v; return goOn; }},
    {"--listen", "", "ADDRESS:PORT", OptionValue::Other, classServer, "", "127.0.0.1:0",
     "with --serve: where it listens (default 0.0.0.0:8038, every IPv4\n"
     "network of the machine; 192.168.1.20:8038 keeps it to one)",
     [](const std::string& v, Options& o) { o.listen = v; return goOn; }},
    {"--course", "", "OUT.zip", OptionValue::FileName, coursePackage, "", "course.zip",
     "write a course package for a learning management system: the web\n"
     "page and one unit per exercise file named after the options",
     [](const std::string& v, Options& o) { o.course = v; return goOn; }},
    {"--format", "", "FORMAT", OptionValue::Other, coursePackage, "", "scorm12",
     "with --course: cmi5 (the default) or scorm12 (SCORM 1.2)", TakeFormat},
    {"--page", "", "DIR", OptionValue::FolderName, classServer | coursePackage, "", "site",
     "with --serve or --course: the built web page to serve or to pack\n"
     "(default: the installed one)",
     [](const std::string& v, Options& o) { o.page = v; return goOn; }},
    {"--help", "-h", "", OptionValue::None, everyFrontEnd, "", "", "print this help and exit", PrintHelp},
    {"--version", "-V", "", OptionValue::None, everyFrontEnd, "", "",
     "print the version and the licence and exit", PrintVersion},
};

using Kind = OptionRule::Kind;
// These reasons end a "cannot go with" message, so they are written to follow its colon:
// "--debrief cannot go with --headless: it replays the recordings it is given".
constexpr std::string_view debriefReplays = "it replays the recordings it is given";
constexpr std::string_view linkAlone = "it prints the link of the exercise file and runs nothing";
constexpr std::string_view courseWrites = "it writes a package of the exercises it is given";

// Looked at in this order: the first that applies is the one reported.
constexpr std::string_view serverFlies = "the students fly in their browsers";

// A rule is broken when its first list is given in full and nothing of its second list is. Order
// matters when one command line breaks several: "--replay R --script S" meets both the replay rule
// and "--script needs --headless", and the earlier one gives the better reason. Names must be the
// long ones of the table, because those are what ReadOptions notes down; commandLineText and
// quickStartText are marks it adds for plain text.
constexpr OptionRule optionRules[] = {
    // A link is made from the exercise file alone: nothing is run.
    {Kind::CannotGoWith, {"--link", "--headless"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--fullscreen"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--aspect"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--script"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--clock"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--exercise"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--results"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--student"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--record"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--replay"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--pictures"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--every"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--debrief"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", "--serve"}, {}, linkAlone},
    {Kind::CannotGoWith, {"--link", commandLineText}, {}, linkAlone},
    {Kind::Other, {"--site"}, {"--link"}, "--site needs --link FILE"},
    {Kind::CannotGoWith, {"--link", "--course"}, {}, linkAlone},
    // A course package is written from exercise files: nothing is flown.
    {Kind::CannotGoWith, {"--course", "--headless"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--fullscreen"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--aspect"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--script"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--clock"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--student"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--record"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--replay"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--pictures"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--every"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--exercise"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--results"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--debrief"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--serve"}, {}, courseWrites},
    {Kind::CannotGoWith, {"--course", "--listen"}, {}, courseWrites},
    {Kind::Other, {"--course"}, {commandLineText}, "--course needs exercise files (zek --course OUT.zip EXERCISE...)"},
    {Kind::Other, {"--format"}, {"--course"}, "--format needs --course OUT.zip"},
    // The class's server opens no window and flies nothing itself.
    {Kind::CannotGoWith, {"--serve", "--debrief"}, {}, serverFlies},
    {Kind::CannotGoWith, {"--serve", "--headless"}, {}, serverFlies},
    {Kind::CannotGoWith, {"--serve", "--fullscreen"}, {}, serverFlies},
    {Kind::CannotGoWith, {"--serve", "--aspect"}, {}, serverFlies},
    {Kind::CannotGoWith, {"--serve", "--script"}, {}, serverFlies},
    {Kind::CannotGoWith, {"--serve", "--clock"}, {}, serverFlies},
    {Kind::CannotGoWith, {"--serve", "--student"}, {}, serverFlies},
    {Kind::CannotGoWith, {"--serve", "--record"}, {}, serverFlies},
    {Kind::CannotGoWith, {"--serve", "--replay"}, {}, serverFlies},
    {Kind::CannotGoWith, {"--serve", "--pictures"}, {}, serverFlies},
    {Kind::CannotGoWith, {"--serve", "--every"}, {}, serverFlies},
    {Kind::CannotGoWith, {"--serve", "--results"}, {}, serverFlies},
    {Kind::Other, {"--serve", commandLineText}, {}, "--serve takes no command-line text (zek --serve CLASSDIR)"},
    {Kind::Other, {"--listen"}, {"--serve"}, "--listen needs --serve CLASSDIR"},
    {Kind::Other, {"--page"}, {"--serve", "--course"}, "--page needs --serve CLASSDIR or --course OUT.zip"},
    // A debrief replays recordings: nothing else is run, and no window opens.
    {Kind::CannotGoWith, {"--debrief", "--headless"}, {}, debriefReplays},
    {Kind::CannotGoWith, {"--debrief", "--fullscreen"}, {}, debriefReplays},
    {Kind::CannotGoWith, {"--debrief", "--script"}, {}, debriefReplays},
    {Kind::CannotGoWith, {"--debrief", "--clock"}, {}, debriefReplays},
    {Kind::CannotGoWith, {"--debrief", "--student"}, {}, debriefReplays},
    {Kind::CannotGoWith, {"--debrief", "--record"}, {}, debriefReplays},
    {Kind::CannotGoWith, {"--debrief", "--replay"}, {}, debriefReplays},
    {Kind::CannotGoWith, {"--debrief", "--pictures"}, {}, debriefReplays},
    {Kind::CannotGoWith, {"--debrief", "--every"}, {}, debriefReplays},
    {Kind::CannotGoWith, {"--debrief", "--exercise"}, {}, debriefReplays},
    {Kind::CannotGoWith, {"--debrief", "--results"}, {}, debriefReplays},
    {Kind::CannotGoWith, {"--debrief", "--take-over"}, {}, debriefReplays},
    {Kind::Other, {"--debrief"}, {commandLineText},
     "--debrief needs recordings or folders of them (zek --debrief OUTDIR REC...)"},
    // A replay takes everything from its recording. Taken over, it goes on with
    // the keys of the window or of --script, and may be recorded anew; the
    // window's replay records a new session when T takes it over.
    {Kind::Other, {"--take-over"}, {"--replay"}, "--take-over needs --replay FILE"},
    {Kind::CannotGoWith, {"--replay", "--script"}, {"--take-over"},
     "the keys come from the recording (unless --take-over)"},
    {Kind::CannotGoWith, {"--replay", "--record", "--headless"}, {"--take-over"},
     "a replay is not a new session (unless --take-over)"},
    {Kind::Other, {"--replay", "--headless", "--take-over"}, {"--script"},
     "--headless --take-over needs --script FILE: the keys after the take-over"},
    {Kind::CannotGoWith, {"--replay", "--clock"}, {}, "the clock comes from the recording"},
    {Kind::CannotGoWith, {"--replay", "--student"}, {}, "the recording names the student"},
    {Kind::CannotGoWith, {"--replay", "--exercise"}, {}, "the recording carries its exercise"},
    {Kind::CannotGoWith, {"--replay", "--results"}, {}, "the session's results were written when it was flown"},
    {Kind::CannotGoWith, {"--replay", commandLineText}, {}, "it comes from the recording"},
    {Kind::Other, {"--replay", "--pictures"}, {"--headless"},
     "--pictures needs --headless (zek --headless --replay FILE --pictures DIR)"},
    {Kind::Other, {"--replay", "--headless", "--fullscreen"}, {},
     "--fullscreen is for the desktop window, not for --headless"},
    {Kind::Other, {"--replay", "--headless", "--aspect"}, {"--take-over"},
     "--aspect is for the window and the script's picture command, not for --headless --replay"},
    {Kind::Other, {"--pictures"}, {"--replay"}, "--pictures needs --replay FILE (and --headless)"},
    {Kind::Other, {"--every"}, {"--pictures"}, "--every needs --pictures DIR"},
    {Kind::Other, {"--jobs"}, {"--debrief"}, "--jobs needs --debrief OUTDIR"},
    // A run of the trainer: in the window, or headless from a script.
    {Kind::Other, {"--headless"}, {"--script", "--replay"}, "--headless needs --script FILE (or --replay FILE)"},
    {Kind::Other, {"--script"}, {"--headless"}, "--script needs --headless"},
    {Kind::Other, {"--clock"}, {"--headless"}, "--clock needs --headless"},
    {Kind::Other, {"--headless", "--fullscreen"}, {}, "--fullscreen is for the desktop window, not for --headless"},
    {Kind::Other, {"--exercise", quickStartText}, {},
     "--exercise and the quick start 'q' are two ways of setting up one run; give one of them"},
};

// Finds a row by its full long or short name, or returns null. Shortened names do not match:
// "--head" is unknown. The test for an empty shortName keeps rows without one from matching an
// empty name. The pointer is into the static table, so it stays valid.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : optionTable)
    if (row.name == name || (!row.shortName.empty() && row.shortName == name)) return &row;
  return nullptr;
}

// True when the rule is broken. Empty names are unused places in the rule's lists and are skipped.
// Several absent names are alternatives: --page is refused only when both --serve and --course are
// missing, as either one is enough.
bool Applies(const OptionRule& rule, const Options& options) {
  for (std::string_view name : rule.given)
    if (!name.empty() && !options.Given(name)) return false;
  for (std::string_view name : rule.absent)
    if (!name.empty() && options.Given(name)) return false;
  return true;
}

// CannotGoWith builds its sentence from the first two given names, so the pair to be reported must
// stand first. A third is a condition only: the rule for --replay, --record and --headless says
// "--replay cannot go with --record". The other kind carries its whole sentence in text.
std::string RuleMessage(const OptionRule& rule) {
  if (rule.kind == Kind::CannotGoWith)
    return std::string(rule.given[0]) + " cannot go with " + std::string(rule.given[1]) + ": " + std::string(rule.text);
  return std::string(rule.text);
}

// A control character in a file or folder name would cut it short (a NUL) or
// name a file no one can type back: such a name is refused.
int RefuseNameWithControl(std::string_view option, const std::string& name) {
  return RefuseUsage(std::string(option) + ": the name '" + ShownText(name) + "' holds a control character");
}

// Checks a file or folder name before the option's handling sees it.
int CheckName(const OptionRow& row, const std::string& value) {
  // An empty name can come from "--script=" or from an empty quoted argument.
  if (value.empty())
    return RefuseUsage(std::string(row.name) +
                       (row.value == OptionValue::FolderName ? " needs a folder name" : " needs a file name"));
  if (HasControlCharacter(value)) return RefuseNameWithControl(row.name, value);
  // Only the spelling has been looked at; whether the file or folder exists is not asked here.
  return goOn;
}

}  // namespace

// Both spans look into constexpr arrays of static lifetime, so a caller may keep them.
std::span<const OptionRow> OptionTable() { return optionTable; }
std::span<const OptionRule> OptionRules() { return optionRules; }

// Builds the help from the table, one entry per row in table order, between the fixed head and
// tail. A new row therefore shows up in --help by itself.
std::string UsageText() {
  std::string text = usageHead;
  for (const OptionRow& row : optionTable) {
    std::string left(row.shortName);
    if (!left.empty()) left += ", ";
    left += row.name;
    if (!row.argument.empty()) left += ' ' + std::string(row.argument);
    text += std::string(helpIndent, ' ') + left;
    // "--script FILE" is 13 characters, so with the indent 15 are used and 6 blanks lead to column
    // 21. "--listen ADDRESS:PORT" uses 23, past the column, and gets one blank.
    const std::size_t used = helpIndent + left.size();
    // The comparison has to come before the subtraction: the sizes are unsigned, and 21 - 23 would
    // wrap to a huge count of blanks.
    text += std::string(used < helpTextColumn ? helpTextColumn - used : 1, ' ');
    for (const char c : row.help) {
      text += c;
      // A newline inside a help text starts a further line under the same column. The texts carry
      // none at their end, because one is added after the loop.
      if (c == '\n') text += std::string(helpTextColumn, ' ');
    }
    text += '\n';
  }
  return text + usageTail;
}

// Without a newline, so that callers can place it in a line of their own.
std::string VersionLine() { return std::string("zek ") + programVersion; }

// Prints one line to stderr and hands back the status, so a caller can refuse in a single return.
// The problem is printed as it comes: text from the command line has to go through ShownText
// first, as the callers here do.
int RefuseUsage(const std::string& problem) {
  std::fprintf(stderr, "zek: %s\n", problem.c_str());
  return usageError;
}

// Goes through the arguments once, left to right, storing each option through its row's handler
// and collecting the rest as text; only then are the rules for combinations applied. Returns goOn
// when the program should run, otherwise the exit status to end with. On such a status, options
// may be partly filled.
int ReadOptions(int argc, char** argv, Options& options) {
  bool onlyText = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // A lone "-" is too short to be an option and counts as text, and after "--" everything does.
    const bool isOption = !onlyText && argument.size() > 1 && argument[0] == '-';
    if (!isOption) {
      // The words are kept in two forms: "zek a b" gives the text "a b" and the words "a" and "b".
      // hasText is separate because an empty argument is given too, although it leaves the text
      // empty.
      if (!options.text.empty()) options.text += ' ';
      options.text += argument;
      options.hasText = true;
      options.words.emplace_back(argument);
      continue;
    }
    // Only the first "--" is swallowed; a second one is text, since onlyText is set by then.
    if (argument == "--") {
      onlyText = true;
      continue;
    }

    std::string_view name = argument;
    std::optional<std::string> attached;  // --script=FILE
    // Split at the first '=', so a value may contain more of them: "--script=a=b" names the file
    // "a=b". The optional tells "--script=", an empty value, from "--script", whose value is the
    // next argument.
    if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      attached = std::string(argument.substr(equals + 1));
    }
    const OptionRow* row = FindOption(name);
    const bool takesValue = row != nullptr && row->value != OptionValue::None;
    if (attached && !takesValue) return RefuseUsage(ShownText(name) + " takes no value");
    std::string value;
    if (takesValue) {
      if (attached) {
        value = *attached;
      } else if (i + 1 < argc) {
        // The next argument is taken whatever it looks like, even with a leading '-'. That is how
        // "--script -" reaches standard input. Advancing i keeps it from being read again as an
        // argument.
        value = argv[++i];
      } else {
        return RefuseUsage(ShownText(name) + " needs a value");
      }
    }
    // From here on row is not null and may be dereferenced.
    if (row == nullptr) return RefuseUsage("unknown option " + ShownText(name) + " (see zek --help)");

    // An option with a value is given once; one without may be repeated.
    if (takesValue && !row->repeatable && options.Given(row->name))
      return RefuseUsage(std::string(row->name) + " is given twice");
    // Names are checked before the handler runs, so the handlers of file and folder options can
    // store their value without a test of their own.
    if (row->value == OptionValue::FileName || row->value == OptionValue::FolderName)
      if (const int status = CheckName(*row, value); status != goOn) return status;
    // Any status but goOn ends the reading at once: a refusal, or the 0 of --help and --version.
    if (const int status = row->take(value, options); status != goOn) return status;
    // Noted only after the handler has accepted the value, and under the row's long name whichever
    // form was typed.
    options.given.emplace(row->name);
  }

  // Plain text is noted like an option, so that the rules can ask for it or forbid it with the
  // same two lists.
  if (options.hasText) options.given.emplace(commandLineText);
  // The text is judged as a whole, after its words have been joined.
  if (IsQuickStartText(options.text)) options.given.emplace(quickStartText);
  // Applied after the last argument, so the order in which options were typed makes no difference.
  // Only the first broken rule is reported.
  for (const OptionRule& rule : optionRules)
    if (Applies(rule, options)) return RefuseUsage(RuleMessage(rule));
  return goOn;
}
