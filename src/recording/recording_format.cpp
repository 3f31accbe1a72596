// The recording's text format: writing its lines as a session goes, and reading a whole file back.
#include "recording/recording_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "console/program_version.h"
#include "console/shown_text.h"

namespace {

// Turns a session into text lines with checksums and reads such text back. The writer gathers
// clock readings until a wait or the end closes the line, then Emit adds the checksum and hands
// the line to the sink. ParseRecording checks the whole text once, fills the header and keeps the
// text with the bounds of its events, which a Reader later decodes again one by one. Writer and
// readers must carry the same running checksum and previous reading, both started by the header. A
// text cut after its header is still accepted, with the cut noted.
constexpr std::size_t longestKey = 4;  // bytes; the console's keys have one or two

// Table for the usual reflected CRC-32: entry n is the remainder of the byte n after its eight
// bits are shifted out, so the checksum can go on a byte at a time.
std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Lower case only, and HexValue refuses capitals, so an escape has a single spelling.
const char hexDigits[] = "0123456789abcdef";

// Bytes as they stand when printable, else \xHH; the backslash and, in quoted
// texts, the quote are escaped too.
void AppendEscaped(std::string& out, std::string_view bytes, bool quoted) {
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    // The blank is not plain here because it separates the keys of a wait: a blank key is written
    // \x20. Only quoted texts let it stand. The quote is escaped in keys as well, which lets
    // Unescape refuse a bare one in both uses.
    const bool plain = code > 32 && code < 127 && c != '\\' && c != '"';
    if (plain || (quoted && c == ' ')) {
      out += c;
    } else {
      out += "\\x";
      // A line break, code 10, gives 0 and then a: \x0a. So no text can break the line it stands
      // in.
      out += hexDigits[code >> 4];
      out += hexDigits[code & 15];
    }
  }
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  AppendEscaped(out, text, true);
  out += '"';
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of an escaped text; false when an escape is malformed or a byte
// that is always escaped stands plain.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      // An escape takes four characters, so the third after the backslash must still lie within
      // the text.
      if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
      const int high = HexValue(text[i + 2]);
      const int low = HexValue(text[i + 3]);
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 3;
      continue;
    }
    const auto code = static_cast<unsigned char>(c);
    // The blank passes because quoted texts keep it; a key cannot hold one, having been split off
    // at blanks.
    if (code < 32 || code >= 127 || c == '"') return false;
    out += c;
  }
  return true;
}

// The shortest decimal that strtod reads back as exactly value.
std::string ShortestDecimal(double value) {
  char text[40];
  // Whole numbers as people write them: 43200, not 4.32e+04.
  if (std::fabs(value) < 1e15 && value == std::floor(value)) {
    std::snprintf(text, sizeof text, "%.0f", value);
    // Negative numbers go on to the loop below. So does minus zero, which compares equal to zero
    // but keeps its sign there as "-0".
    if (std::strtod(text, nullptr) == value && !std::signbit(value)) return text;
  }
  // Tries more digits until the value survives: 0.25 fails with one digit and passes with two.
  // Seventeen significant digits are enough for any finite double.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

// A decimal number as the writer writes it: digits, point, exponent, sign.
bool ReadDecimal(std::string_view token, double& value) {
  // The limit keeps the token and its final zero within the 40 characters below.
  if (token.empty() || token.size() > 32) return false;
  for (const char c : token) {
    // Keeps out words and forms that strtod would take, such as "inf", "nan" and hexadecimal
    // numbers.
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == '-' || c == '+')) return false;
  }
  char text[40];
  // The token is a view into a longer line, while strtod needs a text that ends in a zero.
  std::memcpy(text, token.data(), token.size());
  text[token.size()] = '\0';
  char* end = nullptr;
  value = std::strtod(text, &end);
  // The whole token must be used, so "1-2" fails; "1e999" fails too, as it overflows to infinity.
  return end == text + token.size() && std::isfinite(value);
}

