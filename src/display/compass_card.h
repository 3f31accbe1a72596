// The rotating compass card: rings, graduations, index marks and stroke labels.
#pragma once

#include <string_view>

void DrawCompassRings(double startAngle, double endAngle);
void DrawCardTicks(double heading, int majorColour, int minorColour);
// label: one of N 3 6 E 12 15 S 21 24 W 30 33
void DrawCardLabel(std::string_view label, double heading, int colour);
// The graduations, index marks and the twelve labels of a full redraw, in that
// order. At the whole-degree headings that typed headings are, what they store is
// kept per heading and put back on the next redraw at that heading.
void DrawCardFace(double heading, int majorColour, int minorColour, int labelColour);
