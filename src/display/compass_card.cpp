// The rotating compass card: rings, graduations, index marks and stroke labels.
#include "display/compass_card.h"

#include <cmath>
#include <cstdlib>
#include <array>
#include <initializer_list>
#include <vector>

#include "console/console.h"
#include "display/instrument_frame.h"

namespace {

struct Ring {
  double radius;
  int colour;
};
constexpr Ring compassRings[] = {{114, 7}, {162.5, 7}, {175.5, 8}, {182, 8}};
constexpr double ringAspect = 0.8;

constexpr double majorTickInner = 150;
constexpr double minorTickInner = 156;
constexpr double tickOuter = 161.5;
constexpr double indexMarkOuter = 195;
constexpr double indexMarkInner = 183;
// Every 45 degrees of screen angle except the top, where the lubber line stands.
constexpr double indexMarkAngles[] = {-225, -180, -135, -90, -45, 0, 45};

constexpr double arcStepDegrees = 10;

// A dotted arc of a label: centre (a, o) in the label frame, radius, from phi1 to
// phi2 in degrees measured from +a toward +o.
struct DottedArc {
  FramePoint centre;
  double radius;
  double fromPhi;
  double toPhi;
};

// One stroke of a label: a line, or a group of dotted arcs of equal step count
// drawn one dot of each per step.
struct Stroke {
  bool isLine;
  FramePoint from, to;
  std::vector<FramePoint> dots;  // of the arcs, in the order they are set
};

// Steps of 10 degrees from one end of an arc to the other, both ends included.
long ArcStepCount(const DottedArc& arc) {
  return std::lround(std::fabs(arc.toPhi - arc.fromPhi) / arcStepDegrees);
}

// The dots of a group of arcs in the label's own frame: they do not turn with the
// card, so they are worked out once.
std::vector<FramePoint> ArcDots(std::initializer_list<DottedArc> arcs) {
  std::vector<FramePoint> dots;
  if (arcs.size() == 0) return dots;
  const long steps = ArcStepCount(*arcs.begin());
  for (long step = 0; step <= steps; ++step) {
    for (const DottedArc& arc : arcs) {
      const double direction = arc.toPhi < arc.fromPhi ? -arcStepDegrees : arcStepDegrees;
      const double phi = Radians(arc.fromPhi + direction * static_cast<double>(step));
      dots.push_back({arc.centre.a + arc.radius * std::cos(phi),
                      arc.centre.o + arc.radius * std::sin(phi)});
    }
  }
  return dots;
}

Stroke Line(double a1, double o1, double a2, double o2) {
  return {true, {a1, o1}, {a2, o2}, {}};
}
Stroke Arcs(std::initializer_list<DottedArc> arcs) { return {false, {}, {}, ArcDots(arcs)}; }
DottedArc Arc(double a, double o, double radius, double fromPhi, double toPhi) {
  return {{a, o}, radius, fromPhi, toPhi};
}

struct Label {
  const char* name;
  double cardDirection;
  std::vector<Stroke> strokes;
};

const std::vector<Label>& CardLabels() {
  static const std::vector<Label> labels = {
      {"N", 0, {Line(-6, 148, -6, 123), Line(-6, 148, 6, 123), Line(6, 148, 6, 123)}},
      {"3", 30, {Arcs({Arc(0, 144, 4, -60, 150)}), Arcs({Arc(0, 136, 4, -150, 90)})}},
      {"6",
       60,
       {Arcs({Arc(0, 144, 4, 30, 180)}), Arcs({Arc(0, 136, 4, 0, 360)}),
        Line(-4.33, 142.5, -4.33, 134.5)}},
      {"E",
       90,
       {Line(-6, 148, -6, 123), Line(-6, 148, 6, 148), Line(-6, 136, 3, 136),
        Line(-6, 123, 6, 123)}},
      {"12",
       120,
       {Arcs({Arc(4, 144, 4, -40, 150)}), Line(-6, 145, -4, 148), Line(-4, 148, -4, 132),
        Line(0, 132, 7, 142), Line(0, 132, 8, 132)}},
      {"15",
       150,
       {Arcs({Arc(3, 137, 5, 240, 480)}), Line(-6, 145, -4, 148), Line(-4, 148, -4, 132),
        Line(0, 140, 0, 148), Line(0, 148, 7, 148)}},
      {"S", 180, {Arcs({Arc(0, 142, 6, 30, 270), Arc(0, 130, 6, 210, 450)})}},
      {"21",
       210,
       {Arcs({Arc(-4, 144, 4, 150, -40)}), Line(5, 145, 7, 148), Line(7, 148, 7, 132),
        Line(0, 132, -8, 132), Line(-8, 132, -1, 142)}},
      {"24",
       240,
       {Arcs({Arc(-4, 144, 4, 170, -40)}), Line(1, 138, 7, 148), Line(7, 148, 7, 132),
        Line(0, 132, -8, 132), Line(-8, 132, -1, 142), Line(1, 138, 9, 138)}},
      {"W",
       270,
       {Line(-11, 149, -5, 123), Line(-5, 123, 0, 145), Line(0, 145, 5, 123),
        Line(11, 149, 5, 123)}},
      {"30",
       300,
       {Arcs({Arc(-5, 144, 4, -45, 135), Arc(5, 144, 4, 0, 180), Arc(5, 136, 4, 180, 360)}),
        Arcs({Arc(-5, 136, 4, -130, 90)}), Line(1, 143, 1, 137), Line(9, 143, 9, 137)}},
      {"33",
       330,
       {Arcs({Arc(-5, 144, 4, -55, 145), Arc(4, 144, 4, -55, 145)}),
        Arcs({Arc(-5, 136, 4, -150, 90), Arc(4, 136, 4, -150, 90)})}},
  };
  return labels;
}

void DrawRadialLine(double screenAngle, double fromRadius, double toRadius, int colour) {
  DrawWorldLine(PolarPoint(screenAngle, fromRadius), PolarPoint(screenAngle, toRadius), colour);
}

void DrawDots(double screenAngle, const std::vector<FramePoint>& dots, int colour) {
  for (const FramePoint& dot : dots) {
    const WorldPoint at = FrameToWorld(screenAngle, dot);
    SetPixel(at.x, at.y, colour);
  }
}

}  // namespace

