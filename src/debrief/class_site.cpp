// Makes the class debrief's pages and maps from the replayed recordings, and writes them into a folder.
#include "debrief/class_site.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "console/files.h"
#include "console/shown_text.h"
#include "debrief/debrief_map.h"
#include "debrief/map_drawing.h"
#include "debrief/markup_text.h"
#include "debrief/overlay_map.h"
#include "debrief/overlay_player.h"
#include "exercise/results.h"
#include "exercise/session_time.h"

namespace {

// Builds the whole debrief site in memory as a list of file names and contents, and puts it on
// disk in a separate step. ClassSiteFiles flattens the readable recordings into one list of rows,
// and that order carries through: it numbers the run maps, orders the table and the CSV, and is
// what the indices from GroupByExercise point into. The page is one string to which the helpers'
// pieces of HTML are appended, so the order of the appends is the order on the page.
// WriteSiteFiles then takes the finished list, and nothing reaches the disk before it is called.
constexpr std::size_t slugLength = 32;

// One row of the table: a run and who flew it.
struct Row {
  // Both pointers borrow from the recordings given to ClassSiteFiles, so a row is good only while
  // that list stands unchanged.
  const RunRecord* run = nullptr;
  const ReplayedRecording* recording = nullptr;
  std::string student;   // as shown: the name the run was flown under, or "(not named)"
  std::string dateTime;  // when the run started
  std::string map;       // its debrief map under maps/
};

// Lower-case ASCII letters and digits of a name, the rest as single hyphens:
// a file name that reads the same on every system.
std::string Slug(const std::string& text) {
  std::string slug;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    // The test for code below 128 keeps a locale's accented letters out. Each byte of a multi-byte
    // character counts as a non-letter, and a run of them gives one hyphen.
    if (std::isalnum(code) && code < 128) {
      slug += static_cast<char>(std::tolower(code));
    } else if (!slug.empty() && slug.back() != '-') {
      // A hyphen is added only after a letter or digit, so none leads and none doubles: "(not
      // named)" becomes "not-named-" here and "not-named" once the trailing one is dropped.
      slug += '-';
    }
    if (slug.size() >= slugLength) break;
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  // A name without an ASCII letter or digit leaves nothing, and the map's file name still needs a
  // word in that place.
  return slug.empty() ? "student" : slug;
}

std::string NumberOfThreeDigits(int value) {
  std::string text = std::to_string(value);
  // Pads 7 to "007" so that file names sort in number order up to 999; 1234 is left at its full
  // length.
  return text.size() < 3 ? std::string(3 - text.size(), '0') + text : text;
}

// The values that make two runs the same exercise, as one text.
std::string ExerciseKey(const RunRecord& run) {
  // Values are compared as text at three decimals, not as floats, so a difference too small to
  // show there does not split an exercise. The actual wind counts too: the same forecast flown in
  // another actual wind is another exercise.
  const Scenario& s = run.scenario;
  std::string key = run.title;
  for (const float value : {s.trueAirspeed, s.slewRatio, s.forecastWindDirection, s.forecastWindSpeed,
                            s.actualWindDirection, s.actualWindSpeed, s.fixRadial, s.fixDme, run.startRadial,
                            run.startDme, run.initialHeading}) {
    key += '|';
    key += DecimalText(value, 3);
  }
  return key;
}

// The arrows follow the aria-sort attribute that sortScript sets, so script and style must agree
// on its two values. The string is raw, so the backslash in \25B2 reaches the browser as a CSS
// escape.
const char pageStyle[] = R"(body { font-family: "DejaVu Sans", Helvetica, Arial, sans-serif; margin: 2em; color: #111; }
h1 { margin-bottom: 0.2em; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #bbb; padding: 0.3em 0.6em; text-align: left; }
td { white-space: nowrap; }
td.number { text-align: right; font-variant-numeric: tabular-nums; }
th button { font: inherit; font-weight: bold; border: none; background: none; cursor: pointer; padding: 0; }
th[aria-sort="ascending"] button::after { content: " \25B2"; }
th[aria-sort="descending"] button::after { content: " \25BC"; }
tr.refused td { background: #fde8e8; }
section.exercise img { width: 100%; max-width: 34em; border: 1px solid #ccc; }
.note { color: #555; }
img.print-map { display: none; }
/* On paper (A4 portrait): every column on the page, the table's words wrapping
   where they must, each run's map small in its row, the sorting hint left out. */
@media print {
  @page { size: A4 portrait; margin: 12mm 10mm; }
  body { margin: 0; font-size: 8pt; }
  th button::after { content: ""; }
  .sort-hint { display: none; }
  table { width: 100%; }
  th, td { padding: 0.15em 0.3em; white-space: normal; }
  td.source { overflow-wrap: anywhere; }
  td.number { white-space: nowrap; }
  tr { break-inside: avoid; }
  img.print-map { display: block; width: 2.2cm; height: auto; margin-top: 0.2em; border: 1px solid #ccc; }
  section.exercise { break-inside: avoid; }
  section.exercise img { max-width: 12cm; }
}
)";

// Sorts the table of runs by the column whose heading was clicked; a second
// click turns the order round. Numbers sort by their value, words as words.
// The animated overlay's look; printed pages leave it out (the still map is for paper).
const char overlayPlayerStyle[] =
    ".overlay-player svg { width: 100%; max-width: 40em; border: 1px solid #ccc; display: block; }\n"
    ".overlay-controls { margin: 0.3em 0; } .overlay-slider { width: 20em; max-width: 60%; vertical-align: middle; }\n"
    ".overlay-legend { list-style: none; padding: 0; columns: 2; max-width: 40em; }\n"
    ".overlay-legend li { cursor: pointer; } .overlay-legend li.overlay-hidden { opacity: 0.4; "
    "text-decoration: line-through; }\n"
    ".overlay-swatch { display: inline-block; width: 1.5em; height: 0.6em; }\n"
    "@media print { .overlay-player, .overlay-heading { display: none; } }\n";

// Works on the page as it stands when the script runs, so it must come after the table. A cell's
// data-sort wins over its words: "6 min 41 s" sorts as 401. Rows with equal keys keep their
// present order when ascending and are reversed when descending. A heading without a button, such
// as Map, does not sort.
const char sortScript[] = R"((function () {
  var table = document.getElementById("runs");
  var headings = table.tHead.rows[0].cells;
  function key(row, column, numeric) {
    var cell = row.cells[column];
    var text = cell.getAttribute("data-sort");
    if (text === null) text = cell.textContent;
    return numeric ? parseFloat(text) : text.toLowerCase();
  }
  function sortBy(column) {
    var heading = headings[column];
    var numeric = heading.getAttribute("data-type") === "number";
    var ascending = heading.getAttribute("aria-sort") !== "ascending";
    var body = table.tBodies[0];
    var rows = Array.prototype.slice.call(body.rows);
    rows.forEach(function (row, index) { row.originalIndex = index; });
    rows.sort(function (a, b) {
      var x = key(a, column, numeric), y = key(b, column, numeric);
      var order = x < y ? -1 : x > y ? 1 : a.originalIndex - b.originalIndex;
      return ascending ? order : -order;
    });
    rows.forEach(function (row) { body.appendChild(row); });
    for (var i = 0; i < headings.length; ++i) headings[i].removeAttribute("aria-sort");
    heading.setAttribute("aria-sort", ascending ? "ascending" : "descending");
  }
  Array.prototype.forEach.call(headings, function (heading, column) {
    var button = heading.querySelector("button");
    if (button) button.addEventListener("click", function () { sortBy(column); });
  });
})();
)";

// Escapes the text itself, so callers hand over the plain value; text already escaped would show
// its entities on the page.
std::string Cell(const std::string& text) { return "<td>" + MarkupText(text) + "</td>"; }

// The shown text and the sort value are separate, because parseFloat on a time such as "1 h 02 min
// 05 s" would read just the 1.
std::string NumberCell(const std::string& shown, double sortValue) {
  return "<td class=\"number\" data-sort=\"" + DecimalText(sortValue, 3) + "\">" + MarkupText(shown) + "</td>";
}

// The miss as the report printed it; a run without a report has none, and
// sorts after every run that has one.
std::string MissCell(const RunRecord& run) {
  if (EndedWithReport(run.ending)) return NumberCell(ReportedDistanceText(run), run.missDistance);
  // parseFloat reads 1e9 as a thousand million NM, far beyond a flown miss, so these rows come
  // last in ascending order and first when the order is turned round.
  return "<td class=\"number no-report\" data-sort=\"1e9\">none</td>";
}

// The data-type attribute makes the script compare numbers; without it 10 would sort before 9. The
// words go in as they stand, so they must be valid markup already.
std::string SortableHeading(const char* words, bool numeric) {
  return std::string("<th") + (numeric ? " data-type=\"number\"" : "") + "><button type=\"button\">" + words +
         "</button></th>";
}

// Leaves the body open; ClassSiteFiles closes it after its last append.
std::string PageStart(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + MarkupText(title) +
         "</title>\n<style>\n" + pageStyle + "</style>\n</head>\n<body>\n";
}

// Best, median and worst of one exercise's runs, with who flew the best and the worst.
std::string ExerciseSummary(int exercise, const std::vector<const Row*>& rows) {
  std::vector<double> misses;
  const Row* best = nullptr;
  const Row* worst = nullptr;
  for (const Row* row : rows) {
    if (!EndedWithReport(row->run->ending)) continue;  // no miss to rank it by
    misses.push_back(row->run->missDistance);
    // Both comparisons are strict, so on a tie the run that comes first in the rows keeps its
    // place. With a single reported run, best and worst are the same row.
    if (best == nullptr || row->run->missDistance < best->run->missDistance) best = row;
    if (worst == nullptr || row->run->missDistance > worst->run->missDistance) worst = row;
  }
  std::string out = "<table id=\"summary-" + std::to_string(exercise) + "\" class=\"summary\">\n"
                    "<thead><tr><th>Runs</th><th>Best miss</th><th>Median miss</th><th>Worst miss</th></tr>"
                    "</thead>\n<tbody><tr>";
  // Counts the runs without a report as well: four runs of which one has none show 4 here, while
  // the median is taken over three misses.
  out += "<td class=\"number\">" + std::to_string(rows.size()) + "</td>";
  // Without one reported miss there is no row to name, and best and worst must not be dereferenced
  // below.
  if (best == nullptr) {
    out += "<td class=\"best\">none</td><td class=\"median\">none</td><td class=\"worst\">none</td>";
    return out + "</tr></tbody>\n</table>\n";
  }
  out += "<td class=\"best\">" + ReportedDistanceText(*best->run) + " NM, " + MarkupText(best->student) + "</td>";
  out += "<td class=\"median\">" + ReportDistanceText(Median(misses)) + " NM</td>";
  out += "<td class=\"worst\">" + ReportedDistanceText(*worst->run) + " NM, " + MarkupText(worst->student) +
         "</td>";
  return out + "</tr></tbody>\n</table>\n";
}

// The run's number goes with the name because one student may have flown the same exercise more
// than once.
std::string TrackLabel(const Row& row) {
  return row.student + " (run " + std::to_string(row.run->number) + ")";
}

}  // namespace

double Median(std::vector<double> values) {
  // Must come before the sort: a NaN compares false with everything, which breaks the ordering
  // std::sort relies on. The vector is taken by value, so the caller's list keeps its order and
  // its odd values.
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }),
               values.end());
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  // Each value is halved before the addition, so two very large ones cannot overflow to infinity.
  // For 5, 1, 4, 2 the sorted middle pair is 2 and 4, giving 1 + 2 = 3.
  return values[middle - 1] / 2 + values[middle] / 2;
}

