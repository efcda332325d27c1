#include "document/document_planes.h"

#include <new>

namespace q24 {

bool buildDocumentPlanes(ImageDocument& d, Plane24&& picture) {
  try {
    d.ImageBitmap = std::move(picture);
    d.BackupBitmap = d.ImageBitmap.clone();
    d.MaskBitmap = Plane8(d.ImageBitmap.width(), d.ImageBitmap.height());
    d.WorkMaskBitmap = Plane8(d.ImageBitmap.width(), d.ImageBitmap.height());
  } catch (const std::bad_alloc&) {
    d.ImageBitmap = {};
    d.BackupBitmap = {};
    d.MaskBitmap = {};
    return false;
  }
  d.ContourBitmap.reset();
  d.Contour.reset();
  d.Width = d.ImageBitmap.width();
  d.Height = d.ImageBitmap.height();
  d.Image = ipl::header(d.ImageBitmap);
  d.Backup = ipl::header(d.BackupBitmap);
  d.Mask = ipl::header(d.MaskBitmap);
  d.WorkMask = ipl::header(d.WorkMaskBitmap);
  d.dc[ImageDocument::ImageDc] = mgl::Context(d.ImageBitmap);
  d.dc[ImageDocument::BackupDc] = mgl::Context(d.BackupBitmap);
  d.dc[ImageDocument::MaskDc] = mgl::Context(d.MaskBitmap);
  d.dc[ImageDocument::WorkMaskDc] = mgl::Context(d.WorkMaskBitmap);
  return true;
}

}  // namespace q24
