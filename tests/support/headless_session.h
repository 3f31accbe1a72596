// Runs any routine on a headless console with scripted keys and a virtual clock.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

class HeadlessHost;

// The screen and clock as they stood when a Capture step ran.
struct Snapshot {
  Screen screen;
  double clock = 0;  // host seconds
  std::string Row(int row) const;  // 1-based, exactly 80 characters, blanks for empty cells
  std::string Grid() const;        // 25 rows joined by '\n'
  int Pixel(int column, int row) const;
};

// Build the steps, then Run a routine. The steps run exactly as the lines of a
// headless script do: they advance only when the routine waits.
class HeadlessSession {
 public:
  explicit HeadlessSession(double clockStart = 43200);
  ~HeadlessSession();

  // Keys as typed: ordinary characters, '\r' ENTER, '\x1b' ESC, '\b' BACKSPACE, '\t' TAB.
  HeadlessSession& Type(std::string_view keys);
  // Named keys separated by blanks, as the script's key command: "LEFT DELETE F1 ENTER".
  HeadlessSession& Key(std::string_view names);
  HeadlessSession& Wait(double seconds);
  HeadlessSession& Capture();
  // Script lines in the headless script language (captures with file "-" or any
  // name are kept in memory here instead of written).
  HeadlessSession& Script(std::string_view scriptText);

  // Starts a fresh console on this session's host and calls the routine. True when
  // the routine returned by itself; false when it was still waiting when the
  // steps ran out (or a quit step ran). The console stays as the routine left it.
  bool Run(const std::function<void()>& routine);

  const std::vector<Snapshot>& Snapshots() const;
  // The console's screen now (after Run).
  std::string Row(int row) const;
  std::string Grid() const;
  int Pixel(int column, int row) const;
  double Clock() const;  // host seconds now

 private:
  std::unique_ptr<HeadlessHost> host_;
  std::vector<Snapshot> snapshots_;
};
