// The picture-file commands around the codecs: "Reopen", Acquire and Select
// source, the clipboard, Export mask and the mask imports.

#include <climits>

#include "app/workspace.h"
#include "files/qimage_planes.h"
#include "platform/ipl/ipl.h"

namespace q24 {

namespace {

// A colour-twist weight for a percentage, as the grey conversions enter it
// with scale 2^31.
int32_t twistWeight(double percent) {
  return static_cast<int32_t>(percent * 0.99999999 * 0.01 * 2147483648.0 * 0.999999999);
}

}  // namespace

// --- "Reopen" ---------------------------------------------------------------------

void Workspace::reopenRecent(int index) {
  if (index < 0 || index >= recentFiles.items().size()) return;
  // The entry is copied: a successful open moves it in the list.
  const QString path = recentFiles.items()[index];
  openImageFile(path);
}

// --- scanning -------------------------------------------------------------------------

void Workspace::acquireImage() {
  if (scanning_ || scanner_.sources().empty()) return;
  const QString name = QStringLiteral("Untitled%1.bmp").arg(untitledCounter_);
  if (!CreateDocumentPage(name)) return;
  const int result = FillDocument(FillKind::Scanner, name);
  if (result < 0) {
    // A cancelled scan goes without a word.
    if (result != -3) ShowMessageBox(7);
    ReleaseDocumentBuffers(current_);
    CloseDocument(current_, true);
    return;
  }
  // The number is not the document's: a scan is never renamed by it.
  docs_[current_].IsUntitled = true;
  ++untitledCounter_;
  StoreDocument(current_);
}

int Workspace::scanPicture(Plane24& picture) {
  const std::vector<ScanSource>& sources = scanner_.sources();
  if (sources.empty()) return -5;
  QString device = sources.front().name;
  for (const ScanSource& s : sources)
    if (s.name == scanSource_) device = s.name;
  const QString before = status_[0];
  setStatus(0, QStringLiteral("Acquiring"));
  scanning_ = true;
  emit uiStateChanged();
  bool reported = false;
  const ScanResult result = scanner_.acquire(
      device,
      [this, &reported](int64_t done, int64_t total) {
        // Without a known length the percentage stays 0 while the time runs.
        const int rows = total > 0 ? static_cast<int>(std::min<int64_t>(total, INT_MAX)) : INT_MAX;
        const int row = reported ? static_cast<int>(std::clamp<int64_t>(done, 1, rows)) : 0;
        reported = true;
        return ReportProgress(row, rows);
      },
      picture);
  if (reported) ReportProgress(100, 100);
  scanning_ = false;
  setStatus(0, before);
  emit uiStateChanged();
  switch (result) {
    case ScanResult::Ok: return 0;
    case ScanResult::Cancelled: return -3;
    case ScanResult::Failed: return -4;
    case ScanResult::NoPicture: return -5;
  }
  return -4;
}

void Workspace::selectScanSource() {
  if (scanning_) return;
  // Asked again, so that a scanner plugged in since the start is offered.
  const std::vector<ScanSource>& sources = scanner_.lookAgain();
  int current = 0;
  for (int i = 0; i < static_cast<int>(sources.size()); ++i)
    if (sources[i].name == scanSource_) current = i;
  const int chosen = port_.chooseScanSource(sources, current);
  if (chosen >= 0 && chosen < static_cast<int>(sources.size())) scanSource_ = sources[chosen].name;
  emit uiStateChanged();
}

// --- clipboard ------------------------------------------------------------------------

void Workspace::copyImageToClipboard() {
  if (!hasImage()) return;
  const QImage picture = imageOfPlane(docs_[current_].BackupBitmap);
  if (!picture.isNull()) port_.setClipboardImage(picture);
}

void Workspace::pasteAsNewImage() {
  if (!ShowMessageBox(12)) return;
  Plane24 pasted;
  if (!planeOfImage(port_.clipboardImage(), pasted)) return;
  const QString name = QStringLiteral("Untitled%1.bmp").arg(untitledCounter_);
  if (ImageDocument* d = newPictureDocument(name, pasted.width(), pasted.height(),
                                            [&pasted](Plane24& picture) { picture.copyFrom(pasted); })) {
    d->UntitledNumber = untitledCounter_++;
    RefreshView();
  }
}

// --- masks ------------------------------------------------------------------------------

QString Workspace::exportMaskName(const QString& fileName) {
  const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
  return (dot < 0 ? QString() : fileName.left(dot)) + QStringLiteral("_mask.bmp");
}

void Workspace::exportMask() {
  if (!hasImage()) return;
  const ImageDocument& source = docs_[current_];
  const ipl::Image mask = source.Mask;
  const auto grey = [&mask](Plane24& picture) {
    // Blue, green and red all get the mask: it shows as a grey picture.
    const ipl::Image image = ipl::header(picture);
    for (int channel = 1; channel <= 3; ++channel) {
      ipl::Image target = image.withRoi(channel, 0, 0, picture.width(), picture.height());
      ipl::copy(target, mask);
    }
  };
  if (newPictureDocument(exportMaskName(source.FileName), source.Width, source.Height, grey))
    RefreshView();
}

void Workspace::importMask(int tag) {
  // 104 averages the channels into channel 1; 1051-1053 take blue, green or red.
  const int channel = tag == 104 ? 1 : tag - 1050;
  if (channel < 1 || channel > 3) return;
  if (!hasImage() || !port_.openDialog(Dialog::TwoImage)) return;
  ImageDocument& d = docs_[current_];
  if (tag == 104) {
    // Every output channel becomes 0.33 of each input channel.
    const int32_t w = twistWeight(33);
    const int32_t rows[16] = {w, w, w, 0, w, w, w, 0, w, w, w, 0, 0, 0, 0, 1};
    if (const std::optional<ipl::ColorTwist> twist = ipl::createColorTwist(rows, 31))
      ipl::applyColorTwist(d.Backup, d.Backup, *twist);
  }
  ipl::copy(d.Mask, d.Backup.withRoi(channel, 0, 0, d.Width, d.Height));
  d.ChangedTop = 0;
  d.ChangedBottom = d.Height;
  d.ChangedLeft = 0;
  d.ChangedRight = d.Width;
  CommitImage();
}

}  // namespace q24
