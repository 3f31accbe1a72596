// The one door for files: bounded reads of regular files only, folders written whole or not at all.
#include "console/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the file routines against a real temporary folder, made fresh for each test and removed
// after it. The tests set up files, FIFOs, links and locks with the standard library and system
// calls, call one routine or a StagedFolder sequence, then compare contents and the names left in
// the folder. Comparing the full list of names is what shows that no temporary folder stays
// behind.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "zek-files-XXXXXX";
    // mkdtemp rewrites the X's inside the string itself, so pattern holds the real name
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(FilesTest, ReadsRegularFilesWithinTheLimitAndRefusesTheRestAtOnce) {
  // The unnamed stream closes at the end of the statement, so the five bytes are in the file
  // before it is read.
  std::ofstream(Path("small")) << "12345";
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  struct Case {
    std::string name;
    std::size_t limit;
    FileRead expected;
    std::string reason;
  };
  // The limits 5 and 4 sit on both sides of the five-byte file: exactly the limit is still read,
  // one less is too large. TooLarge leaves reason empty, since it is not a system failure.
  const Case cases[] = {
      {"small", 5, FileRead::Read, ""},
      {"small", 4, FileRead::TooLarge, ""},
      // No writer ever opens the FIFO: a blocking open would never return.
      {"fifo", 100, FileRead::Failed, "not a regular file (a FIFO)"},
      {"folder", 100, FileRead::Failed, "Is a directory"},
      {"missing", 100, FileRead::Failed, "No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string text, reason;
    EXPECT_EQ(ReadFileBounded(Path(c.name), c.limit, text, reason), c.expected) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
    if (c.expected == FileRead::Read) {
      EXPECT_EQ(text, "12345");
    }
  }
}

TEST_F(FilesTest, WritingRefusesAFifoWithoutWaitingForItsReader) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  std::string error;
  // No reader has the FIFO open, so the open itself fails with ENXIO; the test checks that this
  // still gets the FIFO wording.
  EXPECT_FALSE(WriteWholeFile(Path("fifo"), "x", error));
  EXPECT_NE(error.find("not a regular file (a FIFO)"), std::string::npos) << error;
  std::string reason;
  // The append flags take the same checked open and must be refused without waiting as well.
  EXPECT_LT(OpenRegularFile(Path("fifo"), O_WRONLY | O_APPEND, reason), 0);
}

