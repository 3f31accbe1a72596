// Keeps the record of the run in progress and tells the onlookers.
#include "flow/run_watch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/console.h"
#include "exercise/session_inputs.h"
#include "flight/navigation.h"

namespace {

struct Watch {
  std::vector<RunWatcher*> watchers;
  int runsStarted = 0;
  std::string title = "random";
  std::optional<float> passNm;
  RunRecord run;
  float timeBaseAtStart = 0;
  bool inFlight = false;  // started, and not yet ended by the run loop
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

template <typename Call>
void Tell(Call call) {
  // A copy, so a watcher may remove itself while it is told.
  const std::vector<RunWatcher*> watchers = TheWatch().watchers;
  for (RunWatcher* watcher : watchers) call(*watcher, TheWatch().run);
}

// How far a dropped sample may lie from the leg that replaces it, NM (a few feet).
constexpr float legTolerance = 0.001f;

// True when b lies where a straight leg from a to c, flown at an even speed, puts
// the aircraft at b's flight time.
bool OnTheLeg(const PathSample& a, const PathSample& b, const PathSample& c) {
  const float span = c.secondsFlown - a.secondsFlown;
  if (!(span > 0)) return false;
  const float part = (b.secondsFlown - a.secondsFlown) / span;
  return std::fabs(a.x + (c.x - a.x) * part - b.x) <= legTolerance &&
         std::fabs(a.y + (c.y - a.y) * part - b.y) <= legTolerance;
}

// Between two changes of heading, airspeed or slew the aircraft flies a straight
// leg at an even speed, so a sample inside a leg tells nothing that its ends do
// not: it is dropped once it is no longer one of the last two (the end test and
// the report speak of those). A ten-hour run on one heading keeps a handful of
// samples instead of one per second, and the position at any flight time is
// still found between the two samples around it.
void AddSample(const FlightState& flight) {
  Watch& w = TheWatch();
  std::vector<PathSample>& path = w.run.path;
  const PlanePoint at = PlanePosition(flight.radial, flight.dme);
  path.push_back({flight.timeBase - w.timeBaseAtStart, at.x, at.y, flight.rangeToFix});
  const std::size_t n = path.size();
  if (n >= 4 && OnTheLeg(path[n - 4], path[n - 3], path[n - 2]))
    path.erase(path.begin() + static_cast<long>(n - 3));
}

}  // namespace

void AddRunWatcher(RunWatcher& watcher) {
  std::vector<RunWatcher*>& watchers = TheWatch().watchers;
  if (std::find(watchers.begin(), watchers.end(), &watcher) == watchers.end())
    watchers.push_back(&watcher);
}

void RemoveRunWatcher(RunWatcher& watcher) {
  std::vector<RunWatcher*>& watchers = TheWatch().watchers;
  watchers.erase(std::remove(watchers.begin(), watchers.end(), &watcher), watchers.end());
}

void WatchNewSession() {
  Watch& w = TheWatch();
  w.runsStarted = 0;
  w.inFlight = false;
  w.title = "random";
  w.passNm.reset();
  w.run = RunRecord{};
}

void NameNextRuns(std::string title, std::optional<float> passNm) {
  TheWatch().title = std::move(title);
  TheWatch().passNm = passNm;
}

void WatchRunStart(const Scenario& scenario, const FlightState& asSet, const FlightState& flight) {
  Watch& w = TheWatch();
  w.run = RunRecord{};
  w.run.number = ++w.runsStarted;
  w.run.title = w.title;
  w.run.student = Session().student;
  w.run.passNm = w.passNm;
  w.run.scenario = scenario;
  w.run.startRadial = asSet.radial;
  w.run.startDme = asSet.dme;
  w.run.initialHeading = asSet.heading;
  w.run.initialCourse = asSet.course;
  w.run.initialBars = asSet.bars;
  w.run.startClock = ClockSeconds();
  w.timeBaseAtStart = flight.timeBase;
  w.inFlight = true;
  FlightState start = flight;
  start.rangeToFix = ComputeRangeToFix(flight.radial, flight.dme, scenario.fixRadial, scenario.fixDme);
  AddSample(start);
  Tell([](RunWatcher& watcher, const RunRecord& run) { watcher.RunStarted(run); });
}

void WatchRunTick(const FlightState& flight) {
  AddSample(flight);
  Tell([](RunWatcher& watcher, const RunRecord& run) { watcher.RunTicked(run); });
}

void WatchHeadingEntry(float headingBefore, float headingAfter) {
  if (headingAfter != headingBefore) ++TheWatch().run.headingChanges;
}

void WatchRunEnding(RunEnding ending, const FlightState& flight) {
  Watch& w = TheWatch();
  w.inFlight = false;
  w.run.ending = ending;
  w.run.missDistance = flight.previousRange;
  w.run.secondsFlown = flight.timeBase - w.timeBaseAtStart;
}

void WatchRunReported() {
  TheWatch().run.endClock = ClockSeconds();
  Tell([](RunWatcher& watcher, const RunRecord& run) { watcher.RunReported(run); });
}

void WatchRunViewShown(const FlightState& flight) {
  TheWatch().run.trackPoints = flight.trackCount;
  Tell([](RunWatcher& watcher, const RunRecord& run) { watcher.RunViewShown(run); });
}

void WatchProgramClosed() {
  Watch& w = TheWatch();
  if (!w.inFlight) return;
  w.inFlight = false;
  // The aircraft is where the last tick put it; the clock is not read again,
  // for the host has already ended the program.
  const PathSample& last = w.run.path.back();
  w.run.ending = RunEnding::WindowClosed;
  w.run.missDistance = last.rangeToFix;
  w.run.secondsFlown = last.secondsFlown;
  w.run.endClock = w.run.startClock + last.secondsFlown;  // as near as is known without the clock
  Tell([](RunWatcher& watcher, const RunRecord& run) { watcher.RunReported(run); });
}

void WatchRunEnded() {
  Tell([](RunWatcher& watcher, const RunRecord& run) { watcher.RunEnded(run); });
}
