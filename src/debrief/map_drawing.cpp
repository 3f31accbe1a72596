// The pieces every debrief map is drawn with, so the run's map and the class's overlay read alike.
#include "debrief/map_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/rounding.h"
#include "debrief/markup_text.h"

namespace {

constexpr double minimumSpanNm = 4;    // a map never shows less than this across
constexpr double marginShare = 0.08;   // of the larger span, on every side
constexpr double scaleBarTarget = 38;  // mm
constexpr double thinningDistance = 0.1;  // mm on the sheet
constexpr double minuteLabelGap = 7;      // mm between two numbered minutes, at least

// One coordinate pair of an SVG points list. The callers put the space between pairs, so that none
// stands at either end of the list.
std::string SvgPoint(double x, double y) { return DecimalText(x, 2) + "," + DecimalText(y, 2); }

// Starts with its own space, so calls can be strung together straight after an element's name or
// another attribute.
std::string Attribute(const char* name, double value) {
  return std::string(" ") + name + "=\"" + DecimalText(value, 2) + "\"";
}

std::string SvgLine(double x1, double y1, double x2, double y2, const std::string& colour, double width) {
  return "<line" + Attribute("x1", x1) + Attribute("y1", y1) + Attribute("x2", x2) + Attribute("y2", y2) +
         " stroke=\"" + colour + "\"" + Attribute("stroke-width", width) + "/>\n";
}

// The largest of 1, 2 and 5 times a power of ten not above the value.
double RoundDown125(double value) {
  // Written as a negated test so that NaN is caught along with zero and negatives. Answering 1
  // gives the scale bar a length to draw in any case.
  if (!(value > 0) || !std::isfinite(value)) return 1;
  // The power of ten at or below the value: 10 for 38, 0.1 for 0.7.
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  // Tried from the largest down, so the first that fits is the answer: for 38, 50 is too much and
  // 20 fits.
  for (const double step : {5.0, 2.0, 1.0})
    if (step * power <= value) return step * power;
  // Reached only if rounding in log10 or pow leaves the power itself just above the value.
  return power;
}

}  // namespace

void NmBounds::Include(double x, double y) {
  // One infinite coordinate would stretch the bounds without end, and the projection's centre
  // would then be infinite too, with no point drawable.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  minX = std::min(minX, x);
  maxX = std::max(maxX, x);
  minY = std::min(minY, y);
  maxY = std::max(maxY, y);
}

// Each sample passes the finite test by itself, so a bad one costs only its own point and not the
// path.
void NmBounds::Include(const std::vector<PathSample>& path) {
  for (const PathSample& sample : path) Include(sample.x, sample.y);
}

// The flown path is not part of these bounds. Whoever draws a track that may leave them adds it
// with Include before building the projection, because the projection works out its scale and
// centre once, in its constructor.
NmBounds ExerciseBounds(const RunRecord& run) {
  NmBounds bounds;
  bounds.Include(PlanePosition(run.scenario.fixRadial, run.scenario.fixDme));
  bounds.Include(PlanePosition(run.startRadial, run.startDme));
  return bounds;
}

// Bounds of 10 by 5 NM in a box of 190 by 150 mm: the margin is 0.8 NM, the area to show 11.6 by
// 6.6 NM, the possible scales 16.4 and 22.7 mm per NM, and the smaller is taken.
MapProjection::MapProjection(const NmBounds& bounds, const MapBox& box) : box_(box) {
  const double spanX = bounds.maxX - bounds.minX;
  const double spanY = bounds.maxY - bounds.minY;
  // The same margin serves both directions. The minimum span counts here too, so bounds holding
  // only the station still get 0.32 NM on every side, 4.64 NM across in all.
  const double margin = marginShare * std::max({spanX, spanY, minimumSpanNm});
  const double widthNm = std::max(spanX, minimumSpanNm) + 2 * margin;
  const double heightNm = std::max(spanY, minimumSpanNm) + 2 * margin;
  // The smaller scale lets both directions fit. The other one has room to spare, shared equally
  // between its two sides by the centring in X and Y.
  unitsPerNm_ = std::min(box.width / widthNm, box.height / heightNm);
  // Keeps the scale finite and above zero for a box without extent or bounds that are not finite;
  // SvgScaleBar divides by it.
  if (!std::isfinite(unitsPerNm_) || unitsPerNm_ <= 0) unitsPerNm_ = 1;
  // Each bound is halved before adding, so the sum of two very large values cannot overflow.
  centreX_ = bounds.minX / 2 + bounds.maxX / 2;
  centreY_ = bounds.minY / 2 + bounds.maxY / 2;
}

