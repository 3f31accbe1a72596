// The class debrief: recordings of one exercise and a broken file in; the site's table, maps and CSV agree with the runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/console.h"
#include "debrief/class_site.h"
#include "flow/driver.h"
#include "exercise/session_inputs.h"
#include "flow/run_watch.h"
#include "hosts/class_debrief/class_debrief.h"
#include "hosts/headless/headless_front_end.h"
#include "recording/recording_format.h"

namespace {

namespace fs = std::filesystem;

// Quick start: 360 kt, slew 1, wind 270/20, fix 090/5, start 180/40, heading 000.
const char exerciseAnswers[] = "wait 5\ntype 360\\n1\\n270\\n20\\n90\\n5\\n180\\n40\\n0\\n\n";
// The report's key, the closing view's key, and no to another.
const char closing[] = "wait 1\ntype x\nwait 1\ntype x\nwait 1\ntype n\\n\n";

struct Flight {
  const char* student;
  const char* keys;  // the script after the quick-start answers
};
const Flight flights[] = {
    {"Ann", "wait 600\n"},                     // straight on: passes the fix
    {"Ben", "wait 65\ntype h10\\n\nwait 600\n"},  // one heading change, passes too
    {"Cleo", "wait 125\ntype \\e\nwait 1\n"},   // ESC after two minutes
};

// What the screen showed at each run's end, and the record of the run.
struct Observed {
  std::string reported;  // the distance as the report printed it
  RunRecord run;
};

class Onlooker : public RunWatcher {
 public:
  Onlooker() { AddRunWatcher(*this); }
  ~Onlooker() override { RemoveRunWatcher(*this); }
  void RunReported(const RunRecord&) override {
    std::string row(CurrentScreen().cells[22], CurrentScreen().cells[22] + textColumns);
    const std::string label = "Distance from fix:";
    const std::size_t at = row.find(label);
    const std::size_t first = at == std::string::npos ? at : row.find_first_not_of(" ", at + label.size());
    reports.push_back(first == std::string::npos ? "(none)" : row.substr(first, row.find(' ', first) - first));
  }
  void RunEnded(const RunRecord& run) override { runs.push_back(run); }
  std::vector<std::string> reports;
  std::vector<RunRecord> runs;
};

// Flies the script in the headless front end as `zek --headless --script FILE
// --record REC --student NAME q` does, keeping what the screen reported.
Observed RecordFlight(const fs::path& script, const fs::path& recording, const std::string& student) {
  Onlooker onlooker;
  SetCommandLineText("q");
  Session().student = student;
  Session().date = "2026-12-22";
  EXPECT_EQ(RunHeadless(script.string(), 43200, recording.string()), 0) << student;
  if (onlooker.runs.size() != 1 || onlooker.reports.size() != 1) {
    ADD_FAILURE() << student << " flew " << onlooker.runs.size() << " runs";
    return {};
  }
  return {onlooker.reports.front(), onlooker.runs.front()};
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text a browser shows for escaped markup.
std::string Unescaped(const std::string& text) {
  std::string out;
  const std::pair<const char*, char> entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'},
                                                   {"&quot;", '"'}, {"&#39;", '\''}};
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    for (const auto& [entity, character] : entities) {
      if (text.compare(i, std::strlen(entity), entity) == 0) {
        out += character;
        i += std::strlen(entity) - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i];
  }
  return out;
}

// The cells of each body row of the table with this id, markup taken out.
std::vector<std::vector<std::string>> TableRows(const std::string& html, const std::string& id) {
  std::vector<std::vector<std::string>> rows;
  const std::size_t table = html.find("<table id=\"" + id + "\"");
  if (table == std::string::npos) return rows;
  const std::size_t end = html.find("</table>", table);
  std::size_t at = html.find("<tbody>", table);
  while ((at = html.find("<tr", at + 1)) < end) {
    const std::size_t rowEnd = html.find("</tr>", at);
    std::vector<std::string> cells;
    for (std::size_t cell = html.find("<td", at); cell < rowEnd; cell = html.find("<td", cell + 1)) {
      const std::size_t close = html.find("</td>", cell);
      std::string text;
      bool inTag = false;
      for (std::size_t k = cell; k < close; ++k) {
        if (html[k] == '<') inTag = true;
        else if (html[k] == '>') inTag = false;
        else if (!inTag) text += html[k];
      }
      cells.push_back(Unescaped(text));
    }
    rows.push_back(cells);
  }
  return rows;
}

std::vector<std::string> Attributes(const std::string& text, const std::string& name) {
  std::vector<std::string> values;
  const std::string opening = name + "=\"";
  for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
    const std::size_t start = at + opening.size();
    values.push_back(text.substr(start, text.find('"', start) - start));
  }
  return values;
}

