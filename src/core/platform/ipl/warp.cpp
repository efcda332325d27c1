// Quadrangle warps: a bilinear patch or a homography between a rectangle and
// a convex quadrangle, computed per pixel.
//
// The rectangle is the region of one image; its corners are the centres of
// its corner pixels, named as seen: with the origin bottom-left the region
// (x, y, w, h) has its top-left corner at (x, y + h - 1) and its bottom-left
// at (x, y); with the origin top-left at (x, y) and (x, y + h - 1). The
// quadrangle is in image coordinates of the other image (not relative to its
// region), so a quadrangle on the region's own corners gives the identity.
//
// RectToQuad writes the destination pixels within half a pixel of the
// quadrangle, whose outline joins its corner pixels' centres as the
// rectangle's joins its own; QuadToRect writes the pixels of the destination
// region whose source lies on the source area (geometry_detail.h). With
// SmoothEdge the pixels along the edge of what is written are blended with
// their old value by the share of them the mapped area covers, estimated from
// the distance of their centre to its edge.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/ipl/detail.h"
#include "platform/ipl/geometry_detail.h"
#include "platform/ipl/ipl.h"

namespace q24::ipl {

namespace {

using detail::fail;

constexpr double Inf = std::numeric_limits<double>::infinity();

struct Pt {
  double x, y;
};

Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
double cross(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }

// Patch corners P00, P10, P11, P01: the quadrangle corners that the
// rectangle's image points (x, y), (x + w - 1, y), (x + w - 1, y + h - 1) and
// (x, y + h - 1) go to, given the origin of the rectangle's image.
std::array<Pt, 4> patchCorners(const Quad& q, Origin rectOrigin) {
  const auto p = [&](int i) { return Pt{q[i][0], q[i][1]}; };
  if (rectOrigin == Origin::BottomLeft) return {p(3), p(2), p(1), p(0)};
  return {p(0), p(1), p(2), p(3)};
}

// Convex with four clear turns the same way round. Four turns of one sign
// can only close once, so this also rules out a self-intersecting outline.
bool convexQuad(const Quad& q) {
  int sign = 0;
  for (int k = 0; k < 4; ++k) {
    const Pt a{q[k][0], q[k][1]};
    const Pt b{q[(k + 1) % 4][0], q[(k + 1) % 4][1]};
    const Pt c{q[(k + 2) % 4][0], q[(k + 2) % 4][1]};
    const Pt e1 = b - a;
    const Pt e2 = c - b;
    const double z = cross(e1, e2);
    if (!(std::abs(z) > 1e-9 * std::hypot(e1.x, e1.y) * std::hypot(e2.x, e2.y))) return false;
    const int s = z > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

// Point of the unit square (s, t) -> image point, with its derivatives.
struct Local {
  double x, y;
  double xs, xt, ys, yt;  // dx/ds, dx/dt, dy/ds, dy/dt
};

// Image point -> unit square, with the gradients of s and t.
struct Inverse {
  double s, t;
  double sx, sy, tx, ty;  // ds/dx, ds/dy, dt/dx, dt/dy
};

// P(s, t) = P00 + s e + t f + s t g.
class BilinearMap {
 public:
  explicit BilinearMap(const std::array<Pt, 4>& p)
      : p00_(p[0]),
        e_(p[1] - p[0]),
        f_(p[3] - p[0]),
        g_{p[0].x - p[1].x + p[2].x - p[3].x, p[0].y - p[1].y + p[2].y - p[3].y} {}

  Local forward(double s, double t) const {
    return {p00_.x + s * e_.x + t * f_.x + s * t * g_.x,
            p00_.y + s * e_.y + t * f_.y + s * t * g_.y,
            e_.x + t * g_.x,
            f_.x + s * g_.x,
            e_.y + t * g_.y,
            f_.y + s * g_.y};
  }

  // Solves P(s, t) = (x, y): crossing h = s e + t f + s t g with e + t g
  // leaves cross(g, f) t^2 + (cross(e, f) + cross(h, g)) t + cross(h, e) = 0.
  // Of two roots, the one nearer the unit square.
  bool inverse(double x, double y, Inverse& out) const {
    const Pt h{x - p00_.x, y - p00_.y};
    const double k2 = cross(g_, f_);
    const double k1 = cross(e_, f_) + cross(h, g_);
    const double k0 = cross(h, e_);
    double roots[2];
    int count = 0;
    if (k2 == 0) {
      if (k1 == 0) return false;
      roots[count++] = -k0 / k1;
    } else {
      const double disc = k1 * k1 - 4 * k2 * k0;
      if (disc < 0) return false;
      // The stable pair of formulas: no cancellation when k2 is tiny.
      const double q = -0.5 * (k1 + std::copysign(std::sqrt(disc), k1));
      if (q == 0) {
        roots[count++] = 0;
      } else {
        roots[count++] = q / k2;
        roots[count++] = k0 / q;
      }
    }
    bool found = false;
    double best = Inf;
    for (int i = 0; i < count; ++i) {
      const double t = roots[i];
      const double dx = e_.x + t * g_.x;
      const double dy = e_.y + t * g_.y;
      double s;
      if (std::abs(dx) >= std::abs(dy)) {
        if (dx == 0) continue;
        s = (h.x - t * f_.x) / dx;
      } else {
        s = (h.y - t * f_.y) / dy;
      }
      const double off = std::max({-s, s - 1, -t, t - 1});
      if (!(off < best)) continue;
      const Local l = forward(s, t);
      const double det = l.xs * l.yt - l.xt * l.ys;
      if (!std::isfinite(det) || det == 0) continue;
      best = off;
      out = {s, t, l.yt / det, -l.xt / det, -l.ys / det, l.xs / det};
      found = true;
    }
    return found;
  }

 private:
  Pt p00_, e_, f_, g_;
};

// The homography taking the unit square's corners to P00, P10, P11, P01:
// x = (a s + b t + c) / (g s + h t + 1), y = (d s + e t + f) / (same).
class PerspectiveMap {
 public:
  explicit PerspectiveMap(const std::array<Pt, 4>& p) {
    const double sx = p[0].x - p[1].x + p[2].x - p[3].x;
    const double sy = p[0].y - p[1].y + p[2].y - p[3].y;
    const Pt d1 = p[1] - p[2];
    const Pt d2 = p[3] - p[2];
    // Non-zero for a convex quadrangle.
    const double den = cross(d1, d2);
    const double g = (sx * d2.y - d2.x * sy) / den;
    const double h = (d1.x * sy - sx * d1.y) / den;
    m_ = cv::Matx33d(p[1].x - p[0].x + g * p[1].x, p[3].x - p[0].x + h * p[3].x, p[0].x,
                     p[1].y - p[0].y + g * p[1].y, p[3].y - p[0].y + h * p[3].y, p[0].y, g, h, 1);
    inv_ = m_.inv();
    // Scaled so that the quadrangle's own points have a positive weight.
    const cv::Vec3d centre = inv_ * cv::Vec3d((p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2, 1);
    if (centre[2] < 0) inv_ = -inv_;
  }

  Local forward(double s, double t) const {
    const double w = m_(2, 0) * s + m_(2, 1) * t + 1;
    const double x = (m_(0, 0) * s + m_(0, 1) * t + m_(0, 2)) / w;
    const double y = (m_(1, 0) * s + m_(1, 1) * t + m_(1, 2)) / w;
    return {x,
            y,
            (m_(0, 0) - x * m_(2, 0)) / w,
            (m_(0, 1) - x * m_(2, 1)) / w,
            (m_(1, 0) - y * m_(2, 0)) / w,
            (m_(1, 1) - y * m_(2, 1)) / w};
  }

  // Points beyond the horizon (weight <= 0) have no preimage.
  bool inverse(double x, double y, Inverse& out) const {
    const double w = inv_(2, 0) * x + inv_(2, 1) * y + inv_(2, 2);
    if (!(w > 0)) return false;
    const double s = (inv_(0, 0) * x + inv_(0, 1) * y + inv_(0, 2)) / w;
    const double t = (inv_(1, 0) * x + inv_(1, 1) * y + inv_(1, 2)) / w;
    out = {s,
           t,
           (inv_(0, 0) - s * inv_(2, 0)) / w,
           (inv_(0, 1) - s * inv_(2, 1)) / w,
           (inv_(1, 0) - t * inv_(2, 0)) / w,
           (inv_(1, 1) - t * inv_(2, 1)) / w};
    return true;
  }

 private:
  cv::Matx33d m_;
  cv::Matx33d inv_;
};

// Signed distance f / |grad f| of a point from the line f = 0, infinite
// where f does not change.
double distance(double f, double gx, double gy) {
  const double g = std::hypot(gx, gy);
  if (g > 0) return f / g;
  return f >= 0 ? Inf : -Inf;
}

// Destination pixels [x0, x1] x [r0, r1) of the quadrangle's bounding box,
// coordinates relative to the destination area.
template <typename Map, int Interp, int Cn>
void rectToQuadRows(const cv::Mat& src, cv::Mat& dst, const Map& map, bool smooth, int x0, int x1,
                    int r0, int r1) {
  const detail::Sampler<Interp, Cn> sample(src);
  const double maxX = src.cols - 1;
  const double maxY = src.rows - 1;
  for (int y = r0; y < r1; ++y) {
    uint8_t* row = dst.ptr<uint8_t>(y);
    for (int x = x0; x <= x1; ++x) {
      Inverse p;
      if (!map.inverse(x, y, p)) continue;
      const double d = std::min({distance(std::min(p.s, 1 - p.s), p.sx, p.sy),
                                 distance(std::min(p.t, 1 - p.t), p.tx, p.ty)});
      // The outline runs through pixel centres; the area reaches half a
      // pixel further (a pixel centre on that edge counts as inside).
      const double alpha = smooth ? detail::edgeCoverage(d + 0.5) : (d >= -0.5 - 1e-9 ? 1.0 : 0.0);
      if (!(alpha > 0)) continue;
      double v[Cn];
      sample(std::clamp(p.s, 0.0, 1.0) * maxX, std::clamp(p.t, 0.0, 1.0) * maxY, v);
      detail::storeBlended<Cn>(row + static_cast<ptrdiff_t>(x) * Cn, v, alpha);
    }
  }
}

// Destination rows [r0, r1) of the region; the map's points are relative to
// the source area.
template <typename Map, int Interp, int Cn>
void quadToRectRows(const cv::Mat& src, cv::Mat& dst, const Map& map, bool smooth, int r0, int r1) {
  const detail::Sampler<Interp, Cn> sample(src);
  const double w = src.cols;
  const double h = src.rows;
  // A one-pixel side samples the middle of the quadrangle.
  const double du = dst.cols > 1 ? 1.0 / (dst.cols - 1) : 0.0;
  const double dv = dst.rows > 1 ? 1.0 / (dst.rows - 1) : 0.0;
  for (int y = r0; y < r1; ++y) {
    uint8_t* row = dst.ptr<uint8_t>(y);
    const double t = dst.rows > 1 ? y * dv : 0.5;
    for (int x = 0; x < dst.cols; ++x) {
      const double s = dst.cols > 1 ? x * du : 0.5;
      const Local p = map.forward(s, t);
      double alpha = 1;
      if (smooth) {
        const double gxx = p.xs * du, gxy = p.xt * dv;
        const double gyx = p.ys * du, gyy = p.yt * dv;
        alpha = detail::edgeCoverage(
            std::min({distance(p.x + 0.5, gxx, gxy), distance(w - 0.5 - p.x, gxx, gxy),
                      distance(p.y + 0.5, gyx, gyy), distance(h - 0.5 - p.y, gyx, gyy)}));
        if (!(alpha > 0)) continue;
      } else if (!(p.x >= -0.5 && p.x < w - 0.5 && p.y >= -0.5 && p.y < h - 0.5)) {
        continue;
      }
      double v[Cn];
      sample(p.x, p.y, v);
      detail::storeBlended<Cn>(row + static_cast<ptrdiff_t>(x) * Cn, v, alpha);
    }
  }
}

template <typename Map>
Status warp(Image& dst, const Image& src, const Quad& quad, WarpDirection direction,
            int interpolation) {
  if (const Status s = detail::checkPair(dst, src); s != Status::Ok) return fail(s);
  const int interp = interpolation & ~SmoothEdge;
  const bool smooth = (interpolation & SmoothEdge) != 0;
  if (interp != Nearest && interp != Cubic) return fail(Status::BadArg);
  if (direction != WarpDirection::RectToQuad && direction != WarpDirection::QuadToRect)
    return fail(Status::BadArg);
  for (const auto& corner : quad)
    if (!std::isfinite(corner[0]) || !std::isfinite(corner[1])) return fail(Status::BadArg);
  if (detail::overlaps(dst, src)) return fail(Status::BadArg);
  if (!convexQuad(quad)) return fail(Status::BadQuad);
  const Roi sa = src.area();
  const Roi da = dst.area();
  if (sa.width <= 0 || sa.height <= 0 || da.width <= 0 || da.height <= 0) return detail::ok();

  const bool toQuad = direction == WarpDirection::RectToQuad;
  // The quadrangle relative to the area of its own image.
  const Roi& quadArea = toQuad ? da : sa;
  Quad local = quad;
  for (auto& corner : local) {
    corner[0] -= quadArea.x;
    corner[1] -= quadArea.y;
  }
  const Map map(patchCorners(local, toQuad ? src.origin : dst.origin));
  return detail::guarded([&] {
    return detail::throughChannel(dst, da, src, sa, [&](const cv::Mat& sm, cv::Mat& dm) {
      detail::dispatchKind(interp, sm.channels(), [&](auto i, auto n) {
        constexpr int I = decltype(i)::value;
        constexpr int N = decltype(n)::value;
        if (!toQuad) {
          detail::forRows(dm.rows, dm.cols, [&](int r0, int r1) {
            quadToRectRows<Map, I, N>(sm, dm, map, smooth, r0, r1);
          });
          return;
        }
        // The bounding box, with the pixel a smooth edge reaches beyond it.
        double lo[2] = {Inf, Inf}, hi[2] = {-Inf, -Inf};
        for (const auto& corner : local) {
          for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], corner[k]);
            hi[k] = std::max(hi[k], corner[k]);
          }
        }
        const auto first = [](double v, int size) {
          return static_cast<int>(std::clamp(std::floor(v - 1), 0.0, size - 1.0));
        };
        const auto last = [](double v, int size) {
          return static_cast<int>(std::clamp(std::ceil(v + 1), -1.0, size - 1.0));
        };
        const int x0 = first(lo[0], dm.cols), x1 = last(hi[0], dm.cols);
        const int y0 = first(lo[1], dm.rows), y1 = last(hi[1], dm.rows);
        if (x0 > x1 || y0 > y1 || hi[0] < -1 || hi[1] < -1) return;
        detail::forRows(y1 - y0 + 1, x1 - x0 + 1, [&](int r0, int r1) {
          rectToQuadRows<Map, I, N>(sm, dm, map, smooth, x0, x1, y0 + r0, y0 + r1);
        });
      });
    });
  });
}

}  // namespace

Status warpBilinearQ(Image& dst, const Image& src, const Quad& quad, WarpDirection direction,
                     int interpolation) {
  return warp<BilinearMap>(dst, src, quad, direction, interpolation);
}

Status warpPerspectiveQ(Image& dst, const Image& src, const Quad& quad, WarpDirection direction,
                        int interpolation) {
  return warp<PerspectiveMap>(dst, src, quad, direction, interpolation);
}

}  // namespace q24::ipl
