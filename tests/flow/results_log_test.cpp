// The results file: a header when it is new, rows appended, a run's row kept even when the program ends on its report.
#include "flow/results_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "exercise/results.h"

namespace {

// Reads in binary so that the CRLF row endings are compared byte for byte. A file that cannot be
// opened gives an empty string, just as an empty file does, so a test of whether the file exists
// needs another check.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ResultsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name is part of the path, so tests run side by side do not write to each
    // other's file.
    path_ = ::testing::TempDir() + "results-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv";
    // A file left by an interrupted run would count as existing and change what the header checks
    // see. Removing a missing file merely fails, and that result is ignored.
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
    file.Keep("first,provisional\r\n", ResultRow::Provisional);
    // The complete row takes the place of the provisional one kept before it: the final contents
    // hold "first,complete" and no trace of "first,provisional".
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
  // Read while the file is still open: the header and the complete row must already be on disk,
  // while the provisional row is held back until Close writes it.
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
    // The temporary stream is closed at the end of this statement, so the old contents are on disk
    // before Open looks at the path.
    if (c.existed) std::ofstream(path_, std::ios::binary) << c.before;
    std::string error;
    ResultsFile file;
    ASSERT_TRUE(file.Open(path_, error)) << c.what << ": " << error;
    file.Close();
    EXPECT_EQ(std::ifstream(path_).good(), c.existed) << c.what;
    if (c.existed) {
      // An empty file that was there stays but ends up holding the header; one with rows comes
      // back unchanged, without a second header.
      EXPECT_EQ(Contents(path_), c.before.empty() ? ResultsCsvHeader() : c.before) << c.what;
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

}  // namespace