class ClassDebrief : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) / ("zek-class-debrief-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "class" / "later");
    for (const Flight& flight : flights) {
      const fs::path script = folder_ / (std::string(flight.student) + ".script");
      std::ofstream(script) << exerciseAnswers << flight.keys << closing;
      observed_.push_back(
          RecordFlight(script, folder_ / "class" / (std::string(flight.student) + ".zekrec"), flight.student));
    }
    std::ofstream(folder_ / "class" / "later" / "broken.zekrec") << "not a recording at all\n";
    std::ofstream(folder_ / "class" / "notes.txt") << "not looked at\n";
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  std::vector<Observed> observed_;
};

}  // namespace

TEST_F(ClassDebrief, TheSiteAgreesWithEveryRunAndListsTheBrokenFile) {
  ASSERT_EQ(observed_[0].run.ending, RunEnding::PassedFix);
  ASSERT_EQ(observed_[1].run.ending, RunEnding::PassedFix);
  ASSERT_EQ(observed_[2].run.ending, RunEnding::Escape);
  const fs::path site = folder_ / "site";
  testing::internal::CaptureStderr();
  const int status = RunClassDebrief(site.string(), {(folder_ / "class").string()}, ReplayRecordingForDebrief);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
  EXPECT_EQ(errors, "zek: recording " + (folder_ / "class" / "later" / "broken.zekrec").string() +
                        " line 1: not a ZEK recording (it does not begin with 'zek-recording')\n");

  const std::string index = ReadText(site / "index.html");
  // The folder's recordings in name order: Ann, Ben, Cleo; the broken one refused.
  const auto rows = TableRows(index, "runs");
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RunRecord& run = observed_[i].run;
    ASSERT_EQ(rows[i].size(), 11u);
    EXPECT_EQ(rows[i][0], flights[i].student);
    EXPECT_EQ(rows[i][1], "quick start");
    EXPECT_EQ(rows[i][2], "2026-12-22T12:00:05");  // the first picture, once the answers are in
    EXPECT_EQ(rows[i][3], observed_[i].reported) << flights[i].student;
    EXPECT_EQ(rows[i][5], RunEndingText(run.ending));
    EXPECT_EQ(rows[i][6], std::to_string(run.headingChanges));
    EXPECT_EQ(rows[i][8], (folder_ / "class" / (std::string(flights[i].student) + ".zekrec")).string());
    EXPECT_EQ(rows[i][9], "") << "a quick start has no pass distance";
    EXPECT_EQ(rows[i][10], ScoreText(ScaledScore(run))) << flights[i].student;
  }
  EXPECT_EQ(rows[1][6], "1");
  // The debrief map of each row is there and prints that row's distance.
  const std::size_t runsTable = index.find("<table id=\"runs\"");
  const std::vector<std::string> links =
      Attributes(index.substr(runsTable, index.find("</table>", runsTable) - runsTable), "href");
  ASSERT_EQ(links.size(), 3u);
  for (std::size_t i = 0; i < links.size(); ++i)
    EXPECT_NE(ReadText(site / links[i]).find("Distance from fix: " + observed_[i].reported + " NM"),
              std::string::npos)
        << links[i];

  // The broken file's row, with its error.
  const auto refused = TableRows(index, "recordings");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0][0], (folder_ / "class" / "later" / "broken.zekrec").string());
  EXPECT_EQ(refused[0][1],
            "recording " + refused[0][0] + " line 1: not a ZEK recording (it does not begin with 'zek-recording')");

  // One exercise: best, median and worst of the three, and its overlay map with three tracks.
  std::vector<std::string> misses;
  for (const Observed& o : observed_) misses.push_back(o.reported);
  std::vector<std::string> sorted = misses;
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return std::stod(a) < std::stod(b);
  });
  const auto summary = TableRows(index, "summary-1");
  ASSERT_EQ(summary.size(), 1u);
  ASSERT_EQ(summary[0].size(), 4u);
  EXPECT_EQ(summary[0][0], "3");
  EXPECT_EQ(summary[0][1].substr(0, summary[0][1].find(' ')), sorted[0]);
  EXPECT_EQ(summary[0][2].substr(0, summary[0][2].find(' ')), sorted[1]);
  EXPECT_EQ(summary[0][3].substr(0, summary[0][3].find(' ')), sorted[2]);
  EXPECT_EQ(index.find("Exercise 2"), std::string::npos);

  const std::string overlay = ReadText(site / "maps" / "exercise-1.svg");
  EXPECT_EQ(Attributes(overlay, "data-label"),
            (std::vector<std::string>{"Ann (run 1)", "Ben (run 1)", "Cleo (run 1)"}));
  // Each track is that student's: all start at one point; Cleo's ends where she
  // pressed ESC, south of where the others ended.
  std::vector<std::string> polylines;
  for (std::size_t at = overlay.find("<polyline"); at != std::string::npos; at = overlay.find("<polyline", at + 1))
    polylines.push_back(Attributes(overlay.substr(at, overlay.find("/>", at) - at), "points").front());
  ASSERT_EQ(polylines.size(), 3u);
  const auto firstPoint = [](const std::string& p) { return p.substr(0, p.find(' ')); };
  const auto lastY = [](const std::string& p) { return std::stod(p.substr(p.rfind(',') + 1)); };
  EXPECT_EQ(firstPoint(polylines[0]), firstPoint(polylines[1]));
  EXPECT_EQ(firstPoint(polylines[0]), firstPoint(polylines[2]));
  EXPECT_GT(lastY(polylines[2]), lastY(polylines[0]) + 10);  // mm on the sheet, y grows southward
  EXPECT_GT(lastY(polylines[2]), lastY(polylines[1]) + 10);

  // The CSV: its header and one line per run with the reported miss.
  std::istringstream csv(ReadText(site / "results.csv"));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line.rfind("date_time,student,exercise,", 0), 0u) << line;
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(std::getline(csv, line));
    EXPECT_EQ(line.rfind("2026-12-22T12:00:05," + std::string(flights[i].student) + ",quick start,", 0), 0u)
        << line;
    EXPECT_NE(line.find("," + observed_[i].reported + ","), std::string::npos) << line;
    EXPECT_NE(line.find(std::string(",") + RunEndingText(observed_[i].run.ending) + ","), std::string::npos)
        << line;
  }
  EXPECT_FALSE(std::getline(csv, line));
}

