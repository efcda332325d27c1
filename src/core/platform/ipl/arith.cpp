// Copy and fill, per-value arithmetic, alpha composites and the colour twist.

#include <smmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/ipl/detail.h"
#include "platform/ipl/ipl.h"
#include "platform/ipl/values.h"

namespace q24::ipl {

namespace {

using detail::fail;
using detail::saturate8;
using detail::unaryViews;
using detail::ValueView;

// Rows split over worker threads when the area is large enough.
template <class Body>
void eachRowBlock(const ValueView& v, Body&& body) {
  // forRows gets the row count and the values per row as a 64-bit work size; each block calls body
  // with a half-open row range y0..y1.
  detail::forRows(v.height, static_cast<int64_t>(v.width) * v.values, body);
}

// Row loops take their parameters by value: stores through uint8_t pointers
// could alias anything reached through a reference, which forces reloads.
void xorRow(const uint8_t* s, uint8_t* d, int n, uint8_t value) {
  for (int i = 0; i < n; ++i) d[i] = s[i] ^ value;
}

void mapRow(const ValueView& dv, const ValueView& sv, int y, const uint8_t* table) {
  const uint8_t* s = sv.row(y);
  uint8_t* d = dv.row(y);
  // Packed rows are mapped as one run of width times values bytes; otherwise pixels lie pixelStep
  // bytes apart and only the first values bytes of each are mapped.
  if (dv.packed() && sv.packed()) {
    const int n = dv.width * dv.values;
    for (int i = 0; i < n; ++i) d[i] = table[s[i]];
    return;
  }
  const int width = dv.width, values = dv.values, sStep = sv.pixelStep, dStep = dv.pixelStep;
  for (int x = 0; x < width; ++x, s += sStep, d += dStep)
    for (int c = 0; c < values; ++c) d[c] = table[s[c]];
}

// dst := table[src] value by value.
void mapThrough(const ValueView& d, const ValueView& s, const std::array<uint8_t, 256>& table) {
  // Any per-value operation reduced to a 256-entry table runs through this same loop.
  eachRowBlock(d, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) mapRow(d, s, y, table.data());
  });
}

// --- copy of float and 1-bit images --------------------------------------------

Status copyFloat(const Image& dst, const Image& src) {
  // Float images must be single-channel, with rows of at least width times 4 bytes.
  for (const Image* im : {&dst, &src})
    if (im->channels != 1 || im->widthStep < im->width * 4) return fail(Status::BadKind);
  const Roi da = dst.area();
  const Roi sa = src.area();
  const cv::Size size = detail::commonSize(da, sa);
  if (size.width <= 0 || size.height <= 0) return detail::ok();
  const size_t rowBytes = static_cast<size_t>(size.width) * 4;
  auto srcRow = [&](int y) { return src.row(sa.y + y) + static_cast<ptrdiff_t>(sa.x) * 4; };
  auto dstRow = [&](int y) { return dst.row(da.y + y) + static_cast<ptrdiff_t>(da.x) * 4; };
  // The same first row and the same stride mean the same pixels, so there is nothing to copy.
  if (srcRow(0) == dstRow(0) && src.widthStep == dst.widthStep) return detail::ok();
  std::vector<uint8_t> keep;
  // Overlapping areas are staged through a buffer of the whole area, so that no source row is
  // overwritten before it is read.
  if (detail::overlaps(dst, src)) {
    keep.resize(rowBytes * size.height);
    for (int y = 0; y < size.height; ++y) std::memcpy(&keep[rowBytes * y], srcRow(y), rowBytes);
    for (int y = 0; y < size.height; ++y) std::memcpy(dstRow(y), &keep[rowBytes * y], rowBytes);
  } else {
    for (int y = 0; y < size.height; ++y) std::memcpy(dstRow(y), srcRow(y), rowBytes);
  }
  return detail::ok();
}

// Bits are most significant first: pixel 0 is bit 7 of byte 0, and pixel 9 is bit 6 of byte 1.
bool getBit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
void setBit(uint8_t* row, int x, bool on) {
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  row[x >> 3] = on ? (row[x >> 3] | bit) : (row[x >> 3] & static_cast<uint8_t>(~bit));
}

