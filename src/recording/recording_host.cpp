// Recording a session at the host boundary, into a file flushed line by line.
#include "recording/recording_host.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "console/console.h"
#include "console/files.h"
#include "console/program_version.h"
#include "console/shown_text.h"
#include "flow/driver.h"

// Clock readings and waits go to the inner host first and then to the writer, so the recording
// keeps the order in which the program met them. RunRecordedProgramOn frames that stream with the
// header before the program and the end line after it. RecordingFile takes the writer's finished
// lines through a static sink and appends them until the first failure or the size limit.
RecordingHost::RecordingHost(Host& inner, RecordingWriter& writer)
    : inner_(inner), writer_(writer), student_(Session().student) {
  ListenToPushedKeys([this](const std::string& key) { keys_.push_back(key); });
}

RecordingHost::~RecordingHost() { ListenToPushedKeys(nullptr); }

double RecordingHost::Now() {
  const double now = inner_.Now();
  writer_.Reading(now);
  return now;
}

void RecordingHost::Wait(const WaitRequest& request) {
  // Keys pushed before this wait are dropped here, so the wait's line holds only its own.
  keys_.clear();
  const std::uint16_t code = WaitRequestCode(request);
  try {
    inner_.Wait(request);
  } catch (const ProgramEnded&) {
    writer_.Waited(code, inner_.WaitEnded(), keys_, true);
    throw;
  }
  // The end of the wait places it in time; the console does not get this reading.
  writer_.Waited(code, inner_.WaitEnded(), keys_, false);
  if (Session().student != student_) {
    student_ = Session().student;
    writer_.StudentChanged(student_);
  }
}

void RecordingHost::Present(const Screen& screen) { inner_.Present(screen); }

void RunRecordedProgramOn(Host& inner, RecordingWriter& writer) {
  RecordingHeader header;
  header.formatVersion = recordingFormatVersion;
  header.programVersion = programVersion;
  // Taken from inner directly: the start clock belongs in the header, not among the readings.
  header.clockStart = inner.Now();
  header.commandLineText = CommandLineText();
  header.session = Session();
  writer.WriteHeader(header);
  {
    // The inner scope destroys the host, and with it the key listener, before the end line is
    // written.
    RecordingHost host(inner, writer);
    RunProgramOn(host);
  }
  writer.Ended();
}

bool RecordingFile::Open(const std::string& path, std::string& error) {
  path_ = path;
  std::string reason;
  file_ = OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC, reason);
  if (file_ < 0) {
    error = "cannot write recording " + ShownText(path) + ": " + reason;
    return false;
  }
  return true;
}

void RecordingFile::RemoveIfEmpty() {
  if (file_ < 0 || written_ > 0) return;
  ::close(file_);
  // Keeps the destructor from closing the descriptor again and makes later writes return at once.
  file_ = -1;
  ::unlink(path_.c_str());
}

RecordingFile::~RecordingFile() {
  if (file_ >= 0) ::close(file_);
}

void RecordingFile::Write(void* context, std::string_view line) {
  auto* self = static_cast<RecordingFile*>(context);
  // The first error is final: each checksum covers all earlier text, so a line written after a gap
  // would not match.
  if (self->file_ < 0 || !self->writeError_.empty()) return;
  // What is written is what a replay reads back: at the limit the recording
  // ends cut short, everything before it whole.
  if (self->written_ + line.size() > recordingSizeLimit) {
    // The shift turns bytes into megabytes: 67108864 >> 20 is 64.
    self->writeError_ = "recording " + ShownText(self->path_) + " reached " +
                        std::to_string(recordingSizeLimit >> 20) +
                        " MB, the most a recording holds: the rest of the session was not recorded";
    return;
  }
  std::string reason;
  if (!WriteAll(self->file_, line, reason)) {
    self->writeError_ = "cannot write recording " + ShownText(self->path_) + ": " + reason;
    return;
  }
  self->written_ += line.size();
}
