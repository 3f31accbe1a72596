// Whole pictures of the instrument compared with the golden ones kept in tests/display/golden.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "display/navigation_display.h"
#include "support/display_fixture.h"
#include "hosts/headless/png.h"

namespace {

using InstrumentPicturesTest = DisplayTest;

// The golden pictures are read from the source tree, and a picture that fails its comparison is
// written into the same folder.
std::filesystem::path GoldenFolder() {
  return std::filesystem::path(ZEK_SOURCE_DIR) / "tests" / "display" / "golden";
}

struct PictureCase {
  const char* name;
  float heading, course, bars, radial, dme;
  float fixRadial, fixDme, windDirection, windSpeed;
  int steadyUpdates;  // partial updates after the full redraw, the radial moving
};

// On a mismatch the picture made is written beside the golden one as NAME.actual.png.
TEST_F(InstrumentPicturesTest, FullInstrumentMatchesTheGoldenPictures) {
  const PictureCase cases[] = {
      {"north_on_course_to", 0, 0, 0, 180, 12.3f, 0, 30, 270, 25, 0},
      {"heading_045_course_030", 45, 30, 50, 215, 48.6f, 120, 25, 300, 40, 0},
      {"heading_270_from", 270, 300, 260, 305, 7.75f, 250, 60, 90, 15, 0},
      {"heading_137_after_updates", 137, 137, 180, 330, 103.4f, 330, 100, 10, 5, 30},
  };
  for (const PictureCase& t : cases) {
    SCOPED_TRACE(t.name);
    ClearScreen();
    // The heading one degree off forces the full redraw on the first update. A separation of 90 is
    // above the 10-degree limit for repairing the bars, so steady updates leave them alone.
    float heading = t.heading, previousHeading = t.heading + 1, course = t.course,
          previousCourse = t.course, bars = t.bars, previousBars = t.bars, radial = t.radial,
          newRadial = t.radial, dme = t.dme, separation = 90, fixRadial = t.fixRadial,
          fixDme = t.fixDme, windDirection = t.windDirection, windSpeed = t.windSpeed;
    // The bound is inclusive because update 0 is the full redraw: 0 steady updates make one call,
    // 30 make 31.
    for (int update = 0; update <= t.steadyUpdates; ++update) {
      UpdateNavigationDisplay(heading, previousHeading, course, previousCourse, bars, previousBars,
                              radial, newRadial, dme, separation, fixRadial, fixDme,
                              windDirection, windSpeed);
      // From here on both headings match and the course never changes, so each later pass is a
      // steady update.
      previousHeading = heading;
      // The next update erases the pointer and deviation bar at this radial, so it must be the one
      // just drawn. In the last case the final pointer stands near 351, which is 330 + 30 * 0.7.
      radial = newRadial;
      newRadial += 0.7f;
      dme -= 0.1f;
    }
    const std::filesystem::path golden = GoldenFolder() / (std::string(t.name) + ".png");
    const std::filesystem::path actual = GoldenFolder() / (std::string(t.name) + ".actual.png");
    Screen expected;
    std::string error;
    const bool read = ReadPng(golden.string(), expected, error);
    // An unreadable golden picture is never compared; otherwise one differing byte is enough to
    // fail.
    const bool same = read && std::memcmp(expected.pixels, CurrentScreen().pixels,
                                          sizeof expected.pixels) == 0;
    if (!same) {
      std::string writeError;
      WritePng(CurrentScreen(), actual.string(), writeError);
      // This failure does not end the test, so the remaining cases still run.
      ADD_FAILURE() << (read ? "picture differs from " : "cannot read golden picture: ")
                    << (read ? golden.string() : error) << "; wrote " << actual.string() << " "
                    << writeError;
    } else {
      // Clears away the picture left by an earlier failing run; a file that does not exist is no
      // error here.
      std::filesystem::remove(actual);
    }
  }
}

}  // namespace
