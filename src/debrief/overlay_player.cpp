// Writes the data of the class's animated overlay and holds the little script that plays it.
#include "debrief/overlay_player.h"

#include <cmath>

#include "debrief/debrief_map.h"
#include "debrief/map_drawing.h"
#include "debrief/markup_text.h"
#include "flight/navigation.h"

namespace {

// A JavaScript string literal of any text: quotes, backslashes, control
// characters and the characters that could end a script element escaped.
std::string ScriptString(const std::string& text) {
  // The result carries its own quotes, and its escapes are valid in JavaScript and in JSON alike,
  // so both output forms can use it.
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&' || u == 0x7f) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      // Bytes from 0x80 up pass through unchanged, which keeps UTF-8 letters whole. The unsigned
      // copy matters here: as a signed char they would be negative and count as control
      // characters.
      out += c;
    }
  }
  return out + "\"";
}

// DecimalText turns a value that is not finite into 0, so the pair is always valid JSON, which has
// no way to write nan.
std::string Point(double x, double y) { return "[" + DecimalText(x, 3) + "," + DecimalText(y, 3) + "]"; }

}  // namespace

namespace {

// The exercise's overlay as one object: with `json` its keys are quoted (the
// board fetches it), without it the same object as a script writes it.
std::string OverlayObject(const std::string& id, const std::vector<OverlayTrack>& tracks, bool json) {
  // For "id" this gives "id": with quotes for JSON and id: without them for a script. Only the
  // keys differ between the two forms; the values are written the same way in both.
  const auto key = [json](const char* name) { return json ? "\"" + std::string(name) + "\": " : std::string(name) + ": "; };
  const RunRecord* first = nullptr;
  for (const OverlayTrack& track : tracks)
    if (track.run != nullptr && first == nullptr) first = track.run;
  // With no run at all, the title, fix and start come from this default record and the tracks
  // array stays empty, so the object is still well formed.
  const RunRecord none;
  const RunRecord& exercise = first != nullptr ? *first : none;
  const PlanePoint fix = PlanePosition(exercise.scenario.fixRadial, exercise.scenario.fixDme);
  const PlanePoint start = PlanePosition(exercise.startRadial, exercise.startDme);
  NmBounds bounds = ExerciseBounds(exercise);
  for (const OverlayTrack& track : tracks)
    if (track.run != nullptr) bounds.Include(track.run->path);

  // Coordinates keep north positive here; the player turns y over when it draws. The bounds must
  // stay in the order minX, minY, maxX, maxY, because the player unpacks them by position.
  std::string object = "{" + key("id") + ScriptString(id) + ", " + key("title") + ScriptString(exercise.title) + ", " +
                       key("fix") + Point(fix.x, fix.y) + ", " + key("start") + Point(start.x, start.y) + ", " +
                       key("bounds") + "[" + DecimalText(bounds.minX, 3) + "," + DecimalText(bounds.minY, 3) + "," +
                       DecimalText(bounds.maxX, 3) + "," + DecimalText(bounds.maxY, 3) + "], " + key("tracks") + "[\n";
  // A flag and not i == 0, since the first track may be skipped and a comma before the first entry
  // would break the JSON.
  bool firstTrack = true;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // The style still follows i, so a track has the same colour here as on the printed map. The
    // page numbers only the entries written: if track 0 has no run, track 1 becomes student 0
    // there but keeps colour 1.
    if (tracks[i].run == nullptr) continue;
    const TrackStyle style = ClassTrackStyle(static_cast<int>(i));
    object += std::string(firstTrack ? "" : ",\n") + "{" + key("label") + ScriptString(tracks[i].label) + ", " +
              key("colour") + ScriptString(style.colour) + ", " + key("dash") + ScriptString(style.dash) + ", " +
              key("samples") + "[";
    firstTrack = false;
    bool firstSample = true;
    for (const PathSample& sample : tracks[i].run->path) {
      // Dropped rather than written, because DecimalText would make the bad value 0 and so move
      // the aircraft to an axis through the station or back to time zero. The samples keep their
      // order, and the player's search expects their times to rise.
      if (!std::isfinite(sample.secondsFlown) || !std::isfinite(sample.x) || !std::isfinite(sample.y)) continue;
      object += (firstSample ? "" : ",") + std::string("[") + DecimalText(sample.secondsFlown, 3) + "," +
                DecimalText(sample.x, 3) + "," + DecimalText(sample.y, 3) + "]";
      // Cleared only after a sample is written, so skipped ones at the start leave no stray comma.
      firstSample = false;
    }
    object += "]}";
  }
  return object + "\n]}";
}

}  // namespace