Status copyBits(const Image& dst, const Image& src) {
  for (const Image* im : {&dst, &src})
    if (im->channels != 1 || im->widthStep < (im->width + 7) / 8) return fail(Status::BadKind);
  const Roi da = dst.area();
  const Roi sa = src.area();
  const cv::Size size = detail::commonSize(da, sa);
  if (size.width <= 0 || size.height <= 0) return detail::ok();
  // Unpacked into one byte per pixel first, so overlapping areas copy as if
  // the source were read completely before writing.
  std::vector<uint8_t> bits(static_cast<size_t>(size.width) * size.height);
  for (int y = 0; y < size.height; ++y) {
    const uint8_t* row = src.row(sa.y + y);
    for (int x = 0; x < size.width; ++x)
      bits[static_cast<size_t>(y) * size.width + x] = getBit(row, sa.x + x);
  }
  for (int y = 0; y < size.height; ++y) {
    uint8_t* row = dst.row(da.y + y);
    const uint8_t* b = &bits[static_cast<size_t>(y) * size.width];
    int x = 0;
    // Whole bytes where the destination is byte-aligned.
    for (; x < size.width && ((da.x + x) & 7) != 0; ++x) setBit(row, da.x + x, b[x]);
    for (; x + 8 <= size.width; x += 8) {
      uint8_t byte = 0;
      // Pixel x ends up in the top bit, which matches getBit's order.
      for (int i = 0; i < 8; ++i) byte = static_cast<uint8_t>(byte << 1 | b[x + i]);
      row[(da.x + x) >> 3] = byte;
    }
    for (; x < size.width; ++x) setBit(row, da.x + x, b[x]);
  }
  return detail::ok();
}

// --- alpha composites ------------------------------------------------------------

constexpr int AlphaOne = 255;
constexpr int WeightOne = AlphaOne * AlphaOne;  // weights are fractions of 255^2

// The weights of A and B in the result: result = (wA*A + wB*B) / 255^2.
struct Weights {
  int a = 0;
  int b = 0;
};

// Porter-Duff weights with alphas in 0..255; e.g. Over with aA 128 and aB 255 gives wA = 32640 and
// wB = 127 x 255 = 32385, which sum to 65025 = 255^2.
Weights compositeWeights(CompositeType type, int aA, int aB) {
  switch (type) {
    case CompositeType::Over: return {AlphaOne * aA, (AlphaOne - aA) * aB};
    case CompositeType::In: return {aA * aB, 0};
    case CompositeType::Out: return {aA * (AlphaOne - aB), 0};
    case CompositeType::Atop: return {aA * aB, (AlphaOne - aA) * aB};
    case CompositeType::Xor: return {aA * (AlphaOne - aB), (AlphaOne - aA) * aB};
    case CompositeType::Plus: return {AlphaOne * aA, AlphaOne * aB};
  }
  // A type outside the switch yields zero weights, so every result would be 0.
  return {};
}

// Rounded; only Plus can exceed 255. 255^2 is odd, so there are no ties.
inline uint8_t composite(Weights w, int a, int b) {
  // Continuing the Over example with A 200 and B 100: 6,528,000 + 3,238,500 + 32,512 = 9,799,012,
  // and dividing by 65025 gives 150. Even Plus at its largest stays within int.
  const int n = w.a * a + w.b * b + WeightOne / 2;
  return static_cast<uint8_t>(std::min(n / WeightOne, 255));
}

// round((pa*A + pb*B) / 255) for pa + pb <= 255, in 16-bit lanes: the sum
// fits, and (t + (t >> 8)) >> 8 with t = n + 128 is the rounded quotient for
// every n up to 255^2.
void blendRow16(const uint8_t* a, const uint8_t* b, uint8_t* d, int n, int pa, int pb) {
  // 16 values per loop: bytes are widened to 16-bit lanes, blended, and packed back with unsigned
  // saturation; the scalar tail uses the same formula.
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(pa));
  const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(pb));
  const __m128i half = _mm_set1_epi16(128);
  auto blend = [&](__m128i x, __m128i y) {
    __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb)), half);
    // The lanes are treated as unsigned: t reaches 65,153 and t + (t >> 8) reaches 65,407, both
    // below 2^16, and the shifts are logical. E.g. n = 51000 gives t = 51128 and (51128 + 199) >>
    // 8 = 200.
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i lo = blend(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
    const __m128i hi = blend(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
  }
  for (; i < n; ++i) {
    const unsigned t = static_cast<unsigned>(pa * a[i] + pb * b[i] + 128);
    d[i] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
  }
}

