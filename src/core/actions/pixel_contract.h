#pragma once
// The pixel contract every action shares: the bound per-pixel operation in
// its brush and in-place forms, the two standard steps of the stroke walk
// (direct, and prepassed from a scratch image that a neighbourhood filter
// fills over each walk rectangle), the whole-image pass, and the blend of a
// filtered picture back into the old one with the channel effects.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/color_record.h"
#include "base/random.h"
#include "document/document.h"
#include "paint/blend.h"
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
};

// A blend mode as the pixelOp, its operand the colour given at binding.
class BlendModeOp final : public PixelOp {
 public:
  BlendModeOp(const BlendMode& mode, const ColorRecord& colour, const CapturedEffects& effects,
              Random& random)
      : mode_(mode), colour_(colour), effects_(effects), random_(random) {}
  void brush(const uint8_t* source, ColorRecord& colour, const PixelContext&) override {
    mode_.brush(source, colour);
  }
  void inPlace(uint8_t* pixel, const PixelContext&) override {
    mode_.inPlace(pixel, colour_, effects_, random_);
  }

 private:
  BlendMode mode_;
  ColorRecord colour_;
  CapturedEffects effects_;
  Random& random_;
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

// pixelOp in place over every pixel of Image in memory order that passes the
// restriction (tested only when the restriction is active). Neighbourhood
// reads come from Backup, which still holds the old picture. False when
// stopped.
bool WholeImagePixelPass(ImageDocument& d, PixelOp& op, RestrictionTest& restriction,
                         const ProgressFn& progress);

// Image holds the old picture and Backup the new one: each pixel that passes
// the restriction for its old value takes, per enabled channel,
// clamp(((one - t) * (j + flip(new)) + t * old) >> 22). False when stopped.
bool BlendResultIntoImage(ImageDocument& d, int32_t t, const CapturedEffects& effects,
                          RestrictionTest& restriction, Random& random, const ProgressFn& progress);

// Image := (Image * (255 - a) + Backup * a) / 255 per channel, a = t * 255 >> 22;
// nothing when a is 0.
void MixTransparency(ImageDocument& d, int32_t t);

}  // namespace q24
