// The graphics primitives of mode 9: world window, lines, ellipse arcs, pixels and flood fill.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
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
  return w.set ? w.xScale : 1.0;
}

double YPixelsPerUnit() {
  const WorldWindow& w = Console().window;
  return w.set ? w.yScale : 1.0;
}

// The unrounded pixel position of a point in the coordinates in use; false when
// the point or its pixel position is not a finite number.
bool MapPoint(const WorldWindow& w, double x, double y, double& px, double& py) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  if (w.set) {
    px = (x - w.xMin) * (screenWidth - 1) / (w.xMax - w.xMin);
    py = (w.yMax - y) * (screenHeight - 1) / (w.yMax - w.yMin);
  } else {
    px = x;
    py = y;
  }
  return std::isfinite(px) && std::isfinite(py);
}

bool MapPoint(double x, double y, double& px, double& py) {
  return MapPoint(Console().window, x, y, px, py);
}

// Below this size a product with the window's scale is near enough to the
// quotient of MapPoint that both round alike wherever the product is not within
// fastRoundingMargin of a half: each is within two roundings of the true value.
constexpr double fastMappingLimit = 1099511627776.0;  // 2^40
constexpr double fastRoundingMargin = 1e-15;

// RoundHalfToEven of distance · scale when the product decides it; false when it
// lies so near a half that only the quotient can.
bool RoundScaled(double distance, double scale, double& rounded) {
  const double value = distance * scale;
  if (!(std::fabs(value) < fastMappingLimit)) return false;
  // floor, by a conversion that holds every whole number below the limit
  const double truncated = static_cast<double>(static_cast<std::int64_t>(value));
  const double below = truncated > value ? truncated - 1 : truncated;
  const double fraction = value - below;
  const double margin = fastRoundingMargin * (std::fabs(value) + 1);
  if (fraction > 0.5 + margin) {
    rounded = below + 1;
  } else if (fraction < 0.5 - margin) {
    rounded = below;
  } else {
    return false;
  }
  return true;
}

// The rounded pixel of a point: RoundHalfToEven of MapPoint's position, mostly
// without its two divisions.
inline __attribute__((always_inline)) bool MapPointRounded(const WorldWindow& w, double x, double y,
                                                           double& column, double& row) {
  if (w.set && std::isfinite(x) && std::isfinite(y) && RoundScaled(x - w.xMin, w.xScale, column) &&
      RoundScaled(w.yMax - y, w.yScale, row)) {
    return true;
  }
  double px = 0, py = 0;
  if (!MapPoint(w, x, y, px, py)) return false;
  column = RoundHalfToEven(px);
  row = RoundHalfToEven(py);
  return true;
}

