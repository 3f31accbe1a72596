// The calls between the program and the page's JavaScript (web/page.js).
#pragma once

#include <cstdint>
#include <string>

// Seconds since the local midnight of the moment the page loaded, running on
// the page's monotonic clock from there.
double PageClock();

// The command-line text: the page address's query, decoded ("" without one).
std::string PageCommandLineText();

// The local date the page loaded on, "YYYY-MM-DD".
std::string PageSessionDate();

// The proportions the page shows the canvas at: "4:3" for the classic ones
// (the address's aspect=4:3), "" for round instruments.
std::string PageAspect();

// The exercise the page's address gives (?exercise=TOML or the short form
// ?fix=090/30&start=...), as TOML text; "" without one.
std::string PageExerciseText();

// Shows the exercise's title and notes beside the canvas.
void PageShowExercise(const std::string& title, const std::string& notes);

// Keeps a results row (RFC 4180, ending in CRLF) in the page's local storage;
// a provisional row is replaced by the next row the page is given.
void PageKeepResult(const std::string& header, const std::string& row, bool complete);

// Shows a 640x350 frame of RGBA bytes on the canvas.
void PagePresent(const std::uint8_t* rgba);

// Takes the next key the page has queued, as the console queues keys; false
// when none is queued.
bool PageTakeKey(std::string& key);

// Sleeps until a key is queued or the milliseconds have passed (infinity: only
// a key). With a cursor, the page blinks it at the 1-based cell meanwhile.
enum class BlinkCursor { No, Yes };
void PageSleep(double milliseconds, BlinkCursor cursor, int row, int column);

// Tells the page what the program waits for ("number", "text", "key",
// "flight", "none"), so that its on-screen keys offer the keys of the moment.
void PageAwaiting(const char* what);

// Lets the browser run its queued work, for a moment, before the program goes on.
void PageYield();

// The program has ended: status 0 normally, else with the reason.
void PageEnded(int status, const std::string& reason);

// ---- The page's player of recordings (web/player.js) ----------------------

// The recording the page was asked to play (opened with its file button or
// dropped on it), as its text; "" for a live session.
std::string PageReplayText();
// Shows the player's time bar beside the canvas: its words, the moment shown
// (0..1 of the session) and the runs' spans ("from-to" pairs, blank-separated);
// text "" hides it.
void PagePlayerBar(const std::string& text, double position, const std::string& runs);

// ---- The test session (off unless the page was opened by a test) ----------

// True when the page carries a test session; its script and clock reading at start.
bool PageTestSession(std::string& script, double& clockStart);
// Keeps the canvas as it stands now, under the capture's name.
void PageCaptureCanvas(const std::string& name, double clock);
// Keeps the screen as shown (8-bit RGB rows, width x height) under the capture's name.
void PageCapturePicture(const std::string& name, const std::uint8_t* rgb, int width, int height, double clock);
// Keeps a text dump under the capture's name.
void PageCaptureText(const std::string& name, const std::string& text, double clock);
