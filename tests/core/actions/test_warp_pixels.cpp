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
    for (int u = 0; u < 5; ++u) EXPECT_TRUE(p.unchanged(u, w));
}

TEST(WarpSmear, StrengthsOfZeroNegativeOrHugeStayInThePicture) {
  for (const double s : {0.0, -3.0, 1e9, -1e300, 1e300}) {
    Pair p(picture(9, 7, ramp));
    DragWarp(p.target(), {1, 1, 6, 5}, true, s);
    if (!(s > 0))
      for (int w = 0; w < 7; ++w)
        for (int u = 0; u < 9; ++u) EXPECT_TRUE(p.unchanged(u, w)) << s;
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
        if (std::hypot(u - 5, w - 5) > 2) EXPECT_TRUE(p.unchanged(u, w)) << c.type << " " << u << "," << w;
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
      if (std::hypot(u - 5, (maxY - w) - 5) >= 2) EXPECT_TRUE(p.unchanged(u, w)) << u << "," << w;
}

TEST(WarpTwirl, OutsideTwirlLongerThanTheCornerDistanceDoesNothing) {
  Pair p(picture(8, 6, ramp));
  TwirlWarp(p.target(), QPoint(1, 1), QPoint(7, 5) + QPoint(20, 20), 1);
  for (int w = 0; w < 6; ++w)
    for (int u = 0; u < 8; ++u) EXPECT_TRUE(p.unchanged(u, w));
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
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.at(2, 1, k), c.expected[k]) << c.name << " channel " << k;
  }
}

TEST(WarpTrig, SplitRowsEqualOneThread) {
  const auto run = [](int threads) {
    const int previous = cv::getNumThreads();
    cv::setNumThreads(threads);
    Pair p(picture(300, 240, [](int u, int w, int k) { return (u * 7 + w * 3 + k * 50) & 255; }));
    TrigWarp(p.target(), {100, 90, 130, 150}, 0, 0.4);
    TwirlWarp(p.target(), QPoint(150, 100), QPoint(190, 60), 2);
    cv::setNumThreads(previous);
    return cv::Mat(240, 300, CV_8UC3, p.image.row(0), p.image.stride()).clone();
  };
  const cv::Mat one = run(1), many = run(4);
  EXPECT_EQ(cv::norm(one, many, cv::NORM_INF), 0);
}

TEST(WarpRemap, DisabledChannelStaysUnwarpedAndSeedsRepeat) {
  const auto run = [](std::array<bool, 3> enabled, RemapKind kind, uint64_t seed) {
    Pair p(picture(40, 30, [](int u, int w, int k) { return (u * 11 + w * 5 + k * 70) & 255; }));
    ipl::OwnedImage xMap, yMap;
    Random random(seed);
    EXPECT_TRUE(RemapMaps(xMap, yMap, 40, 30, QPoint(5, 5), QPoint(15, 9), kind, random));
    RemapThrough(p.image, p.backup, *xMap, *yMap, enabled);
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
  ipl::OwnedImage xMap, yMap;
  Random random(1);
  EXPECT_FALSE(RemapMaps(xMap, yMap, 40, 30, QPoint(5, 5), QPoint(5, 5), RemapKind::Explode, random));
}

}  // namespace
}  // namespace q24
