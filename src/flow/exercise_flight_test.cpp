// Exercises flown through the whole program: the examples to their reports, the same exercise at other clocks and again.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "exercise/session_inputs.h"
#include "flow/driver.h"
#include "flow/exercise_setup.h"
#include "flow/results_log.h"
#include "support/headless_session.h"

namespace {

constexpr int reportRow = 23;
constexpr int reportColumn = 46;
// Title, then the four instruction pages; the setup menu is then on the screen.
constexpr double titleSeconds = 4.5;
const char* const pageKeys = "abcd";
constexpr double longFlightSeconds = 8000;  // longer than any run to 450 NM

std::string ExampleText(const std::string& file) {
  std::ifstream in(std::string(ZEK_EXAMPLES_DIR) + "/" + file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << file;
  return text.str();
}

// A session given an exercise, with its results collected; ended when it goes.
class ExerciseSession {
 public:
  ExerciseSession(const std::string& name, const std::string& text)
      : log_([this](const std::string& row, ResultRow state) {
          if (state == ResultRow::Complete) rows.push_back(row);
        }) {
    SetCommandLineText("");
    Session() = SessionInputs{};
    Session().date = "2026-12-22";
    Session().exerciseName = name;
    Session().exerciseText = text;
  }
  ~ExerciseSession() { Session() = SessionInputs{}; }

  std::vector<std::string> rows;

 private:
  ResultsLog log_;
};

// The fields of a results row (none of ours are quoted).
std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::stringstream in(row.substr(0, row.size() - 2));
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  return fields;
}

enum Column { exerciseColumn = 2, actualWindColumn = 8, headingColumn = 9, missColumn = 12, endedColumn = 14 };

std::string Report(const Snapshot& shot) { return shot.Row(reportRow).substr(reportColumn - 1, 31); }

// The setup menu's eleven value rows.
std::string MenuValues(const Snapshot& shot) {
  std::string rows;
  for (int row = 1; row <= 11; ++row) rows += shot.Row(row) + "\n";
  return rows;
}

TEST(ExerciseFlight, EachExampleFliesToItsEndReport) {
  struct Case {
    const char* file;
    const char* title;
    double firstWait;       // flight seconds before the keys
    const char* keys;       // in flight
    const char* ended;
    const char* menuRow9;   // the initial heading on the menu
  };
  const Case cases[] = {
      {"straight.toml", "Straight fix to fix", 10, "", "passed the fix", "9.  Initial Heading  000"},
      {"crosswind.toml", "Fix to fix in a crosswind", 10, "", "passed the fix", "9.  Initial Heading  023"},
      // Turned back, the aircraft reaches the fix it started away from.
      {"fix_behind.toml", "Fix behind the aircraft", 10, "h270\r", "passed the fix", "9.  Initial Heading  090"},
      // Ten miles outbound at 300 knots, then the turn onto the arc.
      {"arc_entry.toml", "TACAN arc entry", 120, "h090\r", "passed the fix", "9.  Initial Heading  360"},
  };
  for (const Case& c : cases) {
    ExerciseSession exercise(c.file, ExampleText(c.file));
    HeadlessSession session;
    session.Wait(titleSeconds).Type(pageKeys).Wait(0.5).Capture();
    session.Type("12\r").Wait(5 + c.firstWait).Type(c.keys).Wait(longFlightSeconds).Capture();
    session.Key("ENTER").Wait(1).Key("ENTER").Wait(1).Capture();
    session.Run([] { RunProgram(); });
    ASSERT_EQ(session.Snapshots().size(), 3u) << c.file;
    EXPECT_EQ(session.Snapshots()[0].Row(9).substr(0, 24), c.menuRow9) << c.file;
    EXPECT_EQ(Report(session.Snapshots()[1]).substr(0, 18), "Distance from fix:") << c.file;
    EXPECT_NE(session.Snapshots()[2].Row(12).find("Do you want to try another?"), std::string::npos) << c.file;
    ASSERT_EQ(exercise.rows.size(), 1u) << c.file;
    const std::vector<std::string> fields = Fields(exercise.rows[0]);
    ASSERT_EQ(fields.size(), 19u) << exercise.rows[0];
    EXPECT_EQ(fields[exerciseColumn], c.title);
    EXPECT_EQ(fields[endedColumn], c.ended) << c.file << " " << c.keys;
    // The log's miss is the one the report printed.
    EXPECT_NE(Report(session.Snapshots()[1]).find(" " + fields[missColumn] + " miles"), std::string::npos)
        << Report(session.Snapshots()[1]) << " / " << fields[missColumn];
  }
}

// One run of an exercise from the title to the report, at a clock reading.
struct Flown {
  std::string menu;
  std::string report;
  std::vector<std::string> fields;
};

Flown FlyAt(double clock, const std::string& text) {
  ExerciseSession exercise("x.toml", text);
  HeadlessSession session(clock);
  session.Wait(titleSeconds).Type(pageKeys).Wait(0.5).Capture();
  session.Type("12\r").Wait(longFlightSeconds).Capture().Key("ENTER").Wait(1).Key("ENTER").Wait(1);
  session.Run([] { RunProgram(); });
  Flown flown;
  EXPECT_EQ(session.Snapshots().size(), 2u);
  EXPECT_EQ(exercise.rows.size(), 1u);
  if (session.Snapshots().size() < 2 || exercise.rows.empty()) return flown;
  flown.menu = MenuValues(session.Snapshots()[0]);
  flown.report = Report(session.Snapshots()[1]);
  flown.fields = Fields(exercise.rows[0]);
  return flown;
}

// The exercise is the same at every clock reading: the menu, the actual wind,
// how the run ends. The flight itself is sampled at the console's clock ticks
// (18.2065 a second, counted whole) and flown from 32-bit times, so the
// closest approach seen can move by a few thousandths of a mile with the
// clock's phase: the report then differs by at most 0.01.
TEST(ExerciseFlight, TheSameSeedGivesTheSameActualWindAndReportAtAnyClock) {
  const std::string crosswind = ExampleText("crosswind.toml");
  const Flown noon = FlyAt(43200, crosswind);
  ASSERT_EQ(noon.fields.size(), 19u);
  for (double clock : {1000.0, 86000.0}) {
    const Flown other = FlyAt(clock, crosswind);
    ASSERT_EQ(other.fields.size(), 19u);
    EXPECT_EQ(other.menu, noon.menu) << clock;
    EXPECT_EQ(other.fields[actualWindColumn], noon.fields[actualWindColumn]) << clock;
    EXPECT_EQ(other.fields[endedColumn], noon.fields[endedColumn]) << clock;
    EXPECT_EQ(other.report.substr(0, 18), noon.report.substr(0, 18)) << clock;
    EXPECT_NEAR(std::stod(other.fields[missColumn]), std::stod(noon.fields[missColumn]), 0.0101) << clock;
  }
  // The same tick phase (10000 s are exactly 182065 ticks) and the same keys: the same report.
  EXPECT_EQ(FlyAt(53200, crosswind).report, noon.report);
  // The seed's wind is a draw near the forecast 270/30, not the forecast itself.
  EXPECT_NE(noon.fields[actualWindColumn], "270/30");
}

TEST(ExerciseFlight, WithoutASeedTheActualWindIsDrawnFromTheClock) {
  std::string unseeded = ExampleText("crosswind.toml");
  unseeded.replace(unseeded.find("seed = 1234"), 11, "");
  std::vector<std::string> winds;
  for (double clock : {43200.0, 50000.0, 61000.0}) {
    const Flown flown = FlyAt(clock, unseeded);
    ASSERT_EQ(flown.fields.size(), 19u);
    winds.push_back(flown.fields[actualWindColumn]);
  }
  bool differ = false;
  for (const std::string& wind : winds) differ = differ || wind != winds[0];
  EXPECT_TRUE(differ) << "three clock readings drew the same actual wind " << winds[0];
}

TEST(ExerciseFlight, AnotherYesFliesTheSameExerciseAgain) {
  ExerciseSession exercise("crosswind.toml", ExampleText("crosswind.toml"));
  HeadlessSession session;
  session.Wait(titleSeconds).Type(pageKeys).Wait(0.5).Capture();
  // The student may change a value for the first run; the next starts from the file again.
  session.Type("1\r300\r").Wait(0.5).Capture();
  session.Type("12\r").Wait(longFlightSeconds).Key("ENTER").Wait(1).Key("ENTER").Wait(1);
  session.Type("y\r").Wait(0.5).Capture();
  session.Type("12\r").Wait(longFlightSeconds).Key("ENTER").Wait(1).Key("ENTER").Wait(1).Type("n\r");
  EXPECT_TRUE(session.Run([] { RunProgram(); }));
  ASSERT_EQ(session.Snapshots().size(), 3u);
  EXPECT_EQ(session.Snapshots()[1].Row(1).substr(0, 24), "1.  True Airspeed    300");
  EXPECT_EQ(MenuValues(session.Snapshots()[2]), MenuValues(session.Snapshots()[0]));
  ASSERT_EQ(exercise.rows.size(), 2u);
  const std::vector<std::string> first = Fields(exercise.rows[0]);
  const std::vector<std::string> again = Fields(exercise.rows[1]);
  ASSERT_EQ(first.size(), 19u);
  ASSERT_EQ(again.size(), 19u);
  EXPECT_EQ(first[3], "300");
  EXPECT_EQ(again[3], "420");
  EXPECT_EQ(again[exerciseColumn], "Fix to fix in a crosswind");
  EXPECT_EQ(again[actualWindColumn], first[actualWindColumn]);
}

TEST(ExerciseFlight, ARefusedExerciseFliesNothing) {
  ExerciseSession exercise("bad.toml", "fix = \"090/30\"\n");
  HeadlessSession session;
  session.Wait(titleSeconds).Capture();
  EXPECT_TRUE(session.Run([] { RunProgram(); }));
  EXPECT_TRUE(session.Snapshots().empty());
  EXPECT_TRUE(exercise.rows.empty());
}

}  // namespace

