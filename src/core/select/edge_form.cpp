/*
 * The edge dialog without widgets. The constructor copies the workspace's remembered settings into
 * `values`, the controls write into them through the parameter block, and click routes the four
 * buttons. apply runs the detector from BackupBitmap into ImageBitmap, so each Apply starts again
 * from the picture as it was before the dialog; when hosted, it also turns the map into the
 * document's contour. close runs once: it writes the settings back, then either commits the
 * preview as an undo step or restores the picture.
 */
#include "select/edge_form.h"

#include <cstring>

#include "app/workspace.h"
#include "paint/channel_effects.h"
#include "select/contour.h"

namespace q24 {

namespace {

const ParamDecl Buttons[] = {
    {.name = "Apply", .control = "OK_btn", .kind = ParamKind::Button, .caption = "Apply"},
    {.name = "Accept", .control = "Accept_btn", .kind = ParamKind::Button, .caption = "Accept"},
    {.name = "Discard", .control = "Cancel_btn", .kind = ParamKind::Button, .caption = "Discard"},
    {.name = "Default", .control = "Thresh_btn", .kind = ParamKind::Button, .caption = "Default value"},
};

bool is(const ParamDecl& button, const char* name) { return std::strcmp(button.name, name) == 0; }

}  // namespace

EdgeDetectorForm::EdgeDetectorForm(Workspace& ws, bool hosted)
    : values(ws.edgeSettings), ws_(ws), hosted_(hosted) {}

void EdgeDetectorForm::setValue(const ParamDecl& p, double value) { parameters().setValue(p, value); }

int EdgeDetectorForm::page() const {
  switch (values.detector) {
    case EdgeShenCastan:
    case EdgeCotourDifference:
    case EdgeLaplaceMedian:
    case EdgeHiPassBlur:
      return values.detector;
    default:
      return -1;
  }
}

void EdgeDetectorForm::apply() {
  ImageDocument* d = ws_.CurrentDocument();
  if (!d || !d->hasImage()) return;
  // The channel limits are read again on every Apply, so each run uses the channel restrictions in
  // force at that moment.
  const ChannelLimits limits = captureEffects(ws_.channels, ws_.channelColors, ws_.restrictions).limits;
  if (!DetectEdges(d->ImageBitmap, d->BackupBitmap, values, limits)) {
    // A failed DetectEdges may leave the picture partly written, so the picture is put back before
    // the message is shown.
    ws_.RestoreImage();
    ws_.RefreshView();
    ws_.setStatus(0, QStringLiteral("Edge detectors: not enough memory for this picture"));
    return;
  }
  ws_.RefreshView();
  applied_ = true;
  if (hosted_) {
    CreateContour(*d);
    if (contourChanged) contourChanged();
  }
}

void EdgeDetectorForm::defaultThreshold() { values.threshold = defaultEdgeThreshold(values); }

std::span<const ParamDecl> EdgeDetectorForm::buttonTable() { return Buttons; }

DialogEnd EdgeDetectorForm::click(const ParamDecl& button) {
  if (is(button, "Apply")) {
    apply();
    return DialogEnd::Open;
  }
  if (is(button, "Default")) {
    defaultThreshold();
    return DialogEnd::Open;
  }
  if (is(button, "Accept")) return DialogEnd::Accepted;
  // Discard and any other button end up here; when hosted, the contour made by earlier Applies is
  // deleted.
  if (hosted_)
    if (ImageDocument* d = ws_.CurrentDocument(); d && d->hasImage()) {
      DeleteContour(*d);
      if (contourChanged) contourChanged();
    }
  return DialogEnd::Discarded;
}

void EdgeDetectorForm::close(DialogEnd end) {
  // closed_ makes a second close do nothing, so the commit or restore below cannot run twice.
  if (closed_) return;
  closed_ = true;
  ws_.edgeSettings = values;
  // Without an Apply the picture was never changed, so there is nothing to commit or restore.
  if (!applied_ || !ws_.hasImage()) return;
  // A hosted form always restores the picture, because its result lives only in the contour.
  if (!hosted_ && end == DialogEnd::Accepted) {
    // The snapshot is Backup, the picture from before the dialog.
    ws_.PushUndo();
    ws_.CommitImage();
  } else {
    ws_.RestoreImage();
  }
  ws_.RefreshView();
}

}  // namespace q24