TEST_F(ClassDebrief, ACutRecordingIsDebriefedAsFarAsItGoes) {
  // Cleo's recording cut part-way through her run (a page's recording downloaded
  // during the session leaves it so), Ann's cut after her run has ended: both
  // are debriefed, neither is listed as a recording to look at, and Cleo's run
  // is marked unfinished.
  const fs::path cut = folder_ / "cut";
  fs::create_directories(cut);
  const std::string cleo = ReadText(folder_ / "class" / "Cleo.zekrec");
  std::ofstream(cut / "Cleo.zekrec", std::ios::binary) << cleo.substr(0, cleo.size() * 2 / 3);
  const std::string ann = ReadText(folder_ / "class" / "Ann.zekrec");
  const std::size_t afterAnnsRun = ann.rfind("\n", ann.rfind("\n", ann.size() - 2) - 1) + 1;  // the last two lines gone
  std::ofstream(cut / "Ann.zekrec", std::ios::binary) << ann.substr(0, afterAnnsRun);
  const fs::path site = folder_ / "cut-site";
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunClassDebrief(site.string(), {cut.string()}, ReplayRecordingForDebrief), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::string index = ReadText(site / "index.html");
  const auto rows = TableRows(index, "runs");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "Ann");
  EXPECT_EQ(rows[0][3], observed_[0].reported);
  EXPECT_EQ(rows[0][5], "passed the fix");
  EXPECT_EQ(rows[1][0], "Cleo");
  EXPECT_EQ(rows[1][3], "none");
  EXPECT_EQ(rows[1][5], "unfinished");
  EXPECT_EQ(index.find("<table id=\"recordings\""), std::string::npos) << "a cut recording is listed as broken";
  // Ann's is the only miss the exercise's summary ranks.
  const auto summary = TableRows(index, "summary-1");
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0][0], "2");
  EXPECT_EQ(summary[0][1], observed_[0].reported + " NM, Ann");
  EXPECT_EQ(summary[0][3], observed_[0].reported + " NM, Ann");
  const std::string csv = ReadText(site / "results.csv");
  EXPECT_NE(csv.find(",Cleo,quick start,360,1,090/5,180/40,270/20,"), std::string::npos) << csv;
  const std::size_t cleosRow = csv.find(",Cleo,");
  ASSERT_NE(cleosRow, std::string::npos) << csv;
  std::vector<std::string> fields;
  const std::size_t lineStart = csv.rfind('\n', cleosRow) + 1;
  const std::string line = csv.substr(lineStart, csv.find('\r', lineStart) - lineStart);
  std::istringstream cells(line);
  for (std::string field; std::getline(cells, field, ',');) fields.push_back(field);
  ASSERT_GE(fields.size(), 15u) << line;
  EXPECT_EQ(fields[12], "") << "an unfinished run has no miss: " << line;
  EXPECT_EQ(fields[14], "unfinished") << line;
}

