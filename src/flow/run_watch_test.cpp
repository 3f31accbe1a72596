// What the program tells an onlooker about its runs, checked against what the screen shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "flow/driver.h"
#include "exercise/session_time.h"
#include "flow/run_watch.h"
#include "support/headless_session.h"

namespace {

constexpr double titleSeconds = 4;
constexpr double firstPictureSeconds = 5;

struct Seen {
  std::string event;
  RunRecord run;
  std::string bottomRow;  // row 23 of the screen at that moment
};

class Recorder : public RunWatcher {
 public:
  Recorder() { AddRunWatcher(*this); }
  ~Recorder() override { RemoveRunWatcher(*this); }
  void RunStarted(const RunRecord& run) override { Keep("started", run); }
  void RunReported(const RunRecord& run) override { Keep("reported", run); }
  void RunViewShown(const RunRecord& run) override { Keep("view", run); }
  void RunEnded(const RunRecord& run) override { Keep("ended", run); }
  void RunTicked(const RunRecord& run) override { ticked.push_back(run.path.back()); }
  std::vector<Seen> seen;
  std::vector<PathSample> ticked;  // the position each tick left, as it was told

 private:
  void Keep(const char* event, const RunRecord& run) {
    std::string row(CurrentScreen().cells[22], CurrentScreen().cells[22] + textColumns);
    for (char& c : row) if (c == 0) c = ' ';
    seen.push_back({event, run, row});
  }
};

// 360 kt north from 40 NM south of the station, the fix 5 NM east of it: the
// closest approach is 5 NM after 400 s.
const char straightPass[] = "360\r1\r0\r0\r90\r5\r180\r40\r0\r";

}  // namespace

TEST(RunWatch, AStraightPassIsRecordedAsTheScreenShowsIt) {
  Recorder recorder;
  HeadlessSession session(43200);
  session.Type(straightPass).Wait(titleSeconds + firstPictureSeconds + 420).Type("x").Wait(1)
      .Type("x").Wait(1).Type("n\r");
  SetCommandLineText("q");
  session.Run([] { RunProgram(); });

  std::vector<std::string> events;
  for (const Seen& s : recorder.seen) events.push_back(s.event);
  ASSERT_EQ(events, (std::vector<std::string>{"started", "reported", "view", "ended"}));
  const RunRecord& run = recorder.seen.back().run;
  EXPECT_EQ(run.number, 1);
  EXPECT_EQ(run.title, "quick start");
  EXPECT_EQ(run.ending, RunEnding::PassedFix);
  EXPECT_FLOAT_EQ(run.scenario.trueAirspeed, 360);
  EXPECT_FLOAT_EQ(run.startRadial, 180);
  EXPECT_FLOAT_EQ(run.startDme, 40);
  // The report on the screen and the record agree.
  EXPECT_NE(recorder.seen[1].bottomRow.find("Distance from fix:   5.00 miles"), std::string::npos)
      << recorder.seen[1].bottomRow;
  EXPECT_NEAR(run.missDistance, 5.0, 0.005);
  // The path starts 40 NM south; the aircraft went north at 6 NM a minute.
  EXPECT_NEAR(run.path.front().y, -40, 1e-4);
  EXPECT_NEAR(run.path.front().x, 0, 1e-4);
  EXPECT_NEAR(run.path.back().y, -40 + run.secondsFlown / 10, 0.01);
  EXPECT_NEAR(run.secondsFlown, 401, 1.5);
  EXPECT_EQ(run.trackPoints, 2);  // the start and the end
  EXPECT_EQ(run.headingChanges, 0);
  // One straight leg: the start, its far end and the last two ticks stay, the
  // ticks in between go.
  EXPECT_LE(run.path.size(), 4u);
  EXPECT_GT(recorder.ticked.size(), 390u);
}

// The position at a flight time, between the two path samples around it.
PathSample Between(const std::vector<PathSample>& path, float seconds) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i].secondsFlown < seconds) continue;
    const PathSample& a = path[i - 1];
    const PathSample& b = path[i];
    const float part = (seconds - a.secondsFlown) / (b.secondsFlown - a.secondsFlown);
    return {seconds, a.x + (b.x - a.x) * part, a.y + (b.y - a.y) * part, 0};
  }
  return path.back();
}

