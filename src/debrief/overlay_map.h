// The overlay map of one exercise: every student's track over the same station, fix and wind, as SVG text.
#pragma once

#include <string>
#include <vector>

#include "debrief/map_drawing.h"
#include "exercise/run_record.h"

// One track on the overlay and the words the legend gives it.
struct OverlayTrack {
  std::string label;  // "Ann Example (run 1)"
  const RunRecord* run = nullptr;
};

// The colour and dash of the index-th track: ten colours, each solid, then
// dashed, then dotted, so thirty students are told apart; then again.
TrackStyle ClassTrackStyle(int index);

// North up on an A4 sheet: the station, the fix and start of the first track's
// exercise, both winds, every track in its own style with a dot where its
// report measured, a legend, a scale bar and a north arrow.
std::string OverlayMapSvg(const std::string& heading, const std::vector<OverlayTrack>& tracks);