// The lines of a recording with every checksum made again: a test's edit of
// its events, as the program would have written them.
std::string Rechecksummed(const std::vector<std::string>& lines) {
  std::string text = lines.front() + "\n";
  std::uint32_t crc = ContinueCrc32(0, text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string body = lines[i].substr(0, lines[i].size() - 9);  // the blank and the eight digits off
    const std::uint32_t sum = ContinueCrc32(crc, body);
    char digits[12];
    std::snprintf(digits, sizeof digits, " %08x\n", static_cast<unsigned>(sum));
    crc = ContinueCrc32(sum, digits);
    text += body + digits;
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(ClassDebrief, TheNameOfARunIsTheNameAtItsStart) {
  // As the page records it: a session started without a name, the name typed
  // on the title page, and changed again during the flight. The run was
  // flown under the name it had when it started.
  std::vector<std::string> lines = Lines(ReadText(folder_ / "class" / "Ben.zekrec"));
  std::vector<std::size_t> waits;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("student ", 0) == 0) lines[i] = "student \"\" 00000000";
    if (lines[i].find(" w ") != std::string::npos || lines[i].rfind("w ", 0) == 0) waits.push_back(i);
  }
  ASSERT_GT(waits.size(), 20u);
  // The first wait is the title's; the flight's ticks are most of the rest.
  lines.insert(lines.begin() + static_cast<long>(waits[waits.size() * 3 / 4]) + 1, "student \"Ben's twin\" 00000000");
  lines.insert(lines.begin() + static_cast<long>(waits[0]) + 1, "student \"Lt. O'Hara\" 00000000");
  const fs::path named = folder_ / "named";
  fs::create_directories(named);
  std::ofstream(named / "late-name.zekrec", std::ios::binary) << Rechecksummed(lines);

  const fs::path site = folder_ / "named-site";
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunClassDebrief(site.string(), {named.string()}, ReplayRecordingForDebrief), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const auto rows = TableRows(ReadText(site / "index.html"), "runs");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Lt. O'Hara");
  EXPECT_EQ(rows[0][3], observed_[1].reported);
  const std::string csv = ReadText(site / "results.csv");
  EXPECT_NE(csv.find(",Lt. O'Hara,quick start,"), std::string::npos) << csv;
  EXPECT_TRUE(fs::exists(site / "maps" / "001-lt-o-hara-run-1.svg"));
}

