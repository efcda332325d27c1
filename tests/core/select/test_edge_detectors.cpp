// The edge detectors on small pictures with hand-computed results: the
// luminance threshold, the rows' filters, "Cotour Difference" with its
// neighbour order and repeated edges, the default thresholds, and the
// properties of our Shen-Castan detector.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/random.h"
#include "paint/paint_test_util.h"
#include "select/edge_detectors.h"
#include "select/isef.h"

namespace q24 {
namespace {

using testing::bytesOf;

Plane24 filled(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  Plane24 p(w, h);
  fillColor(p, b, g, r);
  return p;
}

void put(Plane24& p, int x, int y, uint8_t b, uint8_t g, uint8_t r) {
  uint8_t* px = p.pictureRow(y) + 3 * x;
  px[0] = b;
  px[1] = g;
  px[2] = r;
}

int grey(const Plane24& p, int x, int y) { return p.pictureRow(y)[3 * x]; }

// Every pixel 0 or 255 with its three bytes equal.
bool binaryGrey(const Plane24& p) {
  for (int r = 0; r < p.height(); ++r)
    for (int c = 0; c < p.width(); ++c) {
      const uint8_t* px = p.row(r) + 3 * c;
      if ((px[0] != 0 && px[0] != 255) || px[1] != px[0] || px[2] != px[0]) return false;
    }
  return true;
}

int whiteCount(const Plane24& p) {
  int n = 0;
  for (int r = 0; r < p.height(); ++r)
    for (int c = 0; c < p.width(); ++c) n += p.row(r)[3 * c] == 255;
  return n;
}

TEST(EdgeThreshold, LuminanceAgainstTheThreshold) {
  struct Case {
    int r, g, b, threshold;
    bool white;
  };
  const Case cases[] = {
      {0, 0, 0, 0, true},           // threshold 0: everything white
      {255, 255, 255, 252, true},   // L is at most 252 ...
      {255, 255, 255, 253, false},  // ... so 253 makes everything black
      {255, 255, 255, 255, false},
      {100, 100, 100, 99, true},    // (21 + 71 + 7) * 100 div 100 = 99
      {100, 100, 100, 100, false},
      {100, 0, 0, 21, true},        // 2100 div 100
      {100, 0, 0, 22, false},
      {0, 0, 99, 7, false},         // 693 div 100 = 6
      {0, 0, 100, 7, true},
  };
  for (const Case& c : cases) {
    Plane24 p = filled(3, 2, static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.r));
    EdgeThreshold(p, c.threshold);
    EXPECT_EQ(grey(p, 1, 1), c.white ? 255 : 0) << c.r << ' ' << c.g << ' ' << c.b << " at " << c.threshold;
    EXPECT_TRUE(binaryGrey(p));
  }
}

// Rows long enough for the sixteen-pixel blocks and a tail: every pixel
// against the formula.
TEST(EdgeThreshold, WholeRowsMatchTheFormula) {
  Plane24 src(37, 5);
  Random rnd(3);
  for (int r = 0; r < 5; ++r)
    for (int i = 0; i < 3 * 37; ++i) src.row(r)[i] = static_cast<uint8_t>(rnd.next());
  for (const int t : {0, 1, 90, 127, 200, 252, 253}) {
    Plane24 p = src.clone();
    EdgeThreshold(p, t);
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 37; ++c) {
        const uint8_t* s = src.row(r) + 3 * c;
        const int L = (21 * s[2] + 71 * s[1] + 7 * s[0]) / 100;
        const uint8_t* out = p.row(r) + 3 * c;
        ASSERT_EQ(out[0], L >= t ? 255 : 0) << t << " at " << c << ", " << r;
        ASSERT_EQ(out[1], out[0]);
        ASSERT_EQ(out[2], out[0]);
      }
  }
}

