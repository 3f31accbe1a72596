// The figures over the card: captain's bars, bearing pointer, course arrow, deviation bar, TO/FROM, aircraft.
#pragma once

void DrawCaptainsBars(double heading, double barsHeading, int colour);
void DrawBearingPointer(double heading, double radial, int colour);
void DrawDeviationFrame(double heading, double course, int colour);
void DrawCourseArrowTail(double heading, double course, int colour);
void DrawCourseArrowHead(double heading, double course, int colour);
void DrawDeviationDots(double heading, double course, int colour);
void DrawToFromIndicator(double heading, double course, double radial, int boxColour,
                         int triangleColour);
void DrawDeviationBar(double heading, double course, double radial, int colour);
void DrawAircraftSymbol();