TEST_F(ClassDebrief, ASessionEndedOnTheReportCountsItsRun) {
  // The student closed the window after reading "Distance from fix": the
  // recording ends there, whole, and the run counts.
  const fs::path script = folder_ / "on-report.script";
  std::ofstream(script) << exerciseAnswers << flights[0].keys;
  const fs::path onReport = folder_ / "on-report";
  fs::create_directories(onReport);
  Onlooker onlooker;
  SetCommandLineText("q");
  Session().student = "Dora";
  Session().date = "2026-12-22";
  ASSERT_EQ(RunHeadless(script.string(), 43200, (onReport / "Dora.zekrec").string()), 0);
  ASSERT_EQ(onlooker.reports.size(), 1u);
  EXPECT_TRUE(onlooker.runs.empty()) << "the closing view was shown";
  EXPECT_NE(ReadText(onReport / "Dora.zekrec").find("\nend "), std::string::npos);

  const fs::path site = folder_ / "on-report-site";
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunClassDebrief(site.string(), {onReport.string()}, ReplayRecordingForDebrief), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::string index = ReadText(site / "index.html");
  const auto rows = TableRows(index, "runs");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Dora");
  EXPECT_EQ(rows[0][3], onlooker.reports[0]);
  EXPECT_EQ(rows[0][5], "passed the fix");
  EXPECT_EQ(index.find("<table id=\"recordings\""), std::string::npos);
}

TEST_F(ClassDebrief, AWindowClosedInFlightEndsItsRunThere) {
  // The program ended by its host in flight (closing the window; headless,
  // the script running out): the run is reported as "window closed", live and
  // in the debrief of its recording alike.
  const fs::path script = folder_ / "closed.script";
  std::ofstream(script) << exerciseAnswers << "wait 95\n";
  const fs::path closed = folder_ / "closed";
  fs::create_directories(closed);
  Onlooker onlooker;
  SetCommandLineText("q");
  Session().student = "Eve";
  Session().date = "2026-12-22";
  ASSERT_EQ(RunHeadless(script.string(), 43200, (closed / "Eve.zekrec").string()), 0);
  ASSERT_EQ(onlooker.reports.size(), 1u);

  const fs::path site = folder_ / "closed-site";
  EXPECT_EQ(RunClassDebrief(site.string(), {closed.string()}, ReplayRecordingForDebrief), 0);
  const auto rows = TableRows(ReadText(site / "index.html"), "runs");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Eve");
  EXPECT_EQ(rows[0][3], "none");
  EXPECT_EQ(rows[0][4], "1 min 35 s");
  EXPECT_EQ(rows[0][5], "window closed");
}

