#include "document/document_planes.h"

#include <new>

namespace q24 {

bool buildDocumentPlanes(ImageDocument& d, Plane24&& picture) {
  // Everything is made before the document lets go of its planes.
  Plane24 backup;
  Plane8 mask, workMask;
  try {
    backup = picture.clone();
    mask = Plane8(picture.width(), picture.height());
    workMask = Plane8(picture.width(), picture.height());
  } catch (const std::bad_alloc&) {
    return false;
  }
  d.ImageBitmap = std::move(picture);
  d.BackupBitmap = std::move(backup);
  d.MaskBitmap = std::move(mask);
  d.WorkMaskBitmap = std::move(workMask);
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
