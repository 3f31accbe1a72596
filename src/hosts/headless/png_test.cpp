// Screen pictures written as PNG files and read back to palette indices.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "hosts/headless/png.h"

namespace {

// A fresh folder for this test's files, removed afterwards.
class PngFiles : public ::testing::Test {
 protected:
  // The process number and the test's name keep tests that run at the same time out of each
  // other's folders.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("zek-png-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string File(const std::string& name) const { return (folder_ / name).string(); }

 private:
  std::filesystem::path folder_;
};

// Stripes seven pixels wide, shifted by three colours on each row: column 7 of row 1 gets (1 + 3)
// % 16 = 4. A row has over 91 stripes, so each one shows all 16 colours. The one text cell is
// there to show that a picture does not carry it.
std::unique_ptr<Screen> EveryColourScreen() {
  auto screen = std::make_unique<Screen>();
  for (int row = 0; row < screenHeight; ++row)
    for (int column = 0; column < screenWidth; ++column)
      screen->pixels[row][column] = static_cast<std::uint8_t>((column / 7 + row * 3) % 16);
  screen->cells[0][0] = 'Z';
  return screen;
}

}  // namespace

TEST_F(PngFiles, EveryPaletteColourSurvivesTheRoundTrip) {
  const auto written = EveryColourScreen();
  std::string error;
  ASSERT_TRUE(WritePng(*written, File("all.png"), error)) << error;
  auto read = std::make_unique<Screen>();
  // A mark that ReadPng must wipe, which shows that it replaces the cells and does not just leave
  // them alone.
  read->cells[3][3] = 'x';
  ASSERT_TRUE(ReadPng(File("all.png"), *read, error)) << error;
  for (int row = 0; row < screenHeight; ++row)
    for (int column = 0; column < screenWidth; ++column)
      ASSERT_EQ(read->pixels[row][column], written->pixels[row][column])
          << "column " << column << ", row " << row;
  EXPECT_EQ(read->cells[0][0], 0);  // a picture holds no text cells
  EXPECT_EQ(read->cells[3][3], 0);
}

TEST_F(PngFiles, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  const auto screen = EveryColourScreen();
  std::string error;
  const std::string path = File("no-such-folder/picture.png");
  EXPECT_FALSE(WritePng(*screen, path, error));
  EXPECT_EQ(error, "cannot write " + path + ": No such file or directory");
  EXPECT_FALSE(WritePng(*screen, File(""), error));  // the folder itself
  EXPECT_EQ(error.rfind("cannot write ", 0), 0u) << error;

  auto broken = EveryColourScreen();
  // The very last pixel, so the check has to cover the whole screen to find it.
  broken->pixels[349][639] = 16;  // no colour of the palette
  EXPECT_FALSE(WritePng(*broken, File("broken.png"), error));
  EXPECT_NE(error.find("palette index 16 at column 639, row 349"), std::string::npos) << error;
}

TEST_F(PngFiles, ReadingRefusesWhatIsNotSuchAPicture) {
  const auto screen = EveryColourScreen();
  std::string error;
  ASSERT_TRUE(WritePng(*screen, File("good.png"), error)) << error;
  // Half a file keeps its signature and so gets past the first check. It fails inside libpng,
  // whose wording is not pinned down: the case asks only for "cannot read".
  const auto size = std::filesystem::file_size(File("good.png"));
  std::filesystem::copy_file(File("good.png"), File("cut.png"));
  std::filesystem::resize_file(File("cut.png"), size / 2);
  // The temporary stream is closed at the end of the statement, so the text is on disk before it
  // is read. The next line leaves a file of no bytes.
  std::ofstream(File("text.png")) << "not a picture at all\n";
  std::ofstream(File("empty.png"));

  struct Case {
    const char* name;
    const char* mentions;
  };
  for (const Case c : {Case{"cut.png", "cannot read"}, Case{"text.png", "not a PNG file"},
                       Case{"empty.png", "not a PNG file"},
                       Case{"missing.png", "No such file or directory"}}) {
    auto read = std::make_unique<Screen>();
    // A mark that must survive each refusal. The screen is new for each case, so one case cannot
    // hide another's damage.
    read->pixels[5][5] = 9;
    EXPECT_FALSE(ReadPng(File(c.name), *read, error)) << c.name;
    EXPECT_EQ(error.rfind("cannot read " + File(c.name) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_EQ(read->pixels[5][5], 9) << "a refused file leaves the screen as it was";
  }
}