bool validType(CompositeType type) {
  const int t = static_cast<int>(type);
  // This also rejects a CompositeType cast from an integer outside the enumerators.
  return t >= 0 && t <= static_cast<int>(CompositeType::Plus);
}

// An alpha plane: a one-channel image, or the channel of interest of a
// colour image.
Status checkAlpha(const Image* alpha) {
  if (alpha == nullptr) return Status::Ok;
  if (Status st = detail::checkU8(*alpha); st != Status::Ok) return st;
  // A colour image is accepted as alpha only when coiIndex finds a channel of interest.
  return alpha->channels == 1 || detail::coiIndex(*alpha) >= 0 ? Status::Ok : Status::BadKind;
}

// --- colour twist ----------------------------------------------------------------

constexpr int MaxTwistScale = 62;

// The exact value of one output channel: 64-bit products and sum plus
// `round`, divided by 2^scale with the fraction dropped (an arithmetic
// shift; negative sums end at 0 either way). `round` is 2^(scale-1) for
// rounding to nearest, else 0.
struct TwistRows {
  // Row k holds the weights of b, g and r and a constant for output channel k; only the first 12
  // of the 16 values are read.
  std::array<std::array<int64_t, 4>, 3> t{};
  int64_t round = 0;
  int scale = 0;

  explicit TwistRows(const ColorTwist& twist)
      : round(twist.roundNearest && twist.scale > 0 ? int64_t{1} << (twist.scale - 1) : 0), scale(twist.scale) {
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 4; ++j) t[k][j] = twist.data[k * 4 + j];
  }
  uint8_t value(int k, int b, int g, int r) const {
    // 64-bit arithmetic keeps any 32-bit coefficients exact; e.g. row {1, 2, 1, 0}, scale 2 and
    // rounding to nearest turn pixel (10, 21, 30) into 82 + 2 = 84, then 84 >> 2 = 21, which is
    // 20.5 rounded up.
    const int64_t v = t[k][0] * b + t[k][1] * g + t[k][2] * r + t[k][3] + round;
    return saturate8(v >> scale);
  }
};

// Bytes b, g, r of 4 pixels as 16-bit pairs (b, g) and (r, 0) for pmaddwd.
struct Pairs {
  __m128i bg;
  __m128i r0;
};

// Exactly the 12 bytes of 4 pixels are read, 8 by a 64-bit load and 4 inserted as the third 32-bit
// lane, so the last group of a row never reads past it. Shuffle indices of -1 give zero bytes,
// which widen each byte to a 16-bit lane.
inline Pairs loadPairs(const uint8_t* p) {
  int32_t tail;
  std::memcpy(&tail, p + 8, 4);
  const __m128i v = _mm_insert_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), tail, 2);
  const __m128i toBg = _mm_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
  const __m128i toR = _mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
  return {_mm_shuffle_epi8(v, toBg), _mm_shuffle_epi8(v, toR)};
}

// Saturates the three 32-bit outputs of 4 pixels and stores the 12 bytes.
inline void storePixels(uint8_t* p, __m128i b, __m128i g, __m128i r) {
  // A signed pack to 16 bits followed by an unsigned pack to bytes sends negatives to 0 and
  // anything above 255 to 255; e.g. 40000 becomes 32767 and then 255.
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(b, g), _mm_packs_epi32(r, r));
  const __m128i bgr =
      _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bgr);
  const int32_t tail = _mm_extract_epi32(bgr, 2);
  std::memcpy(p + 8, &tail, 4);
}

// first goes in the low 16 bits of every 32-bit lane and second in the high 16, so pmaddwd forms
// first x b + second x g per pixel; the (r, 0) lane is paired with second = 0.
inline __m128i pairCoefficients(int32_t first, int32_t second) {
  return _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(second) << 16) |
                                             (static_cast<uint32_t>(first) & 0xffffu)));
}

