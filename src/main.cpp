// zek: reads the command line, picks the front end and runs the trainer on it.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "console/shown_picture.h"
#include "console/shown_text.h"
#include "exercise/exercise_file.h"
#include "exercise/session_inputs.h"
#include "flow/driver.h"
#include "flow/exercise_setup.h"
#include "flow/results_log.h"
#include "hosts/headless/class_debrief.h"
#include "hosts/headless/headless_front_end.h"
#include "hosts/headless/headless_replay.h"
#include "hosts/headless/script.h"
#include "window_loader.h"

#ifndef ZEK_VERSION
#define ZEK_VERSION "unknown"
#endif

namespace {

constexpr int usageError = 2;
constexpr double defaultClockStart = 43200;  // noon
constexpr double defaultPictureInterval = 10;  // seconds of session time
constexpr double shortestPictureInterval = 0.05;
constexpr std::size_t longestStudentName = 100;

const char usage[] =
    "usage: zek [OPTIONS] [TEXT]\n"
    "The fix-to-fix procedures trainer for instrument navigation in the T-38.\n"
    "TEXT is the trainer's command-line text: 'zek q' is the quick start.\n"
    "\n"
    "  --headless         no window: a virtual clock, keys from --script\n"
    "  --script FILE      the key script of the headless run ('-' reads standard input)\n"
    "  --clock SECONDS    headless: the clock at start, seconds since midnight (default 43200)\n"
    "  --fullscreen       desktop window: start in full screen (F11 or Alt+Enter toggles)\n"
    "  --aspect 4:3       show the picture at the classic 4:3 proportions instead of with\n"
    "                     round instruments (window; headless: the script's picture command)\n"
    "  --exercise FILE    fly the exercise of a TOML file in place of random ones\n"
    "  --results FILE     append a CSV row per run to FILE (the header when it is new)\n"
    "  --student NAME     who flies, kept in the recording (default: the login name)\n"
    "  --record FILE      record the session into FILE as it goes (window or headless)\n"
    "  --replay FILE      replay a recording: in the window at its pace with the replay\n"
    "                     keys below (ESC ends it), or with --headless at once\n"
    "  --take-over SECONDS\n"
    "                     with --replay: from that second of session time the session\n"
    "                     goes on live (the window's keys, or --script's with --headless);\n"
    "                     with --record NEW the whole session is recorded as one\n"
    "  --pictures DIR     with --headless --replay: PNG pictures of the session and its runs\n"
    "  --every SECONDS    with --pictures: a picture every SECONDS of session time (default 10)\n"
    "  --debrief OUTDIR   replay every recording named after the options (or found in the\n"
    "                     folders named) and write the class debrief site into OUTDIR\n"
    "  -h, --help         print this help and exit\n"
    "  -V, --version      print the version and the licence and exit\n"
    "\n"
    "Keys of the window's replay: Space pause and play, + and - the speed (1/4x to 64x),\n"
    "Left and Right 10 s back and on, PgUp and PgDn a minute, Home and End the start\n"
    "and the end, N and Shift+N the next and the previous run's start, T take over\n"
    "(the session goes on live from there), ESC end the replay.\n";

const char licenceLine[] =
    "Licence: MIT (see LICENSE); the 8x14 font, from Terminus Font, under the SIL Open Font License 1.1\n";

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
  std::string text;
  bool hasText = false;
  std::vector<std::string> words;  // the arguments that are not options, one by one
};

// The name the system knows the user by: the login name, "" when there is none.
std::string LoginName() {
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) return entry->pw_name;
  if (const char* user = std::getenv("USER"); user != nullptr) return user;
  return "";
}

// The local date today, "YYYY-MM-DD": the date of the session about to start.
std::string LocalDateToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return "";
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

int Refuse(const std::string& problem) {
  std::fprintf(stderr, "zek: %s\n", problem.c_str());
  return usageError;
}

// A control character in a file or folder name would cut it short (a NUL) or
// name a file no one can type back: such a name is refused.
int RefuseNameWithControl(std::string_view option, const std::string& name) {
  return Refuse(std::string(option) + ": the name '" + ShownText(name) + "' holds a control character");
}

