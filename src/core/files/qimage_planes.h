#pragma once
// Pictures between our planes and QImage, the form the clipboard takes.

#include <QImage>

#include "base/plane.h"

namespace q24 {

// A copy of the picture; a null image when memory runs out.
QImage imageOfPlane(const Plane24& picture);
// The image as a 24-bit picture, alpha dropped. False (out untouched) for a
// null image or one above 2^28 pixels, or when memory runs out.
bool planeOfImage(const QImage& image, Plane24& out);

}  // namespace q24
