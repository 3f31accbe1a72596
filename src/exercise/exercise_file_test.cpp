// The exercise reader over good and bad files: every key, its limits, and text that is no exercise.
#include "exercise/exercise_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const crosswind =
    "title = \"Fix to fix in a crosswind\"\n"
    "notes = \"Brief: hold the 090 radial.\\nThen turn.\"\n"
    "airspeed = 420        # knots\n"
    "slew = 1.5\n"
    "fix = \"090/30\"\n"
    "start = \"180/60\"\n"
    "wind = \"270/30\"\n"
    "actual_wind = \"255/38\"\n"
    "seed = 1234\n"
    "heading = 360\n"
    "course = \"090\"\n"
    "bars = \"000\"\n";

// The values in the long text differ from the Exercise defaults wherever a default could hide an
// unread key, apart from the airspeed of 420. A heading of 360 must stay 360 and not wrap to 0.
// The key pass_nm is not in this text and has its own test below.
TEST(ExerciseFile, ReadsEveryKey) {
  Exercise e;
  std::string error;
  // ASSERT and not EXPECT: after a failed read the field checks below would only add noise.
  ASSERT_TRUE(ReadExercise(crosswind, "crosswind.toml", e, error)) << error;
  Exercise accented;
  ASSERT_TRUE(ReadExercise("title = \"Übung à 090\"\nfix = \"090/30\"\nstart = \"180/60\"\n", "u.toml", accented, error)) << error;
  EXPECT_EQ(accented.title, "Übung à 090");
  EXPECT_EQ(e.title, "Fix to fix in a crosswind");
  EXPECT_EQ(e.notes, "Brief: hold the 090 radial.\nThen turn.");
  EXPECT_EQ(e.trueAirspeed, 420);
  // 1.5 is exact in binary, so a float read from it can be compared with plain equality.
  EXPECT_EQ(e.slewRatio, 1.5f);
  EXPECT_EQ(e.fixRadial, 90);
  EXPECT_EQ(e.fixDme, 30);
  EXPECT_EQ(e.startRadial, 180);
  EXPECT_EQ(e.startDme, 60);
  EXPECT_EQ(e.windDirection, 270);
  EXPECT_EQ(e.windSpeed, 30);
  EXPECT_TRUE(e.actualWindGiven);
  EXPECT_EQ(e.actualWindDirection, 255);
  EXPECT_EQ(e.actualWindSpeed, 38);
  // The ASSERT stops the test before the next line dereferences an empty optional, which would be
  // undefined behaviour.
  ASSERT_TRUE(e.seed.has_value());
  EXPECT_EQ(*e.seed, 1234u);
  EXPECT_EQ(e.headingFrom, ExerciseHeading::Given);
  EXPECT_EQ(e.initialHeading, 360);
  EXPECT_EQ(e.courseFrom, ExerciseCourse::Given);
  EXPECT_EQ(e.courseSelect, 90);
  ASSERT_TRUE(e.barsSetting.has_value());
  EXPECT_EQ(*e.barsSetting, 0);
}

// The three distances are exact in a float, so no tolerance is needed. The row with 3 shows that a
// TOML integer is taken as well as a decimal number.
TEST(ExerciseFile, ThePassDistanceIsReadAsWritten) {
  const struct {
    const char* line;
    float nm;
  } cases[] = {{"pass_nm = 2.5", 2.5f}, {"pass_nm = 3", 3.0f}, {"pass_nm = 0.25", 0.25f}};
  for (const auto& c : cases) {
    Exercise e;
    std::string error;
    const std::string text = std::string("fix = \"090/30\"\nstart = \"180/60\"\n") + c.line + "\n";
    ASSERT_TRUE(ReadExercise(text, "x", e, error)) << c.line << ": " << error;
    ASSERT_TRUE(e.passNm.has_value()) << c.line;
    EXPECT_EQ(*e.passNm, c.nm) << c.line;
  }
}

