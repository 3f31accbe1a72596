// The debrief map of one run: a north-up plan view on an A4 sheet, as SVG text.
#pragma once

#include <string>

#include "exercise/run_record.h"

// Who flew and when, for the sheet's heading; either may be empty.
struct DebriefCaption {
  std::string student;
  std::string dateTime;
};

// The station, the fix with its radial/DME, the start point, the flown track
// with a dot every minute of flight time, the point the end report measured
// from with the distance it printed, a scale bar in NM, a north arrow, the
// forecast and actual winds, the airspeed and slew, the time flown and how the
// run ended. Any record gives a valid file, even one with no path.
std::string DebriefMapSvg(const RunRecord& run, const DebriefCaption& caption);

// Where the end report measured its distance from: the path sample whose range
// to the fix is the reported distance (the latest of equals), or the last one
// when none is. -1 for an empty path.
int ReportedPointIndex(const RunRecord& run);

// A distance as the end report prints it, without its leading blanks ("5.00").
std::string ReportDistanceText(double nm);
// The run's reported distance so ("5.00").
std::string ReportedDistanceText(const RunRecord& run);
