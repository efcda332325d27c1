#pragma once
// The pixel contract every action shares: the bound per-pixel operation in
// its brush and in-place forms, the two standard steps of the stroke walk
// (direct, and prepassed from a scratch image that a neighbourhood filter
// fills over each walk rectangle), the whole-image pass, and the blend of a
// filtered picture back into the old one with the channel effects.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/color_record.h"
#include "base/random.h"
#include "document/document.h"
#include "paint/blend.h"
#include "paint/blend_modes.h"
#include "paint/channel_effects.h"
#include "paint/pixel_step.h"
#include "paint/restrictions.h"
#include "platform/ipl/ipl.h"

namespace q24 {

// The current action's per-pixel operation (pixelOp).
class PixelOp {
 public:
  virtual ~PixelOp() = default;
  // Brush form: the result bytes for `source` replace the pixel bytes of
  // `colour`, each clamped to the channel limits.
  virtual void brush(const uint8_t* source, ColorRecord& colour, const PixelContext& px) = 0;
  // In-place form: each enabled channel's result goes through finishChannel
  // into `pixel`; a disabled channel keeps its byte.
  virtual void inPlace(uint8_t* pixel, const PixelContext& px) = 0;
  // True when the in-place form draws nothing from the random generator, so
  // the rows of a whole-image pass may run in any order, on several threads.
  virtual bool orderFree() const { return false; }
  // The in-place form over one plane row of Image, for the pixels that pass
  // `restriction` (null: every pixel). Runs on several threads at once when
  // orderFree().
  virtual void inPlaceRow(ImageDocument& d, int row, RestrictionTest* restriction);
};

// A pixelOp that computes a pixel from its own three bytes: `kernel(in, out)`
// gives the three result bytes, clamped as its Part says, and draws nothing
// at random. With neutral effects (no jitter or bit noise, every channel
// enabled, open channel limits) and no restriction a whole-image row is the
// kernel alone: `kernel.row(pixels, n)` when the kernel has a row form of
// its own (n pixels in place), else the kernel pixel by pixel.
template <class Kernel>
class PointOp final : public PixelOp {
 public:
  PointOp(const Kernel& kernel, const CapturedEffects& effects, Random& random)
      : kernel_(kernel),
        effects_(effects),
        random_(random),
        neutral_(effects.neutral()) {}
  const Kernel& kernel() const { return kernel_; }
  void brush(const uint8_t* source, ColorRecord& colour, const PixelContext&) override {
    uint8_t out[3];
    kernel_(source, out);
    for (int k = 0; k < 3; ++k) colour.pixel[k] = out[k];
  }
  void inPlace(uint8_t* pixel, const PixelContext&) override {
    const int j = jitterValue(random_, effects_.jitter);
    uint8_t out[3];
    kernel_(pixel, out);
    for (int k = 0; k < 3; ++k)
      if (effects_.enabled[k]) pixel[k] = static_cast<uint8_t>(finishChannel(out[k], j, k, effects_, random_));
  }
  bool orderFree() const override { return effects_.orderFree(); }
  void inPlaceRow(ImageDocument& d, int row, RestrictionTest* restriction) override {
    if (!neutral_ || restriction) {
      PixelOp::inPlaceRow(d, row, restriction);
      return;
    }
    const Kernel kernel = kernel_;
    uint8_t* p = d.ImageBitmap.row(row);
    const int width = d.Width;
    if constexpr (requires { kernel.row(p, width); }) {
      kernel.row(p, width);
      return;
    }
    for (int x = 0; x < width; ++x, p += 3) {
      uint8_t out[3];
      kernel(p, out);
      p[0] = out[0];
      p[1] = out[1];
      p[2] = out[2];
    }
  }