// The twist in 32-bit lanes, exact for any coefficients. Each coefficient is
// written as Count digits of Bits bits, T = sum of D_d * 2^(Bits*d), the
// lower digits signed (-2^(Bits-1) .. 2^(Bits-1) - 1) and every digit within
// 16 bits, so that two pmaddwd give a digit sum S_d of 4 pixels. The constant
// plus rounding term C is split alike, its lower digits unsigned. With
// K = sum of 2^(Bits*d) * (S_d + C_d), carrying upwards,
//   t_0 = S_0 + C_0,  t_d = S_d + C_d + (t_(d-1) >> Bits),
// gives q = t_(Count-1) = floor(K / 2^R) with R = Bits * (Count - 1), and the
// low Bits of the lower t_d make up K mod 2^R. From scale R on the result is
// q >> (scale - R); below, q is limited to -1..256 first (beyond that the
// result saturates either way) and the remainder's share is added. A single
// digit is the plain form: 16-bit coefficients whose sums fit 32 bits.
template <int Bits, int Count>
class DigitTwist {
 public:
  static constexpr int R = Bits * (Count - 1);
  // Every |sum| is below 2^41, so from scale 42 on every result is 0.
  static constexpr int MaxScale = Count == 1 ? 31 : 41;

  // A twist fits when the scale is in range and every digit of the b, g and r weights fits int16.
  // A single digit also needs the worst-case |sum|, 255 times each |weight| plus |constant +
  // round|, to fit int32.
  static bool fits(const TwistRows& rows) {
    if (rows.scale > MaxScale) return false;
    for (const auto& t : rows.t) {
      int64_t bound = std::llabs(t[3] + rows.round);
      for (int j = 0; j < 3; ++j) {
        for (int64_t digit : split(t[j]))
          if (digit < INT16_MIN || digit > INT16_MAX) return false;
        bound += 255 * std::llabs(t[j]);
      }
      if (Count == 1 && bound > INT32_MAX) return false;
    }
    return true;
  }

  // highScale_ selects the plain final shift when the scale reaches R, the weight of the top
  // digit.
  explicit DigitTwist(const TwistRows& rows) : highScale_(rows.scale >= R) {
    for (int k = 0; k < 3; ++k) {
      const auto& t = rows.t[k];
      const auto b = split(t[0]), g = split(t[1]), r = split(t[2]);
      int64_t c = t[3] + rows.round;
      for (int d = 0; d < Count; ++d) {
        bg_[k][d] = pairCoefficients(static_cast<int32_t>(b[d]), static_cast<int32_t>(g[d]));
        r_[k][d] = pairCoefficients(static_cast<int32_t>(r[d]), 0);
        // The constant's lower digits are its unsigned low Bits, and the top digit takes the rest
        // with its sign; e.g. with 11-bit digits, 3000 becomes 952, 1, 0.
        const int64_t digit = d + 1 < Count ? c & Mask : c;
        constant_[k][d] = _mm_set1_epi32(static_cast<int32_t>(digit));
        c >>= Bits;
      }
    }
    // The result is either t >> (scale - R) or q << (R - scale) plus rem >> scale; e.g. with R 16
    // and scale 8 it is q << 8 plus rem >> 8.
    highShift_ = _mm_cvtsi32_si128(std::max(rows.scale - R, 0));
    lowShift_ = _mm_cvtsi32_si128(std::max(R - rows.scale, 0));
    remShift_ = _mm_cvtsi32_si128(std::min(rows.scale, R));
  }

  void pixels(const uint8_t* s, uint8_t* d) const {
    const Pairs p = loadPairs(s);
    storePixels(d, channel(p, 0), channel(p, 1), channel(p, 2));
  }

 private:
  static constexpr int64_t Mask = (int64_t{1} << Bits) - 1;

  // The lower digits are the low Bits read as signed; e.g. with 16-bit digits, 40000 splits into
  // -25536 and 1, because -25536 + 65536 = 40000.
  static std::array<int64_t, Count> split(int64_t v) {
    std::array<int64_t, Count> digits{};
    for (int d = 0; d + 1 < Count; ++d) {
      const int64_t half = int64_t{1} << (Bits - 1);
      digits[d] = ((v & Mask) ^ half) - half;
      v = (v - digits[d]) >> Bits;
    }
    digits[Count - 1] = v;
    return digits;
  }

  // Gives S_d + C_d for four pixels at once, in 32-bit lanes.
  __m128i digitSum(const Pairs& p, int k, int d) const {
    const __m128i products =
        _mm_add_epi32(_mm_madd_epi16(p.bg, bg_[k][d]), _mm_madd_epi16(p.r0, r_[k][d]));
    return _mm_add_epi32(products, constant_[k][d]);
  }

