// Coverage of dabs, segments and shapes, against hand-computed values and
// against naive ring-by-ring drawings with the rasteriser's own discs.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "paint/falloff.h"
#include "paint/rasterizer.h"
#include "paint_test_util.h"

namespace q24 {
namespace {

using testing::at;
using testing::bytesOf;
using testing::countSet;

class RasterTest : public ::testing::Test {
 protected:
  explicit RasterTest(int w = 128, int h = 96)
      : work(w, h), mask(w, h), workDc(work), maskDc(mask) {}
  void begin() {
    raster.bind(&workDc, &maskDc, &brush, &types, &random);
    raster.beginStroke();
  }
  void clear() {
    work.fill(0);
    mask.fill(0);
  }
  int maxY() const { return work.maxY(); }

  Plane8 work, mask;
  mgl::Context workDc, maskDc;
  BrushSettings brush;
  BrushTypeSettings types;
  Random random{12345};
  ShapeRasterizer raster;
};

// --- the soft brush against the ring-by-ring drawing ---------------------------------------

// The filled soft dab as rings of discs, outer first, each a fillEllipseCoord.
void referenceSoftDab(Plane8& p, const BrushSettings& b, const BrushTypeSettings& t, int cx,
                      int row, int r) {
  mgl::Context dc(p);
  const double R = b.Size == 1 ? r : b.Size;
  const int c0 = b.Size == 1 ? 0 : roundEven(r - b.Size / 2.0);
  for (int i = roundEven(r + b.Size / 2.0); i >= c0 + 1; --i) {
    dc.setColorCI(FalloffProfile(R, i - c0, b.FallFact, t.Br1_ArithType, t.Br1_Multiply).coverage);
    dc.fillEllipseCoord(cx, row, i + 1, i + 1);
  }
  dc.setColorCI(255);
  dc.fillEllipseCoord(cx, row, c0 + 1, c0 + 1);
}

void referenceSoftRing(Plane8& p, const BrushSettings& b, const BrushTypeSettings& t, int cx,
                       int row, int r) {
  mgl::Context dc(p);
  const double e = std::max(1.0, b.Size / 2.0);
  const int f = roundEven(r - e) + 1;
  for (int k = b.Size; k >= 1; --k) {
    dc.setColorCI(FalloffProfile(e, k - e, b.FallFact, t.Br1_ArithType, t.Br1_Multiply).coverage);
    dc.fillEllipseCoord(cx, row, f + k, f + k);
  }
  dc.setColorCI(0);
  dc.fillEllipseCoord(cx, row, f, f);
}

// The soft segment: rings n = R..0, each a gated walk of the whole segment
// with stamps of radius n, stopping after the first ring above full.
void referenceSoftSegment(Plane8& p, const BrushSettings& b, const BrushTypeSettings& t, int x1,
                          int r1, int x2, int r2) {
  mgl::Context dc(p);
  const int R = std::max(1, roundEven(b.Size / 2.0));
  for (int n = R; n >= 0; --n) {
    const FalloffValue v = FalloffProfile(R, n, b.FallFact, t.Br1_ArithType, t.Br1_Multiply);
    dc.setColorCI(v.coverage);
    int counter = b.Step + 1;
    mgl::lineEngine(mgl::toFixed(x1), mgl::toFixed(r1), mgl::toFixed(x2), mgl::toFixed(r2),
                    [&](int x, int row) {
                      if (counter <= b.Step) {
                        ++counter;
                        return;
                      }
                      counter = 2;
                      if (b.CircularFootprint)
                        dc.fillEllipseCoord(x, row, n, n);
                      else
                        dc.fillRect(x - n, row - n, x + n + 1, row + n + 1);
                    });
    if (v.raw > 255) break;
  }
}

struct Profile {
  int fallFact, arith, multiply;
};
const Profile profiles[] = {{100, 0, 1}, {20, 0, 1},  {0, 0, 1},
                            {50, 1, 1},  {100, 2, 1}, {100, 2, 3}};

TEST_F(RasterTest, SoftDabsEqualTheirRingByRingDrawing) {
  brush.Style = 1;
  for (const Profile& pr : profiles)
    for (int size : {1, 4, 9, 33})
      for (int r : {1, 2, 7, 30})
        for (bool outline : {false, true})
          for (auto [cx, cy] : {std::pair{60, 45}, std::pair{3, 90}}) {
            SCOPED_TRACE(::testing::Message()
                         << "fall " << pr.fallFact << " arith " << pr.arith << " mult "
                         << pr.multiply << " size " << size << " r " << r << " outline " << outline
                         << " at " << cx << "," << cy);
            brush.Size = size;
            brush.FallFact = pr.fallFact;
            types.Br1_ArithType = pr.arith;
            types.Br1_Multiply = pr.multiply;
            clear();
            begin();
            raster.dab(cx, cy, r, outline);
            Plane8 expected(work.width(), work.height());
            if (outline)
              referenceSoftRing(expected, brush, types, cx, maxY() - cy, r);
            else
              referenceSoftDab(expected, brush, types, cx, maxY() - cy, r);
            ASSERT_EQ(bytesOf(work), bytesOf(expected));
          }
}

TEST_F(RasterTest, SoftSegmentsEqualTheirRingByRingDrawing) {
  brush.Style = 1;
  for (const Profile& pr : profiles)
    for (int size : {1, 6, 21})
      for (int step : {1, 3})
        for (bool circular : {true, false})
          for (auto [x1, y1, x2, y2] : {std::tuple{10, 20, 90, 47}, std::tuple{40, 40, 40, 40},
                                        std::tuple{-5, 80, 30, 100}}) {
            SCOPED_TRACE(::testing::Message()
                         << "fall " << pr.fallFact << " arith " << pr.arith << " size " << size
                         << " step " << step << " circular " << circular);
            brush.Size = size;
            brush.Step = step;
            brush.CircularFootprint = circular;
            brush.FallFact = pr.fallFact;
            types.Br1_ArithType = pr.arith;
            types.Br1_Multiply = pr.multiply;
            clear();
            begin();
            raster.segment(x1, y1, x2, y2);
            Plane8 expected(work.width(), work.height());
            referenceSoftSegment(expected, brush, types, x1, maxY() - y1, x2, maxY() - y2);
            ASSERT_EQ(bytesOf(work), bytesOf(expected));
          }
}

// One-point soft segments in a row on the same rasteriser, each changing
// one setting the footprint depends on (or none), at points inside, on the
// edges and partly or wholly outside the plane, over a plane that is not
// empty: only the footprint's pixels change.
TEST_F(RasterTest, OnePointSoftSegmentsFollowTheirSettingsAndKeepTheRest) {
  struct Case {
    int size, fallFact, arith, multiply;
    bool circular;
    int x, y;
  };
  const Case cases[] = {
      {21, 100, 0, 1, true, 60, 45},   {21, 100, 0, 1, true, 61, 44},
      {21, 40, 0, 1, true, 0, 0},      {21, 40, 1, 1, true, 127, 95},
      {21, 40, 2, 1, true, -3, 50},    {21, 40, 2, 3, true, 130, 10},
      {21, 40, 2, 3, false, 64, -8},   {30, 40, 2, 3, false, 20, 100},
      {30, 40, 2, 3, true, 126, 1},    {8, 100, 0, 1, true, 5, 90},
      {1, 100, 0, 1, true, 0, 95},     {1, 100, 0, 1, false, 127, 0},
      {60, 0, 0, 1, true, 64, 48},     {21, 100, 0, 1, true, -40, -40},
      {21, 100, 0, 1, true, 60, 45},
  };
  brush.Style = 1;
  brush.Step = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "size " << c.size << " fall " << c.fallFact << " arith " << c.arith
                 << " mult " << c.multiply << " circular " << c.circular << " at " << c.x << ","
                 << c.y);
    brush.Size = c.size;
    brush.FallFact = c.fallFact;
    brush.CircularFootprint = c.circular;
    types.Br1_ArithType = c.arith;
    types.Br1_Multiply = c.multiply;
    work.fill(9);
    begin();
    raster.segment(c.x, c.y, c.x, c.y);
    Plane8 expected(work.width(), work.height());
    expected.fill(9);
    referenceSoftSegment(expected, brush, types, c.x, maxY() - c.y, c.x, maxY() - c.y);
    ASSERT_EQ(bytesOf(work), bytesOf(expected));
  }
}