bool OnScreen(long column, long row) {
  return column >= 0 && column < screenWidth && row >= 0 && row < screenHeight;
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

// The run + 1 pixels of a line that lies wholly on the screen, from its first pixel
// at: one step along the major axis per pixel, and a step of minorStride as well
// whenever the remainder carries. Each pixel is handed to visit.
template <std::int64_t majorStride, class Visit>
inline void StepOnScreen(std::uint8_t* at, std::uint64_t run, std::int64_t minorStride,
                         std::uint64_t remainder, std::uint64_t twiceRise, std::uint64_t twiceRun,
                         Visit visit) {
  for (std::uint64_t left = run + 1; left != 0; --left) {
    visit(at);
    at += majorStride;
    remainder += twiceRise;
    if (remainder >= twiceRun) {
      remainder -= twiceRun;
      at += minorStride;
    }
  }
}

// Bresenham's line between two whole pixels, both ends included. It always runs
// from the end with the smaller major coordinate, so a line gives the same pixels
// whichever way round its ends are given, and the erase by redrawing in colour 0
// meets every pixel. Only the steps whose major coordinate is on the screen are
// visited, so the work is bounded by the screen however far off the ends lie.
void RasteriseWholeLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                        std::uint8_t colour, std::vector<std::int32_t>* kept = nullptr) {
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
  // Both at most 2^61, and rise <= run: the sums below stay under 2^63.
  const std::uint64_t run = static_cast<std::uint64_t>(x1 - x0);
  const std::uint64_t rise = static_cast<std::uint64_t>(y1 > y0 ? y1 - y0 : y0 - y1);
  const std::int64_t minorStep = y1 >= y0 ? 1 : -1;
  const std::int64_t first = std::max<std::int64_t>(0, -x0);
  const std::int64_t last = std::min<std::int64_t>(static_cast<std::int64_t>(run), majorLimit - x0);
  if (first > last) return;
  // The minor coordinate of step i is y0 + floor((2·i·rise + run) / (2·run)) steps:
  // i·rise/run rounded, halves away from the start. One division finds it for the
  // first step; each later step adds 2·rise to the remainder and carries.
  std::uint64_t offset = 0, remainder = 0;
  const std::uint64_t twiceRun = 2 * run, twiceRise = 2 * rise;
  if (run > 0 && first == 0) {
    remainder = run;
  } else if (run > 0) {
    const unsigned __int128 numerator =
        2 * static_cast<unsigned __int128>(first) * rise + static_cast<unsigned __int128>(run);
    offset = static_cast<std::uint64_t>(numerator / twiceRun);
    remainder = static_cast<std::uint64_t>(numerator % twiceRun);
  }
  auto& pixels = Console().screen.pixels;
  // A line whose two ends are on the screen has every pixel there: it steps
  // through the picture without a bounds check.
  if (x0 >= 0 && x1 <= majorLimit && y0 >= 0 && y0 <= minorLimit && y1 >= 0 && y1 <= minorLimit) {
    std::uint8_t* const picture = &pixels[0][0];
    auto draw = [colour](std::uint8_t* at) { *at = colour; };
    // The pixels are also noted, as offsets into the picture, when the caller keeps them.
    if (kept) kept->resize(run + 1);
    std::int32_t* note = kept ? kept->data() : nullptr;
    auto drawAndKeep = [colour, &note, picture](std::uint8_t* at) {
      *at = colour;
      *note++ = static_cast<std::int32_t>(at - picture);
    };
    if (steep && kept) {
      StepOnScreen<screenWidth>(picture + x0 * screenWidth + y0, run, minorStep, remainder,
                                twiceRise, twiceRun, drawAndKeep);
    } else if (steep) {
      StepOnScreen<screenWidth>(picture + x0 * screenWidth + y0, run, minorStep, remainder,
                                twiceRise, twiceRun, draw);
    } else if (kept) {
      StepOnScreen<1>(picture + y0 * screenWidth + x0, run, minorStep * screenWidth, remainder,
                      twiceRise, twiceRun, drawAndKeep);
    } else {
      StepOnScreen<1>(picture + y0 * screenWidth + x0, run, minorStep * screenWidth, remainder,
                      twiceRise, twiceRun, draw);
    }
    return;
  }
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t minor = y0 + minorStep * static_cast<std::int64_t>(offset);
    if (minor >= 0 && minor <= minorLimit) {
      const std::int64_t major = x0 + i;
      if (steep) {
        pixels[major][minor] = colour;
      } else {
        pixels[minor][major] = colour;
      }
    }
    remainder += twiceRise;
    if (remainder >= twiceRun && run > 0) {
      remainder -= twiceRun;
      ++offset;
    }
  }
}