TEST(ExerciseFile, WhatIsLeftOutAndTheWordsOfTheEditors) {
  Exercise e;
  std::string error;
  // The lines end in CR LF, as Windows editors write them, and the CR must not end up in a value
  // or make the text invalid. With no title given, the reader builds one from the fix and start,
  // keeping the leading zero: 045/20 and 300/100 give "fix 045/20 from 300/100".
  ASSERT_TRUE(ReadExercise("fix = \"045/20\"\r\nstart = \"300/100\"\r\n", "short.toml", e, error)) << error;
  EXPECT_EQ(e.title, "fix 045/20 from 300/100");
  EXPECT_EQ(e.notes, "");
  EXPECT_EQ(e.trueAirspeed, 420);
  EXPECT_EQ(e.slewRatio, 1);
  EXPECT_EQ(e.windSpeed, 0);
  EXPECT_FALSE(e.actualWindGiven);
  EXPECT_FALSE(e.seed.has_value());
  EXPECT_EQ(e.headingFrom, ExerciseHeading::ToFix);
  EXPECT_EQ(e.courseFrom, ExerciseCourse::Radial);
  EXPECT_FALSE(e.barsSetting.has_value());
  EXPECT_FALSE(e.passNm.has_value());

  struct Case {
    const char* line;
    ExerciseHeading heading;
    ExerciseCourse course;
  };
  // A quoted number counts as a number, so "090" gives Given, while a word selects one of the
  // other sources. For the course, "fix" and "radial" mean the same. The row course = 0 shows that
  // zero is a real setting: code has to look at courseFrom, not at whether courseSelect is
  // nonzero, to learn if a course was given.
  const Case cases[] = {
      {"heading = \"fix\"", ExerciseHeading::ToFix, ExerciseCourse::Radial},
      {"heading = \"090\"", ExerciseHeading::Given, ExerciseCourse::Radial},
      {"course = \"radial\"", ExerciseHeading::ToFix, ExerciseCourse::Radial},
      {"course = \"fix\"", ExerciseHeading::ToFix, ExerciseCourse::Radial},
      {"course = \"reciprocal\"", ExerciseHeading::ToFix, ExerciseCourse::Reciprocal},
      {"course = 0", ExerciseHeading::ToFix, ExerciseCourse::Given},
  };
  for (const Case& c : cases) {
    Exercise read;
    const std::string text = std::string("fix = \"090/30\"\nstart = \"180/60\"\n") + c.line + "\n";
    ASSERT_TRUE(ReadExercise(text, "x", read, error)) << c.line << ": " << error;
    EXPECT_EQ(read.headingFrom, c.heading) << c.line;
    EXPECT_EQ(read.courseFrom, c.course) << c.line;
  }
}

// The edges the setup editors accept are accepted here.
TEST(ExerciseFile, TheEditorsLimitsThemselvesAreAccepted) {
  // The forecast wind may reach 75 % of the airspeed but no more than 300 knots: 60 gives 45,
  // while 999 would give 749 and is held to 300. The actual wind has a looser limit, so 59 passes
  // at an airspeed of 60. The largest seed, 4294967295, is the largest value of the 32-bit field.
  const char* lines[] = {
      "airspeed = 60\nwind = \"000/45\"",   // 75 % of 60
      "airspeed = 999\nwind = \"360/300\"",
      "airspeed = 60\nactual_wind = \"000/59\"",  // below the airspeed
      "airspeed = 420\nactual_wind = \"000/300\"",
      "slew = 0.1", "slew = 9.9", "slew = 2",
      "heading = 0", "heading = 360", "course = 360", "bars = 360", "bars = 0",
      "seed = 0", "seed = 4294967295",
      "pass_nm = 0.01", "pass_nm = 999.99", "pass_nm = 3",
  };
  for (const char* line : lines) {
    Exercise e;
    std::string error;
    // The fix and start lie on edges too: radials 360 and 000 are both accepted, as are distances
    // of 200 and 0.
    const std::string text = std::string("fix = \"360/200\"\nstart = \"000/0\"\n") + line + "\n";
    EXPECT_TRUE(ReadExercise(text, "edge.toml", e, error)) << line << ": " << error;
  }
}