std::string OverlayTracksScript(const std::string& id, const std::vector<OverlayTrack>& tracks) {
  // Creates the list only if it is not there yet, so several exercises can each load their own
  // script in any order. All of them must run before the player script, which goes through the
  // list once as it loads.
  return "window.zekOverlays = window.zekOverlays || [];\nwindow.zekOverlays.push(" + OverlayObject(id, tracks, false) +
         ");\n";
}

std::string OverlayTracksJson(const std::string& id, const std::vector<OverlayTrack>& tracks) {
  // A bare object with no assignment around it: the page parses it and hands the result to
  // window.zekOverlayPlayer.
  return OverlayObject(id, tracks, true) + "\n";
}

// Player draws one overlay, and Show redraws everything that depends on the clock. Step adds the
// real time since the last frame times the speed, so at 8 a frame of 16 ms moves the flight on by
// 0.128 s, and it stops at the end of the longest track. Play sets `last` afresh, or the time
// spent paused would be added in one jump, and starts from 0 again when the end was reached.
// Moving the slider changes only the seconds, so a running animation goes on from there.
const char* OverlayPlayerScript() {
  // The raw string ends only at a closing bracket followed by js and a quote, so that sequence
  // must not occur in the script. The element for an overlay has to exist when Player runs;
  // without it Player returns and draws nothing. Labels are added as text, not as HTML, so a name
  // is shown as typed.
  return R"js(// The class on one timeline: every student's aircraft along its track, on one clock of flight time.
(function () {
  "use strict";
  const svgNs = "http://www.w3.org/2000/svg";
  const speeds = [1, 2, 4, 8, 16, 32, 64];

  function Element(name, attributes, parent) {
    const element = document.createElementNS(svgNs, name);
    for (const key of Object.keys(attributes)) element.setAttribute(key, attributes[key]);
    if (parent) parent.append(element);
    return element;
  }

  // Where a track's aircraft is after `seconds` of flight: between two samples
  // at an even speed, before the first at the first, after the last at the last.
  function PositionAt(samples, seconds) {
    if (samples.length === 0) return null;
    if (seconds <= samples[0][0]) return [samples[0][1], samples[0][2]];
    for (let i = 1; i < samples.length; i += 1) {
      const a = samples[i - 1], b = samples[i];
      if (seconds <= b[0]) {
        const f = b[0] > a[0] ? (seconds - a[0]) / (b[0] - a[0]) : 1;
        return [a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f];
      }
    }
    const last = samples[samples.length - 1];
    return [last[1], last[2]];
  }

  function Player(overlay) {
    const place = document.getElementById(overlay.id + "-player");
    if (!place) return;
    const [minX, minY, maxX, maxY] = overlay.bounds;
    const margin = Math.max(1, 0.05 * Math.max(maxX - minX, maxY - minY));
    const width = maxX - minX + 2 * margin, height = maxY - minY + 2 * margin;
    const unit = Math.max(width, height) / 150;  // the size of a dot and a line
    // North up: y is turned over.
    const svg = Element("svg", { viewBox: (minX - margin) + " " + (-maxY - margin) + " " + width + " " + height,
                                 class: "overlay-animation", role: "img" }, null);
    Element("rect", { x: minX - margin, y: -maxY - margin, width: width, height: height, fill: "#fff" }, svg);
    Element("circle", { cx: 0, cy: 0, r: unit * 1.5, fill: "none", stroke: "#000", "stroke-width": unit / 3 }, svg);
    Element("circle", { cx: overlay.fix[0], cy: -overlay.fix[1], r: unit * 1.5, fill: "#000" }, svg);
    Element("rect", { x: overlay.start[0] - unit, y: -overlay.start[1] - unit, width: 2 * unit, height: 2 * unit,
                      fill: "none", stroke: "#000", "stroke-width": unit / 3 }, svg);
    for (const [x, y, words] of [[0, 0, "Station"], [overlay.fix[0], overlay.fix[1], "Fix"],
                                 [overlay.start[0], overlay.start[1], "Start"]]) {
      const label = Element("text", { x: x + 2.2 * unit, y: -y + unit, "font-size": 4 * unit, fill: "#000",
                                      "font-family": "sans-serif" }, svg);
      label.textContent = words;
    }
    let longest = 0;
    const shown = overlay.tracks.map(function (track, index) {
      const group = Element("g", { class: "overlay-student", "data-student": index }, svg);
      Element("polyline", { points: track.samples.map((s) => s[1] + "," + (-s[2])).join(" "), fill: "none",
                            stroke: track.colour, "stroke-width": unit / 2, "stroke-opacity": 0.45,
                            "stroke-dasharray": track.dash ? track.dash.split(",").map((d) => d * unit).join(",") : "none" },
              group);
      const dot = Element("circle", { r: unit * 1.8, fill: track.colour, stroke: "#000", "stroke-width": unit / 4,
                                      class: "overlay-aircraft" }, group);
      if (track.samples.length > 0) longest = Math.max(longest, track.samples[track.samples.length - 1][0]);
      return { track: track, group: group, dot: dot };
    });

    const controls = document.createElement("div");
    controls.className = "overlay-controls";
    const play = document.createElement("button");
    play.type = "button";
    play.className = "overlay-play";
    const speed = document.createElement("select");
    speed.className = "overlay-speed";
    for (const s of speeds) speed.append(new Option(s + "\u00d7", String(s), s === 8, s === 8));
    const slider = document.createElement("input");
    slider.type = "range";
    slider.className = "overlay-slider";
    slider.min = "0";
    slider.max = String(longest);
    slider.step = "any";
    slider.value = "0";
    const time = document.createElement("span");
    time.className = "overlay-time";
    controls.append(play, " ", speed, " ", slider, " ", time);
    const legend = document.createElement("ul");
    legend.className = "overlay-legend";
    shown.forEach(function (entry, index) {
      const item = document.createElement("li");
      item.dataset.student = String(index);
      item.title = "Show or hide this student";
      const swatch = document.createElement("span");
      swatch.className = "overlay-swatch";
      swatch.style.background = entry.track.colour;
      item.append(swatch, " ", entry.track.label);
      item.addEventListener("click", function () {
        const hidden = entry.group.getAttribute("visibility") === "hidden";
        entry.group.setAttribute("visibility", hidden ? "visible" : "hidden");
        item.classList.toggle("overlay-hidden", !hidden);
      });
      legend.append(item);
    });
    place.append(svg, controls, legend);

    let seconds = 0, playing = false, last = 0;
    function Show() {
      slider.value = String(seconds);
      const whole = Math.floor(seconds);
      time.textContent = Math.floor(whole / 60) + ":" + String(whole % 60).padStart(2, "0") + " of flight";
      play.textContent = playing ? "Pause" : "Play";
      for (const entry of shown) {
        const at = PositionAt(entry.track.samples, seconds);
        if (!at) continue;
        entry.dot.setAttribute("cx", at[0]);
        entry.dot.setAttribute("cy", -at[1]);
        entry.dot.dataset.x = at[0].toFixed(3);
        entry.dot.dataset.y = at[1].toFixed(3);
      }
      place.dataset.seconds = String(seconds);
    }
    function Step(now) {
      if (!playing) return;
      seconds = Math.min(longest, seconds + (now - last) / 1000 * Number(speed.value));
      last = now;
      if (seconds >= longest) playing = false;
      Show();
      if (playing) window.requestAnimationFrame(Step);
    }
    play.addEventListener("click", function () {
      playing = !playing;
      if (playing && seconds >= longest) seconds = 0;
      last = performance.now();
      Show();
      if (playing) window.requestAnimationFrame(Step);
    });
    slider.addEventListener("input", function () {
      seconds = Math.max(0, Math.min(longest, Number(slider.value)));
      Show();
    });
    Show();
  }

  // A page that fetches its data (the class server's board) shows it with this.
  window.zekOverlayPlayer = Player;
  for (const overlay of window.zekOverlays || []) Player(overlay);
})();
)js";
}