// A line between two rounded pixel positions; ends too far off for whole-number
// stepping are first cut to a box around the screen.
void RasteriseLine(double x0, double y0, double x1, double y1, std::uint8_t colour) {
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

// The pixel of parametric angle t on an ellipse in pixel coordinates, as row ·
// screenWidth + column, or -1 off the screen.
std::int32_t EllipsePixel(double cx, double cy, double rx, double ry, double t) {
  const double column = RoundHalfToEven(cx + rx * std::cos(t));
  const double row = RoundHalfToEven(cy - ry * std::sin(t));
  if (column >= 0 && column < screenWidth && row >= 0 && row < screenHeight) {
    return static_cast<std::int32_t>(row) * screenWidth + static_cast<std::int32_t>(column);
  }
  return -1;
}

// The pixels of every sample of one ellipse, kept for the ellipses drawn again and
// again (the instrument's rings, whole on a full redraw and in short pieces on
// every update), so their sines and cosines are worked out once.
struct EllipseTable {
  double cx = 0, cy = 0, rx = 0, ry = 0;
  long samples = 0;
  std::vector<std::int32_t> samplePixels;  // per sample, as EllipsePixel gives it
  std::vector<std::int32_t> wholePixels;   // the distinct on-screen pixels of all samples
  unsigned long lastUse = 0;
};

constexpr long tabledSampleLimit = 1L << 14;  // larger ellipses are worked out each time
constexpr std::size_t ellipseTableCount = 8;

const EllipseTable& TableFor(double cx, double cy, double rx, double ry, long samples,
                             double step) {
  static EllipseTable tables[ellipseTableCount];
  static unsigned long uses = 0;
  EllipseTable* oldest = &tables[0];
  for (EllipseTable& table : tables) {
    if (table.samples == samples && table.cx == cx && table.cy == cy && table.rx == rx &&
        table.ry == ry) {
      table.lastUse = ++uses;
      return table;
    }
    if (table.lastUse < oldest->lastUse) oldest = &table;
  }
  EllipseTable& table = *oldest;
  table.cx = cx;
  table.cy = cy;
  table.rx = rx;
  table.ry = ry;
  table.samples = samples;
  table.lastUse = ++uses;
  table.samplePixels.resize(static_cast<std::size_t>(samples));
  for (long k = 0; k < samples; ++k) {
    table.samplePixels[static_cast<std::size_t>(k)] =
        EllipsePixel(cx, cy, rx, ry, static_cast<double>(k) * step);
  }
  // Neighbouring samples mostly share a pixel: those repeats go before the sort.
  table.wholePixels.clear();
  std::unique_copy(table.samplePixels.begin(), table.samplePixels.end(),
                   std::back_inserter(table.wholePixels));
  std::sort(table.wholePixels.begin(), table.wholePixels.end());
  table.wholePixels.erase(std::unique(table.wholePixels.begin(), table.wholePixels.end()),
                          table.wholePixels.end());
  if (!table.wholePixels.empty() && table.wholePixels.front() < 0) {
    table.wholePixels.erase(table.wholePixels.begin());
  }
  return table;
}

// The pixels of the lines drawn lately, kept by their end points in the coordinates
// in use: the updates of the instrument draw the same lines again and again (a
// figure erased where it was drawn, the frame, boxes and aircraft every second),
// and a line's pixels depend on nothing but its ends and the world window. Only
// lines with both ends on the screen are kept; a change of window forgets them all.
// A line is kept the second time it is drawn, so the lines of a full redraw, which
// turn with the heading and are seldom drawn again, cost no keeping.
struct KeptLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::uint32_t generation = 0;  // 0: empty
  bool kept = false;                 // false: the ends seen once, no pixels yet
  std::vector<std::int32_t> pixels;  // offsets into the picture, in drawing order
};

constexpr std::size_t keptLineCount = 256;
std::uint32_t keptLineGeneration = 1;

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

KeptLine& KeptLineSlot(const WorldWindow& window, double x1, double y1, double x2, double y2) {
  static KeptLine lines[keptLineCount];
  static WorldWindow keptFor;
  if (window.set != keptFor.set || window.xMin != keptFor.xMin || window.xMax != keptFor.xMax ||
      window.yMin != keptFor.yMin || window.yMax != keptFor.yMax) {
    keptFor = window;
    if (++keptLineGeneration == 0) {
      for (KeptLine& line : lines) line.generation = 0;
      keptLineGeneration = 1;
    }
  }
  std::uint64_t hash = Bits(x1) * 0x9E3779B97F4A7C15ULL;
  hash = (hash ^ (hash >> 29) ^ Bits(y1)) * 0xBF58476D1CE4E5B9ULL;
  hash = (hash ^ (hash >> 31) ^ Bits(x2)) * 0x94D049BB133111EBULL;
  hash = (hash ^ (hash >> 30) ^ Bits(y2)) * 0x9E3779B97F4A7C15ULL;
  return lines[(hash >> 40) % keptLineCount];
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
  w.xScale = (screenWidth - 1) / width;
  w.yScale = (screenHeight - 1) / height;
}

