// The page's recording and debrief maps: lines of the session's recording and each run's map handed to web/page.js.
#pragma once

#include <string>
#include <string_view>

#include "flow/run_watch.h"
#include "recording/recording_format.h"

// The name in the page's student field when the session starts ("" when empty).
std::string PageStudentName();

// Hands one whole line of the session's recording to the page, which keeps
// them all for its "Download recording" link.
void PageRecordLine(void* context, std::string_view line);

// Offers each run's debrief map on the page once the run is complete.
class PageDebriefMaps : public RunWatcher {
 public:
  void RunEnded(const RunRecord& run) override;
};
