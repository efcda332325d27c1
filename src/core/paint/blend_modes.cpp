/*
 * Computes the 23 blend modes that merge a three-byte source pixel with a three-byte operand
 * colour. The constructor binds one mode function through fnFor, so combine only calls it, and
 * brush and inPlace write its results into a colour record or, through finishChannel, into pixel
 * channels. Modes whose result byte needs only the same channel go through perChannel and
 * channelResult; the others read the whole pixel. Every mode except Normal and the source copy
 * runs source bytes through preprocess first.
 */
#include "paint/blend_modes.h"

#include <algorithm>
#include <cmath>

#include "base/fixed.h"

namespace q24 {

namespace {

// Indexed by BlendModeParams::index in the same order as the cases of fnFor, so a name's position
// is the index that selects its function.
constexpr const char* Names[BlendModeCount] = {
    "Normal", "XOR",      "AND",    "OR",     "ADD",       "SUB",      "cADD",       "cSUB",
    "Higher", "Lower",    "Mean",   "MinMax", "Random",    "Equalize", "Burn",       "sADD",
    "sSUB",   "Multiply", "Modulo", "A x B",  "Intensity", "Bump",     "Bump color",
};

int64_t sumSquares(const int* p) {
  return int64_t{p[0]} * p[0] + int64_t{p[1]} * p[1] + int64_t{p[2]} * p[2];
}

}  // namespace

std::span<const char* const> blendModeNames() { return Names; }

// The mode function is bound once from params.index; an index outside 0..22 binds the source copy.
BlendMode::BlendMode(const BlendModeParams& params) : params_(params), fn_(fnFor(params.index)) {}

// Complement comes before the shift: s = 200 with complement and bitShift 1 gives 55, then 110;
// without complement, 400 is masked to 144. Shifts of 8 or more either way give 0.
int BlendMode::preprocess(int s) const {
  if (params_.complement) s = 255 - s;
  const int k = params_.bitShift;
  if (k > 0) s = k < 8 ? (s << k) & 255 : 0;
  if (k < 0) s = k > -8 ? s >> -k : 0;
  return s;
}

void BlendMode::brush(const uint8_t* source, ColorRecord& colour) const {
  uint8_t out[3];
  // A false result, as from Bump with g = 0, leaves the colour's bytes untouched.
  if (combine(source, colour.pixel.data(), out))
    for (int k = 0; k < 3; ++k) colour.pixel[k] = out[k];
}

void BlendMode::inPlace(uint8_t* pixel, const ColorRecord& colour, const CapturedEffects& effects,
                        Random& random) const {
  // The jitter comes before the Random mode's own draw from the same generator, so the order of
  // draws per pixel is fixed.
  const int j = jitterValue(random, effects.jitter);
  uint8_t out[3];
  // Random draws from the passed generator here, not from params.random: an odd draw keeps the
  // pixel, an even one takes the operand colour as the result.
  if (params_.index == 12) {
    if ((random.next() & 1) != 0) return;
    for (int k = 0; k < 3; ++k) out[k] = colour.pixel[k];
  } else if (!combine(pixel, colour.pixel.data(), out)) {
    return;
  }
  for (int k = 0; k < 3; ++k)
    if (effects.enabled[k])
      pixel[k] = static_cast<uint8_t>(finishChannel(out[k], j, k, effects, random));
}

namespace {

// Modes computed channel by channel from the pre-processed source byte s and
// the operand byte c.
template <int Index>
int channelResult(const BlendModeParams& p, int s, int c, int k) {
  const ChannelLimits& lim = p.limits;
  if constexpr (Index == 1) return c ^ s;
  if constexpr (Index == 2) return c & s;
  if constexpr (Index == 3) return c | s;
  if constexpr (Index == 4) return lim.clamp(c + s, k);
  if constexpr (Index == 5) return lim.clamp(s - c, k);
  if constexpr (Index == 6) return lim.cyc(c + s, k);
  if constexpr (Index == 7) return lim.cyc(s - c, k);
  if constexpr (Index == 8) return std::max(s, c);
  if constexpr (Index == 9) return std::min(s, c);
  if constexpr (Index == 10) return roundEven((s + c) / 2.0);
  if constexpr (Index == 15) return lim.sat(c + s, k);
  if constexpr (Index == 16) return lim.sat(s - c, k);
  // With the default divisor 255, s = c = 128 gives 16384 / 255 = 64 in integer division; a zero
  // divisor is replaced by 1.
  if constexpr (Index == 17) return lim.clamp(c * s / (p.divisor[k] ? p.divisor[k] : 1), k);
  // A zero operand returns s instead of taking a modulo by zero.
  if constexpr (Index == 18) return c == 0 ? s : lim.clamp(s % c, k);
}

template <int Index>
bool perChannel(const BlendMode& m, const uint8_t* src, const uint8_t* c, uint8_t* out) {
  for (int k = 0; k < 3; ++k)
    out[k] = static_cast<uint8_t>(channelResult<Index>(m.params(), m.preprocess(src[k]), c[k], k));
  return true;
}

void preprocessAll(const BlendMode& m, const uint8_t* src, int* s) {
  for (int k = 0; k < 3; ++k) s[k] = m.preprocess(src[k]);
}

bool normal(const BlendMode&, const uint8_t*, const uint8_t* c, uint8_t* out) {
  for (int k = 0; k < 3; ++k) out[k] = c[k];
  return true;
}

bool sourceCopy(const BlendMode&, const uint8_t* src, const uint8_t*, uint8_t* out) {
  for (int k = 0; k < 3; ++k) out[k] = src[k];
  return true;
}

// The operand overrides at most two channels of the pre-processed source: its largest where it
// exceeds every source channel, its smallest where it is below all of them. With c = {10, 200, 50}
// and s = {100, 120, 90}, out is {10, 200, 90}.
bool minMax(const BlendMode& m, const uint8_t* src, const uint8_t* c, uint8_t* out) {
  int s[3];
  preprocessAll(m, src, s);
  int cMax = 0, cMin = 0;
  // Strict comparisons keep the lowest index among tied channels.
  for (int k = 1; k < 3; ++k) {
    if (c[k] > c[cMax]) cMax = k;
    if (c[k] < c[cMin]) cMin = k;
  }
  const int sMax = std::max({s[0], s[1], s[2]}), sMin = std::min({s[0], s[1], s[2]});
  for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(s[k]);
  if (c[cMax] > sMax) out[cMax] = c[cMax];
  if (c[cMin] < sMin) out[cMin] = c[cMin];
  return true;
}

bool randomPick(const BlendMode& m, const uint8_t* src, const uint8_t* c, uint8_t* out) {
  // Without a generator the operand is always kept.
  const bool source = m.params().random && (m.params().random->next() & 1) != 0;
  for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(source ? m.preprocess(src[k]) : c[k]);
  return true;
}

// "Equalize" scales s to the length of c, "Burn" by the ratio the other way.
template <bool Equalize>
bool scaleByLength(const BlendMode& m, const uint8_t* src, const uint8_t* c, uint8_t* out) {
  int s[3];
  preprocessAll(m, src, s);
  const int64_t ss = sumSquares(s);
  const int64_t cs = int64_t{c[0]} * c[0] + int64_t{c[1]} * c[1] + int64_t{c[2]} * c[2];
  const int64_t num = Equalize ? cs : ss, den = Equalize ? ss : cs;
  // A zero-length divisor vector gives black instead of dividing by zero.
  if (den == 0) {
    out[0] = out[1] = out[2] = 0;
    return true;
  }
  // For s = {3, 4, 0} and c = {6, 8, 0}, Equalize gets f = 10 / 5 = 2 and gives {6, 8, 0}.
  const double f = std::sqrt(static_cast<double>(num) / static_cast<double>(den));
  for (int k = 0; k < 3; ++k)
    out[k] = static_cast<uint8_t>(m.params().limits.clamp(roundEven(s[k] * f), k));
  return true;
}

bool crossProduct(const BlendMode& m, const uint8_t* src, const uint8_t* c, uint8_t* out) {
  int s[3];
  preprocessAll(m, src, s);
  // Components of this cross product can reach about ±65025, so each goes through the channel's
  // clamp before the narrowing cast.
  const int r[3] = {c[1] * s[2] - c[2] * s[1], c[2] * s[0] - c[0] * s[2],
                    c[0] * s[1] - c[1] * s[0]};
  for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(m.params().limits.clamp(r[k], k));
  return true;
}

bool intensity(const BlendMode& m, const uint8_t* src, const uint8_t* c, uint8_t* out) {
  int s[3];
  preprocessAll(m, src, s);
  const int sMax = std::max({s[0], s[1], s[2]});
  for (int k = 0; k < 3; ++k)
    out[k] = static_cast<uint8_t>(m.params().limits.clamp(roundEven(c[k] * sMax / 255.0), k));
  return true;
}

// "Bump" starts from the background colour, "Bump color" from the source.
template <bool FromBackground>
bool bumpRelief(const BlendMode& m, const uint8_t* src, const uint8_t* c, uint8_t* out) {
  const double g = m.params().bumpScale;
  // A zero scale reports no change, so brush and inPlace leave the pixel as it is.
  if (g == 0) return false;
  int s[3];
  preprocessAll(m, src, s);
  const int sMax = std::max({s[0], s[1], s[2]});
  const int cMax = std::max({c[0], c[1], c[2]});
  for (int k = 0; k < 3; ++k) {
    const int base = FromBackground ? m.params().background[k] : s[k];
    // Base 100, g = 0.5, sMax 200 and cMax 100 give 150 before clamping.
    out[k] =
        static_cast<uint8_t>(m.params().limits.clamp(roundEven(base + g * sMax - g * cMax), k));
  }
  return true;
}

}  // namespace

// Any unlisted index, negatives included, falls to sourceCopy, which copies the source without
// preprocess.
BlendMode::Fn BlendMode::fnFor(int index) {
  switch (index) {
    case 0:
      return normal;
    case 1:
      return perChannel<1>;
    case 2:
      return perChannel<2>;
    case 3:
      return perChannel<3>;
    case 4:
      return perChannel<4>;
    case 5:
      return perChannel<5>;
    case 6:
      return perChannel<6>;
    case 7:
      return perChannel<7>;
    case 8:
      return perChannel<8>;
    case 9:
      return perChannel<9>;
    case 10:
      return perChannel<10>;
    case 11:
      return minMax;
    case RandomModeIndex:
      return randomPick;
    case 13:
      return scaleByLength<true>;
    case 14:
      return scaleByLength<false>;
    case 15:
      return perChannel<15>;
    case 16:
      return perChannel<16>;
    case 17:
      return perChannel<17>;
    case 18:
      return perChannel<18>;
    case 19:
      return crossProduct;
    case 20:
      return intensity;
    case 21:
      return bumpRelief<true>;
    case 22:
      return bumpRelief<false>;
    default:
      return sourceCopy;
  }
}

}  // namespace q24
