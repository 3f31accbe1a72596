// The page's test session: the headless host's script rules, with the canvas as the screen.
#include "hosts/web/web_test_session.h"

#include <utility>
#include <vector>

#include "console/console.h"
#include "console/shown_picture.h"
#include "flow/driver.h"
#include "hosts/scripted/headless_host.h"
#include "hosts/scripted/script.h"
#include "console/text_dump.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/web_host.h"

namespace {

// A long script runs on the virtual clock without sleeping; the browser still
// gets its turn this often (in seconds of the page's own clock).
constexpr double longestStretchWithoutYield = 0.05;


// The headless host decides when script commands run and moves the virtual
// clock; this host shows every frame on the canvas, as the live page does.
class TestSessionHost : public Host {
 public:
  TestSessionHost(std::vector<ScriptCommand> script, double clockStart)
      : inner_(std::move(script), clockStart, Capture), lastYield_(PageClock()) {}

  double Now() override { return inner_.Now(); }

  void Wait(const WaitRequest& request) override {
    if (PageClock() - lastYield_ >= longestStretchWithoutYield) {
      PageYield();
      lastYield_ = PageClock();
    }
    inner_.Wait(request);
  }

  void Present(const Screen& screen) override {
    ConvertToCanvasFrame(screen, frame_);
    PagePresent(frame_.data());
  }

  const std::string& CaptureError() const { return inner_.CaptureError(); }

 private:
  // The console presents a changed screen before every wait, and captures run
  // inside waits, so the canvas holds the screen as it stands.
  static std::string Capture(const ScriptCommand& command, const Screen& screen, double clock) {
    if (command.kind == ScriptCommand::Kind::Text) {
      PageCaptureText(command.file, TextDump(screen), clock);
    } else if (command.kind == ScriptCommand::Kind::Picture) {
      // As the page shows it: the proportions of its address, as zek --aspect gives them headless.
      ShownAspect aspect = ShownAspect::Round;
      ParseShownAspect(PageAspect(), aspect);
      const ShownPicture picture = ShowPicture(screen, aspect);
      PageCapturePicture(command.file, picture.rgb.data(), picture.width, picture.height, clock);
    } else {
      PageCaptureCanvas(command.file, clock);
    }
    return "";
  }

  HeadlessHost inner_;
  CanvasFrame frame_{};
  double lastYield_;
};

}  // namespace

int RunTestSession(const std::string& script, double clockStart, std::string& error) {
  std::vector<ScriptCommand> commands;
  if (!ParseScript(script, commands, error)) return 2;

  TestSessionHost host(std::move(commands), clockStart);
  RunProgramOn(host);
  if (!host.CaptureError().empty()) {
    error = host.CaptureError();
    return 2;
  }
  return 0;
}