bool WorldToPixel(double x, double y, long& column, long& row) {
  double c = 0, r = 0;
  if (!MapPointRounded(Console().window, x, y, c, r)) return false;
  const double limit =
      std::min(pixelNumberLimit, static_cast<double>(std::numeric_limits<long>::max() / 2));
  if (std::fabs(c) > limit || std::fabs(r) > limit) return false;
  column = static_cast<long>(c);
  row = static_cast<long>(r);
  return true;
}

void DrawLine(double x1, double y1, double x2, double y2, int colour) {
  ConsoleState& console = Console();
  KeptLine& slot = KeptLineSlot(console.window, x1, y1, x2, y2);
  const bool seen = slot.generation == keptLineGeneration && slot.x1 == x1 && slot.y1 == y1 &&
                    slot.x2 == x2 && slot.y2 == y2;
  if (seen && slot.kept) {
    std::uint8_t* const picture = &console.screen.pixels[0][0];
    const std::uint8_t index = PaletteIndex(colour);
    for (const std::int32_t at : slot.pixels) picture[at] = index;
  } else {
    double column1 = 0, row1 = 0, column2 = 0, row2 = 0;
    if (!MapPointRounded(console.window, x1, y1, column1, row1) ||
        !MapPointRounded(console.window, x2, y2, column2, row2)) {
      return;
    }
    if (column1 >= 0 && column1 < screenWidth && row1 >= 0 && row1 < screenHeight &&
        column2 >= 0 && column2 < screenWidth && row2 >= 0 && row2 < screenHeight) {
      RasteriseWholeLine(static_cast<std::int64_t>(column1), static_cast<std::int64_t>(row1),
                         static_cast<std::int64_t>(column2), static_cast<std::int64_t>(row2),
                         PaletteIndex(colour), seen ? &slot.pixels : nullptr);
      slot.kept = seen;
      slot.x1 = x1;
      slot.y1 = y1;
      slot.x2 = x2;
      slot.y2 = y2;
      slot.generation = keptLineGeneration;
    } else {
      RasteriseLine(column1, row1, column2, row2, PaletteIndex(colour));
    }
  }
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
  const bool whole = sweep < sameAngleTolerance || sweep > twoPi - sameAngleTolerance;
  // The grid samples from the one nearest the start limit to the one nearest the
  // end limit (counted on past a full turn when the arc crosses east). The limits
  // themselves are not plotted: a point off the grid could fall beside the ring,
  // and the instrument mends its rings with short arcs many times a minute.
  const long firstSample = whole ? 0 : std::lround(start / step);
  const long lastSample = whole ? samples - 1 : std::lround((start + sweep) / step);
  std::uint8_t* pixels = &console.screen.pixels[0][0];
  if (samples > tabledSampleLimit) {
    for (long k = firstSample; k <= lastSample; ++k) {
      const std::int32_t pixel =
          EllipsePixel(cx, cy, rx, ry, static_cast<double>(k % samples) * step);
      if (pixel >= 0) pixels[pixel] = index;
    }
    return;
  }
  const EllipseTable& table = TableFor(cx, cy, rx, ry, samples, step);
  if (whole) {
    for (const std::int32_t pixel : table.wholePixels) pixels[pixel] = index;
    return;
  }
  // Sample k of the arc is sample k mod samples of the table, stepped without a division.
  const std::int32_t* const samplePixels = table.samplePixels.data();
  long sample = firstSample % samples;
  for (long k = firstSample; k <= lastSample; ++k) {
    const std::int32_t pixel = samplePixels[sample];
    if (pixel >= 0) pixels[pixel] = index;
    if (++sample == samples) sample = 0;
  }
}

void DrawCircle(double x, double y, double radius, int colour) {
  DrawCircle(x, y, radius, colour, 0, 0, defaultModeNineAspect);
}

void SetPixel(double x, double y, int colour) {
  ConsoleState& console = Console();
  double column = 0, row = 0;
  if (!MapPointRounded(console.window, x, y, column, row)) return;
  if (column >= 0 && column < screenWidth && row >= 0 && row < screenHeight) {
    console.screen.pixels[static_cast<int>(row)][static_cast<int>(column)] = PaletteIndex(colour);
  }
  console.lastX = x;
  console.lastY = y;
  TouchScreen();
}