 private:
  Kernel kernel_;
  CapturedEffects effects_;
  Random& random_;
  bool neutral_;
};

// The channels of a pixel's largest and smallest byte: the first strictly
// larger (smaller) one scanning from channel 0, so both are 0 when all three
// bytes are equal.
struct ChannelRanks {
  int max = 0, min = 0;
};
inline ChannelRanks channelRanks(const uint8_t* c) {
  ChannelRanks r;
  for (int i = 1; i < 3; ++i) {
    if (c[i] > c[r.max]) r.max = i;
    if (c[i] < c[r.min]) r.min = i;
  }
  return r;
}

// A point kernel whose channels each go through a table of their own.
struct ChannelTableKernel {
  std::array<std::array<uint8_t, 256>, 3> table{};
  void operator()(const uint8_t* in, uint8_t* out) const {
    out[0] = table[0][in[0]];
    out[1] = table[1][in[1]];
    out[2] = table[2][in[2]];
  }
  void row(uint8_t* p, int n) const;
};

// The table kernel of a per-channel rule: result(value, channel) for every
// byte value, already clamped to 0..255.
template <class Rule>
ChannelTableKernel tableKernel(Rule result) {
  ChannelTableKernel t;
  for (int k = 0; k < 3; ++k)
    for (int v = 0; v < 256; ++v) t.table[k][v] = static_cast<uint8_t>(result(v, k));
  return t;
}

// A blend mode bound to a fixed operand, over a row of pixels in place as
// its in-place form leaves them under neutral effects. The plain byte modes
// (copy, the bitwise ones, saturating ADD and SUB, Higher, Lower) run over a
// repeating operand pattern the compiler vectorises; the other per-channel
// modes become three tables; the rest combine pixel by pixel. Not for
// "Random", whose in-place form draws for every pixel.
class BlendModeRow {
 public:
  BlendModeRow(const BlendMode& mode, const uint8_t* operand);
  void operator()(uint8_t* p, int n) const { row_(*this, p, n); }

  // 48 bytes: sixteen pixels of the operand, a whole number of vectors.
  static constexpr int PatternBytes = 48;

 private:
  using Row = void (*)(const BlendModeRow&, uint8_t*, int);
  template <class Op>
  static void patternRow(const BlendModeRow& self, uint8_t* p, int n);
  static void tableRow(const BlendModeRow& self, uint8_t* p, int n);
  static void combineRow(const BlendModeRow& self, uint8_t* p, int n);

  BlendMode mode_;
  std::array<uint8_t, 3> operand_;
  std::array<uint8_t, PatternBytes> pattern_{};
  ChannelTableKernel table_;
  Row row_;
};

template <class Kernel>
std::unique_ptr<PixelOp> makePointOp(const Kernel& kernel, const CapturedEffects& effects, Random& random) {
  return std::make_unique<PointOp<Kernel>>(kernel, effects, random);
}

// A blend mode as the pixelOp, its operand the colour given at binding.
class BlendModeOp final : public PixelOp {
 public:
  BlendModeOp(const BlendMode& mode, const ColorRecord& colour, const CapturedEffects& effects,
              Random& random)
      : mode_(mode), colour_(colour), effects_(effects), random_(random) {
    if (effects.neutral() && mode.index() != BlendMode::RandomModeIndex) row_.emplace(mode, colour.pixel.data());
  }
  void brush(const uint8_t* source, ColorRecord& colour, const PixelContext&) override {
    mode_.brush(source, colour);
  }
  void inPlace(uint8_t* pixel, const PixelContext&) override {
    mode_.inPlace(pixel, colour_, effects_, random_);
  }
  bool orderFree() const override {
    return effects_.orderFree() && mode_.index() != BlendMode::RandomModeIndex;
  }
  void inPlaceRow(ImageDocument& d, int row, RestrictionTest* restriction) override {
    if (row_ && !restriction)
      (*row_)(d.ImageBitmap.row(row), d.Width);
    else
      PixelOp::inPlaceRow(d, row, restriction);
  }

 private:
  BlendMode mode_;
  ColorRecord colour_;
  CapturedEffects effects_;
  Random& random_;
  std::optional<BlendModeRow> row_;  // set when the effects are neutral
};

// What regionPrepass must do, set by prepareAction.
struct PrepassFlags {
  bool needed = false;
  bool scratch = false;       // a 3-channel scratch image of the rectangle
  bool displacement = false;  // two float maps (x and y source) of the rectangle
};

// The prepass over one walk rectangle: Backup gets the rectangle as its
// region of interest and the action's filter fills the scratch image (and
// the displacement maps) from it. They exist only between begin and end.
class RegionPrepass {
 public:
  using Filter = std::function<void(ipl::Image& backupRegion, ipl::Image* scratch, ipl::Image* xMap,
                                    ipl::Image* yMap)>;
  RegionPrepass() = default;
  RegionPrepass(const PrepassFlags& flags, Filter filter) : flags_(flags), filter_(std::move(filter)) {}

