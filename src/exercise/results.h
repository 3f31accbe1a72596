// The results log: one CSV row per run, for the instructor's spreadsheet and the class debrief.
#pragma once

#include <string>

#include "exercise/run_record.h"

// The column names, one line ending in "\r\n":
// date_time,student,exercise,airspeed_kt,slew,fix,start,forecast_wind,
// actual_wind,initial_heading,course,bars,miss_nm,time_flown_s,ended,track_points,
// pass_nm,pass_fail,score (the last three added after the others, so a reader of
// the older columns still finds its own where they were)
std::string ResultsCsvHeader();

// One run as a CSV line ending in "\r\n" (RFC 4180: a field holding a comma, a
// quote, CR or LF is quoted, its quotes doubled). Points and winds are written
// as "090/30" (direction in three digits as the menu shows it, then the
// distance or speed), headings as three digits, the miss as the report prints
// it (two decimals; empty for a run that ended without a report: "window
// closed", "unfinished"), the time flown in whole seconds. track_points is empty
// while the run's closing view has not been shown (0 in the record). pass_nm
// is the exercise's pass distance and pass_fail "pass" or "fail" by it (both
// empty without one); score is ScaledScore with three decimals.
// dateTime is the session's clock at the run's start: in a headless run the
// virtual clock (--clock plus the script's waits), not the time of day.
std::string ResultsCsvRow(const RunRecord& run, const std::string& dateTime,
                          const std::string& student);

// One field as RFC 4180 writes it: quoted only when it has to be. A text a
// spreadsheet would take for a formula (its first character after any quote
// marks is =, +, -, @, tab or carriage return) is quoted with a quote mark
// put before it, as OWASP advises against CSV injection: '=HYPERLINK(...)
// shows as text. A reader gets the real text back by taking one leading quote
// mark away from a quoted field that starts with quote marks and one of those.
std::string CsvField(const std::string& text);