namespace {

// The fill of FloodFill when its fill colour is its border colour: the same runs in
// the same order, with the colour of a pixel as its only mark.
void FillBoundedByFillColour(long seedColumn, long seedRow, std::uint8_t colour) {
  static std::vector<std::int32_t> pending;  // the first pixel of runs still to fill
  std::uint8_t* const picture = &Console().screen.pixels[0][0];
  pending.clear();
  pending.push_back(static_cast<std::int32_t>(seedRow * screenWidth + seedColumn));
  while (!pending.empty()) {
    const std::int32_t at = pending.back();
    pending.pop_back();
    if (picture[at] == colour) continue;
    const int row = at / screenWidth;
    std::uint8_t* const line = picture + row * screenWidth;
    int left = at - row * screenWidth, right = left;
    while (left > 0 && line[left - 1] != colour) --left;
    while (right < screenWidth - 1 && line[right + 1] != colour) ++right;
    std::memset(line + left, colour, static_cast<std::size_t>(right - left + 1));
    for (const int next : {row - 1, row + 1}) {
      if (next < 0 || next >= screenHeight) continue;
      const std::uint8_t* const neighbours = picture + next * screenWidth;
      bool inRun = false;
      for (int c = left; c <= right; ++c) {
        const bool o = neighbours[c] != colour;
        if (o && !inRun) pending.push_back(static_cast<std::int32_t>(next * screenWidth + c));
        inRun = o;
      }
    }
  }
}

}  // namespace

// Fills the 4-connected region of pixels not of the border colour around the seed,
// a run of a row at a time. A pixel already of the fill colour is filled through,
// so visited pixels are marked apart from their colour: in marks kept from fill to
// fill, where a pixel is marked when it holds the number of the present fill.
void FloodFill(double x, double y, int fillColour, int borderColour) {
  long seedColumn = 0, seedRow = 0;
  if (!WorldToPixel(x, y, seedColumn, seedRow) || !OnScreen(seedColumn, seedRow)) return;
  const std::uint8_t fill = PaletteIndex(fillColour);
  const std::uint8_t border = PaletteIndex(borderColour);
  auto& pixels = Console().screen.pixels;
  if (pixels[seedRow][seedColumn] == border) return;
  // When the fill colour is the border colour, a filled pixel is a border pixel and
  // so closed to the fill by its colour alone: such a fill needs no marks.
  if (fill == border) {
    FillBoundedByFillColour(seedColumn, seedRow, fill);
    TouchScreen();
    return;
  }

  static std::uint16_t marks[screenHeight][screenWidth];
  static std::uint16_t fillNumber = 0;
  static std::vector<std::int32_t> pending;  // the first pixel of runs still to fill
  // A seed inside the region the last fill filled, in the same colours with nothing
  // drawn since, finds the same region (only border pixels bound it, and the fill
  // set none) already of the fill colour: the fill would change no pixel.
  ConsoleState& console = Console();
  if (console.touches == console.lastFillTouches && console.lastFillColour == fill &&
      console.lastBorderColour == border && marks[seedRow][seedColumn] == fillNumber) {
    TouchScreen();
    console.lastFillTouches = console.touches;
    return;
  }
  if (++fillNumber == 0) {
    std::memset(marks, 0, sizeof marks);
    fillNumber = 1;
  }
  auto open = [&](int column, int row) {
    return marks[row][column] != fillNumber && pixels[row][column] != border;
  };
  pending.clear();
  pending.push_back(static_cast<std::int32_t>(seedRow * screenWidth + seedColumn));
  while (!pending.empty()) {
    const std::int32_t at = pending.back();
    pending.pop_back();
    const int row = at / screenWidth, column = at % screenWidth;
    if (!open(column, row)) continue;
    int left = column, right = column;
    while (left > 0 && open(left - 1, row)) --left;
    while (right < screenWidth - 1 && open(right + 1, row)) ++right;
    std::fill(&marks[row][left], &marks[row][right] + 1, fillNumber);
    std::memset(&pixels[row][left], fill, static_cast<std::size_t>(right - left + 1));
    for (const int next : {row - 1, row + 1}) {
      if (next < 0 || next >= screenHeight) continue;
      bool inRun = false;
      for (int c = left; c <= right; ++c) {
        const bool o = open(c, next);
        if (o && !inRun) pending.push_back(static_cast<std::int32_t>(next * screenWidth + c));
        inRun = o;
      }
    }
  }
  TouchScreen();
  console.lastFillTouches = console.touches;
  console.lastFillColour = fill;
  console.lastBorderColour = border;
}

