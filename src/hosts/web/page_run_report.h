// Each run's figures handed to the page when its report is shown, for the page's LMS reporting.
#pragma once

#include <string>

#include "exercise/run_record.h"
#include "flow/run_watch.h"

// The run as one JSON object: number, title, student, miss_nm (as reported),
// time_flown_s, ended, airspeed_kt, slew, forecast_wind and actual_wind
// ("270/30"), heading_changes, pass_nm (null without one), pass_fail ("" without
// one) and score. Pure: for the tests too.
std::string RunReportJson(const RunRecord& run);

// Hands RunReportJson to Module.zekPage.runReported when a run's report is on
// the screen (once per run).
class PageRunReports : public RunWatcher {
 public:
  void RunReported(const RunRecord& run) override;
};
