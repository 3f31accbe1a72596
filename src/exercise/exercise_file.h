// Exercise files: a fix-to-fix exercise an instructor writes once and hands to a whole class.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How the initial heading of an exercise is set.
enum class ExerciseHeading {
  Given,  // the number in the file
  ToFix,  // the heading to the fix corrected for the forecast wind, as a briefing gives it
};

// How the course select of an exercise is set.
enum class ExerciseCourse {
  Given,       // the number in the file
  Radial,      // the fix radial
  Reciprocal,  // the fix radial's reciprocal
};

struct Exercise {
  std::string title;   // as the results log names the runs
  std::string notes;   // the instructor's brief ("" none)
  float trueAirspeed = 420;
  float slewRatio = 1;
  float fixRadial = 0;
  float fixDme = 0;
  float startRadial = 0;
  float startDme = 0;
  float windDirection = 0;  // the forecast wind
  float windSpeed = 0;
  bool actualWindGiven = false;  // else the actual wind is drawn from the forecast
  float actualWindDirection = 0;
  float actualWindSpeed = 0;
  std::optional<std::uint32_t> seed;  // fixes every draw of the exercise
  ExerciseHeading headingFrom = ExerciseHeading::ToFix;
  float initialHeading = 0;           // with ExerciseHeading::Given
  ExerciseCourse courseFrom = ExerciseCourse::Radial;
  float courseSelect = 0;             // with ExerciseCourse::Given
  std::optional<float> barsSetting;   // absent: the bars stand on the initial heading
  std::optional<float> passNm;        // a run whose reported miss is at or under it passes (NM)

  bool operator==(const Exercise&) const = default;
};

// The longest exercise text read: a few lines are all an exercise needs.
constexpr std::size_t exerciseSizeLimit = 64 * 1024;

// Reads the TOML text of an exercise named name (the file as given, or "link"
// for the page's address). On success fills exercise and returns true; else
// returns false with one line in error, "exercise NAME line N: ..." naming the
// key, with any input it quotes made printable. Pure: reads only its arguments.
bool ReadExercise(std::string_view toml, const std::string& name, Exercise& exercise,
                  std::string& error);
