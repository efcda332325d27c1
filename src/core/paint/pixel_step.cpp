#include "paint/pixel_step.h"

#include <array>
#include <cstring>

#ifdef __SSE4_1__
#include <immintrin.h>
#endif

namespace q24 {

PlainColourStep::PlainColourStep(const RestrictionTest& restriction, const BlendMode& mode)
    : restriction_(restriction), mode_(mode), row_(rowOf<false, false, false>) {}

void PlainColourStep::bind(const StrokeTargets& targets) {
  PixelStep::bind(targets);
  const bool restricted = restriction_.active();
  const bool withMode = !mode_.isNormal();
  const bool plain = targets.blender != nullptr && targets.blender->plain();
  static constexpr Row table[2][2][2] = {
      {{rowOf<false, false, false>, rowOf<false, false, true>},
       {rowOf<false, true, false>, rowOf<false, true, true>}},
      {{rowOf<true, false, false>, rowOf<true, false, true>},
       {rowOf<true, true, false>, rowOf<true, true, true>}},
  };
  row_ = table[restricted][withMode][plain];
  // Restriction 14 and the "Random" mode draw per pixel; the general blend
  // draws for chalk, jitter and bit noise.
  independent_ = plain && restriction_.index() != 14 && !mode_.drawsRandom();
}

namespace {

#ifdef __SSE4_1__
// pshufb masks between 48 bytes of B,G,R (three registers) and the 16-bit
// lanes of one channel; -1 clears a byte.
struct ChannelMasks {
  // from[k][h][s]: channel k of pixels 8h..8h+7 out of register h + s.
  std::array<std::array<std::array<std::array<int8_t, 16>, 2>, 2>, 3> from{};
  // to[j][k]: register j of the interleaved bytes out of the 16 bytes of channel k.
  std::array<std::array<std::array<int8_t, 16>, 3>, 3> to{};
  // spread[j]: register j of the interleaved bytes out of 16 per-pixel bytes.
  std::array<std::array<int8_t, 16>, 3> spread{};
  // paint[j][odd]: the colour byte of the even (odd) byte of each 16-bit lane
  // of register j, in the lane's high byte, out of the bytes B, G, R.
  std::array<std::array<std::array<int8_t, 16>, 2>, 3> paint{};
};

constexpr ChannelMasks makeChannelMasks() {
  ChannelMasks m;
  for (int k = 0; k < 3; ++k)
    for (int h = 0; h < 2; ++h)
      for (int s = 0; s < 2; ++s)
        for (int lane = 0; lane < 8; ++lane) {
          const int byte = 3 * (8 * h + lane) + k;
          m.from[k][h][s][2 * lane] = static_cast<int8_t>(byte / 16 == h + s ? byte % 16 : -1);
          m.from[k][h][s][2 * lane + 1] = -1;
        }
  for (int j = 0; j < 3; ++j)
    for (int b = 0; b < 16; ++b) {
      const int byte = 16 * j + b;
      for (int k = 0; k < 3; ++k) m.to[j][k][b] = static_cast<int8_t>(byte % 3 == k ? byte / 3 : -1);
      m.spread[j][b] = static_cast<int8_t>(byte / 3);
      for (int odd = 0; odd < 2; ++odd)
        m.paint[j][odd][b] = static_cast<int8_t>(b % 2 == 1 ? (16 * j + b - 1 + odd) % 3 : -1);
    }
  return m;
}

constexpr ChannelMasks channelMasks = makeChannelMasks();

__m128i loadMask(const std::array<int8_t, 16>& m) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.data()));
}

// A weight w in 0..2^22 as q = w >> 14 (0..256) and r4 = 4 * (w & 0x3FFF),
// so that for an 8-bit v
//   (w * v) >> 22 == (q * v + ((r4 * v) >> 16)) >> 8
// with every step inside 16 bits (the sum stays below 65535).
struct Weight16 {
  __m128i q, r4;
};

__m128i scaled(const Weight16& w, __m128i v) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(w.q, v), _mm_mulhi_epu16(w.r4, v)), 8);
}

