// Pixel shifting and the colour twist on small pictures, against values
// computed independently.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "actions/shift.h"
#include "actions/twist.h"
#include "paint/paint_test_util.h"

namespace q24 {
namespace {

using testing::at;

// Every pixel and channel differs.
void fillPattern(ImageDocument& d) {
  // The three channels use different steps in x and y, so a pixel read from the wrong place or the
  // wrong channel shows up in the comparisons.
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x) {
      uint8_t* p = d.ImageBitmap.pictureRow(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x * 7 + y * 3);
      p[1] = static_cast<uint8_t>(x * 2 + y * 11);
      p[2] = static_cast<uint8_t>(250 - x - 5 * y);
    }
  // The backup is the unchanged source that every expected value below is read from.
  d.BackupBitmap.copyFrom(d.ImageBitmap);
}

// A modulo that is never negative, e.g. wrap(-1, 37) = 36. The 64-bit argument lets x - INT_MIN be
// formed without overflow.
int wrap(int64_t v, int n) { return static_cast<int>(((v % n) + n) % n); }

// The blend mode is chosen by its index, and zeroGradient defaults to off so that only the offsets
// decide where pixels come from.
ShiftBinding bindingOf(int mode, int lr, int ud, int zeroGradient = ZeroGradientOff) {
  ShiftBinding b;
  b.offsetLR = lr;
  b.offsetUD = ud;
  b.zeroGradient = zeroGradient;
  BlendModeParams params;
  params.index = mode;
  b.mode = BlendMode(params);
  return b;
}

// A fixed seed makes any random choice inside the shift repeat from run to run.
bool shiftImage(ImageDocument& d, const ShiftBinding& b, const CapturedEffects& effects = {}) {
  Random random(3);
  return ShiftWholeImage(d, b, effects, random, nullptr);
}

// --- pixel shifting --------------------------------------------------------------------------

TEST(ShiftPixels, NormalMovesThePictureExactlyWithWrapAround) {
  struct Offsets {
    int lr, ud;
  };
  // Positive LR moves right, positive UD moves up; any size wraps.
  const Offsets cases[] = {{1, -1}, {-5, 3}, {37 * 1000 + 2, -23 * 7 - 1}, {INT_MIN, INT_MAX}, {0, 5}};
  // 37 * 1000 + 2 moves right by 2 columns once wrapped, and INT_MIN and INT_MAX check that
  // extreme offsets still wrap.
  for (const Offsets o : cases) {
    ImageDocument d;
    testing::makeDocument(d, 37, 23);
    fillPattern(d);
    ASSERT_TRUE(shiftImage(d, bindingOf(0, o.lr, o.ud)));
    // Output (x, y) comes from source (x - lr, y + ud). With offsets (1, -1), pixel (5, 5) is the
    // backup's (4, 4).
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x)
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(at(d.ImageBitmap, x, y, k),
                    at(d.BackupBitmap, wrap(int64_t{x} - o.lr, 37), wrap(int64_t{y} + o.ud, 23), k))
              << o.lr << "," << o.ud << " at " << x << "," << y;
  }
}

// With offsets (1, -1), each output channel is its own value minus that of its upper-left
// neighbour, wrapped at the edges and clamped to 0..255.
TEST(ShiftPixels, SubWithTheDefaultOffsetsEmbossesTowardTheLowerRight) {
  ImageDocument d;
  testing::makeDocument(d, 19, 13);
  fillPattern(d);
  ASSERT_TRUE(shiftImage(d, bindingOf(5, 1, -1)));
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 19; ++x)
      for (int k = 0; k < 3; ++k) {
        const int own = at(d.BackupBitmap, x, y, k);
        const int upperLeft = at(d.BackupBitmap, wrap(x - 1, 19), wrap(y - 1, 13), k);
        ASSERT_EQ(at(d.ImageBitmap, x, y, k), std::clamp(own - upperLeft, 0, 255)) << x << "," << y;
      }
}

