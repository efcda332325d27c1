/*
 * Draws brush footprints as 8-bit coverage into the work plane, and scratch marks into the mask
 * plane; plane rows are counted from the top as maxY() - y. Segments walk the fixed-point line
 * engine, and each point passes gate(): a contour stop plus a step counter that keeps every
 * Step-th point. The kept points then get stamped, sprayed or bristled according to Style. Dabs,
 * rectangles and ellipses draw nested rings whose coverage comes from FalloffProfile. bind must
 * come before any drawing, and beginStroke must run at each stroke start, because it resets the
 * step counter, the bristle table, the footprint shape and the colour. The lookup tables for soft
 * lines survive across segments and are rebuilt only when their keys change.
 */
#include "paint/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "base/fixed.h"
#include "paint/falloff.h"
#include "platform/ipl/ipl.h"

namespace q24 {

namespace {

// Largest x >= 0 with x * x <= s, for s >= 0.
int64_t isqrt(int64_t s) {
  // The double square root can be off by one for large s, so the two loops correct the estimate in
  // either direction. For example, s = 24 gives 4, because 16 <= 24 < 25.
  int64_t x = static_cast<int64_t>(std::sqrt(static_cast<double>(s)));
  while (x * x > s) --x;
  while ((x + 1) * (x + 1) <= s) ++x;
  return x;
}

// The smallest disc radius n whose disc holds an offset of squared length
// d2: the discs of the rasteriser hold dx^2 + dy^2 <= n^2 + n.
int discRadiusFor(int64_t d2) {
  const int64_t n = isqrt(d2);
  // For example, d2 = 5 (offset 1, 2) gives isqrt 2, and 2*2 + 2 = 6 >= 5, so the radius is 2. d2
  // = 7 gives 6 < 7, so the radius is 3.
  return static_cast<int>(n * n + n >= d2 ? n : n + 1);
}

// Largest |dx| on the row dy of a disc of radius n; -1 when the disc misses the row.
int64_t discHalfWidth(int64_t n, int64_t dy) {
  // For example, n = 2 and dy = 1 give s = 5, so the half-width is 2. Rows beyond the disc give a
  // negative s.
  const int64_t s = n * n + n - dy * dy;
  return s < 0 ? -1 : isqrt(s);
}

// Clamps the half-open span [x0, x1) to the row [0, width) and writes nothing when the clamped
// span is empty. The 64-bit ends let a centre plus a radius pass in without overflow.
void fillSpan(uint8_t* row, int64_t x0, int64_t x1, int width, uint8_t value) {
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, width);
  if (x0 < x1) std::memset(row + x0, value, static_cast<size_t>(x1 - x0));
}

}  // namespace

// Keeps the pointers as given. Every drawing routine dereferences them, so this must run before
// any of them.
void ShapeRasterizer::bind(mgl::Context* workMask, mgl::Context* mask, const BrushSettings* brush,
                           const BrushTypeSettings* types, Random* random) {
  work_ = workMask;
  mask_ = mask;
  brush_ = brush;
  types_ = types;
  random_ = random;
}

void ShapeRasterizer::setContourClip(const Plane8* contour, bool* contourHit) {
  contour_ = contour;
  contourHit_ = contourHit;
}

void ShapeRasterizer::beginStroke() {
  // Starting above Step makes the first point of a stroke pass gate(). After a pass the counter
  // restarts at 2, so with Step = 3 the points pass as 1st, 4th, 7th, and so on. With Step of 0 or
  // 1, every point passes.
  stepCounter_ = brush().Step + 1;
  bristleCount_ = 0;
  circular_ = brush().CircularFootprint != 0;
  setColour(255);
}

// Once the shared hit flag is set, every later point stops until segment() clears it. Points
// outside the contour plane neither set the flag nor stop.
bool ShapeRasterizer::contourStop(int x, int row) {
  if (contour_ == nullptr || contourHit_ == nullptr) return false;
  if (*contourHit_) return true;
  if (!contour_->contains(x, row)) return false;
  if (*contour_->at(x, row) != 0) *contourHit_ = true;
  return *contourHit_;
}

bool ShapeRasterizer::gate(int x, int row) {
  // A contour-stopped point returns before the counter moves, so it does not use up a step.
  if (contourStop(x, row)) return false;
  if (stepCounter_ <= brush().Step) {
    ++stepCounter_;
    return false;
  }
  stepCounter_ = 2;
  return true;
}

// fillRect takes exclusive right and bottom ends, so the square has side 2 * radius + 1, the same
// extent as the disc.
void ShapeRasterizer::stamp(mgl::Context& dc, int x, int row, int radius, bool disc) {
  if (disc)
    dc.fillEllipseCoord(x, row, radius, radius);
  else
    dc.fillRect(x - radius, row - radius, x + radius + 1, row + radius + 1);
}

template <typename Fn>
void ShapeRasterizer::walk(int x1, int r1, int x2, int r2, Fn&& fn) {
  mgl::lineEngine(mgl::toFixed(x1), mgl::toFixed(r1), mgl::toFixed(x2), mgl::toFixed(r2),
                  [&fn](int x, int row) { fn(x, row); });
}

