#pragma once
// Background tiles and colour textures: pictures read from the tiles and
// textures folders and turned into the planes the painting engine repeats
// over the canvas.

#include <QImage>
#include <QString>

#include "base/plane.h"

namespace q24 {

// Decodes a picture file; a null image when it cannot be read. The one place
// that knows how tile and texture files are decoded.
QImage loadPictureFile(const QString& path);

// An 8-bit grey tile of the picture's size: each colour becomes the grey
// level nearest to it, round((red + green + blue) / 3). Rows bottom first.
// An empty plane for a null picture or when memory runs out.
Plane8 tileFromPicture(const QImage& picture);
// A 24-bit texture of the picture's size, bytes blue, green, red, rows bottom
// first. An empty plane for a null picture or when memory runs out.
Plane24 textureFromPicture(const QImage& picture);

}  // namespace q24