// A one-point segment of Size 20 (R = 10): the coverage at distance d is the
// profile at the smallest disc radius n reaching it (n * n + n >= d * d).
TEST_F(RasterTest, SoftProfilesByHand) {
  brush.Style = 1;
  brush.Size = 20;
  brush.FallFact = 100;
  struct Case {
    int arith, dx, dy, coverage;
  };
  const Case cases[] = {
      {0, 0, 0, 255}, {0, 5, 0, 128}, {0, 0, 9, 26}, {0, 3, 4, 128}, {0, 10, 0, 0},
      {1, 0, 0, 255}, {1, 5, 0, 191}, {1, 0, 9, 48}, {1, 11, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "arith " << c.arith << " at " << c.dx << "," << c.dy);
    types.Br1_ArithType = c.arith;
    clear();
    begin();
    raster.segment(50, 40, 50, 40);
    EXPECT_EQ(at(work, 50 + c.dx, 40 + c.dy), c.coverage);
  }
}

// --- the step gate ------------------------------------------------------------------------

TEST_F(RasterTest, StepGateLaysADabEveryStepPoints) {
  brush.Style = 2;
  brush.Size = 4;  // discs of radius 2
  brush.Step = 1;
  begin();
  raster.segment(10, 20, 60, 20);
  for (int x = 8; x <= 62; ++x) EXPECT_EQ(at(work, x, 20), 255) << x;
  for (int x = 10; x <= 60; ++x) EXPECT_EQ(at(work, x, 22), 255) << x;
  EXPECT_EQ(at(work, 35, 23), 0);

  brush.Step = 10;
  clear();
  begin();
  raster.segment(10, 20, 60, 20);
  for (int x = 0; x < work.width(); ++x) {
    const int nearest = std::clamp((x + 5) / 10 * 10, 10, 60);
    EXPECT_EQ(at(work, x, 20), std::abs(x - nearest) <= 2 ? 255 : 0) << x;
  }
  // The counter runs on into the next segment: 60 was a dab, so the next
  // dab is 10 points further, at 70.
  raster.segment(61, 20, 80, 20);
  EXPECT_EQ(at(work, 69, 20), 255);
  EXPECT_EQ(at(work, 70, 20), 255);
  EXPECT_EQ(at(work, 66, 20), 0);
  EXPECT_EQ(at(work, 80, 20), 255);
}