// w = ((coverage + 1) * capacity) >> 8 and FixedOne - w for eight coverages
// in 16-bit lanes. With capacity = hi * 256 + lo, w = v * hi + ((v * lo) >> 8)
// for v = coverage + 1; v * hi needs 22 bits, so its low 14 bits and the
// rest are taken apart.
void weigh(__m128i cover16, __m128i hi, __m128i lo, Weight16& w, Weight16& f) {
  const __m128i low14 = _mm_set1_epi16(0x3FFF);
  const __m128i v = _mm_add_epi16(cover16, _mm_set1_epi16(1));
  const __m128i t = _mm_add_epi16(_mm_and_si128(_mm_mullo_epi16(v, hi), low14),
                                  _mm_srli_epi16(_mm_mullo_epi16(v, lo), 8));
  const __m128i q = _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(v, 2), hi), _mm_srli_epi16(t, 14));
  const __m128i r = _mm_and_si128(t, low14);
  w = {q, _mm_slli_epi16(r, 2)};
  // FixedOne - w = (255 - q) * 2^14 + (2^14 - r), with 2^14 - r in 1..2^14.
  const __m128i u = _mm_sub_epi16(_mm_set1_epi16(0x4000), r);
  f = {_mm_add_epi16(_mm_sub_epi16(_mm_set1_epi16(255), q), _mm_srli_epi16(u, 14)),
       _mm_slli_epi16(_mm_and_si128(u, low14), 2)};
}

// Sixteen pixels of blendDabPlain at pixel offset 0 of the pointers.
void blend16(uint8_t* image, const uint8_t* backup, const uint8_t* work, uint8_t* mask,
             __m128i hi, __m128i lo, const __m128i* colour) {
  const ChannelMasks& m = channelMasks;
  const __m128i bias = _mm_set1_epi8(static_cast<char>(-128));
  const __m128i cover = _mm_loadu_si128(reinterpret_cast<const __m128i*>(work));
  const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
  const __m128i keep = _mm_cmpgt_epi8(_mm_xor_si128(cover, bias), _mm_xor_si128(old, bias));
  if (_mm_testz_si128(keep, keep)) return;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(mask), _mm_max_epu8(cover, old));
  Weight16 w[2], f[2];
  weigh(_mm_cvtepu8_epi16(cover), hi, lo, w[0], f[0]);
  weigh(_mm_unpackhi_epi8(cover, _mm_setzero_si128()), hi, lo, w[1], f[1]);
  const __m128i* in = reinterpret_cast<const __m128i*>(backup);
  const __m128i source[3] = {_mm_loadu_si128(in), _mm_loadu_si128(in + 1),
                             _mm_loadu_si128(in + 2)};
  __m128i channel[3];
  for (int k = 0; k < 3; ++k) {
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
      const __m128i b = _mm_or_si128(_mm_shuffle_epi8(source[h], loadMask(m.from[k][h][0])),
                                     _mm_shuffle_epi8(source[h + 1], loadMask(m.from[k][h][1])));
      half[h] = _mm_add_epi16(scaled(w[h], colour[k]), scaled(f[h], b));
    }
    channel[k] = _mm_packus_epi16(half[0], half[1]);
  }
  const bool all = _mm_movemask_epi8(keep) == 0xFFFF;
  __m128i* out = reinterpret_cast<__m128i*>(image);
  for (int j = 0; j < 3; ++j) {
    __m128i mixed = _mm_shuffle_epi8(channel[0], loadMask(m.to[j][0]));
    mixed = _mm_or_si128(mixed, _mm_shuffle_epi8(channel[1], loadMask(m.to[j][1])));
    mixed = _mm_or_si128(mixed, _mm_shuffle_epi8(channel[2], loadMask(m.to[j][2])));
    if (!all)
      mixed = _mm_blendv_epi8(_mm_loadu_si128(out + j), mixed,
                              _mm_shuffle_epi8(keep, loadMask(m.spread[j])));
    _mm_storeu_si128(out + j, mixed);
  }
}