// The two names are one file: the same name, or the same file on disk.
bool SameFile(const std::string& one, const std::string& other) {
  if (one == other) return true;
  struct stat a {}, b {};
  return stat(one.c_str(), &a) == 0 && stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Fills options from argv; returns -1 to go on, or the exit status to end with.
int ReadOptions(int argc, char** argv, Options& options) {
  bool onlyText = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    const bool isOption = !onlyText && argument.size() > 1 && argument[0] == '-';
    if (!isOption) {
      if (!options.text.empty()) options.text += ' ';
      options.text += argument;
      options.hasText = true;
      options.words.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyText = true;
      continue;
    }

    std::string_view name = argument;
    if (argument == "-h") name = "--help";
    if (argument == "-V") name = "--version";
    std::optional<std::string> attached;  // --script=FILE
    if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      attached = std::string(argument.substr(equals + 1));
    }
    const bool takesValue = name == "--script" || name == "--clock" || name == "--student" || name == "--record" ||
                            name == "--replay" || name == "--pictures" || name == "--every" ||
                            name == "--exercise" || name == "--results" || name == "--debrief" ||
                            name == "--aspect" || name == "--take-over";
    if (attached && !takesValue) return Refuse(ShownText(name) + " takes no value");
    std::string value;
    if (takesValue) {
      if (attached) {
        value = *attached;
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return Refuse(ShownText(name) + " needs a value");
      }
    }

    if (name == "--help") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (name == "--version") {
      std::printf("zek %s\n%s", ZEK_VERSION, licenceLine);
      return 0;
    }
    if (name == "--headless") {
      options.headless = true;
    } else if (name == "--fullscreen") {
      options.fullscreen = true;
    } else if (name == "--aspect") {
      if (options.aspect) return Refuse("--aspect is given twice");
      ShownAspect aspect{};
      if (!ParseShownAspect(value, aspect))
        return Refuse("--aspect takes only 4:3 (the default shows round instruments), not '" + ShownText(value) + "'");
      options.aspect = aspect;
    } else if (name == "--script") {
      if (options.script) return Refuse("--script is given twice");
      if (value.empty()) return Refuse("--script needs a file name");
      if (HasControlCharacter(value)) return RefuseNameWithControl(name, value);
      options.script = value;
    } else if (name == "--exercise") {
      if (options.exercise) return Refuse("--exercise is given twice");
      if (value.empty()) return Refuse("--exercise needs a file name");
      if (HasControlCharacter(value)) return RefuseNameWithControl(name, value);
      options.exercise = value;
    } else if (name == "--results") {
      if (options.results) return Refuse("--results is given twice");
      if (value.empty()) return Refuse("--results needs a file name");
      if (HasControlCharacter(value)) return RefuseNameWithControl(name, value);
      options.results = value;
    } else if (name == "--clock") {
      if (options.clock) return Refuse("--clock is given twice");
      double seconds = 0;
      if (!ParseClockStart(value, seconds))
        return Refuse(
            "--clock needs seconds since midnight, a number from 0 up to (not including) 86400 "
            "such as 43200, not '" + ShownText(value) + "'");
      options.clock = seconds;
    } else if (name == "--student") {
      if (options.student) return Refuse("--student is given twice");
      if (HasControlCharacter(value)) return Refuse("--student takes a name without control characters, not '" + ShownText(value) + "'");
      if (value.size() > longestStudentName) return Refuse("--student takes a name of at most 100 characters");
      options.student = value;
    } else if (name == "--record" || name == "--replay" || name == "--pictures") {
      std::optional<std::string>& slot =
          name == "--record" ? options.record : name == "--replay" ? options.replay : options.pictures;
      if (slot) return Refuse(std::string(name) + " is given twice");
      if (value.empty()) return Refuse(std::string(name) + (name == "--pictures" ? " needs a folder name" : " needs a file name"));
      if (HasControlCharacter(value)) return RefuseNameWithControl(name, value);
      slot = value;
    } else if (name == "--debrief") {
      if (options.debrief) return Refuse("--debrief is given twice");
      if (value.empty()) return Refuse("--debrief needs a folder name");
      if (HasControlCharacter(value)) return RefuseNameWithControl(name, value);
      options.debrief = value;
    } else if (name == "--take-over") {
      if (options.takeOver) return Refuse("--take-over is given twice");
      double seconds = 0;
      if (!ParseDecimalSeconds(value, seconds))
        return Refuse("--take-over needs seconds of session time, a number >= 0 such as 120, not '" + ShownText(value) + "'");
      options.takeOver = seconds;
    } else if (name == "--every") {
      if (options.every) return Refuse("--every is given twice");
      double seconds = 0;
      if (!ParseDecimalSeconds(value, seconds) || seconds < shortestPictureInterval)
        return Refuse("--every needs seconds of session time, a number >= 0.05 such as 10, not '" + ShownText(value) + "'");
      options.every = seconds;
    } else {
      return Refuse("unknown option " + ShownText(name) + " (see zek --help)");
    }
  }

  // A debrief replays recordings: nothing else is run, and no window opens.
  if (options.debrief) {
    const std::pair<bool, const char*> others[] = {
        {options.headless, "--headless"},
        {options.fullscreen, "--fullscreen"},
        {options.script.has_value(), "--script"},
        {options.clock.has_value(), "--clock"},
        {options.student.has_value(), "--student"},
        {options.record.has_value(), "--record"},
        {options.replay.has_value(), "--replay"},
        {options.pictures.has_value(), "--pictures"},
        {options.every.has_value(), "--every"},
        {options.takeOver.has_value(), "--take-over"},
        {options.exercise.has_value(), "--exercise"},
        {options.results.has_value(), "--results"}};
    for (const auto& [given, name] : others)
      if (given)
        return Refuse(std::string("--debrief cannot go with ") + name + ": it replays the recordings it is given");
    if (options.words.empty())
      return Refuse("--debrief needs recordings or folders of them (zek --debrief OUTDIR REC...)");
    return -1;
  }

  // A replay takes everything from its recording. Taken over, it goes on with
  // the keys of the window or of --script, and may be recorded anew.
  if (options.takeOver && !options.replay) return Refuse("--take-over needs --replay FILE");
  if (options.replay) {
    if (options.script && !options.takeOver)
      return Refuse("--replay cannot go with --script: the keys come from the recording (unless --take-over)");
    if (options.script && !options.headless) return Refuse("--script needs --headless");
    if (options.headless && options.takeOver && !options.script)
      return Refuse("--headless --take-over needs --script FILE: the keys after the take-over");
    if (options.record && options.headless && !options.takeOver)
      return Refuse("--replay cannot go with --record: a replay is not a new session (unless --take-over)");
    if (options.record && SameFile(*options.record, *options.replay))
      return Refuse("--record names the recording being replayed: give the new recording another name");
    if (options.clock) return Refuse("--replay cannot go with --clock: the clock comes from the recording");
    if (options.student) return Refuse("--replay cannot go with --student: the recording names the student");
    if (options.exercise) return Refuse("--replay cannot go with --exercise: the recording carries its exercise");
    if (options.results) return Refuse("--replay cannot go with --results: the session's results were written when it was flown");
    if (options.hasText) return Refuse("--replay cannot go with a command-line text: it comes from the recording");
    if (options.pictures && !options.headless) return Refuse("--pictures needs --headless (zek --headless --replay FILE --pictures DIR)");
    if (options.headless && options.fullscreen)
      return Refuse("--fullscreen is for the desktop window, not for --headless");
    if (options.headless && options.aspect && !options.takeOver)
      return Refuse("--aspect is for the window and the script's picture command, not for --headless --replay");
  } else if (options.pictures) {
    return Refuse("--pictures needs --replay FILE (and --headless)");
  }
  if (options.every && !options.pictures) return Refuse("--every needs --pictures DIR");
  if (options.replay) return -1;

  if (options.headless && !options.script) return Refuse("--headless needs --script FILE (or --replay FILE)");
  if (!options.headless && options.script) return Refuse("--script needs --headless");
  if (!options.headless && options.clock) return Refuse("--clock needs --headless");
  if (options.headless && options.fullscreen)
    return Refuse("--fullscreen is for the desktop window, not for --headless");
  if (options.exercise && IsQuickStartText(options.text))
    return Refuse("--exercise and the quick start 'q' are two ways of setting up one run; give one of them");
  return -1;
}

