/*
 * Carries out the Image menu commands on the workspace's current document. Each command checks
 * ready(), opens its dialog through the port, then checks ready() again, because the image may be
 * gone by the time the dialog closes. It then copies its settings block so later edits cannot
 * reach the running change. In-place edits go through changePicture with an undo step and a chosen
 * ending. Size-changing results go through replacePicture, which builds the new plane from Backup
 * first. Both paths show the busy cursor and report out-of-memory with message box 6.
 */
#include "wholeimage/image_menu.h"

#include <new>

#include "app/workspace.h"
#include "document/document_planes.h"
#include "wholeimage/gray_scale.h"
#include "wholeimage/image_operations.h"

namespace q24 {

// Downcasts to the Workspace this host is part of; static_cast does no runtime check.
Workspace& ImageMenuHost::ws() { return static_cast<Workspace&>(*this); }

namespace {

// The busy cursor while a change runs, whichever way it ends.
class Busy {
 public:
  explicit Busy(Workspace& w) : w_(w) { emit w_.busyChanged(true); }
  // Runs on every way out of the enclosing scope, including the early returns and the caught
  // bad_alloc in replacePicture, so the busy cursor is always cleared.
  ~Busy() { emit w_.busyChanged(false); }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  Workspace& w_;
};

}  // namespace

// Back to each dialog's default values, and scripted values not yet loaded by a dialog are
// dropped.
void ImageMenuHost::resetImageMenuSettings() {
  imageMenu = ImageMenuSettings{};
  scriptedValues.clear();
}

std::vector<DialogValues> ImageMenuHost::imageMenuDialogValues() {
  const ImageMenuDecls decls = imageMenuDecls();
  ImageMenuSettings& m = imageMenu;
  std::vector<DialogValues> list;
  // The block points into imageMenu, so its values stay valid as long as this host lives. The
  // setter writes the value at once and also queues it in scriptedValues, so the next dialog
  // opened loads it.
  auto add = [&](std::span<const ParamDecl> table, void* settings) {
    const ParamBlock block(table, settings);
    list.push_back({block, [this, block](const ParamDecl& p, double v) {
                      block.setValue(p, v);
                      scriptedValues.push_back({&p, v});
                    }});
  };
  add(decls.resize, &m.resize);
  add(decls.rotate, &m.rotate);
  add(decls.canvas, &m.canvas);
  add(decls.tile, &m.tile);
  add(decls.decreaseColors, &m.decreaseColors);
  add(decls.reduceBits, &m.reduceBits);
  add(decls.zoom, &m.zoom);
  return list;
}

// The error message names the rejected width and height and the limit, and the caller returns
// before any undo step is taken.
bool ImageMenuHost::resultSizeAccepted(int64_t width, int64_t height) {
  if (resultSizeAllowed(width, height)) return true;
  ws().port().showError(QStringLiteral("The resulting picture of %1 x %2 pixels would be larger than %3 pixels; "
                                       "nothing was changed.")
                            .arg(width)
                            .arg(height)
                            .arg(MaxResultPixels));
  return false;
}

bool ImageMenuHost::ready() {
  Workspace& w = ws();
  if (!w.hasImage()) return false;
  PaintEngine& engine = w.paintEngine();
  // Finishing the stroke may change the document, so hasImage is asked again rather than the first
  // answer reused.
  if (engine.active()) engine.finish();
  return w.hasImage();
}

void ImageMenuHost::changePicture(End end,
                                  const std::function<void(ImageDocument& d, const Plane24& before)>& change) {
  Workspace& w = ws();
  const Busy busy(w);
  // The undo step comes first; the returned plane holds the old picture and may be Backup itself,
  // which is why the change must not read Backup as a separate source.
  const Plane24& before = w.PushUndoForRewrite();
  ImageDocument& d = *w.CurrentDocument();
  try {
    change(d, before);
    if (end == End::Commit)
      w.CommitImage();
    else if (end == End::Restore)
      w.RestoreImage();
  } catch (const std::bad_alloc&) {
    // Back to the picture as it was: Backup may hold nothing usable yet.
    if (&before != &d.BackupBitmap) copyPlane(d.BackupBitmap, before);
    // Image is rebuilt from Backup in both cases, so the two planes agree again on the old
    // picture.
    copyPlane(d.ImageBitmap, d.BackupBitmap);
    w.ShowMessageBox(6);
  }
  // Runs after success and after a caught failure alike.
  w.RefreshView();
  emit w.uiStateChanged();
}

void ImageMenuHost::replacePicture(const std::function<Plane24(const Plane24& backup)>& make) {
  Workspace& w = ws();
  const Busy busy(w);
  Plane24 picture;
  try {
    // The picture is built before the document is touched, so a throw here leaves everything as it
    // was.
    picture = make(w.CurrentDocument()->BackupBitmap);
  } catch (const std::bad_alloc&) {
    w.ShowMessageBox(6);
    return;
  }
  if (!w.ReplaceDocumentPicture(std::move(picture), true)) {
    w.ShowMessageBox(6);
    return;
  }
  w.RefreshView();  // the new document state is announced already
}

void ImageMenuHost::NegativeImage() {
  if (!ready()) return;
  // Committed, because ChangeAndCommit already copies each changed band into Backup.
  changePicture(End::Committed, [](ImageDocument& d, const Plane24&) {
    ChangeAndCommit(d.ImageBitmap, d.BackupBitmap, [&d](int r0, int r1) { NegativeRows(d.ImageBitmap, r0, r1); });
  });
}

void ImageMenuHost::MirrorImage(int axis) {
  if (!ready()) return;
  changePicture(End::Committed, [axis](ImageDocument& d, const Plane24& before) {
    MirrorAndCommit(d.ImageBitmap, d.BackupBitmap, before, axis);
  });
}

void ImageMenuHost::GrayScaleImage() {
  if (!ready() || !ws().port().openDialog(Dialog::GrayScale) || !ready()) return;
  // The gray settings are fixed once, before the row bands run in parallel.
  const GrayConversion gray(ws().graySettings);
  changePicture(End::Committed, [&gray](ImageDocument& d, const Plane24&) {
    ChangeAndCommit(d.ImageBitmap, d.BackupBitmap, [&](int r0, int r1) { gray.rows(d.ImageBitmap, r0, r1); });
  });
}

void ImageMenuHost::ReduceColorBits() {
  if (!ready() || !ws().port().openDialog(Dialog::ReduceBits) || !ready()) return;
  const ReduceBitsSettings s = imageMenu.reduceBits;
  changePicture(End::Restore, [&s](ImageDocument& d, const Plane24&) {
    // The method index is cast straight to the dither type, so its order must match
    // ReduceBitsSettings: Floyd-Steinberg, Jarvis-Judice-Ninke, Stucki, Bayer.
    ipl::reduceBits(d.Backup, d.Image, s.noise, static_cast<ipl::DitherType>(s.method), s.levels);
  });
}

void ImageMenuHost::DecreaseColors() {
  if (!ready() || !ws().port().openDialog(Dialog::DecreaseColors) || !ready()) return;
  const DecreaseColorsSettings s = imageMenu.decreaseColors;
  // A count below 1 ends the command quietly, with no undo step.
  if (s.colors < 1) return;
  Workspace& w = ws();
  const GradientPalette* palette = s.fromSettings ? &w.palette : nullptr;
  bool done = true;
  changePicture(End::Commit, [&](ImageDocument& d, const Plane24&) {
    done = DecreasePictureColors(d.ImageBitmap, s.colors, palette);
  });
  // A false result is reported only after the undo step and commit have already run.
  if (!done) w.port().showError(QStringLiteral("The colours could not be reduced: not enough memory."));
}

void ImageMenuHost::RotateImage() {
  if (!ready() || !ws().port().openDialog(Dialog::Rotate) || !ready()) return;
  const RotateSettings s = imageMenu.rotate;
  const ColorRecord background = ws().background;
  changePicture(End::Commit, [&](ImageDocument& d, const Plane24& before) {
    RotatePicture(d.ImageBitmap, before, s.angle, s.centerX, s.centerY, s.interpolation, background);
  });
}

void ImageMenuHost::ResizeImage() {
  if (!ready() || !ws().port().openDialog(Dialog::Resize) || !ready()) return;
  const ResizeSettings s = imageMenu.resize;
  const ImageDocument& d = *ws().CurrentDocument();
  // An unchanged size does nothing, with no undo step.
  if (s.width == d.Width && s.height == d.Height) return;
  if (!resultSizeAccepted(s.width, s.height)) return;
  replacePicture([&s](const Plane24& backup) { return ResizedPicture(backup, s.width, s.height, s.interpolation); });
}

void ImageMenuHost::CanvasImage() {
  if (!ready() || !ws().port().openDialog(Dialog::Canvas) || !ready()) return;
  const CanvasSettings s = imageMenu.canvas;
  const ImageDocument& d = *ws().CurrentDocument();
  const ColorRecord background = ws().background;
  int width = s.width, height = s.height, x = s.offsetX, y = s.offsetY;
  // In cut mode the size comes from the margins. For example, a 100 x 80 picture with margins of
  // left 10, right 5, top 0 and bottom 20 gives 85 x 60 at offset (-10, 0), so the old picture is
  // shifted 10 pixels left.
  if (s.mode == CanvasCut) {
    width = d.Width - s.marginLeft - s.marginRight;
    height = d.Height - s.marginTop - s.marginBottom;
    x = -s.marginLeft;
    y = -s.marginTop;
    if (width < 1 || height < 1) {
      ws().setStatus(0, QStringLiteral("The margins leave no picture"));
      return;
    }
  }
  if (width == d.Width && height == d.Height) return;
  if (!resultSizeAccepted(width, height)) return;
  replacePicture([=](const Plane24& backup) { return PlacedPicture(backup, width, height, x, y, background); });
}

void ImageMenuHost::TileImage() {
  if (!ready() || !ws().port().openDialog(Dialog::Tile) || !ready()) return;
  const TileSettings s = imageMenu.tile;
  // A 1 x 1 tiling would copy the picture onto itself, so it is skipped.
  if (s.countX == 1 && s.countY == 1) return;
  const ImageDocument& d = *ws().CurrentDocument();
  // The products are taken in 64 bits, so a size such as 50000 x 50000 is checked rather than
  // overflowing int.
  if (!resultSizeAccepted(int64_t{d.Width} * s.countX, int64_t{d.Height} * s.countY)) return;
  replacePicture([&s](const Plane24& backup) { return TiledPicture(backup, s.countX, s.countY); });
}

void ImageMenuHost::FloatZoom() {
  // Only opens the dialog; no picture is changed here.
  if (ws().hasImage()) ws().port().openDialog(Dialog::FloatZoom);
}

}  // namespace q24
