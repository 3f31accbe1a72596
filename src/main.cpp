// zek: reads the command line, picks the front end and runs the trainer on it.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "command_line/options.h"
#include "console/console.h"
#include "console/files.h"
#include "console/shown_picture.h"
#include "console/shown_text.h"
#include "course/course_package.h"
#include "exercise/exercise_file.h"
#include "exercise/exercise_link.h"
#include "exercise/session_inputs.h"
#include "flow/driver.h"
#include "flow/exercise_choice.h"
#include "flow/exercise_setup.h"
#include "flow/results_log.h"
#include "hosts/class_debrief/class_debrief.h"
#include "hosts/headless/headless_front_end.h"
#include "hosts/headless/headless_replay.h"
#include "hosts/scripted/script.h"
#include "hosts/module_loader.h"
#include "hosts/window_loader.h"
#include "pages/exercise_page.h"
#include "server/class_server.h"
#include "server/class_store.h"
#include "server/classroom_module.h"

#ifndef ZEK_CLASSROOM_MODULE_NAME
#define ZEK_CLASSROOM_MODULE_NAME "zek-classroom.so"
#endif

namespace {

constexpr double defaultClockStart = 43200;  // noon
constexpr double defaultPictureInterval = 10;  // seconds of session time

// The name the system knows the user by: the login name, "" when there is none.
std::string LoginName() {
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) return entry->pw_name;
  if (const char* user = std::getenv("USER"); user != nullptr) return user;
  return "";
}

