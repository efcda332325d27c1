/*
 * Does an action's per-pixel work on the document's three-byte blue-green-red bitmaps. A region
 * prepass runs a filter over Backup's rectangle before a stroke. Row kernels apply a channel table
 * or a blend mode to packed bytes. Stroke steps blend one dab per covered pixel from Backup into
 * Image through the DabBlender, skipping pixels the mask already reaches. Whole-image passes split
 * the picture into row bands and ask for progress before each row, stopping early when it returns
 * true.
 */
#include "actions/pixel_contract.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/fixed.h"
#include "platform/ipl/detail.h"

namespace q24 {

// --- the prepass ------------------------------------------------------------------------

void RegionPrepass::begin(ImageDocument& d, int top, int bottom, int right, int left) {
  // With no prepass needed, begin and end both do nothing. top_ and left_ are kept so that
  // scratchPixel can map document positions into the scratch image.
  if (!flags_.needed) return;
  top_ = top;
  left_ = left;
  const int width = right - left, height = bottom - top;
  // The region of interest is set before the empty-size return, so a region of zero width or
  // height still leaves one for end to delete.
  d.Backup.setRoi({0, left, top, width, height});
  if (width < 1 || height < 1) return;
  if (flags_.scratch) {
    scratch_ = ipl::allocateImage(3, ipl::Depth::U8, width, height);
    // The constant-0 border on every side.
    if (scratch_.valid()) scratch_->setBorderMode(ipl::BorderMode::Constant, ipl::AllSides);
  }
  if (flags_.displacement) {
    xMap_ = ipl::allocateImageFP(width, height);
    yMap_ = ipl::allocateImageFP(width, height);
  }
  // The filter gets a null pointer for each buffer that was not asked for or did not allocate.
  if (filter_)
    filter_(d.Backup, scratch_.valid() ? &*scratch_ : nullptr, xMap_.valid() ? &*xMap_ : nullptr,
            yMap_.valid() ? &*yMap_ : nullptr);
}

void RegionPrepass::end(ImageDocument& d) {
  if (!flags_.needed) return;
  d.Backup.deleteRoi();
  scratch_ = {};
  xMap_ = {};
  yMap_ = {};
}

const uint8_t* RegionPrepass::scratchPixel(int row, int column) const {
  if (!scratch_.valid()) return nullptr;
  // For example, with top_ 10 and left_ 20, document pixel (row 12, column 25) is scratch row 2,
  // bytes 15..17; positions outside the region give null.
  const int r = row - top_, c = column - left_;
  if (r < 0 || c < 0 || r >= scratch_->height || c >= scratch_->width) return nullptr;
  return scratch_->row(r) + 3 * c;
}

// --- point kernels ---------------------------------------------------------------------

void ChannelTableKernel::row(uint8_t* p, int n) const {
  const uint8_t* t[3] = {table[0].data(), table[1].data(), table[2].data()};
  // Four pixels are three words: B G R B, G R B G, R B G R (lowest byte first).
  auto look = [&t](uint32_t w, int first) {
    uint32_t out = 0;
    // Word j starts at channel j, so byte i of it uses table (j + i) % 3; for example, byte 2 of
    // word 1 goes through table 0, the blue one.
    for (int i = 0; i < 4; ++i) out |= uint32_t{t[(first + i) % 3][(w >> (8 * i)) & 255]} << (8 * i);
    return out;
  };
  int x = 0;
  for (; x + 4 <= n; x += 4, p += 12) {
    uint32_t w[3];
    // memcpy moves the twelve bytes without needing aligned words.
    std::memcpy(w, p, 12);
    for (int j = 0; j < 3; ++j) w[j] = look(w[j], j);
    std::memcpy(p, w, 12);
  }
  // The last zero to three pixels, one byte at a time.
  for (; x < n; ++x, p += 3) {
    p[0] = t[0][p[0]];
    p[1] = t[1][p[1]];
    p[2] = t[2][p[2]];
  }
}

namespace {

struct ByteCopy {
  uint8_t operator()(uint8_t, uint8_t c) const { return c; }
};
struct ByteXor {
  uint8_t operator()(uint8_t s, uint8_t c) const { return s ^ c; }
};
struct ByteAnd {
  uint8_t operator()(uint8_t s, uint8_t c) const { return s & c; }
};
struct ByteOr {
  uint8_t operator()(uint8_t s, uint8_t c) const { return s | c; }
};
struct ByteAdd {
  uint8_t operator()(uint8_t s, uint8_t c) const {
    const int v = s + c;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
  }
};
struct ByteSub {
  uint8_t operator()(uint8_t s, uint8_t c) const { return static_cast<uint8_t>(s > c ? s - c : 0); }
};
struct ByteMax {
  uint8_t operator()(uint8_t s, uint8_t c) const { return s > c ? s : c; }
};
struct ByteMin {
  uint8_t operator()(uint8_t s, uint8_t c) const { return s < c ? s : c; }
};

}  // namespace

BlendModeRow::BlendModeRow(const BlendMode& mode, const uint8_t* operand)
    : mode_(mode), operand_{operand[0], operand[1], operand[2]} {
  // The operand's three bytes are repeated so pattern rows can combine byte by byte without
  // tracking the channel.
  for (int i = 0; i < PatternBytes; ++i) pattern_[i] = operand_[i % 3];
  // With open limits and no edit style these modes are plain byte
  // operations; the limits are open when the effects are neutral.
  const BlendModeParams& p = mode.params();
  const bool plain = !p.complement && p.bitShift == 0 && p.limits.open();
  // -2 sends every non-plain mode to the general paths below; plain modes other than the listed
  // indices fall through as well.
  switch (plain ? mode.index() : -2) {
    case 0: row_ = patternRow<ByteCopy>; return;
    case 1: row_ = patternRow<ByteXor>; return;
    case 2: row_ = patternRow<ByteAnd>; return;
    case 3: row_ = patternRow<ByteOr>; return;
    case 4: row_ = patternRow<ByteAdd>; return;
    case 5: row_ = patternRow<ByteSub>; return;
    case 8: row_ = patternRow<ByteMax>; return;
    case 9: row_ = patternRow<ByteMin>; return;
    default: break;
  }
  if (!mode.channelWise()) {
    row_ = combineRow;
    return;
  }
  // For a channel-wise mode, each channel's result depends only on that channel's value, so a grey
  // pixel (v, v, v) combined with the operand fills all three tables at once. out starts as s, so
  // a combine that refuses leaves v unchanged.
  row_ = tableRow;
  for (int v = 0; v < 256; ++v) {
    const uint8_t s[3] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)};
    uint8_t out[3] = {s[0], s[1], s[2]};
    mode_.combine(s, operand_.data(), out);
    for (int k = 0; k < 3; ++k) table_.table[k][v] = out[k];
  }
}

