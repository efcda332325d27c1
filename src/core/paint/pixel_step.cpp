#include "paint/pixel_step.h"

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
}

namespace {

// blendDabPlain over n pixels of a row. Four pixels at a time with 32-bit
// lanes, which hold the products exactly (at most 2^22 * 255).
void blendRowPlain(uint8_t* image, const uint8_t* backup, const uint8_t* work, uint8_t* mask,
                   int n, int32_t capacity, const uint8_t* colour) {
  int i = 0;
#ifdef __SSE4_1__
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
