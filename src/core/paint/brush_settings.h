#pragma once
// The brush parameter blocks. BrushSettings and BrushTypeSettings are copied
// byte for byte into brush files, so their layouts are fixed: 32-bit
// little-endian integers, IEEE floats, flags of one byte padded to the next
// 4-byte boundary.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/fixed.h"

namespace q24 {

// 4-byte packing: the double at offset 16 must not round the size up to 568.
#pragma pack(push, 4)
struct BrushSettings {
  int32_t Capacity = FixedOne;
  int32_t Size = 10;
  int32_t Style = 1;
  uint8_t CircularFootprint = 1;
  uint8_t pad13[3] = {};
  double FallFactor = 0;
  int32_t FallFact = 0;
  int32_t Random = 0;
  uint8_t Invert = 0;
  uint8_t pad33[3] = {};
  int32_t InvertBias = 32;
  uint8_t Solid = 0;
  uint8_t pad41[3] = {};
  int32_t Thickness = 1;
  int32_t PointNumber = 5;
  int32_t VaryIntensity = 0;
  int32_t Spacing = 1;
  int32_t Jitter = 3;
  int32_t Loop = 1;
  int32_t SFade = 1;
  int32_t SFadeType = 0;
  int32_t CFade = 0;
  int32_t CFadeType = 0;
  uint8_t Connect = 1;
  uint8_t pad85[3] = {};
  float Sizevary = 0;
  float CapVary = 0;
  int32_t Colorvary = 0;
  int32_t Step = 2;
  int32_t DensityStep = 1;
  int32_t Bkernel = 3;
  int32_t ROItol = 0;
  uint8_t Blur = 0;
  uint8_t Median = 0;
  uint8_t pad118[2] = {};
  int32_t Mkernel = 3;
  uint8_t Close = 0;
  uint8_t pad125[3] = {};
  int32_t CloseIterate = 1;
  uint8_t FilterOn = 0;
  uint8_t Bump = 0;
  uint8_t pad134[2] = {};
  int32_t Scratch = 0;
  int32_t ScrNumber = 10;
  int32_t ScrThick = 1;
  std::array<uint8_t, 416> reserved{};
};
#pragma pack(pop)

static_assert(sizeof(BrushSettings) == 564);
static_assert(offsetof(BrushSettings, Style) == 8);
static_assert(offsetof(BrushSettings, CircularFootprint) == 12);
static_assert(offsetof(BrushSettings, FallFactor) == 16);
static_assert(offsetof(BrushSettings, FallFact) == 24);
static_assert(offsetof(BrushSettings, Invert) == 32);
static_assert(offsetof(BrushSettings, InvertBias) == 36);
static_assert(offsetof(BrushSettings, Solid) == 40);
static_assert(offsetof(BrushSettings, Thickness) == 44);
static_assert(offsetof(BrushSettings, Jitter) == 60);
static_assert(offsetof(BrushSettings, Connect) == 84);
static_assert(offsetof(BrushSettings, Sizevary) == 88);
static_assert(offsetof(BrushSettings, CapVary) == 92);
static_assert(offsetof(BrushSettings, Step) == 100);
static_assert(offsetof(BrushSettings, DensityStep) == 104);
static_assert(offsetof(BrushSettings, ROItol) == 112);
static_assert(offsetof(BrushSettings, Blur) == 116);
static_assert(offsetof(BrushSettings, Median) == 117);
static_assert(offsetof(BrushSettings, Mkernel) == 120);
static_assert(offsetof(BrushSettings, Close) == 124);
static_assert(offsetof(BrushSettings, CloseIterate) == 128);
static_assert(offsetof(BrushSettings, FilterOn) == 132);
static_assert(offsetof(BrushSettings, Bump) == 133);
static_assert(offsetof(BrushSettings, Scratch) == 136);
static_assert(offsetof(BrushSettings, ScrThick) == 144);
static_assert(offsetof(BrushSettings, reserved) == 148);

// The brush paints hard, opaque coverage: no falloff, blur, close, bump or
// intensity variation, at full capacity. A median filter keeps a brush solid.
constexpr bool isSolidBrush(const BrushSettings& b) {
  return !(b.FallFact > 0 || b.Blur || b.Close || b.Bump || b.VaryIntensity > 0 || b.Capacity < FixedOne);
}

struct BrushTypeSettings {
  int32_t Br1_FallFact = 100;
  int32_t Br1_ArithType = 0;
  int32_t Br1_Multiply = 1;
  int32_t Br3_Thickness = 1;
  int32_t Br3_PointNumber = 5;
  int32_t Br3_VaryIntensity = 0;
  uint8_t Br3_AutoPoints = 1;
  uint8_t pad25[3] = {};
  int32_t Br3_Density = 80;
  int32_t Br4_Thickness = 1;
  int32_t Br4_PointNumber = 5;
  int32_t Br4_VaryIntensity = 0;
  uint8_t Br4_AutoPoints = 1;
  uint8_t pad45[3] = {};
  int32_t Br5_Thickness = 1;
  int32_t Br5_PointNumber = 5;
  int32_t Br5_VaryIntensity = 0;
  uint8_t Br5_AutoPoints = 1;
  uint8_t pad61[3] = {};
  int32_t Br6_Thickness = 1;
  int32_t reserved68 = 0;
  int32_t Br6_VaryIntensity = 0;
  int32_t Br6_FallFact = 0;
  int32_t Br6_Spacing = 1;
  int32_t Br6_VaryType = 1;
  int32_t Br7_Thickness = 1;
  int32_t Br7_PointNumber = 5;
  int32_t Br7_VaryIntensity = 0;
  uint8_t Br7_AutoPoints = 1;
  std::array<uint8_t, 419> reserved{};
};

static_assert(sizeof(BrushTypeSettings) == 520);
static_assert(offsetof(BrushTypeSettings, Br3_AutoPoints) == 24);
static_assert(offsetof(BrushTypeSettings, Br3_Density) == 28);
static_assert(offsetof(BrushTypeSettings, Br4_Thickness) == 32);
static_assert(offsetof(BrushTypeSettings, Br5_Thickness) == 48);
static_assert(offsetof(BrushTypeSettings, Br6_Thickness) == 64);
static_assert(offsetof(BrushTypeSettings, Br6_VaryIntensity) == 72);
static_assert(offsetof(BrushTypeSettings, Br6_VaryType) == 84);
static_assert(offsetof(BrushTypeSettings, Br7_Thickness) == 88);
static_assert(offsetof(BrushTypeSettings, Br7_AutoPoints) == 100);
static_assert(offsetof(BrushTypeSettings, reserved) == 101);

// Emboss parameters; not part of the brush files.
struct BumpSettings {
  float Scale = 1.0f;
  int32_t Level = 0;
  int32_t Rough = 0;
  int32_t X_offset = 1;
  int32_t Y_offset = -1;
};

// A brush file's body: the two blocks as they are in memory.
std::vector<std::vector<uint8_t>> brushFileBlocks(const BrushSettings& brush, const BrushTypeSettings& types);
// Takes the blocks of a brush file; false, with both blocks untouched, when
// they are not two blocks of the right sizes.
bool loadBrushFileBlocks(const std::vector<std::vector<uint8_t>>& blocks, BrushSettings& brush,
                         BrushTypeSettings& types);

}  // namespace q24
