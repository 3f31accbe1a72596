// The debrief map of a run: what it prints agrees with the end report, and any record gives a file a parser reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "debrief/debrief_map.h"
#include "debrief/map_drawing.h"
#include "debrief/markup_text.h"
#include "flow/driver.h"
#include "flow/run_watch.h"
#include "support/headless_session.h"

#ifndef ZEK_SOURCE_DIR
#error "the tests need ZEK_SOURCE_DIR"
#endif

namespace {

constexpr double titleSeconds = 4;
constexpr double firstPictureSeconds = 5;

// Keeps the ended runs and the report row as the screen showed it.
class EndedRuns : public RunWatcher {
 public:
  EndedRuns() { AddRunWatcher(*this); }
  ~EndedRuns() override { RemoveRunWatcher(*this); }
  void RunReported(const RunRecord&) override {
    std::string row(CurrentScreen().cells[22], CurrentScreen().cells[22] + textColumns);
    for (char& c : row) if (c == 0) c = ' ';
    reports.push_back(row);
  }
  void RunEnded(const RunRecord& run) override { runs.push_back(run); }
  std::vector<RunRecord> runs;
  std::vector<std::string> reports;
};

// Quick-start answers: airspeed, slew, forecast wind, fix, start, heading.
RunRecord FlyQuickStart(const std::string& answers, double secondsBeforeKeys, const std::string& keys,
                        std::string& report) {
  EndedRuns watcher;
  HeadlessSession session(43200);
  session.Type(answers).Wait(titleSeconds + firstPictureSeconds + secondsBeforeKeys);
  if (!keys.empty()) session.Type(keys).Wait(1);
  session.Type("x").Wait(1).Type("x").Wait(1).Type("n\r");
  SetCommandLineText("q");
  session.Run([] { RunProgram(); });
  if (watcher.runs.size() != 1 || watcher.reports.size() != 1) {
    ADD_FAILURE() << "the session flew " << watcher.runs.size() << " runs";
    return {};
  }
  report = watcher.reports.front();
  return watcher.runs.front();
}

// The distance the report on the screen printed, as it stands there.
std::string ReportedOnScreen(const std::string& row) {
  const std::string label = "Distance from fix:";
  const std::size_t at = row.find(label);
  if (at == std::string::npos) return "(no report on the screen)";
  const std::size_t first = row.find_first_not_of(' ', at + label.size());
  return row.substr(first, row.find(' ', first) - first);
}

// A folder of this test process's own, so parallel runs never share a file.
std::string OwnFolder() {
  static const std::string folder = [] {
    const std::string path = testing::TempDir() + "zek-debrief-map-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = OwnFolder() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Runs the parser check on the files; "" when every one is a valid SVG document.
int CheckSvgFiles(const std::vector<std::string>& paths) {
  std::string command = "python3 " ZEK_SOURCE_DIR "/tests/debrief/check_svg.py";
  for (const std::string& path : paths) command += " '" + path + "'";
  return std::system(command.c_str());
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The part of the SVG inside the first group of the class.
std::string Group(const std::string& svg, const std::string& className) {
  const std::size_t start = svg.find("<g class=\"" + className + "\"");
  if (start == std::string::npos) return "";
  return svg.substr(start, svg.find("</g>", start) - start);
}

}  // namespace

TEST(DebriefMap, TheClosestApproachOfAStraightPassIsTheReportedOne) {
  // 360 kt north from 180/40, the fix at 090/5: the closest approach is 5 NM,
  // abeam the station after 400 s.
  std::string report;
  const RunRecord run = FlyQuickStart("360\r1\r0\r0\r90\r5\r180\r40\r0\r", 420, "", report);
  ASSERT_EQ(run.ending, RunEnding::PassedFix);
  const std::string onScreen = ReportedOnScreen(report);
  EXPECT_EQ(onScreen, "5.00") << report;

  const std::string svg = DebriefMapSvg(run, {"Ann Example", "2026-12-22T12:00:09"});
  EXPECT_NE(svg.find("Distance from fix: " + onScreen + " NM"), std::string::npos);
  EXPECT_NE(svg.find(onScreen + " NM closest approach"), std::string::npos);
  EXPECT_EQ(ReportedDistanceText(run), onScreen);
  // The marked point is where the aircraft was abeam the station.
  const int reported = ReportedPointIndex(run);
  ASSERT_GE(reported, 0);
  EXPECT_NEAR(run.path[reported].x, 0, 1e-3);
  EXPECT_NEAR(run.path[reported].y, 0, 0.1);  // a tick flies 0.1 NM
  // A dot for each whole minute flown.
  EXPECT_EQ(Count(Group(svg, "minutes"), "<circle"), static_cast<int>(run.secondsFlown / 60));
  for (const char* words : {"Fix 090/5", "Start 180/40", "Ann Example", "2026-12-22T12:00:09",
                            "360 kt", "passed the fix", "Forecast wind", "Actual wind", "NM</text>"})
    EXPECT_NE(svg.find(words), std::string::npos) << words;
  EXPECT_EQ(CheckSvgFiles({WriteFile("straight-pass.svg", svg)}), 0);
}

TEST(DebriefMap, AnEscapedRunMarksWhereEscWasRead) {
  // 30 kt of wind from the west drifts the aircraft east; ESC after two minutes.
  std::string report;
  const RunRecord run = FlyQuickStart("300\r1\r270\r30\r90\r5\r180\r40\r0\r", 120, "\x1b", report);
  ASSERT_EQ(run.ending, RunEnding::Escape);
  const std::string svg = DebriefMapSvg(run, {});
  EXPECT_NE(svg.find("Distance from fix: " + ReportedOnScreen(report) + " NM"), std::string::npos) << report;
  EXPECT_EQ(ReportedPointIndex(run), static_cast<int>(run.path.size()) - 1);
  EXPECT_NE(svg.find("Forecast wind"), std::string::npos);
  EXPECT_NE(svg.find("270/30 kt"), std::string::npos);
  EXPECT_EQ(CheckSvgFiles({WriteFile("escaped.svg", svg)}), 0);
}

TEST(DebriefMap, AnyRecordGivesAFileAParserReads) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    RunRecord run;
    DebriefCaption caption;
  };
  std::vector<Case> cases;
  cases.push_back({"no path", RunRecord{}, {}});
  RunRecord odd;
  odd.title = "<b>&\"quoted\"</b>";
  odd.scenario.fixRadial = nan;
  odd.scenario.forecastWindSpeed = infinity;
  odd.missDistance = nan;
  odd.secondsFlown = -3;
  odd.path = {{0, 1, 2, 3}, {6, nan, 2, 3}, {7, infinity, -infinity, 3}, {8, 1e30f, -1e30f, 3}};
  cases.push_back({"values that are not numbers", odd, {"Bob\x01\n\x1b[31m", "\xff\xfe bad bytes"}});
  RunRecord far;
  far.path = {{0, 0, -400, 460}, {1, 0.1f, -400, 460}};
  far.missDistance = 460;
  far.ending = RunEnding::BeyondLimit;
  cases.push_back({"one tick, far out", far, {"J\xC3\xBCrgen \xE2\x80\x94 \xF0\x9F\x9B\xA9", ""}});

  std::vector<std::string> paths;
  for (const Case& c : cases) {
    const std::string svg = DebriefMapSvg(c.run, c.caption);
    EXPECT_EQ(svg.find("nan"), std::string::npos) << c.name;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << c.name;
    paths.push_back(WriteFile(std::string("odd-") + std::to_string(paths.size()) + ".svg", svg));
  }
  EXPECT_EQ(CheckSvgFiles(paths), 0);
  // A name in any alphabet is kept as it was typed.
  EXPECT_NE(DebriefMapSvg(far, cases[2].caption).find("J\xC3\xBCrgen"), std::string::npos);
}

TEST(DebriefMap, TheCheckRefusesAFileThatIsNotSvg) {
  // The parser check itself can fail: broken markup and a number that is not one.
  EXPECT_NE(CheckSvgFiles({WriteFile("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>")}), 0);
  EXPECT_NE(CheckSvgFiles({WriteFile("nan.svg",
                                     "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\">"
                                     "<circle cx=\"nan\" cy=\"0\" r=\"1\"/></svg>")}),
            0);
}

TEST(MarkupText, EscapesMarkupAndWhatParsersRefuse) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Ann", "Ann"},
      {"a<b>&\"c\"'", "a&lt;b&gt;&amp;&quot;c&quot;&#39;"},
      {"tab\there\n", "tab\\there\\n"},
      {"\x01\x7f", "\\x01\\x7F"},
      {"J\xC3\xBCrgen", "J\xC3\xBCrgen"},             // two-byte UTF-8 kept
      {"\xF0\x9F\x9B\xA9", "\xF0\x9F\x9B\xA9"},       // four-byte UTF-8 kept
      {"\xC3", "\\xC3"},                              // cut short
      {"\xC0\xAF", "\\xC0\\xAF"},                     // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},            // a surrogate
      {"\xC2\x85", "\\xC2\\x85"},                     // a C1 control
      {"\xEF\xBF\xBE", "\\xEF\\xBF\\xBE"},            // not a character
  };
  for (const Case& c : cases) EXPECT_EQ(MarkupText(c.text), c.expected) << c.text;
}

