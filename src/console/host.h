// The platform below the console: the time now, waiting, and showing the screen.
#pragma once

#include <limits>

struct Screen;

// The keys the program has a use for at a wait, for a host that offers keys on
// screen (the page's on-screen keys). Only a hint: every key still reaches the
// program as typed, and recordings do not depend on it.
enum class KeysWanted {
  Any,     // a page or view that goes on at any key
  Number,  // a number is being typed: digits, point, erasing, ENTER, ESC
  Text,    // a line of text is being typed (a yes or no answer)
  Flight,  // the run is flying: the flight commands
  None,    // a pause the program times itself; keys are kept for later
};

// What the console is waiting for, handed to the host with every wait.
struct WaitRequest {
  // Host seconds (the scale of Host::Now) at which the wait ends even without a
  // key: the next tick, the end of a Delay. Infinity: only a key ends it.
  double deadline = std::numeric_limits<double>::infinity();
  // A digit field or input line is open: the host may blink a text cursor at
  // this cell (1-based). Never drawn into the console's screen.
  bool showCursor = false;
  int cursorRow = 1;
  int cursorColumn = 1;
  KeysWanted keys = KeysWanted::Any;
};

// A host is the only code that knows what platform the trainer runs on. The
// console calls it; it never calls the console except PushKey (inside Wait)
// and CurrentScreen.
class Host {
 public:
  virtual ~Host() = default;

  // Seconds since the local midnight of the day the program started; keeps
  // counting past midnight and never goes back. Called at every clock reading.
  virtual double Now() = 0;

  // Called by the console when it has nothing to do: returns when a key has been
  // pushed (PushKey) or the deadline has passed, whichever comes first; it may
  // return earlier. Throws ProgramEnded when the program must end at once.
  virtual void Wait(const WaitRequest& request) = 0;

  // Called by the console just before it waits, when the screen has changed
  // since the last call.
  virtual void Present(const Screen& screen) = 0;

  // The host's clock when the latest wait ended, as a recording writes it down
  // (the console never reads it). A host that stands in for another, as a
  // replay does, says what the recording had; the others, the time now.
  virtual double WaitEnded() { return Now(); }
};
