// The recording's text format: a session's host events as lines, each with a running checksum.
//
// A recording is everything the console got from its host, in order, so that a
// replay runs the same program on the same inputs. The file is text:
//
//   zek-recording 1 zek 1.0.0          format name, format version, program version
//   clock 43200 d3a4c0f1               the host's clock when the session started
//   text "q" 1b2e9a07                  the command-line text
//   date "2026-12-22" ...              the session's inputs: date, student,
//   student "..." ...                  exercise name and exercise text
//   exercise-name "..." ...
//   exercise-text "..." ...
//   front-end "browser" ...            only for a session the web page showed
//   0 5 w 7f3e 0.5 a 1f00aa12          events, one line per host wait
//   ...
//   0.25 end 9a8b7c6d                  the program ended itself or was ended
//
// Every line after the first ends with a blank and eight hex digits: the CRC-32
// of everything before it in the file, its own line included up to that blank,
// so an edited, reordered or missing line no longer matches.
//
// An event line holds the clock readings the program took since the previous
// wait, then what ended the line:
//   - a reading is the difference from the reading before it (the first from the
//     start clock) in the shortest decimal that gives back the same double, or
//     "=" and the reading itself when a difference cannot give it back exactly;
//   - "w CODE END KEY..." is a wait: CODE is four hex digits that stand for what
//     the console asked for (deadline and input cursor); END is the host's clock
//     when the wait ended, written as a reading is (the program does not see it:
//     it places the wait in time for pictures and for a replay at the recorded
//     pace); each KEY is a key the host pushed during the wait, kept or dropped,
//     its bytes written as they are when printable and as \xHH otherwise (ENTER
//     is \x0d, F1 is \x00\x3b);
//   - "x CODE END" is a wait the host ended the program in (the window closed,
//     the script ran out);
//   - "end" is the last line: the program has ended.
// A line `student "NAME"` between events says that the student's name changed
// during the wait before it (the page's name field): Session().student is NAME
// from there on.
// A file that stops without "end" is a recording cut short, as a killed program
// leaves it; a last line without its line break is a line cut in two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "exercise/session_inputs.h"

constexpr int recordingFormatVersion = 1;
constexpr const char* recordingFormatName = "zek-recording";
// The most a recording holds, for the writer and the reader alike: a recording
// grows by some 400 kB an hour of flight, so this is more than a hundred hours.
// The writer stops at it (the recording then ends cut short, as a killed
// program's does), so whatever it writes is read back.
constexpr std::size_t recordingSizeLimit = 64u * 1024 * 1024;

struct RecordingHeader {
  int formatVersion = 0;
  std::string programVersion;
  double clockStart = 0;
  std::string commandLineText;
  SessionInputs session;   // src/exercise/session_inputs.h
};

struct RecordingEvent {
  enum class Kind { Clock, Wait, Student, End };
  Kind kind = Kind::End;
  double clock = 0;                 // Clock: the reading; Wait: the host's clock at its end
  std::uint16_t request = 0;        // Wait: the code of what the console asked for
  // Wait: the keys pushed during it, as the file writes them (checked when the
  // recording was read); a wait may hold very many, so they are read one by one.
  std::string_view keyText;
  std::string student;              // Student: the name from here on
  bool endsProgram = false;         // Wait: the host ended the program in it
  int line = 0;                     // the line of the file it is on

  // Wait: the next key from position at of keyText on, moving at past it;
  // false after the last.
  bool NextKey(std::size_t& at, std::string& key) const;
  // Wait: all its keys.
  std::vector<std::string> Keys() const;
};

struct Recording;

