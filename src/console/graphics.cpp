// The graphics primitives of mode 9: world window, lines, ellipse arcs, pixels and flood fill.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/console_state.h"
#include "console/rounding.h"

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
// Two arc limits this close (in radians, after reduction to one turn) are the same
// point: 1° and 361° converted to radians differ by rounding only.
constexpr double sameAngleTolerance = 1e-9;
// Consecutive points of an ellipse are at most this many pixels apart.
constexpr double ellipseSampleSpacing = 0.5;
constexpr long ellipseSampleCap = 1L << 20;
// Rounded line end points up to this size are rasterised exactly in 64-bit
// integers (with 128-bit products); larger ones are first cut down to their part
// within farClipMargin of the screen, in pieces no larger than nearPartLimit.
constexpr double exactLineLimit = 1152921504606846976.0;  // 2^60
constexpr double farClipMargin = 1073741824.0;             // 2^30
constexpr double nearPartLimit = 2147483648.0;             // 2^31
// WorldToPixel answers only what a long holds with room to spare (32 bits in the
// browser build).
constexpr double pixelNumberLimit = 4611686018427387904.0;  // 2^62

std::uint8_t PaletteIndex(int colour) { return static_cast<std::uint8_t>(colour & 15); }


double XPixelsPerUnit() {
  const WorldWindow& w = Console().window;
  return w.set ? (screenWidth - 1) / (w.xMax - w.xMin) : 1.0;
}

double YPixelsPerUnit() {
  const WorldWindow& w = Console().window;
  return w.set ? (screenHeight - 1) / (w.yMax - w.yMin) : 1.0;
}

// The unrounded pixel position of a point in the coordinates in use; false when
// the point or its pixel position is not a finite number.
bool MapPoint(double x, double y, double& px, double& py) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const WorldWindow& w = Console().window;
  if (w.set) {
    px = (x - w.xMin) * (screenWidth - 1) / (w.xMax - w.xMin);
    py = (w.yMax - y) * (screenHeight - 1) / (w.yMax - w.yMin);
  } else {
    px = x;
    py = y;
  }
  return std::isfinite(px) && std::isfinite(py);
}

bool OnScreen(long column, long row) {
  return column >= 0 && column < screenWidth && row >= 0 && row < screenHeight;
}

void Plot(long column, long row, std::uint8_t colour) {
  if (OnScreen(column, row)) Console().screen.pixels[row][column] = colour;
}

struct Segment {
  double x0, y0, x1, y1;
};

bool MeetsFarBox(const Segment& s) {
  const double lo = -farClipMargin;
  const double hi = farClipMargin + std::max(screenWidth, screenHeight);
  return std::max(s.x0, s.x1) >= lo && std::min(s.x0, s.x1) <= hi && std::max(s.y0, s.y1) >= lo &&
         std::min(s.y0, s.y1) <= hi;
}

double Extent(const Segment& s) {
  return std::max({std::fabs(s.x0), std::fabs(s.y0), std::fabs(s.x1), std::fabs(s.y1)});
}

// Cuts a segment with ends far off the screen down to the part near it, by halving
// and keeping the halves that reach a box a little larger than the screen. A
// midpoint is accurate to its own size, not to that of the far ends, so the part
// kept lies on the line to well within a pixel (as a direct cut of 1e30-sized
// ends would not). The kept halves follow each other along the line; their
// first start and last end bound the part near the screen.
bool CutToNearPart(Segment& whole) {
  std::vector<Segment> kept;
  if (MeetsFarBox(whole)) kept.push_back(whole);
  std::vector<Segment> halves;
  while (!kept.empty() && std::any_of(kept.begin(), kept.end(), [](const Segment& s) {
           return Extent(s) > nearPartLimit;
         })) {
    halves.clear();
    for (const Segment& s : kept) {
      if (Extent(s) <= nearPartLimit) {
        halves.push_back(s);
        continue;
      }
      const double mx = s.x0 * 0.5 + s.x1 * 0.5;
      const double my = s.y0 * 0.5 + s.y1 * 0.5;
      const Segment first{s.x0, s.y0, mx, my};
      const Segment second{mx, my, s.x1, s.y1};
      if (MeetsFarBox(first)) halves.push_back(first);
      if (MeetsFarBox(second)) halves.push_back(second);
    }
    kept.swap(halves);
  }
  if (kept.empty()) return false;
  whole = Segment{kept.front().x0, kept.front().y0, kept.back().x1, kept.back().y1};
  return true;
}

