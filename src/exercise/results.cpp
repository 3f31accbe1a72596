// The results log's CSV lines.
#include "exercise/results.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// A value with at most two decimals and no trailing zeros: 420, 2.5, 12.25.
std::string Number(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// A direction as the menu and the instrument show it: rounded, three digits
// (halves to even, as the correctly rounded conversion gives). A value the
// menu cannot show (the quick start stores answers as typed) is written as a number.
std::string Direction(double value) {
  if (!std::isfinite(value)) return Number(value);
  const double rounded = std::nearbyint(value);
  if (rounded < 0 || rounded > 999) return Number(value);
  char text[16];
  std::snprintf(text, sizeof text, "%03d", static_cast<int>(rounded));
  return text;
}

// "090/30": a radial and DME, or a wind's direction and speed.
std::string DirectionAnd(double direction, double amount) {
  return Direction(direction) + "/" + Number(amount);
}

std::string TwoDecimals(double value) {
  if (!std::isfinite(value)) return Number(value);
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  if (s == "-0.00") s = "0.00";
  return s;
}

// A distance as the instructor wrote it, to the float's six figures: 2.5, 2.555.
std::string Distance(float value) {
  if (!std::isfinite(value)) return Number(value);
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
  return text;
}

// Flight time to the nearest whole second.
std::string WholeSeconds(double seconds) {
  if (!std::isfinite(seconds)) return Number(seconds);
  return Number(std::nearbyint(seconds));
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvField(fields[i]);
  }
  return line + "\r\n";
}

}  // namespace

namespace {

// A spreadsheet takes a cell that starts with one of these for a formula (a
// tab or carriage return can hide such a start). A leading quote mark is
// stripped by the reader that undoes the neutralising, so a text that starts
// with quote marks before one of these is marked too.
bool StartsLikeAFormula(const std::string& text) {
  const std::size_t first = text.find_first_not_of('\'');
  return first != std::string::npos && std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
}

}  // namespace

std::string CsvField(const std::string& text) {
  const bool formula = StartsLikeAFormula(text);
  if (!formula && text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = formula ? "\"'" : "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string ResultsCsvHeader() {
  return CsvLine({"date_time", "student", "exercise", "airspeed_kt", "slew", "fix", "start",
                  "forecast_wind", "actual_wind", "initial_heading", "course", "bars", "miss_nm",
                  "time_flown_s", "ended", "track_points", "pass_nm", "pass_fail", "score"});
}

std::string ResultsCsvRow(const RunRecord& run, const std::string& dateTime,
                          const std::string& student) {
  const Scenario& s = run.scenario;
  return CsvLine({dateTime, student, run.title, Number(s.trueAirspeed), Number(s.slewRatio),
                  DirectionAnd(s.fixRadial, s.fixDme), DirectionAnd(run.startRadial, run.startDme),
                  DirectionAnd(s.forecastWindDirection, s.forecastWindSpeed),
                  DirectionAnd(s.actualWindDirection, s.actualWindSpeed),
                  Direction(run.initialHeading), Direction(run.initialCourse),
                  Direction(run.initialBars),
                  EndedWithReport(run.ending) ? TwoDecimals(run.missDistance) : std::string(),
                  WholeSeconds(run.secondsFlown), RunEndingText(run.ending),
                  run.trackPoints > 0 ? std::to_string(run.trackPoints) : "",
                  run.passNm ? Distance(*run.passNm) : "", PassFailText(run), ScoreText(ScaledScore(run))});
}
