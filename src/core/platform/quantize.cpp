/*
 * Reduces a 24-bit picture to a palette of at most 256 colours through libimagequant. It copies
 * the picture into an opaque RGBA buffer, then quantises and remaps it. The palette comes back as
 * blue-green-red triples, and there is one index byte per pixel. Library objects are held in
 * unique_ptrs with LiqFree, so every early return releases what was already created.
 */
#include "platform/quantize.h"

#include <libimagequant.h>

#include <memory>
#include <new>


namespace q24 {

namespace {

// One deleter type for all three libimagequant handle types; overloading selects the matching
// destroy call.
struct LiqFree {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
  void operator()(liq_image* i) const { liq_image_destroy(i); }
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

}  // namespace

bool quantizePicture(const Plane24& picture, int maxColors, float dithering, std::vector<uint8_t>& bgrPalette,
                     std::vector<uint8_t>& indexes) {
  const int w = picture.width(), h = picture.height();
  // Returns before any buffer is touched, so bad sizes or a colour count such as 1 or 300 leave
  // both outputs as they were.
  if (w <= 0 || h <= 0 || maxColors < 2 || maxColors > 256) return false;
  std::vector<uint8_t> rgba;
  try {
    // The size_t cast keeps the product from overflowing int. For example, 30000×30000×4 exceeds
    // INT_MAX but fits in size_t.
    rgba.resize(static_cast<size_t>(w) * h * 4);
    indexes.resize(static_cast<size_t>(w) * h);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The quantiser costs far more than this copy: one thread does.
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = picture.pictureRow(y);
    uint8_t* o = rgba.data() + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, in += 3, o += 4) {
      // Source pixels are stored blue, green, red. Bytes 10,20,30 become RGBA 30,20,10,255, and
      // alpha is always opaque.
      o[0] = in[2];
      o[1] = in[1];
      o[2] = in[0];
      o[3] = 255;
    }
  }
  const std::unique_ptr<liq_attr, LiqFree> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), maxColors) != LIQ_OK) return false;
  // rgba is declared before image, so it is destroyed after it and the pixels stay alive while the
  // image uses them.
  const std::unique_ptr<liq_image, LiqFree> image(liq_image_create_rgba(attr.get(), rgba.data(), w, h, 0));
  liq_result* raw = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) return false;
  const std::unique_ptr<liq_result, LiqFree> result(raw);
  liq_set_dithering_level(result.get(), dithering);
  if (liq_write_remapped_image(result.get(), image.get(), indexes.data(), indexes.size()) != LIQ_OK) return false;
  const liq_palette* palette = liq_get_palette(result.get());
  if (!palette || palette->count == 0) return false;
  // Cleared only once everything has succeeded, so a failure leaves the caller's palette
  // untouched.
  bgrPalette.clear();
  for (unsigned i = 0; i < palette->count; ++i) {
    bgrPalette.push_back(palette->entries[i].b);
    bgrPalette.push_back(palette->entries[i].g);
    bgrPalette.push_back(palette->entries[i].r);
  }
  return true;
}

}  // namespace q24
