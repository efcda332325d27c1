/*
 * Holds the grey-scale dialog's settings and the conversion they drive. Control changes go through
 * setGrayValue, which uses the field's offset to route them either to the mode buttons or to the
 * sliders' coupling. GrayConversion turns the three percentages into fixed-point weights split
 * into 16-bit halves, and GrayScalePicture applies it to every row of a plane. GrayScaleForm edits
 * a copy of the workspace's settings and writes it back only when closed as Accepted.
 */
#include "wholeimage/gray_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "app/workspace.h"
#include "platform/ipl/detail.h"

namespace q24 {

namespace {

constexpr const char* ModeNames[] = {"Luminance", "All channels equal", "Custom"};
constexpr const char* ModeControls[] = {"GrayLum", "GrayEqual", "GrayCustom"};

// The Luminance shares, by channel (blue, green, red), and the largest k:
// 1.694915254237288 as the fraction KLimit / KScale.
constexpr std::array<int64_t, 3> Shares = {11, 59, 30};
constexpr int64_t KLimit = 1694915254237288, KScale = 1000000000000000;

// Channel 0 is blue and 1 is green; any other channel means red.
int& weightOf(GraySettings& s, int channel) { return channel == 0 ? s.blue : channel == 1 ? s.green : s.red; }

const ParamDecl Buttons[] = {
    {.name = "OK", .control = "OK_btn", .kind = ParamKind::Button, .caption = "OK"},
    {.name = "Cancel", .control = "Cancel_btn", .kind = ParamKind::Button, .caption = "Cancel"},
};

}  // namespace

const ParamDecl GrayParameters[4] = {
    {.name = "grayRed", .control = "RedTrack", .kind = ParamKind::Track, .caption = "Red", .max = 100,
     .defaultValue = 33, .field = Q24_FIELD(GraySettings, red)},
    {.name = "grayGreen", .control = "GreenTrack", .kind = ParamKind::Track, .caption = "Green",
     .max = 100, .defaultValue = 33, .field = Q24_FIELD(GraySettings, green)},
    {.name = "grayBlue", .control = "BlueTrack", .kind = ParamKind::Track, .caption = "Blue",
     .max = 100, .defaultValue = 33, .field = Q24_FIELD(GraySettings, blue)},
    {.name = "grayMode", .control = "GrayMode", .kind = ParamKind::Radio, .caption = "", .max = 2,
     .defaultValue = GrayAllEqual, .field = Q24_FIELD(GraySettings, mode), .items = ModeNames,
     .itemControls = ModeControls},
};

// Channels outside 0..2 are ignored and the value is clamped to 0..100.
void moveGraySlider(GraySettings& s, int channel, int value) {
  if (channel < 0 || channel > 2) return;
  value = std::clamp(value, 0, 100);
  switch (s.mode) {
    case GrayAllEqual:
      s.red = s.green = s.blue = value;
      break;
    case GrayLuminance: {
      // k = value / share, held at KLimit / KScale; products truncated.
      const int64_t share = Shares[channel];
      // For example, green at 40 is not capped and gives red 1200/59 = 20, green 40 and blue
      // 440/59 = 7. Blue at 20 exceeds the cap (20 > 11 * k), giving red 50, green 99 and blue 18.
      // The 64-bit products stay near 10^17 and do not overflow.
      const bool capped = value * KScale > KLimit * share;
      for (int k = 0; k < 3; ++k)
        weightOf(s, k) = static_cast<int>(capped ? Shares[k] * KLimit / KScale : Shares[k] * value / share);
      break;
    }
    default:
      weightOf(s, channel) = value;
      break;
  }
}

// The mode is clamped to 0..2; Custom keeps whatever weights are set.
void clickGrayMode(GraySettings& s, int mode) {
  s.mode = std::clamp(mode, 0, 2);
  if (s.mode == GrayLuminance) {
    s.red = 30;
    s.green = 59;
    s.blue = 11;
  } else if (s.mode == GrayAllEqual) {
    s.red = s.green = s.blue = 33;
  }
}

// The value is rounded to the nearest integer. Any declaration pointing at one of these fields is
// routed; any other is ignored. Red is channel 2 and blue is channel 0.
void setGrayValue(GraySettings& s, const ParamDecl& p, double value) {
  const int v = static_cast<int>(std::lround(value));
  if (p.field.offset == offsetof(GraySettings, mode))
    clickGrayMode(s, v);
  else if (p.field.offset == offsetof(GraySettings, red))
    moveGraySlider(s, 2, v);
  else if (p.field.offset == offsetof(GraySettings, green))
    moveGraySlider(s, 1, v);
  else if (p.field.offset == offsetof(GraySettings, blue))
    moveGraySlider(s, 0, v);
}

// At 100 percent the weight stays just below 2^31, so it fits an int32.
int32_t grayWeight(int percent) {
  const double w = percent * 0.99999999 * 0.01 * 2147483648.0 * 0.999999999;
  return static_cast<int32_t>(std::trunc(w));
}

// The weights are listed blue, green, red to match the byte order of each pixel. Each is split
// into its upper bits and its low 16 bits.
GrayConversion::GrayConversion(const GraySettings& s) {
  const int32_t weights[3] = {grayWeight(s.blue), grayWeight(s.green), grayWeight(s.red)};
  for (int k = 0; k < 3; ++k) {
    high_[k] = weights[k] >> 16;
    low_[k] = weights[k] & 0xffff;
  }
}

namespace {

// Wider vectors where the processor has them: the three-byte pixels keep
// the compiler from anything but 32-bit lanes.
__attribute__((target_clones("avx2", "default"))) void grayRow(uint8_t* p, int width, const int32_t* high,
                                                               const int32_t* low) {
  // The high halves stay below 2^15 and the low halves below 2^16. With bytes of up to 255,
  // neither three-term sum can overflow 32 bits. With 33 percent on each channel, white becomes
  // about 252.
  const int32_t h0 = high[0], h1 = high[1], h2 = high[2], l0 = low[0], l1 = low[1], l2 = low[2];
  for (int x = 0; x < width; ++x, p += 3) {
    const int32_t sumHigh = h0 * p[0] + h1 * p[1] + h2 * p[2];
    const int32_t sumLow = l0 * p[0] + l1 * p[1] + l2 * p[2];
    const int32_t grey = (sumHigh + (sumLow >> 16)) >> 15;
    p[0] = p[1] = p[2] = static_cast<uint8_t>(grey > 255 ? 255 : grey);
  }
}

}  // namespace

// Rows run from `top` up to, but not including, `bottom`.
void GrayConversion::rows(Plane24& image, int top, int bottom) const {
  for (int r = top; r < bottom; ++r) grayRow(image.row(r), image.width(), high_.data(), low_.data());
}

void GrayScalePicture(Plane24& image, const GraySettings& s) {
  if (image.empty()) return;
  const GrayConversion gray(s);
  ipl::detail::forRows(image.height(), image.width(), [&](int r0, int r1) { gray.rows(image, r0, r1); });
}

// --- the dialog ---------------------------------------------------------------------------

GrayScaleForm::GrayScaleForm(Workspace& ws, bool forMask)
    : values(ws.graySettings), ws_(ws), forMask_(forMask) {}

QString GrayScaleForm::caption() const {
  return forMask_ ? QStringLiteral("Auto mask image") : QStringLiteral("Convert to GrayScale");
}

void GrayScaleForm::setValue(const ParamDecl& p, double value) { setGrayValue(values, p, value); }

std::span<const ParamDecl> GrayScaleForm::buttonTable() { return Buttons; }

// Any button not named OK discards.
DialogEnd GrayScaleForm::click(const ParamDecl& button) {
  return std::strcmp(button.name, "OK") == 0 ? DialogEnd::Accepted : DialogEnd::Discarded;
}

// Only the first close has any effect; later ones are ignored.
void GrayScaleForm::close(DialogEnd end) {
  if (closed_) return;
  closed_ = true;
  if (end == DialogEnd::Accepted) ws_.graySettings = values;
}

}  // namespace q24
