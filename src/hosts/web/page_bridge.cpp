// The calls between the program and the page's JavaScript, through Module["zekPage"].
#include "hosts/web/page_bridge.h"

#include <emscripten.h>

#include <cmath>
#include <vector>

#include "console/console.h"

namespace {

// Carries calls and data between the C++ program and the object the page keeps in
// Module["zekPage"]. Texts from the page come in two steps, a length and then a copy, which
// TextFromPage joins into one string; texts to the page go as C strings that JavaScript decodes.
// Pixels are passed as an address and a size in the program's memory. Most calls return at once,
// but sleeping and yielding suspend the program until the page wakes it. The test session's script
// length must be asked before its script or clock, since those assume a session exists.
EM_JS(double, zek_page_clock, (), { return Module["zekPage"].clock(); });

// Counts UTF-8 bytes without the closing zero, so the buffer for the copy needs one byte more.
EM_JS(int, zek_page_command_line_length, (), {
  return lengthBytesUTF8(Module["zekPage"].commandLineText());
});

EM_JS(void, zek_page_command_line_copy, (char* buffer, int size), {
  stringToUTF8(Module["zekPage"].commandLineText(), buffer, size);
});

EM_JS(int, zek_page_session_date_length, (), {
  return lengthBytesUTF8(Module["zekPage"].sessionDate());
});

EM_JS(void, zek_page_session_date_copy, (char* buffer, int size), {
  stringToUTF8(Module["zekPage"].sessionDate(), buffer, size);
});

EM_JS(int, zek_page_aspect_length, (), {
  return lengthBytesUTF8(Module["zekPage"].aspect());
});

EM_JS(void, zek_page_aspect_copy, (char* buffer, int size), {
  stringToUTF8(Module["zekPage"].aspect(), buffer, size);
});

EM_JS(int, zek_page_exercise_length, (), {
  return lengthBytesUTF8(Module["zekPage"].exerciseText());
});

EM_JS(void, zek_page_exercise_copy, (char* buffer, int size), {
  stringToUTF8(Module["zekPage"].exerciseText(), buffer, size);
});

EM_JS(void, zek_page_show_exercise, (const char* title, const char* notes), {
  Module["zekPage"].showExercise(UTF8ToString(title), UTF8ToString(notes));
});

// A C++ bool crosses as an int, and the comparison turns it back into a JavaScript boolean.
EM_JS(void, zek_page_keep_result, (const char* header, const char* row, int complete), {
  Module["zekPage"].keepResult(UTF8ToString(header), UTF8ToString(row), complete !== 0);
});

// subarray is a view of the program's own memory, not a copy: the page must use the pixels during
// the call, as the program may overwrite them later.
EM_JS(void, zek_page_present, (const std::uint8_t* rgba, int size), {
  Module["zekPage"].present(HEAPU8.subarray(rgba, rgba + size));
});

// Writes the next key's characters (a key may hold character 0) and returns
// how many there are; 0 when no key is queued.
EM_JS(int, zek_page_take_key, (char* buffer, int size), {
  var key = Module["zekPage"].takeKey();
  if (key === null) return 0;
  var n = Math.min(key.length, size);
  for (var i = 0; i < n; ++i) HEAPU8[buffer + i] = key.charCodeAt(i) & 255;
  return n;
});

// The program stays suspended here until the page calls wake, so the page must call it for a key
// as well as for the time running out.
EM_ASYNC_JS(void, zek_page_sleep, (double milliseconds, int cursor, int row, int column), {
  await new Promise(function(wake) {
    // Without a cursor the page gets null, and row and column are ignored.
    Module["zekPage"].sleep(milliseconds, cursor ? { row: row, column: column } : null, wake);
  });
});

// A timer of 0 ms queues a new task, which lets events already waiting run first; a promise
// resolved at once would not give them a turn.
EM_ASYNC_JS(void, zek_page_yield, (), {
  await new Promise(function(wake) { setTimeout(wake, 0); });
});

EM_JS(void, zek_page_awaiting, (const char* what), {
  Module["zekPage"].awaiting(UTF8ToString(what));
});

EM_JS(int, zek_page_replay_length, (), {
  return lengthBytesUTF8(Module["zekPage"].replayText());
});

EM_JS(void, zek_page_replay_copy, (char* buffer, int size), {
  stringToUTF8(Module["zekPage"].replayText(), buffer, size);
});

EM_JS(void, zek_page_player_bar, (const char* text, double position, const char* runs), {
  Module["zekPage"].playerBar(UTF8ToString(text), position, UTF8ToString(runs));
});

EM_JS(void, zek_page_ended, (int status, const char* reason), {
  Module["zekPage"].ended(status, UTF8ToString(reason));
});

// -1 means no test session, which keeps it apart from a session with an empty script, whose length
// is 0.
EM_JS(int, zek_page_test_script_length, (), {
  var session = Module["zekPage"].testSession;
  return session ? lengthBytesUTF8(session.script) : -1;
});

EM_JS(void, zek_page_test_script_copy, (char* buffer, int size), {
  stringToUTF8(Module["zekPage"].testSession.script, buffer, size);
});

// NaN stands for a clock the session does not give as a number; PageTestSession filters it out.
EM_JS(double, zek_page_test_clock, (), {
  var clock = Module["zekPage"].testSession.clock;
  return typeof clock === "number" ? clock : NaN;
});

EM_JS(void, zek_page_capture_canvas, (const char* name, double clock), {
  Module["zekPage"].captureCanvas(UTF8ToString(name), clock);
});

// slice copies the width x height x 3 bytes, so the page can keep the picture after the caller's
// buffer is reused or freed.
EM_JS(void, zek_page_capture_picture, (const char* name, const std::uint8_t* rgb, int width, int height, double clock), {
  Module["zekPage"].capturePicture(UTF8ToString(name), HEAPU8.slice(rgb, rgb + width * height * 3), width, height, clock);
});

EM_JS(void, zek_page_capture_text, (const char* name, const char* text, double clock), {
  Module["zekPage"].captureText(UTF8ToString(name), UTF8ToString(text), clock);
});

// A text that JavaScript hands over, through a buffer of its UTF-8 length.
template <typename Length, typename Copy>
std::string TextFromPage(Length length, Copy copy) {
  // The page is asked for the text twice, here and in copy, so it must give the same text both
  // times.
  const int size = length();
  if (size <= 0) return "";
  // The extra byte is for the zero that stringToUTF8 writes within its limit: "4:3" has 3 bytes,
  // so the buffer and the limit are 4, and 3 bytes are returned.
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
  copy(buffer.data(), size + 1);
  return std::string(buffer.data(), static_cast<std::size_t>(size));
}

}  // namespace