TEST_F(RasterTest, ContourStopsTheSegmentAtTheFirstHit) {
  Plane8 contour(work.width(), work.height());
  contour.pictureRow(20)[30] = 1;
  bool hit = false;
  brush.Style = 2;
  brush.Size = 1;
  brush.Step = 1;
  begin();
  raster.setContourClip(&contour, &hit);
  raster.segment(10, 20, 60, 20);
  EXPECT_TRUE(hit);
  EXPECT_EQ(at(work, 29, 20), 255);
  EXPECT_EQ(at(work, 30, 20), 0);
  EXPECT_EQ(at(work, 50, 20), 0);
  // The latch is cleared for the next segment.
  raster.segment(10, 30, 60, 30);
  EXPECT_EQ(at(work, 60, 30), 255);
}

// --- the pattern styles -----------------------------------------------------------------

TEST_F(RasterTest, PatternStylesStayInsideTheirFootprint) {
  brush.Size = 20;
  brush.Thickness = 1;
  brush.Step = 1;
  for (int style : {3, 4, 5, 6, 7}) {
    SCOPED_TRACE(style);
    brush.Style = style;
    clear();
    begin();
    raster.segment(60, 40, 60, 40);
    EXPECT_GT(countSet(work), 0);
    // Every mark within the footprint of one point: offsets up to Size div 2.
    for (int y = 0; y < work.height(); ++y)
      for (int x = 0; x < work.width(); ++x)
        if (at(work, x, y) != 0) {
          EXPECT_LE(std::abs(x - 60), 10) << x << "," << y;
          EXPECT_LE(std::abs(y - 40), 10) << x << "," << y;
        }
  }
}