  __m128i channel(const Pairs& p, int k) const {
    __m128i t = digitSum(p, k, 0);
    if constexpr (Count == 1) {
      // One digit: the 32-bit sum shifted arithmetically by scale.
      return _mm_sra_epi32(t, highShift_);
    } else {
      const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(Mask));
      // rem gathers the low Bits of each lower t_d at bit Bits x d; together they form K mod 2^R.
      __m128i rem = _mm_and_si128(t, mask);
      for (int d = 1; d < Count; ++d) {
        // The arithmetic shift carries t_(d-1) >> Bits, sign included, into the next digit.
        t = _mm_add_epi32(digitSum(p, k, d), _mm_srai_epi32(t, Bits));
        if (d + 1 < Count)
          rem = _mm_or_si128(rem, _mm_slli_epi32(_mm_and_si128(t, mask), Bits * d));
      }
      if (highScale_) return _mm_sra_epi32(t, highShift_);
      // Clamping q to -1..256 keeps q << (R - scale) within 32 bits; q = -1 still gives a negative
      // and q = 256 a value of at least 256, so storePixels saturates them as it would the exact
      // values.
      const __m128i q = _mm_min_epi32(_mm_max_epi32(t, _mm_set1_epi32(-1)), _mm_set1_epi32(256));
      return _mm_add_epi32(_mm_sll_epi32(q, lowShift_), _mm_srl_epi32(rem, remShift_));
    }
  }

  // For each output channel k and digit d: the pmaddwd coefficients for (b, g) and for (r, 0), and
  // the broadcast constant digit.
  __m128i bg_[3][Count], r_[3][Count], constant_[3][Count];
  __m128i highShift_, lowShift_, remShift_;
  bool highScale_;
};

// 16-bit coefficients with 32-bit sums; two 16-bit digits for all but the
// largest 32-bit coefficients; three 11-bit digits for any.
using ShortTwist = DigitTwist<16, 1>;
using TwoDigitTwist = DigitTwist<16, 2>;
using ThreeDigitTwist = DigitTwist<11, 3>;

template <class Kernel>
void twistRow(const Kernel& kernel, const TwistRows& rows, const uint8_t* s, uint8_t* d, int n) {
  // A local copy stays in registers; the caller's could be changed by the
  // byte stores as far as the compiler knows.
  const Kernel k = kernel;
  int x = 0;
  // Groups of 4 pixels go through the vector kernel; the last 0 to 3 pixels go through
  // TwistRows::value, the 64-bit form of the same formula.
  for (; x + 4 <= n; x += 4) k.pixels(s + 3 * x, d + 3 * x);
  for (; x < n; ++x) {
    const uint8_t* p = s + 3 * x;
    uint8_t out[3];
    for (int k = 0; k < 3; ++k) out[k] = rows.value(k, p[0], p[1], p[2]);
    std::memcpy(d + 3 * x, out, 3);
  }
}

}  // namespace

// --- copy and fill ------------------------------------------------------------------

Status copy(Image& dst, const Image& src) {
  if (!dst.valid() || !src.valid()) return fail(Status::BadArg);
  // Depths must match; float and 1-bit images take their own paths, and the rest goes through byte
  // value views.
  if (dst.depth != src.depth) return fail(Status::BadKind);
  if (dst.depth == Depth::F32) return copyFloat(dst, src);
  if (dst.depth == Depth::U1) return copyBits(dst, src);
  ValueView d, s;
  std::vector<uint8_t> keep;
  if (Status st = unaryViews(dst, src, d, s, keep); st != Status::Ok) return fail(st);
  // Nothing is copied when the view is empty or sameValues holds for the two views.
  if (d.empty() || detail::sameValues(d, s)) return detail::ok();
  eachRowBlock(d, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uint8_t* sp = s.row(y);
      uint8_t* dp = d.row(y);
      if (d.packed() && s.packed()) {
        std::memcpy(dp, sp, static_cast<size_t>(d.width) * d.values);
        continue;
      }
      for (int x = 0; x < d.width; ++x, sp += s.pixelStep, dp += d.pixelStep)
        for (int c = 0; c < d.values; ++c) dp[c] = sp[c];
    }
  });
  return detail::ok();
}