// A 5 x 4 picture of grey pixels whose byte sums are chosen per cell; the
// neighbours of the centre (2, 1) are read in the view's reading order.
class NeighbourTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::makeDocument(d, 5, 4, 50, 50, 50); }
  void set(int x, int y, int grey) {
    uint8_t* p = d.BackupBitmap.pictureRow(y) + 3 * x;
    p[0] = p[1] = p[2] = static_cast<uint8_t>(grey);
  }
  // The picture point PickNeighbour chose for picture (x, y).
  std::array<int, 2> pick(int x, int y, int mode) {
    // PickNeighbour counts rows from the other end of the plane, so y is mirrored through MaxY on
    // the way in and again on the result.
    const PlanePoint p = PickNeighbour(d.BackupBitmap, x, d.MaxY() - y, mode);
    return {p.column, d.MaxY() - p.row};
  }
  ImageDocument d;
};

// Each distance is the sum of the three channel differences from the centre, e.g. |80 - 50| * 3 =
// 90.
TEST_F(NeighbourTest, HighestTakesTheMostSimilarAndLowestTheMostDifferent) {
  // Around the centre (2, 1) = 50: cells 0..8 in reading order.
  const int greys[9] = {80, 60, 45, 10, 50, 55, 90, 45, 20};
  // Cell j lands at column 1 + j % 3 and row j / 3, filling the 3 x 3 block around (2, 1). For
  // example, cell 3 is (1, 1).
  for (int j = 0; j < 9; ++j) set(1 + j % 3, j / 3, greys[j]);
  // Distances 90, 30, 15, 120, -, 15, 120, 15, 90: the first of the smallest
  // is cell 2, the first of the largest cell 3.
  EXPECT_EQ(pick(2, 1, ZeroGradientHighest), (std::array<int, 2>{3, 0}));
  EXPECT_EQ(pick(2, 1, ZeroGradientLowest), (std::array<int, 2>{1, 1}));
}

TEST_F(NeighbourTest, FlatAreasAndBorders) {
  // All equal: "Lowest" keeps the centre, "Highest" the first cell.
  EXPECT_EQ(pick(2, 1, ZeroGradientLowest), (std::array<int, 2>{2, 1}));
  EXPECT_EQ(pick(2, 1, ZeroGradientHighest), (std::array<int, 2>{1, 0}));
  // At the top-left corner the missing row and column come from the other
  // borders: cell 0 is (4, 3).
  set(4, 3, 200);
  // 200 is the only value in the neighbourhood that differs from 50, so "Lowest" must choose that
  // wrapped cell.
  EXPECT_EQ(pick(0, 0, ZeroGradientLowest), (std::array<int, 2>{4, 3}));
  set(4, 3, 50);
  set(1, 1, 0);
  // With the corner back at 50, the one differing neighbour is cell 8, the lower-right (1, 1).
  EXPECT_EQ(pick(0, 0, ZeroGradientLowest), (std::array<int, 2>{1, 1}));
}

// Every neighbour in a flat picture has the centre's value, so whichever one a mode picks, the
// copy is unchanged.
TEST(ShiftPixels, ZeroOffsetsOnAFlatPictureChangeNothing) {
  for (const int mode : {ZeroGradientHighest, ZeroGradientLowest}) {
    ImageDocument d;
    testing::makeDocument(d, 9, 7, 12, 34, 56);
    ASSERT_TRUE(shiftImage(d, bindingOf(0, 0, 0, mode)));
    EXPECT_EQ(testing::bytesOf(d.ImageBitmap), testing::bytesOf(d.BackupBitmap));
  }
}

