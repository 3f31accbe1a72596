// zek in the browser: the page's address gives the command-line text; a test session replaces the keyboard.
#include <exception>
#include <string>

#include "console/console.h"
#include "exercise/session_inputs.h"
#include "flow/driver.h"
#include "flow/run_watch.h"
#include "recording/recording_host.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/page_recording.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_test_session.h"

namespace {

constexpr double defaultTestClockStart = 43200;  // noon, as in the headless front end

int RunOnPage() {
  std::string script;
  double clockStart = defaultTestClockStart;
  if (PageTestSession(script, clockStart)) {
    std::string error;
    const int status = RunTestSession(script, clockStart, error);
    PageEnded(status, error);
    return status;
  }

  // Every session on the keyboard is recorded for the page's download link,
  // and each run's debrief map offered on the page.
  static WebHost host;
  static RecordingWriter recording(&PageRecordLine, nullptr);
  static PageDebriefMaps debriefMaps;
  Session().student = PageStudentName();
  AddRunWatcher(debriefMaps);
  RunRecordedProgramOn(host, recording);
  RemoveRunWatcher(debriefMaps);
  PageEnded(0, "");
  return 0;
}

}  // namespace

int main() {
  SetCommandLineText(PageCommandLineText());
  Session().date = PageSessionDate();
  try {
    return RunOnPage();
  } catch (const std::exception& failure) {
    PageEnded(1, std::string("internal error: ") + failure.what());
    return 1;
  }
}