Status set(Image& dst, int value) {
  if (!dst.valid()) return fail(Status::BadArg);
  const Roi a = dst.area();
  // Float and 1-bit fills run on the calling thread, row by row, with no split into blocks.
  if (dst.depth == Depth::F32) {
    if (dst.channels != 1 || dst.widthStep < dst.width * 4) return fail(Status::BadKind);
    const float f = static_cast<float>(value);
    for (int y = 0; y < a.height; ++y) {
      float* row = reinterpret_cast<float*>(dst.row(a.y + y)) + a.x;
      std::fill(row, row + a.width, f);
    }
    return detail::ok();
  }
  if (dst.depth == Depth::U1) {
    if (dst.channels != 1 || dst.widthStep < (dst.width + 7) / 8) return fail(Status::BadKind);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) setBit(dst.row(a.y + y), a.x + x, value > 0);
    return detail::ok();
  }
  if (Status st = detail::checkU8(dst); st != Status::Ok) return fail(st);
  const ValueView d = detail::valueView(dst, a, {a.width, a.height});
  // Byte images take value through saturate8.
  const uint8_t v = saturate8(value);
  eachRowBlock(d, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uint8_t* dp = d.row(y);
      if (d.packed()) {
        std::memset(dp, v, static_cast<size_t>(d.width) * d.values);
        continue;
      }
      for (int x = 0; x < d.width; ++x, dp += d.pixelStep) *dp = v;
    }
  });
  return detail::ok();
}

Status setColor(Image& dst, uint8_t blue, uint8_t green, uint8_t red) {
  if (Status st = detail::checkU8(dst); st != Status::Ok) return fail(st);
  if (dst.channels != 3) return fail(Status::BadKind);
  const Roi a = dst.area();
  const ValueView d = detail::valueView(dst, a, {a.width, a.height});
  const uint8_t color[3] = {blue, green, red};
  eachRowBlock(d, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uint8_t* dp = d.row(y);
      for (int x = 0; x < d.width; ++x, dp += d.pixelStep)
        std::memcpy(dp, color + d.channel, static_cast<size_t>(d.values));
    }
  });
  return detail::ok();
}

Status xorS(Image& dst, const Image& src, unsigned value) {
  ValueView d, s;
  std::vector<uint8_t> keep;
  if (Status st = unaryViews(dst, src, d, s, keep); st != Status::Ok) return fail(st);
  if (d.empty()) return detail::ok();
  // Only the low 8 bits of value count; e.g. 0x1ff xors with 0xff.
  const uint8_t v = static_cast<uint8_t>(value & 0xffu);
  // Strided views go through a lookup table, while packed ones xor whole rows directly.
  if (!d.packed() || !s.packed()) {
    std::array<uint8_t, 256> table;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i ^ v);
    mapThrough(d, s, table);
    return detail::ok();
  }
  eachRowBlock(d, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) xorRow(s.row(y), d.row(y), d.width * d.values, v);
  });
  return detail::ok();
}

Status addS(Image& dst, const Image& src, int value) {
  ValueView d, s;
  std::vector<uint8_t> keep;
  if (Status st = unaryViews(dst, src, d, s, keep); st != Status::Ok) return fail(st);
  if (d.empty()) return detail::ok();
  std::array<uint8_t, 256> table;
  // The sum is formed in 64 bits, so a value near INT_MAX cannot overflow before saturate8.
  for (int i = 0; i < 256; ++i) table[i] = saturate8(int64_t{i} + value);
  mapThrough(d, s, table);
  return detail::ok();
}

Status multiplySScale(Image& dst, const Image& src, int value) {
  ValueView d, s;
  std::vector<uint8_t> keep;
  if (Status st = unaryViews(dst, src, d, s, keep); st != Status::Ok) return fail(st);
  if (d.empty()) return detail::ok();
  std::array<uint8_t, 256> table;
  for (int i = 0; i < 256; ++i) {
    // Rounded half up: floor((2p + 255) / 510); there are no ties for p >= 0.
    const int64_t p = int64_t{i} * value;
    // E.g. i 200 and value 128 give p 25600 and n 51455, and 51455 / 510 = 100, which is 200 x 128
    // / 255 = 100.4 rounded. For negative n, the negated ceiling of -n / 510 is the floor of n /
    // 510.
    const int64_t n = 2 * p + 255;
    table[i] = saturate8(n >= 0 ? n / 510 : -((-n + 509) / 510));
  }
  mapThrough(d, s, table);
  return detail::ok();
}

// --- blending -------------------------------------------------------------------------

