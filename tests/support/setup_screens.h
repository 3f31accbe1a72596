// What the setup screen tests share: a known exercise, whole rows and scenario comparison.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exercise/scenario.h"
#include "support/headless_session.h"

// An exercise whose values show every kind of menu text: a whole airspeed, a slew
// ratio with its point, directions that need leading zeros or rounding, a short DME.
inline Scenario KnownExercise() {
  Scenario s;
  s.trueAirspeed = 420;
  s.slewRatio = 1;
  s.forecastWindDirection = 250;
  s.actualWindDirection = 262;
  s.menuWindDirection = 250;
  s.forecastWindSpeed = 35;
  s.actualWindSpeed = 38;
  s.menuWindSpeed = 35;
  s.fixRadial = 45;
  s.fixDme = 7;
  s.startRadial = 300;
  s.startDme = 60;
  s.initialHeading = 123.456f;
  s.courseSelect = 359.7f;
  s.barsSetting = 0.4f;
  s.menuChoice = 0;
  return s;
}

// A text as a whole screen row: padded with blanks to 80 characters.
inline std::string WholeRow(std::string_view text) {
  std::string row(text);
  row.resize(80, ' ');
  return row;
}

// The characters actually written in a row, from column first to last (1-based);
// an empty cell shows as '\0', so printed blanks can be told from untouched cells.
inline std::string Cells(const Screen& screen, int row, int first, int last) {
  return std::string(&screen.cells[row - 1][first - 1], last - first + 1);
}

// Every setup value alike, menuChoice aside.
inline void ExpectSameValues(const Scenario& actual, const Scenario& expected) {
  struct Field {
    const char* name;
    float Scenario::*value;
  };
  static constexpr Field fields[] = {
      {"trueAirspeed", &Scenario::trueAirspeed},
      {"slewRatio", &Scenario::slewRatio},
      {"forecastWindDirection", &Scenario::forecastWindDirection},
      {"actualWindDirection", &Scenario::actualWindDirection},
      {"menuWindDirection", &Scenario::menuWindDirection},
      {"forecastWindSpeed", &Scenario::forecastWindSpeed},
      {"actualWindSpeed", &Scenario::actualWindSpeed},
      {"menuWindSpeed", &Scenario::menuWindSpeed},
      {"fixRadial", &Scenario::fixRadial},
      {"fixDme", &Scenario::fixDme},
      {"startRadial", &Scenario::startRadial},
      {"startDme", &Scenario::startDme},
      {"initialHeading", &Scenario::initialHeading},
      {"courseSelect", &Scenario::courseSelect},
      {"barsSetting", &Scenario::barsSetting},
  };
  for (const Field& field : fields) {
    EXPECT_EQ(actual.*field.value, expected.*field.value) << field.name;
  }
}

// One refused answer of an editor: where its message stands and how long it waits.
struct RefusalCase {
  const char* name;
  std::function<void(Scenario&)> edit;
  const char* refusedKeys;
  int messageRow;
  std::vector<const char*> message;  // rows from messageRow on
  double waitSeconds;
  const char* leaveKeys;  // keys that then leave the editor with the values kept
};

// The message shows at once and stays for the whole wait; just after it the
// editor's first screen is back exactly, and the values are as they were.
inline void ExpectRefusal(const RefusalCase& c, const Scenario& start = KnownExercise()) {
  SCOPED_TRACE(c.name);
  constexpr double margin = 0.2;
  Scenario scenario = start;
  HeadlessSession session;
  session.Capture()
      .Type(c.refusedKeys)
      .Capture()
      .Wait(c.waitSeconds - margin)
      .Capture()
      .Wait(2 * margin)
      .Capture()
      .Type(c.leaveKeys);
  ASSERT_TRUE(session.Run([&] { c.edit(scenario); }));
  ASSERT_EQ(session.Snapshots().size(), 4u);
  const Snapshot& first = session.Snapshots()[0];
  const Snapshot& refused = session.Snapshots()[1];
  const Snapshot& late = session.Snapshots()[2];
  const Snapshot& redrawn = session.Snapshots()[3];
  for (std::size_t i = 0; i < c.message.size(); ++i) {
    const int row = c.messageRow + static_cast<int>(i);
    EXPECT_EQ(refused.Row(row), WholeRow(c.message[i])) << "row " << row;
    EXPECT_EQ(late.Row(row), WholeRow(c.message[i])) << "row " << row << " near the end of the wait";
  }
  EXPECT_NEAR(late.clock - refused.clock, c.waitSeconds - margin, 0.01);
  EXPECT_EQ(redrawn.Grid(), first.Grid());
  ExpectSameValues(scenario, start);
}
