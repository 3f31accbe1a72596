// Angles and the two point forms shared by the compass card and the pointers.
#pragma once

// The run's world window: the centre of the instrument is the world origin. The
// run screen and the God's-eye view set it.
constexpr double runWindowLeft = -320;
constexpr double runWindowTop = 219;
constexpr double runWindowRight = 319;
constexpr double runWindowBottom = -218;
void SetRunWorldWindow();

// A point in world coordinates of the run's window: centre of the instrument at
// (0, 0), x to the right, y up.
struct WorldPoint {
  double x = 0;
  double y = 0;
};

// A card direction and its distance across, in the frame of one figure.
struct FramePoint {
  double a = 0;  // across, positive clockwise (to the right when the figure points up)
  double o = 0;  // along the figure's direction, from the centre
};

double Radians(double degrees);
double Degrees(double radians);
// Cosine of an angle in degrees that is exactly 0 at every odd multiple of 90,
// where the cosine of the radian value is only nearly 0.
double CosineOfDegrees(double degrees);

// The screen angle (degrees counter-clockwise from world +x) at which the card
// shows cardDirection when the aircraft flies heading: the card is heading-up.
double ScreenAngle(double heading, double cardDirection);

// Radius r from the centre at screen angle screenAngle + offset (degrees).
WorldPoint PolarPoint(double screenAngle, double radius, double offset = 0);

// The frame point (a, o) of a figure standing at screenAngle.
WorldPoint FrameToWorld(double screenAngle, FramePoint point);

void DrawWorldLine(WorldPoint from, WorldPoint to, int colour);
void DrawFrameLine(double screenAngle, FramePoint from, FramePoint to, int colour);
void FillAtFramePoint(double screenAngle, FramePoint seed, int fillColour, int borderColour);