// Covers wrong types, values out of range, bad formats, unknown or repeated keys and broken TOML.
// A wrong type is answered with "must be", a wrong value with the value quoted as it was read.
TEST(ExerciseFile, BadFilesAreRefusedNamingTheLineAndTheKey) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Because fix is already given here, the row fix = "361/30" is refused as a repeated key and its
  // radial is never the reason.
  const std::string base = "fix = \"090/30\"\nstart = \"180/60\"\n";  // lines 1 and 2
  // Some rows pin down how the checks are made. As a float, 9.9000001 rounds to the same value as
  // 9.9, so the slew range must be checked before narrowing. The wind limit uses the file's
  // airspeed even when that comes on a later line: 270/76 at 100 knots exceeds 75 in either order,
  // and the error names the wind's line. U+009B is a control character that TOML itself allows in
  // a text, so the reader must refuse it and quote its two bytes as \xC2\x9B.
  const Case cases[] = {
      {"airspeed = 59", "line 3: airspeed = 59: the true airspeed is 60 to 999 knots"},
      {"airspeed = 1000", "line 3: airspeed = 1000: the true airspeed"},
      {"airspeed = 420.5", "line 3: airspeed must be a whole number of knots, 60 to 999, not a decimal number"},
      {"airspeed = \"420\"", "line 3: airspeed must be a whole number of knots, 60 to 999, not a text"},
      {"slew = 0.05", "line 3: slew = 0.05: the slew ratio is 0.1 to 9.9"},
      {"slew = 10", "line 3: slew = 10: the slew ratio is 0.1 to 9.9"},
      {"slew = 9.9000001", "line 3: slew = 9.9000001: the slew ratio is 0.1 to 9.9"},
      {"slew = 0.0999999", "line 3: slew = 0.0999999: the slew ratio is 0.1 to 9.9"},
      {"slew = nan", "line 3: slew = nan: the slew ratio"},
      {"slew = true", "line 3: slew must be a number, 0.1 to 9.9, not true or false"},
      {"fix = \"361/30\"", "line 3: the key 'fix' is given twice"},
      {"wind = \"361/10\"", "line 3: wind = \"361/10\": a wind direction is 0 to 360"},
      {"wind = \"270/3160\"", "line 3: wind = \"270/3160\": write it as \"270/30\""},
      {"wind = \"270/301\"", "line 3: wind = \"270/301\": a forecast wind speed is at most 300 knots at an airspeed of 420 knots"},
      {"airspeed = 100\nwind = \"270/76\"", "line 4: wind = \"270/76\": a forecast wind speed is at most 75 knots"},
      {"wind = \"270/76\"\nairspeed = 100", "line 3: wind = \"270/76\": a forecast wind speed is at most 75 knots"},
      {"airspeed = 100\nactual_wind = \"270/100\"", "line 4: actual_wind = \"270/100\": an actual wind speed is at most 99 knots"},
      {"wind = 270", "line 3: wind must be a text such as \"270/30\", not a whole number"},
      {"wind = \"270 / 30\"", "line 3: wind = \"270 / 30\": write it as"},
      {"wind = \"-10/30\"", "line 3: wind = \"-10/30\": write it as"},
      {"heading = 361", "line 3: heading = 361: expected a heading 0 to 360"},
      {"heading = -1", "line 3: heading = -1: expected a heading"},
      {"heading = \"north\"", "line 3: heading = \"north\": expected a heading 0 to 360 (such as 360 or \"090\") or \"fix\""},
      {"heading = 90.5", "line 3: heading must be a heading 0 to 360"},
      {"course = \"backwards\"", "line 3: course = \"backwards\": expected a course 0 to 360"},
      {"course = 400", "line 3: course = 400: expected a course"},
      {"bars = \"0900\"", "line 3: bars = \"0900\": expected the captain's bars heading"},
      {"bars = 361", "line 3: bars = 361"},
      {"seed = -1", "line 3: seed = -1: a seed is 0 to 4294967295"},
      {"seed = 4294967296", "line 3: seed = 4294967296: a seed is 0 to 4294967295"},
      {"seed = \"1234\"", "line 3: seed must be a whole number, 0 to 4294967295, not a text"},
      {"title = \"\"", "line 3: title = \"\": the title is empty"},
      {"title = \"two\\nlines\"", "line 3: title = \"two\\nlines\": a title is one line"},
      {"title = 7", "line 3: title must be a text in quotes, not a whole number"},
      {"notes = \"bell\\u0007\"", "line 3: notes = \"bell\\x07\": notes may hold line breaks and tabs"},
      {"notes = \"csi\u009b2J\"", "line 3: notes = \"csi\\xC2\\x9B2J\": notes may hold line breaks and tabs"},
      {"title = \"csi\u009b2J\"", "line 3: title = \"csi\\xC2\\x9B2J\": a title is one line"},
      {"colour = \"red\"", "line 3: unknown key 'colour' (the keys are title, notes"},
      {"pass_nm = 0", "line 3: pass_nm = 0: the pass distance is above 0 and at most 999.99 nautical miles"},
      {"pass_nm = -2.5", "line 3: pass_nm = -2.5: the pass distance is above 0"},
      {"pass_nm = 1000", "line 3: pass_nm = 1000: the pass distance is above 0 and at most 999.99"},
      {"pass_nm = nan", "line 3: pass_nm = nan: the pass distance"},
      {"pass_nm = inf", "line 3: pass_nm = inf: the pass distance"},
      {"pass_nm = \"2.5\"", "line 3: pass_nm must be a number of nautical miles above 0 (such as 2.5), not a text"},
      {"pass_nm = true", "line 3: pass_nm must be a number of nautical miles above 0 (such as 2.5), not true or false"},
      {"[fix2]\nradial = 90", "line 3: unknown key 'fix2'"},
      {"heading = [1, 2]", "line 3: heading must be a heading 0 to 360 (such as 360 or \"090\") or \"fix\", not a list"},
      {"airspeed = 420\nairspeed = 300", "line 4: the key 'airspeed' is given twice"},
      {"airspeed = ", "line 3: not TOML (key-value pair: expected value"},
      {"heading = 090", "line 3: not TOML (decimal integer: leading zeroes are prohibited; write such a value in quotes, as \"090\")"},
      {"this is not toml", "line 3: not TOML"},
      // Numbers below a double's normal range: refused alike by every build's library.
      {"slew = 5e-324", "line 3: not TOML (floating-point: '5e-324' could not be interpreted as a value)"},
      {"slew = 1e-400", "line 3: not TOML (floating-point: '1e-400' could not be interpreted as a value)"},
      {"slew = [0.000_000_1e-310]", "line 3: not TOML (floating-point: '0.000_000_1e-310' could not be interpreted"},
  };
  for (const Case& c : cases) {
    Exercise e;
    // A marker value: if the reader wrote into the caller's exercise before finding the fault, the
    // check at the end of the loop would see it gone.
    e.title = "untouched";
    std::string error;
    EXPECT_FALSE(ReadExercise(base + c.text + "\n", "bad.toml", e, error)) << c.text;
    const std::string expected = std::string("exercise bad.toml ") + c.error;
    // Cutting the message to the expected length lets a row give only its beginning. A message
    // that is too short comes back whole and simply fails the comparison.
    EXPECT_EQ(error.substr(0, expected.size()), expected) << c.text;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.text;
    EXPECT_EQ(e.title, "untouched") << "a refused file changes nothing: " << c.text;
  }
}