TEST_F(RasterTest, VaryIntensityAndInvertPrefill) {
  brush.Size = 16;
  brush.Step = 1;
  brush.VaryIntensity = 40;
  for (int style : {3, 4, 7}) {
    SCOPED_TRACE(style);
    brush.Style = style;
    brush.Invert = 0;
    clear();
    begin();
    raster.segment(20, 40, 80, 40);
    std::set<int> seen;
    for (uint8_t v : bytesOf(work))
      if (v) seen.insert(v);
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(*seen.begin(), 216);
    EXPECT_GT(seen.size(), 3u);

    // Inverted: the whole hard footprint of the line is at least 1 first.
    brush.Invert = 1;
    clear();
    begin();
    raster.segment(20, 40, 80, 40);
    for (int x = 20; x <= 80; ++x)
      for (int dy = -8; dy <= 8; ++dy) EXPECT_GE(at(work, x, 40 + dy), 1) << x << "," << dy;
    EXPECT_EQ(at(work, 50, 50), 0);
    EXPECT_EQ(raster.stepCounter(), 2);  // the pre-fill put the counter back
  }
}

TEST_F(RasterTest, BristlesKeepTheirPatternForTheWholeStroke) {
  brush.Style = 5;
  brush.Size = 20;
  brush.PointNumber = 7;
  brush.Step = 1;
  begin();
  raster.segment(20, 20, 40, 20);
  ASSERT_EQ(raster.bristleCount(), 7);
  const auto first = raster.bristles();
  raster.segment(40, 20, 40, 60);
  EXPECT_EQ(raster.bristleCount(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(raster.bristles()[i].dx, first[i].dx);
    EXPECT_EQ(raster.bristles()[i].dy, first[i].dy);
  }
  // Each dab point stamps the same offsets: the point (40, 50) carries the
  // whole pattern.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(work.at(40 + first[i].dx, maxY() - 50 + first[i].dy)[0], 255);
  // A new stroke draws anew.
  begin();
  EXPECT_EQ(raster.bristleCount(), 0);
}

TEST_F(RasterTest, CombLiesAcrossTheFirstSegment) {
  brush.Style = 6;
  brush.Size = 20;
  brush.Thickness = 1;
  brush.Spacing = 2;  // pairs every 3 points
  brush.Step = 1;
  begin();
  raster.segment(20, 40, 60, 40);  // horizontal: the comb is vertical
  // Points walked 0..9 from the centre: pairs at 0, 3, 6, 9.
  ASSERT_EQ(raster.bristleCount(), 8);
  std::set<int> offsets;
  for (int i = 0; i < raster.bristleCount(); ++i) {
    EXPECT_EQ(raster.bristles()[i].dx, 0);
    offsets.insert(raster.bristles()[i].dy);
  }
  EXPECT_EQ(offsets, (std::set<int>{-9, -6, -3, 0, 3, 6, 9}));
  raster.segment(60, 40, 60, 80);  // the stroke turns; the comb does not
  EXPECT_EQ(raster.bristleCount(), 8);
  for (int i = 0; i < raster.bristleCount(); ++i) EXPECT_EQ(raster.bristles()[i].dx, 0);
  EXPECT_EQ(at(work, 60, 70 + 9), 255);
  EXPECT_EQ(at(work, 60 + 9, 70), 0);

  // With a falloff each pair is FallFact % weaker than the one before.
  brush.FallFact = 50;
  brush.FallFactor = 0.5;
  clear();
  begin();
  raster.segment(20, 40, 60, 40);
  std::vector<int> cover;
  for (int i = 0; i < raster.bristleCount(); i += 2) cover.push_back(raster.bristles()[i].coverage);
  EXPECT_EQ(cover, (std::vector<int>{255, 128, 64, 32}));
}

// Bristles beyond the table are not made: a style 5 circle asks for
// 2 x PointNumber and a dense comb for a pair per point.
TEST_F(RasterTest, TheBristleTableNeverOverflows) {
  brush.Style = 5;
  brush.Size = 10;
  brush.PointNumber = 90;
  begin();
  raster.dab(60, 40, 20, false);
  EXPECT_EQ(raster.bristleCount(), ShapeRasterizer::BristleTableSize);

  Plane8 big(700, 50), bigMask(700, 50);
  mgl::Context bigDc(big), bigMaskDc(bigMask);
  brush.Style = 6;
  brush.Size = 600;
  brush.Spacing = 0;
  brush.Thickness = 1;
  raster.bind(&bigDc, &bigMaskDc, &brush, &types, &random);
  raster.beginStroke();
  raster.segment(300, 0, 300, 49);  // vertical: the comb runs across x
  EXPECT_EQ(raster.bristleCount(), ShapeRasterizer::BristleTableSize);
  // The pairs kept are the ones nearest the centre.
  int widest = 0;
  for (int i = 0; i < raster.bristleCount(); ++i)
    widest = std::max(widest, std::abs(raster.bristles()[i].dx));
  EXPECT_EQ(widest, 49);
}

// --- dabs, circles, rectangles, ellipses -----------------------------------------------------

TEST_F(RasterTest, HardCirclesAndTheirOutlines) {
  brush.Style = 2;
  struct Case {
    int size, r;
    bool outline;
    int outer;  // covered out to this radius
    int inner;  // cleared out to this radius; -1 none
  };
  const Case cases[] = {
      {1, 10, false, 11, -1},
      {4, 10, false, 12, -1},
      {4, 10, true, 12, 8},
      {10, 2, true, 7, -1},  // the inner radius 2 - 5 is negative: nothing cleared
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "size " << c.size << " r " << c.r << " outline " << c.outline);
    brush.Size = c.size;
    clear();
    begin();
    raster.dab(60, 40, c.r, c.outline);
    Plane8 expected(work.width(), work.height());
    mgl::Context dc(expected);
    dc.setColorCI(255);
    dc.fillEllipseCoord(60, maxY() - 40, c.outer, c.outer);
    dc.setColorCI(0);
    dc.fillEllipseCoord(60, maxY() - 40, c.inner, c.inner);
    EXPECT_EQ(bytesOf(work), bytesOf(expected));
  }
}

