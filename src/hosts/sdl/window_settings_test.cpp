// The window's opening size on any work area, and the settings file it remembers its size in.
#include "hosts/sdl/window_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the window's opening size against a table of work areas, the settings text by reading
// back what was written, the settings file inside a temporary folder, and the file's path by
// changing the environment. The file tests share a fixture that makes a fresh folder before each
// one and removes it afterwards. The path test changes HOME and XDG_CONFIG_HOME for the whole
// process, so it has to put both back before it ends.
constexpr ShownAspect round = ShownAspect::Round, classic = ShownAspect::FourByThree;

// The frame's numbers are left, right, top and bottom, and an empty remembered size stands for a
// first opening. The frame comes off the work area first: {1, 1, 29, 1} on 1366x768 leaves
// 1364x738, where the height limits, while {2, 3, 20, 4} on 1920x1440 leaves 1915x1416, where the
// width does.
struct OpeningCase {
  const char* what;
  int areaWidth, areaHeight;
  FrameExtents frame;
  ShownAspect aspect;
  std::optional<WindowSize> remembered;
  WindowSize expected;
};

TEST(WindowOpening, LargestSizeThatFitsTheWorkAreaOrTheRememberedOne) {
  const std::vector<OpeningCase> cases = {
      {"a laptop's screen, no frame: its whole height", 1366, 768, {}, round, {}, {1123, 768}},
      {"a laptop's screen with a frame: the height left inside it", 1366, 768, {1, 1, 29, 1}, round, {},
       {1080, 738}},
      {"a laptop's screen at 4:3", 1366, 768, {}, classic, {}, {1024, 768}},
      {"a wide screen: the width limits", 1920, 1440, {}, round, {}, {1920, 1313}},
      {"a wide screen with a frame", 1920, 1440, {2, 3, 20, 4}, round, {}, {1915, 1309}},
      {"a remembered size that fits", 1920, 1440, {2, 3, 20, 4}, round, WindowSize{1000, 700},
       {1000, 700}},
      {"a remembered size too large for this screen", 1366, 768, {}, round, WindowSize{1920, 1313},
       {1123, 768}},
      {"a remembered size below the smallest window", 1366, 768, {}, round, WindowSize{300, 200},
       {1123, 768}},
      {"a screen smaller than the smallest window", 600, 400, {}, round, {}, {640, 438}},
      {"a frame as large as the screen", 800, 600, {400, 400, 300, 300}, round, {}, {640, 438}},
  };
  for (const OpeningCase& c : cases) {
    EXPECT_EQ(OpeningSize(c.areaWidth, c.areaHeight, c.frame, c.aspect, c.remembered), c.expected)
        << c.what;
  }
}

TEST(WindowSettingsText, WrittenSettingsReadBackAndBadLinesAreIgnored) {
  WindowSettings settings;
  settings.round = WindowSize{1123, 768};
  settings.fourByThree = WindowSize{1024, 768};
  settings.fullscreen = true;
  const WindowSettings back = WindowSettingsFromText(WindowSettingsText(settings));
  EXPECT_EQ(back.round, settings.round);
  EXPECT_EQ(back.fourByThree, settings.fourByThree);
  EXPECT_TRUE(back.fullscreen);

  // Near misses of a sound line: 12x lacks a height, 1e3 is not plain digits, and blanks inside
  // 1000 x 800 are refused although blanks around the whole value are accepted below.
  for (const char* bad : {"window = 12x", "window = x800", "window = -5x100", "window = 99999x10",
                          "window = 1e3x800", "window = 1000x800 extra", "window 1000x800",
                          "fullscreen = maybe", "\x01\x02\xff=\xfe", "window = 1000 x 800"}) {
    const WindowSettings read = WindowSettingsFromText(bad);
    EXPECT_FALSE(read.round.has_value()) << bad;
    EXPECT_FALSE(read.fullscreen) << bad;
  }
  const WindowSettings spaced = WindowSettingsFromText("# a note\n\n  window=1000x700  \r\nfullscreen = no\n");
  EXPECT_EQ(spaced.round, (WindowSize{1000, 700}));
  EXPECT_FALSE(spaced.fullscreen);
}

class WindowSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's, so it needs a string it can change;
    // folder_ is set only once the folder exists.
    std::string folder = (std::filesystem::temp_directory_path() / "zek-window-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    folder_ = folder;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }
  std::string folder_;
};

TEST_F(WindowSettingsFile, WrittenIntoFoldersMadeForItAndReadBack) {
  // Neither config nor zek exists yet, so the first write has to make both levels; the second
  // write then meets an existing file and must replace it.
  const std::string path = folder_ + "/config/zek/window.conf";
  WindowSettings settings;
  settings.round = WindowSize{1280, 875};
  std::string error;
  ASSERT_TRUE(WriteWindowSettings(path, settings, error)) << error;
  EXPECT_EQ(ReadWindowSettings(path).round, settings.round);
  settings.round = WindowSize{700, 500};
  settings.fullscreen = true;
  ASSERT_TRUE(WriteWindowSettings(path, settings, error)) << error;
  const WindowSettings back = ReadWindowSettings(path);
  EXPECT_EQ(back.round, settings.round);
  EXPECT_TRUE(back.fullscreen);
}

TEST_F(WindowSettingsFile, AFileThatCannotBeReadOrWrittenIsNoCrashAndNoSetting) {
  std::string error;
  // Where a file stands in the way of the folder, nothing can be written.
  std::ofstream(folder_ + "/blocked") << "a file";
  // blocked is a plain file, so no folder zek can be made beneath it, and the reason must name the
  // obstacle.
  EXPECT_FALSE(WriteWindowSettings(folder_ + "/blocked/zek/window.conf", WindowSettings{}, error));
  EXPECT_NE(error.find("blocked"), std::string::npos) << error;

  const std::string good = folder_ + "/good.conf";
  std::ofstream(good) << "window = 1000x700\n";
  // The first line is sound and the rest is a mere note, so only the file's size can be the cause
  // of its refusal.
  std::ofstream(folder_ + "/large.conf") << "window = 1000x700\n" << std::string(10000, '#') << "\n";
  // The link leads to a file with a good size, so following it would yield 1000x700 and fail the
  // check below.
  ASSERT_EQ(symlink(good.c_str(), (folder_ + "/link.conf").c_str()), 0);
  // Nothing ever writes to this pipe: a reader that opened it in the ordinary blocking way would
  // hang the test.
  ASSERT_EQ(mkfifo((folder_ + "/fifo.conf").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((folder_ + "/folder.conf").c_str(), 0700), 0);
  EXPECT_EQ(ReadWindowSettings(good).round, (WindowSize{1000, 700}));
  for (const char* name : {"missing.conf", "large.conf", "link.conf", "fifo.conf", "folder.conf"}) {
    const WindowSettings read = ReadWindowSettings(folder_ + "/" + name);
    EXPECT_FALSE(read.round.has_value()) << name;
  }
  EXPECT_FALSE(ReadWindowSettings("").round.has_value());
}

TEST(WindowSettingsPath, FromXdgConfigHomeOrHome) {
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  const char* savedHome = std::getenv("HOME");
  // The values are copied before the first setenv, which may invalidate what getenv returned;
  // afterwards the two pointers only tell whether a variable was set.
  const std::string config = savedConfig ? savedConfig : "", home = savedHome ? savedHome : "";
  setenv("HOME", "/home/student", 1);
  setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  EXPECT_EQ(WindowSettingsPath(), "/somewhere/config/zek/window.conf");
  setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored, as XDG says
  EXPECT_EQ(WindowSettingsPath(), "/home/student/.config/zek/window.conf");
  setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(WindowSettingsPath(), "/home/student/.config/zek/window.conf");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(WindowSettingsPath(), "");
  // A variable that was not set at the start needs nothing here, as both have just been unset.
  if (savedConfig) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  if (savedHome) setenv("HOME", home.c_str(), 1);
}

}  // namespace
