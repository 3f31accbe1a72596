// The results log's rows and the file they are appended to.
#include "flow/results_log.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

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

bool ResultsFile::Open(const std::string& path, std::string& error) {
  Close();
  path_ = path;
  failed_ = false;
  rowWritten_ = false;
  std::error_code unknown;
  madeHere_ = !std::filesystem::exists(path, unknown) && !unknown;
  file_ = std::fopen(path.c_str(), "ab");
  if (file_ == nullptr) {
    error = "cannot write results " + ShownText(path) + ": " + std::strerror(errno);
    return false;
  }
  if (std::fseek(file_, 0, SEEK_END) != 0 || std::ftell(file_) < 0) {
    error = "cannot write results " + ShownText(path) + ": " + std::strerror(errno);
    std::fclose(file_);
    file_ = nullptr;
    if (madeHere_) std::remove(path.c_str());
    return false;
  }
  if (std::ftell(file_) == 0) {
    const std::string header = ResultsCsvHeader();
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size() || std::fflush(file_) != 0) {
      error = "cannot write results " + ShownText(path) + ": " + std::strerror(errno);
      std::fclose(file_);
      file_ = nullptr;
      if (madeHere_) std::remove(path.c_str());
      return false;
    }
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
  if (file_ == nullptr) return;
  if (!pending_.empty()) Write(pending_);
  pending_.clear();
  if (std::fclose(file_) != 0 && !failed_) {
    std::fprintf(stderr, "zek: cannot write results %s: %s\n", ShownText(path_).c_str(), std::strerror(errno));
  }
  file_ = nullptr;
  if (madeHere_ && !rowWritten_) std::remove(path_.c_str());
}

void ResultsFile::Write(const std::string& text) {
  if (file_ == nullptr) return;
  rowWritten_ = true;
  if (std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0) return;
  if (!failed_) {
    std::fprintf(stderr, "zek: cannot write results %s: %s\n", ShownText(path_).c_str(), std::strerror(errno));
    failed_ = true;
  }
}