// Bresenham's line between two whole pixels, both ends included. It always runs
// from the end with the smaller major coordinate, so a line gives the same pixels
// whichever way round its ends are given, and the erase by redrawing in colour 0
// meets every pixel. Only the steps whose major coordinate is on the screen are
// visited, so the work is bounded by the screen however far off the ends lie.
void RasteriseWholeLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                        std::uint8_t colour) {
  const bool steep = (y1 > y0 ? y1 - y0 : y0 - y1) > (x1 > x0 ? x1 - x0 : x0 - x1);
  if (steep) {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const std::int64_t majorLimit = steep ? screenHeight - 1 : screenWidth - 1;
  const std::int64_t minorLimit = steep ? screenWidth - 1 : screenHeight - 1;
  const std::int64_t run = x1 - x0;
  const std::int64_t rise = y1 > y0 ? y1 - y0 : y0 - y1;
  const std::int64_t minorStep = y1 >= y0 ? 1 : -1;
  const std::int64_t first = std::max<std::int64_t>(0, -x0);
  const std::int64_t last = std::min<std::int64_t>(run, majorLimit - x0);
  for (std::int64_t i = first; i <= last; ++i) {
    // The minor coordinate of step i: i·rise/run rounded, halves away from the start.
    std::int64_t offset = 0;
    if (run > 0) {
      const unsigned __int128 numerator =
          2 * static_cast<unsigned __int128>(i) * static_cast<unsigned __int128>(rise) +
          static_cast<unsigned __int128>(run);
      offset = static_cast<std::int64_t>(numerator / (2 * static_cast<unsigned __int128>(run)));
    }
    const std::int64_t minor = y0 + minorStep * offset;
    if (minor < 0 || minor > minorLimit) continue;
    const std::int64_t major = x0 + i;
    if (steep) {
      Plot(static_cast<long>(minor), static_cast<long>(major), colour);
    } else {
      Plot(static_cast<long>(major), static_cast<long>(minor), colour);
    }
  }
}

// A line between two unrounded pixel positions: the ends are rounded, and ends
// too far off for whole-number stepping are first cut to a box around the screen.
void RasteriseLine(double px0, double py0, double px1, double py1, std::uint8_t colour) {
  double x0 = RoundHalfToEven(px0), y0 = RoundHalfToEven(py0);
  double x1 = RoundHalfToEven(px1), y1 = RoundHalfToEven(py1);
  Segment line{x0, y0, x1, y1};
  if (Extent(line) > exactLineLimit) {
    if (!CutToNearPart(line)) return;
    x0 = RoundHalfToEven(line.x0);
    y0 = RoundHalfToEven(line.y0);
    x1 = RoundHalfToEven(line.x1);
    y1 = RoundHalfToEven(line.y1);
  }
  RasteriseWholeLine(static_cast<std::int64_t>(x0), static_cast<std::int64_t>(y0),
                     static_cast<std::int64_t>(x1), static_cast<std::int64_t>(y1), colour);
}

void PlotEllipsePoint(double cx, double cy, double rx, double ry, double t, std::uint8_t colour) {
  const double column = RoundHalfToEven(cx + rx * std::cos(t));
  const double row = RoundHalfToEven(cy - ry * std::sin(t));
  if (column >= 0 && column < screenWidth && row >= 0 && row < screenHeight) {
    Console().screen.pixels[static_cast<int>(row)][static_cast<int>(column)] = colour;
  }
}

// An angle reduced to [0, 2π).
double ReduceAngle(double angle) {
  double reduced = std::fmod(angle, twoPi);
  if (reduced < 0) reduced += twoPi;
  if (reduced >= twoPi) reduced = 0;
  return reduced;
}

}  // namespace

