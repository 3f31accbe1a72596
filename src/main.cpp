// zek: reads the command line, picks the front end and runs the trainer on it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/shown_text.h"
#include "exercise/session_inputs.h"
#include "hosts/headless/headless_front_end.h"
#include "hosts/headless/script.h"
#ifdef ZEK_WINDOW
#include "hosts/sdl/sdl_front_end.h"
#endif

#ifndef ZEK_VERSION
#define ZEK_VERSION "unknown"
#endif

namespace {

constexpr int usageError = 2;
constexpr double defaultClockStart = 43200;  // noon

const char usage[] =
    "usage: zek [OPTIONS] [TEXT]\n"
    "The fix-to-fix procedures trainer for instrument navigation in the T-38.\n"
    "TEXT is the trainer's command-line text: 'zek q' is the quick start.\n"
    "\n"
    "  --headless         no window: a virtual clock, keys from --script\n"
    "  --script FILE      the key script of the headless run ('-' reads standard input)\n"
    "  --clock SECONDS    headless: the clock at start, seconds since midnight (default 43200)\n"
    "  --fullscreen       desktop window: start in full screen (F11 or Alt+Enter toggles)\n"
    "  --help             print this help and exit\n"
    "  --version          print the version and exit\n";

struct Options {
  bool headless = false;
  bool fullscreen = false;
  std::optional<std::string> script;
  std::optional<double> clock;
  std::string text;
};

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

// Fills options from argv; returns -1 to go on, or the exit status to end with.
int ReadOptions(int argc, char** argv, Options& options) {
  bool onlyText = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    const bool isOption = !onlyText && argument.size() > 1 && argument[0] == '-';
    if (!isOption) {
      if (!options.text.empty()) options.text += ' ';
      options.text += argument;
      continue;
    }
    if (argument == "--") {
      onlyText = true;
      continue;
    }

    std::string_view name = argument;
    std::optional<std::string> attached;  // --script=FILE
    if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      attached = std::string(argument.substr(equals + 1));
    }
    const bool takesValue = name == "--script" || name == "--clock";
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
      std::printf("zek %s\n", ZEK_VERSION);
      return 0;
    }
    if (name == "--headless") {
      options.headless = true;
    } else if (name == "--fullscreen") {
      options.fullscreen = true;
    } else if (name == "--script") {
      if (options.script) return Refuse("--script is given twice");
      if (value.empty()) return Refuse("--script needs a file name");
      if (HasControlCharacter(value))
        return Refuse("--script: the file name '" + ShownText(value) + "' holds a control character");
      options.script = value;
    } else if (name == "--clock") {
      if (options.clock) return Refuse("--clock is given twice");
      double seconds = 0;
      if (!ParseClockStart(value, seconds))
        return Refuse(
            "--clock needs seconds since midnight, a number from 0 up to (not including) 86400 "
            "such as 43200, not '" + ShownText(value) + "'");
      options.clock = seconds;
    } else {
      return Refuse("unknown option " + ShownText(name) + " (see zek --help)");
    }
  }

  if (options.headless && !options.script) return Refuse("--headless needs --script FILE");
  if (!options.headless && options.script) return Refuse("--script needs --headless");
  if (!options.headless && options.clock) return Refuse("--clock needs --headless");
  if (options.headless && options.fullscreen)
    return Refuse("--fullscreen is for the desktop window, not for --headless");
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = ReadOptions(argc, argv, options); status >= 0) return status;
  SetCommandLineText(options.text);
  Session().date = LocalDateToday();
  try {
    if (options.headless) return RunHeadless(*options.script, options.clock.value_or(defaultClockStart));
#ifdef ZEK_WINDOW
    return RunWindow(options.fullscreen);
#else
    return Refuse("the desktop window is not built in this program; use --headless --script FILE");
#endif
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zek: internal error: %s\n", failure.what());
    return 1;
  }
}
