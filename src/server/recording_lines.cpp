// Recording lines as a page sends them, checked one by one: whole, in order, each checksum continuing the chain.
#include "server/recording_lines.h"

#include <cstdio>

#include "recording/recording_format.h"

std::string CheckNextLine(LineChain& chain, std::string_view line) {
  if (chain.ended) return "the recording has ended: no line may follow its end line";
  if (line.empty() || line.back() != '\n') return "the line has no line break at its end";
  if (line.size() > longestRecordingLine) return "the line is longer than " + std::to_string(longestRecordingLine) + " bytes";
  // The length check above keeps this sum far from wrapping; a recording of exactly the limit
  // still passes.
  if (chain.bytes + line.size() > largestRecording) return "the recording would grow beyond 16 MB";
  const std::string_view content = line.substr(0, line.size() - 1);
  // Bytes from 0x80 up fail whether char is signed (negative, so below 0x20) or unsigned (above
  // 0x7e).
  for (const char c : content)
    if (c < 0x20 || c > 0x7e) return "the line holds a byte a recording never writes (a line break or control character)";

  if (chain.next == 1) {
    const std::string start = std::string(recordingFormatName) + " " + std::to_string(recordingFormatVersion) + " zek ";
    // Exactly one non-empty word must follow the prefix. This line has no checksum of its own; the
    // second line's covers it.
    if (content.substr(0, start.size()) != start || content.size() == start.size() ||
        content.find(' ', start.size()) != std::string_view::npos)
      return "the first line is not the first line of a recording of format version " +
             std::to_string(recordingFormatVersion);
    chain.crc = ContinueCrc32(0, line);
  } else {
    // Ten bytes is the least: one of body, a space and eight hex digits.
    if (content.size() < 10 || content[content.size() - 9] != ' ') return "the line has no checksum";
    const std::string_view body = content.substr(0, content.size() - 9);
    const std::uint32_t expected = ContinueCrc32(chain.crc, body);
    char expectedText[9];
    std::snprintf(expectedText, sizeof expectedText, "%08x", static_cast<unsigned>(expected));
    // Compared as text, so capital hex digits are refused.
    if (content.substr(content.size() - 8) != std::string_view(expectedText, 8))
      return "the line does not match its checksum (a line is missing, out of order or changed)";
    // The space, digits and line break join the chain too, so the next checksum covers every
    // earlier byte.
    chain.crc = ContinueCrc32(expected, line.substr(body.size()));
    // A body of "7 end" ends the recording; "weekend" does not.
    chain.ended = body == "end" || (body.size() > 4 && body.substr(body.size() - 4) == " end");
  }
  chain.bytes += line.size();
  ++chain.next;
  return "";
}
