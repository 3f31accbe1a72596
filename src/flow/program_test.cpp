// Whole runs through the headless console: quick start, end test, time keeping, the offer of another exercise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "flow/driver.h"
#include "hosts/scripted/script.h"
#include "support/headless_session.h"

namespace {

constexpr double startClock = 43200;
constexpr double titleSeconds = 4;
constexpr double firstPictureSeconds = 5;
constexpr int reportRow = 23;
constexpr int reportColumn = 46;

struct QuickAnswers {
  std::string airspeed = "360", slew = "1", windDirection = "0", windSpeed = "0";
  std::string fixRadial = "90", fixDme = "5", startRadial = "180", startDme = "40";
  std::string heading = "0";
  std::string Keys() const {
    return airspeed + "\r" + slew + "\r" + windDirection + "\r" + windSpeed + "\r" + fixRadial +
           "\r" + fixDme + "\r" + startRadial + "\r" + startDme + "\r" + heading + "\r";
  }
};

// Answers for 60 kt northbound from 10 NM south, with the fix at the station.
QuickAnswers SlowTowardsTheStation() {
  QuickAnswers answers;
  answers.airspeed = "60";
  answers.fixRadial = "0";
  answers.fixDme = "0";
  answers.startDme = "10";
  return answers;
}

// The report "Distance from fix: ###.## miles" where a snapshot shows it.
std::string Report(const Snapshot& shot) {
  return shot.Row(reportRow).substr(reportColumn - 1, 31);
}

bool ShowsReport(const Snapshot& shot) {
  return Report(shot).rfind("Distance from fix:", 0) == 0;
}

double ReportedDistance(const Snapshot& shot) {
  EXPECT_TRUE(ShowsReport(shot)) << shot.Grid();
  return std::atof(Report(shot).substr(18, 7).c_str());
}

void RunQuickStart(HeadlessSession& session) {
  SetCommandLineText("q");
  session.Run([] { RunProgram(); });
}

std::string EmptyGrid() {
  std::string grid;
  for (int row = 1; row <= 25; ++row) grid += std::string(80, ' ') + (row < 25 ? "\n" : "");
  return grid;
}

}  // namespace

TEST(QuickStartRun, ReportsTheClosestApproachOfAStraightPass) {
  // From 40 NM south of the station northbound at 360 kt, with the fix 5 NM
  // east of the station: the closest approach is 5 NM, after 400 s of flight.
  HeadlessSession session(startClock);
  session.Type(QuickAnswers{}.Keys()).Wait(titleSeconds + firstPictureSeconds + 420).Capture();
  RunQuickStart(session);
  ASSERT_EQ(session.Snapshots().size(), 1u);
  EXPECT_EQ(Report(session.Snapshots()[0]), "Distance from fix:   5.00 miles");
}

