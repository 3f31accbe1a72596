// The animated overlay's data: each track's samples as the run record has them, and names that cannot break the script.
#include "debrief/overlay_player.h"

#include <gtest/gtest.h>

#include <string>

namespace {

RunRecord RunWithPath() {
  RunRecord run;
  run.scenario.fixRadial = 90;
  run.scenario.fixDme = 10;
  run.startRadial = 180;
  run.startDme = 3;
  run.path = {{0, 0, -3, 10.4f}, {60.5f, 4.125f, -3, 6.2f}, {61.5f, 4.25f, -2.875f, 6}};
  return run;
}

}  // namespace

TEST(OverlayTracksScript, HoldsEverySampleOfEveryTrackWithItsStyle) {
  const RunRecord a = RunWithPath();
  RunRecord b = RunWithPath();
  b.path.pop_back();
  const std::string script = OverlayTracksScript("exercise-1", {{"Ann (run 1)", &a}, {"Bo (run 2)", &b}});
  EXPECT_NE(script.find("id: \"exercise-1\""), std::string::npos) << script;
  EXPECT_NE(script.find("samples: [[0.000,0.000,-3.000],[60.500,4.125,-3.000],[61.500,4.250,-2.875]]"), std::string::npos) << script;
  EXPECT_NE(script.find("samples: [[0.000,0.000,-3.000],[60.500,4.125,-3.000]]"), std::string::npos) << script;
  EXPECT_NE(script.find("colour: \"" + ClassTrackStyle(1).colour + "\""), std::string::npos) << script;
  // The fix 10 NM east of the station, the start 3 NM south of it.
  EXPECT_NE(script.find("fix: [10.000,0.000]"), std::string::npos) << script;
  EXPECT_NE(script.find("start: [0.000,-3.000]"), std::string::npos) << script;
}

TEST(OverlayTracksScript, AStudentsNameCannotEndTheStringOrTheScript) {
  const RunRecord run = RunWithPath();
  const std::string script = OverlayTracksScript("exercise-1", {{"\"});</script><script>alert(1)//\\\n", &run}});
  EXPECT_EQ(script.find("</script>"), std::string::npos) << script;
  EXPECT_NE(script.find("label: \"\\\"});\\u003c/script\\u003e\\u003cscript\\u003ealert(1)//\\\\\\u000a\""),
            std::string::npos)
      << script;
}