double PageClock() { return zek_page_clock(); }

std::string PageCommandLineText() {
  return TextFromPage(zek_page_command_line_length, zek_page_command_line_copy);
}

std::string PageSessionDate() {
  return TextFromPage(zek_page_session_date_length, zek_page_session_date_copy);
}

std::string PageAspect() { return TextFromPage(zek_page_aspect_length, zek_page_aspect_copy); }

std::string PageExerciseText() { return TextFromPage(zek_page_exercise_length, zek_page_exercise_copy); }

void PageShowExercise(const std::string& title, const std::string& notes) {
  zek_page_show_exercise(title.c_str(), notes.c_str());
}

void PageKeepResult(const std::string& header, const std::string& row, bool complete) {
  zek_page_keep_result(header.c_str(), row.c_str(), complete ? 1 : 0);
}

// Four bytes a pixel: a 640x350 frame is 896000 bytes, and rgba must point to at least that many.
void PagePresent(const std::uint8_t* rgba) { zek_page_present(rgba, screenWidth * screenHeight * 4); }

bool PageTakeKey(std::string& key) {
  char buffer[4];
  const int n = zek_page_take_key(buffer, sizeof buffer);
  if (n <= 0) return false;
  // The count is passed because a key may hold character 0: a key of characters 0 and 72 gives n =
  // 2 and a string of two characters, where a C string would end up empty.
  key.assign(buffer, static_cast<std::size_t>(n));
  return true;
}

void PageSleep(double milliseconds, BlinkCursor cursor, int row, int column) {
  zek_page_sleep(milliseconds, cursor == BlinkCursor::Yes ? 1 : 0, row, column);
}

void PageYield() { zek_page_yield(); }

void PageAwaiting(const char* what) { zek_page_awaiting(what); }

std::string PageReplayText() { return TextFromPage(zek_page_replay_length, zek_page_replay_copy); }

void PagePlayerBar(const std::string& text, double position, const std::string& runs) {
  zek_page_player_bar(text.c_str(), position, runs.c_str());
}

void PageEnded(int status, const std::string& reason) { zek_page_ended(status, reason.c_str()); }

bool PageTestSession(std::string& script, double& clockStart) {
  if (zek_page_test_script_length() < 0) return false;
  script = TextFromPage(zek_page_test_script_length, zek_page_test_script_copy);
  const double clock = zek_page_test_clock();
  // A missing, infinite or negative clock leaves clockStart as the caller set it, while the
  // session still counts as present.
  if (std::isfinite(clock) && clock >= 0) clockStart = clock;
  return true;
}

void PageCaptureCanvas(const std::string& name, double clock) { zek_page_capture_canvas(name.c_str(), clock); }

void PageCapturePicture(const std::string& name, const std::uint8_t* rgb, int width, int height, double clock) {
  zek_page_capture_picture(name.c_str(), rgb, width, height, clock);
}

void PageCaptureText(const std::string& name, const std::string& text, double clock) {
  zek_page_capture_text(name.c_str(), text.c_str(), clock);
}
