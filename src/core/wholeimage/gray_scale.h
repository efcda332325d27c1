#pragma once
// The grey-scale dialog ("Convert to GrayScale", or "Auto mask image" when
// it is opened for the auto mask): three channel weights in percent with
// their sliders' coupling, and the grey conversion they stand for.

#include <QString>

#include <array>
#include <cstdint>

#include "actions/parameters.h"
#include "app/dialog_model.h"
#include "base/plane.h"

namespace q24 {

class Workspace;

enum GrayMode { GrayLuminance = 0, GrayAllEqual = 1, GrayCustom = 2 };

// What the dialog remembers (kept for the run, never stored).
struct GraySettings {
  int red = 33, green = 33, blue = 33;  // percent, 0..100
  int mode = GrayAllEqual;
};
extern const ParamDecl GrayParameters[4];

// A slider moved to `value` (0..100; channel 0 blue, 1 green, 2 red) under
// the mode's coupling: "Custom" moves it alone, "All channels equal" all
// three, "Luminance" keeps 30 : 59 : 11 with k = value / (its share), k at
// most 1.694915254237288, each weight trunc(share * k), computed exactly.
void moveGraySlider(GraySettings& s, int channel, int value);
// One of the three mode buttons: "Luminance" sets 30, 59, 11, "All channels
// equal" 33 each, "Custom" leaves the weights.
void clickGrayMode(GraySettings& s, int mode);

// The colour-twist weight of a percentage p:
// trunc(p * 0.99999999 * 0.01 * 2^31 * 0.999999999).
int32_t grayWeight(int percent);
// Every channel of every pixel := (wB B + wG G + wR R) >> 31 with the three
// weights, saturated at 255; in place, over plane rows top..bottom or all.
class GrayConversion {
 public:
  explicit GrayConversion(const GraySettings& s);
  void rows(Plane24& image, int top, int bottom) const;

 private:
  // Each weight w = high * 2^16 + low: the 64-bit sum's bits from 31 up are
  // (sum(high * v) + (sum(low * v) >> 16)) >> 15, all in 32 bits.
  std::array<int32_t, 3> high_{}, low_{};
};
void GrayScalePicture(Plane24& image, const GraySettings& s);

// The dialog: its values start from the workspace's, "OK" stores them.
class GrayScaleForm final : public DialogModel {
 public:
  GrayScaleForm(Workspace& ws, bool forMask);
  QString caption() const;
  GraySettings values;
  ParamBlock parameters() { return {GrayParameters, &values}; }
  // A control changed, with its coupling.
  void setValue(const ParamDecl& p, double value);

  // OK (OK_btn) and Cancel (Cancel_btn).
  static std::span<const ParamDecl> buttonTable();
  std::span<const ParamDecl> buttons() const override { return buttonTable(); }
  DialogEnd click(const ParamDecl& button) override;
  void close(DialogEnd end) override;

 private:
  Workspace& ws_;
  bool forMask_;
  bool closed_ = false;
};

// Stores a value into the settings as its control would (the sliders'
// coupling, the mode buttons' weights).
void setGrayValue(GraySettings& s, const ParamDecl& p, double value);

}  // namespace q24