void ShapeRasterizer::stampedLine(mgl::Context& dc, int x1, int r1, int x2, int r2, int radius,
                                  bool disc) {
  walk(x1, r1, x2, r2, [&](int x, int row) { stamp(dc, x, row, radius, disc); });
}

// u and v come from random_->mod(D), and shifting them by h = D / 2 centres the offsets on the
// point. For example, D = 5 gives h = 2. With circular_ set, draws repeat until the offset lies
// within radius h.
std::pair<int, int> ShapeRasterizer::sample(int D) {
  D = std::max(D, 0);
  const int h = D / 2;
  int u = 0, v = 0;
  do {
    u = random_->mod(D);
    v = random_->mod(D);
  } while (circular_ && (u - h) * (u - h) + (v - h) * (v - h) > h * h);
  return {u - h, v - h};
}

void ShapeRasterizer::varyIntensity(int v) {
  // A v of zero or less leaves the current colour unchanged.
  if (v > 0) setColour(255 - random_->mod(v));
}

// --- line segments ------------------------------------------------------------------------

void ShapeRasterizer::segment(int x1, int y1, int x2, int y2) {
  // Each segment starts with the contour flag cleared, so a stop applies only within the segment
  // that hit it.
  if (contourHit_) *contourHit_ = false;
  const BrushSettings& b = brush();
  const int r1 = maxY() - y1, r2 = maxY() - y2;
  // The prefill runs before the pattern so the pattern draws over a base of coverage 1 under the
  // footprint.
  const bool prefill = b.Invert && !b.Blur;
  switch (b.Style) {
    case 1:
      softSegment(x1, r1, x2, r2);
      break;
    case 2:
      hardSegment(x1, r1, x2, r2);
      break;
    case 3:
      if (prefill) invertPrefill(x1, r1, x2, r2, b.Size);
      pointCount_ = b.PointNumber;
      sprayPasses(x1, r1, x2, r2, b.Size);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      if (prefill) invertPrefill(x1, r1, x2, r2, b.Size);
      dotRadius_ = b.Thickness / 2;
      pointCount_ = b.PointNumber;
      sampleDiameter_ = b.Size;
      // Bristles are made only once per stroke, since beginStroke resets bristleCount_. The comb
      // uses the first segment's y values, not its rows.
      if (b.Style == 5 && bristleCount_ == 0) makeBristles(b.PointNumber, b.Size);
      if (b.Style == 6 && bristleCount_ == 0) makeComb(x1, y1, x2, y2);
      // A single point of Style 6 stamps the comb bristles through the shared Style 5 case.
      walk(x1, r1, x2, r2, [&](int x, int row) {
        if (gate(x, row)) patternPoint(b.Style, x, row);
      });
      break;
    default:
      break;
  }
}

void ShapeRasterizer::hardSegment(int x1, int r1, int x2, int r2) {
  // The radius is Size / 2, so an even Size such as 6 stamps radius 3, which has extent 7.
  dotRadius_ = brush().Size / 2;
  walk(x1, r1, x2, r2, [&](int x, int row) {
    if (gate(x, row)) stamp(*work_, x, row, dotRadius_, circular_);
  });
}

// The one-point footprint from ringOf_ and lut_: a disc or a square, so
// the covered part of each row is one span.
void ShapeRasterizer::makeStamp(int R) {
  // Rows with no covered pixel keep the span {0, 0}, so the single-dab copy skips them.
  const int side = 2 * R + 1;
  stampValues_.assign(static_cast<size_t>(side) * side, 0);
  stampSpans_.assign(static_cast<size_t>(side), {0, 0});
  for (int dy = 0; dy < side; ++dy) {
    const uint16_t* ring = &ringOf_[static_cast<size_t>(dy) * side];
    uint8_t* value = &stampValues_[static_cast<size_t>(dy) * side];
    int first = side, last = -1;
    for (int dx = 0; dx < side; ++dx)
      if (ring[dx] <= R) {
        value[dx] = lut_[ring[dx]];
        first = std::min(first, dx);
        last = dx;
      }
    if (last >= 0) stampSpans_[dy] = {first, last + 1};
  }
  stampValid_ = true;
}

