// Draws one exercise's tracks of the whole class on one sheet, to see how each student flew the same wind.
#include "debrief/overlay_map.h"

#include <algorithm>
#include <cmath>

#include "debrief/debrief_map.h"
#include "debrief/markup_text.h"
#include "flight/navigation.h"

namespace {

// Finds the scale from all the tracks, then writes the SVG from back to front. The first track
// that has a run supplies the fix, start and winds, and the paths of all runs widen the bounds
// before the projection is made from them. Tracks come first, then the symbols, whose labels share
// one placer, then the legend. Map and legend both ask ClassTrackStyle for a style by the track's
// place in the vector, so a track without a run still uses up its style and has a legend row.
constexpr MapBox overlayMapBox{10, 40, 190, 170};
constexpr double legendTop = 222;
constexpr double legendBottom = 290;
constexpr int legendRowsInOneColumn = 8;  // more tracks than this share two or three columns

const char* const classColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                                    "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22"};
const char* const classDashes[] = {"", "3,1.5", "0.8,1.2"};

// The text cut to at most this many letters (UTF-8 sequences kept whole), with
// an ellipsis where it was cut.
std::string CutToLetters(const std::string& text, std::size_t letters) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // The cut waits for the letter after the last one allowed, so a text that just fits stays
    // whole: with 3 letters "Ann" is unchanged and "Anna" becomes "Ann" plus the ellipsis, which
    // is not counted.
    if (count == letters) return text.substr(0, i) + "\xE2\x80\xA6";
    ++count;
  }
  return text;
}

}  // namespace

TrackStyle ClassTrackStyle(int index) {
  constexpr int colours = sizeof classColours / sizeof classColours[0];
  constexpr int dashes = sizeof classDashes / sizeof classDashes[0];
  // Colour changes fastest: index 12 gives colour 2 with dash 1, and index 30 is back at 0. A
  // negative index counts as 0, since its remainder could be a negative array index.
  const int at = index < 0 ? 0 : index % (colours * dashes);
  TrackStyle style;
  style.colour = classColours[at % colours];
  style.dash = classDashes[at / colours];
  style.width = 0.6;
  return style;
}