TEST(EdgeDetectors, Contour7x7MakesARingAtDistanceThree) {
  Plane24 src = filled(15, 15, 0, 0, 0);
  put(src, 7, 7, 255, 255, 255);
  Plane24 dst(15, 15);
  EdgeSettings s;
  s.detector = EdgeContour7x7;
  s.threshold = 32;
  ASSERT_TRUE(DetectEdges(dst, src, s, ChannelLimits{}));
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      const bool ring = std::max(std::abs(x - 7), std::abs(y - 7)) == 3;
      EXPECT_EQ(grey(dst, x, y), ring ? 255 : 0) << x << ", " << y;
    }
}

TEST(EdgeDetectors, SobelHorizontalFindsAHorizontalStep) {
  // Plane rows 5.. bright: brightness grows with the plane row there.
  Plane24 src = filled(8, 10, 0, 0, 0);
  for (int r = 5; r < 10; ++r) std::fill(src.row(r), src.row(r) + 24, uint8_t{200});
  Plane24 dst(8, 10);
  EdgeSettings s;
  s.detector = EdgeSobelHorizontal;
  s.threshold = 16;
  ASSERT_TRUE(DetectEdges(dst, src, s, ChannelLimits{}));
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(dst.row(r)[3 * c], r == 4 || r == 5 ? 255 : 0) << r << ", " << c;
}

TEST(EdgeDetectors, RowsWithTwoFiltersThresholdTheirResult) {
  // A uniform picture: the Laplacians of its smoothed forms are 0 inside.
  const Plane24 src = filled(12, 12, 90, 90, 90);
  for (const int row : {EdgeLaplaceGauss3, EdgeLaplaceGauss5, EdgeLaplaceMedian, EdgeHiPassBlur}) {
    Plane24 dst(12, 12);
    EdgeSettings s;
    s.detector = row;
    s.threshold = 1;
    ASSERT_TRUE(DetectEdges(dst, src, s, ChannelLimits{})) << row;
    EXPECT_TRUE(binaryGrey(dst)) << row;
    EXPECT_EQ(grey(dst, 6, 6), 0) << row;
    s.threshold = 0;
    ASSERT_TRUE(DetectEdges(dst, src, s, ChannelLimits{}));
    EXPECT_EQ(whiteCount(dst), 144) << row;
  }
}

// "Cotour Difference" before the threshold: d starts at 0 and a neighbour
// replaces it only when strictly larger in magnitude, in the order next
// plane row (left, middle, right), same row (left, right), previous plane
// row (left, middle, right); negative results clamp to 0.
TEST(CotourDifference, NeighbourOrderDecidesTies) {
  struct Neighbour {
    int row, column, value;  // plane row and column offsets from the centre
  };
  struct Case {
    Neighbour first, second;
    int expected;
  };
  const Case cases[] = {
      {{1, -1, 90}, {-1, 1, 110}, 0},   // -10 comes first and stays
      {{1, -1, 110}, {-1, 1, 90}, 10},  // +10 comes first and stays
      {{0, -1, 95}, {0, 1, 120}, 20},   // a larger magnitude later wins
      {{1, 0, 70}, {-1, 0, 120}, 0},    // -30 beats +20
  };
  for (const Case& c : cases) {
    Plane24 src = filled(3, 3, 100, 100, 100);
    for (const Neighbour& n : {c.first, c.second})
      std::fill_n(src.row(1 + n.row) + 3 * (1 + n.column), 3, static_cast<uint8_t>(n.value));
    Plane24 dst(3, 3);
    ASSERT_TRUE(CotourDifference(dst, src, 0, 3, ChannelLimits{}));
    EXPECT_EQ(dst.row(1)[3], c.expected) << c.first.value << " then " << c.second.value;
  }
}

TEST(CotourDifference, EdgesRepeatBeyondThePicture) {
  // One row of 100 and 120: with the edge pixels repeated the left pixel's
  // largest difference is +20; a zero border would have made it -100.
  Plane24 src(2, 1);
  put(src, 0, 0, 100, 100, 100);
  put(src, 1, 0, 120, 120, 120);
  Plane24 dst(2, 1);
  ASSERT_TRUE(CotourDifference(dst, src, 0, 3, ChannelLimits{}));
  EXPECT_EQ(grey(dst, 0, 0), 20);
  EXPECT_EQ(grey(dst, 1, 0), 0);
}

