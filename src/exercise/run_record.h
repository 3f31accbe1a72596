// What one run was: the values flown, the path, how it ended. Kept by onlookers of the program's runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exercise/scenario.h"

// The first three end a run with its report on the screen. WindowClosed: the
// window (or whatever showed the session) was closed while the aircraft flew.
// Unfinished: a recording stops while the run was still being flown (a page's
// recording downloaded before the session ended).
enum class RunEnding { PassedFix, Escape, BeyondLimit, WindowClosed, Unfinished };

// "passed the fix", "ESC", "beyond 450 NM", "window closed", "unfinished": how a person would say it.
const char* RunEndingText(RunEnding ending);

// True when the run ended with the "Distance from fix" report, so that its
// miss distance is the one the report printed.
bool EndedWithReport(RunEnding ending);

// One position of the aircraft, as a tick committed it.
struct PathSample {
  float secondsFlown = 0;  // flight time since the first picture (pauses and views not counted)
  float x = 0;             // NM east of the station
  float y = 0;             // NM north of the station
  float rangeToFix = 0;    // NM, as the run's end test saw it
};

struct RunRecord {
  int number = 0;              // 1 for the first run of a session
  std::string title;           // "random", "quick start" or the exercise's own title
  std::string student;         // who flew it: the session's name when the run started
  std::optional<float> passNm; // the exercise's pass distance, NM (none: no pass or fail)
  Scenario scenario;           // the setup values as the run started
  float startRadial = 0;       // where the run started, and the instrument's first values
  float startDme = 0;
  float initialHeading = 0;
  float initialCourse = 0;
  float initialBars = 0;
  double startClock = 0;       // ClockSeconds at the first picture
  // The start, the ends of every straight leg flown since, and the last two
  // ticks; in between, the aircraft was where a leg's even speed puts it.
  std::vector<PathSample> path;

  // Known once the run has ended.
  RunEnding ending = RunEnding::Escape;
  float missDistance = 0;      // the distance the report prints; without a report, from the fix at the last tick
  float secondsFlown = 0;      // flight time from the first picture to the end
  double endClock = 0;         // ClockSeconds when the report was printed
  int headingChanges = 0;      // H entries that changed the heading
  int trackPoints = 0;         // positions in the track log when the closing view was shown
};

// The largest distance from the fix that still gives a run some score, NM:
// the radius of the end test.
constexpr double scoreRadiusNm = 10;

// The miss as the end report prints it (two decimals), as a number; NaN for a
// run that ended without a report.
double ReportedMiss(const RunRecord& run);
// The run's score from 0 to 1: max(0, 1 - miss / 10), the miss as reported.
double ScaledScore(const RunRecord& run);
// Passed when the exercise gives a pass distance and the reported miss is at
// or under it; nothing without one.
std::optional<bool> RunPassed(const RunRecord& run);
// "pass", "fail", or "" without a pass distance.
std::string PassFailText(const RunRecord& run);
// The score with three decimals, every figure the reported miss gives: "0.747".
std::string ScoreText(double score);
