// Recording and replay: a replay sees every screen the session saw; readings come back exactly; bad files are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/shown_text.h"
#include "flow/driver.h"
#include "hosts/scripted/headless_host.h"
#include "hosts/scripted/script.h"
#include "recording/recording_format.h"
#include "recording/recording_host.h"
#include "recording/replay.h"

namespace {

std::uint64_t ScreenHash(const Screen& screen) {
  std::uint64_t hash = 1469598103934665603ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&screen);
  for (std::size_t i = 0; i < sizeof(Screen); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// Passes everything through and keeps the screen at every wait.
class ScreenAtEveryWait : public Host {
 public:
  explicit ScreenAtEveryWait(Host& inner) : inner_(inner) {}
  double Now() override { return inner_.Now(); }
  void Wait(const WaitRequest& request) override {
    screens.push_back(ScreenHash(CurrentScreen()));
    inner_.Wait(request);
  }
  void Present(const Screen& screen) override { inner_.Present(screen); }
  std::vector<std::uint64_t> screens;

 private:
  Host& inner_;
};

void AppendLine(void* text, std::string_view line) { static_cast<std::string*>(text)->append(line); }

struct Recorded {
  std::string text;                  // the recording
  std::vector<std::uint64_t> screens;  // the screen at every wait of the session
};

// Records a session of the program on the host, as a front end does.
Recorded RecordOn(Host& host, const std::string& commandLine) {
  Recorded recorded;
  SetCommandLineText(commandLine);
  Session() = SessionInputs{"2026-12-22", "Lt. O'Hara \"Red\"", "", ""};
  ScreenAtEveryWait watched(host);
  RecordingWriter writer(&AppendLine, &recorded.text);
  RunRecordedProgramOn(watched, writer);
  recorded.screens = watched.screens;
  return recorded;
}

Recorded RecordScript(const std::string& script, const std::string& commandLine, double clock = 43200) {
  std::vector<ScriptCommand> commands;
  std::string error;
  EXPECT_TRUE(ParseScript(script, commands, error)) << error;
  HeadlessHost host(std::move(commands), clock, nullptr);
  return RecordOn(host, commandLine);
}

struct Replayed {
  ReplayOutcome outcome;
  std::vector<std::uint64_t> screens;
};

Replayed Replay(const Recording& recording) {
  Replayed replayed;
  ReplayOptions options;
  options.onWait = [&replayed](double) { replayed.screens.push_back(ScreenHash(CurrentScreen())); };
  replayed.outcome = ReplayRecording(recording, "r.zekrec", options);
  if (!replayed.screens.empty()) replayed.screens.pop_back();  // the call after the end
  return replayed;
}

// A quick-start run with every in-flight command, its report and closing view,
// then "another? no"; and a normal start through the pages and the setup menu
// with edits into a run ended by ESC, with the script running out in flight.
const std::string quickStartRun =
    "wait 4.5\ntype 300\\n1\\n360\\n20\\n45\\n30\\n180\\n50\\n30\\n\nwait 8\ntype h\nwait 0.3\ntype 010\\n\n"
    "wait 3\ntype c\ntype 020\\n\nwait 2\ntype v\nwait 1\ntype x\ntype g\nwait 2\ntype x\nwait 3\n"
    "type r\nwait 1\ntype x\ntype \\e\nwait 1\ntype x\nwait 1\ntype x\nwait 1\ntype n\\n\nwait 2\n";
const std::string setupRun =
    "wait 4.5\ntype abcd\nwait 0.5\ntype 3\\n90\\n\ntype 4\\n20\\n\ntype 8\\n60\\n\ntype 12\\n\nwait 30\n"
    "type p\nwait 2\ntype x\nwait 4\ntype \\e\nwait 1\ntype x\nwait 9\ntype x\nwait 2\n";

TEST(Replay, SeesTheSameScreenAtEveryWaitAndRestoresTheSession) {
  const struct {
    const char* name;
    const std::string& script;
    const char* commandLine;
    double clock;
  } cases[] = {
      {"quick start", quickStartRun, "q", 43200},
      {"setup menu", setupRun, "", 30000.123456789},
      {"just before midnight", setupRun, "", 86390.7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Recorded recorded = RecordScript(c.script, c.commandLine, c.clock);
    Recording recording;
    std::string error;
    ASSERT_TRUE(ParseRecording(recorded.text, recording, error)) << error;
    EXPECT_TRUE(recording.complete);
    EXPECT_EQ(recording.header.clockStart, c.clock);
    EXPECT_EQ(recording.header.commandLineText, c.commandLine);

    SetCommandLineText("something else");
    Session() = SessionInputs{};
    const Replayed replayed = Replay(recording);
    EXPECT_EQ(replayed.outcome.error, "");
    EXPECT_EQ(replayed.outcome.stoppedEarly, "");
    EXPECT_GT(recorded.screens.size(), 20u);
    EXPECT_EQ(replayed.screens, recorded.screens);
    EXPECT_EQ(CommandLineText(), c.commandLine);
    EXPECT_EQ(Session().student, "Lt. O'Hara \"Red\"");
    EXPECT_EQ(Session().date, "2026-12-22");
  }
}

// A host with readings no decimal text is kind to, and a flood of keys in one
// wait that the console's buffer cannot all take.
class AwkwardHost : public Host {
 public:
  double Now() override {
    given.push_back(readings_[next_++ % readings_.size()]);
    return given.back();
  }
  std::vector<double> given;  // every reading, in order
  void Wait(const WaitRequest&) override {
    if (++waits_ > 200) throw ProgramEnded{};
    if (waits_ == 3) {
      for (const char key : std::string("300\r1\r360\r20\r45\r30\r180\r50\r30\r")) PushKey(std::string(1, key));
      for (int k = 0; k < 300; ++k) PushKey(std::string(1, static_cast<char>('0' + k % 10)));
      PushKey(std::string("\0\x3b", 2));
      PushKey(" ");
      PushKey("\\");
      PushKey("\"");
    }
  }
  void Present(const Screen&) override {}

 private:
  std::vector<double> readings_ = {0.1,   0.30000000000000004, 1e-300, 5e-324, 43200.000000001,
                                   1e15,  1e15 + 0.125,        3.0,    86399.99999999999, 1e300};
  std::size_t next_ = 0;
  int waits_ = 0;
};

TEST(Recording, GivesBackEveryReadingAndKeyExactly) {
  AwkwardHost host;
  const Recorded recorded = RecordOn(host, "q");
  Recording recording;
  std::string error;
  ASSERT_TRUE(ParseRecording(recorded.text, recording, error)) << error;
  std::vector<double> readings = {recording.header.clockStart};
  std::vector<std::string> keys;
  for (const RecordingEvent& event : recording.events) {
    // Readings the program took, and the host's clock at the end of each wait.
    if (event.kind != RecordingEvent::Kind::End) readings.push_back(event.clock);
    const std::vector<std::string> waited = event.Keys();
    keys.insert(keys.end(), waited.begin(), waited.end());
  }
  // The same doubles, bit for bit, however far apart or back they go.
  ASSERT_EQ(readings.size(), host.given.size());
  EXPECT_GT(readings.size(), 20u);
  EXPECT_EQ(std::memcmp(readings.data(), host.given.data(), readings.size() * sizeof(double)), 0);
  EXPECT_EQ(recording.header.clockStart, 0.1);
  ASSERT_EQ(keys.size(), 333u);  // keys the full buffer dropped are recorded too
  EXPECT_EQ(keys[0], "3");
  EXPECT_EQ(keys[3], "\r");
  EXPECT_EQ(keys[329], std::string("\0\x3b", 2));
  EXPECT_EQ(keys[330], " ");
  EXPECT_EQ(keys[331], "\\");
  EXPECT_EQ(keys[332], "\"");

  const Replayed replayed = Replay(recording);
  EXPECT_EQ(replayed.outcome.error, "");
  EXPECT_EQ(replayed.screens, recorded.screens);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The recording with line n (1-based) changed by edit.
template <typename Edit>
std::string Edited(const std::string& text, std::size_t n, Edit edit) {
  std::vector<std::string> lines = Lines(text);
  edit(lines[n - 1], lines);
  return Joined(lines);
}

// The events are read from the recording's text as they are wanted: in their
// order, with their lines, each wait knowing when the next one begins.
TEST(Recording, ReadsItsEventsInOrderWithEachWaitsSpan) {
  std::string text;
  RecordingWriter writer(&AppendLine, &text);
  RecordingHeader header;
  header.clockStart = 100;
  header.session.student = "Bo";
  writer.WriteHeader(header);
  writer.Reading(100.5);
  writer.Reading(101);
  writer.Waited(0x1111, 102, {"a"}, false);  // line 8; the next wait's line reads 103 and 104 before it
  writer.StudentChanged("Ann");              // line 9
  writer.Reading(103);
  writer.Reading(104);
  writer.Waited(0x2222, 105, {}, false);          // line 10; the next wait's line has no reading
  writer.Waited(0x3333, 107, {"\r", "b"}, false);  // line 11; the reading before the next is earlier
  writer.Reading(106);
  writer.Waited(0x4444, 108, {}, true);  // line 12; the end follows
  writer.Ended();                        // line 13

  struct Expected {
    RecordingEvent::Kind kind;
    double clock;
    int line;
    std::vector<std::string> keys;
    std::string student;
    double spanEnd;  // of a wait
  };
  using K = RecordingEvent::Kind;
  const std::vector<Expected> expected = {
      {K::Clock, 100.5, 8, {}, "", 0},      {K::Clock, 101, 8, {}, "", 0},
      {K::Wait, 102, 8, {"a"}, "", 104},    {K::Student, 0, 9, {}, "Ann", 0},
      {K::Clock, 103, 10, {}, "", 0},       {K::Clock, 104, 10, {}, "", 0},
      {K::Wait, 105, 10, {}, "", 107},      {K::Wait, 107, 11, {"\r", "b"}, "", 107},
      {K::Clock, 106, 12, {}, "", 0},       {K::Wait, 108, 12, {}, "", 108},
      {K::End, 0, 13, {}, "", 0},
  };
  // Whole, and cut after line 10: there the wait of line 10 has none after it.
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 13u);
  const std::size_t cutAt = Joined(std::vector<std::string>(lines.begin(), lines.begin() + 10)).size();
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut after line 10" : "whole");
    Recording recording;
    std::string error;
    ASSERT_TRUE(ParseRecording(cut ? text.substr(0, cutAt + 7) : text, recording, error)) << error;
    const std::size_t count = cut ? 7 : expected.size();
    EXPECT_EQ(recording.events.size(), count);
    EXPECT_EQ(recording.events.LastLine(), cut ? 10 : 13);
    EXPECT_EQ(recording.events.LastWaitLine(), cut ? 10 : 12);
    RecordingEvents::Reader reader(recording.events);
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE("event " + std::to_string(i));
      const Expected& e = expected[i];
      // Looking at the next event does not take it.
      const RecordingEvent* peeked = reader.Peek();
      ASSERT_NE(peeked, nullptr);
      EXPECT_EQ(peeked->kind, e.kind);
      EXPECT_EQ(reader.Peek()->line, e.line);
      const RecordingEvent* event = reader.Next();
      ASSERT_NE(event, nullptr);
      EXPECT_EQ(event->kind, e.kind);
      EXPECT_EQ(event->line, e.line);
      if (e.kind == K::Clock || e.kind == K::Wait) {
        EXPECT_EQ(event->clock, e.clock);
      }
      EXPECT_EQ(event->Keys(), e.keys);
      EXPECT_EQ(event->student, e.student);
      if (e.kind == K::Wait) {
        EXPECT_EQ(event->endsProgram, e.line == 12);
        EXPECT_EQ(reader.SpanEnd(*event), cut && i == 6 ? 105 : e.spanEnd);
      }
    }
    EXPECT_EQ(reader.Peek(), nullptr);
    EXPECT_EQ(reader.Next(), nullptr);
    EXPECT_EQ(reader.Next(), nullptr);
    // A range-for gives the same events.
    std::size_t i = 0;
    for (const RecordingEvent& event : recording.events) {
      ASSERT_LT(i, count);
      EXPECT_EQ(event.kind, expected[i].kind);
      EXPECT_EQ(event.line, expected[i].line);
      ++i;
    }
    EXPECT_EQ(i, count);
  }
}

TEST(Recording, RefusesWhatIsNotAWholeRecordingOfThisFormat) {
  const std::string good = RecordScript(quickStartRun, "q").text;
  const struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"empty", "", "line 1: the file is empty"},
      {"a script", "wait 4.5\ntype q\n", "line 1: not a ZEK recording"},
      {"a picture", "\x89PNG\r\n\x1a\n", "line 1: not a ZEK recording"},
      {"format 2", Edited(good, 1, [](std::string& l, auto&) { l = "zek-recording 2 zek 9.0.0"; }),
       "line 1: format version 2; this program reads version 1"},
      {"no version", Edited(good, 1, [](std::string& l, auto&) { l = "zek-recording x zek 1.0.0"; }),
       "line 1: the format version is not a number"},
      {"first line cut", "zek-record", "line 1: not a ZEK recording"},
      {"header cut", good.substr(0, good.find("student")), "line 5: the recording stops before its session begins"},
      {"student renamed", Edited(good, 4, [](std::string& l, auto&) { l.replace(9, 3, "Bob"); }),
       "line 4: the line does not match its checksum"},
      {"key changed", Edited(good, 10, [](std::string& l, auto&) { l[l.size() - 10] ^= 1; }),
       "line 10: the line does not match its checksum"},
      {"checksum dropped", Edited(good, 9, [](std::string& l, auto&) { l.resize(l.size() - 9); }),
       "line 9: the line "},
      {"lines swapped", Edited(good, 9, [](std::string& l, auto& all) { std::swap(l, all[9]); }),
       "line 9: the line does not match its checksum"},
      {"line removed", Edited(good, 9, [](std::string&, auto& all) { all.erase(all.begin() + 8); }),
       "line 9: the line does not match its checksum"},
      {"after the end", good + "end 00000000\n", "line " + std::to_string(Lines(good).size() + 1) + ": the line does not match"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recording recording;
    std::string error;
    EXPECT_FALSE(ParseRecording(c.text, recording, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace

namespace {

// The lines again with their checksums made right: an edit the checksum cannot catch.
std::string Rechecksummed(std::vector<std::string> lines) {
  std::string text = lines[0] + "\n";
  std::uint32_t crc = ContinueCrc32(0, text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string body = lines[i].substr(0, lines[i].size() - 9);
    const std::uint32_t sum = ContinueCrc32(crc, body);
    char tail[12];
    std::snprintf(tail, sizeof tail, " %08x\n", static_cast<unsigned>(sum));
    crc = ContinueCrc32(sum, tail);
    text += body + tail;
  }
  return text;
}

}  // namespace

TEST(Replay, StopsAtTheFirstEventTheProgramDoesNotAskFor) {
  const std::vector<std::string> good = Lines(RecordScript(quickStartRun, "q").text);
  // The first wait with keys in it, and the line with the most readings.
  std::size_t keyLine = 0, readingsLine = 0;
  for (std::size_t i = 7; i < good.size() && (keyLine == 0 || readingsLine == 0); ++i) {
    const std::vector<std::string_view> tokens = [&] {
      std::vector<std::string_view> t;
      std::string_view rest(good[i]);
      while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        t.push_back(rest.substr(0, blank));
        rest = blank == std::string_view::npos ? "" : rest.substr(blank + 1);
      }
      return t;
    }();
    if (keyLine == 0 && tokens.size() > 3 && tokens[tokens.size() - 4] == "w") keyLine = i + 1;
    if (readingsLine == 0 && tokens.size() >= 5 && tokens[0] != "w") readingsLine = i + 1;
  }
  ASSERT_GT(keyLine, 0u);
  ASSERT_GT(readingsLine, 0u);

  const struct {
    const char* name;
    std::size_t line;
    std::function<void(std::vector<std::string>&)> edit;
    std::string error;
  } cases[] = {
      {"a wait's request changed", keyLine,
       [&](std::vector<std::string>& l) {
         std::string& line = l[keyLine - 1];
         const std::size_t w = line.find("w ");
         line[w + 2] = line[w + 2] == '0' ? '1' : '0';
       },
       "the program waits for something else than the recording's wait asked for"},
      {"a clock reading taken out", readingsLine,
       [&](std::vector<std::string>& l) { l[readingsLine - 1].erase(0, l[readingsLine - 1].find(' ') + 1); },
       "the program reads the clock where the recording has a wait"},
      {"a wait put in", readingsLine,
       [&](std::vector<std::string>& l) { l.insert(l.begin() + static_cast<long>(readingsLine) - 1, "w 0000 0 a 00000000"); },
       "the program reads the clock where the recording has a wait"},
      {"the end taken out", good.size(),
       [&](std::vector<std::string>& l) { l.back() = "w 0000 0 00000000"; l.push_back("end 00000000"); },
       "the program has ended where the recording goes on"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = good;
    c.edit(lines);
    Recording recording;
    std::string error;
    ASSERT_TRUE(ParseRecording(Rechecksummed(lines), recording, error)) << error;
    const Replayed replayed = Replay(recording);
    EXPECT_EQ(replayed.outcome.error,
              "recording r.zekrec line " + std::to_string(c.line) + ": the replay does not follow the recording: " + c.error);
  }
}

// Cut anywhere, a recording replays every event before the cut, the same
// screens as the session, and says it stops early; a flipped byte anywhere is
// refused. Never a crash or a hang.
TEST(Replay, CutRecordingsReplayWhatTheyHaveAndFlippedBytesAreRefused) {
  const Recorded recorded = RecordScript(setupRun, "");
  const std::string& text = recorded.text;
  const std::size_t headerEnd = text.find("\n", text.find("exercise-text")) + 1;
  int replayedCuts = 0;
  for (std::size_t cut = 97; cut < text.size(); cut += 97) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    Recording recording;
    std::string error;
    const bool read = ParseRecording(text.substr(0, cut), recording, error);
    if (cut < headerEnd) {
      EXPECT_FALSE(read);
      EXPECT_TRUE(error.find("stops before its session begins") != std::string::npos ||
                  error.find("its first line is cut") != std::string::npos)
          << error;
      continue;
    }
    ASSERT_TRUE(read) << error;
    EXPECT_FALSE(recording.complete);
    const Replayed replayed = Replay(recording);
    EXPECT_EQ(replayed.outcome.error, "");
    EXPECT_NE(replayed.outcome.stoppedEarly.find("the recording stops early"), std::string::npos);
    std::size_t waits = 0;
    for (const RecordingEvent& event : recording.events) waits += event.kind == RecordingEvent::Kind::Wait;
    ASSERT_EQ(replayed.screens.size(), waits);
    EXPECT_TRUE(std::equal(replayed.screens.begin(), replayed.screens.end(), recorded.screens.begin()));
    ++replayedCuts;
  }
  EXPECT_GT(replayedCuts, 10);

  for (std::size_t at = 0; at < text.size(); at += 3) {
    SCOPED_TRACE("byte " + std::to_string(at) + " flipped");
    std::string flipped = text;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x04);
    Recording recording;
    std::string error;
    const bool read = ParseRecording(flipped, recording, error);
    if (at + 1 == text.size()) {
      // The last line break flipped reads as the last line cut in two.
      EXPECT_TRUE(read && !recording.complete) << error;
    } else {
      EXPECT_FALSE(read);
      EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
  }
}

namespace {

class RunCounter : public RunWatcher {
 public:
  void RunReported(const RunRecord& run) override { reported.push_back(run.missDistance); }
  std::vector<float> reported;
};

// A folder of this test process's own (other builds run these tests at the
// same time), removed with what it holds when the process ends.
const std::string& PrivateFolder() {
  struct Folder {
    std::string path;
    Folder() {
      std::string pattern = ::testing::TempDir() + "zek-recording-test-XXXXXX";
      const char* made = ::mkdtemp(pattern.data());
      EXPECT_NE(made, nullptr);
      path = made == nullptr ? ::testing::TempDir() : std::string(made) + "/";
    }
    ~Folder() {
      std::error_code ignored;
      if (path != ::testing::TempDir()) std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

std::string WriteTemporary(const std::string& name, const std::string& text) {
  const std::string path = PrivateFolder() + name;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  EXPECT_NE(out, nullptr);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  return path;
}

}  // namespace

TEST(Replay, AFileReplaysWithItsWatcherAndHeaderOrSaysWhyNot) {
  const std::string text = RecordScript(quickStartRun, "q").text;
  const std::string whole = WriteTemporary("whole.zekrec", text);
  const std::string cut = WriteTemporary("cut.zekrec", text.substr(0, text.size() - 40));
  const std::string bad = WriteTemporary("bad.zekrec", "wait 1\n");

  RunCounter counter;
  RecordingHeader header;
  std::string stoppedEarly, error;
  ASSERT_TRUE(ReplayRecordingFile(whole, &counter, header, stoppedEarly, error)) << error;
  EXPECT_EQ(stoppedEarly, "");
  EXPECT_EQ(header.commandLineText, "q");
  EXPECT_EQ(header.session.student, "Lt. O'Hara \"Red\"");
  EXPECT_EQ(counter.reported.size(), 1u);

  ASSERT_TRUE(ReplayRecordingFile(cut, nullptr, header, stoppedEarly, error)) << error;
  EXPECT_EQ(stoppedEarly.rfind("recording " + cut + " line ", 0), 0u) << stoppedEarly;
  EXPECT_NE(stoppedEarly.find("stops early"), std::string::npos);

  EXPECT_FALSE(ReplayRecordingFile(bad, nullptr, header, stoppedEarly, error));
  EXPECT_EQ(error, "recording " + bad + " line 1: not a ZEK recording (it does not begin with 'zek-recording')");
}

// A session the page showed says so in its recording, and its replay shows the
// page's words again (page 4 names the page's way to the quick start), even in
// a program that starts as the desktop's; a desktop recording has no such line.
TEST(Replay, KeepsTheFrontEndThatShowedTheSession) {
  for (const FrontEndKind kind : {FrontEndKind::Desktop, FrontEndKind::Browser}) {
    SCOPED_TRACE(kind == FrontEndKind::Browser ? "browser" : "desktop");
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(ParseScript("wait 4.5\ntype abc\nwait 0.5\n", commands, error)) << error;  // up to page 4
    HeadlessHost host(std::move(commands), 43200, nullptr);
    SetCommandLineText("");
    Session() = SessionInputs{"2026-12-22", "", "", ""};
    Session().frontEnd = kind;
    ScreenAtEveryWait watched(host);
    std::string text;
    RecordingWriter writer(&AppendLine, &text);
    RunRecordedProgramOn(watched, writer);
    EXPECT_EQ(text.find("front-end \"browser\"") != std::string::npos, kind == FrontEndKind::Browser);

    Session().frontEnd = FrontEndKind::Desktop;
    Recording recording;
    ASSERT_TRUE(ParseRecording(text, recording, error)) << error;
    const Replayed replayed = Replay(recording);
    EXPECT_EQ(replayed.outcome.error, "");
    EXPECT_EQ(replayed.screens, watched.screens);
    EXPECT_EQ(Session().frontEnd, kind);

    // Any other front end is refused, naming its line.
    std::vector<std::string> lines = Lines(text);
    const auto after = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.rfind("exercise-text", 0) == 0; });
    ASSERT_NE(after, lines.end());
    lines.insert(after + 1, "front-end \"tablet\" 00000000");
    Recording refused;
    EXPECT_FALSE(ParseRecording(Rechecksummed(lines), refused, error));
    EXPECT_NE(error.find("line 8: the front end is neither"), std::string::npos) << error;
  }
  Session().frontEnd = FrontEndKind::Desktop;
}

namespace {

// The page's name field: a host that gives the session a new student's name
// during its tenth and thirtieth waits, and notes the name at every wait.
class RenamingHost : public Host {
 public:
  explicit RenamingHost(Host& inner) : inner_(inner) {}
  double Now() override { return inner_.Now(); }
  void Wait(const WaitRequest& request) override {
    names.push_back(Session().student);
    inner_.Wait(request);
    if (names.size() == 10) Session().student = "Lt. Kim";
    if (names.size() == 30) Session().student = "Capt. \"Ace\" Ng";
  }
  void Present(const Screen& screen) override { inner_.Present(screen); }
  std::vector<std::string> names;

 private:
  Host& inner_;
};

}  // namespace

TEST(Replay, ANameGivenDuringTheSessionHoldsFromTheSameWaitOn) {
  std::vector<ScriptCommand> commands;
  std::string error;
  ASSERT_TRUE(ParseScript(quickStartRun, commands, error)) << error;
  HeadlessHost headless(std::move(commands), 43200, nullptr);
  RenamingHost host(headless);
  SetCommandLineText("q");
  Session() = SessionInputs{"2026-12-22", "", "", ""};
  std::string text;
  RecordingWriter writer(&AppendLine, &text);
  RunRecordedProgramOn(host, writer);
  ASSERT_GT(host.names.size(), 30u);
  EXPECT_NE(text.find("\nstudent \"Lt. Kim\" "), std::string::npos);
  EXPECT_NE(text.find("\nstudent \"Capt. \\x22Ace\\x22 Ng\" "), std::string::npos);

  Recording recording;
  ASSERT_TRUE(ParseRecording(text, recording, error)) << error;
  Session() = SessionInputs{};
  std::vector<std::string> names;
  ReplayOptions options;
  options.onWait = [&names](double) { names.push_back(Session().student); };
  const ReplayOutcome outcome = ReplayRecording(recording, "r.zekrec", options);
  EXPECT_EQ(outcome.error, "");
  names.pop_back();  // the call after the end
  EXPECT_EQ(names, host.names);
}

namespace {

// A line that names what it cannot read quotes it with its control characters escaped.
TEST(RecordingFormat, AMessageQuotesControlCharactersEscaped) {
  const std::vector<std::string> good = Lines(RecordScript(quickStartRun, "q").text);
  std::size_t keyLine = 0;
  for (std::size_t i = 0; i < good.size() && keyLine == 0; ++i)
    if (good[i].find(" w ") != std::string::npos && good[i].find("\\x0d") != std::string::npos) keyLine = i + 1;
  ASSERT_GT(keyLine, 0u);
  struct Case {
    const char* name;
    std::string token;  // put before the line's checksum
    const char* shown;
  } cases[] = {
      {"a key", std::string("a\x01\x1b[2J", 6), "'a\\x01\\x1B[2J' is not a key"},
      {"a key with a NUL", std::string("b\0c", 3), "'b\\x00c' is not a key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = good;
    std::string& line = lines[keyLine - 1];
    line.insert(line.size() - 9, " " + c.token);
    Recording recording;
    std::string error;
    EXPECT_FALSE(ParseRecording(Rechecksummed(lines), recording, error));
    EXPECT_NE(error.find(c.shown), std::string::npos) << ShownText(error);
    EXPECT_FALSE(HasControlCharacter(error)) << ShownText(error);
  }
}

}  // namespace

namespace {

// A student leaning on the keyboard: every wait ends a second later with a
// burst of keys (the buffer keeps 256 of them; the rest are dropped, and
// recorded all the same), until the recording has stopped at its limit.
class LeaningHost : public Host {
 public:
  explicit LeaningHost(const RecordingFile& file) : file_(file) {}
  double Now() override { return clock_; }
  void Wait(const WaitRequest&) override {
    if (!file_.WriteError().empty() && ++waitsAfterTheLimit_ > 3) throw ProgramEnded{};
    clock_ += 1;
    for (int k = 0; k < 20000; ++k) PushKey("\x01\x02\x03\x04");  // 17 bytes of recording each
  }
  void Present(const Screen&) override {}

 private:
  const RecordingFile& file_;
  double clock_ = 43200;
  int waitsAfterTheLimit_ = 0;
};

std::uintmax_t FileSize(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size < 0 ? 0 : static_cast<std::uintmax_t>(size);
}

}  // namespace

// What the program writes it reads back: a session that outgrows the limit is
// recorded up to it, and that file replays as a recording cut short; the
// reader takes a file of exactly the limit and refuses one byte more, in one line.
TEST(Recording, ASessionRecordedUpToTheLimitReadsBackAndOneByteMoreIsRefused) {
  const std::string path = PrivateFolder() + "full.zekrec";
  {
    RecordingFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, error)) << error;
    LeaningHost host(file);
    SetCommandLineText("q");
    Session() = SessionInputs{"2026-12-22", "Ann", "", ""};
    RunRecordedProgramOn(host, file.Writer());
    ASSERT_EQ(file.WriteError(), "recording " + path + " reached " + std::to_string(recordingSizeLimit >> 20) +
                                     " MB, the most a recording holds: the rest of the session was not recorded");
  }
  const std::uintmax_t size = FileSize(path);
  EXPECT_LE(size, recordingSizeLimit);
  EXPECT_GT(size, recordingSizeLimit - 20000 * 17 - 100) << "the last line that fitted was not written";

  Recording recording;
  std::string error;
  ASSERT_TRUE(ReadRecordingFile(path, recording, error)) << error;
  EXPECT_FALSE(recording.complete);
  std::size_t waits = 0;
  for (const RecordingEvent& event : recording.events) waits += event.kind == RecordingEvent::Kind::Wait;
  EXPECT_GT(waits, 100u);
  std::size_t replayed = 0;
  ReplayOptions options;
  options.onWait = [&replayed](double) { ++replayed; };
  const ReplayOutcome outcome = ReplayRecording(recording, path, options);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(replayed, waits + 1);  // every wait, then once at the end
  EXPECT_NE(outcome.stoppedEarly.find("the recording stops early"), std::string::npos) << outcome.stoppedEarly;
  recording = Recording{};

  // The rest up to the limit as a line cut in two, as a killed program leaves it: still read.
  {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    const std::string cut(static_cast<std::size_t>(recordingSizeLimit - size), '0');
    EXPECT_EQ(std::fwrite(cut.data(), 1, cut.size(), file), cut.size());
    std::fclose(file);
  }
  ASSERT_EQ(FileSize(path), recordingSizeLimit);
  EXPECT_TRUE(ReadRecordingFile(path, recording, error)) << error;
  recording = Recording{};
  {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fputc('0', file);
    std::fclose(file);
  }
  EXPECT_FALSE(ReadRecordingFile(path, recording, error));
  EXPECT_EQ(error, "recording " + path + " line 1: larger than " + std::to_string(recordingSizeLimit >> 20) +
                       " MB, more than this program records");
  std::remove(path.c_str());
}
