/*
 * Models the contour dialog without widgets, delegating its buttons to the hosted edge-detector
 * panel. Closing stores the settings in the workspace, closes the panel and updates status panel
 * 3.
 */
#include "select/contour_form.h"

#include "app/workspace.h"

namespace q24 {

// The settings are copied from the workspace here and written back only when the dialog closes.
ContourForm::ContourForm(Workspace& ws) : values(ws.contourSettings), ws_(ws), edges_(ws, true) {}

const Plane8* ContourForm::contour() const {
  const ImageDocument* d = ws_.CurrentDocument();
  return d && d->hasImage() && hasContour(*d) ? &*d->ContourBitmap : nullptr;
}

QString ContourForm::boxCaption() const {
  return contour() ? QStringLiteral("Current contour") : QStringLiteral("Contour empty");
}

QRect ContourForm::previewRect() const {
  const Plane8* c = contour();
  return c ? contourPreviewRect(c->width(), c->height()) : QRect();
}

void ContourForm::close(DialogEnd end) {
  // Later calls are ignored, so the settings are stored and the panel is closed only once.
  if (closed_) return;
  closed_ = true;
  ws_.contourSettings = values;
  edges_.close(end);
  if (const ImageDocument* d = ws_.CurrentDocument(); d && d->hasImage())
    ws_.setStatus(3, contourStatus(*d, values));
}

}  // namespace q24
