// The recorded ground track of a run, with the fix in slot 0.
#pragma once

#include <array>

struct TrackPoint {
  float x = 0;  // NM east of the station
  float y = 0;  // NM north of the station
};

constexpr int trackCapacity = 100;

struct TrackLog {
  std::array<TrackPoint, trackCapacity + 1> slots{};  // slot 0: the fix
};

void ClearTrackLog(TrackLog& log, int& trackCount);
void SetTrackFix(float fixRadial, float fixDme, TrackLog& log);
void RecordTrackPoint(float radial, float dme, int& trackCount, TrackLog& log);
