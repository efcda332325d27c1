/*
 * Carries out the pixel work of the warp panel: every kernel reads an untouched backup plane and
 * writes the image plane, so pixels it skips keep what the image already held. The drag, wave,
 * radial and twirl kernels compute a source point per pixel and hand it to a Sampler that
 * withSampler binds once per warp (bilinear or nearest, blended by transparency and channel
 * limits); eachRow splits their rows over the cores. Explode, motion and waves build coordinate
 * maps or line shifts; the quadrangle warp cuts the picture into convex quads for the imaging
 * layer; field warping averages the pull of every control line per pixel; the mesh warp resamples
 * rows, then columns. Points come in view coordinates with rows counted down, while planes count
 * rows up, so y is flipped through maxY - y.
 */
#include "actions/warp_kernels.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "actions/pixel_contract.h"
#include "base/fixed.h"
#include "platform/ipl/detail.h"

namespace q24 {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double InvPi = 0.3183098861837907;
constexpr double InvTwoPi = 0.15915494309189535;
constexpr double TwoOverPi = 0.6366197723675814;

// SampleSource bound once per warp: AA bilinear or nearest, Plain when
// nothing stands between the sample and the pixel.
template <bool AA, bool Plain>
struct Sampler {
  // Row 0 of the backup plane; maxX and maxY are the last column and row, the bounds every sample
  // is clamped to.
  const uint8_t* base;
  ptrdiff_t stride;
  int maxX, maxY;
  // The existing pixel's weight in the blend; the sample gets FixedOne - t, and the sum is shifted
  // right 22 bits.
  int32_t t;
  std::array<bool, 3> enabled;
  ChannelLimits limits;

  // w is a plane row and u a column, both fractional; clamping repeats the edge pixels for points
  // outside the picture.
  void operator()(uint8_t* dst, double w, double u) const {
    // A NaN lands on 0 as a negative value would.
    w = w > 0 ? (w < maxY ? w : maxY) : 0.0;
    u = u > 0 ? (u < maxX ? u : maxX) : 0.0;
    int v[3];
    if constexpr (!AA) {
      const int r = static_cast<int>(std::nearbyint(w));
      const int c = static_cast<int>(std::nearbyint(u));
      if ((r | c) == 0) return;
      const uint8_t* s = base + r * stride + 3 * c;
      v[0] = s[0];
      v[1] = s[1];
      v[2] = s[2];
    } else {
      // The clamp keeps u0 and w0 inside, and on the last column or row the right or upper
      // neighbour falls back to the pixel itself, so the four reads never leave the plane.
      const int u0 = static_cast<int>(u);
      const int w0 = static_cast<int>(w);
      const double fu = u - u0, fw = w - w0;
      const uint8_t* a = base + w0 * stride + 3 * u0;
      const uint8_t* b = u0 < maxX ? a + 3 : a;
      const uint8_t* c = w0 < maxY ? a + stride : a;
      const uint8_t* d = u0 < maxX ? c + 3 : c;
      for (int k = 0; k < 3; ++k) {
        const double top = (1 - fu) * a[k] + fu * b[k];
        const double bottom = (1 - fu) * c[k] + fu * d[k];
        // Adding 0.5 before truncation rounds the non-negative blend to the nearest byte.
        v[k] = static_cast<int>((1 - fw) * top + fw * bottom + 0.5);
      }
    }
    if constexpr (Plain) {
      dst[0] = static_cast<uint8_t>(v[0]);
      dst[1] = static_cast<uint8_t>(v[1]);
      dst[2] = static_cast<uint8_t>(v[2]);
    } else {
      // Only enabled channels are written; each is a fixed-point mix of the old pixel and the
      // sample, then clamped to that channel's limits.
      for (int k = 0; k < 3; ++k)
        if (enabled[k])
          dst[k] = static_cast<uint8_t>(
              limits.clamp(static_cast<int>((int64_t{t} * dst[k] + int64_t{FixedOne - t} * v[k]) >> 22), k));
    }
  }
};

template <class F>
void withSampler(const WarpTarget& t, F&& f) {
  const Plane24& b = *t.backup;
  // The Plain path is taken only when the blend could not change anything: no transparency, all
  // three channels on, and limits that let every value through.
  const bool plain = t.transparency == 0 && t.enabled[0] && t.enabled[1] && t.enabled[2] && t.limits.open();
  // Four instantiations resolve the antialias and Plain branches at compile time, so the per-pixel
  // call holds no test of them.
  const auto make = [&]<bool AA, bool Plain>() {
    return Sampler<AA, Plain>{b.row(0), b.stride(), b.width() - 1, b.height() - 1, t.transparency, t.enabled,
                              t.limits};
  };
  if (t.antialias) {
    if (plain)
      f(make.template operator()<true, true>());
    else
      f(make.template operator()<true, false>());
  } else {
    if (plain)
      f(make.template operator()<false, true>());
    else
      f(make.template operator()<false, false>());
  }
}

// a % d for every 32-bit a by two multiplications (d fixed for a whole
// warp), so the per-pixel draws cost no division.
struct FastMod {
  uint64_t m;
  uint32_t d;
  // m is the reciprocal of the divisor in 64-bit fixed point; for divisor 1 it wraps to 0, which
  // still yields remainder 0.
  explicit FastMod(uint32_t divisor) : m(UINT64_MAX / divisor + 1), d(divisor) {}
  uint32_t operator()(uint32_t a) const {
    // m * a wraps on purpose, keeping the fractional part of a / d; times d its high 64 bits are
    // the remainder. For d = 3, a = 7 the fraction is about one third of 2^64, and times 3 the
    // high word is 1.
    return static_cast<uint32_t>((static_cast<unsigned __int128>(m * a) * d) >> 64);
  }
};

// [lo, hi) brought into 0..limit; lo and hi may be far outside it.
struct Range {
  int lo = 0, hi = 0;
  bool empty() const { return hi <= lo; }
};
// Values are truncated and held in 0..limit; with limit 10, lo -5.5 and hi 12.7 give {0, 10}, and
// a range wholly outside collapses to an empty one.
Range clipRange(double lo, double hi, int limit) {
  const auto clip = [limit](double v) { return v > 0 ? (v < limit ? static_cast<int>(v) : limit) : 0; };
  return {clip(lo), clip(hi)};
}

// fn(sample, w, row, columns) over the window's rows, split over the cores:
// every row reads Backup and writes its own Image row.
template <class RowFn>
void eachRow(const WarpTarget& t, Range rows, Range cols, RowFn&& fn) {
  if (rows.empty() || cols.empty()) return;
  withSampler(t, [&](const auto& sample) {
    // a and b bound a chunk of rows counted from rows.lo, so each worker walks only its own image
    // rows.
    ipl::detail::forRows(rows.hi - rows.lo, cols.hi - cols.lo, [&](int a, int b) {
      for (int w = rows.lo + a; w < rows.lo + b; ++w) fn(sample, w, t.image->row(w), cols);
    });
  });
}

// The linear falloff of a drag warp's window: (D - |p - centre|) / D with
// the distance toward that side, at least 0.
double falloff(int p, int centre, double below, double above) {
  // The side of the centre picks the reach: with centre 10 and above 6, p 13 gives (6 - 3) / 6 =
  // 0.5, and p 20 gives 0. A zero or NaN reach gives 0.
  const double D = p >= centre ? above : below;
  if (!(D > 0)) return 0;
  return std::max((D - std::abs(p - centre)) / D, 0.0);
}

}  // namespace