template <class Op>
void BlendModeRow::patternRow(const BlendModeRow& self, uint8_t* p, int n) {
  const Op op;
  const uint8_t* pattern = self.pattern_.data();
  const int bytes = 3 * n;
  int i = 0;
  // Whole pattern blocks first, then the tail, with the pattern index restarting at the block
  // boundary.
  for (; i + PatternBytes <= bytes; i += PatternBytes)
    for (int j = 0; j < PatternBytes; ++j) p[i + j] = op(p[i + j], pattern[j]);
  for (int j = 0; i < bytes; ++i, ++j) p[i] = op(p[i], pattern[j]);
}

void BlendModeRow::tableRow(const BlendModeRow& self, uint8_t* p, int n) { self.table_.row(p, n); }

void BlendModeRow::combineRow(const BlendModeRow& self, uint8_t* p, int n) {
  const uint8_t* c = self.operand_.data();
  for (int x = 0; x < n; ++x, p += 3) {
    uint8_t out[3];
    // When combine refuses, the pixel stays as it is.
    if (!self.mode_.combine(p, c, out)) continue;
    p[0] = out[0];
    p[1] = out[1];
    p[2] = out[2];
  }
}

// --- the standard steps -------------------------------------------------------------------

void DirectStep::walkRow(int row, int left, int right) {
  ImageDocument& d = *targets_.document;
  DabBlender& blender = *targets_.blender;
  ColorRecord& colour = *targets_.actionColour;
  uint8_t* image = d.ImageBitmap.row(row);
  const uint8_t* backup = d.BackupBitmap.row(row);
  uint8_t* work = d.WorkMaskBitmap.row(row);
  uint8_t* mask = d.MaskBitmap.row(row);
  const bool restricted = restriction_.active();
  for (int c = left; c < right; ++c) {
    // A pixel is skipped when the work mask does not cover it or the mask already holds at least
    // that coverage.
    if (work[c] == 0 || mask[c] >= work[c]) continue;
    const uint8_t* source = backup + 3 * c;
    // The restriction tests the Backup source, not the current Image pixel.
    if (restricted && !restriction_(source)) continue;
    const PixelContext px{image + 3 * c, source, work + c, mask + c, row, c};
    op_->brush(source, colour, px);
    blender.blendDab(px, colour.pixel.data());
  }
}