  const PrepassFlags& flags() const { return flags_; }
  // Plane rows top..bottom and columns left..right, both ends exclusive.
  void begin(ImageDocument& d, int top, int bottom, int right, int left);
  void end(ImageDocument& d);
  bool hasScratch() const { return scratch_.valid(); }
  bool hasDisplacement() const { return xMap_.valid() && yMap_.valid(); }
  // The scratch pixel for a plane row and column inside the rectangle;
  // nullptr outside it or without a scratch image.
  const uint8_t* scratchPixel(int row, int column) const;

 private:
  PrepassFlags flags_;
  Filter filter_;
  int top_ = 0, left_ = 0;
  ipl::OwnedImage scratch_, xMap_, yMap_;
};

// The direct standard step: where the new coverage exceeds the Mask byte and
// the restriction passes for the Backup pixel, pixelOp(Backup pixel) writes
// actionColour and blendDab paints it.
class DirectStep : public PixelStep {
 public:
  DirectStep(std::unique_ptr<PixelOp> op, const RestrictionTest& restriction)
      : op_(std::move(op)), restriction_(restriction) {}
  void walkRow(int row, int left, int right) override;

 private:
  std::unique_ptr<PixelOp> op_;
  RestrictionTest restriction_;
};

// The prepassed standard step: actionColour takes the scratch pixel of the
// covered pixel, then blendDab.
class PrepassedStep : public PixelStep {
 public:
  explicit PrepassedStep(RegionPrepass prepass) : prepass_(std::move(prepass)) {}
  void regionPrepass(int top, int bottom, int right, int left) override;
  void regionPrepassEnd() override;
  void walkRow(int row, int left, int right) override;

 private:
  RegionPrepass prepass_;
};

// The rows 0..rows-1 of a whole-image pass, `width` pixels each: progress
// is asked before each row, in order, on the calling thread, and body(r0, r1)
// works the rows it let through. With `split` a band of rows is asked for
// first and then worked on several threads, so a stop at row r still leaves
// exactly rows 0..r-1 done. progress(100, 100) comes last, stopped or not.
// False when stopped.
bool passRows(int rows, int width, bool split, const ProgressFn& progress,
              const std::function<void(int, int)>& body);

// pixelOp in place over every pixel of Image in memory order that passes the
// restriction (tested only when the restriction is active). Neighbourhood
// reads come from Backup, which still holds the old picture. Rows are split
// over threads when neither the pixelOp nor the restriction draws at random.
// False when stopped.
bool WholeImagePixelPass(ImageDocument& d, PixelOp& op, RestrictionTest& restriction,
                         const ProgressFn& progress);

// Image holds the old picture and Backup the new one: each pixel that passes
// the restriction for its old value takes, per enabled channel,
// clamp(((one - t) * (j + flip(new)) + t * old) >> 22). Rows are split over
// threads when nothing draws at random. False when stopped.
bool BlendResultIntoImage(ImageDocument& d, int32_t t, const CapturedEffects& effects,
                          RestrictionTest& restriction, Random& random, const ProgressFn& progress);

// A neighbourhood filter of the imaging layer from src into dst (same size,
// no regions of interest), run over bands of rows on several threads: each
// band is a region of interest, so it reads the real rows around it. A band
// whose call fails takes src's rows unchanged. False when any band failed.
using LayerFilter = std::function<ipl::Status(ipl::Image& dst, const ipl::Image& src)>;
bool FilterInBands(ipl::Image& dst, const ipl::Image& src, const LayerFilter& filter);

// Image := (Image * (255 - a) + Backup * a) / 255 per channel, a = t * 255 >> 22;
// nothing when a is 0.
void MixTransparency(ImageDocument& d, int32_t t);

}  // namespace q24
