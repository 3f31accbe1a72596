// The title screen and the four instruction pages shown at start-up.
#include "pages/pages.h"

#include <string>

#include "console/console.h"
#include "exercise/session_inputs.h"

namespace {

// Shows the start-up screens: a title that stands for a fixed time, then four pages that each wait
// for a key. ShowTitle reads no keys, so those typed meanwhile stay in the queue, and
// ShowInstructions drops one of them before its first wait. Pages are printed from the top row
// down by PrintLines, with single texts set at fixed places where the layout needs it. Clearing
// the screen before each page is what puts the first line on row 1. Only the last page depends on
// outside state, the session's front end.
constexpr double titleSeconds = 4;

// Prints each line of a page from the cursor down, each ended by NewLine.
void PrintLines(std::initializer_list<const char*> lines) {
  // Since each line ends with NewLine, the cursor is left at the start of the row below the last
  // one, where a prompt or a further text can follow.
  for (const char* line : lines) {
    PrintText(line);
    NewLine();
  }
}

// Leaves the cursor right after the text, so the next text needs its own position or a NewLine.
void PrintOnPage(int row, int column, const char* text) {
  MoveCursor(row, column);
  PrintText(text);
}

// Prints the prompt of a page's last row without a line end.
void PrintPrompt(const char* prompt) { PrintText(prompt); }

// The 23 lines fill rows 1 to 23 and the prompt lands on row 24. A line added or removed here
// moves the prompt, as its row comes only from the number of lines above it.
void ShowSetupValuesPage() {
  PrintLines({
      "    Welcome to ZEK.  This program was designed by a T-38 instructor for",
      "T-38 instructors and students.  It is meant as a supplement to, and not a",
      "substitute for, other materials such as 51-37 and the Dash One.  You can fly",
      "a random fix to fix, or make up your own with wind drift, practice a",
      "Pie-in-the-Sky as you would in a MOA, or make up a TACAN final approach.",
      "The simulation stops as soon as the aircraft is within 10 miles of the fix",
      "and its heading is taking it away from the fix; then you will see how close",
      "you came.",
      "   After you get going, the computer will generate a random fix to fix.",
      "The set-up screen that follows should explain itself.  Change the variables",
      "and watch what happens: that is the best way to learn the features and the",
      "quirks of this program.  Suggestions for making it better are welcome.",
      "",
      "    'True airspeed' is just that.  The maximum is 999 knots; the minimum is",
      "60 knots or the wind speed, whichever is higher.",
      "",
      "    'Slew Ratio' is a factor by which the winds and airspeed will be",
      "multiplied, to fast-forward the program or to slow it down.  The default is",
      "1.0, which flies in real time.  A slew ratio of 3.0 makes you travel three",
      "times faster than normal; a slew ratio of 0.5 makes you travel half as",
      "fast.",
      "    Fix radial and DME need no explanation.  Try changing them to see the",
      "options.",
  });
  // The 41 blanks put the prompt at column 42.
  PrintPrompt("                                         <press any key>");
}

// Also 23 lines, with the prompt on row 24. The keys are listed as plain text, so a change to what
// a key does in the simulation has to be made here by hand.
void ShowWindsAndKeysPage() {
  PrintLines({
      "     Wind direction and speed merit some discussion.  All winds are magnetic.",
      "You may use either forecast winds or actual winds.  With forecast winds the",
      "actual winds will be within 30 degrees and 30% of the forecast, and you will",
      "never know them exactly, just as in the aircraft.  With actual winds the",
      "forecast winds are the same as the actual ones.  The actual winds may not",
      "exceed your true airspeed.  The rest of the wind model is left for you to",
      "find out.",
      "   While the program runs, you can change most of the things you would",
      "be able to change in the aircraft.",
      "",
      "      press    A    to change your airspeed",
      "      press    B    to change the position of the captain's bars",
      "      press    C    to change the course in the select window",
      "      press    G    to display a God's eye view of your situation",
      "      press    H    to change your heading",
      "      press    P    to pause the simulation",
      "      press    R    to show your actual range from the fix",
      "      press    S    to change the slew factor",
      "      press    V    to display vectors to take you directly to the fix",
      "      press  'ESC'  to quit the simulation",
      "",
      "  If, while in the process of entering a new value, you change your",
      "mind, press 'ESCAPE' and the old value will be restored.",
  });
  // Nine blanks put this prompt at column 10, further left than on the other pages.
  PrintPrompt("         <press any key>");
}

// The last sentence begins in the final line of the list and ends in the prompt, "press any" and
// then "key to continue.", so the two have to be changed together.
void ShowVectorsRangeViewPage() {
  PrintLines({
      "    The V key is like your own mini-INS.  It shows you how well you are",
      "choosing your headings.  As a beginner, use the vectors as the references",
      "for the pencil method on the T-38's navigation instrument.  Next, use them",
      "to check your no-wind headings.  Later, compare them with the heading you",
      "adjusted for the forecast winds, and finally with the heading adjusted for",
      "the actual winds.  Each step brings you closer to flying a fix to fix the",
      "way you will in the aircraft, where the only vectors are the ones you work",
      "out for yourself.",
      "    Remember you can't rely on the luxury of vectors every time in",
      "the aircraft.  Use them to learn, not to cheat.",
      "    The R key is used to see your range from the desired fix.  First",
      "estimate the range yourself from the instrument: you need it to plan your",
      "descent, or your slow-down for holding.  Then press R and compare your",
      "estimate with the real range.  Use it to learn, not to cheat: the estimate",
      "is the skill you will need in the aircraft.",
      "    The G key will show you a God's eye view of your situation.  It is an",
      "aid to positional awareness while you are learning.  In the view the TACAN",
      "has a 1 NM circle around it and the desired fix a circle of radius 1/2 NM.",
      "Another circle marks the starting point, and the line drawn from it is your",
      "ground track.  Before you press G, picture the situation in your mind, then",
      "check your picture against the view.  Use it to learn, not to cheat: there",
      "is no God's eye view in the aircraft.",
      "    When you are finshed after pressing V, R, G, or P<ause>, press any",
  });
  PrintPrompt("key to continue.                   <press any key>");
}

// The six lines of the note take rows 1 to 6; the block below stands at fixed rows and does not
// move if the note changes length. This page prints no prompt of its own, yet ShowInstructions
// waits for a key on it as on the others.
void ShowEndAndContactPage() {
  PrintLines({
      "After you pass the fix, the computer will print how far away you were",
      "from the fix at the last update point while you were still approaching",
      "it.     Good Luck!",
      "",
      "Note: To quickly bypass the instructions and set up a specific fix to fix",
      "of your own, type 'ZEK Q' at the DOS prompt.",
  });
  PrintOnPage(10, 23, "Please send your comments and suggestions to");
  PrintOnPage(12, 27, "your flight's ZEK instructor,");
  PrintOnPage(13, 27, "or to the ZEK project's issue tracker.");
  // The way to the quick start in the front end the student is looking at.
  if (Session().frontEnd == FrontEndKind::Browser) {
    PrintOnPage(14, 27, "In the browser the quick start is the page's");
    PrintOnPage(15, 27, "address ending in '?q', such as index.html?q.");
  } else {
    PrintOnPage(14, 27, "On Linux the quick start is 'zek q',");
    PrintOnPage(15, 27, "typed at the shell prompt.");
  }
  PrintOnPage(17, 23, "Thank you for helping to make ZEK better.");
  // Takes the cursor off the end of the closing line, down to the next row, for the wait that
  // follows.
  NewLine();
}

}  // namespace