// The centre of the bounds falls on the middle of the box. Nothing is clipped: a point outside the
// bounds and their margin can land outside the box.
double MapProjection::X(double eastNm) const {
  return box_.left + box_.width / 2 + (eastNm - centreX_) * unitsPerNm_;
}

// The offset is subtracted because north is up while y grows downward on the sheet.
double MapProjection::Y(double northNm) const {
  return box_.top + box_.height / 2 - (northNm - centreY_) * unitsPerNm_;
}

std::string DirectionText(double degrees) {
  if (!std::isfinite(degrees)) return "---";
  // Whole directions are written without a decimal, all others with one.
  const bool whole = degrees == std::floor(degrees);
  std::string text = whole ? DecimalText(degrees, 0) : DecimalText(degrees, 1);
  const std::size_t digitsBeforePoint = text.find('.') == std::string::npos ? text.size() : text.find('.');
  // Only the digits before the point count: "90.5" has two and becomes "090.5". Negative values
  // are left alone, since the zeros would land in front of the minus sign. The direction is not
  // brought into 0 to 360 here.
  if (degrees >= 0 && digitsBeforePoint < 3) text.insert(0, 3 - digitsBeforePoint, '0');
  return text;
}

std::string ShortNumberText(double value) {
  std::string text = DecimalText(value, 2);
  // Only zeros after a decimal point may go; without this test "100" would shrink to "1". The
  // point also stops the loop, after which it is removed itself: "5.00" becomes "5.", then "5".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string RadialDmeText(double radial, double dme) {
  return DirectionText(radial) + "/" + ShortNumberText(dme);
}

std::string WindText(double direction, double speed) {
  return DirectionText(direction) + "/" + ShortNumberText(speed) + " kt";
}

std::string FlightTimeText(double seconds) {
  // Negative, infinite and NaN times are all written as "0 min 00 s".
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // Rounded to whole seconds before it is split, so that a carry reaches the minutes: 59.6 s gives
  // "1 min 00 s" and not "0 min 60 s". The cap keeps the value within what long long can hold.
  const long long whole = static_cast<long long>(RoundHalfToEven(std::min(seconds, 1e15)));
  const long long hours = whole / 3600;
  // For 3725 s, 62 whole minutes leave 2 after the hour, and the text is "1 h 02 min 05 s".
  const long long minutes = whole / 60 % 60;
  const long long rest = whole % 60;
  char text[64];
  if (hours > 0)
    std::snprintf(text, sizeof text, "%lld h %02lld min %02lld s", hours, minutes, rest);
  else
    std::snprintf(text, sizeof text, "%lld min %02lld s", minutes, rest);
  return text;
}

// A viewBox of 210 by 297 on a sheet of 210 by 297 mm makes one drawing unit one millimetre, which
// all sizes and offsets here rely on. The white rectangle comes first so that everything else is
// painted over it.
std::string SvgDocumentStart(const std::string& title) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"210mm\" height=\"297mm\""
         " viewBox=\"0 0 210 297\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n"
         "<title>" + MarkupText(title) + "</title>\n"
         "<rect x=\"0\" y=\"0\" width=\"210\" height=\"297\" fill=\"#ffffff\"/>\n";
}

std::string SvgDocumentEnd() { return "</svg>\n"; }

