// The page's recording and debrief maps, through Module["zekPage"].
#include "hosts/web/page_recording.h"

#include <emscripten.h>

#include <vector>

#include "console/shown_text.h"
#include "debrief/debrief_map.h"
#include "exercise/session_inputs.h"
#include "exercise/session_time.h"

namespace {

EM_JS(int, zek_page_student_length, (), { return lengthBytesUTF8(Module["zekPage"].studentName()); });

EM_JS(void, zek_page_student_copy, (char* buffer, int size), {
  stringToUTF8(Module["zekPage"].studentName(), buffer, size);
});

EM_JS(void, zek_page_student_refused, (const char* reason), {
  Module["zekPage"].studentRefused(UTF8ToString(reason));
});

// Recording lines are ASCII: every other byte is written as an escape. A line
// may be long (an exercise's text of 64 KB is some 150 000 characters once
// escaped): it is turned into a string in pieces, as one call with that many
// arguments is beyond what a browser takes.
EM_JS(void, zek_page_record_line, (const char* line, int size), {
  var text = "";
  for (var at = line; at < line + size; at += 8192)
    text += String.fromCharCode.apply(null, HEAPU8.subarray(at, Math.min(at + 8192, line + size)));
  Module["zekPage"].recordLine(text);
});

EM_JS(void, zek_page_debrief_map, (int run, const char* svg), {
  Module["zekPage"].debriefMap(run, UTF8ToString(svg));
});

}  // namespace

std::string PageStudentName() {
  const int size = zek_page_student_length();
  if (size <= 0) return "";
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
  zek_page_student_copy(buffer.data(), size + 1);
  std::string name(buffer.data(), static_cast<std::size_t>(size));
  // A name the command line would refuse (control characters, bidirectional
  // controls, too long) is not taken: the session keeps the name it had, and
  // the page says why beside the field ("" once a name is taken again).
  const std::string problem = NameProblem(name, longestStudentName);
  static std::string shownProblem;
  if (problem != shownProblem) {
    shownProblem = problem;
    zek_page_student_refused(problem.empty() ? "" : ("Name not taken: it " + problem).c_str());
  }
  return problem.empty() ? name : Session().student;
}

void PageRecordLine(void*, std::string_view line) {
  zek_page_record_line(line.data(), static_cast<int>(line.size()));
}

void PageDebriefMaps::RunEnded(const RunRecord& run) {
  const DebriefCaption caption{Session().student, LocalDateTimeText(Session().date, run.startClock)};
  zek_page_debrief_map(run.number, DebriefMapSvg(run, caption).c_str());
}
