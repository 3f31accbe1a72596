// One editor per setup value.
#pragma once

// Each editor takes the setup values it works on by reference and leaves its result in the
// caller's variables, returning nothing. Where a setting is derived from others, as the initial
// heading is from positions, airspeed and winds, those come in as further references.
void EditTrueAirspeed(float& trueAirspeed, float& actualWindSpeed);
void EditSlewRatio(float& slewRatio);
void EditFixRadial(float& fixRadial);
void EditFixDme(float& fixDme);
void EditStartRadial(float& startRadial);
void EditStartDme(float& startDme);
void EditWindDirection(float& forecastWindDirection, float& actualWindDirection,
                       float& menuWindDirection);
void EditWindSpeed(float& forecastWindSpeed, float& actualWindSpeed, float& menuWindSpeed,
                   float& trueAirspeed);
void EditInitialHeading(float& startRadial, float& startDme, float& fixRadial, float& fixDme,
                        float& trueAirspeed, float& forecastWindDirection,
                        float& forecastWindSpeed, float& actualWindDirection,
                        float& actualWindSpeed, float& initialHeading);
void EditCourseSelect(float& fixRadial, float& courseSelect);
void EditCaptainsBars(float& barsSetting);