std::vector<ExerciseRuns> GroupByExercise(const std::vector<const RunRecord*>& runs) {
  std::vector<ExerciseRuns> groups;
  // Holds positions in groups, not pointers, since the vector may move its elements as it grows.
  std::map<std::string, std::size_t> groupOfKey;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string key = ExerciseKey(*runs[i]);
    auto found = groupOfKey.find(key);
    if (found == groupOfKey.end()) {
      // A group is numbered when its first run turns up, so exercises appear in the order first
      // flown in the list: keys A, B, A give A the runs 0 and 2, and B the run 1. No group is ever
      // empty.
      found = groupOfKey.emplace(key, groups.size()).first;
      groups.push_back({runs[i]->title, {}});
    }
    groups[found->second].runs.push_back(static_cast<int>(i));
  }
  return groups;
}

std::vector<SiteFile> ClassSiteFiles(const std::vector<ReplayedRecording>& recordings) {
  std::vector<SiteFile> files;
  std::vector<Row> rows;
  int refusedCount = 0;
  for (const ReplayedRecording& recording : recordings) {
    // A recording with an error gives no rows even if it holds some runs; it appears only in the
    // table of recordings at the page's end.
    if (!recording.error.empty()) {
      ++refusedCount;
      continue;
    }
    for (const RunRecord& run : recording.runs) {
      Row row;
      row.run = &run;
      row.recording = &recording;
      row.student = run.student.empty() ? "(not named)" : run.student;
      row.dateTime = LocalDateTimeText(recording.date, run.startClock);
      // The leading number counts runs across all recordings, which keeps the names apart when two
      // students share a slug and a run number. The first run of an unnamed student gets
      // "maps/001-not-named-run-1.svg".
      row.map = "maps/" + NumberOfThreeDigits(static_cast<int>(rows.size()) + 1) + "-" + Slug(row.student) +
                "-run-" + std::to_string(run.number) + ".svg";
      rows.push_back(row);
    }
  }

  std::vector<const RunRecord*> runs;
  // Same order and length as rows, so an index from GroupByExercise can be used on rows directly.
  for (const Row& row : rows) runs.push_back(row.run);
  const std::vector<ExerciseRuns> exercises = GroupByExercise(runs);

  for (const Row& row : rows)
    files.push_back({row.map, DebriefMapSvg(*row.run, {row.student, row.dateTime})});

  std::string page = PageStart("Class debrief");
  page += "<h1>Class debrief</h1>\n<p class=\"note\">" + std::to_string(rows.size()) +
          (rows.size() == 1 ? " run" : " runs") + " from " + std::to_string(recordings.size() - refusedCount) +
          (recordings.size() - refusedCount == 1 ? " recording" : " recordings");
  if (refusedCount > 0)
    page += "; " + std::to_string(refusedCount) + (refusedCount == 1 ? " recording" : " recordings") +
            " could not be read (below)";
  page += ".</p>\n";

  page += "<h2>Every run</h2>\n<p class=\"note sort-hint\">Click a column's heading to sort by it; again to turn the "
          "order round.</p>\n<table id=\"runs\">\n<thead><tr>";
  // The script finds a row's cell by the position of the clicked heading, so these headings and
  // the cells appended per row must keep the same order and number.
  page += SortableHeading("Student", false) + SortableHeading("Exercise", false) + SortableHeading("Date", false) +
          SortableHeading("Miss (NM)", true) + SortableHeading("Time flown", true) + SortableHeading("Ended", false) +
          SortableHeading("Heading changes", true) + "<th>Map</th><th>Recording</th>" +
          SortableHeading("Pass", false) + SortableHeading("Score", true);
  page += "</tr></thead>\n<tbody>\n";
  for (const Row& row : rows) {
    // The map's path needs no escaping, as Slug leaves only ASCII letters, digits and hyphens in
    // it.
    page += "<tr>" + Cell(row.student) + Cell(row.run->title) + Cell(row.dateTime) +
            MissCell(*row.run) +
            NumberCell(FlightTimeText(row.run->secondsFlown), row.run->secondsFlown) +
            Cell(RunEndingText(row.run->ending)) +
            NumberCell(std::to_string(row.run->headingChanges), row.run->headingChanges) + "<td><a href=\"" +
            row.map + "\">debrief map<img class=\"print-map\" src=\"" + row.map + "\" alt=\"\"></a></td>" + "<td class=\"source\">" + MarkupText(row.recording->source) + "</td>" + Cell(PassFailText(*row.run)) +
            NumberCell(ScoreText(ScaledScore(*row.run)), ScaledScore(*row.run)) + "</tr>\n";
  }
  page += "</tbody>\n</table>\n";

  for (std::size_t e = 0; e < exercises.size(); ++e) {
    std::vector<const Row*> exerciseRows;
    std::vector<OverlayTrack> tracks;
    for (const int index : exercises[e].runs) {
      // The addresses hold because rows has stopped growing by now.
      exerciseRows.push_back(&rows[index]);
      tracks.push_back({TrackLabel(rows[index]), rows[index].run});
    }
    // Speaks for the whole exercise: the runs of a group agree in each of these values at three
    // decimals. front() is allowed because a group starts with a run in it.
    const RunRecord& first = *exerciseRows.front()->run;
    const std::string heading = "Exercise " + std::to_string(e + 1) + ": " + exercises[e].title;
    const std::string overlay = "maps/exercise-" + std::to_string(e + 1) + ".svg";
    files.push_back({overlay, OverlayMapSvg(heading, tracks)});
    page += "<section class=\"exercise\" id=\"exercise-" + std::to_string(e + 1) + "\">\n<h2>" +
            MarkupText(heading) + "</h2>\n<p>Fix " +
            MarkupText(RadialDmeText(first.scenario.fixRadial, first.scenario.fixDme)) + ", start " +
            MarkupText(RadialDmeText(first.startRadial, first.startDme)) + ", true airspeed " +
            MarkupText(ShortNumberText(first.scenario.trueAirspeed)) + " kt, forecast wind " +
            MarkupText(WindText(first.scenario.forecastWindDirection, first.scenario.forecastWindSpeed)) +
            ", actual wind " +
            MarkupText(WindText(first.scenario.actualWindDirection, first.scenario.actualWindSpeed)) + ".</p>\n";
    page += ExerciseSummary(static_cast<int>(e) + 1, exerciseRows);
    page += "<p><a href=\"" + overlay + "\"><img src=\"" + overlay + "\" alt=\"Overlay map of " +
            MarkupText(heading) + "\"></a></p>\n";
    // The same tracks on one clock, played in the page (the still map above is for printing).
    const std::string id = "exercise-" + std::to_string(e + 1);
    // The page loads the .js form, since a script tag also works when the page is opened straight
    // from a folder, where browsers commonly refuse to fetch a JSON file. The .json is written
    // beside it and not used by the page.
    files.push_back({"maps/" + id + "-tracks.js", OverlayTracksScript(id, tracks)});
    files.push_back({"maps/" + id + "-tracks.json", OverlayTracksJson(id, tracks)});
    // Scripts like these run in page order, so each exercise's tracks are loaded before
    // overlay_player.js, whose tag comes near the end of the body.
    page += "<h3 class=\"overlay-heading\">The class on one clock</h3>\n<div class=\"overlay-player\" id=\"" + id +
            "-player\"></div>\n<script src=\"maps/" + id + "-tracks.js\"></script>\n</section>\n";
  }

  // Collected apart from the page so that the heading and table appear only when there is a
  // recording to list.
  std::string notes;
  for (const ReplayedRecording& recording : recordings) {
    if (!recording.error.empty()) {
      notes += "<tr class=\"refused\">" + Cell(recording.source) + Cell(recording.error) + "</tr>\n";
    } else if (recording.runs.empty()) {
      // A recording that stops early (a page's, downloaded during the session)
      // is no fault: only one without any run is worth a look.
      notes += "<tr class=\"no-runs\">" + Cell(recording.source) +
               Cell(recording.stoppedEarly.empty() ? "no run in this recording"
                                                   : "no run in this recording, which stops before the session's end") +
               "</tr>\n";
    }
  }
  if (!notes.empty())
    page += "<h2>Recordings to look at</h2>\n<table id=\"recordings\">\n<thead><tr><th>Recording</th>"
            "<th>What the replay found</th></tr></thead>\n<tbody>\n" + notes + "</tbody>\n</table>\n";
  page += "<p class=\"note\"><a href=\"results.csv\">results.csv</a>: every run in one file.</p>\n";
  // Placed after the table of runs because the script looks it up by its id as soon as it is read.
  page += std::string("<script>\n") + sortScript + "</script>\n";
  // The player's file and the tag that loads it depend on the same condition, so a page without
  // runs neither writes nor asks for it.
  if (!exercises.empty()) {
    files.push_back({"maps/overlay_player.js", OverlayPlayerScript()});
    page += std::string("<style>\n") + overlayPlayerStyle + "</style>\n<script src=\"maps/overlay_player.js\"></script>\n";
  }
  page += "</body>\n</html>\n";
  std::string csv = ResultsCsvHeader();
  for (const Row& row : rows) csv += ResultsCsvRow(*row.run, row.dateTime, row.run->student);
  // Goes in last, when the page is complete, but at the front of the list, so index.html and
  // results.csv are the first files written.
  files.insert(files.begin(), {{"index.html", page}, {"results.csv", csv}});
  return files;
}

bool WriteSiteFiles(const std::string& folder, const std::vector<SiteFile>& files, std::string& error) {
  // The whole site is built in a folder beside its place and swapped in with
  // one rename: a reader, or a run stopped part-way, sees the old site or the
  // new one, never a new index over old maps.
  StagedFolder site;
  if (!site.Begin(folder, StagedFolder::Placing::Replace, error)) return false;
  // These are the top-level names that ClassSiteFiles produces; a new file or folder at that level
  // must be added here too, so that a later site can replace this one.
  site.AlsoReplaceable({"index.html", "results.csv", "maps"});
  // The first failed write returns before Commit, with the reason in error, so the swap does not
  // take place.
  for (const SiteFile& file : files)
    if (!site.Write(file.name, file.content, error)) return false;
  return site.Commit(error);
}