// The words are views into line, valid only as long as its text. Runs of blanks give no empty
// words.
std::vector<std::string_view> SplitBlanks(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

bool ReadHex16(std::string_view token, std::uint16_t& value) {
  // Exactly four digits, so the value fits in 16 bits and leading zeros cannot be left out.
  if (token.size() != 4) return false;
  unsigned v = 0;
  for (const char c : token) {
    const int digit = HexValue(c);
    if (digit < 0) return false;
    v = v * 16 + static_cast<unsigned>(digit);
  }
  value = static_cast<std::uint16_t>(v);
  return true;
}

std::string LineError(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// The header's lines after the first, in their order: the name each begins with.
const char* const headerFields[] = {"clock", "text", "date", "student", "exercise-name", "exercise-text"};
// Must match the list above, whose positions are also the cases of the switch in ReadHeaderField.
constexpr int headerFieldCount = 6;

// A header line "NAME VALUE": the value, a decimal for clock, else a quoted text.
bool ReadHeaderField(int index, std::string_view body, RecordingHeader& header, std::string& problem) {
  const std::string name = headerFields[index];
  // The blank is compared along with the name, so a longer name that begins the same way does not
  // match.
  if (body.substr(0, name.size() + 1) != name + " ") {
    problem = "expected the " + name + " line of the recording's header";
    return false;
  }
  std::string_view value = body.substr(name.size() + 1);
  if (index == 0) {
    if (!ReadDecimal(value, header.clockStart) || header.clockStart < 0) {
      problem = "the start clock is not a number of seconds";
      return false;
    }
    return true;
  }
  std::string text;
  // The length comes first: a single quote character would otherwise serve as both the opening and
  // the closing one.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"' ||
      !Unescape(value.substr(1, value.size() - 2), text)) {
    problem = "the " + name + " is not a quoted text";
    return false;
  }
  switch (index) {
    case 1: header.commandLineText = text; break;
    case 2: header.session.date = text; break;
    case 3:
      // A name the command line or the page would have refused is refused
      // here too: it would go raw into results and pages.
      if (const std::string wrong = NameProblem(text, longestStudentName); !wrong.empty()) {
        problem = "the student's name " + wrong;
        return false;
      }
      header.session.student = text;
      break;
    case 4: header.session.exerciseName = text; break;
    default: header.session.exerciseText = text; break;
  }
  return true;
}

// The optional header line after the fixed ones: the front end that showed the
// session, written only for the browser's, so a desktop recording reads as before.
constexpr std::string_view frontEndField = "front-end ";

// The caller has already matched the name. The value is compared with its quotes on, as nothing in
// the two words needs unescaping.
bool ReadFrontEnd(std::string_view body, RecordingHeader& header, std::string& problem) {
  const std::string_view value = body.substr(frontEndField.size());
  if (value == "\"browser\"") {
    header.session.frontEnd = FrontEndKind::Browser;
  } else if (value == "\"desktop\"") {
    header.session.frontEnd = FrontEndKind::Desktop;
  } else {
    problem = "the front end is neither \"desktop\" nor \"browser\"";
    return false;
  }
  return true;
}

// A reading as the writer wrote it: a difference from the one before, or "=" and the reading.
bool ReadReading(std::string_view token, double& previous, double& clock) {
  double value = 0;
  const bool absolute = !token.empty() && token.front() == '=';
  if (!ReadDecimal(absolute ? token.substr(1) : token, value)) return false;
  // After 43200, "0.5" means 43200.5, while "=43200" sets the clock whatever came before.
  clock = absolute ? value : previous + value;
  // Two finite numbers can still add up to infinity. On failure previous is left as it was.
  if (!std::isfinite(clock)) return false;
  previous = clock;
  return true;
}

// The next blank-separated word of rest, taken off its front; empty when none is left.
std::string_view TakeWord(std::string_view& rest) {
  std::size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  std::size_t j = i;
  while (j < rest.size() && rest[j] != ' ') ++j;
  const std::string_view word = rest.substr(i, j - i);
  // The blank after the word stays in rest; the next call skips it.
  rest.remove_prefix(j);
  return word;
}

bool OnlyBlanks(std::string_view rest) { return rest.find_first_not_of(' ') == std::string_view::npos; }

// The next event of an event line, taken off the front of rest (the line's
// words not yet read): a reading, or what ends the line, a wait with its keys or
// the end, which takes the rest of the line. False with problem set when the
// line makes no sense there.
bool TakeEvent(std::string_view& rest, int line, double& previous, RecordingEvent& event, std::string& problem) {
  // The same event object is filled again and again, so what an earlier wait or student line left
  // in it is cleared first.
  event.line = line;
  event.keyText = {};
  event.student.clear();
  event.request = 0;
  event.endsProgram = false;
  const std::string_view word = TakeWord(rest);
  if (word.empty()) {
    problem = "the line ends without a wait or the end";
    return false;
  }
  if (word == "end") {
    if (!OnlyBlanks(rest)) {
      problem = "something follows the end";
      return false;
    }
    event.kind = RecordingEvent::Kind::End;
    // The end has no reading of its own; this 0 is not a time.
    event.clock = 0;
    return true;
  }
  if (word != "w" && word != "x") {
    event.kind = RecordingEvent::Kind::Clock;
    if (!ReadReading(word, previous, event.clock)) {
      // The word is cut to 40 characters so that a damaged line cannot flood the message.
      problem = "'" + ShownText(word.substr(0, 40)) + "' is not a clock reading";
      return false;
    }
    return true;
  }
  event.kind = RecordingEvent::Kind::Wait;
  event.endsProgram = word == "x";
  if (!ReadHex16(TakeWord(rest), event.request)) {
    problem = "a wait without the four hex digits of its request";
    return false;
  }
  if (!ReadReading(TakeWord(rest), previous, event.clock)) {
    problem = "a wait without the clock reading of its end";
    return false;
  }
  // A wait that ended the program has no keys, and the writer leaves them out.
  if (event.endsProgram && !OnlyBlanks(rest)) {
    problem = "something follows the wait that ended the program";
    return false;
  }
  // The keys stay in their escaped form. The loop below only checks them, and NextKey decodes them
  // when they are wanted.
  event.keyText = rest;
  std::string key;
  for (std::string_view token = TakeWord(rest); !token.empty(); token = TakeWord(rest)) {
    if (!Unescape(token, key) || key.empty() || key.size() > longestKey) {
      problem = "'" + ShownText(token.substr(0, 40)) + "' is not a key";
      return false;
    }
  }
  return true;
}

constexpr std::string_view studentField = "student ";

// A line `student "NAME"` between events.
bool ReadStudentLine(std::string_view body, int line, RecordingEvent& event, std::string& problem) {
  RecordingHeader changed;
  // Field 3 is the student, so a later change of name obeys the same rules as the header's. The
  // name goes into a temporary header, leaving the recording's first name as it was.
  if (!ReadHeaderField(3, body, changed, problem)) return false;
  event = RecordingEvent{};
  event.kind = RecordingEvent::Kind::Student;
  event.student = std::move(changed.session.student);
  event.line = line;
  return true;
}

// A checked line after the first: its body, without the blank, the checksum and the line break.
std::string_view BodyOf(std::string_view wholeLine) { return wholeLine.substr(0, wholeLine.size() - 10); }

}  // namespace

