// The warps of "5. Warp image" on 4000 x 3000 against the sampling alone:
// cv::remap (linear) through a map of the same warp computed beforehand, or
// cv::warpPerspective for the quadrangle. Ours samples bilinearly
// ("Antialias"), with no effects on.
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>

#include "actions/warp_kernels.h"
#include "common.h"

namespace q24::bench {
namespace {

// Short aliases for the picture size; every plane here is 4000 x 3000.
constexpr int W = PictureWidth, H = PictureHeight;
constexpr double Pi = 3.14159265358979323846;

// Two planes with equal contents (makePicture with seed 1): backup is the source and image the
// destination of every warp. target() points a WarpTarget at them, with the same remaining fields
// for every warp here.
struct Planes {
  Plane24 backup = makePicture();
  Plane24 image = makePicture();
  WarpTarget target() { return {&image, &backup, true, 0, {true, true, true}, {}}; }
};

cv::Mat matOf(Plane24& p) { return cv::Mat(p.height(), p.width(), CV_8UC3, p.row(0), p.stride()); }

// The base: the source position of every pixel, then cv::remap only.
using SourceFn = std::function<void(int w, int u, float& ws, float& us)>;
// The callback gets the plane row w and column u and writes the source row into yMap and the
// source column into xMap; note the argument order ws, us. All maps are built before the timed
// loop.
void remapBase(benchmark::State& state, const SourceFn& source) {
  Planes p;
  cv::Mat xMap(H, W, CV_32FC1), yMap(H, W, CV_32FC1);
  for (int w = 0; w < H; ++w)
    for (int u = 0; u < W; ++u) source(w, u, yMap.at<float>(w, u), xMap.at<float>(w, u));
  cv::Mat src = matOf(p.backup), dst = matOf(p.image);
  for (auto _ : state) {
    cv::remap(src, dst, xMap, yMap, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    benchmark::ClobberMemory();
  }
}

// One pair of planes serves every iteration, so each warp reads the unchanged backup and
// overwrites image.
void run(benchmark::State& state, const std::function<void(Planes&)>& warp) {
  Planes p;
  for (auto _ : state) {
    warp(p);
    benchmark::ClobberMemory();
  }
}

// A drag across the middle of the picture, in plane coordinates.
const PlaneDrag Drag{1800, 1300, 2300, 1700};

void moveOurs(benchmark::State& state) {
  run(state, [](Planes& p) { DragWarp(p.target(), Drag, false, 1.0); });
}
void moveBase(benchmark::State& state) {
  remapBase(state, [](int w, int u, float& ws, float& us) {
    // A tent weight: 1 at c, falling linearly to 0 at distance D, where D is `below` for v < c and
    // `above` otherwise. With c = 1000 and below = 1000, v = 500 gives (1000 − 500) / 1000 = 0.5;
    // anything farther gives 0.
    const auto fall = [](int v, int c, double below, double above) {
      const double D = v >= c ? above : below;
      return std::max((D - std::abs(v - c)) / D, 0.0);
    };
    // Using the distances to the plane's edges as the reach makes the weight reach 0 exactly at
    // the border, so edge pixels stay in place.
    const double S = fall(w, Drag.w1, Drag.w1, H - Drag.w1), R = fall(u, Drag.u1, Drag.u1, W - Drag.u1);
    // At (w1, u1) both weights are 1 and the pixel is fetched from a full (dw, du) back; the shift
    // shrinks as the product of the two tents.
    ws = static_cast<float>(w - R * S * Drag.dw());
    us = static_cast<float>(u - S * R * Drag.du());
  });
}

void ripplesOurs(benchmark::State& state) {
  run(state, [](Planes& p) { TrigWarp(p.target(), Drag, 0, 1.0 / Pi); });
}
void ripplesBase(benchmark::State& state) {
  // k is the drag length divided by π, and wc lies trunc(length / 2) rows past w0: a 628-pixel
  // drag gives k ≈ 199.9 and wc = w0 + 314.
  const double k = std::hypot(Drag.du(), Drag.dw()) / Pi;
  const double wc = Drag.w0 + std::trunc(k * Pi / 2);
  remapBase(state, [&](int w, int u, float& ws, float& us) {
    // The product of the two cosines is at most 1 in size, so after dividing by π every pixel
    // moves at most 1/π of the drag, the same factor ours is given.
    const double f = std::cos((u - Drag.u0) / k) * std::cos((w - wc) / k) / Pi;
    ws = static_cast<float>(w - Drag.dw() * f);
    us = static_cast<float>(u - Drag.du() * f);
  });
}

const QPoint TwirlStart(2000, 1500), TwirlEnd(2600, 1100);
void twirlOurs(benchmark::State& state) {
  run(state, [](Planes& p) { TwirlWarp(p.target(), TwirlStart, TwirlEnd, 2); });
}
void twirlBase(benchmark::State& state) {
  const double x0 = TwirlStart.x(), y0 = TwirlStart.y();
  // The angle from start to end in degrees, with the y difference reversed for view rows: (2000,
  // 1500) to (2600, 1100) gives atan2(400, 600) ≈ 33.7°. l = ceil(hypot(2000, 1500)) = 2500.
  const double theta = std::atan2(y0 - TwirlEnd.y(), TwirlEnd.x() - x0) * 180 / Pi;
  const double l = std::ceil(std::hypot(x0, y0));
  remapBase(state, [&](int w, int u, float& ws, float& us) {
    // Plane row w becomes view row y = H − 1 − w, so w = 0 is view row 2999; ox and oy are the
    // offsets from the centre, with oy pointing up.
    const double y = H - 1 - w, ox = u - x0, oy = y0 - y;
    // The turn falls linearly with distance: the full 33.7° at the centre, half of it at 1250,
    // none at 2500, and below zero beyond that.
    const double phi = (l - std::hypot(ox, oy)) * theta / l * Pi / 180;
    us = static_cast<float>(x0 + ox * std::cos(phi) + oy * std::sin(phi));
    // Rotates the offset by phi and converts the view row back to a plane row.
    ws = static_cast<float>(H - 1 - (y0 - (-ox * std::sin(phi) + oy * std::cos(phi))));
  });
}

// Remap warps: the maps and the remap, as the command runs them.
void remapOurs(benchmark::State& state, RemapKind kind) {
  Planes p;
  // Seeded once per benchmark run; the generator's state carries over from one iteration to the
  // next.
  Random random(3);
  for (auto _ : state) {
    RemapWarp(p.image, p.backup, {true, true, true}, QPoint(1800, 1300), QPoint(1860, 1340), kind, random,
              std::nullopt);
    benchmark::ClobberMemory();
  }
}
void wavesOurs(benchmark::State& state) { remapOurs(state, RemapKind::WavesVertical); }
void explodeOurs(benchmark::State& state) { remapOurs(state, RemapKind::Explode); }
void wavesBase(benchmark::State& state) {
  remapBase(state, [](int w, int u, float& ws, float& us) {
    // Columns stay put and rows move by 10·sin(u / 15): up to 10 rows, repeating every 2π·15 ≈ 94
    // columns.
    us = static_cast<float>(u);
    ws = static_cast<float>(w + std::sin(u / 15.0) * 10.0);
  });
}
void explodeBase(benchmark::State& state) {
  // Same seed as ours. Draws are taken per pixel, column first, in row-major order while the map
  // is built. A draw of 0 moves the source by +18.25 and a draw of 145 by −18.
  Random random(3);
  remapBase(state, [&](int w, int u, float& ws, float& us) {
    us = static_cast<float>(u + (73 - random.mod(146)) / 4.0);
    ws = static_cast<float>(w + (73 - random.mod(146)) / 4.0);
  });
}

// A trapezoid inside the picture, corners as seen in view coordinates.
QuadJob trapezoid(bool antialias) {
  QuadJob job;
  // The four corners are given in view coordinates, with y counted down.
  job.corners = {QPoint(300, 2800), QPoint(3700, 2600), QPoint(3300, 400), QPoint(700, 200)};
  job.antialias = antialias;
  return job;
}
void perspectiveOurs(benchmark::State& state, bool antialias) {
  // The trapezoid is rebuilt inside every iteration; antialias false pairs with INTER_NEAREST and
  // true with INTER_CUBIC.
  run(state, [antialias](Planes& p) { QuadWarp(p.image, p.backup, trapezoid(antialias), std::nullopt); });
}
void perspectiveBase(benchmark::State& state, int interpolation) {
  Planes p;
  // Only the first piece's four corners are used as the destination corners.
  const std::vector<ipl::Quad> q = QuadPieces(trapezoid(true), W, H);
  // The imaging layer's corners are top-left, top-right, bottom-right,
  // bottom-left with rows counted up: the same rows as the plane's memory.
  const cv::Point2f from[4] = {{0, H - 1}, {W - 1, H - 1}, {W - 1, 0}, {0, 0}};
  cv::Point2f to[4];
  for (int i = 0; i < 4; ++i) to[i] = {static_cast<float>(q[0][i][0]), static_cast<float>(q[0][i][1])};
  // The transform maps the whole plane rectangle onto the quad. warpPerspective samples through
  // its inverse, and BORDER_TRANSPARENT leaves destination pixels outside the quad as they were.
  const cv::Mat m = cv::getPerspectiveTransform(from, to);
  cv::Mat src = matOf(p.backup), dst = matOf(p.image);
  for (auto _ : state) {
    cv::warpPerspective(src, dst, m, dst.size(), interpolation, cv::BORDER_TRANSPARENT);
    benchmark::ClobberMemory();
  }
}
void perspectiveNearestOurs(benchmark::State& s) { perspectiveOurs(s, false); }
void perspectiveNearestBase(benchmark::State& s) { perspectiveBase(s, cv::INTER_NEAREST); }
void perspectiveCubicOurs(benchmark::State& s) { perspectiveOurs(s, true); }
void perspectiveCubicBase(benchmark::State& s) { perspectiveBase(s, cv::INTER_CUBIC); }

// Ten line pairs spread over the picture, each destination a little moved.
std::vector<FieldLine> tenLines() {
  std::vector<FieldLine> lines;
  for (int i = 0; i < 10; ++i) {
    // The lines march across the picture: i = 0 runs from (200, 300) to (400, 900), i = 9 from
    // (3350, 2100) to (3550, 2520). The last two points are the first two moved by (30, −20) and
    // (−25, 40).
    const QPoint p(200 + 350 * i, 300 + 200 * i), q(400 + 350 * i, 900 + 180 * i);
    lines.push_back({p, q, p + QPoint(30, -20), q + QPoint(-25, 40)});
  }
  return lines;
}
void fieldOurs(benchmark::State& state) {
  const std::vector<FieldLine> lines = tenLines();
  run(state, [&](Planes& p) { FieldWarp(p.target(), lines, {}); });
}
void fieldBase(benchmark::State& state) {
  // The map of the same ten lines, computed once.
  Planes p;
  cv::Mat xMap(H, W, CV_32FC1), yMap(H, W, CV_32FC1);
  const std::vector<FieldLine> lines = tenLines();
  cv::Mat src = matOf(p.backup), dst = matOf(p.image);
  // For each destination pixel, every line contributes a source position found at the same
  // along-line fraction and perpendicular distance relative to its source line. The weighted mean
  // of the offsets becomes the map.
  for (int w = 0; w < H; ++w)
    for (int u = 0; u < W; ++u) {
      double su = 0, sw = 0, sum = 0;
      for (const FieldLine& l : lines) {
        // View y is turned into a plane row as H − 1 − y, for the destination line here and for
        // the source line below.
        const double pu = l.pd.x(), pw = H - 1 - l.pd.y();
        const double eu = l.qd.x() - pu, ew = (H - 1 - l.qd.y()) - pw;
        const double len2 = eu * eu + ew * ew, len = std::sqrt(len2);
        const double xu = u - pu, xw = w - pw;
        // a is the fraction along the destination line and b the signed perpendicular distance in
        // pixels. For a line from (0, 0) to (100, 0) and the pixel (50, 10): a = 0.5 and b =
        // (10·100 − 50·0) / 100 = 10.
        const double a = (xu * eu + xw * ew) / len2, b = (xw * eu - xu * ew) / len;
        const double du = l.q.x() - l.p.x(), dw = -(l.q.y() - l.p.y()), dl = std::hypot(du, dw);
        // Before the start or past the end, the distance is to the nearer endpoint; between them
        // it is |b|.
        const double dist = a <= 0 ? std::hypot(xu, xw) : a >= 1 ? std::hypot(u - pu - eu, w - pw - ew) : std::abs(b);
        // The 0.001 keeps the weight finite for pixels lying on a line.
        const double weight = std::pow(std::pow(len, 0.75) / (0.001 + dist), 2);
        su += weight * (l.p.x() + a * du - b * dw / dl - u);
        sw += weight * (H - 1 - l.p.y() + a * dw + b * du / dl - w);
        sum += weight;
      }
      // Both maps get +0.5 added to the averaged position.
      xMap.at<float>(w, u) = static_cast<float>(u + su / sum + 0.5);
      yMap.at<float>(w, u) = static_cast<float>(w + sw / sum + 0.5);
    }
  for (auto _ : state) {
    cv::remap(src, dst, xMap, yMap, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    benchmark::ClobberMemory();
  }
}

// A 50 x 50 mesh with every destination point moved a little.
void meshOurs(benchmark::State& state) {
  const int V = 50, Hm = 50;
  // dx = (4000 + 50) / 51 = 79 and dy = (3000 + 50) / 51 = 59.
  const int dx = (W + V) / (V + 1), dy = (H + Hm) / (Hm + 1);
  MeshGrid src(V + 2, std::vector<QPoint>(Hm + 2));
  for (int i = 0; i <= V + 1; ++i)
    for (int j = 0; j <= Hm + 1; ++j) src[i][j] = QPoint(i <= V ? i * dx : W - 1, j <= Hm ? j * dy : H - 1);
  MeshGrid dst = src;
  for (int i = 1; i <= V; ++i)
    for (int j = 1; j <= Hm; ++j) dst[i][j] += QPoint((i * 7 + j * 3) % 21 - 10, (i * 5 + j * 11) % 21 - 10);
  run(state, [&](Planes& p) { MeshWarp(p.image, p.backup, src, dst, false, {}); });
}
void meshBase(benchmark::State& state) {
  remapBase(state, [](int w, int u, float& ws, float& us) {
    // The base map is a smooth sine offset of up to 6 pixels, repeating every 2π·80 columns and
    // every 2π·60 rows.
    us = static_cast<float>(u + 6 * std::sin(u / 80.0));
    ws = static_cast<float>(w + 6 * std::sin(w / 60.0));
  });
}

}  // namespace

// These registrations run during static initialisation; each one adds pairRounds() alternating
// rounds of ours and base.
Q24_BENCH_PAIR("WarpMove", moveOurs, moveBase);
Q24_BENCH_PAIR("WarpRipples", ripplesOurs, ripplesBase);
Q24_BENCH_PAIR("WarpTwirlFull", twirlOurs, twirlBase);
Q24_BENCH_PAIR("WarpWaves", wavesOurs, wavesBase);
Q24_BENCH_PAIR("WarpExplode", explodeOurs, explodeBase);
Q24_BENCH_PAIR("WarpPerspectiveQNearest", perspectiveNearestOurs, perspectiveNearestBase);
Q24_BENCH_PAIR("WarpPerspectiveQCubic", perspectiveCubicOurs, perspectiveCubicBase);
Q24_BENCH_PAIR("WarpField10", fieldOurs, fieldBase);
Q24_BENCH_PAIR("WarpMesh50", meshOurs, meshBase);

}  // namespace q24::bench