void DragWarp(const WarpTarget& t, const PlaneDrag& g, bool smear, double s) {
  if (g.still()) return;
  const int width = t.image->width(), height = t.image->height();
  // Without smear the reach on each side runs from (u1, w1) to the picture's edge, so the whole
  // picture moves and its border rows and columns stay put.
  double down = g.w1, up = height - g.w1, left = g.u1, right = width - g.u1;
  Range rows{0, height}, cols{0, width};
  if (smear) {
    // Smear shrinks the window to the scaled drag length: a drag of (3, 4) at s = 1 gives C = 5,
    // rows and columns w1 - 5..w1 + 5, and a falloff reaching 0 at distance 5.
    const double C = std::hypot(g.du(), g.dw()) * s;
    if (!(C > 0)) return;
    const double e = std::ceil(C);
    rows = clipRange(g.w1 - e, g.w1 + e, height);
    cols = clipRange(g.u1 - e, g.u1 + e, width);
    down = up = left = right = C;
  }
  if (rows.empty() || cols.empty()) return;
  // The column factors are computed once per warp; only the window's columns are filled and read.
  std::vector<double> R(width);
  for (int u = cols.lo; u < cols.hi; ++u) R[u] = falloff(u, g.u1, left, right);
  const double dx = g.du(), dw = g.dw();
  eachRow(t, rows, cols, [&](const auto& sample, int w, uint8_t* row, Range c) {
    const double S = falloff(w, g.w1, down, up);
    // The factor is R times S, 1 at (u1, w1), where a pixel samples one full drag displacement
    // back, and falling linearly to 0 at the window's edge.
    for (int u = c.lo; u < c.hi; ++u) sample(row + 3 * u, w - R[u] * S * dw, u - S * R[u] * dx);
  });
}

void TrigWarp(const WarpTarget& t, const PlaneDrag& g, int type, double s) {
  if (g.still()) return;
  const int width = t.image->width(), height = t.image->height();
  const double dx = g.du(), dw = g.dw();
  const double r = std::hypot(dx, dw);
  // k = r / pi puts a quarter period of the wave at half the drag length; the row centre wc lies
  // that far from w0, so r = 20 gives wc = w0 + 10.
  double k = r * InvPi;
  const double wc = g.w0 + std::trunc(k * Pi / 2);
  // Type 1 stretches one full period over the picture's longer side; wc was fixed before, so the
  // centre still follows the drag.
  if (type == 1) k = std::max(width, height) * InvTwoPi;
  // A drag more vertical than horizontal uses the cosine, otherwise the sine.
  const bool upright = std::abs(dx) <= std::abs(dw);
  Range rows{0, height}, cols{0, width};
  const auto window = [&](double colReach, double below, double above) {
    cols = clipRange(g.u0 - std::ceil(colReach), g.u0 + std::ceil(colReach), width);
    rows = clipRange(wc - std::ceil(below), wc + std::ceil(above), height);
  };
  // Types 2 and 3 limit the window to spans whose edges sit at zeros of the wave (cosine at odd
  // multiples of pi/2, sine at multiples of pi), so the edge pixels move by nothing and no seam
  // appears. Types 0 and 1 cover the whole picture.
  if (type == 2) {
    if (upright)
      window(k * Pi / 2, k * 3 * Pi / 2, k * Pi / 2);
    else
      window(k * Pi, k * Pi, 0);
  } else if (type == 3) {
    if (upright)
      window(k * 3 * Pi / 2, k * 3 * Pi / 2, k * Pi / 2);
    else
      window(k * Pi, 2 * Pi * k, k * Pi);
  }
  // The factor is a product of a column term and a row term: one cosine or
  // sine per column and per row.
  const auto wave = [upright, k](double v) { return upright ? std::cos(v / k) : std::sin(v / k); };
  std::vector<double> column(width);
  // For r = 20 upright, k is about 6.37 and the column term cos((u - u0) / k) falls to 0 at u0
  // plus or minus 10.
  for (int u = cols.lo; u < cols.hi; ++u) column[u] = wave(u - g.u0);
  eachRow(t, rows, cols, [&](const auto& sample, int w, uint8_t* row, Range c) {
    // The strength s is folded into the row term once per row.
    const double rowTerm = wave(w - wc) * s;
    for (int u = c.lo; u < c.hi; ++u) {
      const double f = column[u] * rowTerm;
      sample(row + 3 * u, w - dw * f, u - dx * f);
    }
  });
}

