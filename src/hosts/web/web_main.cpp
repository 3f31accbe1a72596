// zek in the browser: the page's address gives the command-line text; a test session replaces the keyboard.
#include <exception>
#include <string>

#include "console/console.h"
#include "exercise/results.h"
#include "exercise/session_inputs.h"
#include "flow/driver.h"
#include "flow/exercise_setup.h"
#include "flow/results_log.h"
#include "flow/run_watch.h"
#include "recording/recording_host.h"
#include "recording/replay.h"
#include "recording/replay_player.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/page_class.h"
#include "hosts/web/page_recording.h"
#include "hosts/web/page_run_report.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_test_session.h"

namespace {

constexpr double defaultTestClockStart = 43200;  // noon, as in the headless front end

// Takes the address's exercise into the session and shows its title and
// notes; false with the reason when the page must not start the trainer.
bool TakeExercise(std::string& error) {
  const std::string text = PageExerciseText();
  if (text.empty()) return true;
  const std::string quick = CommandLineText();
  if (quick == "q" || quick == "Q") {
    error = "an exercise link and the quick start ?q are two ways of setting up one run; give one of them";
    return false;
  }
  Session().exerciseName = "link";
  Session().exerciseText = text;
  Exercise exercise;
  if (!ReadSessionExercise(exercise, error)) return false;
  PageShowExercise(exercise.title, exercise.notes);
  return true;
}

// A recording opened on the page: played on the canvas with the player's keys
// (and the page's buttons for them) until it ends or T takes it over; the
// page's recording then holds the whole session, replayed part and all.
int ReplayOnPage(const std::string& text) {
  Recording recording;
  std::string error;
  if (!ParseRecording(text, recording, error)) {
    PageEnded(2, "the recording cannot be played: " + error);
    return 2;
  }
  static WebHost host;
  const SessionOutline outline = OutlineOf(recording);
  ReplayPlayer player(outline, host.Now());
  host.SendKeysTo([&](const std::string& key) {
    const ReplayPlayer::Action action = player.Key(key, host.Now());
    if (action == ReplayPlayer::Action::End) throw ProgramEnded{};
    return action != ReplayPlayer::Action::None;
  });
  host.ShowPlayerBar([&] { return player.Bar(host.Now()); });
  ReplayOptions options;
  options.pace = &host;
  options.live = &host;
  options.player = &player;
  options.onTakeOver = [&](double) { host.SendKeysTo(nullptr); };
  options.record = [](std::string_view line) { PageRecordLine(nullptr, line); };
  const ReplayOutcome outcome = ReplayRecording(recording, "", options);
  if (!outcome.error.empty()) {
    PageEnded(2, outcome.error);
    return 2;
  }
  PageEnded(0, outcome.stoppedEarly);
  return 0;
}

int RunOnPage() {
  std::string exerciseError;
  if (!TakeExercise(exerciseError)) {
    PageEnded(2, exerciseError);
    return 2;
  }
  // Every run's row goes to the page's local storage, whichever way the program runs.
  ResultsLog results([](const std::string& row, ResultRow state) {
    PageKeepResult(ResultsCsvHeader(), row, state == ResultRow::Complete);
  });

  std::string script;
  double clockStart = defaultTestClockStart;
  if (PageTestSession(script, clockStart)) {
    std::string error;
    const int status = RunTestSession(script, clockStart, error);
    PageEnded(status, error);
    return status;
  }

  if (const std::string replay = PageReplayText(); !replay.empty()) return ReplayOnPage(replay);

  // Every session on the keyboard is recorded for the page's download link,
  // and each run's debrief map offered on the page.
  static WebHost host;
  static RecordingWriter recording(&PageRecordLine, nullptr);
  static PageDebriefMaps debriefMaps;
  static PageClassWatch classWatch;
  // Each run's figures, for the page to report to a learning management system (web/lms.js).
  static PageRunReports runReports;  // the run under way, for a class server (web/class_link.js)
  Session().student = PageStudentName();
  AddRunWatcher(debriefMaps);
  AddRunWatcher(classWatch);
  AddRunWatcher(runReports);
  RunRecordedProgramOn(host, recording);
  RemoveRunWatcher(runReports);
  RemoveRunWatcher(classWatch);
  RemoveRunWatcher(debriefMaps);
  PageEnded(0, "");
  return 0;
}

}  // namespace

int main() {
  SetCommandLineText(PageCommandLineText());
  Session().date = PageSessionDate();
  Session().frontEnd = FrontEndKind::Browser;
  try {
    return RunOnPage();
  } catch (const std::exception& failure) {
    PageEnded(1, std::string("internal error: ") + failure.what());
    return 1;
  }
}
