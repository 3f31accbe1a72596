// The results log's CSV: the columns, how values are written, RFC 4180 quoting.
#include "exercise/results.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The base run that the tests below copy and change one or two values of. Its fractions are there
// to be rounded: heading 7.4 is written 007, miss 3.456 as 3.46 and 612.6 seconds as 613. It
// leaves the pass distance unset.
RunRecord CrosswindRun() {
  RunRecord run;
  run.title = "Fix to fix in a crosswind";
  run.scenario.trueAirspeed = 420;
  run.scenario.slewRatio = 2.5f;
  run.scenario.fixRadial = 90;
  run.scenario.fixDme = 30;
  run.scenario.forecastWindDirection = 270;
  run.scenario.forecastWindSpeed = 30;
  run.scenario.actualWindDirection = 255;
  run.scenario.actualWindSpeed = 38;
  run.startRadial = 180;
  run.startDme = 60;
  run.initialHeading = 7.4f;
  run.initialCourse = 90;
  run.initialBars = 360;
  run.ending = RunEnding::PassedFix;
  run.missDistance = 3.456f;
  run.secondsFlown = 612.6f;
  run.trackPoints = 9;
  return run;
}

// Splits one RFC 4180 line (without its CRLF) into fields, as a reader that
// knows the formula mark does: a quoted field of quote marks and then =, +, -,
// @, tab or CR loses its first quote mark.
std::vector<std::string> Fields(const std::string& line) {
  // Starting with one empty field makes an empty line give one field, and a comma at the end of a
  // line give a last empty one.
  std::vector<std::string> fields(1);
  // Runs in step with fields, one flag for each. The quotes themselves are dropped while reading,
  // so this is the only record of which fields had them.
  std::vector<bool> wasQuoted(1, false);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes, two double quotes stand for one and the second is skipped; a lone one
      // closes the quoted part. Commas and line breaks met here are plain text.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
      wasQuoted.back() = true;
    } else if (c == ',') {
      fields.emplace_back();
      wasQuoted.push_back(false);
    } else {
      fields.back() += c;
    }
  }
  // The mark is taken off only after the whole line is split, since the test needs the complete
  // field.
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::string& f = fields[k];
    const std::size_t first = f.find_first_not_of('\'');
    // All conditions are needed. 'plain keeps its quote mark because no formula character follows,
    // and a quoted field with no leading quote mark has nothing to remove. A quoted ''=1 loses one
    // mark and becomes '=1.
    if (wasQuoted[k] && first != std::string::npos && first > 0 &&
        std::string_view("=+-@\t\r").find(f[first]) != std::string_view::npos)
      fields[k].erase(0, 1);
  }
  return fields;
}

TEST(ResultsCsv, HeaderNamesTheColumnsInOrder) {
  // The order matters beyond this test: the column numbers in the cases further down count from
  // zero along this header, so miss_nm is 12 and score is 18.
  EXPECT_EQ(ResultsCsvHeader(),
            "date_time,student,exercise,airspeed_kt,slew,fix,start,forecast_wind,actual_wind,"
            "initial_heading,course,bars,miss_nm,time_flown_s,ended,track_points,pass_nm,pass_fail,score\r\n");
}

TEST(ResultsCsv, RowWritesTheValuesFlown) {
  // The two empty fields before the score are pass_nm and pass_fail, as the base run has no pass
  // distance. The score matches the reported miss: 1 - 3.46 / 10 = 0.654.
  EXPECT_EQ(ResultsCsvRow(CrosswindRun(), "2026-12-22T09:15:00", "Kim"),
            "2026-12-22T09:15:00,Kim,Fix to fix in a crosswind,420,2.5,090/30,180/60,270/30,"
            "255/38,007,090,360,3.46,613,passed the fix,9,,,0.654\r\n");
}

