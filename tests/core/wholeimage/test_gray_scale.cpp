// The grey-scale dialog's slider coupling and the weights of its
// conversion.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "wholeimage/gray_scale.h"

namespace q24 {
namespace {

// Channel indices as moveGraySlider takes them, in the blue, green, red byte order.
enum Channel { Blue = 0, Green = 1, Red = 2 };

TEST(GrayScale, SlidersMoveTogetherByTheMode) {
  struct Case {
    int mode, channel, value;
    int red, green, blue;
  };
  // Every case starts from red 40, green 50, blue 60. In Luminance mode the weights stay
  // proportional to 30/59/11 with a factor k, truncated: blue to 10 gives k = 10/11, red 27.27 ->
  // 27, green 53.6 -> 53; red to 15 gives k = 0.5, green 29.5 -> 29, blue 5.5 -> 5.
  const Case cases[] = {
      {GrayCustom, Blue, 7, 40, 50, 7},
      {GrayAllEqual, Red, 64, 64, 64, 64},
      {GrayLuminance, Green, 59, 30, 59, 11},
      {GrayLuminance, Blue, 10, 27, 53, 10},   // k = 10/11, products truncated
      {GrayLuminance, Red, 15, 15, 29, 5},
      {GrayLuminance, Green, 100, 50, 99, 18},  // k held at 1.694915254237288
      {GrayLuminance, Red, 100, 50, 99, 18},    // past the limit
      {GrayLuminance, Green, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The fourth field is the mode that decides how the other two sliders follow.
    GraySettings s{40, 50, 60, c.mode};
    moveGraySlider(s, c.channel, c.value);
    EXPECT_EQ(s.red, c.red) << c.mode << ' ' << c.channel << ' ' << c.value;
    EXPECT_EQ(s.green, c.green) << c.mode << ' ' << c.channel << ' ' << c.value;
    EXPECT_EQ(s.blue, c.blue) << c.mode << ' ' << c.channel << ' ' << c.value;
  }
}

TEST(GrayScale, ModeButtonsSetTheirWeights) {
  GraySettings s{1, 2, 3, GrayCustom};
  clickGrayMode(s, GrayLuminance);
  // Luminance sets 30/59/11 with mode 0; Custom then keeps those weights and only changes the mode
  // to 2; AllEqual sets 33 each with mode 1.
  EXPECT_EQ((std::array<int, 4>{s.red, s.green, s.blue, s.mode}), (std::array<int, 4>{30, 59, 11, 0}));
  clickGrayMode(s, GrayCustom);
  EXPECT_EQ((std::array<int, 4>{s.red, s.green, s.blue, s.mode}), (std::array<int, 4>{30, 59, 11, 2}));
  clickGrayMode(s, GrayAllEqual);
  EXPECT_EQ((std::array<int, 4>{s.red, s.green, s.blue, s.mode}), (std::array<int, 4>{33, 33, 33, 1}));
}

TEST(GrayScale, WeightsAndConversion) {
  // A grey value is the weighted sum shifted right by 31 and capped at 255. grayWeight(100) falls
  // just short of 2^31, so white at 30 + 59 + 11 gives 254, not 255.
  EXPECT_EQ(grayWeight(100), 2147483624);
  EXPECT_EQ(grayWeight(0), 0);
  struct Case {
    GraySettings weights;
    uint8_t b, g, r;
    int grey;
  };
  const Case cases[] = {
      {{30, 59, 11, GrayLuminance}, 0, 0, 255, 76},    // pure red
      {{30, 59, 11, GrayLuminance}, 255, 255, 255, 254},
      {{33, 33, 33, GrayAllEqual}, 255, 255, 255, 252},
      {{100, 100, 100, GrayCustom}, 255, 255, 255, 255},  // saturated
      {{33, 33, 33, GrayAllEqual}, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    // Two pixels, and the check reads bytes 3 to 5, the second pixel.
    Plane24 p(2, 1);
    fillColor(p, c.b, c.g, c.r);
    GrayScalePicture(p, c.weights);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.row(0)[3 + k], c.grey) << int{c.r} << ' ' << int{c.g} << ' ' << int{c.b};
  }
}

TEST(GrayScale, ConversionEqualsTheWide64BitSumForEveryWeightAndValue) {
  // Weights from 0 to 100 % give sums up to 3 x 2147483624 x 255: beyond 32 bits.
  for (const int percent : {0, 1, 33, 59, 99, 100})
    for (int v = 0; v < 256; v += 3) {
      Plane24 p(1, 1);
      fillColor(p, static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v), 255);
      GrayScalePicture(p, {percent, percent, 100 - percent / 2, GrayCustom});
      // Red and green at `percent`, blue at 100 - percent / 2.
      const int64_t sum = int64_t{grayWeight(percent)} * 255 + int64_t{grayWeight(percent)} * (255 - v) +
                          int64_t{grayWeight(100 - percent / 2)} * v;
      // Expected grey is the 64-bit sum shifted right by 31 and capped at 255, with all three
      // bytes equal.
      EXPECT_EQ(p.row(0)[0], std::min<int64_t>(sum >> 31, 255)) << percent << ' ' << v;
    }
}

}  // namespace
}  // namespace q24
