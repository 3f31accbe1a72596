// The viewer's controls over a replay shown at its pace: pause, speed, seek, the runs' starts, taking over.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "recording/recording_format.h"

// Where a session's moments are, in the host clock of its recording.
struct SessionOutline {
  double start = 0;       // the first wait's start: the first moment a picture is shown
  double end = 0;         // the end of the last wait
  double clockStart = 0;  // the recording's start clock: session time 0
  struct Run {
    int number = 0;
    double start = 0;  // the wait that shows the run's first picture begins here
    double end = 0;    // the closing view has gone (the session's end when it never went)
  };
  std::vector<Run> runs;
};

// Replays the recording once at once, shown nowhere, and notes where its waits
// and runs are. A recording that does not replay gives an outline as far as it went.
SessionOutline OutlineOf(const Recording& recording);

// What a time bar shows at a moment: the words, the moment shown and each
// run's span, as fractions of the whole session.
struct PlayerBar {
  std::string text;  // printable ASCII
  double position = 0;
  std::vector<std::pair<double, double>> runs;
  bool operator==(const PlayerBar&) const = default;
};

// The state of the controls. Positions are in the recording's host clock,
// real times in the clock of the host that shows the replay.
class ReplayPlayer {
 public:
  static constexpr int slowestStep = -2;  // 1/4 x
  static constexpr int fastestStep = 6;   // 64 x

  ReplayPlayer(SessionOutline outline, double realNow);

  // What a key did to the replay.
  enum class Action { None, Changed, TakeOver, End };
  // Space, + and -, the arrows, PgUp/PgDn, Home/End, N and Shift+N, T, ESC;
  // any other key is None.
  Action Key(const std::string& key, double realNow);

  // The moment of the recording shown at realNow: runs on at the speed while
  // playing, stops at the end.
  double Position(double realNow) const;
  // When the position reaches `position` while playing; infinity when paused
  // or already past.
  double RealTimeAt(double position, double realNow) const;
  bool Paused() const { return paused_; }
  double Speed() const;
  bool TakeOverAsked() const { return takeOverAsked_; }
  // After a take-over: the session goes on live from `moment`.
  void TookOver(double moment);
  bool Live() const { return live_; }
  const SessionOutline& Outline() const { return outline_; }

  // "1:02:03.4", the session time of a position.
  static std::string SessionTimeText(double sessionSeconds);
  // The time bar's words: "0:01:20 / 0:12:41  2x  run 1 of 3  paused".
  std::string BarText(double realNow) const;
  PlayerBar Bar(double realNow) const;

 private:
  void Anchor(double position, double realNow);
  void SeekTo(double position, double realNow);

  SessionOutline outline_;
  double anchorPosition_;
  double anchorReal_;
  int speedStep_ = 0;  // speed 2^step
  bool paused_ = false;
  bool takeOverAsked_ = false;
  bool live_ = false;
  double liveFrom_ = 0;
};