TEST(QuickStartRun, EndTest) {
  struct Case {
    const char* what;
    QuickAnswers answers;
    double stillFlyingAt;  // seconds from the start, or < 0 for no check
    double endedBy;
    double lowest, highest;  // of the reported distance
  };
  QuickAnswers passAt12;
  passAt12.fixDme = "12";
  QuickAnswers farStart;
  farStart.fixRadial = "0";
  farStart.fixDme = "0";
  farStart.startRadial = "0";
  farStart.startDme = "500";
  const double start = titleSeconds + firstPictureSeconds;
  const Case cases[] = {
      // Past the fix at 12 NM it flies on to the 450 NM limit, some 4 900 s later;
      // the report is the range before the last tick.
      {"a pass at 12 NM flies on to the limit", passAt12, start + 1000, start + 5000, 449.9, 450.0},
      // A start beyond 450 NM ends at the first end test, before any tick; the
      // report is the range plus the margin of the first test.
      {"a start 500 NM away ends at once", farStart, -1, start + 0.5, 515.0, 515.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessSession session(startClock);
    session.Type(c.answers.Keys());
    if (c.stillFlyingAt >= 0) {
      session.Wait(c.stillFlyingAt).Capture().Wait(c.endedBy - c.stillFlyingAt);
    } else {
      session.Wait(c.endedBy);
    }
    session.Capture();
    RunQuickStart(session);
    const auto& shots = session.Snapshots();
    ASSERT_FALSE(shots.empty());
    if (c.stillFlyingAt >= 0) {
      EXPECT_FALSE(ShowsReport(shots.front())) << shots.front().Grid();
    }
    const double distance = ReportedDistance(shots.back());
    EXPECT_GE(distance, c.lowest);
    EXPECT_LE(distance, c.highest);
  }
}

TEST(QuickStartRun, EscapeReportsTheRangeAsItStood) {
  // The first tick flies the five-second picture too: 65 s at 60 kt.
  HeadlessSession session(startClock);
  session.Type(SlowTowardsTheStation().Keys())
      .Wait(titleSeconds + firstPictureSeconds + 60.5)
      .Type("\x1b")
      .Wait(1)
      .Capture();
  RunQuickStart(session);
  ASSERT_EQ(session.Snapshots().size(), 1u);
  EXPECT_NEAR(ReportedDistance(session.Snapshots()[0]), 10 - 65.0 / 60, 1.5 / 60);
}

TEST(QuickStartRun, PauseAndViewTakeNoFlightTime) {
  // The same minute of flight, once straight and once with five minutes of
  // pause or of God's-eye view in the middle: the same distance at ESC, to one
  // second of flight.
  auto distanceAfter = [](const std::string& interruptKey) {
    HeadlessSession session(startClock);
    session.Type(SlowTowardsTheStation().Keys()).Wait(titleSeconds + firstPictureSeconds + 30.5);
    if (!interruptKey.empty()) session.Type(interruptKey).Wait(300).Type("x");
    session.Wait(30).Type("\x1b").Wait(1).Capture();
    RunQuickStart(session);
    EXPECT_EQ(session.Snapshots().size(), 1u);
    return session.Snapshots().empty() ? -1.0 : ReportedDistance(session.Snapshots()[0]);
  };
  const double straight = distanceAfter("");
  EXPECT_NEAR(distanceAfter("p"), straight, 1.5 / 60);
  EXPECT_NEAR(distanceAfter("G"), straight, 1.5 / 60);
}

TEST(QuickStartRun, FirstTickFliesTheFiveSecondPictureToo) {
  // 360 kt is 0.1 NM a second: the first tick, a second after the five-second
  // picture, flies six seconds at once.
  HeadlessSession session(startClock);
  session.Type(QuickAnswers{}.Keys())
      .Wait(titleSeconds + firstPictureSeconds + 0.5)
      .Capture()
      .Wait(1)
      .Capture();
  RunQuickStart(session);
  ASSERT_EQ(session.Snapshots().size(), 2u);
  EXPECT_EQ(session.Snapshots()[0].Row(3).substr(10, 5), " 40.0");
  EXPECT_EQ(session.Snapshots()[1].Row(3).substr(10, 5), " 39.4");
}

TEST(QuickStartRun, RangeShrinksByWhatTheAirspeedSays) {
  // Fix at the station, 40 NM south, northbound at 360 kt: 6 NM a minute.
  QuickAnswers answers;
  answers.fixRadial = "0";
  answers.fixDme = "0";
  HeadlessSession session(startClock);
  session.Type(answers.Keys())
      .Wait(titleSeconds + firstPictureSeconds + 4.5)
      .Type("r")
      .Wait(0.2)
      .Capture()
      .Type("x")
      .Wait(60)
      .Type("R")
      .Wait(0.2)
      .Capture();
  RunQuickStart(session);
  ASSERT_EQ(session.Snapshots().size(), 2u);
  EXPECT_EQ(session.Snapshots()[0].Row(23).substr(0, 16), "Range: 39 miles ");
  EXPECT_EQ(session.Snapshots()[1].Row(23).substr(0, 16), "Range: 33 miles ");
}

TEST(QuickStartRun, KeysThatEndEntriesAndHelpAreConsumed) {
  // ESC that cancels an entry, or the key that ends vectors, range, pause or the
  // view, is not seen by the run loop: the run goes on.
  const char* sequences[] = {"h\x1b", "H\x1b", "c\x1b", "B\x1b", "a\x1b", "S\x1b",
                             "v\x1b", "R\x1b", "p\x1b", "g\x1b", "vh",     "rc"};
  for (const char* keys : sequences) {
    SCOPED_TRACE(keys);
    HeadlessSession session(startClock);
    session.Type(QuickAnswers{}.Keys()).Wait(titleSeconds + firstPictureSeconds + 2);
    for (const char* key = keys; *key != 0; ++key) session.Type(std::string(1, *key)).Wait(1.2);
    session.Capture();
    RunQuickStart(session);
    ASSERT_EQ(session.Snapshots().size(), 1u);
    const Snapshot& shot = session.Snapshots()[0];
    EXPECT_FALSE(ShowsReport(shot)) << shot.Grid();
    EXPECT_EQ(shot.Row(22).substr(0, 16), std::string(16, ' ')) << shot.Grid();
    EXPECT_EQ(shot.Row(3).substr(65, 3), "090");  // still the instrument, course 090
  }
}

TEST(QuickStartRun, ExtendedKeysDoNothing) {
  // Their scan codes are the codes of H, P, K, M, G, O, I, Q, R, S, ; and D: none
  // may open an entry, pause, show the range or the view.
  const char* names[] = {"UP",   "DOWN", "LEFT", "RIGHT",  "HOME",   "END",
                         "PGUP", "PGDN", "INSERT", "DELETE", "F1", "F10"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    HeadlessSession session(startClock);
    session.Type(QuickAnswers{}.Keys()).Wait(titleSeconds + firstPictureSeconds + 2.5).Capture();
    session.Key(name).Wait(3).Capture();
    RunQuickStart(session);
    ASSERT_EQ(session.Snapshots().size(), 2u);
    const Snapshot& shot = session.Snapshots()[1];
    EXPECT_EQ(shot.Row(3).substr(65, 3), "090") << shot.Grid();  // still the instrument
    for (int row = 21; row <= 23; ++row) EXPECT_EQ(shot.Row(row).substr(0, 24), std::string(24, ' '));
    // Still flying: 360 kt from 40 NM south is 0.3 NM in the three seconds.
    EXPECT_EQ(session.Snapshots()[0].Row(3).substr(10, 5), " 39.3");
    EXPECT_EQ(shot.Row(3).substr(10, 5), " 39.0");
  }
}

TEST(QuickStartRun, HeadingAndAirspeedEntriesRecordATrackPointEvenWhenNothingChanges) {
  // North from 40 NM south for 35 s, a turn east, then a hundred entries left
  // with ESC a second apart. Each records a track point, so the log of 100 slides
  // past the northbound leg and the final view draws none of it: in grey only the
  // eastbound leg (a long row) and the small circle of the oldest position kept.
  struct Case {
    const char* what;
    const char* entry;
  };
  const Case cases[] = {{"heading", "h\x1b"}, {"airspeed", "a\x1b"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuickAnswers answers;
    answers.fixDme = "30";
    HeadlessSession session(startClock);
    session.Type(answers.Keys()).Wait(titleSeconds + firstPictureSeconds + 30.5).Type("h090\r");
    for (int k = 0; k < 100; ++k) session.Wait(1).Type(c.entry);
    session.Wait(1).Type("\x1b").Wait(0.5).Type("x").Wait(0.5).Capture();
    RunQuickStart(session);
    ASSERT_EQ(session.Snapshots().size(), 1u);
    const Snapshot& view = session.Snapshots()[0];
    int longestColumn = 0, longestRow = 0;
    for (int column = 0; column < screenWidth; ++column) {
      int grey = 0;
      for (int row = 0; row < screenHeight; ++row) grey += view.Pixel(column, row) == LightGrey;
      longestColumn = std::max(longestColumn, grey);
    }
    for (int row = 0; row < screenHeight; ++row) {
      int grey = 0;
      for (int column = 0; column < screenWidth; ++column) grey += view.Pixel(column, row) == LightGrey;
      longestRow = std::max(longestRow, grey);
    }
    EXPECT_GT(longestRow, 50);     // the eastbound leg, some 10 NM
    EXPECT_LT(longestColumn, 12);  // no northbound leg of 3.5 NM
  }
}

TEST(QuickStartRun, AllAnswersEmptyEndsAtTheFirstMoveWithNoDistance) {
  HeadlessSession session(startClock);
  session.Type(std::string(9, '\r')).Wait(titleSeconds + firstPictureSeconds + 3).Capture();
  RunQuickStart(session);
  ASSERT_EQ(session.Snapshots().size(), 1u);
  EXPECT_EQ(Report(session.Snapshots()[0]), "Distance from fix:   0.00 miles");
}

TEST(QuickStartRun, PromptsFollowOneAnotherRowByRow) {
  HeadlessSession session(startClock);
  session.Type("420\r").Wait(titleSeconds + 0.5).Capture();
  RunQuickStart(session);
  ASSERT_EQ(session.Snapshots().size(), 1u);
  const Snapshot& shot = session.Snapshots()[0];
  EXPECT_EQ(shot.Row(1).substr(0, 27), "True airspeed<420>    ? 420");
  EXPECT_EQ(shot.Row(2).substr(0, 24), "slew factor <1.0>     ? ");
}

TEST(QuickStartRun, AnswersAndTheirDefaults) {
  struct Case {
    const char* airspeed;
    const char* slew;
    float expectedAirspeed, expectedSlew;
  };
  const Case cases[] = {
      {"59", "0.5", 420, 1}, {"60", "9.9", 60, 9.9f}, {"1500", "10", 1500, 1}, {"", "", 420, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.airspeed) + " / " + c.slew);
    Scenario scenario;
    FlightState flight;
    HeadlessSession session(startClock);
    session.Type(std::string(c.airspeed) + "\r" + c.slew + "\r" + "270\r25\r45\r20\r200\r100\r90\r");
    EXPECT_TRUE(session.Run([&] { QuickStart(scenario, flight); }));
    EXPECT_EQ(scenario.trueAirspeed, c.expectedAirspeed);
    EXPECT_EQ(scenario.slewRatio, c.expectedSlew);
    EXPECT_EQ(scenario.actualWindDirection, 270);
    EXPECT_EQ(scenario.forecastWindDirection, 270);
    EXPECT_EQ(scenario.actualWindSpeed, 25);
    EXPECT_EQ(scenario.forecastWindSpeed, 25);
    EXPECT_EQ(scenario.fixRadial, 45);
    EXPECT_EQ(scenario.courseSelect, 45);
    EXPECT_EQ(flight.course, 45);
    EXPECT_EQ(flight.previousCourse, 45);
    EXPECT_EQ(scenario.fixDme, 20);
    EXPECT_EQ(flight.radial, 200);
    EXPECT_EQ(flight.dme, 100);
    EXPECT_EQ(flight.heading, 90);
    EXPECT_EQ(flight.previousHeading, 90);
    EXPECT_EQ(flight.bars, 0);  // the captain's bars start on north
    EXPECT_EQ(flight.previousBars, 0);
  }
}

TEST(EndOfRun, AnotherExerciseAnswers) {
  struct Case {
    const char* answer;
    bool another;
  };
  const Case cases[] = {{"y", true},  {"Y", true},   {"yes", true}, {"Yes please", true},
                        {"  y", true}, {"n", false}, {"no", false}, {"", false},
                        {"maybe", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    FlightState flight;
    flight.previousRange = 3.25f;
    TrackLog log;
    HeadlessSession session(startClock);
    // A key after the report, a key that closes the view, then the answer.
    session.Wait(0.5).Capture().Type("x").Wait(0.5).Type("x").Wait(0.5).Capture().Type(
        std::string(c.answer) + "\r");
    bool another = !c.another;
    EXPECT_TRUE(session.Run([&] {
      SetScreenMode(9);
      another = EndRun(flight, log);
    }));
    EXPECT_EQ(another, c.another);
    ASSERT_EQ(session.Snapshots().size(), 2u);
    EXPECT_EQ(Report(session.Snapshots()[0]), "Distance from fix:   3.25 miles");
    EXPECT_EQ(session.Snapshots()[1].Row(12).substr(14, 43),
              "Do you want to try another?  Yes or <No> ? ");
  }
}

TEST(ProgramFlow, YesAfterAQuickStartLeadsToARandomExerciseOnTheSetupMenu) {
  HeadlessSession session(startClock);
  session.Type(std::string(9, '\r'))
      .Wait(titleSeconds + firstPictureSeconds + 3)
      .Type("x")
      .Wait(0.5)
      .Type("x")
      .Wait(0.5)
      .Type("y\r")
      .Wait(0.5)
      .Capture();
  RunQuickStart(session);
  ASSERT_EQ(session.Snapshots().size(), 1u);
  const Snapshot& shot = session.Snapshots()[0];
  EXPECT_EQ(shot.Row(1).substr(0, 24), "1.  True Airspeed    420");
  EXPECT_EQ(shot.Row(2).substr(0, 24), "2.  Slew Ratio       1.0");
  EXPECT_EQ(shot.Row(17).substr(0, 2), "? ");
}

TEST(ProgramFlow, NinetyNineOnTheSetupMenuEndsWithTheScreenCleared) {
  HeadlessSession session(startClock);
  session.Wait(titleSeconds + 0.5).Type("abcd").Wait(0.5).Capture().Type("99\r");
  SetCommandLineText("");
  EXPECT_FALSE(session.Run([] { RunProgram(); }));
  ASSERT_EQ(session.Snapshots().size(), 1u);
  EXPECT_EQ(session.Snapshots()[0].Row(16).substr(0, 52),
            "ENTER THE NUMBER OF THE PARAMETER YOU WISH TO CHANGE");
  EXPECT_EQ(session.Grid(), EmptyGrid());
}

// The clock after the longest wait a script may ask for still times the flight to
// the second: the same run flies the same distance at any clock start.
TEST(QuickStartRun, FliesTheSameDistanceAfterTheLongestWaitAScriptMayAsk) {
  QuickAnswers eastFromTheStation;
  eastFromTheStation.fixRadial = "360";
  eastFromTheStation.fixDme = "200";
  eastFromTheStation.startRadial = "0";
  eastFromTheStation.startDme = "0";
  eastFromTheStation.heading = "90";
  constexpr double flownSeconds = firstPictureSeconds + 600;
  constexpr double expectedDme = 360 * flownSeconds / 3600;  // 60.5 NM
  struct Case {
    double clockStart;
    double waitOnTheTitle;  // before the quick start's answers
  };
  const double longest = scriptWaitLimit - titleSeconds - flownSeconds;
  const Case cases[] = {{0, 0}, {startClock, 0}, {secondsPerDay - 0.01, longest}};
  for (const Case& c : cases) {
    HeadlessSession session(c.clockStart);
    session.Script("wait " + std::to_string(c.waitOnTheTitle) + "\nwait " +
                   std::to_string(titleSeconds) + "\n");
    session.Type(eastFromTheStation.Keys()).Wait(flownSeconds).Capture();
    RunQuickStart(session);
    ASSERT_EQ(session.Snapshots().size(), 1u) << c.clockStart;
    const Snapshot& shot = session.Snapshots()[0];
    // The DME readout of row 3; 0.1 NM is one second of flight at 360 knots.
    EXPECT_NEAR(std::atof(shot.Row(3).substr(0, 20).c_str()), expectedDme, 0.1001)
        << "clock " << shot.clock << "\n" << shot.Grid();
  }
}
