/*
 * Makes, deletes and inverts a document's contour plane, and declares the contour dialog's three
 * settings. It also formats the contour's status text and fits its preview box. The contour plane
 * and its IPL header are created and reset together.
 */
#include "select/contour.h"

#include <new>

namespace q24 {

// The clip and blur checks default to on; the blur kernel defaults to 3 within 3..15.
const ParamDecl ContourParameters[3] = {
    {.name = "ClipToContour", .control = "ContureClip", .kind = ParamKind::Check,
     .caption = "Use as clipping contour", .max = 1, .defaultValue = 1,
     .field = Q24_FIELD(ContourSettings, clipToContour)},
    {.name = "BlurBeforeAction", .control = "ContureBlur", .kind = ParamKind::Check,
     .caption = "Blur before action", .max = 1, .defaultValue = 1,
     .field = Q24_FIELD(ContourSettings, blurBeforeAction)},
    {.name = "ContourBlurKernel", .control = "BlurKernel", .kind = ParamKind::Spin,
     .caption = "Blur kernel", .min = 3, .max = 15, .defaultValue = 3,
     .field = Q24_FIELD(ContourSettings, blurKernel)},
};

bool CreateContour(ImageDocument& d) {
  // The old contour is deleted first, so any failure below leaves the document with none.
  DeleteContour(d);
  if (!d.hasImage()) return false;
  try {
    d.ContourBitmap.emplace(d.Width, d.Height);
  } catch (const std::bad_alloc&) {
    d.ContourBitmap.reset();
    return false;
  }
  Plane8& contour = *d.ContourBitmap;
  for (int r = 0; r < d.Height; ++r) {
    const uint8_t* image = d.ImageBitmap.row(r);
    uint8_t* out = contour.row(r);
    // Byte 0 of each three-byte Image pixel becomes the contour byte.
    for (int c = 0; c < d.Width; ++c) out[c] = image[3 * c];
  }
  // The header is built over the new plane; InvertContour requires both the plane and this header.
  d.Contour = ipl::header(contour);
  return true;
}

void DeleteContour(ImageDocument& d) {
  d.Contour.reset();
  d.ContourBitmap.reset();
}

void InvertContour(ImageDocument& d) {
  if (!hasContour(d) || !d.Contour) return;
  ipl::xorS(*d.Contour, *d.Contour, 255);
}

QString contourStatus(const ImageDocument& d, const ContourSettings& settings) {
  if (!hasContour(d)) return QStringLiteral("Contour: OFF");
  return settings.clipToContour ? QStringLiteral("Contour: CLIP") : QStringLiteral("Contour: ON");
}

QRect contourPreviewRect(int width, int height) {
  if (width < 1 || height < 1) return {};
  const int64_t n = ContourPreviewSize;
  // Uses 64-bit arithmetic for the product. For example, 300 x 100 gives 150 x (150 * 100 / 300) =
  // 150 x 50.
  if (height < width) return {0, 0, ContourPreviewSize, static_cast<int>(n * height / width)};
  // A square or tall contour fills the height; 100 x 300 gives 50 x 150, and 200 x 200 gives 150 x
  // 150.
  return {0, 0, static_cast<int>(n * width / height), ContourPreviewSize};
}

}  // namespace q24
