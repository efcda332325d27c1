// Additive noise with its own reproducible generator.
//
// The generator is splitmix64, independent of the program's main generator:
// the record's state starts at the seed, advances by a fixed odd constant per
// draw, and each draw is a mix of the new state. Equal seeds give equal
// sequences, and a record continues its sequence from call to call.
//
// Uniform noise adds integers in [low, high] (bounds taken in either order).
// Gaussian noise adds round(mean + stdDev * Z), Z standard normal, drawn by
// inverting its distribution: an added value at or beyond +-256 saturates
// every channel value alike, so the distribution of -256..256 is tabulated
// with the tails folded into the two ends, and one draw picks a value.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/ipl/detail.h"
#include "platform/ipl/ipl.h"
#include "platform/ipl/values.h"

namespace q24::ipl {

namespace {

using detail::fail;
using detail::ValueView;

constexpr uint64_t Increment = 0x9E3779B97F4A7C15ULL;

uint64_t nextDraw(uint64_t& state) {
  uint64_t z = state += Increment;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

constexpr int Reach = 256;  // added values are limited to -Reach..Reach

class GaussianTable {
 public:
  GaussianTable(int mean, int stdDev) {
    // Draws are 63-bit; bound_[i] is the share, scaled to 2^63, of sums below
    // -Reach + i + 1/2.
    constexpr double Scale = 9223372036854775808.0;  // 2^63
    for (int i = 0; i < Count - 1; ++i) {
      const double n = -Reach + i;
      double p;
      if (stdDev == 0)
        p = n >= mean ? 1.0 : 0.0;
      else
        p = 0.5 * std::erfc(-(n + 0.5 - mean) / (stdDev * std::sqrt(2.0)));
      bound_[i] = p >= 1.0 ? Full : static_cast<uint64_t>(p * Scale);
    }
    // The guide gives, for the top bits of a draw, the first value it can have.
    int i = 0;
    for (uint64_t k = 0; k < Guides; ++k) {
      const uint64_t start = k << GuideShift;
      while (i < Count - 1 && bound_[i] <= start) ++i;
      guide_[k] = static_cast<uint16_t>(i);
    }
  }

  int draw(uint64_t& state) const {
    const uint64_t u = nextDraw(state) >> 1;
    int i = guide_[u >> GuideShift];
    while (i < Count - 1 && u >= bound_[i]) ++i;
    return i - Reach;
  }

 private:
  static constexpr int Count = 2 * Reach + 1;
  static constexpr uint64_t Full = uint64_t{1} << 63;
  static constexpr int GuideBits = 10;
  static constexpr uint64_t Guides = uint64_t{1} << GuideBits;
  static constexpr int GuideShift = 63 - GuideBits;
  std::array<uint64_t, Count - 1> bound_{};
  std::array<uint16_t, Guides> guide_{};
};

// Value i of the view (row by row, pixel by pixel, channel by channel) takes
// draw i of the sequence, whose state is the start plus (i + 1) increments:
// bands of rows start where they stand and may run on several threads.
template <class Draw>
void addNoise(const ValueView& v, uint64_t start, Draw&& draw) {
  const int64_t perRow = static_cast<int64_t>(v.width) * v.values;
  detail::forRows(v.height, perRow, [&](int y0, int y1) {
    uint64_t state = start + static_cast<uint64_t>(y0) * static_cast<uint64_t>(perRow) * Increment;
    for (int y = y0; y < y1; ++y) {
      uint8_t* p = v.row(y);
      for (int x = 0; x < v.width; ++x, p += v.pixelStep)
        for (int c = 0; c < v.values; ++c) p[c] = detail::saturate8(int64_t{p[c]} + draw(state));
    }
  });
}

}  // namespace

NoiseParam noiseUniformInit(uint32_t seed, int low, int high) {
  return NoiseParam{.kind = NoiseParam::Uniform, .seed = seed, .state = seed, .low = low, .high = high};
}

NoiseParam noiseGaussianInit(uint32_t seed, int mean, int stdDev) {
  return NoiseParam{
      .kind = NoiseParam::Gaussian, .seed = seed, .state = seed, .mean = mean, .stdDev = stdDev};
}

Status noiseImage(Image& image, NoiseParam& param) {
  if (param.kind == NoiseParam::Gaussian && param.stdDev < 0) return fail(Status::BadArg);
  if (Status st = detail::checkU8(image); st != Status::Ok) return fail(st);
  const Roi a = image.area();
  const ValueView v = detail::valueView(image, a, {a.width, a.height});
  if (v.empty()) return detail::ok();
  const uint64_t state = param.state;
  if (param.kind == NoiseParam::Uniform) {
    const int64_t low = std::min(param.low, param.high);
    const uint64_t span = static_cast<uint64_t>(int64_t{std::max(param.low, param.high)} - low + 1);
    // span <= 2^32, so the product of a 32-bit draw and span fits 64 bits.
    addNoise(v, state, [low, span](uint64_t& s) {
      return low + static_cast<int64_t>(((nextDraw(s) >> 32) * span) >> 32);
    });
  } else {
    const GaussianTable table(param.mean, param.stdDev);
    addNoise(v, state, [&table](uint64_t& s) { return table.draw(s); });
  }
  param.state = state + static_cast<uint64_t>(v.width) * v.height * v.values * Increment;
  return detail::ok();
}

}  // namespace q24::ipl
