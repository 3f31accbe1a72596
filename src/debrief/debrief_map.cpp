// Draws a run's debrief map from its record, for the instructor and the student after the flight.
#include "debrief/debrief_map.h"

#include <cmath>

#include "console/console.h"
#include "debrief/markup_text.h"
#include "debrief/map_drawing.h"
#include "flight/navigation.h"

namespace {

// Turns one run record into the text of a single SVG sheet, with a heading, the map, and the facts
// and winds under it. The distance comes from the record's missDistance wherever it is printed;
// the path only tells where on the map that distance belongs, which ReportedPointIndex works out.
// DebriefMapSvg fixes the map's bounds first, then places the labels through one shared
// LabelPlacer, and only then appends the drawing, so later shapes lie over earlier ones. The box
// covers x 10 to 200 and y 30 to 220, and the fixed positions of the other texts are chosen round
// it.
constexpr MapBox mapBox{10, 30, 190, 190};

// What the reported point is, by the way the run ended.
const char* ReportedPointName(RunEnding ending) {
  // There is no default, so that a compiler which checks switches can point out an ending added
  // later without words here.
  switch (ending) {
    case RunEnding::PassedFix: return "closest approach";
    case RunEnding::Escape: return "at ESC";
    case RunEnding::BeyondLimit: return "before the last tick";
    case RunEnding::WindowClosed: return "when the window closed";
    case RunEnding::Unfinished: return "where the recording stops";
  }
  // Reached only by a value that is none of the endings above.
  return "at ESC";
}

std::string HeadingLine(const RunRecord& run) {
  std::string text = "Run " + std::to_string(run.number);
  if (!run.title.empty()) text += ": " + run.title;
  return text;
}

std::string CaptionLine(const DebriefCaption& caption) {
  if (caption.student.empty()) return caption.dateTime;
  if (caption.dateTime.empty()) return caption.student;
  // The two escaped bytes are a middle dot in UTF-8. The blank after them also ends the hex
  // escape, which would otherwise take in following hex digits.
  return caption.student + "  \xC2\xB7  " + caption.dateTime;
}

// The two kinds of line on the map, each with its words, under the winds.
std::string Legend(double top) {
  // y is the baseline of the words beside the sample; the line is drawn 1 above it, level with the
  // letters. An empty dash leaves the attribute out, giving a solid line.
  const auto sample = [](double y, const std::string& colour, double width, const char* dash) {
    return std::string("<line x1=\"10\" y1=\"") + DecimalText(y - 1, 2) + "\" x2=\"20\" y2=\"" +
           DecimalText(y - 1, 2) + "\" stroke=\"" + colour + "\" stroke-width=\"" + DecimalText(width, 2) +
           "\"" + (*dash ? std::string(" stroke-dasharray=\"") + dash + "\"" : std::string()) + "/>\n";
  };
  std::string out = "<g class=\"legend\">\n";
  out += sample(top, trackColour, 0.6, "");
  out += "<circle cx=\"15\" cy=\"" + DecimalText(top - 1, 2) + "\" r=\"0.75\" fill=\"#000000\"/>\n";
  out += SvgText(23, top, 3.2, "track flown, a dot every minute of flight time (numbered in minutes)");
  // Colour, width and dashes repeat those of the line to the fix in DebriefMapSvg; change both
  // together or the legend no longer matches the map.
  out += sample(top + 5.5, closestColour, 0.5, "1.5,1");
  out += SvgText(23, top + 5.5, 3.2, "from where the end report measured its distance, to the fix");
  return out + "</g>\n";
}

}  // namespace

int ReportedPointIndex(const RunRecord& run) {
  if (run.path.empty()) return -1;
  int best = static_cast<int>(run.path.size()) - 1;
  // The search starts from the last sample and goes backwards, so there is a valid index from the
  // outset.
  float bestGap = std::fabs(run.path.back().rangeToFix - run.missDistance);
  for (int i = static_cast<int>(run.path.size()) - 2; i >= 0; --i) {
    const float gap = std::fabs(run.path[i].rangeToFix - run.missDistance);
    // Strictly smaller, so among equal gaps the later sample stays: ranges 7, 5, 5, 6 with a miss
    // of 5 give index 2, not 1.
    if (gap < bestGap) {
      best = i;
      bestGap = gap;
    }
  }
  // 0.005 is half of the last digit the report prints. With a miss of 5.00 and 5.02 as the nearest
  // range, no sample fits and the last one is used. Written as a negation so that a NaN gap ends
  // here too.
  if (!(bestGap < 0.005f)) return static_cast<int>(run.path.size()) - 1;
  return best;
}

std::string ReportedDistanceText(const RunRecord& run) { return ReportDistanceText(run.missDistance); }

std::string ReportDistanceText(double nm) {
  // The picture has a fixed width and fills up with blanks on the left, so 5 comes out as "  5.00"
  // before they are cut off.
  std::string text = FormatPicture("###.##", {nm});
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? text : text.substr(first);
}