void ShowTitle() {
  ClearScreen();
  // The four lines take rows 6 to 9, the last one empty, so the credits come out on rows 10 to 12.
  MoveCursor(6, 1);
  PrintLines({
      "                                  ZEK",
      "                                     &",
      "                                  ZEK.EXE",
      "",
  });
  // Three credit lines, centred under the names.
  for (const char* credit : {"Fix-to-fix trainer for the T-38", "designed by a T-38 instructor",
                             "programmed by the ZEK developers"}) {
    const int length = static_cast<int>(std::string(credit).size());
    // Centres the credit on column 38, the middle of "ZEK.EXE" above. A credit of 31 characters
    // gets 38 - 16 = 22 blanks and covers columns 23 to 53; one of 32 gets the same 22 and ends at
    // 54. A credit may have 76 characters at most, or the count would go below zero before the
    // cast.
    PrintText(std::string(static_cast<std::size_t>(38 - (length + 1) / 2), ' ') + credit);
    NewLine();
  }
  MoveCursor(22, 1);
  PrintText("A training aid: a supplement to, not a substitute for, the T-38 flight manuals.");
  // Keys pressed during the delay do not shorten it; they stay waiting for whoever reads next.
  Delay(titleSeconds);
  ClearScreen();
}

void ShowInstructions() {
  // The order here is the order on the screen. The entries are plain functions without arguments,
  // so a page can be added by naming it.
  const auto pages = {ShowSetupValuesPage, ShowWindsAndKeysPage, ShowVectorsRangeViewPage,
                      ShowEndAndContactPage};
  bool first = true;
  for (auto page : pages) {
    ClearScreen();
    // Takes one waiting key at most and goes on at once if there is none. With two keys typed
    // during the title, the second is still in the queue and passes the first page.
    if (first) ReadKey();  // a key pressed during the title does not pass the first page
    first = false;
    page();
    // The wait comes after the page is drawn, and one key leads to one page, extended keys
    // included.
    WaitForKey();
  }
  ClearScreen();
}
