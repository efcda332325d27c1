// The 23 blend modes on a small table of pixels, hand-computed.
#include <gtest/gtest.h>

#include <array>

#include "paint/blend_modes.h"

namespace q24 {
namespace {

using Bgr = std::array<int, 3>;

Bgr combine(const BlendMode& m, const Bgr& s, const Bgr& c) {
  const uint8_t sb[3] = {uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2])};
  const uint8_t cb[3] = {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])};
  uint8_t out[3] = {7, 7, 7};
  EXPECT_TRUE(m.combine(sb, cb, out));
  return {out[0], out[1], out[2]};
}

BlendMode mode(int index) {
  BlendModeParams p;
  p.index = index;
  return BlendMode(p);
}

struct ModeCase {
  int index;
  Bgr expected;
};

// Source (B, G, R) = (50, 100, 200), operand (250, 120, 60).
TEST(BlendModes, TableAgainstOnePixel) {
  const Bgr s = {50, 100, 200}, c = {250, 120, 60};
  const ModeCase cases[] = {
      {0, {250, 120, 60}},    // Normal
      {1, {200, 28, 244}},    // XOR
      {2, {50, 96, 8}},       // AND
      {3, {250, 124, 252}},   // OR
      {4, {255, 220, 255}},   // ADD
      {5, {0, 0, 140}},       // SUB
      {6, {45, 220, 5}},      // cADD
      {7, {55, 235, 140}},    // cSUB
      {8, {250, 120, 200}},   // Higher
      {9, {50, 100, 60}},     // Lower
      {10, {150, 110, 130}},  // Mean
      {11,
       {250, 100, 200}},     // MinMax: blue takes the largest c; the smallest c is not below min(s)
      {13, {62, 124, 248}},  // Equalize: s * sqrt(80500 / 52500)
      {14, {40, 81, 162}},   // Burn: s * sqrt(52500 / 80500)
      {15, {0, 220, 0}},     // sADD
      {16, {255, 255, 140}},  // sSUB
      {17, {49, 47, 47}},     // Multiply by c * s / 255
      {18, {50, 100, 20}},    // Modulo
      {19, {255, 0, 255}},    // A x B
      {20, {196, 94, 47}},    // Intensity: c * 200 / 255
      {-1, {50, 100, 200}},   // no entry: the source
      {23, {50, 100, 200}},
  };
  for (const ModeCase& m : cases)
    EXPECT_EQ(combine(mode(m.index), s, c), m.expected) << "mode " << m.index;
}

TEST(BlendModes, SmallerCases) {
  EXPECT_EQ(combine(mode(10), {1, 2, 3}, {2, 3, 4}), (Bgr{2, 2, 4}));  // halves to even
  EXPECT_EQ(combine(mode(19), {4, 5, 6}, {1, 2, 3}), (Bgr{0, 6, 0}));
  EXPECT_EQ(combine(mode(19), {4, 5, 6}, {3, 2, 1}), (Bgr{7, 0, 7}));
  EXPECT_EQ(combine(mode(18), {50, 100, 200}, {0, 7, 0}),
            (Bgr{50, 2, 200}));  // by zero: the source
  EXPECT_EQ(combine(mode(11), {50, 100, 200}, {20, 120, 60}),
            (Bgr{20, 100, 200}));  // smallest c below min(s)
  EXPECT_EQ(combine(mode(13), {0, 0, 0}, {1, 2, 3}), (Bgr{0, 0, 0}));
  EXPECT_EQ(combine(mode(14), {1, 2, 3}, {0, 0, 0}), (Bgr{0, 0, 0}));
}

TEST(BlendModes, MultiplyDividesByTheScalingColour) {
  BlendModeParams p;
  p.index = 17;
  p.divisor = {0, 100, 255};  // 0 counts as 1
  EXPECT_EQ(combine(BlendMode(p), {2, 100, 200}, {3, 120, 60}), (Bgr{6, 120, 47}));
}

TEST(BlendModes, ChannelLimitsBoundTheClampedModes) {
  BlendModeParams p;
  p.limits.low = {10, 10, 10};
  p.limits.high = {100, 100, 100};
  p.index = 4;
  EXPECT_EQ(combine(BlendMode(p), {50, 1, 2}, {60, 3, 4}), (Bgr{100, 10, 10}));
  p.index = 6;  // cADD wraps 110 to 10 + 10 % 90 and 6 to 100 - 4 % 90
  EXPECT_EQ(combine(BlendMode(p), {50, 40, 2}, {60, 40, 4}), (Bgr{20, 80, 96}));
  p.limits.high = {5, 5, 5};  // low above high: every clamped result is 0
  p.index = 4;
  EXPECT_EQ(combine(BlendMode(p), {50, 1, 2}, {60, 3, 4}), (Bgr{0, 0, 0}));
}