int PixelAt(int column, int row) {
  if (!OnScreen(column, row)) return -1;
  return Console().screen.pixels[row][column];
}

namespace {

KeptWorldWindow KeptWindowOf(const WorldWindow& w) { return {w.set, {w.xMin, w.xMax, w.yMin, w.yMax}}; }

bool IsWindow(const KeptWorldWindow& kept, const WorldWindow& w) {
  return kept.set == w.set && kept.bounds[0] == w.xMin && kept.bounds[1] == w.xMax &&
         kept.bounds[2] == w.yMin && kept.bounds[3] == w.yMax;
}

}  // namespace

void ClearScreenToBackground(ScreenBackground& background, void (*drawBackground)()) {
  ConsoleState& console = Console();
  const WorldWindow& w = console.window;
  std::uint8_t* const picture = &console.screen.pixels[0][0];
  const bool same = background.kept && background.drawnBy == drawBackground &&
                    background.mode == console.mode && IsWindow(background.window, w);
  if (same) {
    // The cleared screen, then the background's lit pixels put back.
    if (background.wholePicture.empty()) {
      ClearScreen();
      for (std::size_t k = 0; k < background.litPixels.size(); ++k) {
        picture[background.litPixels[k]] = background.litColours[k];
      }
    } else {
      std::memcpy(picture, background.wholePicture.data(), background.wholePicture.size());
      ClearScreenButPicture();
    }
    console.lastX = background.lastX;
    console.lastY = background.lastY;
    return;
  }
  ClearScreen();
  drawBackground();
  background.drawnBy = drawBackground;
  background.mode = console.mode;
  background.window = KeptWindowOf(w);
  background.lastX = console.lastX;
  background.lastY = console.lastY;
  background.litPixels.clear();
  background.litColours.clear();
  background.wholePicture.clear();
  constexpr std::int32_t pixelCount = screenWidth * screenHeight;
  for (std::int32_t at = 0; at < pixelCount; ++at) {
    if (picture[at] == 0) continue;
    background.litPixels.push_back(at);
    background.litColours.push_back(picture[at]);
  }
  if (background.litPixels.size() > static_cast<std::size_t>(pixelCount / 8)) {
    background.wholePicture.assign(picture, picture + pixelCount);
  }
  background.kept = true;
}

void DrawKept(KeptDrawing& kept, const std::function<void()>& draw) {
  ConsoleState& console = Console();
  const WorldWindow& w = console.window;
  std::uint8_t* const picture = &console.screen.pixels[0][0];
  constexpr std::size_t pixelCount = screenWidth * screenHeight;
  const bool same = kept.kept && IsWindow(kept.window, w);
  if (!same) {
    // Drawn once over a black picture, the drawing's lit pixels are what it stores
    // (its stores only ever set a colour, so over any picture the last one wins).
    static std::vector<std::uint8_t> under(pixelCount);
    std::memcpy(under.data(), picture, pixelCount);
    std::memset(picture, 0, pixelCount);
    draw();
    kept.stores.clear();
    for (std::size_t at = 0; at < pixelCount; at += 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, picture + at, sizeof eight);
      if (eight == 0) continue;
      for (std::size_t k = at; k < at + 8; ++k) {
        if (picture[k] != 0) kept.stores.push_back(static_cast<std::uint32_t>(k << 4 | picture[k]));
      }
    }
    std::memcpy(picture, under.data(), pixelCount);
    kept.lastX = console.lastX;
    kept.lastY = console.lastY;
    kept.window = KeptWindowOf(w);
    kept.kept = true;
  }
  for (const std::uint32_t store : kept.stores) picture[store >> 4] = static_cast<std::uint8_t>(store & 15);
  console.lastX = kept.lastX;
  console.lastY = kept.lastY;
  TouchScreen();
}
