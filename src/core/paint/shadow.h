#pragma once
// The drop shadow added after every stroke and every apply command.

#include "base/plane.h"
#include "paint/effects_settings.h"
#include "paint/rasterizer.h"

namespace q24 {

// Over `image`, for the stroke whose coverage is `mask` inside `changedBox`
// (plane rows and columns): the shadow colour weighted by the coverage
// (scaled by the shadow capacity, blurred when asked) is laid down at the
// box moved by the offsets (x to the right, y downward in the picture), then
// the painted shape is put back over it by its coverage: "plus" for a drop
// shadow, "over" (which darkens the shape's soft rim) for type 2. Returns
// the plane rectangle it changed; empty for type 0, an empty box or planes
// of different sizes.
PlaneRect ShadowPass(Plane24& image, Plane8& mask, const PlaneRect& changedBox,
                     const ShadowSettings& shadow);

}  // namespace q24