TEST_F(ClassDebrief, WorkersGiveWhatOneProcessGives) {
  std::vector<ReplayedRecording> inOne = FindRecordings({(folder_ / "class").string()});
  std::vector<ReplayedRecording> inThree = inOne;
  ReplayRecordings(inOne, ReplayRecordingForDebrief, 1);
  ReplayRecordings(inThree, ReplayRecordingForDebrief, 3);
  ASSERT_EQ(inOne.size(), 4u);
  ASSERT_EQ(inThree.size(), 4u);
  for (std::size_t i = 0; i < inOne.size(); ++i) {
    EXPECT_EQ(inThree[i].source, inOne[i].source);
    EXPECT_EQ(inThree[i].error, inOne[i].error);
    EXPECT_EQ(inThree[i].student, inOne[i].student);
    ASSERT_EQ(inThree[i].runs.size(), inOne[i].runs.size());
    for (std::size_t r = 0; r < inOne[i].runs.size(); ++r) {
      const RunRecord& a = inOne[i].runs[r];
      const RunRecord& b = inThree[i].runs[r];
      EXPECT_EQ(a.title, b.title);
      EXPECT_EQ(a.missDistance, b.missDistance);
      EXPECT_EQ(a.ending, b.ending);
      EXPECT_EQ(a.endClock, b.endClock);
      ASSERT_EQ(a.path.size(), b.path.size());
      EXPECT_EQ(a.path.back().x, b.path.back().x);
      EXPECT_EQ(a.path.back().y, b.path.back().y);
    }
  }
  // A replay that throws or ends its process refuses its recordings alone.
  std::vector<ReplayedRecording> failing = FindRecordings({(folder_ / "class").string()});
  ReplayRecordings(failing, [](const std::string& path) -> ReplayedRecording {
    if (path.find("Ben") != std::string::npos) throw std::runtime_error("out of memory");
    if (path.find("Cleo") != std::string::npos) ::_exit(3);
    return ReplayRecordingForDebrief(path);
  }, 4);
  EXPECT_EQ(failing[0].error, "");
  EXPECT_NE(failing[1].error.find("the replay failed: out of memory"), std::string::npos) << failing[1].error;
  EXPECT_NE(failing[2].error.find("ended without an answer"), std::string::npos) << failing[2].error;
  EXPECT_NE(failing[3].error.find("not a ZEK recording"), std::string::npos) << failing[3].error;
}

TEST(FindRecordings, NamesThatAreNotRecordings) {
  const fs::path folder = fs::path(testing::TempDir()) / ("zek-find-" + std::to_string(::getpid()));
  fs::create_directories(folder / "empty");
  std::ofstream(folder / "one.zekrec") << "x";
  const std::vector<ReplayedRecording> found =
      FindRecordings({(folder / "one.zekrec").string(), (folder / "missing.zekrec").string(),
                      (folder / "empty").string()});
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].error, "");
  EXPECT_EQ(found[1].error, "cannot read recording " + (folder / "missing.zekrec").string() + ": No such file or directory");
  EXPECT_EQ(found[2].error, "the folder " + (folder / "empty").string() + " holds no .zekrec recording");
  fs::remove_all(folder);
}