void RadialWarp(const WarpTarget& t, const PlaneDrag& g, int type, double s) {
  if (g.still()) return;
  const int width = t.image->width(), height = t.image->height();
  const double r = std::hypot(g.du(), g.dw());
  // Type 0 is a ripple over the whole picture: m = d / r + 1 grows with distance, so the rings
  // tighten and their amplitude, divided by m, dies away. At the centre f = s but the offset is
  // zero.
  if (type == 0) {
    const double k = r * InvPi;
    eachRow(t, {0, height}, {0, width}, [&](const auto& sample, int w, uint8_t* row, Range c) {
      const double ddw = w - g.w0;
      for (int u = c.lo; u < c.hi; ++u) {
        const double ddx = u - g.u0;
        const double d = std::sqrt(ddx * ddx + ddw * ddw);
        const double m = d / (k * Pi) + 1;
        const double f = std::cos(m * d / k) / m * s;
        sample(row + 3 * u, w - ddw * f, u - ddx * f);
      }
    });
    return;
  }
  const double sign = type == 1 ? 1.0 : -1.0;
  // k = 2r / pi makes d / k reach pi/2 at d = r, so the cosine runs from 1 at the centre to 0 on
  // the radius, and matches f = 0 outside it.
  const double k = r * TwoOverPi;
  const double e = std::ceil(k * Pi / 2);
  eachRow(t, clipRange(g.w0 - e, g.w0 + e, height), clipRange(g.u0 - e, g.u0 + e, width),
          [&](const auto& sample, int w, uint8_t* row, Range c) {
            const double ddw = w - g.w0;
            for (int u = c.lo; u < c.hi; ++u) {
              const double ddx = u - g.u0;
              const double d = std::sqrt(ddx * ddx + ddw * ddw);
              // A pixel at distance d samples at distance d(1 - f); type 1 pulls from nearer the
              // centre and type 2 from farther out. For r = 10, d = 5, s = 1: cos(pi/4) is about
              // 0.71, so the source lies about 1.46 from the centre.
              const double f = d <= r ? sign * std::cos(d / k) * s : 0.0;
              sample(row + 3 * u, w - ddw * f, u - ddx * f);
            }
          });
}

void TwirlWarp(const WarpTarget& t, QPoint start, QPoint end, int type) {
  const int width = t.image->width(), height = t.image->height();
  const int maxX = width - 1, maxY = height - 1;
  const double x0 = start.x(), y0 = start.y();
  const double R = std::hypot(end.x() - x0, end.y() - y0);
  if (!(R > 0)) return;
  // The drag's angle in degrees, with y counted upward, is the largest turn.
  const double theta = std::atan2(y0 - end.y(), end.x() - x0) * 180 / Pi;
  // Each axis takes the distance to the farther edge, so G reaches the farthest corner: width 200
  // and x0 = 30 give gx = 169.
  const double gx = 2 * start.x() <= width ? maxX - x0 : x0;
  const double gy = 2 * start.y() <= height ? maxY - y0 : y0;
  const double G = std::hypot(gx, gy);
  const double tr = std::ceil(R), l = std::ceil(G), m = std::ceil(G - R);
  Range rows{0, height}, cols{0, width};
  double rate = 0, reach = l;
  // The turn is (reach - d) * rate. Type 0 turns theta at the centre, falling to 0 at radius
  // ceil(R); type 1 turns the disc of radius ceil(R) as one piece, falling to 0 toward the
  // farthest corner; other types fall from theta to 0 over distance l.
  switch (type) {
    case 0:
      cols = clipRange(x0 - tr, x0 + tr, width);
      // The window is centred on the start's plane row, since y0 is a view row.
      rows = clipRange(maxY - y0 - tr, maxY - y0 + tr, height);
      rate = theta / tr;
      reach = tr;
      break;
    case 1:
      // A drag beyond the farthest corner leaves nothing to turn.
      if (!(m > 0)) return;
      rate = theta / m;
      break;
    default:
      if (!(l > 0)) return;
      rate = theta / l;
      break;
  }
  constexpr double Radians = Pi / 180;
  // The turn depends on the distance alone: cos and sin are tabulated over
  // 0..reach finely enough (a step of at most 1e-3 radians) that linear
  // interpolation stays within 1.3e-7 of them, where one per pixel would
  // cost most of the warp.
  const double rateRad = std::abs(rate) * Radians;
  // For theta = 90 and tr = 100 the rate is 0.9 degrees per pixel, about 0.0157 radians, so the
  // step is 1/16 pixel and 1602 nodes cover the 100 pixels, 16 per pixel.
  const double step = std::min(1.0 / 16, rateRad > 0 ? 1e-3 / rateRad : 1.0);
  const int nodes = static_cast<int>(std::min(reach / step, 4.0e6)) + 2;
  // Node i stands for distance i / perNode; the two extra nodes leave room for the upper neighbour
  // at the far end.
  const double perNode = (nodes - 2) / reach;
  std::vector<double> cosTable(nodes), sinTable(nodes);
  for (int i = 0; i < nodes; ++i) {
    double phi = (reach - i / perNode) * rate;
    if (phi < 0) phi += 360;
    cosTable[i] = std::cos(phi * Radians);
    sinTable[i] = std::sin(phi * Radians);
  }
  // The inner disc's constant turn, used by type 1 only.
  double innerPhi = m * rate;
  if (innerPhi < 0) innerPhi += 360;
  const double innerCos = std::cos(innerPhi * Radians), innerSin = std::sin(innerPhi * Radians);
  eachRow(t, rows, cols, [&](const auto& sample, int w, uint8_t* row, Range c) {
    // y is the pixel's view row, and oy its height above the start with y upward, the frame theta
    // is measured in.
    const double y = maxY - w;
    const double oy = y0 - y;
    for (int u = c.lo; u < c.hi; ++u) {
      const double ox = u - x0;
      const double d = std::sqrt(ox * ox + oy * oy);
      double cs, sn;
      if (type == 1 && d <= tr) {
        cs = innerCos;
        sn = innerSin;
      } else {
        // Pixels at or beyond the reach are skipped and keep what the image held.
        if (!(reach - d > 0)) continue;
        const double at = d * perNode;
        // The index is capped so the i + 1 read stays in the table.
        const int i = std::min(static_cast<int>(at), nodes - 2);
        const double f = at - i;
        cs = cosTable[i] + f * (cosTable[i + 1] - cosTable[i]);
        sn = sinTable[i] + f * (sinTable[i + 1] - sinTable[i]);
      }
      // The offset is rotated in the y-up frame, then sy goes back to a view row and on to a plane
      // row for the sampler.
      const double sx = x0 + ox * cs + oy * sn;
      const double sy = y0 - (-ox * sn + oy * cs);
      sample(row + 3 * u, maxY - sy, sx);
    }
  });
}