// The events of a recording, kept as the text of their lines and read from it
// as they are wanted: a replay holds the file's text and one line's events at a
// time, never an object per event (a recording has some 170 000 events an hour).
// The lines were checked whole when the recording was read, so reading them
// again cannot fail.
class RecordingEvents {
 public:
  // Reads the events in their order.
  class Reader {
   public:
    Reader() = default;  // reads none
    explicit Reader(const RecordingEvents& events);
    // The next event and moves past it; nullptr after the last. What it points
    // to stays as it is until the next call of Next or Peek.
    const RecordingEvent* Next();
    // The next event, still to be taken; nullptr after the last.
    const RecordingEvent* Peek();
    // The event Next gave last.
    const RecordingEvent& Current() const { return event_; }
    // Of the wait just taken (the last event of its line): when the next wait
    // begins (its line's last clock reading before it, or its end when it has
    // none), or the wait's own end when no wait follows before the end.
    double SpanEnd(const RecordingEvent& wait) const;

   private:
    void Read();

    const RecordingEvents* events_ = nullptr;
    std::size_t at_ = 0;      // where the next line begins in the text
    int line_ = 0;            // the file's line number of the line being read
    double previous_ = 0;     // the reading the next difference is taken from
    std::string_view rest_;   // the words of that line not yet read
    RecordingEvent event_;    // the event read last
    bool peeked_ = false;     // event_ is the next event, not yet taken
    bool done_ = false;       // no event is left
  };

  // An input iterator over the events, for a range-for.
  class Iterator {
   public:
    Iterator() = default;
    explicit Iterator(const RecordingEvents& events) : reader_(events), atEnd_(reader_.Next() == nullptr) {}
    const RecordingEvent& operator*() const { return reader_.Current(); }
    const RecordingEvent* operator->() const { return &reader_.Current(); }
    Iterator& operator++() {
      atEnd_ = reader_.Next() == nullptr;
      return *this;
    }
    bool operator==(const Iterator& other) const { return atEnd_ && other.atEnd_; }
    bool operator!=(const Iterator& other) const { return !(*this == other); }

   private:
    Reader reader_;
    bool atEnd_ = true;
  };

  Iterator begin() const { return Iterator(*this); }
  Iterator end() const { return Iterator(); }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The line of the last event (0 when there is none), and of the last wait.
  int LastLine() const { return lastLine_; }
  int LastWaitLine() const { return lastWaitLine_; }

 private:
  friend bool ParseRecording(std::string&& text, Recording& recording, std::string& error);

  std::string text_;         // the file's text; the events are its lines from begin_ to end_
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  int firstLine_ = 0;        // the line number at begin_
  double clockStart_ = 0;    // the reading the first difference is taken from
  std::size_t count_ = 0;
  int lastLine_ = 0;
  int lastWaitLine_ = 0;
};

struct Recording {
  RecordingHeader header;
  RecordingEvents events;
  bool complete = false;  // it has its "end" line
  int cutLine = 0;        // when not complete: the first line that is missing or cut
};

// The code a wait's request is recorded as: a replay asks for the same.
std::uint16_t WaitRequestCode(const WaitRequest& request);

// Reads a whole recording. False with error "line N: what is wrong" when the
// text is not a recording, of another format version, edited or damaged. A
// recording cut short reads as far as its last whole line, with complete false.
// A cut inside the lines before the first event is an error: nothing can be replayed.
// The recording keeps the text it was read from (a copy; the second form takes it over).
bool ParseRecording(std::string_view text, Recording& recording, std::string& error);
bool ParseRecording(std::string&& text, Recording& recording, std::string& error);

// Writes a recording line by line as the session goes; each line handed to the
// sink is whole, with its line break.
class RecordingWriter {
 public:
  using Sink = void (*)(void* context, std::string_view line);
  RecordingWriter(Sink sink, void* context);

  void WriteHeader(const RecordingHeader& header);
  void Reading(double clock);
  void Waited(std::uint16_t request, double ended, const std::vector<std::string>& keys, bool endsProgram);
  void Ended();
  // The student's name changed during the last wait.
  void StudentChanged(const std::string& name);

 private:
  void Emit(std::string body);
  std::string ReadingText(double clock);

  Sink sink_;
  void* context_;
  std::uint32_t crc_ = 0;
  double previous_ = 0;
  std::string pending_;  // the readings since the last wait
};

// CRC-32 (the zlib polynomial) of data, continued from crc.
std::uint32_t ContinueCrc32(std::uint32_t crc, std::string_view data);