void PrepassedStep::regionPrepass(int top, int bottom, int right, int left) {
  prepass_.begin(*targets_.document, top, bottom, right, left);
}

void PrepassedStep::regionPrepassEnd() { prepass_.end(*targets_.document); }

void PrepassedStep::walkRow(int row, int left, int right) {
  ImageDocument& d = *targets_.document;
  DabBlender& blender = *targets_.blender;
  ColorRecord& colour = *targets_.actionColour;
  uint8_t* image = d.ImageBitmap.row(row);
  const uint8_t* backup = d.BackupBitmap.row(row);
  uint8_t* work = d.WorkMaskBitmap.row(row);
  uint8_t* mask = d.MaskBitmap.row(row);
  for (int c = left; c < right; ++c) {
    if (work[c] == 0 || mask[c] >= work[c]) continue;
    const uint8_t* scratch = prepass_.scratchPixel(row, c);
    // Pixels outside the prepassed region, or any pixel when there is no scratch image, are left
    // alone.
    if (scratch == nullptr) continue;
    // The shared action colour is overwritten for each pixel before it is blended.
    for (int k = 0; k < 3; ++k) colour.pixel[k] = scratch[k];
    blender.blendDab(PixelContext{image + 3 * c, backup + 3 * c, work + c, mask + c, row, c},
                     colour.pixel.data());
  }
}

// --- whole-image passes -----------------------------------------------------------------

void PixelOp::inPlaceRow(ImageDocument& d, int r, RestrictionTest* restriction) {
  uint8_t* image = d.ImageBitmap.row(r);
  const uint8_t* backup = d.BackupBitmap.row(r);
  uint8_t* work = d.WorkMaskBitmap.row(r);
  uint8_t* mask = d.MaskBitmap.row(r);
  for (int c = 0; c < d.Width; ++c) {
    uint8_t* pixel = image + 3 * c;
    // Unlike the stroke steps, this restriction tests the Image pixel being changed.
    if (restriction && !(*restriction)(pixel)) continue;
    inPlace(pixel, PixelContext{pixel, backup + 3 * c, work + c, mask + c, r, c});
  }
}

bool passRows(int rows, int width, bool split, const ProgressFn& progress,
              const std::function<void(int, int)>& body) {
  // A band is about a million pixels: enough to keep the threads busy, short
  // enough that Esc is felt at once.
  constexpr int64_t BandPixels = int64_t{1} << 20;
  // With the split, a band is about a million pixels: a width of 2048 gives 512 rows, and the
  // result is held between 1 and rows. Without the split, each band is one row.
  const int band = split ? static_cast<int>(std::clamp<int64_t>(BandPixels / std::max(width, 1), 1, rows)) : 1;
  bool stopped = false;
  for (int r0 = 0; r0 < rows && !stopped; r0 += band) {
    const int r1 = std::min(rows, r0 + band);
    int end = r1;
    // Progress is asked for each row of the band before any of it runs; a stop at row r processes
    // only rows r0 to r - 1.
    for (int r = r0; r < r1; ++r)
      if (progress && progress(r, rows)) {
        end = r;
        stopped = true;
        break;
      }
    if (end <= r0) break;
    if (split)
      ipl::detail::forRows(end - r0, width, [&](int a, int b) { body(r0 + a, r0 + b); });
    else
      body(r0, end);
  }
  // The final 100 of 100 is reported even after a stop; the return value is false when stopped.
  if (progress) progress(100, 100);
  return !stopped;
}