// The whole exercise file, at most a little more than an exercise may be;
// false with the problem in error.
bool ReadExerciseFile(const std::string& path, std::string& text, std::string& error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    error = "cannot read exercise " + ShownText(path) + ": " + std::strerror(errno);
    return false;
  }
  char buffer[8192];
  std::size_t got;
  while (text.size() <= exerciseSizeLimit && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    text.append(buffer, got);
  const bool failed = std::ferror(in) != 0;
  const std::string reason = failed ? std::strerror(errno) : "";
  std::fclose(in);
  if (failed) {
    error = "cannot read exercise " + ShownText(path) + ": " + reason;
    return false;
  }
  return true;
}

// Takes the exercise into the session; false with the problem in error.
bool TakeExercise(const std::string& path, Exercise& exercise, std::string& error) {
  std::string text;
  if (!ReadExerciseFile(path, text, error)) return false;
  Session().exerciseName = path;
  Session().exerciseText = std::move(text);
  return ReadSessionExercise(exercise, error);
}

// The exercise's title and notes, where no screen of the trainer is disturbed.
void ShowExercise(const Exercise& exercise) {
  std::printf("Exercise: %s\n", exercise.title.c_str());
  if (!exercise.notes.empty()) std::printf("%s\n", exercise.notes.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = ReadOptions(argc, argv, options); status >= 0) return status;
  try {
    if (options.debrief) return RunClassDebrief(*options.debrief, options.words, ReplayRecordingForDebrief);
    const ShownAspect aspect = options.aspect.value_or(ShownAspect::Round);
    if (options.replay) {
      if (options.headless && options.takeOver) {
        const HeadlessTakeOver takeOver{*options.takeOver, *options.script, options.record.value_or(""), aspect};
        return RunHeadlessReplay(*options.replay, options.pictures.value_or(""),
                                 options.every.value_or(defaultPictureInterval), takeOver);
      }
      if (options.headless)
        return RunHeadlessReplay(*options.replay, options.pictures.value_or(""), options.every.value_or(defaultPictureInterval));
#ifdef ZEK_WINDOW
      return ReplayInWindowFromModule(*options.replay, options.fullscreen, aspect, options.takeOver.value_or(-1),
                                      options.record.value_or(""));
#else
      return Refuse("the desktop window is not built in this program; use --headless --replay FILE");
#endif
    }
    SetCommandLineText(options.text);
    Session().date = LocalDateToday();
    Session().student = options.student ? *options.student : LoginName();
    // A bad exercise or results file is refused before anything is flown.
    std::string error;
    Exercise exercise;
    if (options.exercise && !TakeExercise(*options.exercise, exercise, error)) return Refuse(error);
    ResultsFile results;
    if (options.results && !results.Open(*options.results, error)) return Refuse(error);
    if (options.exercise) ShowExercise(exercise);
    std::optional<ResultsLog> log;
    if (options.results) {
      log.emplace([&results](const std::string& row, ResultRow state) { results.Keep(row, state); });
    }
    if (options.headless)
      return RunHeadless(*options.script, options.clock.value_or(defaultClockStart), options.record.value_or(""), aspect);
#ifdef ZEK_WINDOW
    return RunWindowFromModule(options.fullscreen, aspect, options.record.value_or(""));
#else
    return Refuse("the desktop window is not built in this program; use --headless --script FILE");
#endif
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zek: internal error: %s\n", failure.what());
    return 1;
  }
}
