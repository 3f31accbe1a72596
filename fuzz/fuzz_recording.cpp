// Fuzz target: the recording reader, fed any text and the same text with its checksums made right.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "recording/recording_format.h"

namespace {

// The sink handed to RecordingWriter: context is the std::string that collects the output, and it
// must outlive the writer's last call. Nothing is added between the pieces.
void AppendLine(void* context, std::string_view line) { static_cast<std::string*>(context)->append(line); }

// Exactly eight digits, lowercase only, the form that "%08x" writes below: "0012abcd" passes,
// "0012ABCD" and "12abcd" do not.
bool IsChecksum(std::string_view word) {
  if (word.size() != 8) return false;
  for (const char c : word)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The text with every line after the first ending in the checksum it should
// have, so that changed lines reach the reader's other checks.
std::string WithChecksumsMadeRight(std::string_view text) {
  std::string mended;
  std::uint32_t crc = 0;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still a line, and it gains one below. Setting text to empty
    // then is what ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::string body(line);
    if (first) {
      // The first line carries no checksum of its own, but its bytes, newline included, start the
      // running CRC that the later lines build on.
      body += '\n';
      crc = ContinueCrc32(0, body);
    } else {
      const std::size_t blank = body.rfind(' ');
      // An old checksum goes together with its blank: "abc 0123abcd" becomes "abc". A last word of
      // any other form is kept as content, and the new sum follows it.
      if (blank != std::string::npos && IsChecksum(std::string_view(body).substr(blank + 1))) body.resize(blank);
      const std::uint32_t sum = ContinueCrc32(crc, body);
      char tail[16];
      std::snprintf(tail, sizeof tail, " %08x\n", static_cast<unsigned>(sum));
      // The CRC runs on over the checksum text and the newline too, so each sum depends on
      // everything written before it. A change to one line therefore means new sums for the lines
      // after it.
      crc = ContinueCrc32(sum, tail);
      body += tail;
    }
    first = false;
    mended += body;
  }
  return mended;
}

// The clocks are compared bit by bit: with ==, a NaN would differ from itself and -0 would pass
// for 0.
bool SameEvent(const RecordingEvent& a, const RecordingEvent& b) {
  return a.kind == b.kind && std::memcmp(&a.clock, &b.clock, sizeof a.clock) == 0 && a.request == b.request &&
         a.Keys() == b.Keys() && a.endsProgram == b.endsProgram && a.student == b.student;
}

// What the reader accepts, the writer writes back to the same recording.
void CheckWrittenBack(const Recording& recording) {
  std::string written;
  // The writer gets the header first and then one call per event, in the recorded order; the text
  // it makes is parsed again and compared part by part.
  RecordingWriter writer(&AppendLine, &written);
  writer.WriteHeader(recording.header);
  for (const RecordingEvent& event : recording.events) {
    if (event.kind == RecordingEvent::Kind::Clock) writer.Reading(event.clock);
    if (event.kind == RecordingEvent::Kind::Wait)
      writer.Waited(event.request, event.clock, event.Keys(), event.endsProgram);
    if (event.kind == RecordingEvent::Kind::Student) writer.StudentChanged(event.student);
    if (event.kind == RecordingEvent::Kind::End) writer.Ended();
  }
  Recording again;
  std::string error;
  FuzzCheck(ParseRecording(written, again, error), "a recording written back reads again:", error);
  const RecordingHeader& h = recording.header;
  const RecordingHeader& g = again.header;
  FuzzCheck(std::memcmp(&h.clockStart, &g.clockStart, sizeof h.clockStart) == 0 &&
                h.commandLineText == g.commandLineText && h.session.date == g.session.date &&
                h.session.student == g.session.student && h.session.exerciseName == g.session.exerciseName &&
                h.session.exerciseText == g.session.exerciseText,
            "a recording written back has the same header");
  FuzzCheck(again.events.size() == recording.events.size(), "a recording written back has the same events");
  // The two lists are walked in step. Both readers must reach their null in the same round, so
  // once a is known to be set, b may be dereferenced as well.
  RecordingEvents::Reader first(recording.events);
  RecordingEvents::Reader second(again.events);
  for (;;) {
    const RecordingEvent* a = first.Next();
    const RecordingEvent* b = second.Next();
    FuzzCheck((a == nullptr) == (b == nullptr), "a recording written back has as many events");
    if (a == nullptr) break;
    FuzzCheck(SameEvent(*a, *b), "a recording written back has the same events");
  }
  FuzzCheck(again.complete == recording.complete, "a recording written back ends as it did");
}

// A refusal needs a message that is neither empty nor broken by control characters; an accepted
// text goes on to the round trip.
void Read(std::string_view text) {
  Recording recording;
  std::string error;
  if (!ParseRecording(text, recording, error)) {
    FuzzCheck(!error.empty() && !HasControlCharacter(error), "a refused recording gets a one-line answer:", error);
    return;
  }
  CheckWrittenBack(recording);
}

}  // namespace

// The text is read twice, as it came and with mended checksums, because a changed line would
// otherwise rarely get past the checksum test.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Read(text);
  Read(WithChecksumsMadeRight(text));
  return 0;
}