// The soft line is R + 1 rings, each a walk of the whole segment with
// stamps of one radius, outer rings first. Every ring sees the same gated
// points (the step counter is reset for each), so the last ring covering a
// pixel is the smallest radius reaching it from any of those points: one
// pass over the pixels gives the same coverage.
void ShapeRasterizer::softSegment(int x1, int r1, int x2, int r2) {
  const BrushSettings& b = brush();
  // R is at least 1, so Size 0 or 1 still draws a footprint of side 3.
  const int R = std::max(1, roundEven(b.Size / 2.0));
  // lut[n]: the coverage a pixel whose nearest ring is n ends with; rings
  // inside the first one above full are not drawn, so they keep its value.
  // The table lasts while the profile does, which is most of a stroke.
  const std::array<int, 4> key{R, b.FallFact, types_->Br1_ArithType, types_->Br1_Multiply};
  // A change of radius or falloff parameters rebuilds the table and also invalidates the cached
  // stamp.
  if (key != lutKey_) {
    std::vector<uint8_t> value(static_cast<size_t>(R) + 1, 0);
    int lastRing = 0;  // the loop stops after the first ring above full
    // For example, with R = 4 and raw first above 255 at ring 2, lut[0..2] all take value[2],
    // while lut[3] and lut[4] keep their own values. If no ring is above full, lastRing stays 0
    // and every ring keeps its own value.
    for (int n = R; n >= 0; --n) {
      const FalloffValue f =
          FalloffProfile(R, n, b.FallFact, types_->Br1_ArithType, types_->Br1_Multiply);
      value[n] = static_cast<uint8_t>(f.coverage);
      if (f.raw > 255) {
        lastRing = n;
        break;
      }
    }
    lut_.resize(static_cast<size_t>(R) + 1);
    for (int n = 0; n <= R; ++n) lut_[n] = value[std::max(n, lastRing)];
    lutKey_ = key;
    stampValid_ = false;
  }
  std::vector<std::pair<int, int>>& points = points_;
  points.clear();
  // The points are gathered first so the step counter advances exactly as one stamped walk would
  // advance it.
  walk(x1, r1, x2, r2, [&](int x, int row) {
    if (gate(x, row)) points.emplace_back(x, row);
  });
  if (points.empty()) return;

  const int side = 2 * R + 1;
  // R + 1 is larger than any drawn ring, so it marks pixels no point reaches.
  const uint16_t uncovered = static_cast<uint16_t>(R + 1);
  // The footprint's ring table depends only on R and the footprint shape,
  // which stay the same for most of a stroke.
  if (ringRadius_ != R || ringCircular_ != circular_) {
    ringOf_.assign(static_cast<size_t>(side) * side, uncovered);
    for (int dy = -R; dy <= R; ++dy)
      for (int dx = -R; dx <= R; ++dx) {
        // A circular footprint uses the disc rule of the rasteriser, and a square one uses the
        // larger offset. Offset (1, 2) is ring 2 either way, while (2, 2) is ring 3 as a disc and
        // ring 2 as a square.
        const int n = circular_ ? discRadiusFor(int64_t{dx} * dx + int64_t{dy} * dy)
                                : std::max(std::abs(dx), std::abs(dy));
        if (n <= R)
          ringOf_[static_cast<size_t>(dy + R) * side + (dx + R)] = static_cast<uint16_t>(n);
      }
    ringRadius_ = R;
    ringCircular_ = circular_;
    stampValid_ = false;
  }

  // With one point, the nearest ring of each pixel is just its ring in the stamp, so a copy gives
  // the same result as the merge below.
  if (points.size() == 1) {
    // One dab: the footprint is a fixed stamp, copied row by row.
    if (!stampValid_) makeStamp(R);
    const auto [px, prow] = points[0];
    const int width = work_->width();
    const int y0 = std::max(prow - R, 0), y1 = std::min(prow + R, work_->height() - 1);
    for (int y = y0; y <= y1; ++y) {
      const int dy = y - prow + R;
      const auto [s0, s1] = stampSpans_[dy];
      // The stamp span is shifted to plane columns and clamped. The copy source starts at column
      // xa - px + R of the stamp row.
      const int xa = std::max(px - R + s0, 0), xb = std::min(px - R + s1, width);
      if (xa >= xb) continue;
      std::memcpy(work_->bits() + static_cast<ptrdiff_t>(y) * work_->bytesPerRow() + xa,
                  &stampValues_[static_cast<size_t>(dy) * side + (xa - px + R)],
                  static_cast<size_t>(xb - xa));
    }
    return;
  }

  // The bounding box of the points is grown by R and clamped to the plane, and it limits the
  // nearest-ring buffer.
  int left = points[0].first, right = left, top = points[0].second, bottom = top;
  for (const auto& [x, row] : points) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, row);
    bottom = std::max(bottom, row);
  }
  left = std::max(left - R, 0);
  top = std::max(top - R, 0);
  right = std::min(right + R, work_->width() - 1);
  bottom = std::min(bottom + R, work_->height() - 1);
  // The box is empty only when every point lies more than R outside the plane.
  if (left > right || top > bottom) return;
  const int w = right - left + 1, h = bottom - top + 1;
  nearest_.assign(static_cast<size_t>(w) * h, uncovered);
  for (const auto& [px, prow] : points) {
    const int y0 = std::max(prow - R, top), y1 = std::min(prow + R, bottom);
    const int xa = std::max(px - R, left), xb = std::min(px + R, right);
    if (xa > xb) continue;
    for (int y = y0; y <= y1; ++y) {
      const uint16_t* ring = &ringOf_[static_cast<size_t>(y - prow + R) * side + (xa - px + R)];
      uint16_t* near = &nearest_[static_cast<size_t>(y - top) * w + (xa - left)];
      // Merging keeps the smallest ring any point reaches, which is the coverage the
      // outer-to-inner ring walks would leave.
      for (int i = 0, n = xb - xa + 1; i < n; ++i) near[i] = std::min(near[i], ring[i]);
    }
  }
  // Covered pixels are overwritten with the table value, and pixels outside every footprint keep
  // what the plane held.
  for (int y = top; y <= bottom; ++y) {
    uint8_t* out = work_->bits() + static_cast<ptrdiff_t>(y) * work_->bytesPerRow() + left;
    const uint16_t* near = &nearest_[static_cast<size_t>(y - top) * w];
    for (int i = 0; i < w; ++i)
      if (near[i] <= R) out[i] = lut_[near[i]];
  }
}

