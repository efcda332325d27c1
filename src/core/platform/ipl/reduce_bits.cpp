// Reduction of each channel to a number of evenly spaced levels, with
// dithering.
//
// Levels: of L levels, level j is the value round(j * 255 / (L - 1)). A
// dithered input q (a real value) picks the nearest ideal level position,
// j = round(q * (L - 1) / 255) with halves rounded up, limited to 0..L-1.
// Work values are fixed point with 12 fractional bits.
//
// Error diffusion (Floyd-Steinberg, Jarvis-Judice-Ninke, Stucki) visits the
// rows from the origin row upwards, each from left to right, and hands the
// difference between q and the chosen level to the neighbours not yet
// visited; shares that fall outside the area are dropped. Bayer dithering
// adds the 8 x 8 threshold matrix, as offsets strictly inside half a level
// step, at the pixel's image coordinates, so neighbouring regions line up.
// Noise adds a uniform offset of up to noise/200 of a level step either way,
// taken from a hash of the value's image position and channel: the result is
// the same on every run and for any processing order.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/ipl/detail.h"
#include "platform/ipl/ipl.h"
#include "platform/ipl/values.h"

namespace q24::ipl {

namespace {

using detail::fail;
using detail::ValueView;

constexpr int FracBits = 12;
constexpr int One = 1 << FracBits;

// Nearest level of a fixed-point value. Every unit interval [i, i + 1) holds
// at most one decision threshold, because a level step is at least 1: the
// level at i, plus one from the threshold on.
class Quantizer {
 public:
  explicit Quantizer(int levels) : levels_(levels) {
    const int64_t steps = levels - 1;
    for (int64_t j = 0; j < levels; ++j)
      value_[j] = static_cast<uint8_t>((2 * j * 255 + steps) / (2 * steps));
    for (int64_t i = 0; i < 256; ++i) {
      const int64_t j = (2 * i * steps + 255) / 510;
      base_[i] = static_cast<int>(j);
      threshold_[i] = INT32_MAX;
      if (j + 1 < levels) {
        // Fixed-point position of the threshold between j and j + 1, rounded up.
        const int64_t num = (2 * j + 1) * 255 * One;
        const int64_t t = (num + 2 * steps - 1) / (2 * steps);
        if (t < (i + 1) * One) threshold_[i] = static_cast<int>(t);
      }
    }
  }

  int level(int q) const {
    const int i = std::clamp(q >> FracBits, 0, 255);
    return base_[i] + (q >= threshold_[i] ? 1 : 0);
  }
  uint8_t value(int level) const { return value_[level]; }
  // Fixed-point size of a part of a level step: step * num / den.
  int stepPart(int64_t num, int64_t den) const {
    return static_cast<int>(num * 255 * One / (den * (levels_ - 1)));
  }

 private:
  int levels_;
  std::array<int, 256> base_{};
  std::array<int, 256> threshold_{};
  std::array<uint8_t, 256> value_{};
};

// Uniform noise in -amplitude/2 .. amplitude/2 from the value's position.
class PositionNoise {
 public:
  explicit PositionNoise(int amplitude) : amplitude_(amplitude) {}
  bool active() const { return amplitude_ != 0; }
  int at(int x, int y, int channel) const {
    if (amplitude_ == 0) return 0;
    uint64_t z = static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x9E3779B97F4A7C15ULL ^
                 static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xC2B2AE3D27D4EB4FULL ^
                 static_cast<uint64_t>(channel + 1) * 0x165667B19E3779F9ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    const int64_t u = static_cast<int64_t>(z >> 48) - 32768;  // -2^15 .. 2^15 - 1
    return static_cast<int>((u * amplitude_) >> 16);
  }

