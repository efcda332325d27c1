// Dab compositing: blendDab and its variants, with the brush effects.
#include <gtest/gtest.h>

#include <array>

#include "base/fixed.h"
#include "paint/blend.h"

namespace q24 {
namespace {

// One pixel at plane (column 2, row 1) of 5 x 3 planes, with its WorkMask.
class BlendTest : public ::testing::Test {
 protected:
  // Full capacity leaves the weight to the coverage alone, and zero bump offsets make the bump
  // read the pixel's own coverage.
  void SetUp() override {
    brush.Capacity = FixedOne;
    bump.X_offset = 0;
    bump.Y_offset = 0;
  }
  // A blender is built per use from the fixture's current settings, so tests that change brush or
  // effects build a new one afterwards. It draws from the fixture's Random seeded 42, which the
  // twin generators below rely on.
  DabBlender blender() { return DabBlender(brush, bump, effects, &work, nullptr, random); }
  // Writes the coverage into the pixel's WorkMask byte and sets the applied-coverage byte; each
  // call overwrites both, so checks on mask only see the last blend.
  PixelContext pixel(int coverage, int applied = 0) {
    *work.at(2, 1) = static_cast<uint8_t>(coverage);
    mask = static_cast<uint8_t>(applied);
    return PixelContext{image.data(), backup.data(), work.at(2, 1), &mask, 1, 2};
  }
  void setImage(int b, int g, int r) { image = {uint8_t(b), uint8_t(g), uint8_t(r)}; }
  void setBackup(int b, int g, int r) { backup = {uint8_t(b), uint8_t(g), uint8_t(r)}; }
  std::array<int, 3> result() const { return {image[0], image[1], image[2]}; }

