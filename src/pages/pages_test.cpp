// The title screen and the instruction pages: their timing, the keys they take and their layout.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "exercise/session_inputs.h"
#include "pages/pages.h"
#include "support/headless_session.h"

namespace {

// Checks the start-up screens by time, keys and layout, with a HeadlessSession that plays a script
// against a clock. Most tests run the title and the instructions together, wait until the title is
// over, press keys and then read the rows that are left on the screen. The page that is up is told
// by its first row, so a new opening line there has to be copied to PageShown. The expected
// columns count from 1, while positions found in a row's text count from 0.
constexpr double startClock = 43200;
constexpr double titleSeconds = 4;
// Half a second past the title, so that keys typed then find the first page up and are not the one
// thrown away before it.
constexpr double afterTitle = titleSeconds + 0.5;

// Which page is up, told by its first row; 0 for none of them.
int PageShown(const std::string& firstRow) {
  // The order gives the page numbers: the first opening is page 1.
  const char* openings[] = {"    Welcome to ZEK.", "     Wind direction and speed",
                            "    The V key is like", "After you pass the fix,"};
  for (int page = 1; page <= 4; ++page)
    if (firstRow.rfind(openings[page - 1], 0) == 0) return page;
  return 0;
}

// The line break counts as blank because a whole grid is tested here too, not just single rows.
bool Blank(const std::string& text) { return text.find_first_not_of(" \n") == std::string::npos; }

// The 1-based column where a row's text starts.
int FirstColumn(const std::string& row) { return static_cast<int>(row.find_first_not_of(' ')) + 1; }

// One function for Run to call, with the two screens in the order they have at start-up.
void TitleThenInstructions() {
  ShowTitle();
  ShowInstructions();
}

}  // namespace

TEST(ShowTitle, NamesAndCreditsStandWhereTheyBelong) {
  HeadlessSession session(startClock);
  // Two seconds in is half way through the title's four, so the capture finds it on the screen.
  session.Wait(2).Capture();
  session.Run(ShowTitle);
  ASSERT_EQ(session.Snapshots().size(), 1u);
  const Snapshot& title = session.Snapshots()[0];
  // The whole row of 80 columns is compared, 34 + 3 + 43, so stray text on either side would be
  // noticed.
  EXPECT_EQ(title.Row(6), std::string(34, ' ') + "ZEK" + std::string(43, ' '));
  EXPECT_EQ(title.Row(7), std::string(37, ' ') + "&" + std::string(42, ' '));
  EXPECT_EQ(title.Row(8), std::string(34, ' ') + "ZEK.EXE" + std::string(39, ' '));
  EXPECT_TRUE(Blank(title.Row(9)));
  for (int row = 10; row <= 12; ++row) {
    const std::string text = title.Row(row);
    ASSERT_FALSE(Blank(text)) << row;
    // The mean of the first and last column: 38 for a credit over columns 23 to 53, and 38.5 for
    // one of even length over 23 to 54. Hence the two limits below.
    const double middle = (FirstColumn(text) + static_cast<int>(text.find_last_not_of(' ')) + 1) / 2.0;
    EXPECT_GE(middle, 38) << "credit on row " << row << " is not centred under the names";
    EXPECT_LE(middle, 38.5) << "credit on row " << row << " is not centred under the names";
  }
  EXPECT_EQ(FirstColumn(title.Row(22)), 1);
  for (int row : {1, 5, 13, 21, 23, 25}) EXPECT_TRUE(Blank(title.Row(row))) << row;
}

TEST(ShowTitle, LastsFourSecondsWhateverIsTypedAndLeavesTheScreenClear) {
  HeadlessSession session(startClock);
  // Four keys, among them ENTER and ESC, which might be expected to skip a title. The long wait
  // lets the script outlast it.
  session.Type("a\r").Key("ESC UP").Wait(30);
  double ended = 0;
  ASSERT_TRUE(session.Run([&] {
    ShowTitle();
    ended = ClockSeconds();
  }));
  // One clock tick is allowed, as the delay can end only as exactly as the clock advances.
  EXPECT_NEAR(ended, startClock + titleSeconds, secondsPerClockTick);
  // The extended key UP counts as one, so the four presses are all still there.
  EXPECT_EQ(KeysWaiting(), 4u) << "the title reads no key";
  EXPECT_TRUE(Blank(session.Grid()));
}

TEST(ShowInstructions, EachPageTakesExactlyOneKey) {
  struct Case {
    const char* keys;  // named keys, pressed after the title
    bool returned;
    int pageLeft;      // the page up when the keys ran out
  };
  // With n keys page n + 1 is left on the screen, until the fourth key ends the last page and the
  // function returns.
  const Case cases[] = {
      {"", false, 1},
      {"SPACE", false, 2},
      {"ENTER ESC", false, 3},
      {"UP F10 DELETE", false, 4},  // an extended key is one press
      {"LEFT RIGHT HOME END", true, 0},
  };
  for (const Case& c : cases) {
    HeadlessSession session(startClock);
    // After the title no key is waiting when the first page starts, so each key of the case
    // counts.
    session.Wait(afterTitle);
    if (*c.keys != 0) session.Key(c.keys);
    EXPECT_EQ(session.Run(TitleThenInstructions), c.returned) << c.keys;
    EXPECT_EQ(PageShown(session.Row(1)), c.pageLeft) << c.keys << "\n" << session.Grid();
    if (c.returned) {
      EXPECT_TRUE(Blank(session.Grid())) << "the last page is cleared";
      EXPECT_EQ(KeysWaiting(), 0u);
    }
  }
}

