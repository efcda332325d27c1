#pragma once
// The 23 blend modes: pixelOps that combine a source pixel s with an operand
// colour c (normally actionColour). The Draw action, pixel shifting and cell
// painting choose them by name; the choice is bound once per stroke or pass.

#include <array>
#include <cstdint>
#include <span>

#include "base/color_record.h"
#include "base/random.h"
#include "paint/channel_effects.h"

namespace q24 {

inline constexpr int BlendModeCount = 23;
inline constexpr int RandomModeIndex = 12;
// "Normal" ... "Bump color", in list order.
std::span<const char* const> blendModeNames();

struct BlendModeParams {
  int index = 0;                        // -1 or beyond the table: the source copy
  bool complement = false;              // edit style "Complement"
  int bitShift = 0;                     // > 0 shifts left keeping 8 bits, < 0 shifts right
  double bumpScale = 0;                 // g of "Bump" and "Bump color" (pixel shifting)
  std::array<uint8_t, 3> background{};  // for "Bump"
  std::array<uint8_t, 3> divisor{255, 255, 255};  // for "Multiply"
  ChannelLimits limits;
  Random* random = nullptr;  // for "Random"; without one it keeps c
};

class BlendMode {
 public:
  BlendMode() : BlendMode(BlendModeParams{}) {}
  explicit BlendMode(const BlendModeParams& params);

  const BlendModeParams& params() const { return params_; }
  int index() const { return params_.index; }
  bool isNormal() const { return params_.index == 0; }
  // "Random" draws from the generator for every pixel.
  bool drawsRandom() const { return params_.index == RandomModeIndex && params_.random != nullptr; }
  // Each result byte depends on the same channel's source and operand bytes
  // alone, so a fixed operand makes the mode one table per channel.
  bool channelWise() const {
    const int i = params_.index;
    return i < 0 || i >= BlendModeCount || i <= 10 || (i >= 15 && i <= 18);
  }
  static constexpr int RandomModeIndex = 12;

  // The mode's three result bytes for source s and operand c (bytes blue,
  // green, red). False when the mode leaves everything as it is ("Bump" and
  // "Bump color" with g = 0); `out` is then unchanged.
  bool combine(const uint8_t* s, const uint8_t* c, uint8_t* out) const {
    return fn_(*this, s, c, out);
  }
  // Brush mode: the results replace the pixel bytes of `colour`.
  void brush(const uint8_t* source, ColorRecord& colour) const;
  // In place: each enabled channel's result goes through finishChannel into
  // the pixel; a disabled channel keeps its byte. The jitter is drawn once
  // before the channels. "Random" leaves the pixel as it is when its draw
  // picks the source, so about half of the pixels stay unchanged.
  void inPlace(uint8_t* pixel, const ColorRecord& colour, const CapturedEffects& effects,
               Random& random) const {
    inPlace(pixel, colour.pixel.data(), effects, random);
  }
  // The same with the operand given as its three bytes.
  void inPlace(uint8_t* pixel, const uint8_t* c, const CapturedEffects& effects, Random& random) const;

  // The edit-style pre-processing of one source byte.
  int preprocess(int s) const;

 private:
  using Fn = bool (*)(const BlendMode&, const uint8_t*, const uint8_t*, uint8_t*);
  static Fn fnFor(int index);
  BlendModeParams params_;
  Fn fn_;
};

}  // namespace q24
