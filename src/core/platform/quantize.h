#pragma once
// Colour quantisation through libimagequant, shared by the GIF writer and
// "Decrease colors number".

#include <cstdint>
#include <vector>

#include "base/plane.h"

namespace q24 {

// At most `maxColors` (2..256) colours chosen for the picture, and every
// pixel remapped to one of them with the dithering level (0 none, so the
// result is reproducible, 1 full): the palette as blue-green-red triples and
// one index per pixel, picture rows top first. False when the library fails
// or runs out of memory.
bool quantizePicture(const Plane24& picture, int maxColors, float dithering, std::vector<uint8_t>& bgrPalette,
                     std::vector<uint8_t>& indexes);

}  // namespace q24
