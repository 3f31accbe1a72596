// The plan view of station, fix and ground track.
#pragma once

#include <functional>

#include "flight/track_log.h"

// Draws, waits for a key (consumed), clears and sets the run's world window again.
// whenDrawn, if given, is called with the view on the screen, before the wait.
void ShowGodsEyeView(const TrackLog& log, int trackCount,
                     const std::function<void()>& whenDrawn = {});