bool RecordingEvent::NextKey(std::size_t& at, std::string& key) const {
  // The offset is limited to the length, so a call after the last key finds nothing and returns
  // false.
  std::string_view rest = keyText.substr(std::min(at, keyText.size()));
  const std::string_view word = TakeWord(rest);
  // The new offset is what has been used up, which lets the caller walk the keys with one number
  // and no list.
  at = keyText.size() - rest.size();
  return !word.empty() && Unescape(word, key);
}

std::vector<std::string> RecordingEvent::Keys() const {
  std::vector<std::string> keys;
  std::string key;
  for (std::size_t at = 0; NextKey(at, key);) keys.push_back(key);
  return keys;
}

// Start with 0 and pass each result on: the two inversions cancel between calls, so the checksum
// of "a" continued with "b" is that of "ab".
std::uint32_t ContinueCrc32(std::uint32_t crc, std::string_view data) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  std::uint32_t c = crc ^ 0xFFFFFFFFu;
  // The cast matters where char is signed, as a byte above 127 would otherwise be spread over the
  // higher bits.
  for (const char byte : data) c = table[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint16_t WaitRequestCode(const WaitRequest& request) {
  // FNV-1a over the deadline's bits and the cursor, folded to 16 bits. A
  // deadline that is not a number is infinity, as every host takes it.
  const double deadline = std::isnan(request.deadline) ? std::numeric_limits<double>::infinity() : request.deadline;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &deadline, sizeof bits);
  std::uint32_t hash = 2166136261u;
  // Takes the bytes from the lowest up by shifting, so the code does not depend on the machine's
  // byte order.
  const auto mix = [&hash](std::uint64_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) {
      hash ^= static_cast<std::uint32_t>((value >> (8 * b)) & 0xFF);
      hash *= 16777619u;
    }
  };
  // The order and the widths are part of the format: another order would give the same wait a
  // different code from the one in recordings already written.
  mix(bits, 8);
  mix(request.showCursor ? 1 : 0, 1);
  mix(static_cast<std::uint32_t>(request.cursorRow), 4);
  mix(static_cast<std::uint32_t>(request.cursorColumn), 4);
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