namespace {

// The source coordinates of every pixel for Explode or Motion.
bool remapMaps(ipl::OwnedImage& xMap, ipl::OwnedImage& yMap, int width, int height, QPoint start, QPoint end,
               RemapKind kind, Random& random) {
  xMap = ipl::allocateImageFP(width, height);
  yMap = ipl::allocateImageFP(width, height);
  // On a failed allocation the caller leaves the picture untouched.
  if (!xMap.valid() || !yMap.valid()) return false;
  constexpr double s = 4;
  const double L = std::hypot(end.x() - start.x(), end.y() - start.y());
  // c grows with the drag length: a drag of length 10 gives c = 11.
  const int c = static_cast<int>(std::floor(L)) + 1;
  // A component under 0.01 counts as 1, so a purely horizontal or vertical drag never divides by
  // zero.
  const auto notTiny = [](double v) { return std::abs(v) < 0.01 ? 1.0 : v; };
  const double sxRaw = end.x() - start.x(), syRaw = end.y() - start.y();
  const double ax = notTiny(std::abs(sxRaw)), ay = notTiny(std::abs(syRaw));
  const double sx = notTiny(sxRaw) / s, sy = notTiny(syRaw) / s;
  const auto xRow = [&](int w) { return reinterpret_cast<float*>(xMap->row(w)); };
  const auto yRow = [&](int w) { return reinterpret_cast<float*>(yMap->row(w)); };
  switch (kind) {
    case RemapKind::Explode: {
      // Plane order on one thread, so a seed gives the same picture; each
      // draw is random.mod(2c).
      const FastMod mod2c(static_cast<uint32_t>(2 * c));
      for (int w = 0; w < height; ++w) {
        float* xs = xRow(w);
        float* ys = yRow(w);
        for (int u = 0; u < width; ++u) {
          const int r1 = static_cast<int>(mod2c(static_cast<uint32_t>(random.next())));
          const int r2 = static_cast<int>(mod2c(static_cast<uint32_t>(random.next())));
          // r1 and r2 run over 0..2c-1, so each offset lies in -(c - 1)/4..c/4; c = 11 gives
          // -2.5..2.75 pixels.
          xs[u] = static_cast<float>(u + (c - r1) / s);
          ys[u] = static_cast<float>(w + (c - r2) / s);
        }
      }
      break;
    }
    case RemapKind::Motion: {
      // Each pixel is smeared along the drag by a random amount q in 0..(c - 1)/4: q rows one way
      // and q * slope columns the other, with directions from the drag's signs. A drag of (8, 0)
      // gives slope 8.
      const double slope = ax / ay;
      const FastMod modC(static_cast<uint32_t>(c));
      for (int w = 0; w < height; ++w) {
        float* xs = xRow(w);
        float* ys = yRow(w);
        for (int u = 0; u < width; ++u) {
          const double q = modC(static_cast<uint32_t>(random.next())) / s;
          xs[u] = static_cast<float>(sx >= 0 ? u - q * slope : u + q * slope);
          ys[u] = static_cast<float>(sy >= 0 ? w + q : w - q);
        }
      }
      break;
    }
    default: return false;
  }
  return true;
}

void remapThrough(Plane24& image, Plane24& backup, const ipl::Image& xMap, const ipl::Image& yMap,
                  const std::array<bool, 3>& enabled) {
  ipl::Image dst = ipl::header(image);
  const ipl::Image src = ipl::header(backup);
  // With all channels on, one remap covers the pixel; otherwise each enabled channel is remapped
  // alone, so disabled ones keep their pixels.
  if (enabled[0] && enabled[1] && enabled[2]) {
    ipl::remap(dst, src, xMap, yMap, ipl::Linear);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    if (!enabled[k]) continue;
    ipl::Image d = dst.withRoi(k + 1, 0, 0, dst.width, dst.height);
    const ipl::Image s = src.withRoi(k + 1, 0, 0, src.width, src.height);
    ipl::remap(d, s, xMap, yMap, ipl::Linear);
  }
}

// Linear interpolation of the remap between two pixels of a line; the
// source lies inside within half a pixel of the edge pixels' centres.
struct LineSample {
  int i0, i1;
  double f;
};
bool lineSample(double v, int size, LineSample& out) {
  // Accepted positions lie within half a pixel of the line's pixel centres; with size 10, -0.3 is
  // held at 0 with f = 0, and 9.5 is rejected, leaving that pixel as it was.
  if (!(v >= -0.5 && v < size - 0.5)) return false;
  v = std::clamp(v, 0.0, static_cast<double>(size - 1));
  out.i0 = static_cast<int>(v);
  out.i1 = std::min(out.i0 + 1, size - 1);
  out.f = v - out.i0;
  return true;
}

void wavesWarp(Plane24& image, const Plane24& backup, const std::array<bool, 3>& enabled, bool vertical, double sx,
               double sy) {
  const int width = image.width(), height = image.height();
  const auto mix = [&](uint8_t* dst, const uint8_t* a, const uint8_t* b, double f) {
    for (int k = 0; k < 3; ++k)
      if (enabled[k]) dst[k] = static_cast<uint8_t>((1 - f) * a[k] + f * b[k] + 0.5);
  };
  if (vertical) {
    std::vector<float> shift(width);
    // Each column moves vertically by sin(u / sx) * sy: a drag of (40, 20) gives sx = 10 and sy =
    // 5, shifts of up to 5 rows repeating about every 63 columns.
    for (int u = 0; u < width; ++u) shift[u] = static_cast<float>(std::sin(u / sx) * sy);
    ipl::detail::forRows(height, width, [&](int a, int b) {
      for (int w = a; w < b; ++w) {
        uint8_t* row = image.row(w);
        for (int u = 0; u < width; ++u) {
          LineSample s;
          // The float cast makes the position the same in single precision as the horizontal
          // branch; a source off the picture leaves the pixel unwritten.
          if (!lineSample(static_cast<float>(w) + shift[u], height, s)) continue;
          mix(row + 3 * u, backup.row(s.i0) + 3 * u, backup.row(s.i1) + 3 * u, s.f);
        }
      }
    });
    return;
  }
  ipl::detail::forRows(height, width, [&](int a, int b) {
    for (int w = a; w < b; ++w) {
      // The horizontal form shifts each row sideways by sin(w / sy) * sx, one sine per row.
      const double shift = std::sin(w / sy) * sx;
      uint8_t* row = image.row(w);
      const uint8_t* source = backup.row(w);
      for (int u = 0; u < width; ++u) {
        LineSample s;
        if (!lineSample(static_cast<float>(u + shift), width, s)) continue;
        mix(row + 3 * u, source + 3 * s.i0, source + 3 * s.i1, s.f);
      }
    }
  });
}

}  // namespace