TEST(BlendModes, BumpModesNeedAScale) {
  BlendModeParams p;
  p.index = 21;
  const uint8_t s[3] = {50, 100, 200}, c[3] = {250, 120, 60};
  uint8_t out[3] = {7, 8, 9};
  EXPECT_FALSE(BlendMode(p).combine(s, c, out));
  EXPECT_EQ(out[0], 7);
  p.bumpScale = 0.5;
  p.background = {10, 20, 30};  // relief 0.5 * 200 - 0.5 * 250 = -25
  EXPECT_EQ(combine(BlendMode(p), {50, 100, 200}, {250, 120, 60}), (Bgr{0, 0, 5}));
  p.index = 22;
  EXPECT_EQ(combine(BlendMode(p), {50, 100, 200}, {250, 120, 60}), (Bgr{25, 75, 175}));
}

TEST(BlendModes, EditStylePreprocessesTheSource) {
  BlendModeParams p;
  p.index = 8;  // Higher shows the pre-processed source where it is larger
  p.complement = true;
  EXPECT_EQ(combine(BlendMode(p), {50, 100, 200}, {0, 0, 0}), (Bgr{205, 155, 55}));
  p.complement = false;
  p.bitShift = 1;
  EXPECT_EQ(combine(BlendMode(p), {50, 100, 200}, {0, 0, 0}), (Bgr{100, 200, 144}));
  p.bitShift = -2;
  EXPECT_EQ(combine(BlendMode(p), {50, 100, 200}, {0, 0, 0}), (Bgr{12, 25, 50}));
  p.bitShift = 9;
  EXPECT_EQ(combine(BlendMode(p), {50, 100, 200}, {0, 0, 0}), (Bgr{0, 0, 0}));
  // Complement then shift; the source copy of index -1 takes neither.
  p.complement = true;
  p.bitShift = 1;
  EXPECT_EQ(combine(BlendMode(p), {50, 100, 200}, {0, 0, 0}), (Bgr{154, 54, 110}));
  p.index = -1;
  EXPECT_EQ(combine(BlendMode(p), {50, 100, 200}, {0, 0, 0}), (Bgr{50, 100, 200}));
}

TEST(BlendModes, RandomTakesTheSourceOnOddDraws) {
  Random random(3), twin(3);
  BlendModeParams p;
  p.index = 12;
  p.random = &random;
  const BlendMode m(p);
  for (int i = 0; i < 200; ++i) {
    const Bgr expected = (twin.next() & 1) ? Bgr{1, 2, 3} : Bgr{4, 5, 6};
    ASSERT_EQ(combine(m, {1, 2, 3}, {4, 5, 6}), expected);
  }
}

TEST(BlendModes, BrushModeWritesTheColourBytes) {
  ColorRecord colour = ColorRecord::fromRgb(60, 120, 250);
  colour.pixel[3] = 9;
  const uint8_t source[3] = {50, 100, 200};
  mode(9).brush(source, colour);  // Lower
  EXPECT_EQ(colour.blue(), 50);
  EXPECT_EQ(colour.green(), 100);
  EXPECT_EQ(colour.red(), 60);
  EXPECT_EQ(colour.pixel[3], 9);
}

TEST(BlendModes, InPlaceFinishesEnabledChannels) {
  Random random(1);
  CapturedEffects e;
  e.enabled = {true, false, true};
  e.limits.high = {255, 255, 100};
  uint8_t pixel[3] = {50, 100, 200};
  mode(4).inPlace(pixel, ColorRecord::fromRgb(60, 120, 250), e, random);  // ADD
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 100);  // disabled
  EXPECT_EQ(pixel[2], 100);  // clamped to the high limit by finishChannel
}

TEST(BlendModes, RandomInPlaceLeavesAboutHalfThePixels) {
  Random random(11), twin(11);
  BlendModeParams p;
  p.index = 12;
  p.random = &random;
  const BlendMode m(p);
  CapturedEffects e;
  int unchanged = 0;
  for (int i = 0; i < 1000; ++i) {
    uint8_t pixel[3] = {1, 2, 3};
    m.inPlace(pixel, ColorRecord::fromRgb(9, 9, 9), e, random);
    const bool keep = (twin.next() & 1) != 0;
    ASSERT_EQ(pixel[0], keep ? 1 : 9);
    unchanged += keep;
  }
  EXPECT_NEAR(unchanged, 500, 60);
}

TEST(BlendModes, NamesFollowTheList) {
  ASSERT_EQ(blendModeNames().size(), 23u);
  EXPECT_STREQ(blendModeNames()[0], "Normal");
  EXPECT_STREQ(blendModeNames()[19], "A x B");
  EXPECT_STREQ(blendModeNames()[22], "Bump color");
}

}  // namespace
}  // namespace q24