std::string SvgText(double x, double y, double size, const std::string& text, TextAnchor anchor,
                    TextWeight weight, const std::string& colour) {
  std::string out = "<text" + Attribute("x", x) + Attribute("y", y) + Attribute("font-size", size);
  // Start, normal weight and black are SVG's own defaults and are left out to keep the file small.
  if (anchor == TextAnchor::Middle) out += " text-anchor=\"middle\"";
  if (anchor == TextAnchor::End) out += " text-anchor=\"end\"";
  if (weight == TextWeight::Bold) out += " font-weight=\"bold\"";
  // Text without a fill takes that of an enclosing group, so black text must not be put inside a
  // group that sets another fill.
  if (colour != "#000000") out += " fill=\"" + colour + "\"";
  return out + ">" + MarkupText(text) + "</text>\n";
}

// The comparisons are strict: boxes that only share an edge do not meet.
bool LabelPlacer::Box::Meets(const Box& other) const {
  return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

// The symbol is kept as the square around its circle. Only labels placed afterwards with Place
// heed it, so all symbols have to be announced before the first label.
void LabelPlacer::Avoid(double x, double y, double radius) {
  symbols_.push_back({x - radius, y - radius, x + radius, y + radius});
}

// Fits what SvgNorthArrow draws: the arrow reaches 3 mm to either side, and the "N" has its
// baseline 13.5 mm below the tip, with 1 mm allowed under it.
void LabelPlacer::AvoidNorthArrow(double x, double top) { symbols_.push_back({x - 4, top, x + 4, top + 14.5}); }

void LabelPlacer::AvoidScaleBar(double left, double baseline) {
  // The bar is at most scaleBarTarget long, its numbers above it, the last with " NM".
  symbols_.push_back({left - 3, baseline - 6, left + scaleBarTarget + 8, baseline + 0.5});
}

LabelPlacer::Box LabelPlacer::TextBox(double x, double y, TextAnchor anchor, double size, const std::string& text) {
  // Every letter as wide as the widest digits of the sans-serif faces (about
  // 0.64 of the size), so that a box holds its text in any of them.
  std::size_t letters = 0;
  // Counts characters, not bytes: in UTF-8 every byte after a character's first has the form
  // 10xxxxxx and is passed over.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++letters;
  // "Station" at size 3.2 gets 7 * 0.64 * 3.2 = 14.3 mm.
  const double width = 0.64 * size * static_cast<double>(letters);
  const double left = anchor == TextAnchor::Start ? x : anchor == TextAnchor::Middle ? x - width / 2 : x - width;
  // y is the baseline, so most of the box lies above it, with a quarter of the size below for
  // descenders.
  return {left, y - 0.8 * size, left + width, y + 0.25 * size};
}

// A box may touch the edge of the map's area but not cross it.
bool LabelPlacer::Free(const Box& box) const {
  if (box.left < area_.left || box.top < area_.top || box.right > area_.left + area_.width ||
      box.bottom > area_.top + area_.height)
    return false;
  for (const Box& other : labels_)
    if (box.Meets(other)) return false;
  for (const Box& other : symbols_)
    if (box.Meets(other)) return false;
  return true;
}

// Labels are never moved once placed, so the order of calls is their priority: the earlier ones
// get the better places.
std::string LabelPlacer::Place(double x, double y, double clearance, double dx, double dy, TextAnchor anchor,
                               double size, const std::string& text, TextWeight weight, const std::string& colour) {
  struct Spot {
    double x, y;
    TextAnchor anchor;
  };
  // The preferred place stands first and is followed by eight places on each of four rings, 33 in
  // all.
  std::vector<Spot> spots = {{x + dx, y + dy, anchor}};
  // Round the symbol, then further out, every way: beside, above and below.
  for (const double ring : {1.0, 1.8, 2.8, 4.0}) {
    const double c = clearance * ring;
    // Lowers the baseline by the text's height above it, so that the top of the text, not its
    // baseline, is c below the centre.
    const double below = c + 0.8 * size;
    // The order is the preference within a ring: the corners, right before left, then beside the
    // symbol, then above and below. The 0.3 of the size sets text beside the symbol about level
    // with its centre.
    spots.insert(spots.end(), {{x + c, y - c, TextAnchor::Start},
                               {x + c, y + below, TextAnchor::Start},
                               {x - c, y - c, TextAnchor::End},
                               {x - c, y + below, TextAnchor::End},
                               {x + c, y + 0.3 * size, TextAnchor::Start},
                               {x - c, y + 0.3 * size, TextAnchor::End},
                               {x, y - c, TextAnchor::Middle},
                               {x, y + below, TextAnchor::Middle}});
  }
  // Stays the choice when no place is free, so a label is always drawn, even if it overlaps
  // something.
  Spot chosen = spots.front();
  for (const Spot& spot : spots) {
    if (Free(TextBox(spot.x, spot.y, spot.anchor, size, text))) {
      chosen = spot;
      break;
    }
  }
  // Recorded even when it overlaps, so that later labels still keep away from it.
  labels_.push_back(TextBox(chosen.x, chosen.y, chosen.anchor, size, text));
  return SvgText(chosen.x, chosen.y, size, text, chosen.anchor, weight, colour);
}

std::string LabelPlacer::PlaceIfFree(double x, double y, TextAnchor anchor, double size, const std::string& text,
                                     TextWeight weight, const std::string& colour) {
  // Tested against labels only. Symbols and the edge of the map do not hold this label back,
  // unlike in Place.
  const Box box = TextBox(x, y, anchor, size, text);
  for (const Box& other : labels_)
    if (box.Meets(other)) return "";
  labels_.push_back(box);
  return SvgText(x, y, size, text, anchor, weight, colour);
}

std::string SvgMapFrame(const MapBox& box) {
  return "<rect x=\"" + ShortNumberText(box.left) + "\" y=\"" + ShortNumberText(box.top) + "\" width=\"" +
         ShortNumberText(box.width) + "\" height=\"" + ShortNumberText(box.height) +
         "\" fill=\"none\" stroke=\"#909090\" stroke-width=\"0.3\"/>\n";
}

std::string SvgDot(const MapProjection& projection, const PathSample& at, double radius, const std::string& colour) {
  return "<circle cx=\"" + DecimalText(projection.X(at.x), 2) + "\" cy=\"" + DecimalText(projection.Y(at.y), 2) +
         "\" r=\"" + ShortNumberText(radius) + "\" fill=\"" + colour + "\"/>\n";
}

// Drawing the symbol does not announce it to the placer; the caller does that with Avoid. Without
// a placer the label takes the fixed offset that is otherwise its preferred place. The same holds
// for the fix and the start point.
std::string SvgStation(const MapProjection& projection, LabelPlacer* labels) {
  // The station is the origin of the plane, so it needs no position of its own.
  const double x = projection.X(0);
  const double y = projection.Y(0);
  constexpr double radius = 2.4;
  std::string corners;
  for (int k = 0; k < 6; ++k) {
    // The first corner is at angle 0, to the right, which gives the hexagon a flat top and bottom.
    const double angle = Radians(60 * k);
    if (k > 0) corners += ' ';
    corners += SvgPoint(x + radius * std::cos(angle), y + radius * std::sin(angle));
  }
  return "<g class=\"station\">\n<polygon points=\"" + corners + "\" fill=\"none\" stroke=\"" +
         stationColour + "\" stroke-width=\"0.5\"/>\n<circle" + Attribute("cx", x) + Attribute("cy", y) +
         " r=\"0.6\" fill=\"" + stationColour + "\"/>\n" +
         (labels != nullptr
              ? labels->Place(x, y, radius + 0.8, 3.2, 4.8, TextAnchor::Start, 3.2, "Station", TextWeight::Normal,
                              stationColour)
              : SvgText(x + 3.2, y + 4.8, 3.2, "Station", TextAnchor::Start, TextWeight::Normal, stationColour)) +
         "</g>\n";
}

std::string SvgFix(const MapProjection& projection, PlanePoint fix, const std::string& label, LabelPlacer* labels) {
  const double x = projection.X(fix.x);
  const double y = projection.Y(fix.y);
  // The arms of the cross reach 1 mm past the circle, to 3.2 mm, and the label's clearance of 3.4
  // mm lies just outside them.
  constexpr double radius = 2.2;
  return "<g class=\"fix\">\n<circle" + Attribute("cx", x) + Attribute("cy", y) + Attribute("r", radius) +
         " fill=\"none\" stroke=\"" + fixColour + "\" stroke-width=\"0.6\"/>\n" +
         SvgLine(x - radius - 1, y, x + radius + 1, y, fixColour, 0.35) +
         SvgLine(x, y - radius - 1, x, y + radius + 1, fixColour, 0.35) +
         (labels != nullptr
              ? labels->Place(x, y, radius + 1.2, 3.4, -3, TextAnchor::Start, 3.4, label, TextWeight::Bold, fixColour)
              : SvgText(x + 3.4, y - 3, 3.4, label, TextAnchor::Start, TextWeight::Bold, fixColour)) +
         "</g>\n";
}

std::string SvgStartPoint(const MapProjection& projection, PlanePoint start, const std::string& label,
                          const std::string& colour, LabelPlacer* labels) {
  const double x = projection.X(start.x);
  const double y = projection.Y(start.y);
  constexpr double half = 1.6;
  std::string out = "<g class=\"start\">\n<rect" + Attribute("x", x - half) + Attribute("y", y - half) +
                    Attribute("width", 2 * half) + Attribute("height", 2 * half) + " fill=\"" + colour +
                    "\"/>\n";
  // An empty label is not handed to the placer either, so it takes no room from others.
  if (!label.empty())
    out += labels != nullptr
               ? labels->Place(x, y, half + 1.4, 3, 4.6, TextAnchor::Start, 3.2, label, TextWeight::Normal, colour)
               : SvgText(x + 3, y + 4.6, 3.2, label, TextAnchor::Start, TextWeight::Normal, colour);
  return out + "</g>\n";
}

std::string SvgScaleBar(const MapProjection& projection, double left, double baseline) {
  // At 16.4 mm per NM, 38 mm are 2.3 NM, rounded down to 2 NM and drawn 32.8 mm long. Rounding
  // down is what keeps the bar within the width AvoidScaleBar reserves.
  const double nm = RoundDown125(scaleBarTarget / projection.UnitsPerNm());
  const double length = nm * projection.UnitsPerNm();
  constexpr double height = 1.6;
  const double top = baseline - height;
  std::string out = "<g class=\"scale\">\n";
  out += "<rect" + Attribute("x", left) + Attribute("y", top) + Attribute("width", length / 2) +
         Attribute("height", height) + " fill=\"#000000\" stroke=\"#000000\" stroke-width=\"0.3\"/>\n";
  out += "<rect" + Attribute("x", left + length / 2) + Attribute("y", top) + Attribute("width", length / 2) +
         Attribute("height", height) + " fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"0.3\"/>\n";
  out += SvgText(left, top - 1.2, 3, "0", TextAnchor::Middle);
  out += SvgText(left + length / 2, top - 1.2, 3, ShortNumberText(nm / 2), TextAnchor::Middle);
  out += SvgText(left + length, top - 1.2, 3, ShortNumberText(nm) + " NM", TextAnchor::Middle);
  return out + "</g>\n";
}

// The third point, 2.5 mm above the two lower corners, makes the notch in the arrow's base.
// AvoidNorthArrow has these sizes written in, so change both together.
std::string SvgNorthArrow(double x, double top) {
  return "<g class=\"north\">\n<polygon points=\"" + SvgPoint(x, top) + " " + SvgPoint(x - 3, top + 9) + " " +
         SvgPoint(x, top + 6.5) + " " + SvgPoint(x + 3, top + 9) + "\" fill=\"#000000\"/>\n" +
         SvgText(x, top + 13.5, 4, "N", TextAnchor::Middle, TextWeight::Bold) + "</g>\n";
}

std::string SvgWindArrow(double x, double y, double direction, double speed, const std::string& label,
                         const std::string& colour) {
  constexpr double radius = 8;
  std::string out = "<g class=\"wind\">\n<circle" + Attribute("cx", x) + Attribute("cy", y) +
                    Attribute("r", radius) + " fill=\"none\" stroke=\"#808080\" stroke-width=\"0.3\"/>\n";
  out += SvgLine(x, y - radius, x, y - radius + 1.8, "#808080", 0.4);
  out += SvgText(x, y - radius - 1, 2.6, "N", TextAnchor::Middle, TextWeight::Normal, "#808080");
  // The negated test also takes a NaN speed as calm. A direction that is not finite counts as calm
  // too, since no arrow could be drawn from it.
  const bool calm = !(speed > 0) || !std::isfinite(speed) || !std::isfinite(direction);
  if (!calm) {
    // The wind comes from its direction: the arrow starts on that side and points downwind.
    const double dx = std::sin(Radians(static_cast<float>(direction)));
    // (dx, dy) points from the centre to where the wind comes from, with dy negated because y
    // grows downward. For 270 degrees it is (-1, 0): the shaft starts 7 mm left of the centre and
    // the tip is 7 mm right of it.
    const double dy = -std::cos(Radians(static_cast<float>(direction)));
    const double tipX = x - (radius - 1) * dx;
    const double tipY = y - (radius - 1) * dy;
    // The shaft ends 2.5 mm short of the tip, inside the 3.5 mm head, so its blunt end does not
    // show beyond the point.
    out += SvgLine(x + (radius - 1) * dx, y + (radius - 1) * dy, tipX + 2.5 * dx, tipY + 2.5 * dy, colour, 0.8);
    // The head: two points 3.5 mm back from the tip, 1.8 mm to either side.
    const double backX = tipX + 3.5 * dx;
    const double backY = tipY + 3.5 * dy;
    // (-dy, dx) is at right angles to the arrow and so gives the two corners of the head.
    out += "<polygon points=\"" + SvgPoint(tipX, tipY) + " " + SvgPoint(backX - 1.8 * dy, backY + 1.8 * dx) + " " +
           SvgPoint(backX + 1.8 * dy, backY - 1.8 * dx) + "\" fill=\"" + colour + "\"/>\n";
  }
  out += SvgText(x + radius + 3, y - 1.2, 3.4, label, TextAnchor::Start, TextWeight::Bold, colour);
  out += SvgText(x + radius + 3, y + 3.6, 3.4, calm ? "calm" : WindText(direction, speed));
  return out + "</g>\n";
}

std::string SvgTrack(const MapProjection& projection, const std::vector<PathSample>& path,
                     const TrackStyle& style) {
  std::string points;
  int drawn = 0;
  double lastX = 0;
  double lastY = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // A sample left out here does not break the line; its neighbours are joined directly.
    if (!std::isfinite(path[i].x) || !std::isfinite(path[i].y)) continue;
    const double x = projection.X(path[i].x);
    const double y = projection.Y(path[i].y);
    const bool last = i + 1 == path.size();
    // Measured from the last point drawn, not from the previous sample, so slow movement adds up:
    // at steps of 0.04 mm every third sample is drawn.
    if (drawn > 0 && !last && std::hypot(x - lastX, y - lastY) < thinningDistance) continue;
    if (drawn > 0) points += ' ';
    points += SvgPoint(x, y);
    lastX = x;
    lastY = y;
    ++drawn;
  }
  // One point makes no line, so nothing is written at all, not even an empty element.
  if (drawn < 2) return "";
  std::string out = "<polyline class=\"track\" points=\"" + points + "\" fill=\"none\" stroke=\"" +
                    style.colour + "\"" + Attribute("stroke-width", style.width) +
                    " stroke-linejoin=\"round\" stroke-linecap=\"round\"";
  if (!style.dash.empty()) out += " stroke-dasharray=\"" + style.dash + "\"";
  return out + "/>\n";
}

