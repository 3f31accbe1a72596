// The three-digit entry field shared by the setup editors.
#pragma once

struct DigitFieldResult {
  float fieldValue = 0;
  bool leftWithEscape = false;
};

DigitFieldResult ReadDigitField(int echoRow, int echoColumn, float oldValue);