void ShapeRasterizer::invertPrefill(int x1, int r1, int x2, int r2, int diameter) {
  // The counter is saved and restored so the pattern pass after the prefill gates the same points.
  const int saved = stepCounter_;
  setColour(1);
  walk(x1, r1, x2, r2, [&](int x, int row) {
    if (gate(x, row)) stamp(*work_, x, row, diameter / 2, circular_);
  });
  setColour(255);
  stepCounter_ = saved;
}

void ShapeRasterizer::sprayPasses(int x1, int r1, int x2, int r2, int firstDiameter) {
  const BrushSettings& b = brush();
  dotRadius_ = b.Thickness / 2;
  const int saved = stepCounter_;
  // A densityStep of at least 1 guarantees the loop ends.
  const int densityStep = std::max(b.DensityStep, 1);
  // For example, Size = 10 and DensityStep = 3 give d = 10, 7, 4, 1, so there are four passes.
  // Their diameters are firstDiameter down to firstDiameter - 3.
  for (int D = firstDiameter, d = b.Size; d > 0; --D, d -= densityStep) {
    // Each pass restarts the counter, so every pass sprays around the same gated points.
    stepCounter_ = saved;
    sampleDiameter_ = D;
    walk(x1, r1, x2, r2, [&](int x, int row) {
      if (gate(x, row)) patternPoint(3, x, row);
    });
  }
}

void ShapeRasterizer::patternPoint(int style, int x, int row) {
  const BrushSettings& b = brush();
  switch (style) {
    case 3:
      for (int i = 0; i < pointCount_; ++i) {
        varyIntensity(b.VaryIntensity);
        const auto [a, c] = sample(sampleDiameter_);
        stamp(*work_, x + a, row + c, dotRadius_, true);
      }
      break;
    case 4:
      for (int i = 0; i < pointCount_; ++i) {
        varyIntensity(b.VaryIntensity);
        const auto [a, c] = sample(sampleDiameter_);
        // Style 4 draws a line through the point, from the offset to its mirror.
        stampedLine(*work_, x + a, row + c, x - a, row - c, dotRadius_, true);
      }
      break;
    case 7:
      for (int i = 0; i < pointCount_; ++i) {
        varyIntensity(b.VaryIntensity);
        const auto [a, c] = sample(sampleDiameter_);
        const auto [e, f] = sample(sampleDiameter_);
        stampedLine(*work_, x + a, row + c, x + e, row + f, dotRadius_, true);
      }
      break;
    case 5:
    case 6: {
      // Bristles draw with their own stored coverage only when intensity varies or falloff is on.
      // Otherwise they use the current colour.
      const bool own = b.VaryIntensity > 0 || b.FallFact > 0;
      for (int i = 0; i < bristleCount_; ++i) {
        if (own) setColour(bristles_[i].coverage);
        stamp(*work_, x + bristles_[i].dx, row + bristles_[i].dy, dotRadius_, true);
      }
      break;
    }
    default:
      break;
  }
}

void ShapeRasterizer::makeBristles(int count, int diameter) {
  const int vary = brush().VaryIntensity;
  // The count is capped at the table size, and the loop adds only the bristles the table lacks.
  while (bristleCount_ < std::min(count, BristleTableSize)) {
    const auto [a, c] = sample(diameter);
    const int coverage = vary > 0 ? 255 - random_->mod(vary) : 255;
    bristles_[bristleCount_++] = {a, c, coverage};
  }
}

