/*
 * TwoImageChoice holds the state behind the "apply using another image" choice. It is built from
 * the workspace: it lists the other pages that hold a picture, records the current and the chosen
 * picture sizes, and keeps the interpolation kind and the transparency. selectRow keeps the chosen
 * size and the interpolation rule in step. apply checks the row and the document, takes the undo
 * snapshot, writes the chosen picture into the current Backup, and only then stores the
 * transparency back in the workspace.
 */
#include "wholeimage/two_image.h"

#include <QFileInfo>

#include <algorithm>

#include "app/workspace.h"
#include "platform/ipl/ipl.h"

namespace q24 {

namespace {

QString sizeText(int width, int height) { return QStringLiteral("%1 x %2").arg(width).arg(height); }

}  // namespace

TwoImageChoice::TwoImageChoice(const Workspace& ws) : ws_(ws) {
  const int current = ws.CurrentIndex();
  if (const ImageDocument* d = ws.CurrentDocument()) {
    currentWidth_ = d->Width;
    currentHeight_ = d->Height;
  }
  for (const int slot : ws.pages())
    if (slot != current && ws.document(slot).hasImage())
      rows_.push_back({slot, QFileInfo(ws.document(slot).FileName).fileName()});
  // Out-of-range stored values are pulled into 0..100, so 150 becomes 100 and -5 becomes 0.
  transparency_ = std::clamp(ws.TwoImageTransparency, 0, 100);
  // With no other picture this returns at once, leaving row_ at -1.
  selectRow(0);
}

void TwoImageChoice::selectRow(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  row_ = row;
  const ImageDocument& d = ws_.document(rows_[row].slot);
  chosenWidth_ = d.Width;
  chosenHeight_ = d.Height;
  // When the newly chosen picture is narrower or lower than the current one, a super-sampling
  // choice falls back to cubic. With equal sizes interpolation is disabled, so the kind is left
  // alone.
  if (interpolationEnabled() && !superSamplingEnabled() && interpolation_ == SuperSampling)
    interpolation_ = Cubic;
}

QString TwoImageChoice::originalSize() const { return sizeText(currentWidth_, currentHeight_); }

QString TwoImageChoice::chosenSize() const {
  return row_ < 0 ? QString() : sizeText(chosenWidth_, chosenHeight_);
}

bool TwoImageChoice::sizesEqual() const {
  return chosenWidth_ == currentWidth_ && chosenHeight_ == currentHeight_;
}

QString TwoImageChoice::message() const {
  if (row_ < 0) return {};
  return sizesEqual()
             ? QStringLiteral("Images have equale sizes.")
             : QStringLiteral(
                   "Images do not have equal sizes, automatic size adjustement will be performed!");
}

bool TwoImageChoice::superSamplingEnabled() const {
  // Example: chosen 800 x 600 against current 640 x 480 allows it; chosen 800 x 400 does not.
  return interpolationEnabled() && chosenWidth_ >= currentWidth_ && chosenHeight_ >= currentHeight_;
}

bool TwoImageChoice::setInterpolation(int kind) {
  if (kind < 0 || kind >= InterpolationCount || !interpolationEnabled()) return false;
  if (kind == SuperSampling && !superSamplingEnabled()) return false;
  interpolation_ = kind;
  return true;
}

void TwoImageChoice::setTransparency(int percent) { transparency_ = std::clamp(percent, 0, 100); }

QRect TwoImageChoice::previewRect(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const int64_t side = PreviewSize;
  // The product is taken in 64 bits before dividing. Example: 400 x 200 gives 138 x 69 (138 * 200
  // / 400); 200 x 400 takes the branch below and gives 69 x 138.
  if (height < width) return QRect(0, 0, PreviewSize, static_cast<int>(side * height / width));
  return QRect(0, 0, static_cast<int>(side * width / height), PreviewSize);
}

bool TwoImageChoice::apply(Workspace& ws) const {
  if (row_ < 0 || !ws.hasImage()) return false;
  ImageDocument& chosen = ws.document(rows_[row_].slot);
  // The chosen slot is checked again at apply time, since the row was captured when the choice was
  // built.
  if (chosen.IsFree || !chosen.hasImage()) return false;
  // The snapshot is taken only after every check has passed and before Backup is written, so a
  // refused apply leaves no undo step.
  ws.PushUndo();
  ImageDocument& d = *ws.CurrentDocument();
  // Sizes differ: the chosen Backup is scaled to the current document's size with the selected
  // kind. Sizes equal: the bitmap is copied as it is.
  if (interpolationEnabled())
    ipl::resize(d.Backup, chosen.Backup, d.Width, chosen.Width, d.Height, chosen.Height,
                interpolation_);
  else
    d.BackupBitmap.copyFrom(chosen.BackupBitmap);
  // The transparency reaches the workspace only when apply succeeds.
  ws.TwoImageTransparency = transparency_;
  return true;
}

}  // namespace q24