void SetWorldWindow(double x1, double y1, double x2, double y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  const double xMin = std::min(x1, x2), xMax = std::max(x1, x2);
  const double yMin = std::min(y1, y2), yMax = std::max(y1, y2);
  const double width = xMax - xMin, height = yMax - yMin;
  // A window of no size, or one whose size or scale overflows, has no mapping.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
  if (!std::isfinite((screenWidth - 1) / width) || !std::isfinite((screenHeight - 1) / height)) {
    return;
  }
  WorldWindow& w = Console().window;
  w.set = true;
  w.xMin = xMin;
  w.xMax = xMax;
  w.yMin = yMin;
  w.yMax = yMax;
}

void ClearWorldWindow() { Console().window = WorldWindow{}; }

bool WorldToPixel(double x, double y, long& column, long& row) {
  double px = 0, py = 0;
  if (!MapPoint(x, y, px, py)) return false;
  const double c = RoundHalfToEven(px), r = RoundHalfToEven(py);
  const double limit =
      std::min(pixelNumberLimit, static_cast<double>(std::numeric_limits<long>::max() / 2));
  if (std::fabs(c) > limit || std::fabs(r) > limit) return false;
  column = static_cast<long>(c);
  row = static_cast<long>(r);
  return true;
}

void DrawLine(double x1, double y1, double x2, double y2, int colour) {
  double px1 = 0, py1 = 0, px2 = 0, py2 = 0;
  if (!MapPoint(x1, y1, px1, py1) || !MapPoint(x2, y2, px2, py2)) return;
  RasteriseLine(px1, py1, px2, py2, PaletteIndex(colour));
  ConsoleState& console = Console();
  console.lastX = x2;
  console.lastY = y2;
  TouchScreen();
}

void DrawLineTo(double x2, double y2, int colour) {
  const ConsoleState& console = Console();
  DrawLine(console.lastX, console.lastY, x2, y2, colour);
}

void DrawCircle(double x, double y, double radius, int colour, double startAngle, double endAngle,
                double aspect) {
  if (!std::isfinite(radius) || radius < 0 || !std::isfinite(startAngle) ||
      !std::isfinite(endAngle) || !std::isfinite(aspect) || aspect <= 0) {
    return;
  }
  double cx = 0, cy = 0;
  if (!MapPoint(x, y, cx, cy)) return;
  double rx = 0, ry = 0;
  if (aspect < 1) {
    rx = radius * XPixelsPerUnit();
    ry = rx * aspect;
  } else {
    ry = radius * YPixelsPerUnit();
    rx = ry / aspect;
  }
  if (!std::isfinite(rx) || !std::isfinite(ry)) return;

  ConsoleState& console = Console();
  console.lastX = x;
  console.lastY = y;
  TouchScreen();
  // An ellipse whose bounding box misses the screen sets no pixel.
  if (cx + rx < -1 || cx - rx > screenWidth || cy + ry < -1 || cy - ry > screenHeight) return;
  // Nor does one that holds the whole screen (a little enlarged) inside it.
  if (rx > 0 && ry > 0) {
    bool screenInside = true;
    for (double column : {-1.0, static_cast<double>(screenWidth)}) {
      for (double row : {-1.0, static_cast<double>(screenHeight)}) {
        const double u = (column - cx) / rx, v = (row - cy) / ry;
        if (!(u * u + v * v < 1)) screenInside = false;
      }
    }
    if (screenInside) return;
  }

  // The samples lie on one fixed grid of parametric angles from east, the same for
  // an arc as for the whole ellipse, so a piece of a ring drawn again falls on
  // the pixels of the ring.
  // A multiple of eight, so that the points at the ends of both axes are samples.
  const double samplesPerTurn =
      8 * std::clamp(std::ceil(twoPi * std::max({rx, ry, 1.0}) / ellipseSampleSpacing / 8), 1.0,
                     static_cast<double>(ellipseSampleCap / 8));
  const long samples = static_cast<long>(samplesPerTurn);
  const double step = twoPi / samplesPerTurn;
  const std::uint8_t index = PaletteIndex(colour);

  const double start = ReduceAngle(startAngle);
  const double end = ReduceAngle(endAngle);
  double sweep = end - start;
  if (sweep < 0) sweep += twoPi;
  if (sweep < sameAngleTolerance || sweep > twoPi - sameAngleTolerance) {
    for (long k = 0; k < samples; ++k) {
      PlotEllipsePoint(cx, cy, rx, ry, static_cast<double>(k) * step, index);
    }
    return;
  }
  // The grid samples from the one nearest the start limit to the one nearest the
  // end limit (counted on past a full turn when the arc crosses east). The limits
  // themselves are not plotted: a point off the grid could fall beside the ring,
  // and the instrument mends its rings with short arcs many times a minute.
  const long firstSample = std::lround(start / step);
  const long lastSample = std::lround((start + sweep) / step);
  for (long k = firstSample; k <= lastSample; ++k) {
    PlotEllipsePoint(cx, cy, rx, ry, static_cast<double>(k % samples) * step, index);
  }
}

