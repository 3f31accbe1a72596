// The texts of PrintNumber and of the picture patterns.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/fake_host.h"

namespace {

// One row of the picture tables: `values` are used up from left to right by the fields of
// `pattern`, and `expected` is the whole output, padding blanks included.
struct PictureCase {
  const char* pattern;
  std::vector<FormatValue> values;
  const char* expected;
};

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

// The four PictureTest tables below all run through this body. The pattern is added to the message
// because gtest shows a struct without a printer only as raw bytes.
TEST_P(PictureTest, MakesTheText) {
  const PictureCase& c = GetParam();
  EXPECT_EQ(FormatPicture(c.pattern, c.values), c.expected) << "pattern \"" << c.pattern << "\"";
}

using V = std::vector<FormatValue>;
using S = std::string;

// Rounding comes before alignment: 359.96 through "###.#" becomes "360.0", which just fills the
// five characters. A field with no '#' before the point drops a zero integer part, so 0.25 through
// ".##" is ".25".
INSTANTIATE_TEST_SUITE_P(
    NumberFields, PictureTest,
    ::testing::Values(
        PictureCase{"###", V{7.6}, "  8"},
        PictureCase{"###.#", V{359.96}, "360.0"},
        PictureCase{"###.#", V{0.04}, "  0.0"},
        PictureCase{"###.##", V{0.25}, "  0.25"},
        PictureCase{" #.#", V{1.0}, " 1.0"},
        PictureCase{"#.#", V{9.94}, "9.9"},
        PictureCase{".##", V{0.25}, ".25"},
        PictureCase{"###", V{-5.0}, " -5"},
        PictureCase{"###.#", V{-0.04}, "  0.0"},            // a rounded zero has no sign
        PictureCase{"###", V{2.5}, "  2"},                  // an exact half goes to the even digit
        PictureCase{"###", V{3.5}, "  4"},
        PictureCase{"###", V{0.0}, "  0"},
        PictureCase{"Distance from fix: ###.## miles", V{3.14159}, "Distance from fix:   3.14 miles"},
        PictureCase{"Actual Wind:  ###", V{270.0}, "Actual Wind:  270"},
        PictureCase{"No Wind:      ###", V{0.0}, "No Wind:        0"}));

// The width is checked on the rounded text: 9.96 through "#.#" becomes "10.0", four characters for
// a field of three. NaN is marked even though its three letters would fit "###".
INSTANTIATE_TEST_SUITE_P(
    ValuesThatDoNotFit, PictureTest,
    ::testing::Values(
        PictureCase{"###", V{1234.0}, "%1234"},
        PictureCase{"###", V{-100.0}, "%-100"},           // the sign takes a digit position
        PictureCase{"#.#", V{9.96}, "%10.0"},             // rounding makes it too wide
        PictureCase{" ###", V{std::nan("")}, " %NaN"},
        PictureCase{"###", V{1e30}, "%1000000000000000019884624838656"}));

INSTANTIATE_TEST_SUITE_P(
    StringFields, PictureTest,
    ::testing::Values(
        PictureCase{"\\ \\", V{S("A")}, "A  "},
        PictureCase{"\\ \\", V{S("ABCDE")}, "ABC"},
        PictureCase{"\\ \\", V{S("")}, "   "},
        PictureCase{" \\ \\", V{S("NE")}, " NE "},
        PictureCase{"\\   \\", V{S("Fix")}, "Fix  "},
        PictureCase{"\\\\", V{S("XYZ")}, "XY"},
        PictureCase{"\\ \\/###", V{S("N"), 45.0}, "N  / 45"}));

// A number in a string field goes through NumberText first: 12 becomes " 12 " and is cut to the
// field's three characters.
INSTANTIATE_TEST_SUITE_P(
    OddPatternsAndValues, PictureTest,
    ::testing::Values(
        PictureCase{"no fields here", V{}, "no fields here"},
        PictureCase{"a\\b", V{}, "a\\b"},                   // a lone backslash is a character
        PictureCase{"#% and 100.", V{3.0}, "3% and 100."},  // a point after text is a character
        PictureCase{"[###] [###]", V{1.0}, "[  1] ["},      // the output stops at a field without a value
        PictureCase{"(##)", V{1.0, 2.0}, "( 1)( 2)"},        // more values: the pattern again
        PictureCase{"\\ \\", V{12.0}, " 12"},               // a number in a string field
        PictureCase{"###", V{S("abc")}, "%abc"}));          // a text in a number field

// `expected` holds the leading blank or minus sign and the trailing blank too.
struct NumberCase {
  double value;
  const char* expected;
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, ShortestFormWithBlanks) {
  EXPECT_EQ(NumberText(GetParam().value), GetParam().expected) << GetParam().value;
}

// Eight digits are one too many, so 12345678 turns to an exponent while 1234567 stays whole. 1e39
// is beyond the float range and is formatted as the double it is.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTextTest,
    ::testing::Values(NumberCase{420, " 420 "}, NumberCase{-1.5, "-1.5 "}, NumberCase{0, " 0 "},
                      NumberCase{-0.0, " 0 "}, NumberCase{0.5, " 0.5 "}, NumberCase{-0.25, "-0.25 "},
                      NumberCase{0.1f, " 0.1 "}, NumberCase{1.1f, " 1.1 "}, NumberCase{100.25, " 100.25 "},
                      NumberCase{1.0f / 3.0f, " 0.3333333 "}, NumberCase{2.0f / 3.0f, " 0.6666667 "},
                      NumberCase{1234567, " 1234567 "}, NumberCase{12345678, " 1.234568E+07 "},
                      NumberCase{1e38, " 1E+38 "}, NumberCase{-1e-5, "-1E-05 "}, NumberCase{1e39, " 1E+39 "},
                      NumberCase{std::numeric_limits<double>::infinity(), " Inf "}));

// " 420 " fills columns 10 to 14 and " 12.3" columns 15 to 19, which leaves the cursor at 20.
TEST_F(ConsoleTest, PrintNumberAndPrintFormattedWriteAtTheCursor) {
  MoveCursor(3, 10);
  PrintNumber(420);
  PrintFormatted("###.#", {12.34});
  EXPECT_EQ(RowText(3), std::string(9, ' ') + " 420  12.3");
  EXPECT_EQ(CursorColumn(), 20);
}

}  // namespace
