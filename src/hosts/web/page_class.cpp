// What the page tells a class server live, through Module["zekPage"].classRun when the page has it.
#include "hosts/web/page_class.h"

#include <emscripten.h>

#include "flight/navigation.h"

namespace {

// state: 1 flying, 2 at the end report, 0 between runs.
EM_JS(void, zek_page_class_run, (int state, int run, double seconds, double range, double x, double y, double fixX,
                                 double fixY, double startX, double startY), {
  var page = Module["zekPage"];
  if (typeof page.classRun === "function")
    page.classRun({ state: state, run: run, t: seconds, range: range, x: x, y: y, fix: [fixX, fixY],
                    start: [startX, startY] });
});

// Before the first path sample the aircraft is reported at the run's start position, with 0
// seconds and a range of 0. In flight (state 1) the time comes from the same sample as the
// position, so the two agree; in the other states it is the run's own secondsFlown.
void Tell(int state, const RunRecord& run) {
  const PlanePoint fix = PlanePosition(run.scenario.fixRadial, run.scenario.fixDme);
  const PlanePoint start = PlanePosition(run.startRadial, run.startDme);
  const PathSample last = run.path.empty() ? PathSample{0, start.x, start.y, 0} : run.path.back();
  const double seconds = state == 1 ? last.secondsFlown : run.secondsFlown;
  zek_page_class_run(state, run.number, seconds, last.rangeToFix, last.x, last.y, fix.x, fix.y, start.x, start.y);
}

}  // namespace

void PageClassWatch::RunStarted(const RunRecord& run) { Tell(1, run); }
void PageClassWatch::RunTicked(const RunRecord& run) { Tell(1, run); }
void PageClassWatch::RunReported(const RunRecord& run) { Tell(2, run); }
// State 0 still carries the run's number and last position, so the page can tell which run has
// ended.
void PageClassWatch::RunEnded(const RunRecord& run) { Tell(0, run); }
