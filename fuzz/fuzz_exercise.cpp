// Fuzz target: the exercise reader, fed any text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "exercise/exercise_file.h"
#include "exercise/setup_limits.h"
#include "fuzz_check.h"

namespace {

// Both ends count as inside, so a radial of 0 and one of 360 both pass. NaN and the infinities are
// refused whatever the limits are.
bool Within(float value, float lowest, float highest) {
  return std::isfinite(value) && value >= lowest && value <= highest;
}

}  // namespace

// Reads the input as an exercise under a fixed name and checks whichever outcome follows. A
// refusal must explain itself in one line; an accepted exercise must hold values within the ranges
// below.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Exercise exercise;
  std::string error;
  if (!ReadExercise(text, "fuzz.toml", exercise, error)) {
    // rfind with position 0 looks for the prefix at the very start only, so a message that
    // mentions the name further on fails.
    FuzzCheck(error.rfind("exercise fuzz.toml", 0) == 0, "a refused exercise is named:", error);
    FuzzCheck(!HasControlCharacter(error), "a refused exercise gets a one-line answer:", error);
    return 0;
  }
  // Every value read is one the setup editors could have given.
  FuzzCheck(Within(exercise.trueAirspeed, 60, 999), "the airspeed is 60 to 999 knots");
  FuzzCheck(Within(exercise.slewRatio, 0.1f, 9.9f), "the slew ratio is 0.1 to 9.9");
  FuzzCheck(Within(exercise.fixRadial, 0, 360) && Within(exercise.startRadial, 0, 360),
            "a radial is 0 to 360");
  FuzzCheck(Within(exercise.fixDme, 0, 200) && Within(exercise.startDme, 0, 200), "a DME is 0 to 200");
  // The wind's upper limit is worked out from the airspeed. FuzzCheck aborts on a failure, so here
  // the airspeed is already known to be 60 to 999.
  FuzzCheck(Within(exercise.windDirection, 0, 360) &&
                Within(exercise.windSpeed, 0, ForecastWindLimit(exercise.trueAirspeed)),
            "the forecast wind is within its limits");
  if (exercise.actualWindGiven)
    FuzzCheck(Within(exercise.actualWindDirection, 0, 360) &&
                  Within(exercise.actualWindSpeed, 0, ActualWindLimit(exercise.trueAirspeed)),
              "the actual wind is within its limits");
  FuzzCheck(Within(exercise.initialHeading, 0, 360) && Within(exercise.courseSelect, 0, 360),
            "the heading and course are 0 to 360");
  // The bars may be unset, so they are looked at only when there is a value to dereference.
  if (exercise.barsSetting) FuzzCheck(Within(*exercise.barsSetting, 0, 360), "the bars are 0 to 360");
  FuzzCheck(!HasControlCharacter(exercise.title), "a title is one line:", exercise.title);
  return 0;
}