TEST(MapDrawing, ValuesAsTheMapsWriteThem) {
  EXPECT_EQ(DirectionText(90), "090");
  EXPECT_EQ(DirectionText(5.5), "005.5");
  EXPECT_EQ(DirectionText(360), "360");
  EXPECT_EQ(ShortNumberText(5), "5");
  EXPECT_EQ(ShortNumberText(5.25), "5.25");
  EXPECT_EQ(ShortNumberText(-0.001), "0");
  EXPECT_EQ(WindText(270, 25), "270/25 kt");
  EXPECT_EQ(FlightTimeText(401), "6 min 41 s");
  EXPECT_EQ(FlightTimeText(3725), "1 h 02 min 05 s");
  EXPECT_EQ(FlightTimeText(std::nan("")), "0 min 00 s");
  EXPECT_EQ(DecimalText(std::nan(""), 2), "0");
}

TEST(MapDrawing, NorthIsUpAndBothAxesShareOneScale) {
  NmBounds bounds;
  bounds.Include(10, 0);
  bounds.Include(-10, -30);
  bounds.Include(std::nan(""), 500);  // left out
  const MapBox box{10, 30, 190, 190};
  const MapProjection projection(bounds, box);
  // The box (20 by 30 NM) is centred, taller than wide: the height decides the scale.
  EXPECT_NEAR(projection.X(0), 10 + 95, 1e-9);
  EXPECT_NEAR(projection.Y(-15), 30 + 95, 1e-9);
  EXPECT_LT(projection.Y(0), projection.Y(-30));  // north is up
  EXPECT_LT(projection.X(-10), projection.X(10));  // east is right
  EXPECT_NEAR(projection.X(1) - projection.X(0), projection.Y(0) - projection.Y(1), 1e-9);
  EXPECT_GT(projection.Y(-30), box.top);
  EXPECT_LT(projection.Y(0), box.top + box.height);
  EXPECT_NEAR(projection.Y(-30) - projection.Y(0), box.height * 30 / (30 * 1.16), 1e-6);
}

