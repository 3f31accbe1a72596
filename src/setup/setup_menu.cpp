// The numbered setup menu and the loop that hands each choice to its editor.
#include "setup/setup_menu.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "console/console.h"
#include "console/three_digits.h"
#include "setup/editors.h"
#include "console/rounding.h"

namespace {

// The menu prints the scenario's values, reads a number into its menuChoice and looks that number
// up in a table of editors. The chosen editor changes the scenario directly, so the next pass of
// the loop shows the new values without further bookkeeping. Only 12 and 99 end the loop, and they
// are handled outside the table.
constexpr int menuTextColour = LightGrey;
// Choices are floats compared exactly with the typed number, so 12.5 does not count as 12.
constexpr float runChoice = 12;
constexpr float exitChoice = 99;

void PrintMenuRow(const char* label, const char* pattern, FormatValue value) {
  PrintText(label);
  PrintFormatted(pattern, {std::move(value)});
  NewLine();
}

void PrintMenuNumber(const char* label, const char* pattern, float value) {
  PrintMenuRow(label, pattern, static_cast<double>(value));
}

// The pattern is a blank followed by a text field three characters wide. The value is rounded for
// display only: 5 shows as 005, 359.7 as 360.
void PrintMenuDirection(const char* label, float value) {
  PrintMenuRow(label, " \\ \\", FormatThreeDigits(value));
}

// The editor of each numbered item, with the values it is handed.
struct MenuItem {
  float choice;
  // The lambdas capture nothing and so convert to plain function pointers, which lets the table be
  // constexpr.
  void (*edit)(Scenario&);
};

constexpr MenuItem menuItems[] = {
    {1, [](Scenario& s) { EditTrueAirspeed(s.trueAirspeed, s.actualWindSpeed); }},
    {2, [](Scenario& s) { EditSlewRatio(s.slewRatio); }},
    {3, [](Scenario& s) { EditFixRadial(s.fixRadial); }},
    {4, [](Scenario& s) { EditFixDme(s.fixDme); }},
    {5, [](Scenario& s) {
       EditWindDirection(s.forecastWindDirection, s.actualWindDirection, s.menuWindDirection);
     }},
    {6, [](Scenario& s) {
       EditWindSpeed(s.forecastWindSpeed, s.actualWindSpeed, s.menuWindSpeed, s.trueAirspeed);
     }},
    {7, [](Scenario& s) { EditStartRadial(s.startRadial); }},
    {8, [](Scenario& s) { EditStartDme(s.startDme); }},
    {9, [](Scenario& s) {
       EditInitialHeading(s.startRadial, s.startDme, s.fixRadial, s.fixDme, s.trueAirspeed,
                          s.forecastWindDirection, s.forecastWindSpeed, s.actualWindDirection,
                          s.actualWindSpeed, s.initialHeading);
     }},
    {10, [](Scenario& s) { EditCourseSelect(s.fixRadial, s.courseSelect); }},
    {11, [](Scenario& s) { EditCaptainsBars(s.barsSetting); }},
};

}  // namespace

void ShowSetupMenu(Scenario& s) {
  ClearScreen();
  SetTextColour(menuTextColour);
  PrintMenuNumber("1.  True Airspeed   ", " ###", s.trueAirspeed);
  PrintMenuNumber("2.  Slew Ratio      ", " #.#", s.slewRatio);
  PrintMenuDirection("3.  Fix Radial      ", s.fixRadial);
  PrintMenuNumber("4.  Fix DME         ", " ###", s.fixDme);
  // The wind rows show the menu's own copies, not the forecast or actual wind; the wind editors
  // receive them to keep them up to date.
  PrintMenuDirection("5.  Wind Direction  ", s.menuWindDirection);
  PrintMenuNumber("6.  Wind Speed      ", " ###", s.menuWindSpeed);
  PrintMenuDirection("7.  Initial Radial  ", s.startRadial);
  PrintMenuNumber("8.  Initial DME     ", " ###", s.startDme);
  PrintMenuDirection("9.  Initial Heading ", s.initialHeading);
  PrintMenuDirection("10. Course Select   ", s.courseSelect);
  PrintMenuDirection("11. Captain's Bars  ", s.barsSetting);
  NewLine();
  PrintText("12. Finished with setup           ");
  NewLine();
  PrintText("99. Exit Program");
  NewLine();
  NewLine();
  PrintText("ENTER THE NUMBER OF THE PARAMETER YOU WISH TO CHANGE");
  NewLine();
  s.menuChoice = InputNumber("", QuestionMark::Shown);
}

void RunSetupMenu(Scenario& s) {
  // The test comes before the menu is shown, so a scenario that arrives with menuChoice already at
  // 12 returns without any screen.
  while (s.menuChoice != runChoice) {
    ShowSetupMenu(s);
    if (s.menuChoice == exitChoice) {
      ClearScreen();
      EndProgram();
    }
    // A number without an entry matches nothing and brings the menu back; 12 also passes through
    // here unmatched, and then the loop condition ends it.
    for (const MenuItem& item : menuItems) {
      if (s.menuChoice == item.choice) {
        item.edit(s);
        // This leaves only the search; the outer loop goes on and draws the menu again.
        break;
      }
    }
  }
}
