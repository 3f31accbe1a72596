// Recording a session at the host boundary: a host that passes everything through and writes it down.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "console/host.h"
#include "recording/recording_format.h"

// Stands between the console and the real host: every clock reading and every
// wait's outcome (the keys pushed during it, kept or dropped) goes to the
// writer as it happens, and the console gets exactly what the real host gave.
// A host that changes Session().student during a wait (the page's name field)
// has the change written down after that wait.
class RecordingHost : public Host {
 public:
  RecordingHost(Host& inner, RecordingWriter& writer);
  ~RecordingHost() override;
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  double Now() override;
  void Wait(const WaitRequest& request) override;
  void Present(const Screen& screen) override;
  double WaitEnded() override { return inner_.WaitEnded(); }

 private:
  Host& inner_;
  RecordingWriter& writer_;
  std::vector<std::string> keys_;  // pushed during the wait under way
  std::string student_;            // Session().student as last written down
};

// What every front end runs to record: the header from the command-line text,
// Session() and the real host's clock now, then the whole program on a
// RecordingHost, then the end line.
void RunRecordedProgramOn(Host& inner, RecordingWriter& writer);

// A recording written to a file as it goes, each line with one write, so a
// program killed at any moment leaves every whole line it had. At
// recordingSizeLimit it stops, with WriteError saying so.
class RecordingFile {
 public:
  // False with error "cannot write recording FILE: reason" when it cannot be created.
  bool Open(const std::string& path, std::string& error);
  ~RecordingFile();
  RecordingWriter& Writer() { return writer_; }
  // A whole line (or several) written as they are: a recording written elsewhere.
  void Line(std::string_view line) { Write(this, line); }
  // "" when every line was written, else what went wrong.
  const std::string& WriteError() const { return writeError_; }
  // Closes and removes the file when nothing was written to it: the session
  // never started (the window was closed on a page before it).
  void RemoveIfEmpty();

 private:
  static void Write(void* context, std::string_view line);

  int file_ = -1;
  std::size_t written_ = 0;
  std::string path_;
  std::string writeError_;
  RecordingWriter writer_{&RecordingFile::Write, this};
};
