// The warp routines on small pictures against values worked out by hand,
// and the properties the warps promise: windows, identities, channels.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cmath>
#include <cstring>
#include <functional>

#include "actions/warp_kernels.h"
#include "base/fixed.h"

namespace q24 {
namespace {

// A picture whose channels are given per plane column u and row w.
Plane24 picture(int width, int height, const std::function<int(int u, int w, int k)>& value) {
  Plane24 p(width, height);
  for (int w = 0; w < height; ++w)
    for (int u = 0; u < width; ++u)
      for (int k = 0; k < 3; ++k) p.at(u, w)[k] = static_cast<uint8_t>(value(u, w, k));
  return p;
}

// Channel 0 rises 10 a column and 50 a row; the others differ from it.
int ramp(int u, int w, int k) { return k == 0 ? 10 * u + 50 * w : k == 1 ? 200 - 7 * u - 3 * w : 13 * u + 29 * w; }

struct Pair {
  Plane24 backup, image;
  explicit Pair(Plane24 p) : backup(p.width(), p.height()), image(p.width(), p.height()) {
    backup.copyFrom(p);
    image.copyFrom(p);
  }
  WarpTarget target(bool antialias = true) { return {&image, &backup, antialias, 0, {true, true, true}, {}}; }
  int at(int u, int w, int k = 0) const { return image.at(u, w)[k]; }
  bool unchanged(int u, int w) const {
    for (int k = 0; k < 3; ++k)
      if (image.at(u, w)[k] != backup.at(u, w)[k]) return false;
    return true;
  }
};

TEST(WarpMove, CarriesTheStartToTheEndWithATentFalloff) {
  // Drag (1, 1) -> (2, 1) on 5 x 3: columns fall off over 2 to the left and
  // 3 to the right, rows over 1 down and 2 up; row 1 moves fully.
  struct Case {
    bool antialias;
    int row;
    std::array<int, 5> expected;  // channel 0 of the row after the warp
  };
  const Case cases[] = {
      // Sources 0, 0.5, 1, 2.33, 3.67: nearest rounds 0.5 to 0 (even).
      {false, 1, {50, 50, 60, 70, 90}},
      {true, 1, {50, 55, 60, 73, 87}},
      // Row 2 moves half as far: 0, 0.75, 1.5, 2.67, 3.83.
      {false, 2, {100, 110, 120, 130, 140}},
      {true, 2, {100, 108, 115, 127, 138}},
      // The bottom row is the falloff's edge.
      {false, 0, {0, 10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    Pair p(picture(5, 3, ramp));
    DragWarp(p.target(c.antialias), {1, 1, 2, 1}, false, 1.0);
    for (int u = 0; u < 5; ++u)
      EXPECT_EQ(p.at(u, c.row), c.expected[u]) << "antialias " << c.antialias << " row " << c.row << " column " << u;
  }
}

TEST(WarpMove, NearestSourceAtTheOriginLeavesThePixel) {
  // Drag (0, 0) -> (1, 0): pixel (1, 0) samples (0, 0). Without antialias
  // that leaves the pixel as it was; with antialias it takes the origin.
  for (const bool antialias : {false, true}) {
    Pair p(picture(5, 3, ramp));
    DragWarp(p.target(antialias), {0, 0, 1, 0}, false, 1.0);
    EXPECT_EQ(p.at(1, 0), antialias ? 0 : 10) << antialias;
  }
}

TEST(WarpMove, StillDragChangesNothing) {
  Pair p(picture(5, 3, ramp));
  DragWarp(p.target(), {2, 1, 2, 1}, false, 1.0);
  for (int w = 0; w < 3; ++w)
    for (int u = 0; u < 5; ++u) { EXPECT_TRUE(p.unchanged(u, w)); }
}

TEST(WarpSmear, StrengthsOfZeroNegativeOrHugeStayInThePicture) {
  for (const double s : {0.0, -3.0, 1e9, -1e300, 1e300}) {
    Pair p(picture(9, 7, ramp));
    DragWarp(p.target(), {1, 1, 6, 5}, true, s);
    if (!(s > 0))
      for (int w = 0; w < 7; ++w)
        for (int u = 0; u < 9; ++u) { EXPECT_TRUE(p.unchanged(u, w)) << s; }
  }
}

TEST(WarpRadial, BlobAndBlubHandValuesAndWindow) {
  // Drag length 2 to the right from (5, 5), s = 0.5: k = 4 / pi, so the
  // pixel one column right of the centre samples 0.5 cos(pi / 4) = 0.354
  // columns nearer the centre (Blob) or farther from it (Blub). Channel 0 is
  // 10 u + 140.
  struct Case {
    int type;
    int expected;
  };
  for (const Case c : {Case{1, 196}, Case{2, 204}}) {
    Pair p(picture(11, 11, [](int u, int w, int k) { return k == 0 ? 10 * u + 140 : u + w; }));
    RadialWarp(p.target(), {5, 5, 7, 5}, c.type, 0.5);
    EXPECT_EQ(p.at(6, 5), c.expected) << c.type;
    // Everything farther than the drag length keeps its value.
    for (int w = 0; w < 11; ++w)
      for (int u = 0; u < 11; ++u)
        if (std::hypot(u - 5, w - 5) > 2) { EXPECT_TRUE(p.unchanged(u, w)) << c.type << " " << u << "," << w; }
  }
}

TEST(WarpTwirl, InsideTwirlHandValueAndNothingBeyondCeilR) {
  // Centre (5, 5), end (5, 3): R = 2, angle 90 degrees, 45 degrees a pixel
  // at the centre falling to 0 at distance 2. The pixel one right of the
  // centre is turned by 45 degrees: its source is (5.707, 5.707) in view
  // coordinates. Channel 0 is 8 x + 12 y (view), so it reads 114.
  const int size = 11, maxY = size - 1;
  Pair p(picture(size, size, [&](int u, int w, int k) { return k == 0 ? 8 * u + 12 * (maxY - w) : 50; }));
  TwirlWarp(p.target(), QPoint(5, 5), QPoint(5, 3), 0);
  EXPECT_EQ(p.at(6, maxY - 5), 114);
  for (int w = 0; w < size; ++w)
    for (int u = 0; u < size; ++u)
      if (std::hypot(u - 5, (maxY - w) - 5) >= 2) { EXPECT_TRUE(p.unchanged(u, w)) << u << "," << w; }
}

TEST(WarpTwirl, OutsideTwirlLongerThanTheCornerDistanceDoesNothing) {
  Pair p(picture(8, 6, ramp));
  TwirlWarp(p.target(), QPoint(1, 1), QPoint(7, 5) + QPoint(20, 20), 1);
  for (int w = 0; w < 6; ++w)
    for (int u = 0; u < 8; ++u) { EXPECT_TRUE(p.unchanged(u, w)); }
}

TEST(WarpSampler, DisabledChannelTransparencyAndLimits) {
  // Move the whole picture one column: every routine writes through the
  // same sampler, so one drag shows the mix.
  struct Case {
    const char* name;
    int32_t transparency;
    std::array<bool, 3> enabled;
    uint8_t high0;  // channel 0's upper limit
    std::array<int, 3> expected;  // pixel (2, 1): it was (70, 183, 55), its source (50, 197, 29)
  };
  const Case cases[] = {
      {"all", 0, {true, true, true}, 255, {50, 197, 29}},
      {"green off", 0, {true, false, true}, 255, {50, 183, 29}},
      {"half transparent", FixedOne / 2, {true, true, true}, 255, {60, 190, 42}},
      {"blue limited", 0, {true, true, true}, 40, {40, 197, 29}},
  };
  for (const Case& c : cases) {
    Pair p(picture(5, 3, ramp));
    WarpTarget t = p.target(false);
    t.transparency = c.transparency;
    t.enabled = c.enabled;
    t.limits.high[0] = c.high0;
    // (0, 1) -> (4, 1): at u = 2 the falloff is (4 - 2) / 4, half of the
    // 4 columns, so the pixel reads column 0.
    DragWarp(t, {0, 1, 4, 1}, false, 1.0);
    for (int k = 0; k < 3; ++k) { EXPECT_EQ(p.at(2, 1, k), c.expected[k]) << c.name << " channel " << k; }
  }
}

TEST(WarpRows, SplitOverTheCoresEqualOneThread) {
  const auto run = [](int threads) {
    const int previous = cv::getNumThreads();
    cv::setNumThreads(threads);
    // Large enough for the rows to be split.
    Pair p(picture(640, 480, [](int u, int w, int k) { return (u * 7 + w * 3 + k * 50) & 255; }));
    TrigWarp(p.target(), {100, 90, 130, 150}, 0, 0.4);
    TwirlWarp(p.target(), QPoint(150, 100), QPoint(190, 60), 2);
    FieldWarp(p.target(), {{QPoint(20, 30), QPoint(200, 60), QPoint(25, 40), QPoint(180, 90)}}, {});
    Random random(1);
    RemapWarp(p.image, p.backup, {true, true, true}, QPoint(10, 10), QPoint(30, 20), RemapKind::WavesVertical, random,
              std::nullopt);
    MeshGrid mesh(4, std::vector<QPoint>(4));
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) mesh[i][j] = QPoint(std::min(i * 220, 639), std::min(j * 170, 479));
    MeshGrid moved = mesh;
    moved[1][2] += QPoint(17, -9);
    MeshWarp(p.image, p.image, mesh, moved, false, {});
    cv::setNumThreads(previous);
    return cv::Mat(480, 640, CV_8UC3, p.image.row(0), p.image.stride()).clone();
  };
  const cv::Mat one = run(1), many = run(4);
  EXPECT_EQ(cv::norm(one, many, cv::NORM_INF), 0);
}

TEST(WarpRemap, DisabledChannelStaysUnwarpedAndSeedsRepeat) {
  const auto run = [](std::array<bool, 3> enabled, RemapKind kind, uint64_t seed) {
    Pair p(picture(40, 30, [](int u, int w, int k) { return (u * 11 + w * 5 + k * 70) & 255; }));
    Random random(seed);
    EXPECT_TRUE(RemapWarp(p.image, p.backup, enabled, QPoint(5, 5), QPoint(15, 9), kind, random, std::nullopt));
    return p;
  };
  for (const RemapKind kind : {RemapKind::Explode, RemapKind::Motion, RemapKind::WavesVertical,
                               RemapKind::WavesHorizontal}) {
    const Pair p = run({true, false, true}, kind, 7);
    int moved = 0;
    for (int w = 0; w < 30; ++w)
      for (int u = 0; u < 40; ++u) {
        EXPECT_EQ(p.image.at(u, w)[1], p.backup.at(u, w)[1]);
        moved += p.image.at(u, w)[0] != p.backup.at(u, w)[0];
      }
    EXPECT_GT(moved, 0) << static_cast<int>(kind);
    // The same seed draws the same picture.
    const Pair again = run({true, false, true}, kind, 7);
    EXPECT_EQ(std::memcmp(p.image.row(0), again.image.row(0), p.image.byteSize()), 0);
  }
  Pair still(picture(40, 30, ramp));
  Random random(1);
  EXPECT_FALSE(RemapWarp(still.image, still.backup, {true, true, true}, QPoint(5, 5), QPoint(5, 5),
                         RemapKind::Explode, random, std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_TRUE(still.unchanged(0, 0));
}

TEST(WarpRemap, WavesHandValuesAndBackFilledEdges) {
  // Drag (5, 5) -> (15, 9): sx = 2.5, sy = 1. Vertical waves read row
  // w + sin(u / 2.5); horizontal waves column u + 2.5 sin(w).
  struct Case {
    RemapKind kind;
    int u, w;
    int expected;  // channel 0 = 5 u + 5 w (all below 256)
  };
  const Case cases[] = {
      {RemapKind::WavesVertical, 4, 10, 75},     // 5 (10 + 0.99957) + 20
      {RemapKind::WavesVertical, 0, 10, 50},     // sin 0 = 0
      {RemapKind::WavesHorizontal, 10, 2, 71},   // 5 (10 + 2.2732) + 10 = 71.37
      // Row 29 would read row 29.9996, beyond the last row's half pixel:
      // the background stays.
      {RemapKind::WavesVertical, 4, 29, 9},
  };
  for (const Case& c : cases) {
    Pair p(picture(40, 30, [](int u, int w, int k) { return k == 0 ? 5 * u + 5 * w : 0; }));
    Random random(1);
    ASSERT_TRUE(RemapWarp(p.image, p.backup, {true, true, true}, QPoint(5, 5), QPoint(15, 9), c.kind, random,
                          std::array<uint8_t, 3>{9, 9, 9}));
    EXPECT_EQ(p.at(c.u, c.w), c.expected) << static_cast<int>(c.kind) << " " << c.u << "," << c.w;
  }
}

TEST(WarpQuad, UnchangedCornersReproduceThePicture) {
  // A rectangle drawn from (2, 1) to (9, 6) on 12 x 9: corners as seen in
  // view coordinates, its source region the same pixels in plane rows.
  const int width = 12, height = 9, maxY = height - 1;
  QuadJob drawn;
  drawn.corners = {QPoint(2, 6), QPoint(9, 6), QPoint(9, 1), QPoint(2, 1)};
  drawn.source = ipl::Roi{0, 2, maxY - 6, 8, 6};
  QuadJob corners;
  corners.corners = {QPoint(0, maxY), QPoint(width - 1, maxY), QPoint(width - 1, 0), QPoint(0, 0)};
  for (QuadJob job : {drawn, corners})
    for (const bool bilinear : {false, true})
      for (const bool antialias : {false, true})
        for (const auto direction : {ipl::WarpDirection::RectToQuad, ipl::WarpDirection::QuadToRect}) {
          job.bilinear = bilinear;
          job.antialias = antialias;
          job.direction = direction;
          Pair p(picture(width, height, [](int u, int w, int k) { return (u * 23 + w * 41 + k * 60) & 255; }));
          // Image starts black, so only what the warp writes shows.
          p.image.fill(0);
          ASSERT_TRUE(QuadWarp(p.image, p.backup, job, std::nullopt));
          const QRect area = job.source ? QRect(2, maxY - 6, 8, 6) : QRect(0, 0, width, height);
          for (int w = area.top(); w <= area.bottom(); ++w)
            for (int u = area.left(); u <= area.right(); ++u)
              ASSERT_TRUE(p.unchanged(u, w)) << bilinear << antialias << static_cast<int>(direction) << " at "
                                             << u << "," << w;
        }
}

TEST(WarpQuad, FlippedCornerOrderTurnsThePictureOver) {
  // The corners must reach the imaging layer in its own order: naming the
  // top corners as the bottom ones mirrors the rows.
  const int size = 6, maxY = size - 1;
  QuadJob job;
  job.corners = {QPoint(0, 0), QPoint(maxY, 0), QPoint(maxY, maxY), QPoint(0, maxY)};
  job.antialias = false;
  Pair p(picture(size, size, [](int u, int w, int k) { return k == 0 ? 40 * w : u; }));
  ASSERT_TRUE(QuadWarp(p.image, p.backup, job, std::nullopt));
  for (int w = 0; w < size; ++w) { EXPECT_EQ(p.at(3, w), 40 * (maxY - w)) << w; }
}

TEST(WarpQuad, ConcaveOrDegeneratePiecesChangeNothingEvenBackFilled) {
  const int size = 10, maxY = size - 1;
  struct Case {
    const char* name;
    std::array<QPoint, 4> corners;
    bool fullHouse;
  };
  const Case cases[] = {
      {"concave", {QPoint(1, 8), QPoint(8, 8), QPoint(3, 5), QPoint(1, 1)}, false},
      {"a point", {QPoint(4, 4), QPoint(4, 4), QPoint(4, 4), QPoint(4, 4)}, false},
      {"a line", {QPoint(1, 8), QPoint(5, 8), QPoint(9, 8), QPoint(3, 8)}, false},
      // The quadrangle itself is fine; its top corners on the picture's edge
      // leave the top piece without height.
      {"full house, flat piece", {QPoint(2, 7), QPoint(7, 7), QPoint(maxY, 0), QPoint(0, 0)}, true},
  };
  for (const Case& c : cases) {
    Pair p(picture(size, size, ramp));
    QuadJob job;
    job.corners = c.corners;
    job.fullHouse = c.fullHouse;
    EXPECT_FALSE(QuadWarp(p.image, p.backup, job, std::array<uint8_t, 3>{1, 2, 3})) << c.name;
    for (int w = 0; w < size; ++w)
      for (int u = 0; u < size; ++u) { ASSERT_TRUE(p.unchanged(u, w)) << c.name; }
  }
}

TEST(WarpField, EqualSourceAndDestinationShiftByHalfAPixel) {
  // One line, source equal to destination: every pixel samples itself plus
  // (0.5, 0.5), the average of its square of four.
  const int width = 9, height = 7;
  const auto value = [](int u, int w) { return 10 * u + 20 * w + (u * w) % 7; };
  Pair p(picture(width, height, [&](int u, int w, int) { return value(u, w); }));
  const std::vector<FieldLine> lines = {{QPoint(2, 2), QPoint(6, 4), QPoint(2, 2), QPoint(6, 4)}};
  EXPECT_TRUE(FieldWarp(p.target(), lines, {}));
  for (int w = 0; w + 1 < height; ++w)
    for (int u = 0; u + 1 < width; ++u) {
      const int sum = value(u, w) + value(u + 1, w) + value(u, w + 1) + value(u + 1, w + 1);
      ASSERT_NEAR(p.at(u, w), sum / 4.0, 0.5 + 1e-9) << u << "," << w;
    }
}

TEST(WarpField, DegenerateLineAndEscKeepTheRowsDone) {
  const int width = 20, height = 16;
  Pair p(picture(width, height, ramp));
  // A line whose ends coincide still gives a direction.
  const std::vector<FieldLine> lines = {{QPoint(4, 4), QPoint(4, 4), QPoint(6, 5), QPoint(6, 5)}};
  int asked = 0;
  const bool finished = FieldWarp(p.target(), lines, [&](int row, int rows) { return row < rows && ++asked > 5; });
  EXPECT_FALSE(finished);
  // Rows 0..4 were warped, the rest were not touched.
  for (int w = 5; w < height; ++w)
    for (int u = 0; u < width; ++u) { ASSERT_TRUE(p.unchanged(u, w)) << u << "," << w; }
  int changed = 0;
  for (int w = 0; w < 5; ++w)
    for (int u = 0; u < width; ++u) changed += !p.unchanged(u, w);
  EXPECT_GT(changed, 0);
}

// A mesh of V x H movable points over the picture as "New mesh" lays it.
MeshGrid evenMesh(int width, int height, int V, int H) {
  const int dx = (width + V) / (V + 1), dy = (height + H) / (H + 1);
  MeshGrid m(V + 2, std::vector<QPoint>(H + 2));
  for (int i = 0; i <= V + 1; ++i)
    for (int j = 0; j <= H + 1; ++j)
      m[i][j] = QPoint(i <= V ? i * dx : width - 1, j <= H ? j * dy : height - 1);
  return m;
}

TEST(WarpMesh, NewMeshIsTheIdentityAndAMovedPointMovesThePicture) {
  const int width = 60, height = 40;
  for (const bool linear : {true, false}) {
    Pair p(picture(width, height, ramp));
    const MeshGrid mesh = evenMesh(width, height, 2, 1);
    EXPECT_TRUE(MeshWarp(p.image, p.backup, mesh, mesh, linear, {}));
    for (int w = 0; w < height; ++w)
      for (int u = 0; u < width; ++u) { ASSERT_TRUE(p.unchanged(u, w)) << linear << " " << u << "," << w; }
    // The destination point of column 1 moved 6 pixels right: the column
    // of the picture that was at its x now lies 6 further.
    MeshGrid moved = mesh;
    moved[1][1] += QPoint(6, 0);
    Pair q(picture(width, height, [](int u, int, int k) { return k == 0 ? 4 * u : 0; }));
    EXPECT_TRUE(MeshWarp(q.image, q.backup, mesh, moved, linear, {}));
    const int x = mesh[1][1].x(), y = mesh[1][1].y(), row = height - 1 - y;
    EXPECT_NEAR(q.at(x + 6, row), 4 * x, 4) << linear;
  }
}

TEST(WarpMesh, FoldedAndStoppedMeshesStayInsideTheRows) {
  const int width = 60, height = 40;
  const MeshGrid mesh = evenMesh(width, height, 3, 2);
  MeshGrid folded = mesh;
  // Points pulled across their neighbours and onto the edges.
  folded[1][1] = QPoint(width - 1, height - 1);
  folded[3][2] = QPoint(0, 0);
  folded[2][1] = folded[2][2];
  for (const bool linear : {true, false}) {
    Pair p(picture(width, height, ramp));
    EXPECT_TRUE(MeshWarp(p.image, p.backup, mesh, folded, linear, {}));
    EXPECT_TRUE(MeshWarp(p.image, p.backup, folded, mesh, linear, {}));
    // Esc in the first pass: nothing reaches the picture.
    Pair q(picture(width, height, ramp));
    EXPECT_FALSE(MeshWarp(q.image, q.backup, mesh, folded, linear, [](int row, int rows) { return row < rows; }));
    for (int w = 0; w < height; ++w)
      for (int u = 0; u < width; ++u) { ASSERT_TRUE(q.unchanged(u, w)); }
  }
}

}  // namespace
}  // namespace q24