bool RemapWarp(Plane24& image, Plane24& backup, const std::array<bool, 3>& enabled, QPoint start, QPoint end,
               RemapKind kind, Random& random, const std::optional<std::array<uint8_t, 3>>& background) {
  // An empty drag does nothing and reports false.
  if (start == end) return false;
  const int width = image.width(), height = image.height();
  ipl::OwnedImage xMap, yMap;
  const bool waves = kind == RemapKind::WavesVertical || kind == RemapKind::WavesHorizontal;
  // The maps are built before the background fill, so a failed allocation returns with the image
  // untouched.
  if (!waves && !remapMaps(xMap, yMap, width, height, start, end, kind, random)) return false;
  // With a background colour the picture is filled first, so pixels no source reaches show that
  // colour.
  if (background) fillColor(image, (*background)[0], (*background)[1], (*background)[2]);
  if (waves) {
    constexpr double s = 4;
    const auto notTiny = [](double v) { return std::abs(v) < 0.01 ? 1.0 : v; };
    wavesWarp(image, backup, enabled, kind == RemapKind::WavesVertical, notTiny(end.x() - start.x()) / s,
              notTiny(end.y() - start.y()) / s);
  } else {
    remapThrough(image, backup, *xMap, *yMap, enabled);
  }
  return true;
}

std::vector<ipl::Quad> QuadPieces(const QuadJob& job, int width, int height) {
  const int maxX = width - 1, maxY = height - 1;
  // As seen: bottom-left, bottom-right, top-right, top-left in view
  // coordinates; the imaging layer takes top-left, top-right, bottom-right,
  // bottom-left with rows counted up.
  const auto quad = [maxY](QPoint bl, QPoint br, QPoint tr, QPoint tl) {
    ipl::Quad q;
    const QPoint order[4] = {tl, tr, br, bl};
    // Rows are flipped from view to plane order as each corner is copied.
    for (int i = 0; i < 4; ++i) q[i] = {double(order[i].x()), double(maxY - order[i].y())};
    return q;
  };
  const auto& c = job.corners;
  std::vector<ipl::Quad> pieces{quad(c[0], c[1], c[2], c[3])};
  // The full-house option adds four more pieces between the quadrangle's edges and the picture's
  // border: bottom, right, top and left, so the whole picture is warped.
  if (job.fullHouse) {
    const QPoint B0(0, maxY), B1(maxX, maxY), B2(maxX, 0), B3(0, 0);
    pieces.push_back(quad(B0, B1, c[1], c[0]));
    pieces.push_back(quad(c[1], B1, B2, c[2]));
    pieces.push_back(quad(c[3], c[2], B2, B3));
    pieces.push_back(quad(B0, c[0], c[3], B3));
  }
  return pieces;
}