bool ParseRecording(std::string_view text, Recording& recording, std::string& error) {
  // Copies the text, since the other overload takes over a string to keep it with the events.
  return ParseRecording(std::string(text), recording, error);
}

bool ParseRecording(std::string&& file, Recording& recording, std::string& error) {
  // Starts from an empty result. After a failure it holds whatever was read up to the bad line, so
  // it is of use only when true is returned.
  recording = Recording{};
  RecordingEvents& events = recording.events;
  events.text_ = std::move(file);
  // Taken after the move, so that the views point into the text that stays with the events.
  const std::string_view text = events.text_;
  RecordingEvent event;  // each event in turn, read to check it and count it
  std::uint32_t crc = 0;
  int line = 0;
  std::size_t at = 0;
  double previous = 0;
  int headerLinesRead = 0;
  while (at < text.size()) {
    ++line;
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      // The last line lacks its line break: the file was cut inside it.
      break;
    }
    const std::string_view whole = text.substr(at, end - at + 1);
    const std::string_view content = whole.substr(0, whole.size() - 1);
    at = end + 1;

    if (line == 1) {
      const std::vector<std::string_view> tokens = SplitBlanks(content);
      if (tokens.empty() || tokens[0] != recordingFormatName) {
        error = LineError(1, "not a ZEK recording (it does not begin with 'zek-recording')");
        return false;
      }
      int version = 0;
      for (const char c : tokens.size() > 1 ? tokens[1] : std::string_view()) {
        // The bound stops a long row of digits before the int can overflow.
        if (c < '0' || c > '9' || version > 100000) {
          version = -1;
          break;
        }
        version = version * 10 + (c - '0');
      }
      if (tokens.size() < 2 || version <= 0) {
        error = LineError(1, "the format version is not a number");
        return false;
      }
      // Checked before the rest of the line, so another version is reported as such even if its
      // first line is laid out differently.
      if (version != recordingFormatVersion) {
        error = LineError(1, "format version " + std::to_string(version) + "; this program reads version " +
                                 std::to_string(recordingFormatVersion));
        return false;
      }
      if (tokens.size() != 4 || tokens[2] != "zek") {
        error = LineError(1, "the first line does not name the program that wrote it");
        return false;
      }
      recording.header.formatVersion = version;
      recording.header.programVersion = std::string(tokens[3]);
      // The first line carries no checksum itself, but it starts the chain, so a change to it
      // shows on the second line.
      crc = ContinueCrc32(crc, whole);
      continue;
    }

    // BODY, a blank, eight hex digits, the line break.
    if (content.size() < 10 || content[content.size() - 9] != ' ') {
      error = LineError(line, "the line has no checksum (the file was changed)");
      return false;
    }
    const std::string_view body = content.substr(0, content.size() - 9);
    const std::string_view sum = content.substr(content.size() - 8);
    const std::uint32_t expected = ContinueCrc32(crc, body);
    char expectedText[9];
    std::snprintf(expectedText, sizeof expectedText, "%08x", static_cast<unsigned>(expected));
    if (sum != std::string_view(expectedText, 8)) {
      error = LineError(line, "the line does not match its checksum (the file was changed)");
      return false;
    }
    // The chain also runs over the blank, the digits and the line break, as in Emit. Each checksum
    // thus depends on all the lines before it, and a line removed or moved is noticed at the next
    // one.
    crc = ContinueCrc32(expected, whole.substr(body.size()));

    if (recording.complete) {
      error = LineError(line, "a line follows the end of the recording");
      return false;
    }
    std::string problem;
    if (headerLinesRead < headerFieldCount) {
      if (!ReadHeaderField(headerLinesRead, body, recording.header, problem)) {
        error = LineError(line, problem);
        return false;
      }
      // The first difference counts from the start clock, exactly as WriteHeader sets it up.
      if (++headerLinesRead == headerFieldCount) previous = recording.header.clockStart;
      continue;
    }
    if (events.count_ == 0 && body.substr(0, frontEndField.size()) == frontEndField) {
      if (!ReadFrontEnd(body, recording.header, problem)) {
        error = LineError(line, problem);
        return false;
      }
      continue;
    }
    if (events.count_ == 0) {
      // The position has already moved past this line, so its length is taken off again to find
      // where the events begin.
      events.begin_ = at - whole.size();
      events.firstLine_ = line;
      events.clockStart_ = recording.header.clockStart;
    }
    if (body.substr(0, studentField.size()) == studentField) {
      if (!ReadStudentLine(body, line, event, problem)) {
        error = LineError(line, problem);
        return false;
      }
      ++events.count_;
    } else {
      std::string_view rest = body;
      // A line is a run of readings closed by a wait or the end. "0.2 0.3 w 1a2b 5" counts as
      // three events.
      do {
        if (!TakeEvent(rest, line, previous, event, problem)) {
          error = LineError(line, problem);
          return false;
        }
        ++events.count_;
      } while (event.kind == RecordingEvent::Kind::Clock);
      if (event.kind == RecordingEvent::Kind::End) recording.complete = true;
      if (event.kind == RecordingEvent::Kind::Wait) events.lastWaitLine_ = line;
    }
    events.lastLine_ = line;
    // Moved on only after a whole line has passed its checks, so a Reader stops before a last line
    // that was cut.
    events.end_ = at;
  }
  if (line == 0) {
    error = LineError(1, "the file is empty, not a ZEK recording");
    return false;
  }
  // The first line that is cut or missing.
  const int cutLine = line + (at == text.size() ? 1 : 0);
  if (headerLinesRead < headerFieldCount) {
    // The version is still 0 only when the first line had no line break and was not read.
    if (recording.header.formatVersion == 0) {
      error = LineError(1, "not a ZEK recording (its first line is cut or missing)");
    } else {
      error = LineError(cutLine, "the recording stops before its session begins");
    }
    return false;
  }
  if (!recording.complete) recording.cutLine = cutLine;
  return true;
}