TEST(RunWatch, ThePathGivesEveryTicksPositionAndKeepsTheTurns) {
  Recorder recorder;
  HeadlessSession session(43200);
  // Turns to 090, 045 and 300, then a faster airspeed, then ESC.
  session.Type(straightPass).Wait(titleSeconds + firstPictureSeconds + 60)
      .Type("h90\r").Wait(90).Type("h45\r").Wait(120).Type("h300\r").Wait(100)
      .Type("a600\r").Wait(100).Type("\x1b").Wait(1).Type("x").Wait(1).Type("x").Wait(1)
      .Type("n\r");
  SetCommandLineText("q");
  session.Run([] { RunProgram(); });
  ASSERT_FALSE(recorder.seen.empty());
  const RunRecord& run = recorder.seen.back().run;
  ASSERT_GT(recorder.ticked.size(), 400u);
  for (const PathSample& tick : recorder.ticked) {
    const PathSample at = Between(run.path, tick.secondsFlown);
    EXPECT_NEAR(at.x, tick.x, 0.002) << tick.secondsFlown;
    EXPECT_NEAR(at.y, tick.y, 0.002) << tick.secondsFlown;
  }
  // Five legs: their ends and the last two ticks, not one sample a second.
  EXPECT_LE(run.path.size(), 14u);
  // The last two are the ticks themselves, with the ranges the end test saw.
  EXPECT_EQ(run.path.back().secondsFlown, recorder.ticked.back().secondsFlown);
  EXPECT_EQ(run.path.back().rangeToFix, recorder.ticked.back().rangeToFix);
  EXPECT_EQ(run.path[run.path.size() - 2].rangeToFix,
            recorder.ticked[recorder.ticked.size() - 2].rangeToFix);
}

TEST(RunWatch, EscapeHeadingChangesAndRunNumbers) {
  Recorder recorder;
  HeadlessSession session(43200);
  // H 090 changes the heading, H 090 again does not; ESC ends the run. Yes flies
  // a second run (random, through the menu), ended at once with ESC.
  session.Type(straightPass).Wait(titleSeconds + firstPictureSeconds + 20)
      .Type("h90\r").Wait(3).Type("h90\r").Wait(3).Type("\x1b").Wait(1).Type("x").Wait(1)
      .Type("x").Wait(1).Type("y\r").Wait(1).Type("12\r").Wait(firstPictureSeconds + 2)
      .Type("\x1b").Wait(1).Type("x").Wait(1).Type("x").Wait(1).Type("n\r");
  SetCommandLineText("q");
  session.Run([] { RunProgram(); });

  std::vector<RunRecord> ended;
  for (const Seen& s : recorder.seen)
    if (s.event == "ended") ended.push_back(s.run);
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended[0].number, 1);
  EXPECT_EQ(ended[0].ending, RunEnding::Escape);
  EXPECT_EQ(ended[0].headingChanges, 1);
  EXPECT_EQ(ended[0].trackPoints, 4);  // start, two H entries, end
  EXPECT_EQ(ended[1].number, 2);
  EXPECT_EQ(ended[1].title, "random");
  EXPECT_EQ(ended[1].ending, RunEnding::Escape);
  EXPECT_EQ(std::string(RunEndingText(RunEnding::BeyondLimit)), "beyond 450 NM");
}

TEST(RunWatch, AStartOnRadial360IsRecordedAsGiven) {
  // The first step writes the radial back as 0; the record keeps the start as typed.
  Recorder recorder;
  HeadlessSession session(43200);
  session.Type("360\r1\r0\r0\r90\r5\r360\r40\r180\r").Wait(titleSeconds + firstPictureSeconds + 2)
      .Type("\x1b").Wait(1).Type("x").Wait(1).Type("x").Wait(1).Type("n\r");
  SetCommandLineText("q");
  session.Run([] { RunProgram(); });
  ASSERT_FALSE(recorder.seen.empty());
  EXPECT_FLOAT_EQ(recorder.seen.back().run.startRadial, 360);
  EXPECT_FLOAT_EQ(recorder.seen.back().run.startDme, 40);
  EXPECT_FLOAT_EQ(recorder.seen.back().run.initialHeading, 180);
}

TEST(SessionTime, DateAndClockAsPeopleWriteThem) {
  struct Case {
    const char* date;
    double clock;
    const char* expected;
  };
  const Case cases[] = {
      {"2026-12-22", 43200, "2026-12-22T12:00:00"},
      {"2026-12-22", 3599.99, "2026-12-22T00:59:59"},
      {"2026-12-31", 86400 + 61, "2027-01-01T00:01:01"},   // past midnight into a new year
      {"2028-02-28", 86400 * 1.5, "2028-02-29T12:00:00"},  // a leap day
      {"2027-02-28", 86400, "2027-03-01T00:00:00"},
      {"", 43261, "12:01:01"},                             // no date: the time alone
      {"2026-13-01", 0, "00:00:00"},                       // not a date
      {"2026-12-22", -5, "2026-12-22T00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(LocalDateTimeText(c.date, c.clock), c.expected) << c.date;
}
