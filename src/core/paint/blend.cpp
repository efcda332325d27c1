/*
 * Composites one covered pixel per call, mixing a colour with the pre-stroke Backup pixel. The
 * constructor normalises the brush and bump settings and decides whether the blender is plain.
 * Each blend skips pixels whose Mask already holds this coverage, then drawAndWeigh draws jitter
 * and chalk and derives the coverage factor, and emboss may add an offset and raise the factor.
 * weight turns the factor into a fixed-point weight through the capacity, enabled channels are
 * mixed and clamped, and Mask records the coverage. Random draws happen in a fixed order: jitter,
 * chalk, roughness, then per-channel bit flips. Reordering them changes which random values each
 * step receives.
 */
#include "paint/blend.h"

#include <algorithm>

namespace q24 {

DabBlender::DabBlender(const BrushSettings& brush, const BumpSettings& bump,
                       const CapturedEffects& effects, const Plane8* workMask, const Plane8* tile,
                       Random& random)
    : invert_(brush.Invert != 0),
      invertBias_(std::clamp(brush.InvertBias, 0, 255)),
      chalk_(brush.Random),
      bump_(brush.Bump != 0 && bump.Scale != 0 && workMask != nullptr && !workMask->empty()),
      bumpSettings_(bump),
      effects_(effects),
      workMask_(workMask),
      tile_(tile != nullptr && !tile->empty() ? tile : nullptr),
      random_(&random) {
  bumpSettings_.Rough = std::clamp(bumpSettings_.Rough, 0, 255);
  setCapacity(brush.Capacity);
  // Capacity plays no part in the plain test, so setCapacity never changes plain().
  plain_ = !invert_ && chalk_ == 0 && !bump_ && effects_.neutral();
}

void DabBlender::setCapacity(int32_t capacity) { capacity_ = std::clamp(capacity, 0, FixedOne); }

DabBlender::Draws DabBlender::drawAndWeigh(const PixelContext& px) {
  Draws d;
  d.j = jitterValue(*random_, effects_.jitter);
  // A chalk of 0 short-circuits, so no draw is taken. Otherwise the pixel is dropped when the draw
  // is 0.
  d.keep = chalk_ == 0 || random_->mod(chalk_) > 0;
  const int coverage = *px.workMask;
  // Normal coverage gives 1..256. Inverted coverage with bias 32 gives 288 at coverage 0 and 33 at
  // coverage 255, so the weight can exceed full.
  d.a = invert_ ? invertBias_ - coverage + 256 : coverage + 1;
  d.aCoverage = d.a;
  return d;
}

void DabBlender::emboss(const PixelContext& px, Draws& d) {
  if (!bump_) return;
  const BumpSettings& s = bumpSettings_;
  // The 64-bit subtraction keeps offset columns from overflowing before they are clamped to the
  // plane edges or wrapped on the tile.
  const int64_t column = int64_t{px.column} - s.X_offset, row = int64_t{px.row} - s.Y_offset;
  int n = *workMask_->at(static_cast<int>(std::clamp<int64_t>(column, 0, workMask_->maxX())),
                         static_cast<int>(std::clamp<int64_t>(row, 0, workMask_->maxY())));
  if (tile_)
    n = std::min<int>(n, *tile_->at(wrapIndex(column, tile_->width()), wrapIndex(row, tile_->height())));
  const int b = *px.workMask;
  // Relief is the height difference to the shifted sample. Zero offsets replace it with the
  // coverage alone: b = 200 gives (200 - 128) * 0.25 = 18.
  double relief = invert_ ? n - b : b - n;
  if (invert_) n = 255 - n;
  if (s.X_offset == 0 && s.Y_offset == 0) relief = (b - 128) * 0.25;
  double f = s.Scale * relief;
  if (s.Rough > 0) f += s.Rough - random_->mod(2 * s.Rough);
  d.o = roundEven(std::clamp(f, -255.0, 255.0));
  // Under inversion the level test uses the flipped sample. Passing the test sets the factor to
  // full coverage.
  if (n > s.Level) d.a = 256;
}

template <typename ColourOf>
void DabBlender::blendWith(const PixelContext& px, ColourOf colourOf, bool fromImage) {
  const int coverage = *px.workMask;
  // A pixel already given at least this coverage in the stroke is left alone, so overlapping dabs
  // do not stack.
  if (*px.mask >= coverage) return;
  Draws d = drawAndWeigh(px);
  emboss(px, d);
  const int64_t w = weight(d.a);
  for (int k = 0; k < 3; ++k) {
    if (!effects_.enabled[k]) continue;
    if (d.keep)
      px.image[k] = static_cast<uint8_t>(
          mix(w, d.o + colourOf(k) + d.j, fromImage ? px.image[k] : px.backup[k], k));
    else
      px.image[k] = px.backup[k];
  }
  *px.mask = static_cast<uint8_t>(coverage);
}

void DabBlender::blendDab(const PixelContext& px, const uint8_t* colour) {
  blendWith(
      px, [&](int k) { return flip(colour[k]); }, false);
}

void DabBlender::blendSource(const PixelContext& px) {
  blendWith(
      px, [&](int k) { return flip(px.backup[k]); }, true);
}

void DabBlender::blendGrey(const PixelContext& px) {
  // Grey is the largest Backup channel and is used unflipped for all three channels.
  const int grey = std::max({px.backup[0], px.backup[1], px.backup[2]});
  blendWith(
      px, [grey](int) { return grey; }, false);
}

void DabBlender::blendNegative(const PixelContext& px) {
  blendWith(
      px, [&](int k) { return 255 - px.backup[k]; }, false);
}

void DabBlender::blendTwoColours(const PixelContext& px, const uint8_t* fg, const uint8_t* bg,
                                 bool solid) {
  const int coverage = *px.workMask;
  if (*px.mask >= coverage) return;
  Draws d = drawAndWeigh(px);
  emboss(px, d);
  // w1 uses the pre-emboss factor to mix foreground with background. w2 uses the embossed factor
  // to mix the result with Backup, a step that solid skips. At coverage 127 and full capacity, w1
  // = 128 * 4194304 >> 8, i.e. halfway.
  const int64_t w1 = weight(d.aCoverage), w2 = weight(d.a);
  for (int k = 0; k < 3; ++k) {
    if (!effects_.enabled[k]) continue;
    if (!d.keep) {
      px.image[k] = px.backup[k];
      continue;
    }
    const int64_t front = d.o + flip(fg[k]) + d.j;
    const int64_t back = d.o + flip(bg[k]) + d.j;
    const int64_t m = ((front * w1) >> FixedShift) + ((back * (FixedOne - w1)) >> FixedShift);
    const int64_t v =
        solid ? m : ((m * w2) >> FixedShift) + (((FixedOne - w2) * px.backup[k]) >> FixedShift);
    // v is clamped to ±65536 before the int cast, then to the channel limits.
    px.image[k] = static_cast<uint8_t>(
        effects_.limits.clamp(static_cast<int>(std::clamp<int64_t>(v, -65536, 65536)), k));
  }
  *px.mask = static_cast<uint8_t>(coverage);
}

void DabBlender::blendPalette(const PixelContext& px, const std::array<ColorRecord, 256>& palette,
                              const BlendMode* op, bool solid) {
  const int coverage = *px.workMask;
  if (*px.mask >= coverage) return;
  Draws d = drawAndWeigh(px);
  // Factors above 256 from inversion map to entry 255, and coverage 0 maps to entry 0. The lookup
  // happens before emboss, so the emboss level never changes the colour.
  ColorRecord colour = palette[std::clamp(std::min(d.a, 256) - 1, 0, 255)];
  if (op != nullptr && !op->isNormal()) op->brush(px.backup, colour);
  emboss(px, d);
  const int64_t w = weight(d.a);
  for (int k = 0; k < 3; ++k) {
    if (!effects_.enabled[k]) continue;
    if (!d.keep) {
      px.image[k] = px.backup[k];
      continue;
    }
    const int term = d.o + flip(colour.pixel[k]) + d.j;
    // Solid writes the clamped colour term with no weighting against Backup.
    px.image[k] = static_cast<uint8_t>(solid ? effects_.limits.clamp(term, k)
                                             : mix(w, term, px.backup[k], k));
  }
  *px.mask = static_cast<uint8_t>(coverage);
}

}  // namespace q24
