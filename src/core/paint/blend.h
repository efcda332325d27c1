#pragma once
// Dab compositing: every brush-applied action ends its pixelStep with one of
// these blends. Each mixes the pixel as it was before the stroke (Backup)
// with a colour, weighted by the dab's coverage and the brush capacity,
// writes Image and marks the coverage as applied in Mask. They also carry
// the per-pixel brush effects: chalk, inverted coverage, emboss and the
// channel effects.
//
// Weights are 22-bit fixed point (full = 4194304) and reach twice full with
// inverted coverage; every product is taken in 64 bits.

#include <array>
#include <cstdint>

#include "base/color_record.h"
#include "base/fixed.h"
#include "base/plane.h"
#include "base/random.h"
#include "paint/blend_modes.h"
#include "paint/brush_settings.h"
#include "paint/channel_effects.h"

namespace q24 {

// What a pixelStep reads for one covered pixel: the Image and Backup pixels,
// the WorkMask byte (coverage) and the Mask byte (already applied), and the
// pixel's plane row and column.
struct PixelContext {
  uint8_t* image = nullptr;
  const uint8_t* backup = nullptr;
  uint8_t* workMask = nullptr;
  uint8_t* mask = nullptr;
  int row = 0;
  int column = 0;
};

class DabBlender {
 public:
  DabBlender() = default;
  // `workMask` is read by the emboss (it must outlive the blender), `tile`
  // is the optional background tile that caps the emboss relief. Capacity is
  // limited to 0..4194304 and InvertBias to 0..255.
  DabBlender(const BrushSettings& brush, const BumpSettings& bump, const CapturedEffects& effects,
             const Plane8* workMask, const Plane8* tile, Random& random);

  // Fades and variation change the capacity from dab to dab.
  void setCapacity(int32_t capacity);
  int32_t capacity() const { return capacity_; }
  const CapturedEffects& effects() const { return effects_; }

  // True when no per-pixel effect is on, so blendDab is the plain weighted
  // mix with nothing to draw and nothing to clamp (see blendDabPlain).
  bool plain() const { return plain_; }

  // The standard blend of `colour` (bytes blue, green, red).
  void blendDab(const PixelContext& px, const uint8_t* colour);
  // blendDab when plain(): the same result without the general machinery.
  static void blendDabPlain(uint8_t* image, const uint8_t* backup, uint8_t* mask, int coverage,
                            int32_t capacity, const uint8_t* colour) {
    if (*mask >= coverage) return;
    const int32_t w = ((coverage + 1) * capacity) >> 8;
    for (int k = 0; k < 3; ++k)
      image[k] = static_cast<uint8_t>(((w * colour[k]) >> FixedShift) +
                                      (((FixedOne - w) * backup[k]) >> FixedShift));
    *mask = static_cast<uint8_t>(coverage);
  }
  // Foreground and background mixed by the coverage ("Mixed", "SolidMix").
  void blendTwoColours(const PixelContext& px, const uint8_t* fg, const uint8_t* bg, bool solid);
  // The palette entry of the coverage factor, through `op` unless it is
  // "Normal" or null ("Palette", "SolidPalette").
  void blendPalette(const PixelContext& px, const std::array<ColorRecord, 256>& palette,
                    const BlendMode* op, bool solid);
  // The Backup byte blended onto the Image byte (noise).
  void blendSource(const PixelContext& px);
  // The largest Backup byte, and 255 - Backup, as colour, without bit
  // flips (retouch tools).
  void blendGrey(const PixelContext& px);
  void blendNegative(const PixelContext& px);

 private:
  struct Draws {
    int j = 0;
    bool keep = true;
    int aCoverage = 0;  // coverage factor before the emboss
    int a = 0;          // after it
    int o = 0;          // emboss offset
  };
  Draws drawAndWeigh(const PixelContext& px);
  void emboss(const PixelContext& px, Draws& d);
  int64_t weight(int a) const { return (int64_t{a} * capacity_) >> 8; }
  int flip(int v) { return flipRandomBit(v, effects_.bitNoise, *random_); }
  int mix(int64_t w, int colourTerm, int base, int k) const {
    return effects_.limits.clamp(static_cast<int>(((w * colourTerm) >> FixedShift) +
                                                  (((FixedOne - w) * base) >> FixedShift)),
                                 k);
  }
  template <typename ColourOf>
  void blendWith(const PixelContext& px, ColourOf colourOf, bool fromImage);

  int32_t capacity_ = FixedOne;
  bool invert_ = false;
  int invertBias_ = 32;
  int chalk_ = 0;  // BrushSettings::Random
  bool bump_ = false;
  BumpSettings bumpSettings_;
  CapturedEffects effects_;
  const Plane8* workMask_ = nullptr;
  const Plane8* tile_ = nullptr;
  Random* random_ = nullptr;
  bool plain_ = false;
};

}  // namespace q24