namespace {

TEST(ExerciseSetup, HeadingCourseAndBarsAsTheEditorsWorkThemOut) {
  struct Case {
    const char* lines;
    float heading;
    float course;
    float bars;
  };
  // Fix 10 NM east of the station, start 10 NM west; the forecast wind from the
  // north at 60 knots, the actual one from the south: heading 278.21 is the
  // forecast's (the actual wind would give 261.79).
  const std::string base = "airspeed = 420\nfix = \"270/10\"\nstart = \"090/10\"\n"
                           "wind = \"360/60\"\nactual_wind = \"180/60\"\n";
  const Case cases[] = {
      {"", 278.21f, 270, 278.21f},
      {"heading = \"fix\"\nbars = 45", 278.21f, 270, 45},
      {"heading = 10\ncourse = \"reciprocal\"", 10, 90, 10},
      {"heading = \"360\"\ncourse = 123", 360, 123, 360},
  };
  for (const Case& c : cases) {
    Exercise exercise;
    std::string error;
    ASSERT_TRUE(ReadExercise(base + c.lines + "\n", "x", exercise, error)) << error;
    Scenario scenario;
    HeadlessSession session;
    session.Run([&] { SetUpExercise(exercise, scenario); });
    EXPECT_NEAR(scenario.initialHeading, c.heading, 0.01) << c.lines;
    EXPECT_EQ(scenario.courseSelect, c.course) << c.lines;
    EXPECT_NEAR(scenario.barsSetting, c.bars, 0.01) << c.lines;
    EXPECT_EQ(scenario.actualWindDirection, 180);
    EXPECT_EQ(scenario.menuWindDirection, 360);
    EXPECT_EQ(scenario.menuWindSpeed, 60);
  }
  // The reciprocal as the course editor's method 2 works it out.
  for (auto [fix, reciprocal] : {std::pair{90.f, 270.f}, {180.f, 0.f}, {0.f, 180.f}, {360.f, 180.f}}) {
    Exercise exercise;
    exercise.fixRadial = fix;
    exercise.courseFrom = ExerciseCourse::Reciprocal;
    Scenario scenario;
    HeadlessSession session;
    session.Run([&] { SetUpExercise(exercise, scenario); });
    EXPECT_EQ(scenario.courseSelect, reciprocal) << fix;
  }
}

}  // namespace
