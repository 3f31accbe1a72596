// The results log: one CSV row per run, handed to where the front end keeps them.
#pragma once

#include <functional>
#include <string>

#include "flow/run_watch.h"

// How far a row is known. A row is first handed over when the report is on the
// screen, with every value but the track points; then again, complete, when
// the closing view is shown. A keeper keeps the last it was given for a run.
enum class ResultRow { Provisional, Complete };

// Watches the runs while it lives and hands each one's row to keep(row, state).
// The row is handed over at the report, not only at the closing view: a window
// closed on the report would otherwise lose the run, and closed there it loses
// only the track count, which the closing view adds.
class ResultsLog : public RunWatcher {
 public:
  using Keeper = std::function<void(const std::string& row, ResultRow state)>;
  explicit ResultsLog(Keeper keep);
  ~ResultsLog() override;
  ResultsLog(const ResultsLog&) = delete;
  ResultsLog& operator=(const ResultsLog&) = delete;

  void RunReported(const RunRecord& run) override;
  void RunViewShown(const RunRecord& run) override;

 private:
  Keeper keep_;
};

// A results file the rows are appended to, by any number of sessions at once:
// each row goes in with one write under an advisory lock (flock), the header
// first when the file is empty, a line break first when the last line has
// none. A provisional row is written when the complete one comes, or when the
// file is closed without it (the program ended on the report). A file that
// Open made and that is still empty at Close is removed again, so a session
// refused after the open (a bad script, say) leaves no file behind.
class ResultsFile {
 public:
  ResultsFile() = default;
  ~ResultsFile();
  ResultsFile(const ResultsFile&) = delete;
  ResultsFile& operator=(const ResultsFile&) = delete;

  // Opens path for appending (a regular file only); false with the problem in
  // error ("cannot write results FILE: reason").
  bool Open(const std::string& path, std::string& error);
  void Keep(const std::string& row, ResultRow state);
  // Writes what is pending and closes; reports a failed write once on standard error.
  void Close();
  // A row could not be written (said on standard error): the session ends with status 2.
  bool Failed() const { return failed_; }

 private:
  void Write(const std::string& row);
  void Fail(const std::string& reason);

  int file_ = -1;
  std::string path_;
  std::string pending_;
  bool failed_ = false;
  bool madeHere_ = false;   // this Open created the file
  bool rowWritten_ = false;
};
