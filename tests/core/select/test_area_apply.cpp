// The passes through the contour and the mask: weights as the plane says
// (blurred or not), the brush's effects on them, the changed box and the
// tile, Mask put back, Esc, and the rows split over the cores.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <memory>
#include <vector>

#include "base/fixed.h"
#include "paint/pixel_step.h"
#include "paint/stroke_engine.h"
#include "paint/paint_test_util.h"
#include "select/area_apply.h"

namespace q24 {
namespace {

using testing::at;
using testing::bytesOf;

// The plain blend of colour c over b with a weight byte, as blendDab
// computes it with capacity `capacity`.
int blended(int c, int b, int weight, int32_t capacity = FixedOne) {
  const int64_t w = (int64_t{weight + 1} * capacity) >> 8;
  return static_cast<int>(((w * c) >> FixedShift) + (((FixedOne - w) * b) >> FixedShift));
}

class AreaApplyTest : public ::testing::Test, protected testing::EngineRig {
 protected:
  AreaApplyTest() : EngineRig(5) {
    testing::makeDocument(d, 9, 7, 100, 100, 100);
    brush.Capacity = FixedOne;
    engine.actionColour = ColorRecord::fromRgb(250, 10, 40);
    bindPlainStep();
  }
  void bindPlainStep() {
    engine.setPixelStep(std::make_unique<PlainColourStep>(RestrictionTest(), BlendMode()));
  }
  // A contour of zeros with the bytes given at picture points.
  void contour(std::initializer_list<std::tuple<int, int, int>> points) {
    CreateContour(d);
    d.ContourBitmap->fill(0);
    for (const auto& [x, y, v] : points) d.ContourBitmap->pictureRow(y)[x] = static_cast<uint8_t>(v);
  }
  void fillMask(uint8_t v) { d.MaskBitmap.fill(v); }
  int red(int x, int y) { return at(d.ImageBitmap, x, y, 2); }