// The comb lies across the first segment: pairs of bristles every Spacing +
// Thickness points outward from the centre along the perpendicular, each
// pair FallFact % weaker than the one before.
void ShapeRasterizer::makeComb(int x1, int y1, int x2, int y2) {
  const BrushSettings& b = brush();
  // q is the falloff weight of the next pair. It starts at 1 and loses the fraction FallFactor at
  // each pair.
  double q = 1.0;
  const int target = b.Spacing + b.Thickness;
  // counter starts at target, so the first point the walk reports takes a pair.
  int counter = target, walked = 0;
  const int reach = b.Size / 2;
  int h = std::abs(y1 - y2);
  int l = y1 < y2 ? x2 - x1 : x1 - x2;
  if (std::abs(h) < b.Size && std::abs(l) < b.Size) {
    // Lengthened so that the walk has Size div 2 points. Any common factor
    // gives the same first points, so it is kept within the line engine's
    // coordinate range.
    const int longest = std::max(std::abs(h), std::abs(l));
    // The factor is at most Size, and it is at most 30000 / longest whenever longest is no more
    // than 30000. For example, h = 3, l = 1 and Size = 20 give factor 20, which makes the ends 60
    // and 20.
    const int factor = longest == 0 ? 1 : std::min(b.Size, std::max(1, 30000 / longest));
    h *= factor;
    l *= factor;
  }
  auto coverage = [&] {
    if (b.VaryIntensity > 0) return 255 - random_->mod(b.VaryIntensity);
    if (b.FallFact > 0) return std::clamp(roundEven(q * 255), 0, 255);
    return 255;
  };
  walk(0, 0, h, l, [&](int a, int c) {
    // Only the first Size / 2 points of the walk can place bristles. Later points just count.
    if (walked < reach) {
      if (counter < target) {
        ++counter;
      } else {
        // A pair is added only when both slots are free, but counter and q still advance.
        if (bristleCount_ + 2 <= BristleTableSize) {
          const int first = coverage();
          bristles_[bristleCount_++] = {a, c, first};
          const int second = coverage();
          bristles_[bristleCount_++] = {-a, -c, second};
        }
        counter = 1;
        q -= q * b.FallFactor;
      }
    }
    ++walked;
  });
}

// --- dabs and circles ------------------------------------------------------------------------

void ShapeRasterizer::radialRings(int cx, int row, int first, const std::vector<uint8_t>& values) {
  // values[k] is the coverage of the disc of radius first + k. Radii below zero are skipped.
  if (values.empty()) return;
  const int64_t outer = int64_t{first} + static_cast<int64_t>(values.size()) - 1;
  if (outer < 0) return;
  const int64_t inner = std::max<int64_t>(first, 0);
  const int width = work_->width(), height = work_->height();
  const int64_t y0 = std::max<int64_t>(row - outer, 0),
                y1 = std::min<int64_t>(row + outer, height - 1);
  for (int64_t y = y0; y <= y1; ++y) {
    uint8_t* out = work_->bits() + static_cast<ptrdiff_t>(y) * work_->bytesPerRow();
    const int64_t dy = y - row;
    // Going outward, radius n adds the pixels between the half-widths of
    // n - 1 and n; the innermost drawn radius covers its whole span.
    int64_t covered = -1;
    for (int64_t n = inner; n <= outer; ++n) {
      const int64_t half = discHalfWidth(n, dy);
      // Radii that add no pixel on this row are skipped. This includes a half-width of -1, where
      // the disc misses the row.
      if (half <= covered) continue;
      const uint8_t v = values[static_cast<size_t>(n - first)];
      if (covered < 0) {
        // For example, with dy = 0 and first = 1, radius 1 fills cx - 1..cx + 1. Radius 2 then
        // adds cx - 2 and cx + 2, because isqrt(6) = 2.
        fillSpan(out, cx - half, cx + half + 1, width, v);
      } else {
        fillSpan(out, cx - half, cx - covered, width, v);
        fillSpan(out, cx + covered + 1, cx + half + 1, width, v);
      }
      covered = half;
    }
  }
}

// Rings i from round(r + Size/2) down to c0 + 1 as discs of radius i + 1,
// then the disc of radius c0 + 1 at full coverage.
void ShapeRasterizer::softDab(int cx, int row, int r) {
  const BrushSettings& b = brush();
  // A Size of 1 takes the falloff over the dab radius itself and draws from the centre.
  const double R = b.Size == 1 ? r : b.Size;
  const int c0 = b.Size == 1 ? 0 : roundEven(r - b.Size / 2.0);
  const int top = roundEven(r + b.Size / 2.0);
  // For example, r = 10 and Size = 6 give c0 = 7 and top = 13. Radius 8 is then at 255, and radii
  // 9 to 14 take falloff steps 1 to 6.
  std::vector<uint8_t> values(static_cast<size_t>(std::max(top - c0, 0)) + 1, 255);
  for (int k = 1; k < static_cast<int>(values.size()); ++k)
    values[k] = static_cast<uint8_t>(
        FalloffProfile(R, k, b.FallFact, types_->Br1_ArithType, types_->Br1_Multiply).coverage);
  radialRings(cx, row, c0 + 1, values);
}

// Rings k from Size down to 1 as discs of radius f + k, then the disc of
// radius f cleared.
void ShapeRasterizer::softRing(int cx, int row, int r) {
  const BrushSettings& b = brush();
  const double e = std::max(1.0, b.Size / 2.0);
  // For example, Size = 4 and r = 10 give e = 2 and f = 9. Radius 9 is cleared, and radii 10 to 13
  // take the profile at -1, 0, 1 and 2.
  const int f = roundEven(r - e) + 1;
  // A Size of 0 or less leaves only the cleared disc.
  std::vector<uint8_t> values(static_cast<size_t>(std::max(b.Size, 0)) + 1, 0);
  for (int k = 1; k < static_cast<int>(values.size()); ++k)
    values[k] = static_cast<uint8_t>(
        FalloffProfile(e, k - e, b.FallFact, types_->Br1_ArithType, types_->Br1_Multiply).coverage);
  radialRings(cx, row, f, values);
}

