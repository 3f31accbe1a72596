// The course files' figures: the masteryScore a pass distance gives, the unit's address.
#include "course/course_package.h"

#include <gtest/gtest.h>

namespace {

// Checks the figures and names a course file depends on: the mastery score, the unit address and
// the format names. The scores are compared as text, so the number of decimals counts as well:
// 2.555 NM must give "0.7445" and 5 NM "0.5".
TEST(CoursePackage, MasteryScoreIsTheScoreOfAMissOfThePassDistance) {
  const struct {
    std::optional<float> passNm;
    const char* mastery;
  } cases[] = {
      {2.5f, "0.75"}, {2.555f, "0.7445"}, {0.01f, "0.999"}, {9.99f, "0.001"}, {5, "0.5"},
      {10, ""},       // every score would pass, though a miss over 10 NM fails
      {450, ""}, {std::nullopt, ""},
  };
  for (const auto& c : cases) {
    Exercise exercise;
    exercise.passNm = c.passNm;
    EXPECT_EQ(MasteryScoreText(exercise), c.mastery) << (c.passNm ? *c.passNm : -1);
  }
}

TEST(CoursePackage, TheUnitAddressCarriesTheTextPercentEncoded) {
  CourseExercise e;
  // The "+" has to become %2B, because many query parsers read a bare plus as a space; "ü" is two
  // bytes and gives two escapes.
  e.text = "title = \"A & B\"\nfix = \"090/30\"\n# ü+%";
  EXPECT_EQ(UnitUrl(e), "index.html?exercise=title%20%3D%20%22A%20%26%20B%22%0Afix%20%3D%20%22090%2F30%22%0A%23%20%C3%BC%2B%25");
}

TEST(CoursePackage, FormatsByName) {
  // Starts with the other format, so the first check fails if the parser returns true without
  // setting it.
  CourseFormat format = CourseFormat::Scorm12;
  EXPECT_TRUE(ParseCourseFormat("cmi5", format));
  EXPECT_EQ(format, CourseFormat::Cmi5);
  EXPECT_TRUE(ParseCourseFormat("scorm12", format));
  EXPECT_EQ(format, CourseFormat::Scorm12);
  for (const char* bad : {"", "CMI5", "scorm", "scorm2004", "cmi5 "}) EXPECT_FALSE(ParseCourseFormat(bad, format)) << bad;
}

}  // namespace