TEST(ExerciseFile, DeepKeysAndNestingAreRefusedBeforeTheParserRecursesIntoThem) {
  // 8000 parts or levels overflowed the parser's stack.
  std::string dotted = "x";
  // One x and 7999 more make 8000 parts in about 16 KB, well under the 64 KB limit, so it is the
  // depth and not the size that gets the text refused.
  for (int i = 0; i < 7999; ++i) dotted += ".x";
  const std::string base = "fix = \"090/30\"\nstart = \"180/60\"\n";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {dotted + " = 1", "line 3: a key of more than 8 dotted parts"},
      {"[" + dotted + "]", "line 3: a key of more than 8 dotted parts"},
      {"[[" + dotted + "]]", "line 3: a key of more than 8 dotted parts"},
      {"t = { " + dotted + " = 1 }", "line 3: a key of more than 8 dotted parts"},
      {"t = { a = 1, " + dotted + " = 1 }", "line 3: a key of more than 8 dotted parts"},
      {"a = " + std::string(8000, '[') + std::string(8000, ']'), "line 3: values nested more than 8 deep"},
      {"a = [\n" + std::string(8000, '['), "line 4: values nested more than 8 deep"},
  };
  for (const Case& c : cases) {
    Exercise e;
    std::string error;
    EXPECT_FALSE(ReadExercise(base + c.text + "\n", "deep.toml", e, error)) << c.text.substr(0, 20);
    // rfind with position 0 can match only at the start, so this is a starts-with test. The output
    // is cut to 200 characters because these texts are very long.
    EXPECT_EQ(error.rfind("exercise deep.toml " + c.error, 0), 0u) << error.substr(0, 200);
  }
  // What only looks like it, inside texts and comments, is read as usual.
  const std::string fine = base + "title = \"a.b.c.d.e.f.g.h.i.j = [[[[[[[[[[\"\n" +
                           "notes = \"\"\"\n" + dotted.substr(0, 99) + " = 1\n[" + dotted.substr(0, 99) +
                           "]\n\"\"\"\n# " + dotted + " = 1\n" + "seed = 1 # [[[[[[[[[[[[\n";
  // The first 99 characters of the long key are 50 parts, ending on an x and not on a dot. In the
  // multi-line notes they look like a key and a table header, so a depth check that went line by
  // line without tracking quotes would refuse this text.
  Exercise e;
  std::string error;
  EXPECT_TRUE(ReadExercise(fine, "fine.toml", e, error)) << error.substr(0, 200);
  EXPECT_EQ(e.title, "a.b.c.d.e.f.g.h.i.j = [[[[[[[[[[");
}

