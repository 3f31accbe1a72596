// Value entry on the run screen: heading, course, bars, airspeed, slew ratio.
#pragma once

#include <string_view>

void EnterFlightValue(float restoreValue, float& target, std::string_view valueName);
void EnterAirspeed(float& trueAirspeed, float actualWindSpeed);
void EnterSlewRatio(float& slewRatio);