 private:
  int amplitude_;
};

// Recursive 8 x 8 ordered-dither matrix, values 0..63.
constexpr std::array<std::array<int, 8>, 8> BayerMatrix = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// Weights of the neighbours at dx = -2..2 on the current row (only dx > 0
// used) and the rows after it, out of `Div`.
struct FloydSteinberg {
  static constexpr int Div = 16;
  static constexpr int Rows = 2;
  static constexpr int W[3][5] = {{0, 0, 0, 7, 0}, {0, 3, 5, 1, 0}, {0, 0, 0, 0, 0}};
};
struct JarvisJudiceNinke {
  static constexpr int Div = 48;
  static constexpr int Rows = 3;
  static constexpr int W[3][5] = {{0, 0, 0, 7, 5}, {3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}};
};
struct Stucki {
  static constexpr int Div = 42;
  static constexpr int Rows = 3;
  static constexpr int W[3][5] = {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}};
};

template <class Kernel>
void diffuse(const ValueView& d, const ValueView& s, int srcX, int srcY, const Quantizer& qz,
             const PositionNoise& noise) {
  const int n = d.values;
  const size_t rowLen = static_cast<size_t>(d.width + 4) * n;
  // Shares carried to the current row and the next ones, in 1/Div units,
  // with two guard pixels on each side.
  std::vector<int> carry(rowLen * 3, 0);
  int* rows[3] = {carry.data(), carry.data() + rowLen, carry.data() + 2 * rowLen};
  for (int y = 0; y < d.height; ++y) {
    const uint8_t* sp = s.row(y);
    uint8_t* dp = d.row(y);
    for (int x = 0; x < d.width; ++x, sp += s.pixelStep, dp += d.pixelStep) {
      for (int c = 0; c < n; ++c) {
        const size_t at = static_cast<size_t>(x + 2) * n + c;
        const int q =
            sp[c] * One + rows[0][at] / Kernel::Div + noise.at(srcX + x, srcY + y, s.channel + c);
        const uint8_t out = qz.value(qz.level(q));
        dp[c] = out;
        const int e = q - out * One;
        for (int r = 0; r < Kernel::Rows; ++r)
          for (int k = 0; k < 5; ++k)
            if (Kernel::W[r][k] != 0)
              rows[r][at + static_cast<ptrdiff_t>(k - 2) * n] += e * Kernel::W[r][k];
      }
    }
    int* done = rows[0];
    rows[0] = rows[1];
    rows[1] = rows[2];
    rows[2] = done;
    std::fill(done, done + rowLen, 0);
  }
}

void bayer(const ValueView& d, const ValueView& s, int srcX, int srcY, const Quantizer& qz,
           const PositionNoise& noise) {
  // Matrix entry m becomes (2m + 1 - 64) / 128 of a level step.
  std::array<int, 64> offset{};
  for (int i = 0; i < 64; ++i) offset[i] = qz.stepPart(2 * BayerMatrix[i / 8][i % 8] + 1 - 64, 128);
  if (!noise.active()) {
    // Without noise a value's result depends only on its matrix cell: one
    // table per cell.
    std::vector<std::array<uint8_t, 256>> table(64);
    for (int i = 0; i < 64; ++i)
      for (int v = 0; v < 256; ++v) table[i][v] = qz.value(qz.level(v * One + offset[i]));
    detail::forRows(d.height, static_cast<int64_t>(d.width) * d.values, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const uint8_t* sp = s.row(y);
        uint8_t* dp = d.row(y);
        const std::array<uint8_t, 256>* rowTables = &table[((srcY + y) & 7) * 8];
        for (int x = 0; x < d.width; ++x, sp += s.pixelStep, dp += d.pixelStep) {
          const std::array<uint8_t, 256>& t = rowTables[(srcX + x) & 7];
          for (int c = 0; c < d.values; ++c) dp[c] = t[sp[c]];
        }
      }
    });
    return;
  }
  detail::forRows(d.height, static_cast<int64_t>(d.width) * d.values, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uint8_t* sp = s.row(y);
      uint8_t* dp = d.row(y);
      const int* rowOffset = &offset[((srcY + y) & 7) * 8];
      for (int x = 0; x < d.width; ++x, sp += s.pixelStep, dp += d.pixelStep) {
        const int o = rowOffset[(srcX + x) & 7];
        for (int c = 0; c < d.values; ++c)
          dp[c] = qz.value(qz.level(sp[c] * One + o + noise.at(srcX + x, srcY + y, s.channel + c)));
      }
    }
  });
}

}  // namespace

Status reduceBits(Image& dst, const Image& src, int noise, DitherType dither, int levels) {
  const int type = static_cast<int>(dither);
  if (levels < 2 || levels > 256 || noise < 0 || noise > 100 || type < 0 ||
      type > static_cast<int>(DitherType::Bayer))
    return fail(Status::BadArg);
  ValueView d, s;
  std::vector<uint8_t> keep;
  if (Status st = detail::unaryViews(dst, src, d, s, keep); st != Status::Ok) return fail(st);
  if (d.empty()) return detail::ok();
  const Roi sa = src.area();
  const Quantizer qz(levels);
  const PositionNoise positionNoise(qz.stepPart(noise, 100));
  switch (dither) {
    case DitherType::FloydSteinberg:
      diffuse<FloydSteinberg>(d, s, sa.x, sa.y, qz, positionNoise);
      break;
    case DitherType::JarvisJudiceNinke:
      diffuse<JarvisJudiceNinke>(d, s, sa.x, sa.y, qz, positionNoise);
      break;
    case DitherType::Stucki: diffuse<Stucki>(d, s, sa.x, sa.y, qz, positionNoise); break;
    case DitherType::Bayer: bayer(d, s, sa.x, sa.y, qz, positionNoise); break;
  }
  return detail::ok();
}

}  // namespace q24::ipl