TEST(CotourDifference, ChannelLimitsClampTheDifference) {
  Plane24 src = filled(3, 3, 100, 100, 100);
  std::fill_n(src.row(2), 3, uint8_t{160});
  Plane24 dst(3, 3);
  ChannelLimits limits;
  limits.low = {10, 0, 0};
  limits.high = {40, 255, 255};
  ASSERT_TRUE(CotourDifference(dst, src, 0, 3, limits));
  EXPECT_EQ(dst.row(1)[3], 40);  // blue held at its high limit
  EXPECT_EQ(dst.row(1)[4], 60);
  EXPECT_EQ(dst.row(0)[3 + 1], 0);
  EXPECT_EQ(dst.row(0)[3], 10);  // a difference of 0 lifted to the low limit
}

TEST(CotourDifference, SmoothingChangesTheSourceCopyOnly) {
  Plane24 src = filled(6, 6, 0, 0, 0);
  put(src, 3, 3, 255, 255, 255);
  const std::vector<uint8_t> before = bytesOf(src);
  for (const int smoothing : {1, 2, 3}) {
    Plane24 dst(6, 6);
    ASSERT_TRUE(CotourDifference(dst, src, smoothing, 5, ChannelLimits{}));
    EXPECT_EQ(bytesOf(src), before) << smoothing;
  }
}

TEST(EdgeDetectors, DefaultThresholdFollowsTheRowAndItsRadioButtons) {
  struct Case {
    int row, diff, laplace, hiPass, expected;
  };
  const Case cases[] = {
      {EdgeShenCastan, 0, 1, 0, 3},        {EdgeSobelHorizontal, 0, 1, 0, 16},
      {EdgeSobelVertical, 0, 1, 0, 16},    {EdgeLaplaceGauss3, 0, 1, 0, 32},
      {EdgeContour7x7, 0, 1, 0, 32},       {EdgeLaplaceGauss5, 0, 1, 0, 64},
      {EdgeCotourDifference, 0, 1, 0, 8},  {EdgeCotourDifference, 2, 1, 0, 6},
      {EdgeCotourDifference, 3, 1, 0, 6},  {EdgeLaplaceMedian, 0, 0, 0, 8},
      {EdgeLaplaceMedian, 0, 1, 0, 48},    {EdgeHiPassBlur, 0, 1, 0, 8},
      {EdgeHiPassBlur, 0, 1, 1, 32},
  };
  for (const Case& c : cases) {
    EdgeSettings s;
    s.detector = c.row;
    s.diffSmoothing = c.diff;
    s.laplaceKind = c.laplace;
    s.hiPassKind = c.hiPass;
    EXPECT_EQ(defaultEdgeThreshold(s), c.expected) << "row " << c.row;
  }
}

// --- Shen-Castan ---------------------------------------------------------------------

Plane24 verticalStep(int w, int h, int at, uint8_t dark, uint8_t bright) {
  Plane24 p = filled(w, h, dark, dark, dark);
  for (int r = 0; r < h; ++r) std::fill(p.row(r) + 3 * at, p.row(r) + 3 * w, bright);
  return p;
}

TEST(ShenCastan, UniformPicturesHaveNoEdges) {
  for (const uint8_t v : {uint8_t{0}, uint8_t{37}, uint8_t{255}})
    for (const double b : {0.0, 0.5, 0.9, 1.0}) {
      Plane24 dst(23, 17);
      IsefParams p;
      p.smoothing = b;
      p.ratio = 1;
      ASSERT_TRUE(ShenCastan(dst, filled(23, 17, v, v, v), p));
      EXPECT_EQ(whiteCount(dst), 0) << int{v} << " smoothing " << b;
      EXPECT_TRUE(binaryGrey(dst));
    }
}