void DrawCompassRings(double startAngle, double endAngle) {
  for (const Ring& ring : compassRings) {
    DrawCircle(0, 0, ring.radius, ring.colour, Radians(startAngle), Radians(endAngle), ringAspect);
  }
}

void DrawCardTicks(double heading, int majorColour, int minorColour) {
  for (int k = 0; k < 360; k += 10) {
    const double angle = heading + k;
    DrawRadialLine(angle, majorTickInner, tickOuter, majorColour);
    DrawRadialLine(angle + 5, minorTickInner, tickOuter, minorColour);
  }
  for (double angle : indexMarkAngles) {
    DrawRadialLine(angle, indexMarkOuter, indexMarkInner, minorColour);
  }
}

// Called by the navigation display for each of the twelve labels on a full redraw;
// a name that is not a card label draws nothing.
void DrawCardLabel(std::string_view label, double heading, int colour) {
  for (const Label& candidate : CardLabels()) {
    if (label != candidate.name) continue;
    const double angle = ScreenAngle(heading, candidate.cardDirection);
    for (const Stroke& stroke : candidate.strokes) {
      if (stroke.isLine) {
        DrawFrameLine(angle, stroke.from, stroke.to, colour);
      } else {
        DrawDots(angle, stroke.dots, colour);
      }
    }
    return;
  }
}

void DrawCardFace(double heading, int majorColour, int minorColour, int labelColour) {
  auto draw = [=] {
    DrawCardTicks(heading, majorColour, minorColour);
    for (const Label& label : CardLabels()) DrawCardLabel(label.name, heading, labelColour);
  };
  const bool keepable = std::isfinite(heading) && heading >= 0 && heading <= 360 &&
                        heading == std::floor(heading) && (majorColour & 15) != 0 &&
                        (minorColour & 15) != 0 && (labelColour & 15) != 0;
  if (!keepable) {
    draw();
    return;
  }
  struct KeptFace {
    int majorColour = -1, minorColour = -1, labelColour = -1;
    KeptDrawing drawing;
  };
  static std::array<KeptFace, 361> faces;
  KeptFace& face = faces[static_cast<std::size_t>(heading)];
  if (face.majorColour != majorColour || face.minorColour != minorColour ||
      face.labelColour != labelColour) {
    face = KeptFace{majorColour, minorColour, labelColour, {}};
  }
  DrawKept(face.drawing, draw);
}
