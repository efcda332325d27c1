/*
 * Runs the current action through the contour or the mask for the workspace, and fills the mask
 * from the tile or from brightness for a whole-picture pass. ApplyThroughArea takes the undo step,
 * prepares the action, runs one area pass, then the shadow pass and the commit. throughWholeMask
 * widens the changed box and replaces Mask around that call, then puts both back.
 */
#include "select/contour_mask.h"

#include <new>
#include <optional>

#include "app/workspace.h"
#include "paint/shadow.h"
#include "select/area_apply.h"

namespace q24 {

// The downcast requires this object to be the ContourMaskHost base of a Workspace.
Workspace& ContourMaskHost::ws() { return static_cast<Workspace&>(*this); }

void ContourMaskHost::resetSelectionSettings() {
  contourSettings = ContourSettings{};
  edgeSettings = EdgeSettings{};
  graySettings = GraySettings{};
}

std::vector<DialogValues> ContourMaskHost::dialogValues() {
  auto plain = [](ParamBlock block) {
    // Contour and edge values go straight into their blocks; grey-scale values pass through
    // setGrayValue.
    return DialogValues{block, [block](const ParamDecl& p, double v) { block.setValue(p, v); }};
  };
  return {plain({ContourParameters, &contourSettings}), plain({EdgeParameters, &edgeSettings}),
          {{GrayParameters, &graySettings},
           [this](const ParamDecl& p, double v) { setGrayValue(graySettings, p, v); }}};
}

void ContourMaskHost::ApplyThroughArea(int tag) {
  Workspace& w = ws();
  if (!w.ApplyAllowed || !w.hasImage() || !w.currentModule()) return;
  ImageDocument& d = *w.CurrentDocument();
  PaintEngine& engine = w.paintEngine();
  // An unfinished stroke is finished first, so it is not mixed into this undo step.
  if (engine.active()) engine.finish();
  w.PushUndo();
  engine.StartNewStroke = false;
  // When prepareAction fails, no pass runs, but the shadow pass, commit and refresh below still
  // happen.
  if (w.prepareAction(d, 0, 0)) {
    const StrokeSettings settings = w.strokeSettings();
    if (tag == 16)
      ApplyThroughContour(d, engine, settings, contourSettings,
                          [&w](int row, int rows) { return w.ReportProgress(row, rows); });
    else
      ApplyThroughMask(d, engine, settings);
  }
  ShadowPass(d.ImageBitmap, d.MaskBitmap, {d.ChangedTop, d.ChangedBottom, d.ChangedLeft, d.ChangedRight},
             w.shadow);
  w.CommitImage();
  w.RefreshView();
}

// If the Mask copy fails, a status message is shown and the document is left unchanged.
void ContourMaskHost::throughWholeMask(int tag, const std::function<void(Plane8&)>& fill) {
  Workspace& w = ws();
  ImageDocument& d = *w.CurrentDocument();
  std::optional<Plane8> mask;
  try {
    mask = d.MaskBitmap.clone();
  } catch (const std::bad_alloc&) {
    w.setStatus(0, QStringLiteral("Not enough memory to keep the mask"));
    return;
  }
  const PlaneRect box{d.ChangedTop, d.ChangedBottom, d.ChangedLeft, d.ChangedRight};
  // The changed box is widened to the whole picture for the pass. The box saved above is restored
  // afterwards, even when ApplyThroughArea returned early.
  d.ChangedTop = 0;
  d.ChangedBottom = d.Height;
  d.ChangedLeft = 0;
  d.ChangedRight = d.Width;
  d.masksTouched();
  fill(d.MaskBitmap);
  ApplyThroughArea(tag);
  d.ChangedTop = box.top;
  d.ChangedBottom = box.bottom;
  d.ChangedLeft = box.left;
  d.ChangedRight = box.right;
  d.MaskBitmap.copyFrom(*mask);
}

void ContourMaskHost::MaskWithTile() {
  Workspace& w = ws();
  if (!w.ApplyAllowed || !w.hasImage() || w.BackgroundTile.empty()) return;
  // Any tag other than 16 takes the mask pass, so a full 255 mask is walked with each weight
  // capped by the tile.
  throughWholeMask(101, [](Plane8& mask) { mask.fill(255); });
}

void ContourMaskHost::AutoMask() {
  Workspace& w = ws();
  if (!w.ApplyAllowed || !w.hasImage()) return;
  if (!w.port().openDialog(Dialog::AutoMask)) return;
  // The image is checked again after the dialog before the document is used.
  if (!w.hasImage()) return;
  ImageDocument& d = *w.CurrentDocument();
  throughWholeMask(102, [&](Plane8& mask) {
    // Converts the picture to grey in place and copies byte 0 into the mask. RestoreImage then
    // puts the picture back before the action runs.
    GrayScalePicture(d.ImageBitmap, graySettings);
    for (int r = 0; r < d.Height; ++r) {
      const uint8_t* grey = d.ImageBitmap.row(r);
      uint8_t* m = mask.row(r);
      for (int c = 0; c < d.Width; ++c) m[c] = grey[3 * c];
    }
    w.RestoreImage();
  });
}

}  // namespace q24
