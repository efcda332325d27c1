#pragma once
// "2. Adjust colors": each pixel's brightness, contrast, hue, saturation,
// value, tone ranges or gamma moved by three signed slider values, from the
// pixel alone. Under the brush the result is blended by coverage; on the
// whole image it runs in place.
//
// Slider values are -100..100 by channel index (0 blue, 1 green, 2 red); in
// the modes that do not work per channel, index 2 is the first quantity the
// panel names (hue, low tones, minimum), index 1 the second, index 0 the
// third. Percentages become 22-bit fixed-point factors once per operation:
// k = trunc(value * 0.01 * 4194304).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "actions/action_module.h"
#include "actions/parameters.h"
#include "actions/pixel_contract.h"
#include "paint/channel_effects.h"

namespace q24 {

enum AdjustModeIndex {
  AdjustBrightness = 0,
  AdjustColorStretch,
  AdjustMinMedMax,
  AdjustHsv,
  AdjustLmh,
  AdjustGamma,
  AdjustModeCount,
};

// What the panel sets (TMenuAdjust).
struct AdjustSettings {
  int mode = AdjustBrightness;
  int maxPercent = 0;  // 0 "Current %", 1 "Max %"
  int lock = 0;        // the three sliders move together
  int value[3] = {};   // by channel index
};

inline constexpr const char* AdjustModeNames[AdjustModeCount] = {
    "Brightness", "Color stretch", "MinMedMax", "HSV", "LMH", "Gamma",
};

extern const ParamDecl AdjustParameters[9];

// The working values of prepareAction.
struct AdjustWorking {
  int mode = AdjustBrightness;  // outside 0..5: Brightness
  bool maxPercent = false;
  std::array<int, 3> value{};  // the slider values as set
  std::array<int32_t, 3> k{};  // fixed-point factors (HSV: the values themselves)
};
AdjustWorking adjustWorking(const AdjustSettings& s);

// The gamma a slider value stands for: 0.2 + 0.025 * (value + 100).
inline double adjustGamma(int value) { return 0.2 + 0.025 * (value + 100); }

// The pixelOp of the working mode; results are clamped to the captured
// channel limits (HSV's are not).
std::unique_ptr<PixelOp> makeAdjustOp(const AdjustWorking& w, const CapturedEffects& effects, Random& random);

class AdjustAction final : public ActionModule {
 public:
  explicit AdjustAction(Workspace& ws) : ActionModule(ws) {}

  AdjustSettings settings;

  ParamBlock parameters() override { return {AdjustParameters, &settings}; }
  void parameterChanged(const ParamDecl& p) override;
  void buttonClicked(const ParamDecl& p) override;
  bool controlShown(const ParamDecl& p) const override;
  const char* caption(const ParamDecl& p) const override;
  std::string valueText(const ParamDecl& p, double value) const override;
  bool prepare(ImageDocument& d, int x, int y) override;
  void applyOnImage() override;

 private:
  std::unique_ptr<PixelOp> makeOp();
};

std::unique_ptr<ActionModule> makeAdjustAction(Workspace& ws);

}  // namespace q24