std::string DebriefMapSvg(const RunRecord& run, const DebriefCaption& caption) {
  const Scenario& s = run.scenario;
  const PlanePoint fix = PlanePosition(s.fixRadial, s.fixDme);
  const PlanePoint start = PlanePosition(run.startRadial, run.startDme);
  NmBounds bounds = ExerciseBounds(run);
  // The projection takes its scale from the bounds, so the path must be included before it is
  // made, or a track that strays from the exercise could leave the map.
  bounds.Include(run.path);
  const MapProjection projection(bounds, mapBox);
  const std::string distance = ReportedDistanceText(run);

  std::string svg = SvgDocumentStart("Debrief map: " + HeadingLine(run));
  svg += SvgText(10, 14, 6, HeadingLine(run), TextAnchor::Start, TextWeight::Bold);
  svg += SvgText(10, 22, 4, CaptionLine(caption));
  svg += SvgText(200, 22, 4, "Distance from fix: " + distance + " NM", TextAnchor::End, TextWeight::Bold,
                 closestColour);
  svg += SvgMapFrame(mapBox);

  // The labels are placed first, the fix's before the others and the minutes'
  // numbers last, so that no two overlap; the drawing keeps its order: the
  // line from the reported point to the fix under the symbols.
  const int reported = ReportedPointIndex(run);
  LabelPlacer labels(mapBox);
  // Everything a label must keep clear of is registered before the first is placed. The positions
  // of the arrow and the scale bar are the ones they are drawn at further down, and must change
  // with them.
  labels.AvoidNorthArrow(190, 35);
  labels.AvoidScaleBar(16, 215);
  labels.Avoid(projection.X(fix.x), projection.Y(fix.y), 3.4);
  labels.Avoid(projection.X(0), projection.Y(0), 2.6);
  labels.Avoid(projection.X(start.x), projection.Y(start.y), 1.8);
  // The index is -1 for a run without a path, so each use of the reported point is guarded by this
  // test.
  if (reported >= 0) labels.Avoid(projection.X(run.path[reported].x), projection.Y(run.path[reported].y), 1.6);
  const std::string fixSymbol = SvgFix(projection, fix, "Fix " + RadialDmeText(s.fixRadial, s.fixDme), &labels);
  const std::string station = SvgStation(projection, &labels);
  const std::string startSymbol =
      SvgStartPoint(projection, start, "Start " + RadialDmeText(run.startRadial, run.startDme), startColour, &labels);
  std::string reportedLabel;
  if (reported >= 0) {
    const PathSample& at = run.path[reported];
    reportedLabel = labels.Place(projection.X(at.x), projection.Y(at.y), 2.6, -2.5, 5, TextAnchor::End, 3.4,
                                 distance + " NM " + ReportedPointName(run.ending), TextWeight::Bold, closestColour);
  }
  const std::string minutes = SvgMinuteMarks(projection, run.path, "#000000", &labels);

  // The group opened here stays open round the track and the minute marks and is closed after the
  // reported label under the same condition; the two tests must stay alike or the tags no longer
  // balance.
  if (reported >= 0) {
    const PathSample& at = run.path[reported];
    svg += "<g class=\"reported\">\n";
    svg += "<line x1=\"" + DecimalText(projection.X(at.x), 2) + "\" y1=\"" + DecimalText(projection.Y(at.y), 2) +
           "\" x2=\"" + DecimalText(projection.X(fix.x), 2) + "\" y2=\"" + DecimalText(projection.Y(fix.y), 2) +
           "\" stroke=\"" + closestColour + "\" stroke-width=\"0.5\" stroke-dasharray=\"1.5,1\"/>\n";
  }
  svg += SvgTrack(projection, run.path, TrackStyle{});
  svg += minutes;
  if (reported >= 0) {
    svg += SvgDot(projection, run.path[reported], 1.4, closestColour);
    svg += reportedLabel;
    svg += "</g>\n";
  }
  svg += station;
  svg += fixSymbol;
  svg += startSymbol;
  svg += SvgNorthArrow(190, 35);
  svg += SvgScaleBar(projection, 16, 215);

  // Under the map: the values flown on the left, the winds on the right.
  double y = 230;
  // Writes one line and moves y down by 6, so the order of the calls is the order on the sheet:
  // the six facts stand at 230, 236 and so on to 260, clear of the legend at 278.
  const auto fact = [&](const std::string& name, const std::string& value) {
    svg += SvgText(10, y, 3.6, name, TextAnchor::Start, TextWeight::Bold);
    svg += SvgText(48, y, 3.6, value);
    y += 6;
  };
  fact("True airspeed", ShortNumberText(s.trueAirspeed) + " kt");
  fact("Slew ratio", ShortNumberText(s.slewRatio));
  fact("Time flown", FlightTimeText(run.secondsFlown));
  fact("Ended", RunEndingText(run.ending));
  fact("Distance", distance + " NM from the fix (" + ReportedPointName(run.ending) + ")");
  fact("Heading changes", std::to_string(run.headingChanges));
  svg += SvgWindArrow(142, 236, s.forecastWindDirection, s.forecastWindSpeed, "Forecast wind", "#505050");
  svg += SvgWindArrow(142, 258, s.actualWindDirection, s.actualWindSpeed, "Actual wind", trackColour);
  svg += Legend(278);
  return svg + SvgDocumentEnd();
}