// The classroom module's entry point of that name, as its type; null (the problem told) when the
// module cannot be had. Its symbols are all bound at loading, so a module that does not fit this zek
// is refused then, not in the middle of a class.
template <typename Entry>
Entry ClassroomEntry(const char* action, const char* name) {
  static constexpr ZekModule classroom{ZEK_CLASSROOM_MODULE_NAME, "classroom module", "", true};
  return reinterpret_cast<Entry>(ZekModuleEntry(classroom, action, name));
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

// The two names are one file: the same name, or the same file on disk.
bool SameFile(const std::string& one, const std::string& other) {
  if (one == other) return true;
  struct stat a {}, b {};
  return stat(one.c_str(), &a) == 0 && stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The whole exercise file, at most a little more than an exercise may be (the
// reader then says how much it may be); false with the problem in error.
bool ReadExerciseFile(const std::string& path, std::string& text, std::string& error) {
  std::string reason;
  if (ReadFileBounded(path, exerciseSizeLimit + 1, text, reason) == FileRead::Failed) {
    error = "cannot read exercise " + ShownText(path) + ": " + reason;
    return false;
  }
  return true;
}

// Offers the exercises of a folder (its .toml files, not those of its
// subfolders, by file name) to choose from before the session. A file that
// cannot be read or is refused is left out, named on standard error; false
// with the problem in error when none is left.
bool OfferExerciseFolder(const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code failure;
  for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure)) {
    std::error_code kind;
    if (entry->path().extension() == ".toml" && entry->is_regular_file(kind)) names.push_back(entry->path().string());
  }
  if (failure) {
    error = "cannot read the exercise folder " + ShownText(folder) + ": " + failure.message();
    return false;
  }
  std::sort(names.begin(), names.end());
  ExerciseChoices& offered = OfferedExercises();
  offered.heading = "Exercises in " + ShownText(folder);
  for (const std::string& name : names) {
    std::string text, problem;
    Exercise exercise;
    if (!ReadExerciseFile(name, text, problem) || !ReadExercise(text, name, exercise, problem)) {
      std::fprintf(stderr, "zek: left out of the list: %s\n", problem.c_str());
      continue;
    }
    offered.exercises.push_back({name, std::move(text), exercise.title});
  }
  if (offered.exercises.empty()) {
    error = "the folder " + ShownText(folder) + " holds no exercise file (.toml) that can be flown";
    return false;
  }
  if (offered.exercises.size() > exerciseListLimit) {
    std::fprintf(stderr, "zek: the folder %s holds %zu exercises; the list offers the first %zu\n",
                 ShownText(folder).c_str(), offered.exercises.size(), exerciseListLimit);
    offered.exercises.resize(exerciseListLimit);
  }
  return true;
}

// zek --link: the page's links for the exercise file, the whole text first,
// then the short form where the exercise fits it; status 2 for a file that
// cannot be read or is no exercise, as when it is flown.
int PrintExerciseLinks(const std::string& path, const std::string& site) {
  std::string text, error;
  Exercise exercise;
  if (!ReadExerciseFile(path, text, error) || !ReadExercise(text, path, exercise, error)) return RefuseUsage(error);
  std::printf("%s\n", FullExerciseLink(site, text).c_str());
  if (const std::optional<std::string> shortLink = ShortExerciseLink(site, exercise))
    std::printf("%s\n", shortLink->c_str());
  return 0;
}

// Takes the exercise into the session; false with the problem in error.
bool TakeExercise(const std::string& path, Exercise& exercise, std::string& error) {
  std::string text;
  if (!ReadExerciseFile(path, text, error)) return false;
  Session().exerciseName = path;
  Session().exerciseText = std::move(text);
  return ReadSessionExercise(exercise, error);
}

// The exercise's title and notes for whoever started zek from a terminal, on
// standard error: standard output is the headless script's text dumps' (text
// -), and the window shows them on a page of its own.
void ShowExercise(const Exercise& exercise) {
  std::fprintf(stderr, "Exercise: %s\n", ShownText(exercise.title).c_str());
  if (!exercise.notes.empty()) std::fprintf(stderr, "%s\n", exercise.notes.c_str());
}

// zek --course OUT.zip EXERCISE...: every exercise read as --exercise reads
// it, the page from --page or where make install put it, then the zip.
int WriteCourse(const Options& options) {
  std::vector<CourseExercise> exercises;
  for (const std::string& path : options.words) {
    if (HasControlCharacter(path))
      return RefuseUsage("--course: the name '" + ShownText(path) + "' holds a control character");
    CourseExercise course;
    std::string error;
    if (!ReadExerciseFile(path, course.text, error)) return RefuseUsage(error);
    if (!ReadExercise(course.text, path, course.exercise, error)) return RefuseUsage(error);
    exercises.push_back(std::move(course));
  }
  std::string page;
  if (options.page) {
    page = *options.page;
  } else {
    // Where make install puts the page: share/zek/web beside the program's bin folder.
    std::error_code failure;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    page = (self.parent_path() / "../share/zek/web").lexically_normal().string();
  }
  const auto write = ClassroomEntry<decltype(&ZekWriteCourse)>("write the course package", "ZekWriteCourse");
  if (write == nullptr) return 2;
  std::string error;
  if (!write(options.course->c_str(), options.format.value_or(CourseFormat::Cmi5), &exercises, page.c_str(), &error))
    return RefuseUsage(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = ReadOptions(argc, argv, options); status >= 0) return status;
  try {
    if (options.link) return PrintExerciseLinks(*options.link, options.site.value_or(defaultExerciseSite));
    if (options.serve) {
      ServeOptions serve;
      serve.folder = *options.serve;
      serve.exercises = options.exercises;
      if (options.listen) serve.listen = *options.listen;
      serve.page = options.page.value_or("");
      const auto run = ClassroomEntry<decltype(&ZekServe)>("run the class server", "ZekServe");
      return run == nullptr ? 2 : run(&serve);
    }
    if (options.course) return WriteCourse(options);
    if (options.exercises.size() > 1) return RefuseUsage("--exercise is given twice (only --serve takes several)");
    if (options.debrief) {
      for (const std::string& word : options.words)
        if (IsClassFolder(word)) {
          const auto debrief = ClassroomEntry<decltype(&ZekDebriefWithClasses)>("read the class folders",
                                                                                "ZekDebriefWithClasses");
          return debrief == nullptr ? 2 : debrief(options.debrief->c_str(), &options.words, options.jobs.value_or(0));
        }
      return RunClassDebrief(*options.debrief, options.words, ReplayRecordingForDebrief, options.jobs.value_or(0));
    }
    const ShownAspect aspect = options.aspect.value_or(ShownAspect::Round);
    if (options.replay) {
      if (options.record && SameFile(*options.record, *options.replay))
        return RefuseUsage("--record names the recording being replayed: give the new recording another name");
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
      return RefuseUsage("the desktop window is not built in this program; use --headless --replay FILE");
#endif
    }
    SetCommandLineText(options.text);
    Session().date = LocalDateToday();
    Session().student = options.student ? *options.student : LoginName();
    // A bad exercise or results file is refused before anything is flown.
    std::string error;
    Exercise exercise;
    std::error_code notAFolder;
    const bool exerciseFolder = options.exercise && std::filesystem::is_directory(*options.exercise, notAFolder);
    if (exerciseFolder && !OfferExerciseFolder(*options.exercise, error)) return RefuseUsage(error);
    if (options.exercise && !exerciseFolder && !TakeExercise(*options.exercise, exercise, error)) return RefuseUsage(error);
    ResultsFile results;
    if (options.results && !results.Open(*options.results, error)) return RefuseUsage(error);
    if (options.exercise && !exerciseFolder) ShowExercise(exercise);
    std::optional<ResultsLog> log;
    if (options.results) {
      log.emplace([&results](const std::string& row, ResultRow state) { results.Keep(row, state); });
    }
    int status;
    if (options.headless) {
      status = RunHeadless(*options.script, options.clock.value_or(defaultClockStart), options.record.value_or(""), aspect);
    } else {
#ifdef ZEK_WINDOW
      status = RunWindowFromModule(options.fullscreen, aspect, options.record.value_or(""));
#else
      return RefuseUsage("the desktop window is not built in this program; use --headless --script FILE");
#endif
    }
    log.reset();
    results.Close();
    // A results row that could not be written is a failure, whatever the session did.
    return results.Failed() && status == 0 ? 2 : status;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zek: internal error: %s\n", failure.what());
    return 1;
  }
}