PlanePoint PositionAtFlightTime(const std::vector<PathSample>& path, double seconds) {
  if (path.empty()) return {};
  // Finds the first sample later than the given time. The binary search needs the samples in
  // ascending order of secondsFlown.
  const auto after = std::upper_bound(path.begin(), path.end(), seconds,
                                      [](double s, const PathSample& sample) { return s < sample.secondsFlown; });
  if (after == path.begin()) return {path.front().x, path.front().y};
  if (after == path.end()) return {path.back().x, path.back().y};
  // There is a sample before this one, because the case of the very first was answered above.
  const PathSample& a = *(after - 1);
  const PathSample& b = *after;
  const double span = b.secondsFlown - a.secondsFlown;
  // Between samples at 58 and 62 s, a time of 60 s gives a share of 0.5, halfway along the
  // straight line between them.
  const double share = span > 0 ? (seconds - a.secondsFlown) / span : 0;
  return {static_cast<float>(a.x + (b.x - a.x) * share), static_cast<float>(a.y + (b.y - a.y) * share)};
}

std::string SvgMinuteMarks(const MapProjection& projection, const std::vector<PathSample>& path,
                           const std::string& colour, LabelPlacer* labels) {
  if (path.size() < 2) return "";
  const double totalSeconds = path.back().secondsFlown;
  // Only full minutes are marked: 401 s give 6. A total that is not finite gives none.
  const long minutes = std::isfinite(totalSeconds) && totalSeconds > 0 ? static_cast<long>(totalSeconds / 60) : 0;
  if (minutes < 1) return "";
  // How far apart the minutes lie on the sheet, on average, decides how often one is numbered.
  double sheetLength = 0;
  for (std::size_t i = 1; i < path.size(); ++i)
    sheetLength += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y) * projection.UnitsPerNm();
  // The total is at least 60 s here, so the division is sound.
  const double perMinute = sheetLength / (totalSeconds / 60);
  long labelEvery = 1;
  // At 3 mm per minute, every second would leave 6 mm, too little, and every fifth leaves 15 mm,
  // so 5 is taken. If none is wide enough, as when hardly any way was made, the last one, 600,
  // stays.
  for (const long every : {1L, 2L, 5L, 10L, 15L, 30L, 60L, 120L, 300L, 600L}) {
    labelEvery = every;
    if (every * perMinute >= minuteLabelGap) break;
  }
  // The group's fill colours the dots, which carry none of their own.
  std::string out = "<g class=\"minutes\" fill=\"" + colour + "\">\n";
  for (long m = 1; m <= minutes; ++m) {
    const PlanePoint at = PositionAtFlightTime(path, 60.0 * m);
    const double x = projection.X(at.x);
    const double y = projection.Y(at.y);
    out += "<circle" + Attribute("cx", x) + Attribute("cy", y) + " r=\"0.75\"/>\n";
    // Only the number is skipped; the dot of each minute is drawn before this.
    if (m % labelEvery != 0) continue;
    // The number stands to the left of the way flown, 2.5 mm off the track.
    const PlanePoint before = PositionAtFlightTime(path, 60.0 * m - 5);
    // Ten seconds of flight give the direction. Near the ends of the path PositionAtFlightTime
    // holds to the first or last sample, which merely shortens the stretch.
    const PlanePoint next = PositionAtFlightTime(path, 60.0 * m + 5);
    double dx = projection.X(next.x) - projection.X(before.x);
    double dy = projection.Y(next.y) - projection.Y(before.y);
    const double length = std::hypot(dx, dy);
    // The length is zero when both positions fall together, and dividing by it would give NaN
    // coordinates.
    if (length > 0) {
      dx /= length;
      dy /= length;
    } else {
      // Taken as flown to the right, which puts the number above the dot.
      dx = 1;
      dy = 0;
    }
    // (dy, -dx) is the left-hand side on a sheet whose y grows downward: flying up the sheet is
    // (0, -1) and gives an offset to the left. The added 1 lowers the baseline so that the digits'
    // middle, not their foot, is at that point.
    out += labels != nullptr ? labels->PlaceIfFree(x + 2.8 * dy, y - 2.8 * dx + 1, TextAnchor::Middle, 2.6,
                                                   std::to_string(m), TextWeight::Normal, colour)
                             : SvgText(x + 2.8 * dy, y - 2.8 * dx + 1, 2.6, std::to_string(m), TextAnchor::Middle,
                                       TextWeight::Normal, colour);
  }
  return out + "</g>\n";
}