void ShapeRasterizer::dab(int cx, int cy, int r, bool outline) {
  const BrushSettings& b = brush();
  // Dabs are always discs, whatever the footprint setting. The setting is restored at the end.
  circular_ = true;
  const int row = maxY() - cy;
  // G is the spray diameter, and inner is the radius of the hole that an outline clears.
  const int G = b.Size + 2 * r;
  const int inner = r - b.Size / 2;
  const bool prefill = b.Invert && !b.Blur;
  switch (b.Style) {
    case 1:
      if (contourStop(cx, row)) break;
      if (outline)
        softRing(cx, row, r);
      else
        softDab(cx, row, r);
      break;
    case 2:
    case 6:
      if (contourStop(cx, row)) break;
      // The radius r + Size - Size / 2 rounds half the Size up. For example, Size = 5 and r = 10
      // give 13, and an outline then clears radius 8.
      stamp(*work_, cx, row, r + b.Size - b.Size / 2, true);
      if (outline) {
        setColour(0);
        stamp(*work_, cx, row, inner, true);
        setColour(255);
      }
      break;
    case 3:
    case 4:
    case 5:
    case 7:
      if (prefill) invertPrefill(cx, row, cx, row, G);
      dotRadius_ = b.Thickness / 2;
      if (b.Style == 3) {
        // The point count grows with the dab radius relative to half the Size.
        pointCount_ = r * b.PointNumber / (b.Size / 2 + 1);
        sprayPasses(cx, row, cx, row, G);
      } else {
        pointCount_ = 2 * b.PointNumber;
        sampleDiameter_ = G;
        // Bristles for a dab are made once per stroke, spread over twice the dab radius.
        if (b.Style == 5 && bristleCount_ == 0) makeBristles(2 * b.PointNumber, 2 * r);
        if (gate(cx, row)) patternPoint(b.Style, cx, row);
      }
      if (outline) {
        setColour(0);
        stamp(*work_, cx, row, inner, true);
        setColour(255);
      }
      break;
    default:
      break;
  }
  circular_ = b.CircularFootprint != 0;
}

// --- rectangles and ellipses -------------------------------------------------------------------

void ShapeRasterizer::nestedShapes(const PlaneRect& base,
                                   const std::vector<std::pair<int, int>>& rings, bool ellipse) {
  // Inclusive bounds of the base expanded by k.
  auto grown = [&](int k) {
    // Bounds are inclusive, and a negative k shrinks the base.
    return PlaneRect{base.top - k, base.bottom + k, base.left - k, base.right + k};
  };
  auto valid = [](const PlaneRect& r) { return r.top <= r.bottom && r.left <= r.right; };
  // Rings run from outermost to innermost, so each inner one overwrites the middle of the one
  // before.
  for (size_t i = 0; i < rings.size(); ++i) {
    const PlaneRect outer = grown(rings[i].first);
    if (!valid(outer)) continue;
    setColour(rings[i].second);
    if (ellipse) {
      work_->fillEllipse(mgl::Rect{outer.left, outer.top, outer.right + 1, outer.bottom + 1});
      continue;
    }
    // Each rectangle is overdrawn by the next one inside it, so only the
    // frame between them is drawn.
    const PlaneRect in = i + 1 < rings.size() ? grown(rings[i + 1].first) : PlaneRect{1, 0, 1, 0};
    // An inner rectangle that is empty or not inside the outer one cannot be framed, so the whole
    // outer one is filled.
    if (!valid(in) || in.left < outer.left || in.right > outer.right || in.top < outer.top ||
        in.bottom > outer.bottom) {
      work_->fillRect(outer.left, outer.top, outer.right + 1, outer.bottom + 1);
      continue;
    }
    // These are the band above, the band below, and the left and right strips between them. Right
    // and bottom ends are exclusive.
    work_->fillRect(outer.left, outer.top, outer.right + 1, in.top);
    work_->fillRect(outer.left, in.bottom + 1, outer.right + 1, outer.bottom + 1);
    work_->fillRect(outer.left, in.top, in.left, in.bottom + 1);
    work_->fillRect(in.right + 1, in.top, outer.right + 1, in.bottom + 1);
  }
  setColour(255);
}

