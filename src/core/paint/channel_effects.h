#pragma once
// The channel effects every action's result goes through: the channel
// limits, the enabled channels, the pixel jitter and the random bit flips,
// as prepareAction captures them from the transparency and channel settings
// so that a running operation is not affected by the dialogs.

#include <array>
#include <cstdint>

#include "base/color_record.h"
#include "base/random.h"
#include "paint/effects_settings.h"

namespace q24 {

// Per channel (0 blue, 1 green, 2 red) the low and high limit bytes.
struct ChannelLimits {
  std::array<uint8_t, 3> low{0, 0, 0};
  std::array<uint8_t, 3> high{255, 255, 255};

  // The channel clamp: low below low, high above high, 0 when low >= high.
  int clamp(int v, int k) const {
    if (low[k] >= high[k]) return 0;
    return v < low[k] ? low[k] : v > high[k] ? high[k] : v;
  }
  // Wraps v into [low, high] (0 when low >= high).
  int cyc(int v, int k) const;
  // The inverted saturation of "sADD" and "sSUB": v inside [low, high], low
  // above high, high below low (0 when low >= high).
  int sat(int v, int k) const;
  // Low black and high white: the clamp cannot change a byte.
  // Asked per channel of every pixel: byte tests, not a call to memcmp.
  bool open() const {
    return (low[0] | low[1] | low[2]) == 0 && (high[0] & high[1] & high[2]) == 255;
  }
};

struct CapturedEffects {
  int32_t transparency = 0;                       // t, fixed point
  std::array<bool, 3> enabled{true, true, true};  // blue, green, red
  int jitter = 0;                                 // J, the pixel variation
  int bitNoise = 0;                               // N, 0..8
  int restrictionCount = 0;                       // the restriction index; 0 = none
  ChannelLimits limits;
  std::array<uint8_t, 3> divisor{255, 255, 255};  // "Multiplication scaling color"

  bool allEnabled() const { return enabled[0] && enabled[1] && enabled[2]; }
  // Nothing between an operation's result and the pixel: no jitter or bit
  // noise, every channel enabled, open limits. Such a pass may run a row
  // routine in place of the per-pixel path.
  bool neutral() const { return jitter == 0 && bitNoise == 0 && allEnabled() && limits.open(); }
  // No random draw per pixel: the rows of a pass may run in any order.
  bool orderFree() const { return jitter == 0 && bitNoise == 0; }
};

// The snapshot prepareAction takes. `colors` are the divisor, low and high
// colours.
CapturedEffects captureEffects(const ChannelSettings& channels,
                               const std::array<ColorRecord, 3>& colors,
                               const RestrictionSettings& restrictions);

// J - (rand mod 2J), so -J+1..J; 0 without a draw when J is 0.
inline int jitterValue(Random& random, int J) { return J > 0 ? J - random.mod(2 * J) : 0; }

// Level 0 returns the value. Otherwise r := rand mod (level + 1): r 0..7
// flips bit r, r = 8 leaves the value.
inline int flipRandomBit(int value, int level, Random& random) {
  if (level <= 0) return value;
  const int r = random.mod(level + 1);
  return r < 8 ? value ^ (1 << r) : value;
}

// The last step of an in-place pixelOp for an enabled channel k.
inline int finishChannel(int value, int j, int k, const CapturedEffects& effects, Random& random) {
  if (effects.bitNoise >= 1) value = flipRandomBit(value, effects.bitNoise, random);
  if (j != 0 || !effects.limits.open()) value = effects.limits.clamp(j + value, k);
  return value;
}

}  // namespace q24