TEST(ShowInstructions, AKeyFromTheTitleDoesNotPassTheFirstPage) {
  struct Case {
    const char* typedDuringTitle;
    int pageShown;
  };
  // One key typed during the title is thrown away; only that one.
  for (const Case c : {Case{"x", 1}, Case{"xy", 2}}) {
    HeadlessSession session(startClock);
    // The z between the captures passes one more page in both cases, which shows that later keys
    // are not dropped.
    session.Type(c.typedDuringTitle).Wait(afterTitle).Capture().Type("z").Capture();
    EXPECT_FALSE(session.Run(TitleThenInstructions));
    ASSERT_EQ(session.Snapshots().size(), 2u) << c.typedDuringTitle;
    EXPECT_EQ(PageShown(session.Snapshots()[0].Row(1)), c.pageShown) << c.typedDuringTitle;
    EXPECT_EQ(PageShown(session.Snapshots()[1].Row(1)), c.pageShown + 1) << c.typedDuringTitle;
  }
}

TEST(ShowInstructions, PromptsEndTheirPagesWithoutALineEnd) {
  struct Case {
    int page;
    int column;  // where "<press any key>" starts on row 24
  };
  // The last page is left out because it has no prompt.
  for (const Case c : {Case{1, 42}, Case{2, 10}, Case{3, 36}}) {
    HeadlessSession session(startClock);
    session.Wait(afterTitle);
    // One key passes one page, so page 3 needs two.
    for (int key = 1; key < c.page; ++key) session.Type(" ");
    session.Run(TitleThenInstructions);
    ASSERT_EQ(PageShown(session.Row(1)), c.page);
    EXPECT_EQ(session.Row(24).find("<press any key>"), static_cast<std::size_t>(c.column - 1))
        << session.Row(24);
    // A line end after the prompt or one text line too many would disturb the bottom rows.
    EXPECT_TRUE(Blank(session.Row(25))) << "page " << c.page;
  }
}

TEST(ShowInstructions, TheLastPageHoldsTheQuickStartNoteAndTheCommentsBlock) {
  HeadlessSession session(startClock);
  // Three blanks pass the first three pages and leave the fourth waiting.
  session.Wait(afterTitle).Type("   ");
  session.Run(TitleThenInstructions);
  ASSERT_EQ(PageShown(session.Row(1)), 4);
  EXPECT_EQ(session.Row(6).substr(0, 44), "of your own, type 'ZEK Q' at the DOS prompt.");
  struct Case {
    int row;
    int column;  // 0: an empty row
  };
  // The empty rows are checked as well as the filled ones, so a text that slips by a row is found
  // from both sides.
  for (const Case c : {Case{7, 0}, Case{9, 0}, Case{10, 23}, Case{11, 0}, Case{12, 27},
                       Case{13, 27}, Case{14, 27}, Case{15, 27}, Case{16, 0}, Case{17, 23},
                       Case{18, 0}, Case{24, 0}}) {
    const std::string row = session.Row(c.row);
    if (c.column == 0)
      EXPECT_TRUE(Blank(row)) << "row " << c.row << ": " << row;
    else
      EXPECT_EQ(FirstColumn(row), c.column) << "row " << c.row << ": " << row;
  }
}

// The comments block names the way to the quick start of the front end that
// shows it; the prescribed note above it is the same in every one.
TEST(ShowInstructions, TheCommentsBlockNamesTheQuickStartOfItsFrontEnd) {
  struct Case {
    FrontEndKind frontEnd;
    const char* way;       // on row 14 or 15
    const char* notThere;  // the other front end's way
  };
  for (const Case c : {Case{FrontEndKind::Desktop, "'zek q'", "?q"}, Case{FrontEndKind::Browser, "'?q'", "zek q"}}) {
    // Has to be set before Run, as the page looks at it while drawing.
    Session().frontEnd = c.frontEnd;
    HeadlessSession session(startClock);
    session.Wait(afterTitle).Type("   ");
    session.Run(TitleThenInstructions);
    // Put back before the first assertion: a failed ASSERT leaves the test at once, and later
    // tests would run with the browser's text. The grid is already drawn, so the checks below
    // still see the case's page.
    Session().frontEnd = FrontEndKind::Desktop;
    ASSERT_EQ(PageShown(session.Row(1)), 4);
    // The two rows are joined because the way stands on row 14 for one front end and on row 15 for
    // the other.
    const std::string way = session.Row(14) + session.Row(15);
    EXPECT_NE(way.find(c.way), std::string::npos) << way;
    EXPECT_EQ(way.find(c.notThere), std::string::npos) << way;
    EXPECT_EQ(session.Row(5).substr(0, 74), "Note: To quickly bypass the instructions and set up a specific fix to fix ");
    EXPECT_EQ(session.Row(6).substr(0, 46), "of your own, type 'ZEK Q' at the DOS prompt.  ");
    for (int row : {14, 15}) {
      EXPECT_EQ(FirstColumn(session.Row(row)), 27) << session.Row(row);
      // Index 79 is column 80, the last one of the row.
      EXPECT_LE(session.Row(row).find_last_not_of(' '), 79u);
    }
  }
}
