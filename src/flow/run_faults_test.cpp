// Whole quick-start runs where the flight arithmetic meets its limits: overflowing speeds, midnight.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/console.h"
#include "flow/driver.h"
#include "support/headless_session.h"

namespace {

constexpr double titleSeconds = 4;
constexpr double firstPictureSeconds = 5;
constexpr int reportRow = 23;
constexpr int reportColumn = 46;

// The quick start's answers: airspeed, slew, wind direction and speed, fix radial and
// DME, start radial and DME, heading.
std::string Answers(const std::string& airspeed, const std::string& slew, const std::string& fixRadial,
                    const std::string& fixDme, const std::string& startRadial,
                    const std::string& startDme) {
  return airspeed + "\r" + slew + "\r0\r0\r" + fixRadial + "\r" + fixDme + "\r" + startRadial + "\r" +
         startDme + "\r0\r";
}

std::string Report(const Snapshot& shot) { return shot.Row(reportRow).substr(reportColumn - 1, 31); }

TEST(RunLimits, AnAirspeedThatOverflowsTheFlightStepStillEndsTheRun) {
  struct {
    const char* what;
    std::string airspeed, slew;
  } const cases[] = {
      {"1e38 kt: the step overflows at the first tick", "1e38", "1"},
      {"1e38 kt at slew 9: infinite already in the first picture", "1e38", "9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessSession session(43200);
    session.Type(Answers(c.airspeed, c.slew, "90", "5", "180", "40"))
        .Wait(titleSeconds + firstPictureSeconds + 3)
        .Capture();
    SetCommandLineText("q");
    session.Run([] { RunProgram(); });
    ASSERT_EQ(session.Snapshots().size(), 1u);
    const Snapshot& shot = session.Snapshots()[0];
    // The aircraft never left the start, 40.31 NM from the fix; the run ended at the
    // first tick that could not be flown.
    EXPECT_EQ(Report(shot), "Distance from fix:  40.31 miles") << shot.Grid();
    EXPECT_EQ(shot.Grid().find("nan"), std::string::npos) << shot.Grid();
    EXPECT_EQ(shot.Grid().find("inf"), std::string::npos) << shot.Grid();
  }
}

TEST(RunLimits, ARunAcrossMidnightFliesOn) {
  // 60 kt northbound from 10 NM south of the station, ESC after 65 s of flight, the
  // clock passing midnight on the way.
  HeadlessSession session(86390 - titleSeconds - firstPictureSeconds - 30);
  session.Type(Answers("60", "1", "0", "0", "180", "10"))
      .Wait(titleSeconds + firstPictureSeconds + 60.5)
      .Type("\x1b")
      .Wait(1)
      .Capture();
  SetCommandLineText("q");
  session.Run([] { RunProgram(); });
  ASSERT_EQ(session.Snapshots().size(), 1u);
  const Snapshot& shot = session.Snapshots()[0];
  ASSERT_GT(shot.clock, 86400);
  const std::string report = Report(shot);
  ASSERT_EQ(report.rfind("Distance from fix:", 0), 0u) << shot.Grid();
  EXPECT_NEAR(std::atof(report.substr(18, 7).c_str()), 10 - 65.0 / 60, 1.5 / 60);
}

}  // namespace