namespace {

// The soft filled shape: the base inset by max(r, 1), rings i from
// round(r + Size/2) down to c0 + 1 expanded by i + 1, then c0 + 1 at full.
std::vector<std::pair<int, int>> softFilledRings(const BrushSettings& b, const BrushTypeSettings& t,
                                                 int r) {
  const double R = b.Size == 1 ? r : b.Size;
  const int c0 = b.Size == 1 ? 0 : roundEven(r - b.Size / 2.0);
  std::vector<std::pair<int, int>> rings;
  for (int i = roundEven(r + b.Size / 2.0); i >= c0 + 1; --i)
    rings.emplace_back(
        i + 1, FalloffProfile(R, i - c0, b.FallFact, t.Br1_ArithType, t.Br1_Multiply).coverage);
  rings.emplace_back(c0 + 1, 255);
  return rings;
}

// The soft outline: rings k from Size down to 1 expanded by k + 1, then the
// base expanded by 1 cleared.
std::vector<std::pair<int, int>> softOutlineRings(const BrushSettings& b,
                                                  const BrushTypeSettings& t) {
  const double e = std::max(1.0, b.Size / 2.0);
  std::vector<std::pair<int, int>> rings;
  for (int k = b.Size; k >= 1; --k)
    rings.emplace_back(
        k + 1, FalloffProfile(e, k - e, b.FallFact, t.Br1_ArithType, t.Br1_Multiply).coverage);
  rings.emplace_back(1, 0);
  return rings;
}

PlaneRect inset(const PlaneRect& r, int k) {
  return {r.top + k, r.bottom - k, r.left + k, r.right - k};
}

}  // namespace

// Gives how far a shape's drawing can reach outside its given bounds, which is Size / 2 unless a
// soft inset-and-grow goes further.
int ShapeRasterizer::shapeReach(int shapeKind, int r) const {
  const BrushSettings& b = brush();
  const int half = b.Size / 2;
  if (b.Style != 1) return half;
  switch (shapeKind) {
    case 3:
    case 4:
      // softFilledRings: the base inset by max(r, 1), the outermost ring grown by round(r + Size/2) + 1.
      return std::max(half, roundEven(r + b.Size / 2.0) + 1 - std::max(r, 1));
    case 7:
    case 8:
      // softOutlineRings: the base inset by half, the outermost ring grown by Size + 1.
      return std::max(half, b.Size + 1 - half);
    default:
      return half;
  }
}

void ShapeRasterizer::rectangle(int x1, int y1, int x2, int y2, int r, bool outline) {
  const BrushSettings& b = brush();
  // Rectangles always stamp squares. The setting is restored at the end.
  circular_ = false;
  // Inclusive plane bounds.
  const PlaneRect shape{std::min(maxY() - y1, maxY() - y2), std::max(maxY() - y1, maxY() - y2),
                        std::min(x1, x2), std::max(x1, x2)};
  const int half = b.Size / 2;
  if (b.Style == 1) {
    if (outline)
      nestedShapes(inset(shape, half), softOutlineRings(b, *types_), false);
    else
      nestedShapes(inset(shape, std::max(r, 1)), softFilledRings(b, *types_, r), false);
  } else if (b.Style == 3 && !outline) {
    // A filled spray rectangle is sprayed at this one point, with diameter Size + 2r.
    const int cx = shape.left + r + 2, row = maxY() - (std::min(y1, y2) + r + 2);
    const int D = b.Size + 2 * r;
    if (b.Invert && !b.Blur) invertPrefill(cx, row, cx, row, D);
    pointCount_ = r * b.PointNumber / (half + 1);
    sprayPasses(cx, row, cx, row, D);
  } else if (b.Style >= 2 && b.Style <= 7) {
    const PlaneRect outer = inset(shape, -half);
    setColour(255);
    work_->fillRect(outer.left, outer.top, outer.right + 1, outer.bottom + 1);
    if (outline) {
      // The outline keeps a frame Size wide by clearing the inner rectangle to 0.
      const PlaneRect in = inset(outer, b.Size);
      setColour(0);
      if (in.left <= in.right && in.top <= in.bottom)
        work_->fillRect(in.left, in.top, in.right + 1, in.bottom + 1);
      setColour(255);
    }
  }
  circular_ = b.CircularFootprint != 0;
}

void ShapeRasterizer::ellipse(int x1, int y1, int x2, int y2, int r, bool outline) {
  const BrushSettings& b = brush();
  const PlaneRect shape{std::min(maxY() - y1, maxY() - y2), std::max(maxY() - y1, maxY() - y2),
                        std::min(x1, x2), std::max(x1, x2)};
  const int half = b.Size / 2;
  if (b.Style == 1) {
    if (outline)
      nestedShapes(inset(shape, half), softOutlineRings(b, *types_), true);
    else
      nestedShapes(inset(shape, std::max(r, 1)), softFilledRings(b, *types_, r), true);
  } else if (b.Style >= 2 && b.Style <= 7) {
    const PlaneRect outer = inset(shape, -half);
    setColour(255);
    if (outer.left <= outer.right && outer.top <= outer.bottom)
      work_->fillEllipse(mgl::Rect{outer.left, outer.top, outer.right + 1, outer.bottom + 1});
    if (outline) {
      const PlaneRect in = inset(outer, b.Size);
      setColour(0);
      if (in.left <= in.right && in.top <= in.bottom)
        work_->fillEllipse(mgl::Rect{in.left, in.top, in.right + 1, in.bottom + 1});
      setColour(255);
    }
  }
}

// --- scratches, filters, clearing
// -----------------------------------------------------------------