TEST(ResultsCsv, ValuesAsTheProgramShowsThem) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*change)(RunRecord&);
    std::size_t column;
    const char* expected;
  };
  // 0.125 is exact in binary, a true tie, so it shows the rounding to even: 0.12, not 0.13.
  // Heading 359.6 rounds up to 360 and is not wrapped to 000. A radial of -20 does not fit three
  // digits and is written as a plain number.
  const Case cases[] = {
      {"miss rounds half to even as the report", [](RunRecord& r) { r.missDistance = 0.125f; }, 12, "0.12"},
      {"a miss of zero", [](RunRecord& r) { r.missDistance = 0; }, 12, "0.00"},
      {"a miss of the 450 NM limit", [](RunRecord& r) { r.missDistance = 451.5f; }, 12, "451.50"},
      {"a fractional DME", [](RunRecord& r) { r.scenario.fixDme = 12.5f; }, 5, "090/12.5"},
      {"heading 359.6 shows as 360", [](RunRecord& r) { r.initialHeading = 359.6f; }, 9, "360"},
      {"heading 0.4 shows as 000", [](RunRecord& r) { r.initialHeading = 0.4f; }, 9, "000"},
      {"a negative quick-start radial", [](RunRecord& r) { r.startRadial = -20; }, 6, "-20/60"},
      {"slew one", [](RunRecord& r) { r.scenario.slewRatio = 1; }, 4, "1"},
      {"ESC", [](RunRecord& r) { r.ending = RunEnding::Escape; }, 14, "ESC"},
      {"beyond the limit", [](RunRecord& r) { r.ending = RunEnding::BeyondLimit; }, 14, "beyond 450 NM"},
      {"time flown rounds", [](RunRecord& r) { r.secondsFlown = 5.4f; }, 13, "5"},
      {"track points not known before the closing view", [](RunRecord& r) { r.trackPoints = 0; }, 15, ""},
      {"no pass distance", [](RunRecord&) {}, 16, ""},
      {"no pass distance, no pass or fail", [](RunRecord&) {}, 17, ""},
      {"a pass distance as written", [](RunRecord& r) { r.passNm = 2.555f; }, 16, "2.555"},
      {"a whole pass distance", [](RunRecord& r) { r.passNm = 4; }, 16, "4"},
      {"passed: 3.46 under 4", [](RunRecord& r) { r.passNm = 4; }, 17, "pass"},
      {"failed: 3.46 over 3", [](RunRecord& r) { r.passNm = 3; }, 17, "fail"},
      {"the score beside it", [](RunRecord& r) { r.passNm = 3; }, 18, "0.654"},
  };
  for (const Case& c : cases) {
    // A fresh run for each case, so that no change carries over to the next.
    RunRecord run = CrosswindRun();
    c.change(run);
    const std::string row = ResultsCsvRow(run, "t", "");
    ASSERT_EQ(row.substr(row.size() - 2), "\r\n") << c.what;
    const std::vector<std::string> fields = Fields(row.substr(0, row.size() - 2));
    // Must stop the test on a wrong count, because the next line indexes the fields by column.
    ASSERT_EQ(fields.size(), 19u) << c.what;
    EXPECT_EQ(fields[c.column], c.expected) << c.what;
  }
}