// blend16 at full capacity, where each byte is ((coverage + 1) * colour >> 8)
// + ((255 - coverage) * backup >> 8). The interleaved bytes are worked on
// as they lie, the even and odd bytes of the 16-bit lanes apart, each
// product x * y >> 8 taken as the high half of (x << 8) * y. `paint` holds
// per register the colour bytes of the even lanes, then of the odd lanes,
// shifted up by 8.
void blend16Full(uint8_t* image, const uint8_t* backup, const uint8_t* work, uint8_t* mask,
                 const __m128i (*paint)[2]) {
  const ChannelMasks& m = channelMasks;
  const __m128i bias = _mm_set1_epi8(static_cast<char>(-128));
  const __m128i cover = _mm_loadu_si128(reinterpret_cast<const __m128i*>(work));
  const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
  const __m128i keep = _mm_cmpgt_epi8(_mm_xor_si128(cover, bias), _mm_xor_si128(old, bias));
  if (_mm_testz_si128(keep, keep)) return;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(mask), _mm_max_epu8(cover, old));
  const bool all = _mm_movemask_epi8(keep) == 0xFFFF;
  const __m128i ones = _mm_set1_epi8(-1), lowByte = _mm_set1_epi16(0x00FF),
                highByte = _mm_set1_epi16(static_cast<int16_t>(0xFF00)), one = _mm_set1_epi16(1);
  const __m128i* in = reinterpret_cast<const __m128i*>(backup);
  __m128i* out = reinterpret_cast<__m128i*>(image);
  for (int j = 0; j < 3; ++j) {
    const __m128i spread = loadMask(m.spread[j]);
    const __m128i c = _mm_shuffle_epi8(cover, spread);
    const __m128i rest = _mm_xor_si128(c, ones);  // 255 - coverage
    const __m128i source = _mm_loadu_si128(in + j);
    const __m128i even = _mm_add_epi16(
        _mm_mulhi_epu16(paint[j][0], _mm_add_epi16(_mm_and_si128(c, lowByte), one)),
        _mm_mulhi_epu16(_mm_slli_epi16(source, 8), _mm_and_si128(rest, lowByte)));
    const __m128i odd = _mm_add_epi16(
        _mm_mulhi_epu16(paint[j][1], _mm_add_epi16(_mm_srli_epi16(c, 8), one)),
        _mm_mulhi_epu16(_mm_and_si128(source, highByte), _mm_srli_epi16(rest, 8)));
    __m128i mixed = _mm_or_si128(even, _mm_slli_epi16(odd, 8));
    if (!all)
      mixed = _mm_blendv_epi8(_mm_loadu_si128(out + j), mixed, _mm_shuffle_epi8(keep, spread));
    _mm_storeu_si128(out + j, mixed);
  }
}
#endif