RecordingWriter::RecordingWriter(Sink sink, void* context) : sink_(sink), context_(context) {}

// Has to be the first call, as it starts the checksum and the previous reading that the other
// calls continue. The fields must keep the order of headerFields.
void RecordingWriter::WriteHeader(const RecordingHeader& header) {
  // The program version has to be one word without blanks, since the reader wants exactly four
  // words here.
  const std::string first = std::string(recordingFormatName) + " " + std::to_string(recordingFormatVersion) +
                            " zek " + (header.programVersion.empty() ? programVersion : header.programVersion) +
                            "\n";
  crc_ = ContinueCrc32(0, first);
  sink_(context_, first);
  Emit("clock " + ShortestDecimal(header.clockStart));
  Emit("text " + Quoted(header.commandLineText));
  Emit("date " + Quoted(header.session.date));
  Emit("student " + Quoted(header.session.student));
  Emit("exercise-name " + Quoted(header.session.exerciseName));
  Emit("exercise-text " + Quoted(header.session.exerciseText));
  if (header.session.frontEnd == FrontEndKind::Browser) Emit(std::string(frontEndField) + "\"browser\"");
  previous_ = header.clockStart;
  pending_.clear();
}

std::string RecordingWriter::ReadingText(double clock) {
  const double difference = clock - previous_;
  std::string token = ShortestDecimal(difference);
  // The reader adds the difference to its own previous reading, so the same sum is tried here.
  // Where rounding keeps it from giving the clock exactly, the reading itself is written after
  // "=".
  if (!std::isfinite(difference) || previous_ + std::strtod(token.c_str(), nullptr) != clock)
    token = "=" + ShortestDecimal(clock);
  previous_ = clock;
  return token;
}

void RecordingWriter::Reading(double clock) {
  if (!pending_.empty()) pending_ += ' ';
  // Nothing reaches the sink yet; the readings wait for the next Waited or Ended.
  pending_ += ReadingText(clock);
}

void RecordingWriter::Waited(std::uint16_t request, double ended, const std::vector<std::string>& keys,
                             bool endsProgram) {
  std::string body = std::move(pending_);
  // A string that was moved from has no certain content, so it is cleared before it gathers again.
  pending_.clear();
  if (!body.empty()) body += ' ';
  body += endsProgram ? "x " : "w ";
  // Four bits to a digit: 0x1a2b gives "1a2b", and small codes keep their leading zeros.
  const char code[5] = {hexDigits[request >> 12], hexDigits[(request >> 8) & 15], hexDigits[(request >> 4) & 15],
                        hexDigits[request & 15], '\0'};
  body += code;
  body += ' ';
  body += ReadingText(ended);
  if (!endsProgram) {
    for (const std::string& key : keys) {
      body += ' ';
      // Unquoted, so a blank key becomes \x20 and does not look like a separator.
      AppendEscaped(body, key, false);
    }
  }
  Emit(std::move(body));
}

