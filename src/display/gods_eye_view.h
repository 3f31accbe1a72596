// The plan view of station, fix and ground track.
#pragma once

#include "display/track_log.h"

// Draws, waits for a key (consumed), clears and sets the run's world window again.
void ShowGodsEyeView(const TrackLog& log, int trackCount);
