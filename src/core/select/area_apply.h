#pragma once
// The two area passes of the current action: through the contour and
// through the mask. Each runs the step that prepareAction bound with the
// plane's bytes as weights, through the paint engine's area walk, so the
// brush's capacity, invert, chalk and bump change the result exactly as
// they change a stroke. Both leave Mask as they found it; WorkMask keeps
// the weights they walked.

#include "paint/stroke_engine.h"
#include "select/contour.h"

namespace q24 {

// Every pixel of the picture weighted by the contour, blurred first with a
// k x k box (k = blurKernel, anchor at (k - 1) >> 1) when blurBeforeAction;
// the background tile does not cap the weights. Progress and Esc per row;
// after an Esc the rows done stay. Nothing without a contour. False when
// stopped or when memory for the copy of Mask ran out (then nothing changed).
bool ApplyThroughContour(ImageDocument& d, PaintEngine& engine, const StrokeSettings& settings,
                         const ContourSettings& contour, const ProgressFn& progress);

// The changed box weighted by Mask, each weight capped by the background
// tile of the settings, no progress. False when memory for the copy of
// Mask ran out (then nothing changed).
bool ApplyThroughMask(ImageDocument& d, PaintEngine& engine, const StrokeSettings& settings);

}  // namespace q24