// A line of its own that leaves pending readings alone: they are written later, so the change
// stands before them in the text.
void RecordingWriter::StudentChanged(const std::string& name) { Emit("student " + Quoted(name)); }

void RecordingWriter::Ended() {
  std::string body = std::move(pending_);
  pending_.clear();
  if (!body.empty()) body += ' ';
  body += "end";
  Emit(std::move(body));
}

void RecordingWriter::Emit(std::string body) {
  const std::uint32_t sum = ContinueCrc32(crc_, body);
  // Room for the blank, eight digits, the line break and the final zero.
  char text[12];
  std::snprintf(text, sizeof text, " %08x\n", static_cast<unsigned>(sum));
  body += text;
  // Continued over the checksum's own text too, matching what ParseRecording does after checking a
  // line.
  crc_ = ContinueCrc32(sum, text);
  sink_(context_, body);
}

// Keeps a pointer to the events, which must outlive the reader. The line number starts one low
// because Read counts up before it uses it.
RecordingEvents::Reader::Reader(const RecordingEvents& events)
    : events_(&events), at_(events.begin_), line_(events.firstLine_ - 1), previous_(events.clockStart_) {}

void RecordingEvents::Reader::Read() {
  std::string problem;  // the lines were checked when the recording was read: none comes
  // An empty rest means the last line is used up; otherwise its next word is the next event.
  if (rest_.empty()) {
    if (events_ == nullptr || at_ >= events_->end_) {
      done_ = true;
      return;
    }
    const std::string_view text = events_->text_;
    const std::size_t end = text.find('\n', at_);
    const std::string_view body = BodyOf(text.substr(at_, end + 1 - at_));
    at_ = end + 1;
    ++line_;
    if (body.substr(0, studentField.size()) == studentField) {
      ReadStudentLine(body, line_, event_, problem);
      // The rest stays empty, so the next call goes on with the following line.
      return;
    }
    rest_ = body;
  }
  TakeEvent(rest_, line_, previous_, event_, problem);
  // After a reading the remaining words are kept for the next call; a wait or the end closes the
  // line.
  if (event_.kind != RecordingEvent::Kind::Clock) rest_ = {};
}

const RecordingEvent* RecordingEvents::Reader::Next() {
  // After a Peek the event is already there and is handed out once more without reading.
  if (!peeked_ && !done_) Read();
  peeked_ = false;
  // Points to the reader's own event, which the next read overwrites; copy what has to last.
  return done_ ? nullptr : &event_;
}

const RecordingEvent* RecordingEvents::Reader::Peek() {
  if (!peeked_ && !done_) Read();
  // Marks the event as not yet taken, so further peeks and the following Next give the same one.
  peeked_ = !done_;
  return done_ ? nullptr : &event_;
}

// Looks ahead from the line after the wait just taken, without moving the reader. If the wait
// ended at 100 and the next line is "0.2 0.3 w 1a2b 5", the answer is the last reading, 100.5.
// With no readings it is that next wait's end, and before the end of the recording it is the
// wait's own clock.
double RecordingEvents::Reader::SpanEnd(const RecordingEvent& wait) const {
  if (events_ == nullptr) return wait.clock;
  const std::string_view text = events_->text_;
  // A copy, as the differences have to be added up here without disturbing the reader's own sum.
  double previous = previous_;
  std::string problem;
  RecordingEvent event;
  for (std::size_t at = at_; at < events_->end_;) {
    const std::size_t end = text.find('\n', at);
    const std::string_view body = BodyOf(text.substr(at, end + 1 - at));
    at = end + 1;
    // A change of name has no reading, so it does not affect the span.
    if (body.substr(0, studentField.size()) == studentField) continue;
    // The next line of readings: they end in the next wait or the end.
    std::optional<double> lastReading;
    std::string_view rest = body;
    for (;;) {
      TakeEvent(rest, 0, previous, event, problem);
      if (event.kind == RecordingEvent::Kind::Clock) {
        lastReading = event.clock;
        continue;
      }
      if (event.kind == RecordingEvent::Kind::End) return wait.clock;
      // Differences can be negative, so the larger value keeps the span from ending before the
      // wait did.
      return std::max(lastReading.value_or(event.clock), wait.clock);
    }
  }
  return wait.clock;
}
