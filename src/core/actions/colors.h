#pragma once
// "3. Color manipulation": channels of each pixel exchanged, combined, cast
// or thresholded, or the foreground and background colours swapped, from the
// pixel alone. Under the brush the result is blended by coverage (without
// the restriction test); on the whole image it runs in place.

#include <array>
#include <cstdint>
#include <memory>

#include "actions/action_module.h"
#include "actions/parameters.h"
#include "actions/pixel_contract.h"
#include "base/color_record.h"

namespace q24 {

inline constexpr int ColorsModeCount = 17;
enum ColorsModeIndex {
  ColorsExchangeRedGreen = 0,
  ColorsMinMax = 11,
  ColorsCircular = 12,
  ColorsExchangeBytes = 13,
  ColorsExchangeColours = 14,
  ColorsCast = 15,
  ColorsThreshold = 16,
};

inline constexpr const char* ColorsModeNames[ColorsModeCount] = {
    "Exchange Red & Green channel",
    "Exchange Green & Blue channel",
    "Exchange Blue & Red channel",
    "Max (Red, Green)",
    "Max (Green, Blue)",
    "Max (Blue, Red)",
    "Max (Red, Green. Blue)",
    "Min (Red, Green)",
    "Min (Green, Blue)",
    "Min (Blue, Red)",
    "Min (Red, Green, Blue)",
    "MinMax",
    "Circular Exchange",
    "Exchange F.color & B.color bytes",
    "Exchange F.color & B.color colors",
    "Cast Colors",
    "Treshold",
};

// What the panel sets (TMenuColors).
struct ColorsSettings {
  int mode = 0;
  int tolerance = 0;  // "FB tolerance"
  // Lower threshold, upper threshold, casting colour or lower value, upper value.
  ColorRecord cast[4] = {ColorRecord::fromRgb(128, 128, 128), ColorRecord::fromRgb(192, 192, 192),
                         ColorRecord::fromRgb(255, 0, 0), ColorRecord::fromRgb(255, 255, 0)};
};

extern const ParamDecl ColorsParameters[6];

// The working values of prepareAction: the swatches and the foreground and
// background colours as bytes blue, green, red.
struct ColorsWorking {
  int mode = 0;  // outside 0..16: mode 0
  int tolerance = 0;
  std::array<std::array<uint8_t, 3>, 4> cast{};
  std::array<uint8_t, 3> foreground{}, background{};
};
ColorsWorking colorsWorking(const ColorsSettings& s, const ColorRecord& foreground, const ColorRecord& background);

// The pixelOp of the working mode; results are clamped to the captured
// channel limits.
std::unique_ptr<PixelOp> makeColorsOp(const ColorsWorking& w, const CapturedEffects& effects, Random& random);

class ColorsAction final : public ActionModule {
 public:
  explicit ColorsAction(Workspace& ws) : ActionModule(ws) {}

  ColorsSettings settings;

  ParamBlock parameters() override { return {ColorsParameters, &settings}; }
  bool controlShown(const ParamDecl& p) const override;
  const char* caption(const ParamDecl& p) const override;
  bool prepare(ImageDocument& d, int x, int y) override;
  void applyOnImage() override;

 private:
  std::unique_ptr<PixelOp> makeOp();
};

std::unique_ptr<ActionModule> makeColorsAction(Workspace& ws);

}  // namespace q24
