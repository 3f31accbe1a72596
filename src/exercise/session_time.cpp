// Dates and times of a session, for results and recordings.
#include "exercise/session_time.h"

#include <cmath>
#include <cstdio>

namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// The digits are checked before std::stoi, which throws on text that is not a number. The outputs
// are already written when a date such as 2023-02-29 is refused, so a caller must look at the
// result first.
bool ReadDate(const std::string& text, int& year, int& month, int& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  year = std::stoi(text.substr(0, 4));
  month = std::stoi(text.substr(5, 2));
  day = std::stoi(text.substr(8, 2));
  // The month is tested first because DaysIn indexes its table with month - 1.
  return month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(year, month);
}

}  // namespace

std::string LocalDateTimeText(const std::string& sessionDate, double clockSeconds) {
  // Must come before the cast to an integer: a NaN or infinite reading has no integer value.
  if (!std::isfinite(clockSeconds) || clockSeconds < 0) clockSeconds = 0;
  // Days beyond a few years are of no session; they are held there.
  constexpr double longestSpan = 3650.0 * 86400;
  if (clockSeconds > longestSpan) clockSeconds = longestSpan;
  const auto whole = static_cast<long long>(std::floor(clockSeconds));
  long long days = whole / 86400;
  const int ofDay = static_cast<int>(whole % 86400);
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", ofDay / 3600, ofDay / 60 % 60, ofDay % 60);

  int year = 0, month = 0, day = 0;
  if (!ReadDate(sessionDate, year, month, day)) return time;
  // Whole days are walked one at a time, at most 3650: 2023-12-31 with 90061 s leaves one day and
  // 01:01:01, giving 2024-01-01T01:01:01.
  while (days-- > 0) {
    if (++day > DaysIn(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%s", year, month, day, time);
  return text;
}