// The old folder holds only "index.html" and "maps", both top-level names of the new files, so
// Commit may replace it without AlsoReplaceable.
TEST_F(FilesTest, AReplacedFolderIsSwappedWholeAndNothingIsLeftBeside) {
  const std::string site = Path("site");
  fs::create_directories(site + "/maps");
  std::ofstream(site + "/index.html") << "old";
  std::ofstream(site + "/maps/old.svg") << "old map";
  StagedFolder folder;
  std::string error;
  ASSERT_TRUE(folder.Begin(site, StagedFolder::Placing::Replace, error)) << error;
  ASSERT_TRUE(folder.Write("index.html", "new", error)) << error;
  ASSERT_TRUE(folder.Write("maps/new.svg", "new map", error)) << error;
  // Until the commit, the old folder stands as it was.
  EXPECT_EQ(Contents(site + "/index.html"), "old");
  ASSERT_TRUE(folder.Commit(error)) << error;
  EXPECT_EQ(Contents(site + "/index.html"), "new");
  EXPECT_EQ(Contents(site + "/maps/new.svg"), "new map");
  // The old map was never written by this run, yet it goes, because "maps" is replaced whole and
  // not merged.
  EXPECT_FALSE(fs::exists(site + "/maps/old.svg"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"site"}));
  // The folder in place has the permissions of any folder made here, not mkdtemp's 0700.
  struct stat info {};
  ASSERT_EQ(::stat(site.c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a mask of 022, for example, both sides are 0755.
  EXPECT_EQ(info.st_mode & 0777, 0777 & ~mask);
}

// "mine.txt" is a name this run did not write. Replace would refuse the folder for it; AddTo moves
// the new file in beside it.
TEST_F(FilesTest, AFolderAddedToKeepsWhatItHeld) {
  const std::string pictures = Path("pics");
  fs::create_directory(pictures);
  std::ofstream(pictures + "/mine.txt") << "mine";
  StagedFolder folder;
  std::string error;
  ASSERT_TRUE(folder.Begin(pictures, StagedFolder::Placing::AddTo, error)) << error;
  ASSERT_TRUE(folder.Write("t000000.png", "png", error)) << error;
  ASSERT_TRUE(folder.Commit(error)) << error;
  EXPECT_EQ(Contents(pictures + "/mine.txt"), "mine");
  EXPECT_EQ(Contents(pictures + "/t000000.png"), "png");
  // The emptied temporary folder must be gone too, though here only its file was moved and not the
  // folder.
  EXPECT_EQ(Names(), (std::vector<std::string>{"pics"}));
}

TEST_F(FilesTest, AFolderDiscardedLeavesNothing) {
  {
    // The inner block ends without a Commit, so the destructor has to remove the temporary folder
    // and the file in it.
    StagedFolder folder;
    std::string error;
    ASSERT_TRUE(folder.Begin(Path("site"), StagedFolder::Placing::Replace, error)) << error;
    ASSERT_TRUE(folder.Write("index.html", "never shown", error)) << error;
  }
  EXPECT_TRUE(Names().empty());
}

TEST_F(FilesTest, LeftoversOfAKilledRunAreRemovedButNotOneInUse) {
  // What a killed run leaves: a temporary folder nobody holds.
  fs::create_directories(Path("site.partial-AbC123/maps"));
  std::ofstream(Path("site.partial-AbC123/maps/x.svg")) << "half";
  // A run still writing holds its lock.
  fs::create_directory(Path("site.partial-InUse1"));
  // An flock belongs to one opening of the folder, so this descriptor conflicts with the one
  // RemoveLeftoverStaging opens, even within the same process.
  const int held = ::open(Path("site.partial-InUse1").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // Names that only look alike are not this program's.
  fs::create_directory(Path("site.partial-toolong"));
  std::ofstream(Path("other.partial-AbC123")) << "someone else's";
  RemoveLeftoverStaging(Path("site"));
  // Three entries survive for different reasons: another target's prefix, a held lock, and seven
  // characters after the mark instead of six. Only "site.partial-AbC123" is removed.
  EXPECT_EQ(Names(), (std::vector<std::string>{"other.partial-AbC123", "site.partial-InUse1", "site.partial-toolong"}));
  ::close(held);
}

TEST_F(FilesTest, ALinkPlantedWhereTheFolderWouldBeIsNeverFollowed) {
  std::ofstream(Path("victim")) << "precious";
  // A link may be made before the folder it points to; by the time Begin runs, it leads to a real
  // folder, so the refusal is for being a link and not for a missing target.
  fs::create_directory_symlink(dir_ / "elsewhere", Path("site"));
  fs::create_directory(Path("elsewhere"));
  StagedFolder folder;
  std::string error;
  EXPECT_FALSE(folder.Begin(Path("site"), StagedFolder::Placing::Replace, error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  EXPECT_EQ(Contents(Path("victim")), "precious");
}

TEST_F(FilesTest, NamesOutsideTheFolderAreRefused) {
  StagedFolder folder;
  std::string error;
  ASSERT_TRUE(folder.Begin(Path("site"), StagedFolder::Placing::Replace, error)) << error;
  // The names fail in turn on a ".." part, a leading slash, an empty middle part, an empty name,
  // and a ".." after a valid first part. Write refuses them before it makes a file or subfolder,
  // and the folder stays begun for the next name.
  for (const char* name : {"../escape", "/abs", "a//b", "", "maps/../../x"}) {
    EXPECT_FALSE(folder.Write(name, "x", error)) << name;
    EXPECT_NE(error.find("not a name inside the folder"), std::string::npos) << name << ": " << error;
  }
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape"));
}

}  // namespace