TEST(ShiftPixels, SplitRowsGiveTheSingleThreadedResult) {
  ImageDocument d;
  // 700 x 420 gives enough rows for the work to be split across threads.
  testing::makeDocument(d, 700, 420);
  fillPattern(d);
  CapturedEffects limited;
  // The limited cases also pass upper limits below 255 in two channels.
  limited.limits.high = {200, 255, 180};
  const struct {
    ShiftBinding b;
    CapturedEffects effects;
  } cases[] = {
      {bindingOf(1, 3, 2), {}},
      {bindingOf(0, -7, 9), limited},
      {bindingOf(10, 0, 0, ZeroGradientHighest), {}},
      {bindingOf(0, 0, 0, ZeroGradientLowest), limited},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> results[2];
    for (int t = 0; t < 2; ++t) {
      // Each run starts from the same source picture.
      d.ImageBitmap.copyFrom(d.BackupBitmap);
      // The first run uses one thread and the second uses -1, OpenCV's default thread count.
      cv::setNumThreads(t == 0 ? 1 : -1);
      ASSERT_TRUE(shiftImage(d, c.b, c.effects));
      results[t] = testing::bytesOf(d.ImageBitmap);
    }
    // Restores the default so that later tests do not run single-threaded.
    cv::setNumThreads(-1);
    EXPECT_EQ(results[0], results[1]) << c.b.mode.index();
    // Each case must change the picture, or equal results would prove nothing.
    EXPECT_NE(results[0], testing::bytesOf(d.BackupBitmap));
  }
}

// --- the colour twist ------------------------------------------------------------------------

TwistRecord builtIn(int row) {
  TwistRecord r;
  loadBuiltInTwistRecord(r, row);
  return r;
}

// Every byte value in every channel, in a 256 x 3 picture.
void fillRamps(ImageDocument& d) {
  // Channel 0 runs 0..255 along x, channel 1 runs the reverse, and channel 2 wraps x * 3 + y
  // through the byte range.
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = d.BackupBitmap.pictureRow(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(255 - x);
      p[2] = static_cast<uint8_t>(x * 3 + y);
    }
}

// Twists one pixel given as blue, green, red and returns the result in the same order.
std::array<int, 3> twisted(const TwistRecord& record, int b, int g, int r) {
  ipl::OwnedImage src = ipl::allocateImage(3, ipl::Depth::U8, 1, 1), dst = ipl::allocateImage(3, ipl::Depth::U8, 1, 1);
  uint8_t* p = src->row(0);
  p[0] = static_cast<uint8_t>(b);
  p[1] = static_cast<uint8_t>(g);
  p[2] = static_cast<uint8_t>(r);
  EXPECT_EQ(ipl::applyColorTwist(*dst, *src, colorTwistOf(record)), ipl::Status::Ok);
  return {dst->row(0)[0], dst->row(0)[1], dst->row(0)[2]};
}

TEST(TwistPixels, CoefficientsAreTruncatedProductsSaturatedTo32Bits) {
  TwistRecord r;
  r.matrix = {1, 0.3333333, -1, 2, -2, std::nan(""), 0.5, 1e300};
  r.scaling = 0;
  ipl::ColorTwist t = colorTwistOf(r);
  // Scaling 0 gives a shift of 31. The expected unit coefficient is then 2147483645, and 0.5 gives
  // 1073741822, its half truncated.
  EXPECT_EQ(t.scale, 31);
  EXPECT_TRUE(t.roundNearest);
  EXPECT_EQ(t.data[0], 2147483645);
  EXPECT_EQ(t.data[1], 715827810);
  EXPECT_EQ(t.data[2], -2147483645);
  // Products past the 32-bit range saturate: 2 and 1e300 go to INT32_MAX and -2 goes to INT32_MIN.
  // NaN becomes 0.
  EXPECT_EQ(t.data[3], INT32_MAX);
  EXPECT_EQ(t.data[4], INT32_MIN);
  EXPECT_EQ(t.data[5], 0);
  EXPECT_EQ(t.data[6], 1073741822);
  EXPECT_EQ(t.data[7], INT32_MAX);
  r.matrix = {1.1, -0.05, 255, -16.7};
  r.scaling = 1;
  t = colorTwistOf(r);
  // Scaling 1 gives a shift of 23 and truncation toward zero, so -0.05 * 2^23 = -419430.4 becomes
  // -419430.
  EXPECT_EQ(t.scale, 23);
  EXPECT_EQ((std::array<int32_t, 4>{t.data[0], t.data[1], t.data[2], t.data[3]}),
            (std::array<int32_t, 4>{9227468, -419430, 255 << 23, -140089753}));
  // A scaling index outside the table is brought into it.
  r.matrix = {-3.9};
  // Index 7 is clamped to the last entry, shift 0, and negative indices to the first entry, shift
  // 31.
  for (const auto& [index, shift] : {std::pair{7, 0}, std::pair{-4, 31}, std::pair{INT_MIN, 31}}) {
    r.scaling = index;
    t = colorTwistOf(r);
    EXPECT_EQ(t.scale, shift);
  }
  // After the INT_MIN case the shift is 31, and -3.9 saturates.
  EXPECT_EQ(t.data[0], INT32_MIN);
}