bool QuadIsConvex(const ipl::Quad& q) {
  // Four clear turns the same way round; four turns of one sign can only
  // close once, so a self-crossing outline fails too.
  int sign = 0;
  for (int k = 0; k < 4; ++k) {
    const double ax = q[(k + 1) % 4][0] - q[k][0], ay = q[(k + 1) % 4][1] - q[k][1];
    const double bx = q[(k + 2) % 4][0] - q[(k + 1) % 4][0], by = q[(k + 2) % 4][1] - q[(k + 1) % 4][1];
    const double z = ax * by - ay * bx;
    // A turn whose cross product is almost zero relative to its two edges counts as no turn, so
    // collinear or coincident corners fail. A unit square gives z = 1 at each corner and passes.
    if (!(std::abs(z) > 1e-9 * std::hypot(ax, ay) * std::hypot(bx, by))) return false;
    const int s = z > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

bool QuadWarp(Plane24& image, Plane24& backup, const QuadJob& job,
              const std::optional<std::array<uint8_t, 3>>& background) {
  const std::vector<ipl::Quad> pieces = QuadPieces(job, image.width(), image.height());
  // Every piece is checked before the background is filled or any pixel is written, so a rejected
  // quadrangle leaves the picture as it was.
  for (const ipl::Quad& q : pieces)
    if (!QuadIsConvex(q)) return false;
  if (background) fillColor(image, (*background)[0], (*background)[1], (*background)[2]);
  ipl::Image dst = ipl::header(image);
  ipl::Image src = ipl::header(backup);
  // The source rectangle bounds the input of a rectangle-to-quad warp and the output of the
  // reverse one.
  if (job.source) {
    const ipl::Roi& r = *job.source;
    if (job.direction == ipl::WarpDirection::RectToQuad)
      src.setRoi(r);
    else
      dst.setRoi(r);
  }
  const int interpolation = job.antialias ? ipl::Cubic | ipl::SmoothEdge : ipl::Nearest;
  bool ok = true;
  for (const ipl::Quad& q : pieces) {
    const ipl::Status status = job.bilinear ? ipl::warpBilinearQ(dst, src, q, job.direction, interpolation)
                                            : ipl::warpPerspectiveQ(dst, src, q, job.direction, interpolation);
    // The remaining pieces are still warped after one fails; the result reports whether all of
    // them succeeded.
    ok = ok && status == ipl::Status::Ok;
  }
  return ok;
}

// --- field warping ---------------------------------------------------------------------

namespace {

// Added to each distance so a pixel on a line still gets a finite weight.
constexpr double FieldA = 0.001;
constexpr double FieldP = 0.75;  // b = 2: the weight is squared

// Each control line in plane coordinates, with the ratios the per-pixel loop needs worked out
// once.
struct PreparedLine {
  double pu, pw, duLen, dwLen, du, dw;  // source P, (Q - P) / |Q - P| and Q - P
  double qu, qw, endU, endW;            // destination P' and Q'
  double uStep, vStep;                  // (Q' - P') / |Q' - P'|^2 and its normal / |Q' - P'|
  double eu, ew;
  double strength;                      // |Q' - P'|^p
};

}  // namespace

bool FieldWarp(const WarpTarget& t, const std::vector<FieldLine>& lines, const ProgressFn& progress) {
  const int width = t.image->width(), height = t.image->height();
  const int maxY = height - 1;
  if (lines.empty()) return true;
  std::vector<PreparedLine> prepared;
  prepared.reserve(lines.size());
  for (const FieldLine& l : lines) {
    QPoint p = l.p, q = l.q, pd = l.pd, qd = l.qd;
    // A line of zero length is lengthened by one pixel on each axis so neither length divides by
    // zero.
    if (p == q) q += QPoint(1, 1);
    if (pd == qd) qd += QPoint(1, 1);
    PreparedLine r;
    r.pu = p.x();
    r.pw = maxY - p.y();
    r.du = q.x() - r.pu;
    r.dw = (maxY - q.y()) - r.pw;
    const double len = std::hypot(r.du, r.dw);
    r.duLen = r.du / len;
    r.dwLen = r.dw / len;
    r.qu = pd.x();
    r.qw = maxY - pd.y();
    r.endU = qd.x();
    r.endW = maxY - qd.y();
    r.eu = r.endU - r.qu;
    r.ew = r.endW - r.qw;
    const double len2 = r.eu * r.eu + r.ew * r.ew;
    r.uStep = 1 / len2;
    r.vStep = 1 / std::sqrt(len2);
    // strength is positive for every line, so every weight below is positive and the division by
    // the weight sum is defined.
    r.strength = std::pow(std::sqrt(len2), FieldP);
    prepared.push_back(r);
  }
  bool stopped = false;
  withSampler(t, [&](const auto& sample) {
    stopped = !passRows(height, width * static_cast<int>(prepared.size()), true, progress, [&](int r0, int r1) {
      // Each line adds to the whole row at once: the loop over the columns
      // has no branch the compiler cannot turn into a select.
      std::vector<double> sumU(width), sumW(width), sumWeight(width);
      for (int w = r0; w < r1; ++w) {
        std::fill(sumU.begin(), sumU.end(), 0.0);
        std::fill(sumW.begin(), sumW.end(), 0.0);
        std::fill(sumWeight.begin(), sumWeight.end(), 0.0);
        for (const PreparedLine& L : prepared) {
          // ui, the position along the destination line (0 at P', 1 at Q'), and vi, the signed
          // distance from it, are linear in u, so they are a start value and a step per row.
          const double xw = w - L.qw, qw = w - L.endW;
          const double ui0 = (xw * L.ew - L.qu * L.eu) * L.uStep, uiStep = L.eu * L.uStep;
          const double vi0 = (xw * L.eu + L.qu * L.ew) * L.vStep, viStep = -L.ew * L.vStep;
          const double pOff = L.pu, wOff = L.pw - w;
          double* __restrict su = sumU.data();
          double* __restrict sw = sumW.data();
          double* __restrict sWeight = sumWeight.data();
          for (int u = 0; u < width; ++u) {
            const double ui = ui0 + u * uiStep;
            const double vi = vi0 + u * viStep;
            const double xu = u - L.qu, xq = u - L.endU;
            // The distance to the line segment: to P' before it, to Q' past it, the perpendicular
            // distance along it.
            const double d2 = ui <= 0 ? xu * xu + xw * xw : ui >= 1 ? xq * xq + qw * qw : vi * vi;
            const double a = L.strength / (FieldA + std::sqrt(d2));
            const double weight = a * a;
            // The source point for this line is P + ui(Q - P) plus vi along the unit normal of Q -
            // P; the sums hold its offset from the pixel, weighted.
            su[u] += weight * (pOff + ui * L.du - vi * L.dwLen - u);
            sw[u] += weight * (wOff + ui * L.dw + vi * L.duLen);
            sWeight[u] += weight;
          }
        }
        uint8_t* row = t.image->row(w);
        for (int u = 0; u < width; ++u)
          sample(row + 3 * u, w + sumW[u] / sumWeight[u] + 0.5, u + sumU[u] / sumWeight[u] + 0.5);
      }
    });
  });
  return !stopped;
}

// --- the two-pass mesh ----------------------------------------------------------------------

namespace {

// A coordinate along a mesh line: the knots (key, value) evaluated at the
// positions 0..n-1. Catmull-Rom only where the keys run one way and cover
// the positions; linear otherwise. Beyond the end knots the values keep the
// positions' pace, so a map past the picture's edge keeps whole pixels.
void interpolateLine(std::vector<double>& out, std::vector<std::pair<double, double>> knots, int n, bool linear) {
  out.assign(n, 0.0);
  // Both tests demand strictly increasing keys; duplicates or a reversal make the line linear.
  const bool increasing = std::is_sorted(knots.begin(), knots.end(),
                                         [](const auto& a, const auto& b) { return a.first <= b.first; }) &&
                          std::adjacent_find(knots.begin(), knots.end(), [](const auto& a, const auto& b) {
                            return a.first >= b.first;
                          }) == knots.end();
  // The cubic form also needs three knots and end knots covering 0..n-1, so no position falls
  // outside them.
  const bool cubic = !linear && increasing && knots.size() >= 3 && knots.front().first <= 0 &&
                     knots.back().first >= n - 1;
  // Keys are sorted for the linear walk; the stable sort keeps equal keys in their given order.
  if (!increasing) std::stable_sort(knots.begin(), knots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const size_t last = knots.size() - 1;
  std::vector<double> slope;
  if (cubic) {
    slope.resize(knots.size());
    for (size_t i = 0; i <= last; ++i) {
      const size_t a = i == 0 ? 0 : i - 1, b = i == last ? last : i + 1;
      // Each knot's slope is the difference quotient of its two neighbours, one-sided at the ends.
      slope[i] = (knots[b].second - knots[a].second) / (knots[b].first - knots[a].first);
    }
  }
  size_t i = 0;
  for (int x = 0; x < n; ++x) {
    // Past an end knot the value moves one for one with the position: knots (0, 0) and (10, 20)
    // give 22 at x = 12.
    if (x <= knots.front().first) {
      out[x] = knots.front().second + (x - knots.front().first);
      continue;
    }
    if (x >= knots.back().first) {
      out[x] = knots.back().second + (x - knots.back().first);
      continue;
    }
    while (i + 1 < last && knots[i + 1].first < x) ++i;
    const double k0 = knots[i].first, k1 = knots[i + 1].first;
    const double v0 = knots[i].second, v1 = knots[i + 1].second;
    const double h = k1 - k0;
    // Equal keys left after sorting give a zero-width segment; it takes the later value.
    if (!(h > 0)) {
      out[x] = v1;
      continue;
    }
    const double t = (x - k0) / h;
    if (!cubic) {
      out[x] = v0 + t * (v1 - v0);
      continue;
    }
    const double t2 = t * t, t3 = t2 * t;
    // The cubic Hermite form of the two knot values and slopes on this segment.
    out[x] = (2 * t3 - 3 * t2 + 1) * v0 + (t3 - 2 * t2 + t) * h * slope[i] + (-2 * t3 + 3 * t2) * v1 +
             (t3 - t2) * h * slope[i + 1];
  }
}

// Fant's resampling of one line of n pixels: input pixel u covers
// [F(u), F(u + 1)) of the output. Each output pixel takes the input it
// covers, averaged over its interval (a point sample for a vanishing one),
// truncated. Reads only in[0..n-1].
void resampleLine(uint8_t* out, const uint8_t* in, int n, const std::vector<double>& F, std::vector<double>& inpos,
                  std::vector<double>& prefix) {
  // The input position of each output pixel's start, walking the map.
  inpos.resize(n + 1);
  // F[u] is where input pixel u starts in the output; for each output boundary x the walk finds
  // the input pixel covering it and inverts F linearly inside it. With F[u] = 2u, x = 3 lies in
  // pixel 1 and maps to input 1.5.
  int u = 0;
  double span = F[1] - F[0];
  for (int x = 0; x <= n; ++x) {
    // u only moves forward, as x grows.
    if (u < n - 1 && F[u + 1] <= x) {
      while (u < n - 1 && F[u + 1] <= x) ++u;
      span = F[u + 1] - F[u];
    }
    const double p = span > 0 ? u + (x - F[u]) / span : u;
    // Positions are held to the input's span 0..n.
    inpos[x] = std::clamp(p, 0.0, static_cast<double>(n));
  }
  // The input's running sums: the integral from 0 to t is
  // prefix[floor t] + frac(t) * in[floor t], so an interval costs no loop.
  prefix.resize(3 * (n + 1));
  prefix[0] = prefix[1] = prefix[2] = 0;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) prefix[3 * (i + 1) + k] = prefix[3 * i + k] + in[3 * i + k];
  const auto integral = [&](double t, double* sum) {
    const int i = std::min(static_cast<int>(t), n - 1);
    const double f = t - i;
    for (int k = 0; k < 3; ++k) sum[k] = prefix[3 * i + k] + f * in[3 * i + k];
  };
  for (int x = 0; x < n; ++x, out += 3) {
    double a = inpos[x], b = inpos[x + 1];
    // A reversed map gives a reversed interval; the average is the same once swapped.
    if (b < a) std::swap(a, b);
    if (b - a < 1e-9) {
      const uint8_t* p = in + 3 * std::min(static_cast<int>(a), n - 1);
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      continue;
    }
    double from[3], to[3];
    integral(a, from);
    integral(b, to);
    const double scale = 1 / (b - a);
    // The interval's mean, truncated: for inputs 10, 20, 30 and the interval 1.5..2.5 the
    // integrals are 20 and 45, giving 25. The 1e-6 keeps a whole value from truncating one below.
    for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(std::min(255.0, (to[k] - from[k]) * scale + 1e-6));
  }
}

}  // namespace

bool MeshWarp(Plane24& image, const Plane24& backup, const MeshGrid& source, const MeshGrid& destination,
              bool linear, const ProgressFn& progress) {
  const int width = image.width(), height = image.height();
  const int cols = static_cast<int>(source.size());
  // At least two mesh columns, and source and destination of one shape; otherwise nothing is
  // written.
  if (cols < 2 || destination.size() != source.size()) return false;
  const int rows = static_cast<int>(source[0].size());
  for (int j = 0; j < cols; ++j)
    if (static_cast<int>(source[j].size()) != rows || static_cast<int>(destination[j].size()) != rows) return false;
  Plane24 middle;
  cv::Mat across, warped;
  try {
    middle = Plane24::uninitialized(width, height);  // every row is resampled into
    // create takes rows first: across and warped hold width rows of height pixels, the transposed
    // picture.
    across.create(width, height, CV_8UC3);
    warped.create(width, height, CV_8UC3);
  } catch (const std::exception&) {
    return false;
  }
  std::vector<std::pair<double, double>> knots;
  // Pass 1: the x of every mesh column over all picture rows, source and
  // intermediate (destination x at source y).
  std::vector<std::vector<double>> xs(cols), xd(cols);
  // Keys are the knots' source rows; xs holds each mesh column's source x and xd its destination x
  // at every picture row.
  for (int j = 0; j < cols; ++j) {
    knots.clear();
    for (int i = 0; i < rows; ++i) knots.emplace_back(source[j][i].y(), source[j][i].x());
    interpolateLine(xs[j], knots, height, linear);
    for (int i = 0; i < rows; ++i) knots[i].second = destination[j][i].x();
    interpolateLine(xd[j], knots, height, linear);
  }
  const auto rowPass = [&](int r0, int r1) {
    std::vector<double> F, inpos, prefix;
    std::vector<std::pair<double, double>> k(cols);
    for (int y = r0; y < r1; ++y) {
      for (int j = 0; j < cols; ++j) k[j] = {xs[j][y], xd[j][y]};
      // The mesh columns' source x map to their destination x across the row's width + 1 pixel
      // boundaries.
      interpolateLine(F, k, width + 1, linear);
      resampleLine(middle.pictureRow(y), backup.pictureRow(y), width, F, inpos, prefix);
    }
  };
  // Pass 1 writes only middle, so a stop here leaves the picture untouched.
  if (!passRows(height, width, true, progress, rowPass)) return false;
  // Pass 2: the y of every mesh row over all picture columns, intermediate
  // (source y at destination x) and destination.
  std::vector<std::vector<double>> ys(rows), yd(rows);
  for (int i = 0; i < rows; ++i) {
    knots.clear();
    // Keys are the knots' destination columns; ys holds each mesh row's source y and yd its
    // destination y at every picture column.
    for (int j = 0; j < cols; ++j) knots.emplace_back(destination[j][i].x(), source[j][i].y());
    interpolateLine(ys[i], knots, width, linear);
    for (int j = 0; j < cols; ++j) knots[j].second = destination[j][i].y();
    interpolateLine(yd[i], knots, width, linear);
  }
  // Columns become rows of a transposed copy. Its rows run in plane order,
  // bottom first: a map F over view rows becomes H - F(H - i) over them.
  const cv::Mat middleMat(height, width, CV_8UC3, middle.row(0), middle.stride());
  // Row x of across is column x of middle, in plane order.
  cv::transpose(middleMat, across);
  std::atomic<int> done{0};
  const auto columnPass = [&](int c0, int c1) {
    std::vector<double> F, planeF(height + 1), inpos, prefix;
    std::vector<std::pair<double, double>> k(rows);
    for (int x = c0; x < c1; ++x) {
      for (int i = 0; i < rows; ++i) k[i] = {ys[i][x], yd[i][x]};
      interpolateLine(F, k, height + 1, linear);
      // With height 100, planeF(100) = 100 - F(0): the view's top boundary becomes the plane's
      // top.
      for (int i = 0; i <= height; ++i) planeF[i] = height - F[height - i];
      resampleLine(warped.ptr<uint8_t>(x), across.ptr<uint8_t>(x), height, planeF, inpos, prefix);
    }
    // done only rises: a failed compare-exchange reloads seen and retries until the store succeeds
    // or done already reaches c1.
    for (int seen = done.load(); c1 > seen && !done.compare_exchange_weak(seen, c1);) {
    }
  };
  const bool finished = passRows(width, height, true, progress, columnPass);
  // The columns done reach the picture, an Esc's included.
  if (const int n = done.load(); n > 0) {
    cv::Mat imageMat(height, width, CV_8UC3, image.row(0), image.stride());
    cv::Mat part = imageMat(cv::Rect(0, 0, n, height));
    cv::transpose(warped(cv::Rect(0, 0, height, n)), part);
  }
  return finished;
}

}  // namespace q24
