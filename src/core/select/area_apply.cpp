/*
 * Applies the current action with WorkMask as per-pixel weights, walking the paint engine over an
 * area. Mask is copied first and zeroed for the walk, so a failed copy changes nothing; the copy
 * is written back afterwards.
 */
#include "select/area_apply.h"

#include <algorithm>
#include <new>
#include <optional>

namespace q24 {

namespace {

// A copy of Mask, or nothing when memory runs out.
std::optional<Plane8> copyOfMask(const ImageDocument& d) {
  try {
    return d.MaskBitmap.clone();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

bool ApplyThroughContour(ImageDocument& d, PaintEngine& engine, const StrokeSettings& settings,
                         const ContourSettings& contour, const ProgressFn& progress) {
  // A contour whose size differs from the picture counts as no contour: true is returned and
  // nothing changes.
  if (!d.hasImage() || !hasContour(d) || d.ContourBitmap->width() != d.Width ||
      d.ContourBitmap->height() != d.Height)
    return true;
  // The copy is taken before any plane is touched, so running out of memory leaves the document as
  // it was.
  std::optional<Plane8> mask = copyOfMask(d);
  if (!mask) return false;
  d.masksTouched();
  d.MaskBitmap.fill(0);
  d.WorkMaskBitmap.copyFrom(*d.ContourBitmap);
  if (contour.blurBeforeAction) {
    // For example, blurKernel 7 gives a 7 x 7 box anchored at 3, 3; a value of 20 is clamped to
    // 15.
    const int k = std::clamp(contour.blurKernel, 3, 15);
    ipl::blur(d.WorkMask, d.WorkMask, k, k, (k - 1) >> 1, (k - 1) >> 1);
  }
  AreaWalk walk;
  walk.rect = {0, d.Height, 0, d.Width};
  walk.progress = progress;
  const bool done = engine.areaWalk(d, settings, walk);
  // Progress reaches 100 of 100 even after an Esc.
  if (progress) progress(100, 100);
  d.MaskBitmap.copyFrom(*mask);
  return done;
}

bool ApplyThroughMask(ImageDocument& d, PaintEngine& engine, const StrokeSettings& settings) {
  if (!d.hasImage()) return true;
  std::optional<Plane8> mask = copyOfMask(d);
  if (!mask) return false;
  d.masksTouched();
  d.WorkMaskBitmap.copyFrom(d.MaskBitmap);
  d.MaskBitmap.fill(0);
  AreaWalk walk;
  // Only the changed box is walked, in top, bottom, left, right order.
  walk.rect = {d.ChangedTop, d.ChangedBottom, d.ChangedLeft, d.ChangedRight};
  walk.tileCap = true;
  // The walk's result is ignored; this pass reports false only when the Mask copy fails.
  engine.areaWalk(d, settings, walk);
  d.MaskBitmap.copyFrom(*mask);
  return true;
}

}  // namespace q24
