// Onlookers of the program's runs: the results log, the debrief map, a replay's pictures.
#pragma once

#include <optional>
#include <string>

#include "exercise/run_record.h"
#include "exercise/scenario.h"

// An onlooker only reads: the program runs the same, screen for screen, with or
// without one. Each call comes at a moment the screen shows what it names, so an
// onlooker may take CurrentScreen() as the picture of that moment.
class RunWatcher {
 public:
  virtual ~RunWatcher() = default;
  // The first picture of the run is drawn; the record holds the values flown.
  virtual void RunStarted(const RunRecord&) {}
  // A tick has flown the aircraft; the record's path ends with its new position.
  virtual void RunTicked(const RunRecord&) {}
  // "Distance from fix" is on the screen, before the key that leaves it. Also
  // when the program was ended by its host in flight (the window closed): the
  // record then ends "window closed" at the last tick, and nothing follows.
  virtual void RunReported(const RunRecord&) {}
  // The closing God's-eye view is on the screen, before the key that leaves it.
  virtual void RunViewShown(const RunRecord&) {}
  // The closing view has gone: the record is complete.
  virtual void RunEnded(const RunRecord&) {}
};

// Several may watch at once; a watcher stays the caller's and must be removed
// before it goes away.
void AddRunWatcher(RunWatcher& watcher);
void RemoveRunWatcher(RunWatcher& watcher);

// ---- Called by the program driver and the run loop only ----------------------

// A new session: run numbers start again from 1.
void WatchNewSession();
// What the runs from now on are called in their records ("random" until said),
// and the miss under which they pass (none: no pass or fail).
void NameNextRuns(std::string title, std::optional<float> passNm = std::nullopt);
// asSet: the run's state before its first picture (a start on radial 360 is still
// 360 there); flight: after it.
void WatchRunStart(const Scenario& scenario, const FlightState& asSet, const FlightState& flight);
void WatchRunTick(const FlightState& flight);
void WatchHeadingEntry(float headingBefore, float headingAfter);
void WatchRunEnding(RunEnding ending, const FlightState& flight);
void WatchRunReported();
void WatchRunViewShown(const FlightState& flight);
void WatchRunEnded();
// The host has ended the program (the window closed, a script ran out): a run
// in flight ends there, as "window closed", and is reported.
void WatchProgramClosed();