Status alphaCompositeC(Image& dst, const Image& srcA, const Image& srcB, CompositeType type,
                       int alphaA, int alphaB) {
  // The constant alphas must lie in 0..255, and the type must be one of the enumerators.
  if (!validType(type) || alphaA < 0 || alphaA > 255 || alphaB < 0 || alphaB > 255)
    return fail(Status::BadArg);
  for (const Image* im : {&std::as_const(dst), &srcA, &srcB})
    if (Status st = detail::checkU8(*im); st != Status::Ok) return fail(st);
  const Roi da = dst.area();
  const Roi aa = srcA.area();
  const Roi ba = srcB.area();
  // All three areas are cut to their smallest width and smallest height.
  const cv::Size size{std::min({da.width, aa.width, ba.width}),
                      std::min({da.height, aa.height, ba.height})};
  ValueView d = detail::valueView(dst, da, size);
  ValueView a = detail::valueView(srcA, aa, size);
  ValueView b = detail::valueView(srcB, ba, size);
  if (d.values != a.values || d.values != b.values) return fail(Status::BadKind);
  if (d.empty()) return detail::ok();
  std::vector<uint8_t> keepA, keepB;
  a = detail::stableSource(dst, d, srcA, a, keepA);
  b = detail::stableSource(dst, d, srcB, b, keepB);

  const Weights w = compositeWeights(type, alphaA, alphaB);
  // With both weights multiples of 255 summing to at most 255^2 the whole
  // computation fits 16 bits (Plus with a and 255 - a, among others).
  const bool short16 = w.a % AlphaOne == 0 && w.b % AlphaOne == 0 && w.a + w.b <= WeightOne;
  // The vector path needs all three views packed.
  const bool packed = d.packed() && a.packed() && b.packed();
  eachRowBlock(d, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uint8_t* ap = a.row(y);
      const uint8_t* bp = b.row(y);
      uint8_t* dp = d.row(y);
      if (packed) {
        const int n = d.width * d.values;
        if (short16) {
          // E.g. Plus with alphas 100 and 155 gives weights 25500 and 39525, multiples of 255 that
          // sum to 65025, so pa is 100 and pb is 155.
          blendRow16(ap, bp, dp, n, w.a / AlphaOne, w.b / AlphaOne);
        } else {
          for (int i = 0; i < n; ++i) dp[i] = composite(w, ap[i], bp[i]);
        }
        continue;
      }
      for (int x = 0; x < d.width; ++x, ap += a.pixelStep, bp += b.pixelStep, dp += d.pixelStep)
        for (int c = 0; c < d.values; ++c) dp[c] = composite(w, ap[c], bp[c]);
    }
  });
  return detail::ok();
}

// Per-pixel alphas: a missing alpha plane counts as 255 everywhere, and the weights are recomputed
// for every pixel, so this path has no vector form.
Status alphaComposite(Image& dst, const Image& srcA, const Image& srcB, CompositeType type,
                      const Image* alphaA, const Image* alphaB) {
  if (!validType(type)) return fail(Status::BadArg);
  for (const Image* im : {&std::as_const(dst), &srcA, &srcB})
    if (Status st = detail::checkU8(*im); st != Status::Ok) return fail(st);
  for (const Image* alpha : {alphaA, alphaB})
    if (Status st = checkAlpha(alpha); st != Status::Ok) return fail(st);
  const Roi da = dst.area();
  const Roi aa = srcA.area();
  const Roi ba = srcB.area();
  cv::Size size{std::min({da.width, aa.width, ba.width}),
                std::min({da.height, aa.height, ba.height})};
  Roi alphaArea[2];
  const Image* alphas[2] = {alphaA, alphaB};
  for (int i = 0; i < 2; ++i) {
    if (alphas[i] == nullptr) continue;
    alphaArea[i] = alphas[i]->area();
    // Each given alpha plane narrows the common size further through commonSize.
    size = detail::commonSize(Roi{0, 0, 0, size.width, size.height}, alphaArea[i]);
  }
  ValueView d = detail::valueView(dst, da, size);
  ValueView a = detail::valueView(srcA, aa, size);
  ValueView b = detail::valueView(srcB, ba, size);
  if (d.values != a.values || d.values != b.values) return fail(Status::BadKind);
  if (d.empty()) return detail::ok();
  std::vector<uint8_t> keep[4];
  a = detail::stableSource(dst, d, srcA, a, keep[0]);
  b = detail::stableSource(dst, d, srcB, b, keep[1]);
  ValueView alphaView[2];
  for (int i = 0; i < 2; ++i) {
    if (alphas[i] == nullptr) continue;
    alphaView[i] = detail::valueView(*alphas[i], alphaArea[i], size);
    alphaView[i] = detail::stableSource(dst, d, *alphas[i], alphaView[i], keep[2 + i]);
  }
  eachRowBlock(d, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uint8_t* ap = a.row(y);
      const uint8_t* bp = b.row(y);
      uint8_t* dp = d.row(y);
      const uint8_t* alpha[2] = {alphas[0] ? alphaView[0].row(y) : nullptr,
                                 alphas[1] ? alphaView[1].row(y) : nullptr};
      for (int x = 0; x < d.width; ++x, ap += a.pixelStep, bp += b.pixelStep, dp += d.pixelStep) {
        // The alpha byte of pixel x lies x times the alpha view's pixelStep into its row.
        const int aA =
            alpha[0] ? alpha[0][static_cast<ptrdiff_t>(x) * alphaView[0].pixelStep] : 255;
        const int aB =
            alpha[1] ? alpha[1][static_cast<ptrdiff_t>(x) * alphaView[1].pixelStep] : 255;
        const Weights w = compositeWeights(type, aA, aB);
        for (int c = 0; c < d.values; ++c) dp[c] = composite(w, ap[c], bp[c]);
      }
    }
  });
  return detail::ok();
}

