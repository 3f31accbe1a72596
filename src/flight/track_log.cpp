// The recorded ground track of a run, with the fix in slot 0.
#include "flight/track_log.h"

#include <algorithm>
#include <cmath>

#include "flight/navigation.h"

namespace {

TrackPoint TrackPointAt(float radial, float dme) {
  const PlanePoint point = PlanePosition(radial, dme);
  return {point.x, point.y};
}

}  // namespace

void ClearTrackLog(TrackLog& log, int& trackCount) {
  log.slots.fill(TrackPoint{});
  trackCount = 0;
}

void SetTrackFix(float fixRadial, float fixDme, TrackLog& log) {
  log.slots[0] = TrackPointAt(fixRadial, fixDme);
}

void RecordTrackPoint(float radial, float dme, int& trackCount, TrackLog& log) {
  // A count outside the log's slots would write past them; it is brought back inside.
  trackCount = std::clamp(trackCount, 0, trackCapacity) + 1;
  if (trackCount > trackCapacity) {
    for (int k = 1; k < trackCapacity; ++k) log.slots[k] = log.slots[k + 1];
    trackCount = trackCapacity;
  }
  log.slots[trackCount] = TrackPointAt(radial, dme);
}