void ShapeRasterizer::scratches(const PlaneRect& shape, const PlaneRect& dabRect) {
  const BrushSettings& b = brush();
  // Scratch kinds outside 1 to 5 draw nothing. The marks go into the mask plane, not the work
  // plane.
  if (b.Scratch < 1 || b.Scratch > 5) return;
  const int half = b.Size / 2;
  const int left = shape.left - half, top = shape.top - half;
  const int right = shape.right + half, bottom = shape.bottom + half;
  const int w = std::max(dabRect.width(), 0), h = std::max(dabRect.height(), 0);
  // The count scales with the dab area. For example, 100 x 100 with ScrNumber 20 gives 20.
  const int64_t n = roundEven(static_cast<double>(w) * h * b.ScrNumber * 0.0001);
  const int radius = b.ScrThick / 2;
  mgl::Context& dc = *mask_;
  dc.setColorCI(255);
  auto rnd = [&](int range) { return random_->mod(range); };
  switch (b.Scratch) {
    case 1:
      // Each of the n / 2 long lines joins a random point near the top-left to one near the
      // bottom-right.
      for (int64_t i = 0; i < n / 2; ++i) {
        const int xa = left + rnd(w), ya = top + rnd(h);
        const int xb = right - rnd(w), yb = bottom - rnd(h);
        stampedLine(dc, xa, ya, xb, yb, radius, true);
      }
      break;
    case 2:
      for (int64_t i = 0; i < n; ++i) {
        const int xa = left + rnd(w), ya = top + rnd(h);
        // Short lines go from a random point by up to Size on each axis.
        const int dx = rnd(b.Size), dy = rnd(b.Size);
        stampedLine(dc, xa, ya, xa + dx, ya + dy, radius, true);
      }
      break;
    case 3:
      for (int64_t i = 0; i < n; ++i) {
        const int xa = left + rnd(w), ya = top + rnd(h);
        // The disc radius here is the full ScrThick, not half of it as in the line cases.
        stamp(dc, xa, ya, b.ScrThick, true);
        const int xb = right - rnd(w), yb = bottom - rnd(h);
        stamp(dc, xb, yb, b.ScrThick, true);
      }
      break;
    case 4: {
      // The spacing is 200 per 100 x 100 scratches; without scratches there
      // is no grid.
      if (b.ScrNumber <= 0) break;
      // For example, ScrNumber 50 gives a grid spacing of 4.
      const int s = std::max(1, roundEven(200.0 / b.ScrNumber));
      for (int64_t k = 0; k * s < w; ++k)
        stampedLine(dc, static_cast<int>(left + k * s), top, static_cast<int>(left + k * s), bottom,
                    radius, false);
      for (int64_t k = 0; k * s < h; ++k)
        stampedLine(dc, left, static_cast<int>(top + k * s), right, static_cast<int>(top + k * s),
                    radius, false);
      break;
    }
    case 5: {
      const int t = b.ScrThick;
      for (int64_t i = 0; i < n; ++i) {
        const int xa = left + rnd(w), ya = top + rnd(h);
        // One square of side t hangs from a point near the top-left, and the other ends at a point
        // near the bottom-right.
        dc.fillRect(xa, ya, xa + t, ya + t);
        const int xb = right - rnd(w), yb = bottom - rnd(h);
        dc.fillRect(xb - t + 1, yb - t + 1, xb + 1, yb + 1);
      }
      break;
    }
    default:
      break;
  }
  setColour(255);
}

void ShapeRasterizer::filters(const PlaneRect& rect) {
  const BrushSettings& b = brush();
  if (!b.FilterOn || rect.empty()) return;
  // The header is built over the work plane's own rows, so the region of interest below filters
  // the plane in place.
  ipl::Image plane = ipl::createImageHeader(1, ipl::Depth::U8, work_->width(), work_->height(),
                                            work_->bits(), work_->bytesPerRow());
  if (!plane.valid()) return;
  ipl::Image area = plane.withRoi(0, rect.left, rect.top, rect.width(), rect.height());
  if (b.Median) {
    const int k = b.Mkernel;
    ipl::OwnedImage temp = ipl::allocateImage(1, ipl::Depth::U8, rect.width(), rect.height());
    // The median goes into a separate buffer and is copied back only when the filter succeeds.
    if (temp.valid() &&
        ipl::medianFilter(*temp, area, k, k, (k - 1) / 2, (k - 1) / 2) == ipl::Status::Ok)
      ipl::copy(area, *temp);
  }
  // Closing runs before the blur, and both work in place on the region.
  if (b.Close) ipl::close(area, area, b.CloseIterate);
  if (b.Blur) ipl::blur(area, area, b.Bkernel, b.Bkernel, (b.Bkernel - 1) / 2, (b.Bkernel - 1) / 2);
}

void ShapeRasterizer::clearDabRect(const PlaneRect& rect) {
  if (rect.empty()) return;
  const int half = brush().Size / 2;
  // Both planes are cleared to 0 over the rectangle grown by half the Size.
  for (mgl::Context* dc : {mask_, work_}) {
    dc->setColorCI(0);
    dc->fillRect(rect.left - half, rect.top - half, rect.right + half, rect.bottom + half);
  }
  setColour(255);
}

}  // namespace q24
