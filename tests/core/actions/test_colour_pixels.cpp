// The colour actions' pixel operations against hand-computed values, the
// genetic crossover, and the whole-image pass they run in.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "actions/adjust.h"
#include "actions/colors.h"
#include "actions/crossover.h"
#include "actions/pixel_contract.h"
#include "base/fixed.h"
#include "paint/paint_test_util.h"

namespace q24 {
namespace {

using Bgr = std::array<int, 3>;  // blue, green, red

Bgr brushResult(PixelOp& op, const Bgr& in) {
  const uint8_t bytes[3] = {static_cast<uint8_t>(in[0]), static_cast<uint8_t>(in[1]), static_cast<uint8_t>(in[2])};
  ColorRecord colour;
  op.brush(bytes, colour, PixelContext{});
  return {colour.pixel[0], colour.pixel[1], colour.pixel[2]};
}

Bgr adjusted(const AdjustSettings& s, const Bgr& in, const CapturedEffects& effects = {}) {
  Random random(1);
  return brushResult(*makeAdjustOp(adjustWorking(s), effects, random), in);
}

AdjustSettings adjustOf(int mode, bool maxPercent, int blue, int green, int red) {
  AdjustSettings s;
  s.mode = mode;
  s.maxPercent = maxPercent;
  s.value[0] = blue;
  s.value[1] = green;
  s.value[2] = red;
  return s;
}

std::string text(const Bgr& p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// --- Adjust colors ----------------------------------------------------------------------------

TEST(AdjustPixels, ZeroValuesLeaveEveryPixelUnchanged) {
  for (int mode = AdjustBrightness; mode <= AdjustLmh; ++mode)
    for (const bool maxPercent : {false, true}) {
      Random random(1);
      auto op = makeAdjustOp(adjustWorking(adjustOf(mode, maxPercent, 0, 0, 0)), {}, random);
      for (int b = 0; b < 256; b += 15)
        for (int g = 0; g < 256; g += 17)
          for (int r = 0; r < 256; r += 5)
            ASSERT_EQ(brushResult(*op, {b, g, r}), (Bgr{b, g, r})) << mode << " " << maxPercent;
    }
}

TEST(AdjustPixels, HandComputedResults) {
  struct Case {
    const char* what;
    AdjustSettings settings;
    Bgr in, want;
  };
  const Case cases[] = {
      {"Brightness +100 Current % doubles", adjustOf(AdjustBrightness, false, 100, 100, 100), {10, 20, 200},
       {20, 40, 255}},
      {"Brightness +100 Max % gives 255", adjustOf(AdjustBrightness, true, 100, 100, 100), {0, 77, 255},
       {255, 255, 255}},
      // 101 - 50.5 rounds down: the shift is arithmetic.
      {"Brightness -50", adjustOf(AdjustBrightness, false, -50, -50, -50), {101, 0, 255}, {50, 0, 127}},
      {"Brightness per channel", adjustOf(AdjustBrightness, true, 10, 0, -100), {100, 100, 100}, {125, 100, 0}},
      // The distance from 127.5 grows by half: 127.5 + 72.5 * 1.5 = 236.25.
      {"Color stretch Current %", adjustOf(AdjustColorStretch, false, 50, 50, 50), {200, 127, 0}, {236, 126, 0}},
      {"Color stretch Max %", adjustOf(AdjustColorStretch, true, 50, 50, 50), {10, 100, 250}, {73, 163, 255}},
      // k = trunc(0.2 * 4194304) = 838860: 255 * k is a little below 51.
      {"MinMedMax moves each rank", adjustOf(AdjustMinMedMax, true, 20, -10, 10), {30, 60, 90}, {55, 34, 140}},
      {"MinMedMax ranks by byte, not by channel", adjustOf(AdjustMinMedMax, true, 20, -10, 10), {90, 30, 60},
       {140, 55, 34}},
      // Two equal channels: only the one apart moves, by the product of channel 0 (10 * 0.5).
      {"MinMedMax with two equal channels", adjustOf(AdjustMinMedMax, false, 50, 50, 50), {10, 10, 20},
       {10, 10, 25}},
      {"MinMedMax on grey", adjustOf(AdjustMinMedMax, true, 50, 50, 50), {70, 70, 70}, {70, 70, 70}},
      {"LMH low tones", adjustOf(AdjustLmh, true, 10, 20, 30), {40, 50, 80}, {116, 126, 156}},
      {"LMH middle tones", adjustOf(AdjustLmh, true, 10, 20, 30), {100, 150, 169}, {150, 200, 219}},
      {"LMH high tones", adjustOf(AdjustLmh, true, 10, 20, 30), {170, 0, 0}, {195, 25, 25}},
      {"HSV leaves grey", adjustOf(AdjustHsv, true, 100, -100, 100), {90, 90, 90}, {90, 90, 90}},
      {"HSV saturation -100", adjustOf(AdjustHsv, false, 0, -100, 0), {50, 100, 200}, {200, 200, 200}},
      {"HSV value -100", adjustOf(AdjustHsv, true, -100, 0, 0), {50, 100, 200}, {0, 0, 0}},
      // Hue 0 pushed to 360 stays red.
      {"HSV hue at 360", adjustOf(AdjustHsv, true, 0, 0, 100), {0, 0, 200}, {0, 0, 200}},
      // Hue 120 (green) + 30% of it = 156: sector 2, f = 0.6.
      {"HSV hue Current %", adjustOf(AdjustHsv, false, 0, 0, 30), {0, 200, 0}, {120, 200, 0}},
      {"Gamma 0 is 2.7 and brightens", adjustOf(AdjustGamma, false, 0, 0, 0), {128, 0, 255}, {198, 0, 255}},
      {"Gamma -100 is 0.2", adjustOf(AdjustGamma, true, -100, -100, -100), {128, 128, 128}, {8, 8, 8}},
  };
  for (const Case& c : cases) EXPECT_EQ(adjusted(c.settings, c.in), c.want) << c.what;
}

TEST(AdjustPixels, ResultsKeepToTheChannelLimits) {
  CapturedEffects effects;
  effects.limits.low = {20, 0, 200};   // red: low above high, every result 0
  effects.limits.high = {100, 255, 100};
  EXPECT_EQ(adjusted(adjustOf(AdjustBrightness, false, 100, 0, 0), {90, 50, 50}, effects), (Bgr{100, 50, 0}));
  EXPECT_EQ(adjusted(adjustOf(AdjustGamma, false, 0, 0, 0), {0, 50, 50}, effects), (Bgr{20, 139, 0}));
  // HSV gives its bytes unclamped.
  EXPECT_EQ(adjusted(adjustOf(AdjustHsv, false, 0, 0, 0), {10, 50, 150}, effects), (Bgr{10, 50, 150}));
}

TEST(AdjustPixels, ModeOutsideTheListIsBrightness) {
  EXPECT_EQ(adjusted(adjustOf(9, false, 100, 100, 100), {1, 2, 3}), (Bgr{2, 4, 6}));
  EXPECT_EQ(adjusted(adjustOf(-1, false, 100, 100, 100), {1, 2, 3}), (Bgr{2, 4, 6}));
}

// --- Color manipulation -------------------------------------------------------------------------

Bgr manipulated(int mode, const Bgr& in, const ColorsSettings& base = {}, ColorRecord fg = {}, ColorRecord bg = {},
                const CapturedEffects& effects = {}) {
  ColorsSettings s = base;
  s.mode = mode;
  Random random(1);
  return brushResult(*makeColorsOp(colorsWorking(s, fg, bg), effects, random), in);
}

TEST(ColorsPixels, RearrangingModes) {
  const Bgr p{10, 20, 30};
  const Bgr want[13] = {
      {10, 30, 20}, {20, 10, 30}, {30, 20, 10},                // exchanges
      {10, 30, 30}, {20, 20, 30}, {30, 20, 30}, {30, 30, 30},  // max
      {10, 20, 20}, {10, 10, 30}, {10, 20, 10}, {10, 10, 10},  // min
      {30, 20, 10},                                            // MinMax
      {30, 10, 20},                                            // circular: blue := red, green := blue, red := green
  };
  for (int mode = 0; mode < 13; ++mode) EXPECT_EQ(manipulated(mode, p), want[mode]) << ColorsModeNames[mode];
}

TEST(ColorsPixels, MinMaxLeavesGreyAndTakesTheFirstOfEqualChannels) {
  for (const Bgr grey : {Bgr{0, 0, 0}, Bgr{255, 255, 255}, Bgr{77, 77, 77}})
    EXPECT_EQ(manipulated(ColorsMinMax, grey), grey);
  // Blue and red tie for the smallest: blue is taken.
  EXPECT_EQ(manipulated(ColorsMinMax, {20, 30, 20}), (Bgr{30, 20, 20}));
  EXPECT_EQ(manipulated(ColorsMinMax, {30, 20, 30}), (Bgr{20, 30, 30}));
}

TEST(ColorsPixels, ForegroundAndBackgroundExchanges) {
  ColorsSettings s;
  s.tolerance = 5;
  const ColorRecord fg = ColorRecord::fromRgb(0, 200, 10), bg = ColorRecord::fromRgb(70, 60, 50);
  // Per byte: blue near the foreground's, green near the background's, red near neither.
  EXPECT_EQ(manipulated(ColorsExchangeBytes, {12, 58, 100}, s, fg, bg), (Bgr{50, 200, 100}));

  struct Case {
    int tolerance;
    ColorRecord fg, bg;
    Bgr in, want;
  };
  const ColorRecord a = ColorRecord::fromRgb(30, 20, 10), b = ColorRecord::fromRgb(60, 50, 40);
  const Case cases[] = {
      {0, a, b, {10, 20, 30}, {40, 50, 60}},                       // the foreground becomes the background
      {0, a, b, {40, 50, 60}, {10, 20, 30}},                       // and the other way round
      {0, a, b, {10, 20, 31}, {10, 20, 31}},                       // one byte apart stays
      {1, a, b, {10, 20, 31}, {40, 50, 60}},
      {2, a, ColorRecord::fromRgb(30, 20, 12), {11, 20, 30}, {12, 20, 30}},  // near both: foreground first
      {0, a, a, {10, 20, 30}, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    s.tolerance = c.tolerance;
    EXPECT_EQ(manipulated(ColorsExchangeColours, c.in, s, c.fg, c.bg), c.want) << text(c.in);
  }
}

TEST(ColorsPixels, CastAndThreshold) {
  ColorsSettings s;
  s.cast[0] = ColorRecord::fromRgb(50, 50, 50);
  s.cast[1] = ColorRecord::fromRgb(100, 100, 100);
  s.cast[2] = ColorRecord::fromRgb(255, 0, 0);
  EXPECT_EQ(manipulated(ColorsCast, {49, 50, 100}, s), (Bgr{49, 0, 255}));
  EXPECT_EQ(manipulated(ColorsCast, {101, 75, 20}, s), (Bgr{101, 0, 20}));
  // The lower value above the upper threshold: at or below the lower
  // threshold a pixel ends as the upper value.
  s.cast[0] = ColorRecord::fromRgb(100, 100, 100);
  s.cast[1] = ColorRecord::fromRgb(150, 150, 150);
  s.cast[2] = ColorRecord::fromRgb(200, 200, 200);
  s.cast[3] = ColorRecord::fromRgb(10, 10, 10);
  EXPECT_EQ(manipulated(ColorsThreshold, {90, 120, 160}, s), (Bgr{10, 120, 10}));
  s.cast[2] = ColorRecord::fromRgb(5, 5, 5);
  EXPECT_EQ(manipulated(ColorsThreshold, {100, 150, 151}, s), (Bgr{5, 150, 10}));
}

TEST(ColorsPixels, ResultsKeepToTheChannelLimits) {
  CapturedEffects effects;
  effects.limits.low = {0, 200, 15};
  effects.limits.high = {255, 100, 25};  // green: low above high
  EXPECT_EQ(manipulated(0, {10, 20, 30}, {}, {}, {}, effects), (Bgr{10, 0, 20}));
  EXPECT_EQ(manipulated(ColorsCircular, {10, 20, 30}, {}, {}, {}, effects), (Bgr{30, 0, 20}));
}

// --- the in-place form and the whole-image pass --------------------------------------------------

TEST(PointOp, InPlaceKeepsDisabledChannelsAndLimitsTheRest) {
  CapturedEffects effects;
  effects.enabled = {true, true, false};
  effects.limits.high = {255, 90, 255};
  Random random(1);
  auto op = makeColorsOp(colorsWorking(ColorsSettings{}, {}, {}), effects, random);  // red and green exchanged
  uint8_t pixel[3] = {5, 20, 140};
  op->inPlace(pixel, PixelContext{});
  EXPECT_EQ((Bgr{pixel[0], pixel[1], pixel[2]}), (Bgr{5, 90, 140}));
}

// A picture big enough for the pass to split its rows.
void fillNoise(ImageDocument& d, uint64_t seed) {
  Random random(seed);
  for (int r = 0; r < d.Height; ++r) {
    uint8_t* row = d.ImageBitmap.row(r);
    for (int i = 0; i < 3 * d.Width; ++i) row[i] = static_cast<uint8_t>(random.next() >> 7);
  }
  d.BackupBitmap.copyFrom(d.ImageBitmap);
}

class WholeImagePass : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::makeDocument(d, 720, 480);
    fillNoise(d, 5);
  }
  void TearDown() override { cv::setNumThreads(-1); }
  // The pass on a fresh copy of the picture, with `threads` threads (-1: as
  // many as the machine has).
  std::vector<uint8_t> pass(PixelOp& op, int threads, RestrictionTest restriction = {}) {
    d.ImageBitmap.copyFrom(d.BackupBitmap);
    cv::setNumThreads(threads);
    EXPECT_TRUE(WholeImagePixelPass(d, op, restriction, nullptr));
    return testing::bytesOf(d.ImageBitmap);
  }
  ImageDocument d;
};

TEST_F(WholeImagePass, SplitRowsGiveTheSingleThreadedResultAndTheBrushForm) {
  Random random(1);
  std::vector<std::unique_ptr<PixelOp>> ops;
  ops.push_back(makeAdjustOp(adjustWorking(adjustOf(AdjustHsv, false, 20, -30, 40)), {}, random));
  ops.push_back(makeAdjustOp(adjustWorking(adjustOf(AdjustBrightness, true, 20, -30, 40)), {}, random));
  for (const int mode : {AdjustBrightness, AdjustColorStretch, AdjustGamma})
    for (const bool maxPercent : {false, true})
      ops.push_back(makeAdjustOp(adjustWorking(adjustOf(mode, maxPercent, -100, 37, 100)), {}, random));
  for (int mode = 0; mode < ColorsModeCount; ++mode)
    ops.push_back(makeColorsOp(colorsWorking(ColorsSettings{mode}, {}, {}), {}, random));
  CapturedEffects limited;
  limited.limits.low = {30, 30, 30};
  limited.enabled = {true, false, true};
  ops.push_back(makeColorsOp(colorsWorking(ColorsSettings{ColorsMinMax}, {}, {}), limited, random));
  for (auto& op : ops) {
    const std::vector<uint8_t> one = pass(*op, 1);
    const std::vector<uint8_t> many = pass(*op, -1);
    EXPECT_EQ(one, many);
    // Against the brush form pixel by pixel (without effects it is the same result).
    if (op != ops.back()) {
      for (int r = 0; r < d.Height; r += 7)
        for (int x = 0; x < d.Width; ++x) {
          const uint8_t* in = d.BackupBitmap.at(x, r);
          const Bgr want = brushResult(*op, {in[0], in[1], in[2]});
          const uint8_t* out = d.ImageBitmap.at(x, r);
          ASSERT_EQ((Bgr{out[0], out[1], out[2]}), want) << x << "," << r;
        }
    }
  }
  // With a restriction only the pixels that pass it change, split or not.
  RestrictionSettings greys;
  greys.index = 4;
  greys.epsilon = 40;
  RestrictionTest restriction(greys, {}, {}, nullptr);
  EXPECT_EQ(pass(*ops[1], 1, restriction), pass(*ops[1], -1, restriction));
  ASSERT_NE(testing::bytesOf(d.ImageBitmap), testing::bytesOf(d.BackupBitmap));
  for (int r = 0; r < d.Height; ++r)
    for (int x = 0; x < d.Width; ++x) {
      const uint8_t* in = d.BackupBitmap.at(x, r);
      if (!restriction(in)) {
        ASSERT_TRUE(std::equal(in, in + 3, d.ImageBitmap.at(x, r)));
      }
    }
}

// The filtered picture blended back with transparency, channel limits and a
// disabled channel: split over threads as on one.
TEST_F(WholeImagePass, BlendingTheResultBackSplitsRowsWithTheSameResult) {
  const Plane24 old = d.ImageBitmap.clone();
  Random random(3);
  CapturedEffects e;
  e.limits.low = {10, 0, 30};
  e.limits.high = {250, 200, 255};
  e.enabled = {true, true, false};
  RestrictionSettings greys;
  greys.index = 4;
  greys.epsilon = 40;
  std::vector<std::vector<uint8_t>> results;
  for (const int threads : {1, -1}) {
    cv::setNumThreads(threads);
    d.ImageBitmap.copyFrom(old);
    for (int r = 0; r < d.Height; ++r)  // the "filtered" picture: the old one inverted
      for (int i = 0; i < 3 * d.Width; ++i) d.BackupBitmap.row(r)[i] = static_cast<uint8_t>(255 - old.row(r)[i]);
    RestrictionTest restriction(greys, {}, {}, nullptr);
    ASSERT_TRUE(BlendResultIntoImage(d, static_cast<int32_t>(FixedOne / 3), e, restriction, random, nullptr));
    results.push_back(testing::bytesOf(d.ImageBitmap));
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_NE(results[0], testing::bytesOf(old));
}

TEST_F(WholeImagePass, EscStopsBeforeTheRowItWasPressedAtAndReportsTheEnd) {
  Random random(1);
  auto op = makeColorsOp(colorsWorking(ColorsSettings{}, {}, {}), {}, random);
  for (const int threads : {1, -1}) {
    d.ImageBitmap.copyFrom(d.BackupBitmap);
    cv::setNumThreads(threads);
    std::vector<int> asked;
    RestrictionTest none;
    const bool done = WholeImagePixelPass(d, *op, none, [&](int row, int rows) {
      asked.push_back(row);
      EXPECT_TRUE(rows == d.Height || (row == 100 && rows == 100));
      return row == 300;
    });
    EXPECT_FALSE(done);
    ASSERT_EQ(asked.size(), 302u);
    EXPECT_EQ(asked[299], 299);
    EXPECT_EQ(asked.back(), 100);  // (100, 100) at the end
    const uint8_t* before = d.ImageBitmap.row(299);
    const uint8_t* old = d.BackupBitmap.row(299);
    EXPECT_EQ(before[1], old[2]);
    EXPECT_TRUE(std::equal(d.BackupBitmap.row(300), d.BackupBitmap.row(300) + 3 * d.Width, d.ImageBitmap.row(300)));
    EXPECT_TRUE(std::equal(d.BackupBitmap.row(479), d.BackupBitmap.row(479) + 3 * d.Width, d.ImageBitmap.row(479)));
  }
}

// --- genetic crossover ------------------------------------------------------------------------

TEST(Crossover, TargetTakesTheChildOnTheSourcesSide) {
  struct Case {
    int s;
    std::array<uint8_t, 3> source, target, want;
  };
  const Case cases[] = {
      // s = 3: high 0xE0, low 0x1F. Blue below the source takes the larger
      // child (0xC0 | 0x15 = 213); green equal stays; red above takes the
      // smaller (0x00 | 0x08 = 8).
      {3, {202, 77, 10}, {53, 77, 200}, {213, 77, 8}},
      // s = 0: the children are the two pixels themselves; the target becomes the source.
      {0, {1, 2, 3}, {200, 2, 0}, {1, 2, 3}},
      // s = 7: high 0xFE. 100 = 0b01100100 and 101 differ in the low bit only:
      // the children are 100 and 101 again.
      {7, {100, 101, 0}, {101, 100, 255}, {100, 101, 1}},
      // No child lies on the source's side: 0b10000000 vs 0b01111111 at s = 1
      // gives 0b11111111 and 0b00000000; the target moves to an end.
      {1, {128, 127, 0}, {127, 128, 0}, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 3> target = c.target;
    EXPECT_EQ(crossoverWithSplit(c.source.data(), target.data(), c.s), c.want[2]);
    EXPECT_EQ(target, c.want) << "s = " << c.s;
  }
}

TEST(Crossover, DrawsTheSplitFromTheGenerator) {
  const uint8_t source[3] = {202, 77, 10};
  for (const uint64_t seed : {1u, 2u, 3u, 99u}) {
    Random random(seed), same(seed);
    uint8_t a[3] = {53, 70, 200}, b[3] = {53, 70, 200};
    GeneticCrossover(source, a, random);
    crossoverWithSplit(source, b, same.mod(8));
    EXPECT_TRUE(std::equal(a, a + 3, b));
    EXPECT_EQ(random.state(), same.state());
  }
}

}  // namespace
}  // namespace q24
