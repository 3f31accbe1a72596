// The results file: a header when it is new, rows appended, a run's row kept even when the program ends on its report.
#include "flow/results_log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exercise/results.h"

namespace {

// Runs ResultsFile against real files in the test directory and checks what is left on disk. Rows
// go in through Keep, the file is closed by a call or by leaving scope, and Contents reads the
// result back in binary, so line endings compare byte for byte. The cases cover one session,
// several one after another, two open together and eight processes at once. The fixture gives each
// test its own path and clears it on both sides.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ResultsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "results-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv";
    // A file left by an interrupted run would make Open take its path for existing files, and the
    // header and removal checks would then start from the wrong state.
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }
  std::string path_;
};

TEST_F(ResultsFileTest, HeaderOnlyWhenTheFileIsNew) {
  std::string error;
  {
    ResultsFile file;
    ASSERT_TRUE(file.Open(path_, error)) << error;
    // The provisional row is only held in memory; the complete one clears it, so a single row
    // reaches the file.
    file.Keep("first,provisional\r\n", ResultRow::Provisional);
    file.Keep("first,complete\r\n", ResultRow::Complete);
  }
  {
    ResultsFile file;
    ASSERT_TRUE(file.Open(path_, error)) << error;
    file.Keep("second,complete\r\n", ResultRow::Complete);
  }
  EXPECT_EQ(Contents(path_), ResultsCsvHeader() + "first,complete\r\nsecond,complete\r\n");
}

TEST_F(ResultsFileTest, ARowNeverCompletedIsWrittenAsItStood) {
  std::string error;
  ResultsFile file;
  ASSERT_TRUE(file.Open(path_, error)) << error;
  file.Keep("one,complete\r\n", ResultRow::Complete);
  file.Keep("two,provisional\r\n", ResultRow::Provisional);
  // Read while the file is still open: the complete row went out at once, the provisional one
  // waits for Close.
  EXPECT_EQ(Contents(path_), ResultsCsvHeader() + "one,complete\r\n");
  file.Close();
  EXPECT_EQ(Contents(path_), ResultsCsvHeader() + "one,complete\r\ntwo,provisional\r\n");
}

TEST_F(ResultsFileTest, AFileMadeForASessionWithoutRowsIsRemovedAgain) {
  // A session refused after the open (a bad script) leaves no file behind; a
  // file that was there before is kept as it was, even an empty one.
  struct Case {
    const char* what;
    bool existed;
    std::string before;
  };
  const Case cases[] = {{"new", false, ""}, {"empty", true, ""}, {"with rows", true, ResultsCsvHeader() + "old\r\n"}};
  for (const Case& c : cases) {
    std::remove(path_.c_str());
    // The temporary stream closes at the end of this statement, so the file exists with its full
    // content, even if empty, before Open sees it.
    if (c.existed) std::ofstream(path_, std::ios::binary) << c.before;
    std::string error;
    ResultsFile file;
    ASSERT_TRUE(file.Open(path_, error)) << c.what << ": " << error;
    file.Close();
    EXPECT_EQ(std::ifstream(path_).good(), c.existed) << c.what;
    if (c.existed) {
      EXPECT_EQ(Contents(path_), c.before) << c.what;
    }
  }
}

TEST_F(ResultsFileTest, AFileThatCannotBeWrittenIsRefusedAtOpen) {
  std::string error;
  ResultsFile file;
  EXPECT_FALSE(file.Open(::testing::TempDir() + "no-such-folder/results.csv", error));
  EXPECT_NE(error.find("cannot write results "), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(ResultsFileTest, SessionsStartingOnANewFileWriteTheHeaderOnce) {
  // Eight sessions open the new file at once and each appends its rows.
  constexpr int sessions = 8;
  constexpr int rows = 20;
  std::vector<pid_t> children;
  // A starting gate: the children block on reading until no write end is left open, which happens
  // when the parent closes its own after the last fork. Each child must also close its inherited
  // copy, or the read would never return 0.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  for (int s = 0; s < sessions; ++s) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[1]);
      char go;
      if (::read(ready[0], &go, 1) != 0) ::_exit(3);  // all start when the pipe closes
      ResultsFile file;
      std::string error;
      if (!file.Open(path_, error)) ::_exit(1);
      for (int r = 0; r < rows; ++r)
        file.Keep("session " + std::to_string(s) + " row " + std::to_string(r) + "\r\n", ResultRow::Complete);
      // Closed by hand because _exit runs no destructors; Failed is asked afterwards so that an
      // error during Close counts too.
      file.Close();
      ::_exit(file.Failed() ? 1 : 0);
    }
    children.push_back(child);
  }
  ::close(ready[0]);
  ::close(ready[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string text = Contents(path_);
  ASSERT_EQ(text.rfind(ResultsCsvHeader(), 0), 0u);
  // The search starts at 1 to step past the header already found at 0.
  EXPECT_EQ(text.find(ResultsCsvHeader(), 1), std::string::npos) << "the header twice";
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n';
  // One header line and 8 * 20 rows make 161; a lost or doubled row changes the count.
  EXPECT_EQ(lines, 1u + sessions * rows);
}

TEST_F(ResultsFileTest, ARowCutInTwoIsEndedBeforeTheNextIsAppended) {
  // The last byte is 'o', not a newline, so Write puts a line break in front of the next row.
  std::ofstream(path_, std::ios::binary) << ResultsCsvHeader() << "half a ro";
  std::string error;
  ResultsFile file;
  ASSERT_TRUE(file.Open(path_, error)) << error;
  file.Keep("whole,row\r\n", ResultRow::Complete);
  file.Close();
  EXPECT_EQ(Contents(path_), ResultsCsvHeader() + "half a ro\r\nwhole,row\r\n");
}

TEST_F(ResultsFileTest, ARowAnotherSessionAppendedIsNeverRemoved) {
  std::string error;
  ResultsFile first;   // makes the file, and never gets a row
  ASSERT_TRUE(first.Open(path_, error)) << error;
  {
    ResultsFile second;
    ASSERT_TRUE(second.Open(path_, error)) << error;
    second.Keep("second's,row\r\n", ResultRow::Complete);
  }
  // This session made the file and wrote nothing, so Close considers removing it, but finds a size
  // above zero and leaves it.
  first.Close();
  EXPECT_EQ(Contents(path_), ResultsCsvHeader() + "second's,row\r\n");
}

TEST_F(ResultsFileTest, ASessionWhoseFileWasTakenAwayEmptyWritesANewOne) {
  std::string error;
  ResultsFile second;
  ResultsFile first;   // makes the file, and never gets a row
  ASSERT_TRUE(first.Open(path_, error)) << error;
  ASSERT_TRUE(second.Open(path_, error)) << error;
  first.Close();       // takes the empty file away
  // The descriptor still refers to the unlinked file, whose link count is 0. Write therefore opens
  // the path again, creating a file, and starts it with the header.
  second.Keep("second's,row\r\n", ResultRow::Complete);
  second.Close();
  EXPECT_EQ(Contents(path_), ResultsCsvHeader() + "second's,row\r\n");
  EXPECT_FALSE(second.Failed());
}

TEST_F(ResultsFileTest, AFifoIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  std::string error;
  ResultsFile file;
  EXPECT_FALSE(file.Open(path_, error));
  EXPECT_EQ(error, "cannot write results " + path_ + ": not a regular file (a FIFO)");
}

}  // namespace