std::string OverlayMapSvg(const std::string& heading, const std::vector<OverlayTrack>& tracks) {
  const RunRecord* first = nullptr;
  for (const OverlayTrack& track : tracks)
    if (track.run != nullptr && first == nullptr) first = track.run;
  // Stands in when no track has a run; it must outlive the references taken from it below.
  const RunRecord none;
  const RunRecord& exercise = first != nullptr ? *first : none;
  const Scenario& s = exercise.scenario;
  const PlanePoint fix = PlanePosition(s.fixRadial, s.fixDme);
  const PlanePoint start = PlanePosition(exercise.startRadial, exercise.startDme);
  NmBounds bounds = ExerciseBounds(exercise);
  for (const OverlayTrack& track : tracks)
    if (track.run != nullptr) bounds.Include(track.run->path);
  const MapProjection projection(bounds, overlayMapBox);

  const std::string separator = "  \xC2\xB7  ";
  std::string svg = SvgDocumentStart("Overlay map: " + heading);
  svg += SvgText(10, 14, 6, heading, TextAnchor::Start, TextWeight::Bold);
  svg += SvgText(10, 22, 3.6,
                 "Fix " + RadialDmeText(s.fixRadial, s.fixDme) + separator + "Start " +
                     RadialDmeText(exercise.startRadial, exercise.startDme) + separator + "True airspeed " +
                     ShortNumberText(s.trueAirspeed) + " kt" + separator + "Slew " + ShortNumberText(s.slewRatio));
  svg += SvgText(10, 28, 3.6,
                 "Forecast wind " + WindText(s.forecastWindDirection, s.forecastWindSpeed) + separator +
                     "Actual wind " + WindText(s.actualWindDirection, s.actualWindSpeed) + separator +
                     std::to_string(tracks.size()) +
                     (tracks.size() == 1 ? " track" : " tracks"));
  svg += SvgMapFrame(overlayMapBox);

  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // Skipping leaves i alone, so later tracks keep the style their legend row shows.
    if (tracks[i].run == nullptr) continue;
    const RunRecord& run = *tracks[i].run;
    const TrackStyle style = ClassTrackStyle(static_cast<int>(i));
    svg += "<g class=\"student-track\" data-label=\"" + MarkupText(tracks[i].label) + "\">\n";
    svg += SvgTrack(projection, run.path, style);
    if (const int reported = ReportedPointIndex(run); reported >= 0)
      svg += SvgDot(projection, run.path[reported], 1, style.colour);
    svg += "</g>\n";
  }
  // The three labels kept off each other and off the three symbols, the fix's first.
  LabelPlacer labels(overlayMapBox);
  // These two positions must match the arrow and scale bar drawn below, and all areas are reserved
  // before the first label is placed.
  labels.AvoidNorthArrow(190, 45);
  labels.AvoidScaleBar(16, 205);
  labels.Avoid(projection.X(fix.x), projection.Y(fix.y), 3.4);
  labels.Avoid(projection.X(0), projection.Y(0), 2.6);
  labels.Avoid(projection.X(start.x), projection.Y(start.y), 1.8);
  // Built before the station so that its label gets the first choice of place, but appended after
  // it so that the fix is painted on top.
  const std::string fixSymbol = SvgFix(projection, fix, "Fix " + RadialDmeText(s.fixRadial, s.fixDme), &labels);
  svg += SvgStation(projection, &labels);
  svg += fixSymbol;
  svg += SvgStartPoint(projection, start, "Start", startColour, &labels);
  svg += SvgNorthArrow(190, 45);
  svg += SvgScaleBar(projection, 16, 205);

  // The legend: a short line in each track's style, its words, the distance reported.
  const int count = static_cast<int>(tracks.size());
  const int columns = count <= legendRowsInOneColumn ? 1 : count <= 2 * legendRowsInOneColumn ? 2 : 3;
  // Rounds up: 17 tracks in 3 columns need 6 rows. At least one row, because the next line divides
  // by it even when there are no tracks.
  const int rows = std::max(1, (count + columns - 1) / columns);
  const double rowHeight = std::min(5.5, (legendBottom - legendTop) / rows);
  const double textSize = std::min(3.2, rowHeight * 0.75);
  svg += "<g class=\"legend\">\n";
  for (int i = 0; i < count; ++i) {
    const TrackStyle style = ClassTrackStyle(i);
    const double x = 10 + (i / rows) * (190.0 / columns);
    const double y = legendTop + (i % rows) * rowHeight + rowHeight / 2;
    svg += "<line x1=\"" + DecimalText(x, 2) + "\" y1=\"" + DecimalText(y - textSize / 3, 2) + "\" x2=\"" +
           DecimalText(x + 8, 2) + "\" y2=\"" + DecimalText(y - textSize / 3, 2) + "\" stroke=\"" + style.colour +
           "\" stroke-width=\"0.8\"" + (style.dash.empty() ? "" : " stroke-dasharray=\"" + style.dash + "\"") +
           "/>\n";
    std::string distance;
    if (tracks[i].run != nullptr)
      distance = EndedWithReport(tracks[i].run->ending) ? "  " + ReportedDistanceText(*tracks[i].run) + " NM"
                                                         : std::string("  ") + RunEndingText(tracks[i].run->ending);
    // A long name is cut so that it stays in its column (a letter is about 0.55 of the size wide).
    const std::size_t fits = static_cast<std::size_t>((190.0 / columns - 12) / (textSize * 0.55));
    // The comparison comes before the subtraction because an unsigned difference would wrap round;
    // at least 3 letters of the name are kept, and the distance is never cut.
    const std::string words = CutToLetters(tracks[i].label, fits > distance.size() + 3 ? fits - distance.size() : 3) +
                              distance;
    svg += SvgText(x + 10, y, textSize, words);
  }
  svg += "</g>\n";
  return svg + SvgDocumentEnd();
}