TEST(MapDrawing, PositionsBetweenTicksAndMinuteMarks) {
  const std::vector<PathSample> path = {{0, 0, -40, 0}, {6, 0, -39.4f, 0}, {66, 0, -33.4f, 0},
                                        {126, 6, -33.4f, 0}};
  struct Case {
    double seconds;
    float x;
    float y;
  };
  const Case cases[] = {{-5, 0, -40}, {0, 0, -40}, {3, 0, -39.7f}, {60, 0, -34}, {96, 3, -33.4f},
                        {500, 6, -33.4f}};
  for (const Case& c : cases) {
    const PlanePoint at = PositionAtFlightTime(path, c.seconds);
    EXPECT_NEAR(at.x, c.x, 1e-4) << c.seconds;
    EXPECT_NEAR(at.y, c.y, 1e-4) << c.seconds;
  }
  NmBounds bounds;
  bounds.Include(path);
  const std::string marks = SvgMinuteMarks(MapProjection(bounds, {0, 0, 100, 100}), path, "#000000");
  EXPECT_EQ(Count(marks, "<circle"), 2);  // 126 s: two whole minutes
  EXPECT_EQ(SvgMinuteMarks(MapProjection(bounds, {0, 0, 100, 100}), {path[0], path[1]}, "#000000"), "");
}

