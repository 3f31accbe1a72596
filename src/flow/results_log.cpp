// The results log's rows and the file they are appended to.
#include "flow/results_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/files.h"
#include "console/shown_text.h"
#include "exercise/results.h"
#include "exercise/session_inputs.h"
#include "exercise/session_time.h"

namespace {

std::string RowOf(const RunRecord& run) {
  return ResultsCsvRow(run, LocalDateTimeText(Session().date, run.startClock), run.student);
}

}  // namespace

ResultsLog::ResultsLog(Keeper keep) : keep_(std::move(keep)) { AddRunWatcher(*this); }

ResultsLog::~ResultsLog() { RemoveRunWatcher(*this); }

void ResultsLog::RunReported(const RunRecord& run) { keep_(RowOf(run), ResultRow::Provisional); }

void ResultsLog::RunViewShown(const RunRecord& run) { keep_(RowOf(run), ResultRow::Complete); }

ResultsFile::~ResultsFile() { Close(); }

namespace {

// Holds the advisory lock every session takes on a results file while it
// looks at the file's end and appends, so two sessions never both write the
// header or interleave their rows.
class FileLock {
 public:
  explicit FileLock(int descriptor) : descriptor_(descriptor) {
    while (::flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FileLock() { ::flock(descriptor_, LOCK_UN); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int descriptor_;
};

}  // namespace

bool ResultsFile::Open(const std::string& path, std::string& error) {
  Close();
  path_ = path;
  failed_ = false;
  rowWritten_ = false;
  std::string reason;
  // Made here only when this open creates it: then, and only while it is
  // still empty, Close may take it away again.
  file_ = OpenRegularFile(path, O_RDWR | O_APPEND | O_CREAT | O_EXCL, reason);
  madeHere_ = file_ >= 0;
  if (file_ < 0 && errno == EEXIST) file_ = OpenRegularFile(path, O_RDWR | O_APPEND, reason);
  if (file_ < 0) {
    error = "cannot write results " + ShownText(path) + ": " + reason;
    return false;
  }
  return true;
}

void ResultsFile::Keep(const std::string& row, ResultRow state) {
  if (state == ResultRow::Provisional) {
    pending_ = row;
    return;
  }
  pending_.clear();
  Write(row);
}

void ResultsFile::Close() {
  if (file_ < 0) return;
  if (!pending_.empty()) Write(pending_);
  pending_.clear();
  if (madeHere_ && !rowWritten_) {
    // Taken away only when it is still the empty file this session made: a
    // row another session appended meanwhile keeps it.
    FileLock lock(file_);
    struct stat held {};
    struct stat named {};
    if (::fstat(file_, &held) == 0 && held.st_size == 0 && ::lstat(path_.c_str(), &named) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      ::unlink(path_.c_str());
  }
  if (::close(file_) != 0 && !failed_) Fail(std::strerror(errno));
  file_ = -1;
}

void ResultsFile::Fail(const std::string& reason) {
  if (failed_) return;
  std::fprintf(stderr, "zek: cannot write results %s: %s\n", ShownText(path_).c_str(), reason.c_str());
  failed_ = true;
}

void ResultsFile::Write(const std::string& row) {
  if (file_ < 0) return;
  rowWritten_ = true;
  for (int attempt = 0;; ++attempt) {
    FileLock lock(file_);
    struct stat held {};
    if (::fstat(file_, &held) != 0) return Fail(std::strerror(errno));
    // Another session took the file away (empty) after this one opened it: a new one.
    if (held.st_nlink == 0 && attempt < 3) {
      std::string reason;
      const int again = OpenRegularFile(path_, O_RDWR | O_APPEND | O_CREAT, reason);
      if (again < 0) return Fail(reason);
      ::close(file_);
      file_ = again;
      madeHere_ = false;
      continue;
    }
    // The header on an empty file; a line break after a last line that has none
    // (a row cut in two by a full disk or a killed program), so this row stands alone.
    std::string text;
    if (held.st_size == 0) {
      text = ResultsCsvHeader();
    } else {
      char last = '\n';
      if (::pread(file_, &last, 1, held.st_size - 1) == 1 && last != '\n') text = "\r\n";
    }
    text += row;
    // One write for the row: it is in the file whole or, when the disk is full,
    // taken out again.
    ssize_t wrote;
    do {
      wrote = ::write(file_, text.data(), text.size());
    } while (wrote < 0 && errno == EINTR);
    if (wrote == static_cast<ssize_t>(text.size())) return;
    const std::string reason = std::strerror(wrote < 0 ? errno : ENOSPC);
    if (wrote > 0 && ::ftruncate(file_, held.st_size) != 0) {
      // the row stays cut; the next append ends its line first
    }
    return Fail(reason);
  }
}
