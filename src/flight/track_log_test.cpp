// The track log: positions in the plane, the fix in slot 0 and the window of the last 100 points.
#include <gtest/gtest.h>

#include "flight/track_log.h"

namespace {

// The same radial and DME go through both writers, so slot 0 and slot 1 must hold the same
// position. Radials 0 and 360 are both due north, and radial 45 at 10 NM gives 10 x sin 45 =
// 7.0710678 on each axis.
TEST(TrackLog, PositionsOfTheFourCardinalRadials) {
  struct {
    float radial;
    TrackPoint point;
  } const cases[] = {{90, {10, 0}}, {0, {0, 10}}, {360, {0, 10}}, {180, {0, -10}}, {270, {-10, 0}},
                     {45, {7.0710678f, 7.0710678f}}};
  for (const auto& c : cases) {
    TrackLog log;
    int trackCount = 0;
    RecordTrackPoint(c.radial, 10, trackCount, log);
    // Set after the recording, to show that writing the fix leaves slot 1 and the count alone.
    SetTrackFix(c.radial, 10, log);
    ASSERT_EQ(trackCount, 1);
    for (int slot : {0, 1}) {
      EXPECT_NEAR(log.slots[slot].x, c.point.x, 1e-4f) << "radial " << c.radial << ", slot " << slot;
      EXPECT_NEAR(log.slots[slot].y, c.point.y, 1e-4f) << "radial " << c.radial << ", slot " << slot;
    }
  }
}

TEST(TrackLog, RecordingsGoInOrderAfterTheFix) {
  TrackLog log;
  int trackCount = 0;
  // A fix west of the station has a negative x, which no recorded point here shares.
  SetTrackFix(270, 30, log);
  for (int k = 1; k <= 3; ++k) RecordTrackPoint(90, static_cast<float>(k), trackCount, log);
  EXPECT_EQ(trackCount, 3);
  EXPECT_NEAR(log.slots[0].x, -30, 1e-4f);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(log.slots[k].x, k, 1e-5f) << "slot " << k;
}

TEST(TrackLog, TheHundredAndFirstRecordingDropsTheOldest) {
  TrackLog log;
  int trackCount = 0;
  SetTrackFix(0, 25, log);
  // Point k lies k NM east of the station.
  for (int k = 1; k <= trackCapacity + 1; ++k) RecordTrackPoint(90, static_cast<float>(k), trackCount, log);
  EXPECT_EQ(trackCount, trackCapacity);
  // Point 1 has gone and the rest have moved down a slot, so slot 1 holds point 2 and slot 100
  // holds point 101.
  for (int slot = 1; slot <= trackCapacity; ++slot)
    EXPECT_NEAR(log.slots[slot].x, slot + 1, 1e-4f) << "slot " << slot;
  // The slide starts at slot 1; if it took in slot 0, the fix would be replaced by a track point.
  EXPECT_NEAR(log.slots[0].x, 0, 1e-5f);
  EXPECT_NEAR(log.slots[0].y, 25, 1e-5f);

  // Further recordings keep sliding, one position each.
  for (int k = trackCapacity + 2; k <= trackCapacity + 50; ++k)
    RecordTrackPoint(90, static_cast<float>(k), trackCount, log);
  EXPECT_EQ(trackCount, trackCapacity);
  // After 150 recordings the window of 100 begins at point 150 - 100 + 1 = 51.
  EXPECT_NEAR(log.slots[1].x, 51, 1e-4f);
  EXPECT_NEAR(log.slots[trackCapacity].x, 150, 1e-4f);
  EXPECT_NEAR(log.slots[0].y, 25, 1e-5f);
}

TEST(TrackLog, ClearingEmptiesEverySlot) {
  TrackLog log;
  int trackCount = 0;
  SetTrackFix(45, 20, log);
  // More recordings than slots, each 50 NM out, so no slot is still zero before the clearing.
  for (int k = 1; k <= 120; ++k) RecordTrackPoint(static_cast<float>(k), 50, trackCount, log);
  ClearTrackLog(log, trackCount);
  EXPECT_EQ(trackCount, 0);
  for (const TrackPoint& point : log.slots) {
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 0);
  }
}

TEST(TrackLog, ACountOutsideTheLogNeverWritesPastIt) {
  struct {
    // The count is clamped before it is raised: -5 becomes 0 and then 1, while 140 becomes 100,
    // then 101, which slides the window and settles at 100.
    int count, after, slot;
  } const cases[] = {{-5, 1, 1}, {trackCapacity + 40, trackCapacity, trackCapacity}};
  for (const auto& c : cases) {
    TrackLog log;
    SetTrackFix(0, 10, log);
    int trackCount = c.count;
    RecordTrackPoint(90, 7, trackCount, log);
    EXPECT_EQ(trackCount, c.after) << "count " << c.count;
    EXPECT_NEAR(log.slots[c.slot].x, 7, 1e-5f) << "count " << c.count;
    EXPECT_NEAR(log.slots[0].y, 10, 1e-5f) << "count " << c.count;
  }
}

}  // namespace
