// The 3 x 3 filters and the 7 x 7 convolution on small pictures, against
// values worked out by hand.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <vector>

#include "actions/convolution.h"
#include "actions/simple_filters.h"
#include "paint/paint_test_util.h"

namespace q24 {
namespace {

using testing::at;

// A grey picture given as seen, top row first.
void fillGrey(ImageDocument& d, const std::vector<std::vector<int>>& rows) {
  // The width comes from the first row and the height from the number of rows, so rows must not be
  // empty and every row needs at least as many values as the first. Each value is written to all
  // three channels of the pixel, which is why the checks below can read any channel of a grey
  // result.
  testing::makeDocument(d, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x)
      for (int k = 0; k < 3; ++k) d.ImageBitmap.pictureRow(y)[3 * x + k] = static_cast<uint8_t>(rows[y][x]);
  // Every filter here reads BackupBitmap and writes ImageBitmap, so the backup must be taken after
  // the picture is filled. Without it the filters would read an empty or stale source.
  d.BackupBitmap.copyFrom(d.ImageBitmap);
}

// Every pixel and channel differs.
void fillPattern(ImageDocument& d, int w, int h) {
  testing::makeDocument(d, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = d.ImageBitmap.pictureRow(y) + 3 * x;
      // The casts keep only the low eight bits. At x = 7, y = 0 the first channel is 259, which is
      // stored as 3. At x = 60, y = 36 the third channel is 250 - 180 - 252 = -182, which is
      // stored as 74.
      p[0] = static_cast<uint8_t>(x * 37 + y * 11);
      p[1] = static_cast<uint8_t>((x * x + 3 * y * y) % 251);
      p[2] = static_cast<uint8_t>(250 - 3 * x - 7 * y);
    }
  d.BackupBitmap.copyFrom(d.ImageBitmap);
}

// Fills the binding field by field and skips bindFilter3x3. A divisor of 0 or a rule outside the
// known range therefore reaches the filter unchanged. Fields not set here, such as foreground and
// limits, keep their defaults.
Filter3x3Binding binding(std::array<int, 9> kernel, int divisor, int bias, int rule, bool wrap = false) {
  Filter3x3Binding b;
  b.kernel = kernel;
  b.divisor = divisor;
  b.bias = bias;
  b.rule = rule;
  b.wrap = wrap;
  return b;
}

// Loads one built-in row into a record and binds it with a white foreground and no captured
// effects. The binding it returns carries whatever divisor, rule and wrap that built-in row holds.
Filter3x3Binding builtIn(int row) {
  FilterRecord r;
  loadBuiltInFilter3x3(r, row);
  return bindFilter3x3(r, {255, 255, 255}, CapturedEffects{});
}

// The generator is seeded with 3 on every call, so any rule that draws random numbers gives the
// same picture each time. The whole-image call returns false on failure, and callers wrap it in
// ASSERT_TRUE.
bool wholeImage(ImageDocument& d, const Filter3x3Binding& b, const CapturedEffects& effects = {}) {
  Random random(3);
  RestrictionTest none;
  return Filter3x3WholeImage(d, b, effects, none, random, nullptr);
}

// Seen as: 10 20 30 / 40 50 60 / 70 80 90; the centre pixel's cells in
// reading order are 10, 20, ..., 90.
const std::vector<std::vector<int>> Ramp = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};

struct RuleCase {
  const char* what;
  Filter3x3Binding b;
  int want;
};

// The centre of the ramp, by the general path and by the whole-image pass.
void checkCentre(const std::vector<RuleCase>& cases) {
  ImageDocument d;
  fillGrey(d, Ramp);
  for (const RuleCase& c : cases) {
    uint8_t out[3];
    // Pixel (1, 1) is the centre of the 3 x 3 ramp, so all nine cells are inside the picture and
    // no border rule applies.
    filter3x3Pixel(c.b, d.BackupBitmap, 1, 1, out);
    EXPECT_EQ(out[0], c.want) << c.what;
    EXPECT_EQ(out[2], c.want) << c.what;
    // Each case restores ImageBitmap from the backup, so the previous case's result is never
    // filtered a second time. The whole-image check reads channel 1, and together with the two
    // channels read above all three channels are covered.
    d.ImageBitmap.copyFrom(d.BackupBitmap);
    ASSERT_TRUE(wholeImage(d, c.b));
    EXPECT_EQ(at(d.ImageBitmap, 1, 1, 1), c.want) << c.what << " (whole image)";
  }
}

TEST(Filter3x3Rules, Linear) {
  // In order, the cases give: (70 + 80 + 90 - 10 - 20 - 30) / 4 = 45; (10 - 90) / 3 = -26.67,
  // truncated to -26, plus 100 = 74; 9 × 50 = 450, clamped to 255; and 50 / -2 = -25, plus 100 =
  // 75.
  checkCentre({
      // The top row as listed weighs the row above as seen.
      {"Emboss horizontal / 4", binding({-1, -1, -1, 0, 0, 0, 1, 1, 1}, 4, 0, RuleLinear), 45},
      {"upper-left minus lower-right, truncated toward zero", binding({1, 0, 0, 0, 0, 0, 0, 0, -1}, 3, 100, RuleLinear), 74},
      {"saturates high", binding({0, 0, 0, 0, 9, 0, 0, 0, 0}, 1, 0, RuleLinear), 255},
      {"negative divisor", binding({0, 0, 0, 0, 1, 0, 0, 0, 0}, -2, 100, RuleLinear), 75},
  });
}

TEST(Filter3x3Rules, ClosestColour) {
  // With a divisor of 10, 9 × 50 / 10 = 45 lies 5 from both 40 and 50, and the cell that comes
  // first in reading order, 40, wins. The third case picks the same 40 and only then adds the bias
  // of 7, giving 47.
  checkCentre({
      {"s = 80 picks the cell holding 80", binding({1, 0, 0, 0, 0, 0, 0, 0, -1}, 1, 0, RuleClosest), 80},
      {"a tie takes the first cell", binding({0, 0, 0, 0, 9, 0, 0, 0, 0}, 10, 0, RuleClosest), 40},
      {"bias after the pick", binding({0, 0, 0, 0, 9, 0, 0, 0, 0}, 10, 7, RuleClosest), 47},
  });
}

TEST(Filter3x3Rules, Difference) {
  checkCentre({
      {"Graver up / 4", binding({2, 2, 2, 2, 2, 2, 2, 2, 2}, 4, 128, RuleDifference), 148},
      {"Contour difference, truncated toward zero", binding({-1, -1, -1, -1, -1, -1, -1, -1, -1}, 3, 100, RuleDifference), 87},
  });
}

TEST(Filter3x3Rules, MinMax) {
  // The test expects the weighted value 20, which is nearer the minimum 10, to give the maximum
  // 90, and 80 to give 10. The last case divides that 90 by the divisor 2 and adds 3, giving 45 +
  // 3 = 48.
  checkCentre({
      {"mean of the rest 50 is not nearer 90", builtIn(17), 10},
      {"only 20 weighed: nearer the low", binding({0, 1, 0, 0, 0, 0, 0, 0, 0}, 1, 0, RuleMinMax), 90},
      {"only 80 weighed", binding({0, 0, 0, 0, 0, 0, 0, 1, 0}, 1, 0, RuleMinMax), 10},
      {"divisor and bias", binding({0, 1, 0, 0, 0, 0, 0, 0, 0}, 2, 3, RuleMinMax), 48},
  });
}

TEST(Filter3x3Rules, ArithBool) {
  Filter3x3Binding chain = binding({6, 7, 10, 4, 3, 11, -1, 9, 8}, 2, 1, RuleArithBool);
  chain.foreground = {100, 100, 100};
  Filter3x3Binding wrapAdd = binding({0, 0, 0, 0, 6, 0, 0, 0, 0}, 1, 0, RuleArithBool);
  wrapAdd.foreground = {250, 250, 250};
  // foldAdd is a copy of wrapAdd with only the centre weight changed. The two cases therefore
  // differ only in how a result above the high limit is brought back into range.
  Filter3x3Binding foldAdd = wrapAdd;
  foldAdd.kernel[4] = 8;
  // The foreground 77 is taken modulo the centre value 50, giving 27.
  Filter3x3Binding modCentre = binding({0, 0, 0, 0, 11, 0, 0, 0, 0}, 1, 0, RuleArithBool);
  modCentre.foreground = {77, 77, 77};
  checkCentre({
      // 100|50=118, +10=128, -20=108, *30/255=12, +40=52, mod 60=52,
      // xor (255-70)=141, -80=61, +90=151; /2 + 1.
      {"the chain of operations", chain, 76},
      // Modulo 255 against the limits, not a byte mask (44).
      {"wrap above the high limit", wrapAdd, 45},
      {"fold above the high limit", foldAdd, 0},
      {"mod by the centre", modCentre, 77 % 50},
  });
}

TEST(Filter3x3Rules, ArithBoolModByZeroKeepsTheValue) {
  ImageDocument d;
  // The centre is 0 here, so the modulo by the centre has nothing to divide by. The test expects
  // the foreground 77 to come through unchanged.
  fillGrey(d, {{10, 20, 30}, {40, 0, 60}, {70, 80, 90}});
  Filter3x3Binding b = binding({0, 0, 0, 0, 11, 0, 0, 0, 0}, 1, 0, RuleArithBool);
  b.foreground = {77, 77, 77};
  uint8_t out[3];
  filter3x3Pixel(b, d.BackupBitmap, 1, 1, out);
  EXPECT_EQ(out[0], 77);
}

TEST(Filter3x3Rules, ChannelLimitsClampTheResult) {
  ImageDocument d;
  fillGrey(d, Ramp);
  // The limits apply per channel. Channel 0 is raised from 50 to its low limit 60, channel 1 is
  // lowered to its high limit 40, and channel 2 lies within its limits and stays 50.
  Filter3x3Binding b = builtIn(1);  // Blur: 50
  b.limits.low = {60, 0, 0};
  b.limits.high = {255, 40, 255};
  uint8_t out[3];
  filter3x3Pixel(b, d.BackupBitmap, 1, 1, out);
  EXPECT_EQ(out[0], 60);
  EXPECT_EQ(out[1], 40);
  EXPECT_EQ(out[2], 50);
}

TEST(Filter3x3Borders, ReplicatedOrWrapped) {
  ImageDocument d;
  fillGrey(d, {{9, 18, 27, 36, 90}});  // a one-pixel-high line
  // A one-row picture has the same row above and below every pixel, so only the horizontal
  // neighbours change the blur. At x = 0 a replicated border reads the left neighbour as 9, giving
  // (9 + 9 + 18) / 3 = 12. Wrapping reads it as 90 from the far end, giving 39.
  const int blurAtEdge[2] = {(9 + 9 + 18) / 3, (90 + 9 + 18) / 3};
  for (int wrap = 0; wrap < 2; ++wrap) {
    Filter3x3Binding b = builtIn(1);
    b.wrap = wrap != 0;
    d.ImageBitmap.copyFrom(d.BackupBitmap);
    ASSERT_TRUE(wholeImage(d, b));
    EXPECT_EQ(at(d.ImageBitmap, 0, 0, 0), blurAtEdge[wrap]) << wrap;
    // Pixel 2 has both neighbours inside the row, so (18 + 27 + 36) / 3 = 27 in both border modes.
    EXPECT_EQ(at(d.ImageBitmap, 2, 0, 0), 27) << wrap;
  }
}

TEST(Filter3x3Borders, BlurKeepsAUniformPicture) {
  ImageDocument d;
  // ImageBitmap is not restored between the two passes. This is harmless here, because a blur of a
  // uniform picture leaves every byte as it was.
  testing::makeDocument(d, 9, 7, 13, 200, 77);
  const std::vector<uint8_t> before = testing::bytesOf(d.ImageBitmap);
  for (int wrap = 0; wrap < 2; ++wrap) {
    Filter3x3Binding b = builtIn(1);
    b.wrap = wrap != 0;
    ASSERT_TRUE(wholeImage(d, b));
    EXPECT_EQ(testing::bytesOf(d.ImageBitmap), before);
  }
}

TEST(Filter3x3Record, DivisorZeroActsAsOneAndRulesAreBroughtIntoRange) {
  FilterRecord r;
  loadBuiltInFilter3x3(r, 3);
  r[FilterRecord::Divisor] = 0;
  r[FilterRecord::Rule] = 9;
  Filter3x3Binding b = bindFilter3x3(r, {1, 2, 3}, CapturedEffects{});
  // A divisor of 0 is read as 1. A rule above the range is expected to end as RuleDislocate, and
  // one below it as RuleLinear.
  EXPECT_EQ(b.divisor, 1);
  EXPECT_EQ(b.rule, RuleDislocate);
  r[FilterRecord::Rule] = -4;
  EXPECT_EQ(bindFilter3x3(r, {}, CapturedEffects{}).rule, RuleLinear);
  // Sums beyond 32 bits stay exact.
  ImageDocument d;
  fillGrey(d, Ramp);
  uint8_t out[3];
  // The single weighted cell is the top-left 10: 10 × 1,000,000 / 100,000 = 100.
  filter3x3Pixel(binding({1000000, 0, 0, 0, 0, 0, 0, 0, 0}, 100000, 0, RuleLinear), d.BackupBitmap, 1, 1, out);
  EXPECT_EQ(out[0], 100);
}

// The row routines of neutral passes against the general path, for every
// built-in kernel with and without Wrap, on one thread and on several.
TEST(Filter3x3WholeImage, RowRoutinesAndSplitRowsGiveThePixelResult) {
  ImageDocument d;
  // An odd-sized picture in which each pixel and channel differs, so a row routine that shifts or
  // swaps a byte shows up in the comparison.
  fillPattern(d, 61, 37);
  for (int row = 0; row < Filter3x3BuiltInCount; ++row) {
    for (int wrap = 0; wrap < 2; ++wrap) {
      Filter3x3Binding b = builtIn(row);
      b.wrap = wrap != 0;
      // Dislocate rules move pixels through coordinate maps rather than through the per-pixel
      // path, so they are tested separately below.
      if (b.rule == RuleDislocate) continue;
      std::vector<uint8_t> want;
      // The expected bytes are built pixel by pixel, row after row, in the order in which
      // testing::bytesOf lays out the filtered picture.
      for (int w = 0; w < d.Height; ++w)
        for (int x = 0; x < d.Width; ++x) {
          uint8_t out[3];
          filter3x3Pixel(b, d.BackupBitmap, x, w, out);
          want.insert(want.end(), out, out + 3);
        }
      // One thread first, then -1, which restores OpenCV's default thread count. The whole-image
      // pass must give the same bytes whether or not its rows are split.
      for (int threads : {1, -1}) {
        cv::setNumThreads(threads);
        d.ImageBitmap.copyFrom(d.BackupBitmap);
        ASSERT_TRUE(wholeImage(d, b));
        EXPECT_EQ(testing::bytesOf(d.ImageBitmap), want) << Filter3x3BuiltInNames[row] << " wrap " << wrap;
      }
      // Leaves OpenCV at its default thread count, so the next case and later tests are unaffected
      // by this one.
      cv::setNumThreads(-1);
    }
  }
}

// --- Dislocate -------------------------------------------------------------------------------

TEST(Dislocate, SourcesFollowTheWeightedNeighbours) {
  ImageDocument d;
  // Seen as: row 0 = 0 0 0 0 0 0, row 1 = 2 10 20 30 40 50, row 2 = 0 ...
  fillGrey(d, {{0, 0, 0, 0, 0, 0}, {2, 10, 20, 30, 40, 50}, {0, 0, 0, 0, 0, 0}});
  ipl::OwnedImage xMap = ipl::allocateImageFP(d.Width, d.Height);
  ipl::OwnedImage yMap = ipl::allocateImageFP(d.Width, d.Height);
  // Only the left neighbour weighs: gx = its value, so the pixel at column 1
  // reads 2 columns to the right.
  Filter3x3Binding b = binding({0, 0, 0, 255, 0, 0, 0, 0, 0}, 1, 0, RuleDislocate);
  dislocationMaps(b, d.BackupBitmap, 0, 0, *xMap, *yMap);
  // The maps are float images; this reads the float at column x of plane row w.
  const auto mapAt = [](const ipl::Image& m, int x, int w) { return reinterpret_cast<const float*>(m.row(w))[x]; };
  EXPECT_NEAR(mapAt(*xMap, 1, 1), 3.0f, 1e-4);
  EXPECT_NEAR(mapAt(*yMap, 1, 1), 1.0f, 1e-4);
  d.ImageBitmap.copyFrom(d.BackupBitmap);
  ASSERT_TRUE(wholeImage(d, b));
  // The result is read from BackupBitmap, because that is where the dislocation pass leaves its
  // picture.
  EXPECT_EQ(at(d.BackupBitmap, 1, 1, 0), 30);
  // The cell above as seen weighs upward: gy = -w1 moves the source down a row
  // as seen (a lower plane row).
  b = binding({0, 255, 0, 0, 0, 0, 0, 0, 0}, 7, 0, RuleDislocate);
  fillGrey(d, {{0, 3, 0}, {0, 0, 0}, {0, 0, 0}});
  // The picture is now 3 x 3, so both maps are allocated again at the new size before being
  // refilled.
  xMap = ipl::allocateImageFP(3, 3);
  yMap = ipl::allocateImageFP(3, 3);
  dislocationMaps(b, d.BackupBitmap, 0, 0, *xMap, *yMap);
  // The expected source row is 1 - 3 × 3 × 0.33333, about -2, while the column stays 1.
  EXPECT_NEAR(mapAt(*yMap, 1, 1), 1.0f - 3 * 3 * 0.33333f, 1e-4);
  EXPECT_NEAR(mapAt(*xMap, 1, 1), 1.0f, 1e-4);
}

TEST(Dislocate, AUniformPictureStays) {
  ImageDocument d;
  testing::makeDocument(d, 12, 9, 40, 90, 200);
  const std::vector<uint8_t> before = testing::bytesOf(d.ImageBitmap);
  // The built-ins from row 25 on run one after another on the same picture. On a uniform picture
  // no source pixel differs from its target, so BackupBitmap must keep every byte.
  for (int row = 25; row < Filter3x3BuiltInCount; ++row) {
    ASSERT_TRUE(wholeImage(d, builtIn(row)));
    EXPECT_EQ(testing::bytesOf(d.BackupBitmap), before) << Filter3x3BuiltInNames[row];
  }
}

// --- 7 x 7 convolution -----------------------------------------------------------------------

TEST(Convolution7x7, DivisorsBecomeShifts) {
  const struct {
    int divisor, shift;
  } cases[] = {{147, 7}, {140, 7}, {36, 5}, {1, 0}, {0, 0}, {-5, 0}, {128, 7}, {255, 7}, {256, 8}};
  for (const auto& c : cases) EXPECT_EQ(divisorShift(c.divisor), c.shift) << c.divisor;
}

// Cells are counted row by row in rows of seven: 3 is the top centre, 24 the centre, 42 the bottom
// left, and 27 three right of the centre. An anchor of (3, 3) places the centre cell on the output
// pixel.
FilterRecord convolutionRecord(int cell, int weight, int divisor, int bias) {
  FilterRecord r;
  r[FilterRecord::Cells + cell] = weight;
  r[FilterRecord::Divisor] = divisor;
  r[FilterRecord::Bias] = bias;
  r[FilterRecord::AnchorX] = r[FilterRecord::AnchorY] = 3;
  return r;
}

TEST(Convolution7x7, RowsAsSeenShiftAndBiasAfterSaturation) {
  ImageDocument d;
  fillPattern(d, 12, 11);
  ipl::OwnedImage out = ipl::allocateImage(3, ipl::Depth::U8, d.Width, d.Height);
  const struct {
    const char* what;
    FilterRecord record;
    int dx, dy;  // the source pixel as seen, from (5, 5)
    int mul, shift, bias;
  } cases[] = {
      {"top row centre reads 3 rows up", convolutionRecord(3, 1, 1, 0), 0, -3, 1, 0, 0},
      {"left column of the bottom row", convolutionRecord(42, 1, 1, 0), -3, 3, 1, 0, 0},
      {"centre times 3 over 2", convolutionRecord(24, 3, 3, 0), 0, 0, 3, 1, 0},
      {"centre times 2 saturates before the bias", convolutionRecord(24, 2, 1, -100), 0, 0, 2, 0, -100},
  };
  for (const auto& c : cases) {
    convolveRecord(*out, d.Backup, c.record);
    for (int k = 0; k < 3; ++k) {
      const int source = at(d.BackupBitmap, 5 + c.dx, 5 + c.dy, k);
      // Mirrors the convolution: the source is multiplied, shifted right, capped at 255, and only
      // then biased and clamped. With weight 3 over divisor 3 the shift is 1, so 3v >> 1. For the
      // saturating case a source of 200 gives 400, capped to 255, and the bias of -100 then gives
      // 155 rather than 300.
      const int convolved = std::min(255, (source * c.mul) >> c.shift);
      // The output image stores rows in the reverse order from the picture as seen, so picture row
      // 5 is plane row Height - 1 - 5.
      EXPECT_EQ(out->row(d.Height - 1 - 5)[3 * 5 + k], std::clamp(convolved + c.bias, 0, 255)) << c.what;
    }
  }
}

TEST(Convolution7x7, AnchorsAndWrap) {
  ImageDocument d;
  fillPattern(d, 10, 9);
  ipl::OwnedImage out = ipl::allocateImage(3, ipl::Depth::U8, d.Width, d.Height);
  // The centre cell with the anchor at the top-left corner: the pixel 3 to
  // the right and 3 down as seen.
  FilterRecord r = convolutionRecord(24, 1, 1, 0);
  r[FilterRecord::AnchorX] = 0;
  r[FilterRecord::AnchorY] = 0;
  // With the anchor at (0, 0), the centre cell lies 3 right and 3 down from the anchor, so output
  // (2, 2) reads source (5, 5).
  convolveRecord(*out, d.Backup, r);
  EXPECT_EQ(out->row(d.Height - 1 - 2)[3 * 2], at(d.BackupBitmap, 5, 5, 0));
  // Beyond the right edge: constant 0 without Wrap, the left edge with it.
  r = convolutionRecord(27, 1, 1, 0);
  // Cell 27 reads 3 to the right, so output x = 8 reads x = 11 in a picture 10 wide. Without Wrap
  // that is 0; with Wrap it is x = 11 - 10 = 1.
  convolveRecord(*out, d.Backup, r);
  EXPECT_EQ(out->row(d.Height - 1 - 4)[3 * 8], 0);
  r[FilterRecord::Wrap] = 1;
  convolveRecord(*out, d.Backup, r);
  EXPECT_EQ(out->row(d.Height - 1 - 4)[3 * 8], at(d.BackupBitmap, 1, 4, 0));
}

TEST(Convolution7x7, BuiltInsAndFileBody) {
  FilterRecord r;
  loadBuiltInConvolution(r, 6);  // Gaussian 7x7
  EXPECT_EQ(r[FilterRecord::Divisor], 140);
  EXPECT_EQ(r[FilterRecord::Cells + 24], 16);
  EXPECT_EQ(r[FilterRecord::Cells + 3], 2);
  int sum = 0;
  for (int i = 0; i < 49; ++i) sum += r[FilterRecord::Cells + i];
  // The Gaussian's weights add up exactly to its divisor 140, so a uniform picture keeps its
  // level, apart from the shift that divisorShift turns 140 into.
  EXPECT_EQ(sum, 140);
  loadBuiltInConvolution(r, 10);  // Contour 7x7
  EXPECT_EQ(r[FilterRecord::Cells + 0], 1);
  EXPECT_EQ(r[FilterRecord::Cells + 8], -1);
  r[FilterRecord::Wrap] = 0x0101;
  r[FilterRecord::Bias] = -7;
  const std::vector<uint8_t> body = filterFileBody(r);
  ASSERT_EQ(body.size(), static_cast<size_t>(FilterBodySize));
  // Each record entry takes four little-endian bytes in two's complement, so -7 becomes f9 ff ff
  // ff.
  EXPECT_EQ(body[4 * FilterRecord::Bias], 0xf9);
  EXPECT_EQ(body[4 * FilterRecord::Bias + 3], 0xff);
  FilterRecord back;
  readFilterFileBody(back, body);
  EXPECT_EQ(back.v, r.v);
  FilterRecord partial;
  // Six bytes hold one whole entry and two leftover bytes. The test expects entry 1 to stay 0
  // rather than be built from the two stray bytes.
  readFilterFileBody(partial, std::span<const uint8_t>(body).first(6));
  EXPECT_EQ(partial[0], 1);
  EXPECT_EQ(partial[1], 0);
}

}  // namespace
}  // namespace q24