TEST_F(RasterTest, RectanglesByStyle) {
  // Picture rectangle (20, 10)-(50, 30), Size 6 (half 3).
  struct Case {
    int style;
    bool outline;
    int inside, border, outsideNear;  // at (35, 20), (35, 10), (35, 6)
  };
  const Case cases[] = {
      {2, false, 255, 255, 255},  // expanded by 3: rows 7..33
      {2, true, 0, 255, 255},     // the inset by Size leaves rows 13..27 cleared
      {4, false, 255, 255, 255},  // pattern styles fill plainly
      {7, true, 0, 255, 255},
  };
  brush.Size = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style << " outline " << c.outline);
    brush.Style = c.style;
    clear();
    begin();
    raster.rectangle(20, 10, 50, 30, 10, c.outline);
    EXPECT_EQ(at(work, 35, 20), c.inside);
    EXPECT_EQ(at(work, 35, 10), c.border);
    EXPECT_EQ(at(work, 35, 7), c.outsideNear);
    EXPECT_EQ(at(work, 35, 6), 0);
    EXPECT_EQ(at(work, 53, 20), 255);
    EXPECT_EQ(at(work, 54, 20), 0);
    if (c.outline) {
      EXPECT_EQ(at(work, 35, 12), 255);
      EXPECT_EQ(at(work, 35, 13), 0);
    }
  }
}

TEST_F(RasterTest, SoftRectangleRisesTowardItsCore) {
  brush.Style = 1;
  brush.Size = 8;
  brush.FallFact = 100;
  begin();
  raster.rectangle(20, 10, 80, 50, 20, false);
  // Base inset by r = 20: x 40..60, y 30..30; c0 = round(20 - 4) = 16, so
  // the full core reaches 17 beyond the base.
  EXPECT_EQ(at(work, 50, 30), 255);
  EXPECT_EQ(at(work, 50, 30 + 17), 255);
  const int edge = at(work, 50, 30 + 20);
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);
  EXPECT_EQ(at(work, 50, 30 + 26), 0);
  // Monotone toward the core along a column.
  for (int y = 30 + 25; y > 30; --y) EXPECT_LE(at(work, 50, y), at(work, 50, y - 1)) << y;
}

TEST_F(RasterTest, EllipsesFillTheInscribedShape) {
  brush.Style = 2;
  brush.Size = 4;
  begin();
  raster.ellipse(20, 10, 60, 30, 10, true);
  // Expanded by 2: the ellipse in x 18..62, y 8..32; the inner one inset by
  // 4 more is cleared.
  EXPECT_EQ(at(work, 18, 20), 255);
  EXPECT_EQ(at(work, 40, 8), 255);
  EXPECT_EQ(at(work, 40, 20), 0);
  EXPECT_EQ(at(work, 19, 9), 0);  // the corner lies outside
  EXPECT_EQ(at(work, 17, 20), 0);
}

