#pragma once
// The per-pixel contract between the stroke walk and the current action:
// prepareAction binds a PixelStep once per stroke; the walk hands it one row
// span at a time and the step runs for every pixel of the span whose
// WorkMask byte is not 0.

#include <functional>
#include <memory>

#include "base/color_record.h"
#include "base/random.h"
#include "document/document.h"
#include "paint/blend.h"
#include "paint/blend_modes.h"
#include "paint/restrictions.h"

namespace q24 {

// Called once per row with (row, rows) and with (100, 100) at the end; true
// stops the pass.
using ProgressFn = std::function<bool(int, int)>;

// What the walks of one stroke work on; rebound at every press.
struct StrokeTargets {
  ImageDocument* document = nullptr;
  DabBlender* blender = nullptr;
  ColorRecord* actionColour = nullptr;  // dabs vary it; the step reads it per pixel
  Random* random = nullptr;
};

class PixelStep {
 public:
  virtual ~PixelStep() = default;
  // At the press, before the first walk; the place to choose the row
  // routine for this stroke.
  virtual void bind(const StrokeTargets& targets) { targets_ = targets; }
  // Around every walk (the neighbourhood actions filter the rectangle here).
  virtual void regionPrepass(int top, int bottom, int right, int left) {}
  virtual void regionPrepassEnd() {}
  // Plane row `row`, columns [left, right), already within the planes.
  virtual void walkRow(int row, int left, int right) = 0;
  // True when the rows of one walk may run in any order, several at once on
  // other threads, with the same result: the step draws no random numbers
  // and writes nothing shared but the pixels of its own row. Asked after
  // bind.
  virtual bool rowsIndependent() const { return false; }

 protected:
  StrokeTargets targets_;
};

// The direct standard step with the Draw action's plain colour: where the
// new coverage exceeds the Mask byte and the restriction passes for the
// Backup pixel, the blend mode (unless "Normal") makes the colour from the
// Backup pixel and actionColour, and blendDab paints it.
class PlainColourStep : public PixelStep {
 public:
  PlainColourStep(const RestrictionTest& restriction, const BlendMode& mode);
  void bind(const StrokeTargets& targets) override;
  void walkRow(int row, int left, int right) override { row_(*this, row, left, right); }
  bool rowsIndependent() const override { return independent_; }

 private:
  template <bool Restricted, bool WithMode, bool Plain>
  static void rowOf(PlainColourStep& s, int row, int left, int right);
  using Row = void (*)(PlainColourStep&, int, int, int);
  RestrictionTest restriction_;
  BlendMode mode_;
  Row row_ = nullptr;
  bool independent_ = false;
};

}  // namespace q24