// blendDabPlain over n pixels of a row: sixteen pixels at a time in 16-bit
// lanes; rows shorter than that four at a time with 32-bit lanes, which hold
// the products exactly (at most 2^22 * 255), and the rest one by one.
void blendRowPlain(uint8_t* image, const uint8_t* backup, const uint8_t* work, uint8_t* mask,
                   int n, int32_t capacity, const uint8_t* colour) {
  int i = 0;
#ifdef __SSE4_1__
  {
    const __m128i hi = _mm_set1_epi16(static_cast<int16_t>(capacity >> 8));
    const __m128i lo = _mm_set1_epi16(static_cast<int16_t>(capacity & 255));
    const __m128i paint[3] = {_mm_set1_epi16(colour[0]), _mm_set1_epi16(colour[1]),
                              _mm_set1_epi16(colour[2])};
    const __m128i bgr = _mm_cvtsi32_si128(colour[0] | colour[1] << 8 | colour[2] << 16);
    __m128i shifted[3][2];
    for (int j = 0; j < 3; ++j)
      for (int odd = 0; odd < 2; ++odd)
        shifted[j][odd] = _mm_shuffle_epi8(bgr, loadMask(channelMasks.paint[j][odd]));
    auto block = [&](int at) {
      if (capacity == FixedOne)
        blend16Full(image + 3 * at, backup + 3 * at, work + at, mask + at, shifted);
      else
        blend16(image + 3 * at, backup + 3 * at, work + at, mask + at, hi, lo, paint);
    };
    for (; i + 16 <= n; i += 16) block(i);
    // The last sixteen pixels again: those already blended have their
    // coverage in Mask by now, so only the rest change.
    if (i < n && n >= 16) {
      block(n - 16);
      i = n;
    }
  }
  const __m128i cap = _mm_set1_epi32(capacity);
  const __m128i one = _mm_set1_epi32(FixedOne);
  const __m128i unit = _mm_set1_epi32(1);
  const __m128i bias = _mm_set1_epi8(static_cast<char>(-128));
  const __m128i c[3] = {_mm_set1_epi32(colour[0]), _mm_set1_epi32(colour[1]),
                        _mm_set1_epi32(colour[2])};
  // Channel k of pixels 0..3 (bytes 3p + k) into lane p, and back.
  const __m128i take[3] = {
      _mm_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1),
      _mm_setr_epi8(1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1),
      _mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1)};
  const __m128i put[3] = {
      _mm_setr_epi8(0, -1, -1, 4, -1, -1, 8, -1, -1, 12, -1, -1, -1, -1, -1, -1),
      _mm_setr_epi8(-1, 0, -1, -1, 4, -1, -1, 8, -1, -1, 12, -1, -1, -1, -1, -1),
      _mm_setr_epi8(-1, -1, 0, -1, -1, 4, -1, -1, 8, -1, -1, 12, -1, -1, -1, -1)};
  // A pixel's keep byte over its three bytes; bytes 12..15 keep the image.
  const __m128i spread = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, -1, -1, -1, -1);
  // 16-byte loads and stores from pixel i stay within the row while i + 6 <= n.
  for (; i + 6 <= n; i += 4) {
    int32_t coverBytes = 0, maskBytes = 0;
    std::memcpy(&coverBytes, work + i, 4);
    std::memcpy(&maskBytes, mask + i, 4);
    const __m128i cover = _mm_cvtsi32_si128(coverBytes), old = _mm_cvtsi32_si128(maskBytes);
    const __m128i keep = _mm_cmpgt_epi8(_mm_xor_si128(cover, bias), _mm_xor_si128(old, bias));
    if (_mm_testz_si128(keep, keep)) continue;
    const int32_t applied = _mm_cvtsi128_si32(_mm_max_epu8(cover, old));
    std::memcpy(mask + i, &applied, 4);
    const __m128i w =
        _mm_srli_epi32(_mm_mullo_epi32(_mm_add_epi32(_mm_cvtepu8_epi32(cover), unit), cap), 8);
    const __m128i f = _mm_sub_epi32(one, w);
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(backup + 3 * i));
    __m128i mixed = _mm_setzero_si128();
    for (int k = 0; k < 3; ++k) {
      const __m128i s = _mm_shuffle_epi8(source, take[k]);
      const __m128i v = _mm_add_epi32(_mm_srli_epi32(_mm_mullo_epi32(w, c[k]), FixedShift),
                                      _mm_srli_epi32(_mm_mullo_epi32(f, s), FixedShift));
      mixed = _mm_or_si128(mixed, _mm_shuffle_epi8(v, put[k]));
    }
    __m128i* out = reinterpret_cast<__m128i*>(image + 3 * i);
    const __m128i dst = _mm_loadu_si128(out);
    _mm_storeu_si128(out, _mm_blendv_epi8(dst, mixed, _mm_shuffle_epi8(keep, spread)));
  }
#endif
  for (; i < n; ++i)
    DabBlender::blendDabPlain(image + 3 * i, backup + 3 * i, mask + i, work[i], capacity, colour);
}

}  // namespace

template <bool Restricted, bool WithMode, bool Plain>
void PlainColourStep::rowOf(PlainColourStep& s, int row, int left, int right) {
  ImageDocument& d = *s.targets_.document;
  DabBlender& blender = *s.targets_.blender;
  uint8_t* image = d.ImageBitmap.row(row);
  const uint8_t* backup = d.BackupBitmap.row(row);
  uint8_t* work = d.WorkMaskBitmap.row(row);
  uint8_t* mask = d.MaskBitmap.row(row);
  const ColorRecord& colour = *s.targets_.actionColour;
  const int32_t capacity = blender.capacity();
  if constexpr (Plain && !Restricted && !WithMode) {
    blendRowPlain(image + 3 * left, backup + 3 * left, work + left, mask + left, right - left,
                  capacity, colour.pixel.data());
    return;
  }
  for (int c = left; c < right; ++c) {
    const int coverage = work[c];
    if (coverage == 0 || mask[c] >= coverage) continue;
    const uint8_t* source = backup + 3 * c;
    if constexpr (Restricted)
      if (!s.restriction_(source)) continue;
    const uint8_t* paint = colour.pixel.data();
    ColorRecord mixed;
    if constexpr (WithMode) {
      mixed = colour;
      s.mode_.brush(source, mixed);
      paint = mixed.pixel.data();
    }
    if constexpr (Plain)
      DabBlender::blendDabPlain(image + 3 * c, source, mask + c, coverage, capacity, paint);
    else
      blender.blendDab(PixelContext{image + 3 * c, source, work + c, mask + c, row, c}, paint);
  }
}

}  // namespace q24
