// Value entry on the run screen: heading, course, bars, airspeed, slew ratio.
#pragma once

#include <string_view>

// restoreValue is the last-drawn twin of target, read when ESC is pressed: a tick
// during the entry may have drawn a value typed just before.
void EnterFlightValue(const float& restoreValue, float& target, std::string_view valueName);
void EnterAirspeed(float& trueAirspeed, float actualWindSpeed);
void EnterSlewRatio(float& slewRatio);