void DrawCircle(double x, double y, double radius, int colour) {
  DrawCircle(x, y, radius, colour, 0, 0, defaultModeNineAspect);
}

void SetPixel(double x, double y, int colour) {
  double px = 0, py = 0;
  if (!MapPoint(x, y, px, py)) return;
  const double column = RoundHalfToEven(px), row = RoundHalfToEven(py);
  if (column >= 0 && column < screenWidth && row >= 0 && row < screenHeight) {
    Console().screen.pixels[static_cast<int>(row)][static_cast<int>(column)] = PaletteIndex(colour);
  }
  ConsoleState& console = Console();
  console.lastX = x;
  console.lastY = y;
  TouchScreen();
}

// Fills the 4-connected region of pixels not of the border colour around the seed.
// The stack holds each pixel at most once (it is marked when pushed), so memory is
// bounded by the screen; a pixel already of the fill colour is filled through.
void FloodFill(double x, double y, int fillColour, int borderColour) {
  long seedColumn = 0, seedRow = 0;
  if (!WorldToPixel(x, y, seedColumn, seedRow) || !OnScreen(seedColumn, seedRow)) return;
  const std::uint8_t fill = PaletteIndex(fillColour);
  const std::uint8_t border = PaletteIndex(borderColour);
  auto& pixels = Console().screen.pixels;
  if (pixels[seedRow][seedColumn] == border) return;

  // The marks and the stack are kept from fill to fill: a display draws several
  // fills at every tick, and a fresh screen-sized buffer each time costs more
  // than the fill itself. A pixel is marked when its stamp is this fill's.
  static std::vector<std::uint8_t> stamps(static_cast<std::size_t>(screenWidth) * screenHeight, 0);
  static std::uint8_t stamp = 0;
  static std::vector<std::int32_t> pending;
  if (++stamp == 0) {
    std::fill(stamps.begin(), stamps.end(), 0);
    stamp = 1;
  }
  pending.clear();
  auto push = [&](int column, int row) {
    const std::size_t at = static_cast<std::size_t>(row) * screenWidth + column;
    if (stamps[at] == stamp || pixels[row][column] == border) return;
    stamps[at] = stamp;
    pending.push_back(static_cast<std::int32_t>(at));
  };
  push(static_cast<int>(seedColumn), static_cast<int>(seedRow));
  while (!pending.empty()) {
    const std::int32_t at = pending.back();
    pending.pop_back();
    const int row = at / screenWidth, column = at % screenWidth;
    pixels[row][column] = fill;
    if (column > 0) push(column - 1, row);
    if (column < screenWidth - 1) push(column + 1, row);
    if (row > 0) push(column, row - 1);
    if (row < screenHeight - 1) push(column, row + 1);
  }
  TouchScreen();
}

int PixelAt(int column, int row) {
  if (!OnScreen(column, row)) return -1;
  return Console().screen.pixels[row][column];
}