  BrushSettings brush;
  BumpSettings bump;
  CapturedEffects effects;
  Random random{42};
  Plane8 work{5, 3};
  std::array<uint8_t, 3> image{10, 20, 30};
  std::array<uint8_t, 3> backup{100, 100, 100};
  uint8_t mask = 0;
  const uint8_t colour[3] = {200, 0, 120};
};

// Coverage not above what the mask already holds is skipped: the image is untouched, the mask is
// kept, and no random draw is made, as the unchanged generator state shows.
TEST_F(BlendTest, AppliedCoverageIsLeftAlone) {
  DabBlender b = blender();
  const uint64_t state = random.state();
  b.blendDab(pixel(80, 80), colour);
  EXPECT_EQ(result(), (std::array<int, 3>{10, 20, 30}));
  EXPECT_EQ(mask, 80);
  b.blendDab(pixel(80, 90), colour);
  EXPECT_EQ(result(), (std::array<int, 3>{10, 20, 30}));
  EXPECT_EQ(random.state(), state);
}

// At full weight the backup byte has no share, whatever its value; the channel limits then clamp
// blue 200 down to 150 and raise green 0 to 30.
TEST_F(BlendTest, FullCoverageAtFullCapacityGivesTheColour) {
  for (int b : {0, 77, 255}) {
    setBackup(b, b, b);
    DabBlender blend = blender();
    blend.blendDab(pixel(255), colour);
    EXPECT_EQ(result(), (std::array<int, 3>{200, 0, 120}));
    EXPECT_EQ(mask, 255);
  }
  effects.limits.low = {0, 30, 0};
  effects.limits.high = {150, 255, 255};
  DabBlender limited = blender();
  limited.blendDab(pixel(255), colour);
  EXPECT_EQ(result(), (std::array<int, 3>{150, 30, 120}));
}

TEST_F(BlendTest, WeightFollowsCoverageAndCapacity) {
  // Coverage 127: a = 128, w = 128 * FixedOne / 256 = FixedOne / 2.
  DabBlender b = blender();
  b.blendDab(pixel(127), colour);
  // The mix is between the colour and the backup byte, not the image byte: blue (200 + 100) / 2 =
  // 150 and green (0 + 100) / 2 = 50.
  EXPECT_EQ(result(), (std::array<int, 3>{150, 50, 110}));
  // Capacity 50 % halves it again: w = FixedOne / 4.
  brush.Capacity = FixedOne / 2;
  DabBlender half = blender();
  half.blendDab(pixel(127), colour);
  // A quarter colour and three quarters backup: blue 50 + 75 = 125, red 30 + 75 = 105.
  EXPECT_EQ(result(), (std::array<int, 3>{125, 75, 105}));
}

TEST_F(BlendTest, InvertedCoverageWeighsAboveFullAndIsClamped) {
  brush.Invert = 1;
  brush.InvertBias = 255;
  DabBlender b = blender();
  // Coverage 1: a = 510, w = 8355840; blue 398 - 100 = 298 limited to 255,
  // green 0 - 100 limited to 0, red 239 - 100 = 139.
  b.blendDab(pixel(1), colour);
  EXPECT_EQ(result(), (std::array<int, 3>{255, 0, 139}));
  // Coverage 200: a = 311, w = 5095424; red (w * 120 >> 22) = 145 and
  // ((FixedOne - w) * 100 >> 22) = -22.
  DabBlender c = blender();
  c.blendDab(pixel(200), colour);
  EXPECT_EQ(image[2], 123);
}

TEST_F(BlendTest, DisabledChannelKeepsItsImageByte) {
  effects.enabled = {true, false, true};
  DabBlender b = blender();
  b.blendDab(pixel(255), colour);
  // The disabled green keeps the image's 20, neither the backup's 100 nor the colour's 0.
  EXPECT_EQ(result(), (std::array<int, 3>{200, 20, 120}));
}

// Chalk decides per pixel between the backup byte and the full colour, and the mask records full
// coverage either way; over 1000 draws the backup count must stay within 60 of half.
TEST_F(BlendTest, ChalkKeepsAboutHalfButMarksEveryPixel) {
  brush.Random = 2;
  DabBlender b = blender();
  int kept = 0;
  for (int i = 0; i < 1000; ++i) {
    setImage(10, 20, 30);
    b.blendDab(pixel(255), colour);
    ASSERT_EQ(mask, 255);
    const bool isBackup = result() == std::array<int, 3>{100, 100, 100};
    ASSERT_TRUE(isBackup || result() == (std::array<int, 3>{200, 0, 120}));
    kept += isBackup;
  }
  EXPECT_NEAR(kept, 500, 60);
}

// The twin generator, seeded like the fixture's, replays the draws in the blender's order: one mod
// 10 for the jitter j in -4..5, then one mod 4 per channel choosing which of the colour's low four
// bits to flip before j is added and the sum clamped.
TEST_F(BlendTest, JitterAndBitNoiseDrawInOrder) {
  effects.jitter = 5;
  effects.bitNoise = 3;
  DabBlender b = blender();
  Random twin(42);
  for (int i = 0; i < 200; ++i) {
    const int j = 5 - twin.mod(10);
    std::array<int, 3> expected{};
    for (int k = 0; k < 3; ++k) {
      const int r = twin.mod(4);
      expected[k] = std::clamp((colour[k] ^ (1 << r)) + j, 0, 255);
    }
    b.blendDab(pixel(255), colour);
    ASSERT_EQ(result(), expected);
  }
}

TEST_F(BlendTest, BumpWithoutOffsetsUsesCoverageAroundTheMiddle) {
  brush.Bump = 1;
  bump.Scale = 1.0f;
  const uint8_t grey[3] = {100, 100, 100};
  // Coverage 200: relief (200 - 128) / 4 = 18, and n = 200 > Level paints at full.
  DabBlender b = blender();
  b.blendDab(pixel(200), grey);
  EXPECT_EQ(result(), (std::array<int, 3>{118, 118, 118}));
  DabBlender c = blender();
  // Coverage 64 gives relief (64 - 128) / 4 = -16, so grey 100 becomes 84.
  c.blendDab(pixel(64), grey);
  EXPECT_EQ(result(), (std::array<int, 3>{84, 84, 84}));
  // Scale 0 changes nothing: coverage 127 blends halfway.
  bump.Scale = 0;
  setBackup(0, 0, 0);
  DabBlender off = blender();
  off.blendDab(pixel(127), grey);
  EXPECT_EQ(result(), (std::array<int, 3>{50, 50, 50}));
}

TEST_F(BlendTest, BumpReadsTheNeighbourAtTheOffsets) {
  brush.Bump = 1;
  bump.Scale = 2.0f;
  bump.X_offset = 1;
  bump.Y_offset = -1;
  bump.Level = 255;     // never full: the weight stays the coverage's
  *work.at(1, 2) = 40;  // column 2 - 1, row 1 + 1
  const uint8_t grey[3] = {100, 100, 100};
  setBackup(100, 100, 100);
  DabBlender b = blender();
  // Coverage 255: w = full, relief 2 * (255 - 40) = 430 limited to 255.
  b.blendDab(pixel(255), grey);
  EXPECT_EQ(result(), (std::array<int, 3>{255, 255, 255}));
  // Coverage 50: relief 20, so the colour is 100 + 20; a = 51, w = 51 * 16384
  // = 835584: (835584 * 120 >> 22) + (3358720 * 100 >> 22) = 23 + 80.
  DabBlender c = blender();
  c.blendDab(pixel(50), grey);
  EXPECT_EQ(result(), (std::array<int, 3>{103, 103, 103}));
}

TEST_F(BlendTest, TwoColoursMixByCoverage) {
  const uint8_t fg[3] = {200, 200, 200}, bg[3] = {100, 100, 100};
  setBackup(0, 0, 0);
  DabBlender b = blender();
  // With solid true the coverage only chooses between the two colours; with false the mixed colour
  // is then weighted by the coverage against the backup.
  b.blendTwoColours(pixel(255), fg, bg, true);
  EXPECT_EQ(result(), (std::array<int, 3>{200, 200, 200}));
  b.blendTwoColours(pixel(127), fg, bg, true);  // half and half
  EXPECT_EQ(result(), (std::array<int, 3>{150, 150, 150}));
  b.blendTwoColours(pixel(127), fg, bg, false);  // then half of that over black
  EXPECT_EQ(result(), (std::array<int, 3>{75, 75, 75}));
}

TEST_F(BlendTest, PaletteEntryOfTheCoverage) {
  std::array<ColorRecord, 256> palette;
  // Palette entries are stored blue, green, red, so entry 99 reads as (7, 156, 99).
  for (int i = 0; i < 256; ++i) palette[i] = ColorRecord::fromRgb(i, 255 - i, 7);
  setBackup(0, 0, 0);
  DabBlender b = blender();
  b.blendPalette(pixel(99), palette, nullptr, true);  // entry 99
  EXPECT_EQ(result(), (std::array<int, 3>{7, 156, 99}));
  // Not solid: entry 255 at full weight.
  b.blendPalette(pixel(255), palette, nullptr, false);
  EXPECT_EQ(result(), (std::array<int, 3>{7, 0, 255}));
  // Through "Lower" with the backup (50, 100, 200): min per channel.
  setBackup(50, 100, 200);
  BlendModeParams p;
  p.index = 9;
  const BlendMode lower(p);
  b.blendPalette(pixel(99), palette, &lower, true);
  EXPECT_EQ(result(), (std::array<int, 3>{7, 100, 99}));
}

TEST_F(BlendTest, SourceGreyAndNegative) {
  setImage(0, 0, 0);
  setBackup(40, 80, 120);
  DabBlender b = blender();
  b.blendSource(pixel(255));  // the Backup byte over the Image byte
  EXPECT_EQ(result(), (std::array<int, 3>{40, 80, 120}));
  setImage(0, 0, 0);
  b.blendSource(pixel(127));
  EXPECT_EQ(result(), (std::array<int, 3>{20, 40, 60}));
  b.blendGrey(pixel(255));
  EXPECT_EQ(result(), (std::array<int, 3>{120, 120, 120}));
  // Negative writes the complement of each backup byte: 255 - 40, 255 - 80 and 255 - 120.
  b.blendNegative(pixel(255));
  EXPECT_EQ(result(), (std::array<int, 3>{215, 175, 135}));
}

// Uses random capacities, coverages from 1 to 255, applied masks, colours and backups. Whenever
// plain() holds, the static fast blend must give the same bytes and mask as blendDab with the
// capacity the blender reports.
TEST_F(BlendTest, PlainBlendEqualsTheGeneralOne) {
  Random values(3);
  for (int i = 0; i < 5000; ++i) {
    brush.Capacity = values.mod(FixedOne + 1);
    DabBlender b = blender();
    ASSERT_TRUE(b.plain());
    const int coverage = 1 + values.mod(255), applied = values.mod(256);
    const uint8_t c[3] = {uint8_t(values.mod(256)), uint8_t(values.mod(256)),
                          uint8_t(values.mod(256))};
    setBackup(values.mod(256), values.mod(256), values.mod(256));
    setImage(1, 2, 3);
    b.blendDab(pixel(coverage, applied), c);
    const std::array<int, 3> general = result();
    const uint8_t generalMask = mask;
    setImage(1, 2, 3);
    mask = static_cast<uint8_t>(applied);
    DabBlender::blendDabPlain(image.data(), backup.data(), &mask, coverage, b.capacity(), c);
    ASSERT_EQ(result(), general);
    ASSERT_EQ(mask, generalMask);
  }
  // Inversion takes the blender off the plain path.
  brush.Invert = 1;
  EXPECT_FALSE(blender().plain());
}

}  // namespace
}  // namespace q24
