// A moment of a session as people write it: the session's date and a clock reading.
#pragma once

#include <string>

// "YYYY-MM-DDTHH:MM:SS" for a clock reading (seconds since the local midnight of
// the session's date, counting on past midnight into the following days).
// Without a valid date it gives the time of day alone, "HH:MM:SS".
std::string LocalDateTimeText(const std::string& sessionDate, double clockSeconds);