TEST(FindRecordings, FoldersThatCannotBeSearchedAreNamedWithTheSystemsReason) {
  const fs::path folder = fs::path(testing::TempDir()) / ("zek-find-bad-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "class" / "locked");
  fs::create_directories(folder / "elsewhere");
  std::ofstream(folder / "class" / "ann.zekrec") << "x";
  std::ofstream(folder / "elsewhere" / "ben.zekrec") << "x";
  fs::create_directory_symlink(folder / "elsewhere", folder / "class" / "linked");
  fs::create_symlink(folder / "loop", folder / "loop");
  fs::permissions(folder / "class" / "locked", fs::perms::none);
  const bool root = ::geteuid() == 0;  // root reads any folder
  const std::vector<ReplayedRecording> found =
      FindRecordings({(folder / "class").string(), (folder / "loop").string()});
  fs::permissions(folder / "class" / "locked", fs::perms::owner_all);
  std::vector<std::string> errors;
  for (const ReplayedRecording& r : found) errors.push_back(r.error);
  std::vector<std::string> expected = {""};
  if (!root)
    expected.push_back("cannot search the folder " + (folder / "class" / "locked").string() + ": Permission denied");
  expected.push_back("the folder " + (folder / "class" / "linked").string() +
                     " is a symbolic link and was not searched; name it on its own");
  expected.push_back("cannot read recording " + (folder / "loop").string() + ": Too many levels of symbolic links");
  EXPECT_EQ(errors, expected);
  fs::remove_all(folder);
}

TEST(ClassSite, MedianAndExercises) {
  EXPECT_EQ(Median({}), 0);
  EXPECT_EQ(Median({3}), 3);
  EXPECT_EQ(Median({5, 1, 3}), 3);
  EXPECT_EQ(Median({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(Median({std::nan(""), 4, 1, INFINITY}), 2.5);
  RunRecord a;
  a.title = "Ex";
  a.scenario.fixDme = 30;
  RunRecord b = a;   // the same exercise flown again
  b.path = {{0, 1, 2, 3}};
  b.missDistance = 7;
  RunRecord c = a;   // the same title, another fix
  c.scenario.fixDme = 31;
  const std::vector<ExerciseRuns> groups = GroupByExercise({&a, &b, &c});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].runs, (std::vector<int>{0, 1}));
  EXPECT_EQ(groups[1].runs, (std::vector<int>{2}));
}

TEST(ClassSite, WritingIntoAFolderThatCannotBeMade) {
  const fs::path file = fs::path(testing::TempDir()) / ("zek-site-file-" + std::to_string(::getpid()));
  std::ofstream(file) << "a file, not a folder";
  std::string error;
  EXPECT_FALSE(WriteSiteFiles(file.string(), {{"index.html", "x"}}, error));
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  fs::remove(file);
}

TEST(ClassSite, ASiteThatCannotBeWrittenWholeIsLeftAsItWas) {
  // The folder of an earlier debrief; one map of the new site cannot be
  // written (its name is longer than a file system takes).
  const fs::path site = fs::path(testing::TempDir()) / ("zek-site-whole-" + std::to_string(::getpid()));
  fs::remove_all(site);
  fs::create_directories(site / "maps");
  std::ofstream(site / "index.html") << "the earlier index";
  std::ofstream(site / "maps" / "001-old-run-1.svg") << "<svg>old</svg>";
  const std::string tooLong = "maps/" + std::string(300, 'x') + ".svg";
  std::string error;
  EXPECT_FALSE(WriteSiteFiles(site.string(), {{"index.html", "new index"}, {"results.csv", "new csv"},
                                              {tooLong, "<svg/>"}},
                              error));
  EXPECT_NE(error.find("File name too long"), std::string::npos) << error;
  EXPECT_EQ(ReadText(site / "index.html"), "the earlier index");
  EXPECT_EQ(ReadText(site / "maps" / "001-old-run-1.svg"), "<svg>old</svg>");
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(site)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"index.html", "maps"}));
  // Nothing is left beside the site either.
  for (const fs::directory_entry& entry : fs::directory_iterator(site.parent_path()))
    EXPECT_NE(entry.path().filename().string().rfind(site.filename().string() + ".partial", 0), 0u) << entry.path();

  // Once it can be, the new site replaces the old one whole: the old run's map is gone.
  ASSERT_TRUE(WriteSiteFiles(site.string(), {{"index.html", "new index"}, {"results.csv", "new csv"},
                                             {"maps/001-ann-run-1.svg", "<svg/>"}},
                             error))
      << error;
  EXPECT_EQ(ReadText(site / "index.html"), "new index");
  EXPECT_EQ(ReadText(site / "results.csv"), "new csv");
  EXPECT_EQ(ReadText(site / "maps" / "001-ann-run-1.svg"), "<svg/>");
  std::size_t files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(site)) {
    EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
    files += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(files, 3u);
  fs::remove_all(site);
}

TEST(ClassSite, AFolderOfOtherFilesIsNeverReplaced) {
  const fs::path site = fs::path(testing::TempDir()) / ("zek-site-other-" + std::to_string(::getpid()));
  fs::remove_all(site);
  fs::create_directories(site);
  std::ofstream(site / "thesis.odt") << "months of work";
  std::string error;
  EXPECT_FALSE(WriteSiteFiles(site.string(), {{"index.html", "x"}}, error));
  EXPECT_NE(error.find("thesis.odt, which this program did not write"), std::string::npos) << error;
  EXPECT_EQ(ReadText(site / "thesis.odt"), "months of work");
  EXPECT_FALSE(fs::exists(site / "index.html"));
  fs::remove_all(site);
}
