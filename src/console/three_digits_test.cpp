// FormatThreeDigits: rounding halves to even first, then the leading zeros.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/three_digits.h"

namespace {

// Runs FormatThreeDigits over tables of values and expected texts, first for directions and then
// for values beyond them. EXPECT_EQ compares the returned string with the table's characters, not
// with a pointer.
struct ThreeDigitsCase {
  float value;
  const char* text;
};

TEST(FormatThreeDigits, RoundsHalvesToEvenThenPadsToThreeDigits) {
  // Ties go to the even neighbour: 1.5 and 2.5 both give 2, and 100.5 gives 100. Rounding comes
  // before padding, so 9.5 becomes "010" with one zero.
  const ThreeDigitsCase cases[] = {
      {0, "000"},     {0.4f, "000"},  {0.5f, "000"},   {1.5f, "002"},   {2.5f, "002"},
      {7, "007"},     {9.5f, "010"},  {45, "045"},     {99.5f, "100"},  {100.5f, "100"},
      {123.456f, "123"}, {270, "270"}, {359.5f, "360"}, {359.6f, "360"}, {359.7f, "360"},
      {360, "360"},   {998.5f, "998"}, {999.4f, "999"},
  };
  for (const ThreeDigitsCase& c : cases) {
    EXPECT_EQ(FormatThreeDigits(c.value), c.text) << "value " << c.value;
  }
}

// Values no caller passes still give a readable text and never crash.
TEST(FormatThreeDigits, ValuesOutsideTheDirectionsStayReadable) {
  // -0.4 rounds to a negative zero, which is not below zero, so no minus sign appears.
  const ThreeDigitsCase cases[] = {
      {-0.4f, "000"}, {-5, "-005"}, {-45, "-045"}, {-270, "-270"},
      {999.5f, "1000"}, {12345, "12345"},
  };
  for (const ThreeDigitsCase& c : cases) {
    EXPECT_EQ(FormatThreeDigits(c.value), c.text) << "value " << c.value;
  }
  EXPECT_EQ(FormatThreeDigits(std::numeric_limits<float>::quiet_NaN()), "???");
  EXPECT_EQ(FormatThreeDigits(std::numeric_limits<float>::infinity()), "???");
  EXPECT_EQ(FormatThreeDigits(-std::numeric_limits<float>::infinity()), "???");
  // The largest float is about 3.4e38, which has 39 digits before the point; it takes the branch
  // for values of 2^53 and more.
  EXPECT_EQ(FormatThreeDigits(std::numeric_limits<float>::max()).size(), 39u);
}

}  // namespace
