// Additive noise with its own reproducible generator.
//
// The generator is splitmix64, independent of the program's main generator:
// the record's state starts at the seed, advances by a fixed odd constant per
// draw, and each draw is a mix of the new state. Equal seeds give equal
// sequences, and a record continues its sequence from call to call. A draw
// depends only on its index, so a row's draws are computed side by side in
// vector lanes, and each draw serves several channel values: four 16-bit
// parts for uniform noise, two 32-bit parts for Gaussian noise.
//
// Uniform noise adds integers in [low, high] (bounds taken in either order),
// a part p giving low + floor(p * span / 2^16).
// Gaussian noise adds round(mean + stdDev * Z), Z standard normal, drawn by
// inverting its distribution: an added value at or beyond +-256 saturates
// every channel value alike, so the distribution of -256..256 is tabulated
// with the tails folded into the two ends, and one part picks a value.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/ipl/detail.h"
#include "platform/ipl/ipl.h"
#include "platform/ipl/values.h"

namespace q24::ipl {

namespace {

using detail::fail;
using detail::ValueView;

constexpr uint64_t Increment = 0x9E3779B97F4A7C15ULL;

inline uint64_t mixed(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

constexpr int Reach = 256;  // added values are limited to -Reach..Reach

// Draws first + 1 .. first + count increments into `out`. Wider vectors
// where the processor has them: the 64-bit products are most of the work.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void drawRow(uint64_t* out, int64_t count,
                                                                               uint64_t first) {
  for (int64_t i = 0; i < count; ++i) out[i] = mixed(first + static_cast<uint64_t>(i + 1) * Increment);
}

// Four 16-bit parts of each draw as values low + floor(part * span / 2^16),
// brought within -Reach..Reach (beyond, every channel value saturates alike).
// Word is 32 bits wide when the values fit, for twice the lanes.
template <class Word>
inline void uniformParts(int16_t* out, const uint64_t* draws, int64_t count, Word low, Word span) {
  for (int64_t i = 0; i < count; ++i)
    for (int k = 0; k < 4; ++k) {
      const auto part = static_cast<Word>((draws[i] >> (16 * k)) & 0xffff);
      const Word v = low + static_cast<Word>((static_cast<std::make_unsigned_t<Word>>(part) * span) >> 16);
      out[4 * i + k] = static_cast<int16_t>(v < -Reach ? -Reach : v > Reach ? Reach : v);
    }
}

__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void uniformValues(int16_t* out,
                                                                                     const uint64_t* draws,
                                                                                     int64_t count, int64_t low,
                                                                                     int64_t span) {
  if (span <= 0x10000 && low >= -0x40000000 && low <= 0x40000000)
    uniformParts<int32_t>(out, draws, count, static_cast<int32_t>(low), static_cast<int32_t>(span));
  else
    uniformParts<int64_t>(out, draws, count, low, span);
}

__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void addSaturated(uint8_t* __restrict p,
                                                                                    const int16_t* __restrict add,
                                                                                    int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    const int sum = p[i] + add[i];
    p[i] = static_cast<uint8_t>(sum < 0 ? 0 : sum > 255 ? 255 : sum);
  }
}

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

  // The value for a 32-bit part.
  int value(uint32_t part) const {
    const uint64_t u = uint64_t{part} << 31;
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

// Row y of the view takes the draws from y * drawsPerRow on, value i of the
// row (pixel by pixel, channel by channel) part i of them: bands of rows
// start where they stand and may run on several threads. `values` turns a
// row's draws into its added values.
template <int Parts, class Values>
int64_t addNoise(const ValueView& v, uint64_t start, Values&& values) {
  const int64_t perRow = static_cast<int64_t>(v.width) * v.values;
  const int64_t drawsPerRow = (perRow + Parts - 1) / Parts;
  detail::forRows(v.height, perRow, [&](int y0, int y1) {
    std::vector<uint64_t> draws(static_cast<size_t>(drawsPerRow));
    std::vector<int16_t> add(static_cast<size_t>(drawsPerRow * Parts));
    for (int y = y0; y < y1; ++y) {
      drawRow(draws.data(), drawsPerRow, start + static_cast<uint64_t>(y) * drawsPerRow * Increment);
      values(add.data(), draws.data(), drawsPerRow);
      uint8_t* p = v.row(y);
      if (v.packed()) {
        addSaturated(p, add.data(), perRow);
        continue;
      }
      const int16_t* a = add.data();
      for (int x = 0; x < v.width; ++x, p += v.pixelStep)
        for (int c = 0; c < v.values; ++c) p[c] = detail::saturate8(int64_t{p[c]} + *a++);
    }
  });
  return drawsPerRow * v.height;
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
  int64_t draws = 0;
  if (param.kind == NoiseParam::Uniform) {
    const int64_t low = std::min(param.low, param.high);
    const int64_t span = int64_t{std::max(param.low, param.high)} - low + 1;
    draws = addNoise<4>(v, param.state, [low, span](int16_t* out, const uint64_t* d, int64_t count) {
      uniformValues(out, d, count, low, span);
    });
  } else {
    const GaussianTable table(param.mean, param.stdDev);
    draws = addNoise<2>(v, param.state, [&table](int16_t* out, const uint64_t* d, int64_t count) {
      for (int64_t i = 0; i < count; ++i) {
        out[2 * i] = static_cast<int16_t>(table.value(static_cast<uint32_t>(d[i])));
        out[2 * i + 1] = static_cast<int16_t>(table.value(static_cast<uint32_t>(d[i] >> 32)));
      }
    });
  }
  param.state += static_cast<uint64_t>(draws) * Increment;
  return detail::ok();
}

}  // namespace q24::ipl