// The miss judged is the one the report printed: its two decimals, not the
// float behind them.
TEST(RunScore, PassAndScoreFollowTheReportedMiss) {
  // The expected scores follow 1 - reported miss / 10, held at zero from 10 NM on. A miss of 2.506
  // is reported as 2.51: over 2.5, so it fails, with 1 - 0.251 = 0.749. The score does not depend
  // on the pass distance, so 451.5 under a distance of 999.99 passes with 0.000.
  const struct {
    float miss;
    std::optional<float> passNm;
    const char* passFail;
    const char* score;
  } cases[] = {
      {0, std::nullopt, "", "1.000"},
      {2.53f, std::nullopt, "", "0.747"},
      {2.5f, 2.5f, "pass", "0.750"},             // at the distance passes
      {2.504f, 2.5f, "pass", "0.750"},           // reported 2.50
      {2.506f, 2.5f, "fail", "0.749"},           // reported 2.51
      {0.125f, 0.12f, "pass", "0.988"},          // reported 0.12 (half to even)
      {9.99f, 10, "pass", "0.001"},
      {10, 10, "pass", "0.000"},
      {37.2f, 5, "fail", "0.000"},               // far off: no score below zero
      {451.5f, 999.99f, "pass", "0.000"},
  };
  for (const auto& c : cases) {
    RunRecord run = CrosswindRun();
    run.missDistance = c.miss;
    run.passNm = c.passNm;
    EXPECT_EQ(PassFailText(run), c.passFail) << c.miss;
    EXPECT_EQ(ScoreText(ScaledScore(run)), c.score) << c.miss;
    // The range is checked on the number itself, since three printed decimals could hide a small
    // overshoot: 1.0001 would print as 1.000.
    EXPECT_GE(ScaledScore(run), 0) << c.miss;
    EXPECT_LE(ScaledScore(run), 1) << c.miss;
  }
  // Every ordering comparison with NaN is false, so a verdict reached by asking only whether the
  // miss is over the distance would pass this run. It has to fail, with a score of zero.
  RunRecord broken = CrosswindRun();
  broken.missDistance = std::numeric_limits<float>::quiet_NaN();
  broken.passNm = 5;
  EXPECT_EQ(PassFailText(broken), "fail");
  EXPECT_EQ(ScoreText(ScaledScore(broken)), "0.000");
}

TEST(ResultsCsv, TextsAreQuotedWhenTheyMustBe) {
  // One text for each reason to quote, and some with none: the empty text and the one with blanks
  // at its ends are written bare and must keep those blanks.
  const char* texts[] = {"plain", "Smith, J.", "say \"hi\"", "two\nlines", "cr\r", "", " blank "};
  for (const char* text : texts) {
    RunRecord run = CrosswindRun();
    run.title = text;
    const std::string row = ResultsCsvRow(run, "2026-12-22T09:15:00", text);
    const std::vector<std::string> fields = Fields(row.substr(0, row.size() - 2));
    ASSERT_EQ(fields.size(), 19u) << text;
    EXPECT_EQ(fields[1], text);
    EXPECT_EQ(fields[2], text);
  }
  // The exact output is checked as well, because the round trip above would also accept quotes
  // around a text that needs none.
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
}

TEST(ResultsCsv, AFieldASpreadsheetWouldTakeForAFormulaIsQuotedWithAMark) {
  const std::pair<std::string, std::string> cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+1", "\"'+1\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\t=1", "\"'\t=1\""},
      {"\r=1", "\"'\r=1\""},
      // A text that starts with quote marks and then one of those is marked
      // too, so that taking one mark away always gives the text back.
      {"'=1", "\"''=1\""},
      {"'plain", "'plain"},
      {"a=b", "a=b"},
      {"", ""},
  };
  // Compares the written form itself, mark and doubled quotes included, without going through
  // Fields.
  for (const auto& [text, field] : cases) EXPECT_EQ(CsvField(text), field) << text;
}

TEST(ResultsCsv, HostileTextsComeBackAsTheyWereWritten) {
  // A lone ' is written bare, as no formula character follows it. ''@x is written with three quote
  // marks inside double quotes, and Fields takes one away.
  for (const std::string text : {"=1+1", "'=1", "''@x", "-", "@", "'", "\t", "a,\"b\"", "=HYPERLINK(\"x\")"}) {
    RunRecord run = CrosswindRun();
    run.title = text;
    const std::string row = ResultsCsvRow(run, "t", text);
    const std::vector<std::string> fields = Fields(row.substr(0, row.size() - 2));
    // Counted against the header's own fields, so a comma inside a text that escaped its quotes
    // would show as an extra column.
    ASSERT_EQ(fields.size(), Fields(ResultsCsvHeader()).size()) << text;
    EXPECT_EQ(fields[1], text);
    EXPECT_EQ(fields[2], text);
    // What a spreadsheet sees never starts a formula.
    const std::size_t at = row.find(',') + 1;
    // The date "t" holds no comma, so this is the first character of the student field: for =1+1
    // it is the opening double quote, for a lone ' the text itself.
    EXPECT_EQ(std::string_view("=+-@\t\r").find(row[at]), std::string_view::npos) << row;
  }
}

}  // namespace