TEST(ShenCastan, AStepEdgeGivesALineNextToTheStep) {
  Plane24 dst(40, 30);
  ASSERT_TRUE(ShenCastan(dst, verticalStep(40, 30, 20, 50, 200), IsefParams{}));
  EXPECT_TRUE(binaryGrey(dst));
  for (int y = 0; y < 30; ++y) {
    int inRow = 0;
    for (int x = 0; x < 40; ++x)
      if (grey(dst, x, y) == 255) {
        EXPECT_TRUE(x >= 18 && x <= 21) << x << ", " << y;
        ++inRow;
      }
    EXPECT_GE(inRow, 1) << "row " << y;
  }
}

TEST(ShenCastan, DegenerateParametersStillGiveABinaryMap) {
  const Plane24 src = verticalStep(31, 19, 12, 10, 240);
  struct Case {
    double smoothing;
    int window, thinning;
    bool hysteresis;
    double ratio;
  };
  const Case cases[] = {{0.0, 7, 0, true, 0.99},  {1.0, 7, 0, true, 0.99}, {0.9, 0, 0, true, 0.99},
                        {0.9, 1, 0, true, 0.99},  {0.9, 100, 100, true, 0}, {0.9, 7, 100, false, 1},
                        {0.9, 7, 0, false, 0}};
  for (const Case& c : cases) {
    Plane24 dst(31, 19);
    ASSERT_TRUE(ShenCastan(dst, src, {c.smoothing, c.window, c.thinning, c.hysteresis, c.ratio}));
    EXPECT_TRUE(binaryGrey(dst)) << c.smoothing << ' ' << c.window;
    if (c.smoothing == 0 || c.window <= 1) {
      EXPECT_EQ(whiteCount(dst), 0) << "nothing to cross or to compare";
    }
  }
}

// A noisy picture: a higher threshold (lower ratio) and no hysteresis keep
// fewer edges, never new ones.
Plane24 noisy(int w, int h, uint64_t seed) {
  Plane24 p(w, h);
  Random rnd(seed);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int v = std::clamp((c * 4) % 200 + rnd.mod(60), 0, 255);
      std::fill_n(p.row(r) + 3 * c, 3, static_cast<uint8_t>(v));
    }
  return p;
}

bool subset(const Plane24& a, const Plane24& b) {
  for (int r = 0; r < a.height(); ++r)
    for (int c = 0; c < a.width(); ++c)
      if (a.row(r)[3 * c] == 255 && b.row(r)[3 * c] != 255) return false;
  return true;
}

TEST(ShenCastan, ThresholdsAndHysteresisOnlyRemoveEdges) {
  const Plane24 src = noisy(60, 40, 7);
  Plane24 all(60, 40), high(60, 40), plain(60, 40), thin(60, 40);
  ASSERT_TRUE(ShenCastan(all, src, {0.9, 7, 0, true, 1.0}));
  ASSERT_TRUE(ShenCastan(high, src, {0.9, 7, 0, true, 0.2}));
  ASSERT_TRUE(ShenCastan(plain, src, {0.9, 7, 0, false, 0.2}));
  ASSERT_TRUE(ShenCastan(thin, src, {0.9, 7, 100, true, 1.0}));
  EXPECT_GT(whiteCount(all), whiteCount(high));
  EXPECT_TRUE(subset(high, all));
  EXPECT_TRUE(subset(plain, high));
  EXPECT_TRUE(subset(thin, all));
  EXPECT_LT(whiteCount(thin), whiteCount(all));
}

TEST(ShenCastan, SplitRowsEqualOneThread) {
  const Plane24 src = noisy(800, 400, 11);
  auto run = [&](int threads) {
    Plane24 dst(800, 400);
    const int before = cv::getNumThreads();
    cv::setNumThreads(threads);
    EXPECT_TRUE(ShenCastan(dst, src, IsefParams{}));
    cv::setNumThreads(before);
    return bytesOf(dst);
  };
  const std::vector<uint8_t> one = run(1);
  EXPECT_GT(std::count(one.begin(), one.end(), uint8_t{255}), 0);
  EXPECT_EQ(run(4), one);
}

}  // namespace
}  // namespace q24
