// The run's figures as JSON, handed to the page.
#include "hosts/web/page_run_report.h"

#include <cmath>
#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// Builds one JSON object by hand from a run's figures and, under Emscripten, passes it to the
// page's JavaScript. RunReportJson sends text through JsonString for quoting and escaping, and
// fractional figures through JsonNumber, which keeps them valid JSON. RunReported is the one step
// that touches the page; in other builds it does nothing.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up pass through unchanged instead of comparing as
  // negative and being escaped.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string JsonNumber(double value, int decimals) {
  // JSON has no spelling for NaN or infinity.
  if (!std::isfinite(value)) return "null";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // Only digits after a point may be trimmed: 2.50 becomes 2.5, but 120 must not become 12.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A small negative such as -0.001 at two decimals prints -0.00 and is trimmed to -0.
  if (s == "-0") s = "0";
  return s;
}

std::string Wind(float direction, float speed) {
  char text[32];
  std::snprintf(text, sizeof text, "%03d/%d", static_cast<int>(std::nearbyint(direction)),
                static_cast<int>(std::nearbyint(speed)));
  return text;
}

#ifdef __EMSCRIPTEN__
EM_JS(void, zek_page_run_reported, (const char* json), {
  if (typeof Module["zekPage"].runReported === "function") Module["zekPage"].runReported(UTF8ToString(json));
});
#endif

}  // namespace

std::string RunReportJson(const RunRecord& run) {
  const Scenario& s = run.scenario;
  std::string json = "{";
  json += "\"number\":" + std::to_string(run.number);
  json += ",\"title\":" + JsonString(run.title);
  json += ",\"miss_nm\":" + JsonNumber(ReportedMiss(run), 2);
  json += ",\"time_flown_s\":" + JsonNumber(std::nearbyint(run.secondsFlown), 0);
  json += ",\"ended\":" + JsonString(RunEndingText(run.ending));
  json += ",\"airspeed_kt\":" + JsonNumber(s.trueAirspeed, 2);
  json += ",\"slew\":" + JsonNumber(s.slewRatio, 2);
  json += ",\"forecast_wind\":" + JsonString(Wind(s.forecastWindDirection, s.forecastWindSpeed));
  json += ",\"actual_wind\":" + JsonString(Wind(s.actualWindDirection, s.actualWindSpeed));
  json += ",\"heading_changes\":" + std::to_string(run.headingChanges);
  // A run without a pass mark gives an unquoted null, distinct from a mark of 0.
  json += ",\"pass_nm\":" + (run.passNm ? JsonNumber(*run.passNm, 4) : std::string("null"));
  json += ",\"pass_fail\":" + JsonString(PassFailText(run));
  json += ",\"score\":" + JsonNumber(ScaledScore(run), 4);
  return json + "}";
}

void PageRunReports::RunReported(const RunRecord& run) {
#ifdef __EMSCRIPTEN__
  // The temporary string outlives the call, and UTF8ToString copies it before the page sees it.
  zek_page_run_reported(RunReportJson(run).c_str());
#else
  (void)run;
#endif
}