// --- scratches, filters, clearing ------------------------------------------------------------

TEST_F(RasterTest, ScratchesGoIntoMask) {
  brush.Size = 10;
  brush.ScrThick = 1;
  const PlaneRect shape{30, 60, 30, 90};    // inclusive plane bounds
  const PlaneRect dabRect{23, 68, 23, 98};  // 75 x 45
  for (int pattern = 1; pattern <= 5; ++pattern) {
    SCOPED_TRACE(pattern);
    brush.Scratch = pattern;
    brush.ScrNumber = 0;
    clear();
    begin();
    raster.scratches(shape, dabRect);
    EXPECT_EQ(countSet(mask), 0);  // no scratches: "Regular grid" has no spacing either

    brush.ScrNumber = 40;
    raster.scratches(shape, dabRect);
    EXPECT_GT(countSet(mask), 0);
    EXPECT_EQ(countSet(work), 0);
    // Corners are drawn from the scratch area (shape expanded by 5: 25..95,
    // 25..65) inward by up to DabRect's size (75 x 45), widened by a stamp.
    for (int r = 0; r < mask.height(); ++r)
      for (int x = 0; x < mask.width(); ++x)
        if (mask.row(r)[x]) {
          EXPECT_GE(x, 95 - 74 - 1);
          EXPECT_GE(r, 65 - 44 - 1);
        }
  }
}

TEST_F(RasterTest, RegularGridLinesFollowTheSpacing) {
  brush.Size = 2;
  brush.ScrThick = 1;
  brush.Scratch = 4;
  brush.ScrNumber = 20;  // spacing 200 / 20 = 10
  begin();
  const PlaneRect shape{20, 50, 20, 60};
  const PlaneRect dabRect{19, 52, 19, 62};  // w 43, h 33
  raster.scratches(shape, dabRect);
  // Area: left 19, top 19, right 61, bottom 51; columns 19, 29, 39, 49, 59
  // and rows 19, 29, 39, 49.
  for (int x : {19, 29, 39, 49, 59}) EXPECT_EQ(mask.row(35)[x], 255) << x;
  for (int r : {19, 29, 39, 49}) EXPECT_EQ(mask.row(r)[35], 255) << r;
  EXPECT_EQ(mask.row(35)[35], 0);
  EXPECT_EQ(mask.row(35)[69], 0);
}

TEST_F(RasterTest, FiltersStayInsideTheDabRectangle) {
  brush.Style = 2;
  brush.Size = 10;
  brush.Blur = 1;
  brush.Bkernel = 5;
  brush.FilterOn = 1;
  begin();
  raster.dab(60, 40, 1, false);  // a disc of radius 1 + 10 - 5
  const std::vector<uint8_t> before = bytesOf(work);
  const PlaneRect rect{maxY() - 40 - 8, maxY() - 40 + 9, 60 - 8, 60 + 9};
  raster.filters(rect);
  // A box blur of the disc's rim inside the rectangle; outside unchanged.
  int changed = 0;
  for (int r = 0; r < work.height(); ++r)
    for (int x = 0; x < work.width(); ++x) {
      const bool inside = r >= rect.top && r < rect.bottom && x >= rect.left && x < rect.right;
      const uint8_t b = before[static_cast<size_t>(r) * work.width() + x];
      if (!inside) {
        EXPECT_EQ(work.row(r)[x], b);
      }
      changed += work.row(r)[x] != b;
    }
  EXPECT_GT(changed, 0);
  // The middle of the disc, far from the rim, stays full.
  EXPECT_EQ(at(work, 60, 40), 255);
}

TEST_F(RasterTest, ClearingADabRectangleClearsBothPlanes) {
  work.fill(200);
  mask.fill(100);
  brush.Size = 4;
  begin();
  raster.clearDabRect({10, 20, 30, 40});
  // Expanded by 2 on each side: rows 8..21, columns 28..41.
  EXPECT_EQ(work.row(8)[28], 0);
  EXPECT_EQ(mask.row(21)[41], 0);
  EXPECT_EQ(work.row(7)[30], 200);
  EXPECT_EQ(mask.row(15)[42], 100);
  EXPECT_EQ(workDc.colorIndex(), 255);
}

}  // namespace
}  // namespace q24