// --- colour twist ----------------------------------------------------------------------

std::optional<ColorTwist> createColorTwist(const int32_t data[16], int scale) {
  // Bad arguments are reported through fail and an empty optional; all 16 values are kept, though
  // the twist reads only the first 12.
  if (data == nullptr || scale < 0 || scale > MaxTwistScale) {
    fail(Status::BadArg);
    return std::nullopt;
  }
  ColorTwist twist;
  std::copy(data, data + 16, twist.data.begin());
  twist.scale = scale;
  return twist;
}

Status applyColorTwist(Image& dst, const Image& src, const ColorTwist& twist) {
  if (twist.scale < 0 || twist.scale > MaxTwistScale) return fail(Status::BadArg);
  for (const Image* im : {&std::as_const(dst), &src})
    if (Status st = detail::checkU8(*im); st != Status::Ok) return fail(st);
  // Both images must have three channels.
  if (dst.channels != 3 || src.channels != 3) return fail(Status::BadKind);
  const Roi da = dst.area();
  const Roi sa = src.area();
  const cv::Size size = detail::commonSize(da, sa);
  if (size.width <= 0 || size.height <= 0) return detail::ok();
  const ValueView d = detail::valueView(dst, da, size);
  std::vector<uint8_t> keep;
  const ValueView s = detail::stableSource(dst, detail::valueView(dst, da, size, true), src,
                                           detail::valueView(src, sa, size, true), keep);

  const TwistRows rows(twist);
  auto run = [&](auto rowFn) {
    eachRowBlock(d, [&](int y0, int y1) {
      std::vector<uint8_t> line;
      // When d has other than 3 values, each row is twisted into a full 3-byte-per-pixel line, and
      // only byte d.channel of each pixel is copied out, at a step of 3 bytes.
      if (d.values != 3) line.resize(static_cast<size_t>(d.width) * 3);
      for (int y = y0; y < y1; ++y) {
        if (d.values == 3) {
          rowFn(s.row(y), d.row(y), d.width);
          continue;
        }
        rowFn(s.row(y), line.data(), d.width);
        uint8_t* dp = d.row(y);
        for (int x = 0; x < d.width; ++x)
          dp[static_cast<ptrdiff_t>(x) * 3] = line[3 * x + d.channel];
      }
    });
  };
  auto runKernel = [&](const auto& kernel) {
    run([&](const uint8_t* sp, uint8_t* dp, int n) { twistRow(kernel, rows, sp, dp, n); });
  };
  // Kernels are tried from the cheapest: one 16-bit digit, two 16-bit digits, then three 11-bit
  // digits; e.g. a weight of 40000 fails the first but fits the second.
  if (ShortTwist::fits(rows)) {
    runKernel(ShortTwist(rows));
  } else if (TwoDigitTwist::fits(rows)) {
    runKernel(TwoDigitTwist(rows));
  } else if (ThreeDigitTwist::fits(rows)) {
    runKernel(ThreeDigitTwist(rows));
  } else {
    // Three 11-bit digits hold any 32-bit weight, so only a scale above 41 reaches this branch,
    // where every result is 0.
    run([](const uint8_t*, uint8_t* dp, int n) { std::memset(dp, 0, static_cast<size_t>(n) * 3); });
  }
  return detail::ok();
}

}  // namespace q24::ipl
