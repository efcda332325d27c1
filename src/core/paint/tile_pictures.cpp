/*
 * Decodes picture files and turns them into the grey tiles and blue-green-red textures that the
 * painting engine repeats. Both converters go through prepare, which brings the picture to packed
 * RGB bytes and allocates a plane of the same size. prepare turns a null picture or a failed
 * allocation into an empty result; otherwise the converter fills the plane row by row.
 */
#include "paint/tile_pictures.h"

#include <QImageReader>

#include <new>
#include <stdexcept>

namespace q24 {

QImage loadPictureFile(const QString& path) {
  QImageReader reader(path);
  // With auto-transform off, pixels stay in their stored orientation, whatever orientation
  // metadata the file carries.
  reader.setAutoTransform(false);
  QImage picture = reader.read();
  if (picture.isNull()) return {};
  return picture.convertToFormat(QImage::Format_RGB888);
}

namespace {

// The picture as RGB bytes and a plane of its size; false when either is
// missing.
template <int Channels>
bool prepare(const QImage& picture, QImage& rgb, Plane<Channels>& plane) {
  if (picture.isNull()) return false;
  rgb = picture.format() == QImage::Format_RGB888 ? picture
                                                  : picture.convertToFormat(QImage::Format_RGB888);
  if (rgb.isNull()) return false;
  // Both exceptions the plane constructor may throw become a false return, so callers see an empty
  // plane instead.
  try {
    plane = Plane<Channels>(rgb.width(), rgb.height());
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::invalid_argument&) {
    return false;
  }
  return true;
}

}  // namespace

Plane8 tileFromPicture(const QImage& picture) {
  QImage rgb;
  Plane8 tile;
  if (!prepare(picture, rgb, tile)) return {};
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* s = rgb.constScanLine(y);
    uint8_t* d = tile.pictureRow(y);
    for (int x = 0; x < rgb.width(); ++x, s += 3)
      // The grey (g, g, g) nearest to (r, g, b) is their mean.
      d[x] = static_cast<uint8_t>((s[0] + s[1] + s[2] + 1) / 3);
  }
  return tile;
}

Plane24 textureFromPicture(const QImage& picture) {
  QImage rgb;
  Plane24 texture;
  if (!prepare(picture, rgb, texture)) return {};
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* s = rgb.constScanLine(y);
    uint8_t* d = texture.pictureRow(y);
    for (int x = 0; x < rgb.width(); ++x, s += 3, d += 3) {
      // The bytes are reordered from red, green, blue to blue, green, red.
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
  return texture;
}

}  // namespace q24