bool WholeImagePixelPass(ImageDocument& d, PixelOp& op, RestrictionTest& restriction,
                         const ProgressFn& progress) {
  const bool restricted = restriction.active();
  // Rows run in parallel only when the op does not depend on order and the restriction draws no
  // random numbers, so any draws keep row order.
  const bool split = op.orderFree() && !restriction.drawsRandom();
  return passRows(d.Height, d.Width, split, progress, [&](int r0, int r1) {
    // Each thread its own copy: a test may keep state between calls.
    RestrictionTest test = restriction;
    for (int r = r0; r < r1; ++r) op.inPlaceRow(d, r, restricted ? &test : nullptr);
  });
}

bool BlendResultIntoImage(ImageDocument& d, int32_t t, const CapturedEffects& effects,
                          RestrictionTest& restriction, Random& random, const ProgressFn& progress) {
  const int width = d.Width;
  const bool restricted = restriction.active();
  // The result is keep/FixedOne of the fresh value plus t/FixedOne of the old. For example, with t
  // at a quarter of FixedOne, fresh 200, old 100 and no jitter, the result is 150 + 25 = 175, then
  // clamped to the channel's limits.
  const int64_t keep = int64_t{FixedOne} - t;
  const bool split = effects.orderFree() && !restriction.drawsRandom();
  return passRows(d.Height, width, split, progress, [&](int r0, int r1) {
    RestrictionTest test = restriction;  // each thread its own
    for (int r = r0; r < r1; ++r) {
      uint8_t* old = d.ImageBitmap.row(r);
      const uint8_t* fresh = d.BackupBitmap.row(r);
      for (int c = 0; c < width; ++c) {
        uint8_t* o = old + 3 * c;
        if (restricted && !test(o)) continue;
        // One jitter value per pixel is shared by its three channels; a disabled channel keeps its
        // old value.
        const int j = jitterValue(random, effects.jitter);
        for (int k = 0; k < 3; ++k) {
          if (!effects.enabled[k]) continue;
          const int v = flipRandomBit(fresh[3 * c + k], effects.bitNoise, random);
          const int64_t mixed = (keep * (j + v) + int64_t{t} * o[k]) >> FixedShift;
          o[k] = static_cast<uint8_t>(effects.limits.clamp(static_cast<int>(mixed), k));
        }
      }
    }
  });
}

bool FilterInBands(ipl::Image& dst, const ipl::Image& src, const LayerFilter& filter) {
  // Only the overlap of the two images is filtered.
  const int rows = std::min(dst.height, src.height), width = std::min(dst.width, src.width);
  if (rows < 1 || width < 1) return true;
  // A few bands per thread: fewer repeated neighbour rows than small chunks.
  const int threads = std::max(1, cv::getNumThreads());
  // Bands are at least 16 rows, otherwise about four per thread; 1000 rows on 8 threads gives
  // (1000 + 31) / 32 = 32 rows.
  const int band = std::max(16, (rows + 4 * threads - 1) / (4 * threads));
  std::atomic<bool> ok{true};
  ipl::detail::forRows(rows, width, [&](int r0, int r1) {
    ipl::Image out = dst.withRoi(0, 0, r0, width, r1 - r0);
    const ipl::Image in = src.withRoi(0, 0, r0, width, r1 - r0);
    // A band whose filter fails is copied from the source unchanged and turns the result false;
    // the other bands are still filtered.
    if (filter(out, in) == ipl::Status::Ok) return;
    ipl::copy(out, in);
    ok = false;
  }, band);
  return ok;
}

void MixTransparency(ImageDocument& d, int32_t t) {
  // t is turned into an alpha from 0 to 255: half of FixedOne gives 127. A zero alpha leaves the
  // image untouched, and anything above 255 is capped.
  const int a = static_cast<int>((int64_t{t} * 255) >> FixedShift);
  if (a <= 0) return;
  const int a1 = a > 255 ? 255 : a;
  ipl::detail::forRows(d.Height, d.Width, [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      uint8_t* image = d.ImageBitmap.row(r);
      const uint8_t* backup = d.BackupBitmap.row(r);
      for (int i = 0; i < 3 * d.Width; ++i)
        image[i] = static_cast<uint8_t>((image[i] * (255 - a1) + backup[i] * a1) / 255);
    }
  });
}

}  // namespace q24
