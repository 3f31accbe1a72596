// The pieces of the plan-view maps of a debrief: the projection from NM to the sheet, symbols, scale, winds, tracks.
#pragma once

#include <string>
#include <vector>

#include "exercise/run_record.h"
#include "flight/navigation.h"

// Drawing units are millimetres of an A4 sheet, portrait, y growing downward.
constexpr double sheetWidth = 210;
constexpr double sheetHeight = 297;

struct MapBox {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The rectangle of the plane (NM east and north of the station) a map must
// show. It starts as the station alone, so the station is always on the map.
struct NmBounds {
  double minX = 0;
  double maxX = 0;
  double minY = 0;
  double maxY = 0;
  // A point that is not a finite number is left out.
  void Include(double x, double y);
  void Include(PlanePoint point) { Include(point.x, point.y); }
  void Include(const std::vector<PathSample>& path);
};

// The bounds of a run's exercise: the station, its fix and its start.
NmBounds ExerciseBounds(const RunRecord& run);

// North up, east to the right, the same scale both ways: the bounds with a
// margin, centred in the box.
class MapProjection {
 public:
  MapProjection(const NmBounds& bounds, const MapBox& box);
  double X(double eastNm) const;
  double Y(double northNm) const;
  double UnitsPerNm() const { return unitsPerNm_; }

 private:
  MapBox box_;
  double unitsPerNm_ = 1;
  double centreX_ = 0;
  double centreY_ = 0;
};

// Values as the maps write them: a direction as three digits ("090", "090.5"),
// a distance or speed with no needless decimals ("5", "5.25"), a point as
// radial/DME ("090/5"), a wind as "270/25 kt".
std::string DirectionText(double degrees);
std::string ShortNumberText(double value);
std::string RadialDmeText(double radial, double dme);
std::string WindText(double direction, double speed);
// "6 min 41 s", "1 h 02 min 05 s".
std::string FlightTimeText(double seconds);

// The opening of an A4 SVG file with its title (escaped here), and its end.
std::string SvgDocumentStart(const std::string& title);
std::string SvgDocumentEnd();

enum class TextAnchor { Start, Middle, End };
enum class TextWeight { Normal, Bold };
// One line of text at (x, y) on the sheet, size in mm; the text is escaped here.
std::string SvgText(double x, double y, double size, const std::string& text,
                    TextAnchor anchor = TextAnchor::Start, TextWeight weight = TextWeight::Normal,
                    const std::string& colour = "#000000");

// Where labels go on a map so that no two overlap: each is put at the first
// of the places around its symbol whose box (its text's extent, measured
// generously) meets no label placed before it, no symbol it was told of and
// stays inside the map's box; the first place when none is free.
class LabelPlacer {
 public:
  struct Box {
    double left, top, right, bottom;
    bool Meets(const Box& other) const;
  };
  explicit LabelPlacer(const MapBox& area) : area_(area) {}
  // A symbol at (x, y) of that radius that no label may cover.
  void Avoid(double x, double y, double radius);
  // The north arrow and the scale bar drawn there (as SvgNorthArrow, SvgScaleBar take them).
  void AvoidNorthArrow(double x, double top);
  void AvoidScaleBar(double left, double baseline);
  // The label of a symbol at (x, y), clearance mm from its centre; the
  // preferred place first (baseline at x + dx, y + dy, anchored so). The text
  // element, placed.
  std::string Place(double x, double y, double clearance, double dx, double dy, TextAnchor anchor, double size,
                    const std::string& text, TextWeight weight, const std::string& colour);
  // A label that stands where it is or not at all: the text element, or "" when
  // it would meet one placed before.
  std::string PlaceIfFree(double x, double y, TextAnchor anchor, double size, const std::string& text,
                          TextWeight weight, const std::string& colour);
  // The box a text takes at that baseline and anchor.
  static Box TextBox(double x, double y, TextAnchor anchor, double size, const std::string& text);
  const std::vector<Box>& Labels() const { return labels_; }

 private:
  bool Free(const Box& box) const;
  MapBox area_;
  std::vector<Box> labels_;
  std::vector<Box> symbols_;
};

// Colours of the symbols, shared by every map so they read alike.
inline constexpr const char* stationColour = "#000000";
inline constexpr const char* fixColour = "#c00000";
inline constexpr const char* startColour = "#007a00";
inline constexpr const char* trackColour = "#0050c8";
inline constexpr const char* closestColour = "#e07000";

// The thin grey frame round the map's box.
std::string SvgMapFrame(const MapBox& box);
// A filled dot of the radius (mm) where the aircraft was at the sample.
std::string SvgDot(const MapProjection& projection, const PathSample& at, double radius, const std::string& colour);

// The station: a hexagon with a dot at its centre, labelled "Station".
std::string SvgStation(const MapProjection& projection, LabelPlacer* labels = nullptr);
// The fix: a circle with a cross, labelled.
std::string SvgFix(const MapProjection& projection, PlanePoint fix, const std::string& label,
                   LabelPlacer* labels = nullptr);
// A start point: a square, labelled when the label is not empty.
std::string SvgStartPoint(const MapProjection& projection, PlanePoint start, const std::string& label,
                          const std::string& colour = startColour, LabelPlacer* labels = nullptr);
// A bar of a round number of NM, about a fifth of the map wide, its left end at
// (left, baseline).
std::string SvgScaleBar(const MapProjection& projection, double left, double baseline);
// An arrow pointing up with "N" under it, its tip at (x, top).
std::string SvgNorthArrow(double x, double top);
// A compass circle at (x, y) with an arrow the way the wind blows (from the
// direction it comes from), the label and the value beside it; "calm" for 0 kt.
std::string SvgWindArrow(double x, double y, double direction, double speed, const std::string& label,
                         const std::string& colour);

struct TrackStyle {
  std::string colour = trackColour;
  double width = 0.6;    // mm
  std::string dash;      // an SVG dash array ("" solid)
};
// The flown track as one polyline. Points closer than a tenth of a millimetre
// on the sheet to the last one drawn are left out (the last point never), so an
// hour of ticks stays a small file and looks the same.
std::string SvgTrack(const MapProjection& projection, const std::vector<PathSample>& path,
                     const TrackStyle& style);
// Where the aircraft was after the given flight time, between the two samples
// around it; the first or last sample outside the path's time.
PlanePoint PositionAtFlightTime(const std::vector<PathSample>& path, double seconds);
// A dot every minute of flight time, with the minute written beside every
// first, second, fifth, ... one, as often as the labels fit.
// With labels, a minute's number that would meet a label placed before is left out.
std::string SvgMinuteMarks(const MapProjection& projection, const std::vector<PathSample>& path,
                           const std::string& colour, LabelPlacer* labels = nullptr);