TEST(TwistPixels, IdentityRowsKeepTheirChannelsExactly) {
  ImageDocument d;
  testing::makeDocument(d, 256, 3);
  fillRamps(d);
  // "Kill red channel", and the same identity under the other scalings.
  for (const int scaling : {0, 1, 2}) {
    // Row 5 keeps blue and green and zeroes red. Its 0 and 1 entries are exact under every scale,
    // so no rounding moves a byte.
    TwistRecord r = builtIn(5);
    r.scaling = scaling;
    ASSERT_EQ(ipl::applyColorTwist(d.Image, d.Backup, colorTwistOf(r)), ipl::Status::Ok);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(at(d.ImageBitmap, x, y, 0), at(d.BackupBitmap, x, y, 0)) << scaling << " " << x;
        ASSERT_EQ(at(d.ImageBitmap, x, y, 1), at(d.BackupBitmap, x, y, 1)) << scaling << " " << x;
        ASSERT_EQ(at(d.ImageBitmap, x, y, 2), 0);
      }
  }
}

TEST(TwistPixels, BuiltInMatricesOnSinglePixels) {
  struct Case {
    int row;
    std::array<int, 3> in, want;  // blue, green, red
  };
  const Case cases[] = {
      {16, {85, 85, 85}, {0, 0, 0}},        // sum 255: black
      {16, {86, 85, 85}, {1, 1, 1}},
      {16, {170, 170, 169}, {254, 254, 254}},
      {16, {170, 170, 170}, {255, 255, 255}},  // sum 510: white
      {16, {255, 255, 0}, {255, 255, 255}},
      {0, {30, 60, 90}, {60, 60, 90}},       // the average of 180 into blue
      {0, {1, 1, 0}, {1, 1, 0}},             // 2 * 0.3333333 = 0.67 rounds to 1
      {15, {10, 40, 50}, {70, 0, 0}},        // "Rotate colors": -20 and -50 end at 0
      {13, {100, 10, 200}, {76, 0, 216}},    // 1.4 x - 64
      // "Darken": 0.9 becomes a hair less, so 229.5 and 4.5 round down.
      {10, {255, 5, 100}, {229, 4, 90}},
      {11, {200, 100, 0}, {170, 100, 30}},
  };
  // Each failure reports the row's built-in name.
  for (const Case& c : cases)
    EXPECT_EQ(twisted(builtIn(c.row), c.in[0], c.in[1], c.in[2]), c.want) << TwistBuiltInNames[c.row];
}

TEST(TwistPixels, BuiltInTable) {
  TwistRecord r = builtIn(16);
  EXPECT_EQ(r.scaling, 1);
  EXPECT_EQ((std::array<double, 4>{r.matrix[12], r.matrix[13], r.matrix[14], r.matrix[15]}),
            (std::array<double, 4>{1, 1, 1, 1}));
  r = builtIn(8);
  EXPECT_EQ((std::array<double, 4>{r.matrix[4], r.matrix[5], r.matrix[6], r.matrix[7]}),
            (std::array<double, 4>{-127, 255, -127, 0}));
  // Other rows leave the record.
  TwistRecord kept;
  kept.matrix.fill(9);
  kept.scaling = 2;
  // Rows outside the table, including -1 and INT_MIN, must not touch the record.
  for (const int row : {-1, 17, INT_MIN}) {
    TwistRecord copy = kept;
    loadBuiltInTwistRecord(copy, row);
    EXPECT_EQ(copy.matrix, kept.matrix);
    EXPECT_EQ(copy.scaling, 2);
  }
}