TEST(ExerciseFile, TextThatIsNoExerciseIsRefused) {
  struct Case {
    std::string text;
    const char* error;
  };
  // Faults of the whole text carry no line number. The zero-byte row gives its length, 10, because
  // a std::string made from a plain literal would stop at the zero. The row with \xff, a byte that
  // UTF-8 never uses, has no fix either, yet is reported as not TOML: parsing comes before the
  // search for missing keys.
  const Case cases[] = {
      {"", "exercise f.toml: no fix = \"RRR/DDD\" (the fix's radial and DME)"},
      {"fix = \"090/30\"", "exercise f.toml: no start = \"RRR/DDD\" (the starting point's radial and DME)"},
      {"\x89PNG\r\n\x1a\n", "exercise f.toml line 1: not TOML"},
      {std::string("fix = \"0\0\"", 10), "exercise f.toml: not TOML (a text file holds no zero bytes)"},
      {"title = \"\xff\"", "exercise f.toml line 1: not TOML"},
      {std::string(70000, '#'), "exercise f.toml: larger than 64 KB"},
  };
  for (const Case& c : cases) {
    Exercise e;
    std::string error;
    EXPECT_FALSE(ReadExercise(c.text, "f.toml", e, error));
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
    // Both CR and LF are looked for, since the PNG signature in the table holds both and neither
    // may reach the message raw.
    EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << error;
  }
}

TEST(ExerciseFile, TheNameIsQuotedPrintably) {
  Exercise e;
  std::string error;
  // The line break in the name must come out as a backslash and an n, keeping the error on one
  // line. The text also lacks fix and start, so this shows that a bad value is reported ahead of
  // missing keys.
  EXPECT_FALSE(ReadExercise("airspeed = 1", "odd\nname.toml", e, error));
  EXPECT_EQ(error.rfind("exercise odd\\nname.toml line 1: airspeed = 1", 0), 0u) << error;
}

}  // namespace

// Characters beyond ASCII that the TOML library cannot ask about safely (it
// reaches a point it marks unreachable) are read as any others: kept in texts,
// refused outside them with the library's own message naming the character.
TEST(ExerciseFile, CharactersBeyondAsciiAreReadAndQuotedAsWritten) {
  const std::string place = "fix = \"090/30\"\nstart = \"180/60\"\n";
  struct Case {
    std::string text;
    const char* title;  // the title read; nullptr when refused
    const char* error;  // the start of the message when refused
  };
  // The characters are spelt as UTF-8 bytes, so the rows do not depend on how the source file is
  // encoded. An accented letter in a bare key is a TOML error, whereas in a quoted key it parses
  // and is then refused as unknown. The last row is valid UTF-8 for U+F0001, in a private use
  // area, and is refused even inside a text.
  const Case cases[] = {
      {place + "title = \"\xc3\x89t\xc3\xa9 \xc8\xbe \xe3\x80\x81\" # \xc3\xa9t\xc3\xa9\n",
       "\xc3\x89t\xc3\xa9 \xc8\xbe \xe3\x80\x81", nullptr},
      {place + "title = '\xcc\xaa'\nnotes = '''\xc3\xa9\n\xc3\xa9'''\n", "\xcc\xaa", nullptr},
      {place + "title = \"x\"\nnotes = \"\"\"\\\n  \xc2\xa7\"\"\"\n", "x", nullptr},
      {place + "cl\xc3\xa9 = 3\n", nullptr, "line 3: not TOML (key-value pair: expected '=', saw '\\xC3\\xA9')"},
      {"\xcc\xaa", nullptr, "line 1: not TOML (root table: expected keys, tables, whitespace or comments, saw '\\xCC\\xAA')"},
      {place + "\"\xc3\xa9\" = 1\n", nullptr, "line 3: unknown key '\\xC3\\xA9'"},
      {place + "title = \"a\xf3\xb0\x80\x81\"\n", nullptr, "line 3: not TOML for this reader"},
  };
  for (const Case& c : cases) {
    Exercise e;
    std::string error;
    const bool read = ReadExercise(c.text, "u.toml", e, error);
    if (c.title != nullptr) {
      EXPECT_TRUE(read) << c.text << ": " << error;
      EXPECT_EQ(e.title, c.title);
      // Rows that are read have a null error, so the loop must go on before the code below builds
      // a string from it.
      continue;
    }
    EXPECT_FALSE(read) << c.text;
    const std::string expected = std::string("exercise u.toml ") + c.error;
    EXPECT_EQ(error.substr(0, expected.size()), expected) << c.text;
  }
}
