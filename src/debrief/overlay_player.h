// The class debrief's animated overlay: every student's aircraft along its track on one clock, in the page.
#pragma once

#include <string>

#include "debrief/overlay_map.h"

// The exercise's tracks as a script the page loads beside it (it works from the
// file system, where a page may not fetch data): it adds to window.zekOverlays
// one entry with the id, the station, fix and start (NM east and north of the
// station), the bounds to show, and for every track its label, colour, dash and
// samples [seconds flown, x, y]; between two samples the aircraft was where an
// even speed puts it, after the last it stays there.
std::string OverlayTracksScript(const std::string& id, const std::vector<OverlayTrack>& tracks);

// The same object as JSON (a page that fetches it: the class server's board),
// with the exercise's title beside the id in both forms.
std::string OverlayTracksJson(const std::string& id, const std::vector<OverlayTrack>& tracks);

// The player that shows every entry of window.zekOverlays in the element of
// its id ("exercise-1-player"): play, pause, speed, a slider of flight time,
// and a legend whose entries show or hide a student. No framework, no fetch;
// window.zekOverlayPlayer(overlay) shows an entry fetched later.
const char* OverlayPlayerScript();