TEST(TwistFileBody, RoundTripAndLayout) {
  TwistRecord r;
  for (int i = 0; i < 16; ++i) r.matrix[i] = i * 1.25 - 7.1;
  r.scaling = 2;
  const std::vector<uint8_t> body = twistFileBody(r);
  ASSERT_EQ(body.size(), static_cast<size_t>(TwistBodySize));
  // Little-endian doubles, then the scaling.
  EXPECT_EQ(body[128], 2);
  EXPECT_EQ(body[131], 0);
  TwistRecord ones;
  ones.matrix.fill(1.0);
  // 1.0 is 0x3FF0000000000000 as an IEEE double, so its two high bytes land at offsets 7 and 6.
  EXPECT_EQ(twistFileBody(ones)[7], 0x3F);
  EXPECT_EQ(twistFileBody(ones)[6], 0xF0);
  TwistRecord back;
  readTwistFileBody(back, body);
  EXPECT_EQ(back.matrix, r.matrix);
  EXPECT_EQ(back.scaling, 2);
}

TEST(TwistFileBody, BrokenValuesAreBroughtIntoRange) {
  TwistRecord r;
  r.matrix.fill(0.5);
  std::vector<uint8_t> body = twistFileBody(r);
  auto putDouble = [&body](int i, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int b = 0; b < 8; ++b) body[8 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
  };
  // NaN reads back as 0, and the infinities and 1e20 read back as the int32 bounds, while the
  // untouched 0.5 entries stay as they are.
  putDouble(0, std::numeric_limits<double>::quiet_NaN());
  putDouble(1, std::numeric_limits<double>::infinity());
  putDouble(2, -std::numeric_limits<double>::infinity());
  putDouble(3, 1e20);
  // The scaling field is clamped to 0..2: -1 and INT_MIN read as 0, and 3 reads as 2.
  for (const auto& [bytes, want] : {std::pair{std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}, 0},
                                    std::pair{std::array<uint8_t, 4>{3, 0, 0, 0}, 2},
                                    std::pair{std::array<uint8_t, 4>{0, 0, 0, 0x80}, 0}}) {
    std::copy(bytes.begin(), bytes.end(), body.begin() + 128);
    TwistRecord back;
    readTwistFileBody(back, body);
    EXPECT_EQ(back.matrix[0], 0);
    EXPECT_EQ(back.matrix[1], 2147483647.0);
    EXPECT_EQ(back.matrix[2], -2147483648.0);
    EXPECT_EQ(back.matrix[3], 2147483647.0);
    EXPECT_EQ(back.matrix[4], 0.5);
    EXPECT_EQ(back.scaling, want);
    // Saturated coefficients still give a byte: 20 * max + 30 * min + max is negative.
    EXPECT_EQ(twisted(back, 10, 20, 30)[0], 0);
  }
  // A short body keeps what it does not reach.
  TwistRecord partial;
  partial.matrix.fill(4);
  partial.scaling = 1;
  // 20 bytes hold two whole doubles and part of a third, so only matrix[0] and matrix[1] are
  // replaced.
  readTwistFileBody(partial, std::span<const uint8_t>(body).first(20));
  EXPECT_EQ(partial.matrix[0], 0);
  EXPECT_EQ(partial.matrix[1], 2147483647.0);
  EXPECT_EQ(partial.matrix[2], 4);
  EXPECT_EQ(partial.scaling, 1);
}

}  // namespace
}  // namespace q24
