/*
 * Draws a drop shadow behind the shape just painted. The mask's coverage inside the changed box is
 * scaled by the capacity and can be blurred, then used to tint a solid colour onto the picture at
 * the shadow offset. The picture's pixels, saved before the shadow, are then composited back with
 * the mask's coverage as their weight. An empty rectangle is returned when the type is off, the
 * planes differ in size, the clipped box is empty or a buffer cannot be allocated.
 */
#include "paint/shadow.h"

#include <algorithm>

#include "platform/ipl/ipl.h"

namespace q24 {

PlaneRect ShadowPass(Plane24& image, Plane8& mask, const PlaneRect& changedBox,
                     const ShadowSettings& s) {
  if (s.type != 1 && s.type != 2) return {};
  if (image.empty() || image.width() != mask.width() || image.height() != mask.height()) return {};
  PlaneRect box = changedBox;
  const int K = std::max(s.kernel, 1);
  // The blur spreads coverage up to K pixels, so the box grows by K on each side before it is
  // clipped to the image.
  if (s.blur) box = {box.top - K, box.bottom + K, box.left - K, box.right + K};
  box = {std::max(box.top, 0), std::min(box.bottom, image.height()), std::max(box.left, 0),
         std::min(box.right, image.width())};
  const int w = box.width(), h = box.height();
  if (w < 1 || h < 1) return {};

  ipl::Image picture = ipl::header(image);
  ipl::Image coverage = ipl::header(mask);
  ipl::OwnedImage colour = ipl::allocateImage(3, ipl::Depth::U8, w, h);
  ipl::OwnedImage alpha = ipl::allocateImage(1, ipl::Depth::U8, w, h);
  ipl::OwnedImage inverse = ipl::allocateImage(1, ipl::Depth::U8, w, h);
  ipl::OwnedImage shape = ipl::allocateImage(3, ipl::Depth::U8, w, h);
  if (!colour.valid() || !alpha.valid() || !inverse.valid() || !shape.valid()) return {};

  ipl::setColor(*colour, s.color.blue(), s.color.green(), s.color.red());
  ipl::copy(*alpha, coverage.withRoi(0, box.left, box.top, w, h));
  // Capacity as a 0..255 factor: 60 gives 60 * 255 * 0.01 = 153.
  const int v = static_cast<int>(std::clamp(s.capacity, 0, 100) * 255 * 0.01);
  ipl::multiplySScale(*alpha, *alpha, v);
  if (s.blur) ipl::blur(*alpha, *alpha, K, K, (K - 1) / 2, (K - 1) / 2);
  // XOR with 255 turns each byte into 255 minus itself, which is the weight the composite gives
  // the picture under the shadow.
  ipl::xorS(*inverse, *alpha, 255);
  // The shape's pixels are saved before the shadow is drawn, because the shadow may fall over
  // them.
  ipl::copy(*shape, picture.withRoi(0, box.left, box.top, w, h));

  // The shadow box: moved right by X and down the picture by Y, which is Y
  // plane rows toward row 0; a corner beyond the picture's first row or
  // column starts the sources later.
  int x = box.left + s.xOffset, y = box.top - s.yOffset, sx = 0, sy = 0;
  if (x < 0) {
    sx = -x;
    x = 0;
  }
  if (y < 0) {
    sy = -y;
    y = 0;
  }
  // Example: box.left 10 with xOffset -15 gives x = -5, so sx = 5 and the sources start five
  // columns in. The width is also cut at the image's right edge.
  const int sw = std::min(w - sx, image.width() - x), sh = std::min(h - sy, image.height() - y);
  PlaneRect changed = box;
  if (sw > 0 && sh > 0) {
    ipl::Image target = picture.withRoi(0, x, y, sw, sh);
    ipl::Image a = alpha->withRoi(0, sx, sy, sw, sh);
    ipl::Image b = inverse->withRoi(0, sx, sy, sw, sh);
    ipl::alphaComposite(target, colour->withRoi(0, sx, sy, sw, sh), target,
                        ipl::CompositeType::Plus, &a, &b);
    // The returned box covers both the shape box and the shadow.
    changed = {std::min(changed.top, y), std::max(changed.bottom, y + sh),
               std::min(changed.left, x), std::max(changed.right, x + sw)};
  }

  // The shape back over its shadow, weighted by its own coverage.
  ipl::Image onto = picture.withRoi(0, box.left, box.top, w, h);
  ipl::Image shapeAlpha = coverage.withRoi(0, box.left, box.top, w, h);
  // inverse is reused, now as 255 minus the shape's own coverage.
  ipl::xorS(*inverse, shapeAlpha, 255);
  ipl::alphaComposite(onto, *shape, onto,
                      s.type == 1 ? ipl::CompositeType::Plus : ipl::CompositeType::Over,
                      &shapeAlpha, &inverse.get());
  return changed;
}

}  // namespace q24