  ContourSettings unblurred{1, 0, 3};
};

TEST_F(AreaApplyTest, ContourBytesAreTheWeightsWithoutBlur) {
  contour({{1, 1, 255}, {3, 2, 128}, {5, 4, 1}});
  ASSERT_TRUE(ApplyThroughContour(d, engine, settings, unblurred, nullptr));
  EXPECT_EQ(red(1, 1), 250);
  EXPECT_EQ(at(d.ImageBitmap, 1, 1, 1), 10);
  EXPECT_EQ(red(3, 2), blended(250, 100, 128));
  EXPECT_EQ(red(5, 4), blended(250, 100, 1));
  EXPECT_EQ(red(0, 0), 100) << "contour 0 leaves the pixel";
  EXPECT_EQ(red(8, 6), 100);
}

TEST_F(AreaApplyTest, BlurredContourSpreadsTheWeightOverTheKernel) {
  contour({{4, 3, 255}});
  ASSERT_TRUE(ApplyThroughContour(d, engine, settings, {1, 1, 3}, nullptr));
  // The 3 x 3 box mean of one 255, rounded: 28 on the nine pixels.
  for (int y = 2; y <= 4; ++y)
    for (int x = 3; x <= 5; ++x) {
      EXPECT_EQ(at(d.WorkMaskBitmap, x, y), 28);
      EXPECT_EQ(red(x, y), blended(250, 100, 28));
    }
  EXPECT_EQ(red(2, 3), 100);
  EXPECT_EQ(red(4, 1), 100);
}

TEST_F(AreaApplyTest, InvertedContourWorksOnTheComplement) {
  contour({{4, 3, 255}});
  InvertContour(d);
  ASSERT_TRUE(ApplyThroughContour(d, engine, settings, unblurred, nullptr));
  EXPECT_EQ(red(4, 3), 100);
  EXPECT_EQ(red(0, 0), 250);
  EXPECT_EQ(red(8, 6), 250);
}

TEST_F(AreaApplyTest, BothPassesPutMaskBack) {
  contour({{4, 3, 255}});
  for (int r = 0; r < d.Height; ++r)
    for (int c = 0; c < d.Width; ++c) d.MaskBitmap.row(r)[c] = static_cast<uint8_t>(r * 20 + c);
  const std::vector<uint8_t> before = bytesOf(d.MaskBitmap);
  ASSERT_TRUE(ApplyThroughContour(d, engine, settings, unblurred, nullptr));
  EXPECT_EQ(bytesOf(d.MaskBitmap), before);
  EXPECT_EQ(at(d.WorkMaskBitmap, 4, 3), 255) << "WorkMask keeps the weights walked";
  d.ChangedTop = 0;
  d.ChangedBottom = d.Height;
  d.ChangedLeft = 0;
  d.ChangedRight = d.Width;
  ASSERT_TRUE(ApplyThroughMask(d, engine, settings));
  EXPECT_EQ(bytesOf(d.MaskBitmap), before);
}

TEST_F(AreaApplyTest, NoContourChangesNothing) {
  const std::vector<uint8_t> before = bytesOf(d.ImageBitmap);
  EXPECT_TRUE(ApplyThroughContour(d, engine, settings, unblurred, nullptr));
  EXPECT_EQ(bytesOf(d.ImageBitmap), before);
}

// The weights go through blendDab: capacity and the inverted coverage
// change what an area gets exactly as they change a dab.
TEST_F(AreaApplyTest, BrushCapacityAndInvertWeighTheArea) {
  struct Case {
    int32_t capacity;
    bool invert;
    int bias;
    int expected;
  };
  const Case cases[] = {
      {FixedOne, false, 32, 250},
      {FixedOne / 2, false, 32, blended(250, 100, 255, FixedOne / 2)},
      // Inverted: a = bias - 255 + 256, the faintest weight for full contour.
      {FixedOne, true, 32, blended(250, 100, 32 - 255 + 255, FixedOne)},
  };
  for (const Case& c : cases) {
    testing::makeDocument(d, 9, 7, 100, 100, 100);
    contour({{4, 3, 255}});
    brush.Capacity = c.capacity;
    brush.Invert = c.invert ? 1 : 0;
    brush.InvertBias = c.bias;
    bindPlainStep();
    ASSERT_TRUE(ApplyThroughContour(d, engine, settings, unblurred, nullptr));
    EXPECT_EQ(red(4, 3), c.expected) << "capacity " << c.capacity << " invert " << c.invert;
  }
}

TEST_F(AreaApplyTest, MaskPassWalksOnlyTheChangedBoxWithTheTileCap) {
  fillMask(200);
  // Plane rows 1..3, columns 2..5.
  d.ChangedTop = 1;
  d.ChangedBottom = 4;
  d.ChangedLeft = 2;
  d.ChangedRight = 6;
  Plane8 tile(2, 1);
  tile.row(0)[0] = 255;
  tile.row(0)[1] = 50;
  settings.tile = &tile;
  ASSERT_TRUE(ApplyThroughMask(d, engine, settings));
  for (int r = 0; r < d.Height; ++r)
    for (int c = 0; c < d.Width; ++c) {
      const bool inside = r >= 1 && r < 4 && c >= 2 && c < 6;
      const int weight = c % 2 == 0 ? 200 : 50;
      EXPECT_EQ(d.ImageBitmap.row(r)[3 * c + 2], inside ? blended(250, 100, weight) : 100)
          << "row " << r << " column " << c;
    }
  EXPECT_EQ(at(d.MaskBitmap, 0, 0), 200);
}

TEST_F(AreaApplyTest, ContourPassIgnoresTheTile) {
  contour({{4, 3, 255}});
  Plane8 tile(1, 1);
  tile.row(0)[0] = 10;
  settings.tile = &tile;
  ASSERT_TRUE(ApplyThroughContour(d, engine, settings, unblurred, nullptr));
  EXPECT_EQ(red(4, 3), 250);
}

TEST_F(AreaApplyTest, EscKeepsTheRowsDoneAndPutsMaskBack) {
  CreateContour(d);
  d.ContourBitmap->fill(255);
  fillMask(7);
  std::vector<std::pair<int, int>> calls;
  const ProgressFn progress = [&](int row, int rows) {
    calls.emplace_back(row, rows);
    return row == 3;
  };
  EXPECT_FALSE(ApplyThroughContour(d, engine, settings, unblurred, progress));
  for (int r = 0; r < d.Height; ++r) EXPECT_EQ(d.ImageBitmap.row(r)[2], r < 3 ? 250 : 100) << r;
  EXPECT_EQ(at(d.MaskBitmap, 4, 4), 7);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), std::make_pair(0, 7));
  EXPECT_EQ(calls.back(), std::make_pair(100, 100));
}

// A picture large enough to be split: the plain step's rows go to several
// threads, and the result is the single-threaded one.
TEST_F(AreaApplyTest, SplitRowsEqualOneThread) {
  auto run = [&](int threads) {
    testing::makeDocument(d, 700, 500, 30, 90, 160);
    CreateContour(d);
    Random pattern(3);
    for (int r = 0; r < d.Height; ++r)
      for (int c = 0; c < d.Width; ++c) d.ContourBitmap->row(r)[c] = static_cast<uint8_t>(pattern.next());
    bindPlainStep();
    const int before = cv::getNumThreads();
    cv::setNumThreads(threads);
    ApplyThroughContour(d, engine, settings, {1, 1, 5}, [](int, int) { return false; });
    cv::setNumThreads(before);
    EXPECT_TRUE(engine.pixelStep()->rowsIndependent());
    return bytesOf(d.ImageBitmap);
  };
  const std::vector<uint8_t> one = run(1);
  EXPECT_EQ(run(4), one);
}

TEST_F(AreaApplyTest, RandomDrawingStepsKeepTheirRowsInOrder) {
  brush.Random = 2;  // chalk draws per pixel
  CreateContour(d);
  engine.setPixelStep(std::make_unique<PlainColourStep>(RestrictionTest(), BlendMode()));
  ApplyThroughContour(d, engine, settings, unblurred, nullptr);
  EXPECT_FALSE(engine.pixelStep()->rowsIndependent());
}

}  // namespace
}  // namespace q24
