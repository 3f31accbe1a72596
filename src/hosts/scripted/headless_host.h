// The headless host: a virtual clock that moves only while the program waits, keys from a script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "hosts/scripted/script.h"

class HeadlessHost : public Host {
 public:
  // Called for each screen or text command with the screen as it stands; the
  // front end writes files, the test session keeps snapshots. Returns an error
  // text ("" when fine); an error ends the program with status 2.
  using CaptureHandler = std::function<std::string(const ScriptCommand&, const Screen&, double)>;

  HeadlessHost(std::vector<ScriptCommand> script, double clockStart, CaptureHandler onCapture);

  double Now() override;
  void Wait(const WaitRequest& request) override;
  void Present(const Screen& screen) override;

  void Append(ScriptCommand command);
  const std::string& CaptureError() const;

 private:
  std::vector<ScriptCommand> script_;
  std::size_t next_ = 0;
  std::size_t keysPushed_ = 0;  // keys of the command before next_ already in the buffer
  double now_;
  bool waiting_ = false;  // a wait command is running
  double waitEnd_ = 0;    // and ends at this clock reading
  CaptureHandler onCapture_;
  std::string captureError_;
};