namespace {

struct PlacedText {
  std::string text;
  LabelPlacer::Box box;
};

std::string AttributeOf(const std::string& element, const std::string& name) {
  const std::string opening = " " + name + "=\"";
  const std::size_t at = element.find(opening);
  if (at == std::string::npos) return "";
  const std::size_t start = at + opening.size();
  return element.substr(start, element.find('"', start) - start);
}

// Every text of the SVG that stands inside the map's box, with the box it takes.
std::vector<PlacedText> TextsOnTheMap(const std::string& svg) {
  std::vector<PlacedText> texts;
  for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    const std::size_t close = svg.find('>', at);
    const std::string element = svg.substr(at, close - at);
    const std::string text = svg.substr(close + 1, svg.find("</text>", close) - close - 1);
    const double x = std::atof(AttributeOf(element, "x").c_str());
    const double y = std::atof(AttributeOf(element, "y").c_str());
    const std::string anchor = AttributeOf(element, "text-anchor");
    const TextAnchor how = anchor == "middle" ? TextAnchor::Middle : anchor == "end" ? TextAnchor::End : TextAnchor::Start;
    if (y < 30 || y > 220) continue;  // the heading and the facts under the map
    texts.push_back({text, LabelPlacer::TextBox(x, y, how, std::atof(AttributeOf(element, "font-size").c_str()), text)});
  }
  return texts;
}

}  // namespace

// The reported point close to the fix on every side, as a pass over the fix
// leaves it: its label, the fix's, the station's, the start's and the minutes'
// numbers never overlap, the fix's label never moves, and the reported one
// moves where it must.
TEST(DebriefMap, LabelsOfPointsCloseTogetherDoNotOverlap) {
  int moved = 0;
  int cases = 0;
  for (double east = -1.2; east <= 1.21; east += 0.3) {
    for (double north = -1.2; north <= 1.21; north += 0.3) {
      RunRecord run;
      run.number = 1;
      run.title = "close";
      run.scenario.fixRadial = 90;
      run.scenario.fixDme = 5;
      run.startRadial = 200;
      run.startDme = 12;
      run.ending = RunEnding::PassedFix;
      const PlanePoint fix = PlanePosition(90, 5);
      const PlanePoint start = PlanePosition(200, 12);
      const float miss = static_cast<float>(std::hypot(east, north));
      run.path = {{0, start.x, start.y, 20},
                  {300, static_cast<float>(fix.x + east), static_cast<float>(fix.y + north), miss},
                  {301, static_cast<float>(fix.x + east + 0.05), static_cast<float>(fix.y + north + 0.05), miss + 0.1f}};
      run.missDistance = miss;
      run.secondsFlown = 301;
      const std::string svg = DebriefMapSvg(run, {"Ann", "2026-12-22 12:00"});
      const std::vector<PlacedText> texts = TextsOnTheMap(svg);
      ++cases;
      bool fixLabelSeen = false;
      for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].text.rfind("Fix ", 0) == 0) fixLabelSeen = true;
        for (std::size_t j = i + 1; j < texts.size(); ++j)
          EXPECT_FALSE(texts[i].box.Meets(texts[j].box))
              << "'" << texts[i].text << "' and '" << texts[j].text << "' overlap with the reported point " << east
              << " NM east and " << north << " NM north of the fix";
      }
      EXPECT_TRUE(fixLabelSeen);
      // Where the preferred place of the reported label would have met the fix's label, it moved.
      const std::string label = "closest approach</text>";
      const std::size_t at = svg.find(label);
      ASSERT_NE(at, std::string::npos);
      const std::size_t element = svg.rfind("<text", at);
      const std::string dot = svg.substr(svg.rfind("<circle", element), element - svg.rfind("<circle", element));
      const double dotX = std::atof(AttributeOf(dot, "cx").c_str());
      const double textX = std::atof(AttributeOf(svg.substr(element, at - element), "x").c_str());
      if (std::fabs(textX - (dotX - 2.5)) > 0.01) ++moved;
    }
  }
  EXPECT_GT(moved, 0) << "in none of the " << cases << " cases did the reported label need another place";
  EXPECT_LT(moved, cases);
}
