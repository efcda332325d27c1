/*
 * Manages the fixed array of document slots behind the workspace. It places new pages in the first
 * free slot, fills them from a blank, a file or a scanner, stores and activates them, and closes
 * them while keeping the page order, the count and the current index in step. DocumentTable is a
 * base of Workspace: ws() casts this object to reach the workspace's settings, dialogs and
 * signals, and every change is announced through those signals. A new document goes
 * CreateDocumentPage, then FillDocument, then StoreDocument, and a failed fill is undone with
 * ReleaseDocumentBuffers followed by CloseDocument. Each slot also keeps an UndoRing of Backup
 * snapshots and a stack of undone pictures for Redo; a new snapshot or stroke empties that stack.
 */
#include "app/document_table.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "app/workspace.h"
#include "document/document_planes.h"
#include "platform/ipl/ipl.h"
#include "sequence/frames.h"

namespace q24 {

namespace {

// A blank picture of the given size and colour; empty on failure.
Plane24 blankPicture(int width, int height, const ColorRecord& color) {
  // Both an allocation failure and a rejected size become an empty plane, which FillDocument
  // reports as -2.
  try {
    Plane24 p(width, height);
    fillColor(p, color.blue(), color.green(), color.red());
    return p;
  } catch (const std::bad_alloc&) {
  } catch (const std::invalid_argument&) {
  }
  return {};
}

}  // namespace

DocumentTable::DocumentTable() {
  // Every slot starts as a default ImageDocument.
  for (ImageDocument& d : docs_) d = ImageDocument{};
}

Workspace& DocumentTable::ws() { return static_cast<Workspace&>(*this); }

// Returns to having no documents; untitled numbering starts again at 1.
void DocumentTable::resetTable() {
  for (ImageDocument& d : docs_) d = ImageDocument{};
  current_ = -1;
  count_ = 0;
  untitledCounter_ = 1;
  pages_.clear();
}

// Returns the lowest-index free slot, or -1 when all MaxDocuments slots are taken.
int DocumentTable::firstFreeSlot() const {
  for (int i = 0; i < MaxDocuments; ++i)
    if (docs_[i].IsFree) return i;
  return -1;
}

// Takes the lowest free slot and names its page after it, so slot 3 gets page "Slika3". The slot
// is appended to pages_, so the notebook follows creation order, not slot order. The slot gets no
// picture here; FillDocument must follow. When every slot is in use, only the status line changes
// and the call returns false.
bool DocumentTable::CreateDocumentPage(const QString& name) {
  const int slot = firstFreeSlot();
  if (slot < 0) {
    ws().setStatus(0, QStringLiteral("All %1 image slots are in use: close an image first").arg(MaxDocuments));
    return false;
  }
  ImageDocument& d = docs_[slot];
  d = ImageDocument{};
  d.FileName = name;
  d.pageName = QStringLiteral("Slika%1").arg(slot);
  d.IsFree = false;
  d.docked = true;
  d.centred = ws().marks().centerImage;
  d.ActionIndex = ws().lastAction();
  pages_.push_back(slot);
  notebookEnabled_ = true;
  current_ = slot;
  ++count_;
  emit ws().documentCreated(slot);
  emit ws().pagesChanged();
  return true;
}

// Runs after a new picture is in place: both masks are zeroed, the contour is removed (with status
// field 3 updated), and the tool and autobrush state are reset.
void DocumentTable::clearPlanesAfterFill(ImageDocument& d) {
  d.MaskBitmap.fill(0);
  d.WorkMaskBitmap.fill(0);
  DeleteContour(d);
  ws().setStatus(3, QStringLiteral("Contour: OFF"));
  d.ContourHit = false;
  d.AutoBrushGrid = 1;
  d.ToolState = 0;
}

// Returns 0 on success and -1 with no current document. It returns -2 when the blank picture or
// the planes cannot be made, and otherwise passes up the negative result of readPictureFile or
// scanPicture. Blank and Scanner reset the workspace's formatParams to the preferences; File
// leaves formatParams to readPictureFile.
int DocumentTable::FillDocument(FillKind kind, const QString& name) {
  ImageDocument* d = CurrentDocument();
  if (!d) return -1;
  Plane24 picture;
  switch (kind) {
    case FillKind::Blank: {
      ws().formatParams = ws().formatPreferences;
      const NewImageSettings& n = ws().newImage;
      picture = blankPicture(n.width, n.height, n.color);
      if (picture.empty()) return -2;
      break;
    }
    case FillKind::File:
      if (const int result = ws().readPictureFile(*d, name, picture); result < 0) return result;
      break;
    case FillKind::Scanner:
      ws().formatParams = ws().formatPreferences;
      if (const int result = ws().scanPicture(picture); result < 0) return result;
      break;
  }
  // Any stroke in progress on this slot is dropped before its planes are replaced.
  ws().abandonStrokeOn(current_);
  if (!buildDocumentPlanes(*d, std::move(picture))) return -2;
  clearPlanesAfterFill(*d);
  return 0;
}

// Makes the slot current and takes the workspace's formatParams into the document. It reads Width
// and Height from ImageBitmap, so the planes must already be built. The Images menu is enabled
// once more than one page is docked.
void DocumentTable::StoreDocument(int slot) {
  ImageDocument& d = docs_[slot];
  current_ = slot;
  d.formatParams = ws().formatParams;
  d.Width = d.ImageBitmap.width();
  d.Height = d.ImageBitmap.height();
  d.zoom = 100.0;
  d.setChangedEmpty();
  ws().setCaption();
  ws().setStatus(2, QStringLiteral("%1 * %2").arg(d.Width).arg(d.Height));
  if (pages_.size() > 1) imagesMenuEnabled_ = true;
  emit ws().viewChanged(slot);
  emit ws().uiStateChanged();
}

// Ignores slots out of range and free slots. When actions are not synchronised, the document's own
// action is selected again if it differs from the last one.
void DocumentTable::ActivateDocument(int slot) {
  if (slot < 0 || slot >= MaxDocuments || docs_[slot].IsFree) return;
  current_ = slot;
  ImageDocument& d = docs_[slot];
  ws().setCaption();
  ws().setStatus(2, QStringLiteral("%1 * %2").arg(d.Width).arg(d.Height));
  emit ws().currentChanged(slot);
  if (!ws().marks().syncActions && d.ActionIndex != ws().lastAction()) ws().selectAction(d.ActionIndex);
  emit ws().uiStateChanged();
}

// Allocation failure or a rejected size returns false with the document unchanged. The blank plane
// goes through ReplaceDocumentPicture without an undo step.
bool DocumentTable::ResizeDocument(int width, int height) {
  if (!CurrentDocument()) return false;
  Plane24 picture;
  try {
    picture = Plane24(width, height);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::invalid_argument&) {
    return false;
  }
  return ReplaceDocumentPicture(std::move(picture));
}

bool DocumentTable::ReplaceDocumentPicture(Plane24&& picture, bool undoStep) {
  ImageDocument* d = CurrentDocument();
  if (!d || picture.empty()) return false;
  const int width = picture.width(), height = picture.height();
  ws().abandonStrokeOn(current_);
  const bool hadContour = hasContour(*d);
  DocumentPlanes planes;
  // The planes are built aside first, so a failure returns before the document or its undo ring is
  // touched.
  if (!makeDocumentPlanes(planes, std::move(picture))) return false;
  if (undoStep) {
    // The old Backup is let go of anyway: the snapshot takes it uncopied.
    redo_[current_].clear();
    // With an undo step, the redo stack is cleared and the old Backup plane moves into the ring,
    // as with a normal snapshot.
    rings_[current_].push(std::move(d->BackupBitmap), ws().undo, compressor_);
  }
  installDocumentPlanes(*d, std::move(planes));
  d->zoom = 100.0;
  if (hadContour) ws().setStatus(3, QStringLiteral("Contour: OFF"));
  // A new size is not a new file: the document keeps its own options.
  const FormatParams own = d->formatParams;
  // StoreDocument overwrites formatParams with the workspace's copy, so the document's own are
  // saved around it and put back.
  StoreDocument(current_);
  d->formatParams = own;
  ws().setStatus(2, QStringLiteral("%1 * %2").arg(width).arg(height));
  return true;
}

// Drops the slot's contexts, headers, contour and every plane, but the slot stays occupied;
// callers then call CloseDocument to free it.
void DocumentTable::ReleaseDocumentBuffers(int slot) {
  ws().abandonStrokeOn(slot);
  ImageDocument& d = docs_[slot];
  d.dc = {};
  d.Image = d.Backup = d.Mask = d.WorkMask = ipl::Image{};
  d.Contour.reset();
  d.ContourBitmap.reset();
  d.ImageBitmap = {};
  d.BackupBitmap = {};
  d.MaskBitmap = {};
  d.WorkMaskBitmap = {};
  emit ws().viewInvalidated(slot, {});
}

// Ignores slots out of range and free slots. After freeing the slot, it activates the lowest
// occupied slot, not the neighbouring page. When none is left, current stays -1 and
// currentChanged(-1) is sent.
void DocumentTable::CloseDocument(int slot, bool /*freeWindow*/) {
  if (slot < 0 || slot >= MaxDocuments || docs_[slot].IsFree) return;
  ws().abandonStrokeOn(slot);
  ClearUndo(slot);
  docs_[slot] = ImageDocument{};
  --count_;
  pages_.erase(std::remove(pages_.begin(), pages_.end(), slot), pages_.end());
  if (pages_.empty()) notebookEnabled_ = false;
  emit ws().documentClosed(slot);
  emit ws().pagesChanged();
  current_ = -1;
  for (int i = 0; i < MaxDocuments; ++i) {
    if (!docs_[i].IsFree) {
      ActivateDocument(i);
      break;
    }
  }
  if (current_ < 0) {
    ws().setCaption();
    emit ws().currentChanged(-1);
  }
  // The Images menu goes off once fewer than two documents remain.
  if (count_ < 2) imagesMenuEnabled_ = false;
  emit ws().uiStateChanged();
}

// Each round closes the lowest occupied slot, activating it first. With slots 0, 2 and 5 in use,
// they close in that order, and the loop ends when count_ reaches 0.
void DocumentTable::CloseAllDocuments() {
  while (count_ > 0) {
    int slot = firstFreeSlot();
    for (int i = 0; i < MaxDocuments; ++i)
      if (!docs_[i].IsFree) {
        slot = i;
        break;
      }
    if (slot != current_) ActivateDocument(slot);
    ReleaseDocumentBuffers(slot);
    CloseDocument(slot, true);
  }
}

// Copies Image into Backup, the committed picture. newPictureDocument paints into ImageBitmap and
// then calls this.
void DocumentTable::CommitImage() {
  if (ImageDocument* d = CurrentDocument()) copyPlane(d->BackupBitmap, d->ImageBitmap);
}

// Copies Backup back over Image, discarding uncommitted changes.
void DocumentTable::RestoreImage() {
  if (ImageDocument* d = CurrentDocument()) copyPlane(d->ImageBitmap, d->BackupBitmap);
}

// Does nothing without a current document.
void DocumentTable::RefreshView(const QRect& rect) {
  if (current_ >= 0) emit ws().viewInvalidated(current_, rect);
}

// --- undo ------------------------------------------------------------------------------

namespace {

// A picture put back into Backup by Undo or Redo shows, and ends a tool's pending state.
void showRestored(ImageDocument& d) {
  d.ImageBitmap.copyFrom(d.BackupBitmap);
  if (d.ToolState != 0) {
    d.DragMode = 0;
    d.ToolState = 0;
  }
}

}  // namespace

// Snapshots Backup, not Image, so callers push before they commit. Any redo pictures are dropped
// first because they no longer follow from the new state.
void DocumentTable::PushUndo() {
  if (!hasImage()) return;
  redo_[current_].clear();
  rings_[current_].push(docs_[current_].BackupBitmap, ws().undo, compressor_);
  emit ws().uiStateChanged();
}

// Assumes current_ names a valid slot; nothing here checks it. A null from pushReplacing means
// Backup is both the source and the target. Otherwise the ring kept the old plane, so Backup's
// header and drawing context are rebuilt for the plane it now holds, and the kept snapshot is
// returned.
const Plane24& DocumentTable::PushUndoForRewrite() {
  ImageDocument& d = docs_[current_];
  redo_[current_].clear();
  const Plane24* before = rings_[current_].pushReplacing(d.BackupBitmap, ws().undo, compressor_);
  if (!before) return d.BackupBitmap;
  d.Backup = ipl::header(d.BackupBitmap);
  d.dc[ImageDocument::BackupDc] = mgl::Context(d.BackupBitmap);
  return *before;
}

// Before restoring, Backup is cloned so Redo can bring it back. If the newest snapshot has another
// size, the document is resized first. For example, an 800*600 document with a 640*480 snapshot
// becomes 640*480; if the resize fails, nothing is undone. A failed restore clears all undo for
// the slot.
void DocumentTable::UndoStep() {
  if (!hasImage()) return;
  UndoRing& ring = rings_[current_];
  if (ring.count() == 0) return;
  // A position that lost its snapshot empties the ring rather than restoring
  // something wrong.
  if (!ring.newestUsable()) {
    ClearUndo(current_);
    return;
  }
  ImageDocument* d = &docs_[current_];
  Plane24 undone = d->BackupBitmap.clone();
  if (ring.newestWidth() != d->Width || ring.newestHeight() != d->Height) {
    if (!ResizeDocument(ring.newestWidth(), ring.newestHeight())) return;
    d = &docs_[current_];
  }
  if (!ring.restoreNewest(d->BackupBitmap, ws().undo)) {
    ClearUndo(current_);
    return;
  }
  if (!undone.empty()) redo_[current_].push_back(std::move(undone));
  showRestored(*d);
  RefreshView();
  emit ws().uiStateChanged();
}

// Takes the newest undone picture and pushes the current Backup onto the ring directly, so the
// remaining redo pictures are kept. It resizes when sizes differ, as UndoStep does.
void DocumentTable::RedoStep() {
  if (!hasImage() || redo_[current_].empty()) return;
  Plane24 picture = std::move(redo_[current_].back());
  redo_[current_].pop_back();
  rings_[current_].push(docs_[current_].BackupBitmap, ws().undo, compressor_);
  ImageDocument* d = &docs_[current_];
  if (picture.width() != d->Width || picture.height() != d->Height) {
    if (!ResizeDocument(picture.width(), picture.height())) return;
    d = &docs_[current_];
  }
  d->BackupBitmap.copyFrom(picture);
  showRestored(*d);
  RefreshView();
  emit ws().uiStateChanged();
}

// Clears both the redo stack and the ring; slots out of range are ignored.
void DocumentTable::ClearUndo(int slot) {
  if (slot < 0 || slot >= MaxDocuments) return;
  redo_[slot].clear();
  rings_[slot].clear(ws().undo, compressor_);
  emit ws().uiStateChanged();
}

void DocumentTable::strokeRule() {
  // A stroke changes the picture whether or not it takes a snapshot.
  if (current_ >= 0) redo_[current_].clear();
  // countStroke decides from the undo settings whether this stroke is one that takes a snapshot.
  if (current_ >= 0 && rings_[current_].countStroke(ws().undo)) PushUndo();
}

// --- document commands --------------------------------------------------------------

void DocumentTable::NewImage() {
  // A blank document is made only when the dialog reports acceptance.
  if (ws().port().openDialog(Dialog::NewImage)) NewBlankDocument();
}

// With the counter at 3, this makes "Untitled3.bmp" with UntitledNumber 3 and leaves the counter
// at 4. A failed fill shows message 6 and frees the slot, and the counter stays at 3, so the next
// attempt reuses the name.
bool DocumentTable::NewBlankDocument() {
  const QString name = QStringLiteral("Untitled%1.bmp").arg(untitledCounter_);
  if (!CreateDocumentPage(name)) return false;
  if (FillDocument(FillKind::Blank, name) < 0) {
    ws().ShowMessageBox(6);
    ReleaseDocumentBuffers(current_);
    CloseDocument(current_, true);
    return false;
  }
  ImageDocument& d = docs_[current_];
  d.IsUntitled = true;
  d.UntitledNumber = untitledCounter_++;
  StoreDocument(current_);
  return true;
}

// An untitled document keeps its number, while a named one takes the next. For example,
// "photo.jpg" with the counter at 5 becomes "VA_untitled5.gif" and the counter moves to 6.
bool DocumentTable::CreateSequence() {
  ImageDocument* d = CurrentDocument();
  if (!d || !d->hasImage() || !startSequence(*d)) return false;
  if (!d->IsUntitled) {
    d->UntitledNumber = untitledCounter_++;
    d->IsUntitled = true;
  }
  d->FileName = QStringLiteral("VA_untitled%1.gif").arg(d->UntitledNumber);
  ws().setCaption();
  emit ws().uiStateChanged();
  return true;
}

// Values outside the ranges are clamped: width 12000 becomes 9999, height 1 becomes 2, and colour
// index 7 becomes 3 (background).
void DocumentTable::acceptNewImage(int width, int height, int colorIndex) {
  NewImageSettings& n = ws().newImage;
  n.width = std::clamp(width, 2, 9999);
  n.height = std::clamp(height, 2, 9999);
  n.colorIndex = std::clamp(colorIndex, 0, 3);
  switch (n.colorIndex) {
    case 0: n.color = ColorRecord::fromRgb(255, 255, 255); break;
    case 1: n.color = ColorRecord::fromRgb(0, 0, 0); break;
    case 2: n.color = ws().foreground; break;
    default: n.color = ws().background; break;
  }
}

// Borrows the new-image settings (the given size on the background colour) and puts the saved ones
// back on every path, since the restore runs after both branches. Unlike NewBlankDocument, it
// gives no UntitledNumber and leaves the counter alone.
ImageDocument* DocumentTable::newPictureDocument(const QString& name, int width, int height,
                                                 const std::function<void(Plane24&)>& paint) {
  NewImageSettings& n = ws().newImage;
  const NewImageSettings saved = n;
  n.width = width;
  n.height = height;
  n.colorIndex = 3;
  n.color = ws().background;
  ImageDocument* made = nullptr;
  if (CreateDocumentPage(name)) {
    if (FillDocument(FillKind::Blank, name) < 0) {
      ws().ShowMessageBox(6);
      ReleaseDocumentBuffers(current_);
      CloseDocument(current_, true);
    } else {
      made = &docs_[current_];
      paint(made->ImageBitmap);
      CommitImage();
      made->IsUntitled = true;
      StoreDocument(current_);
    }
  }
  n = saved;
  return made;
}

// The lambda keeps a reference to the source slot. Slots live in a fixed std::array, so making the
// new document does not move it. The clone keeps the source's FileName.
void DocumentTable::CloneDocument(int slot) {
  if (slot < 0 || docs_[slot].IsFree || !docs_[slot].hasImage()) return;
  const ImageDocument& source = docs_[slot];
  newPictureDocument(source.FileName, source.Width, source.Height,
                     [&source](Plane24& picture) { picture.copyFrom(source.ImageBitmap); });
}

// An undocked document leaves pages_ but stays occupied and current; docking it again appends it
// at the end.
void DocumentTable::ToggleDock() {
  ImageDocument* d = CurrentDocument();
  if (!d) return;
  if (d->docked) {
    d->docked = false;
    pages_.erase(std::remove(pages_.begin(), pages_.end(), current_), pages_.end());
  } else {
    d->docked = true;
    pages_.push_back(current_);
  }
  emit ws().pagesChanged();
  emit ws().uiStateChanged();
}

void DocumentTable::pageSelected(int slot) {
  if (slot != current_) ActivateDocument(slot);
}

// Wraps in both directions: with 3 pages, at 0 and step -1, ((-1) % 3 + 3) % 3 gives 2. When the
// current document is not a page, step 1 goes to the first page and step -1 to the last.
void DocumentTable::nextPage(int step) {
  if (pages_.empty()) return;
  const auto it = std::find(pages_.begin(), pages_.end(), current_);
  const int n = static_cast<int>(pages_.size());
  const int at = it == pages_.end() ? (step > 0 ? -1 : 0) : static_cast<int>(it - pages_.begin());
  pageSelected(pages_[((at + step) % n + n) % n]);
}

// Acts only when message 4 is confirmed. The slot is saved first because CloseDocument changes
// current_.
void DocumentTable::closeCurrentWithQuestion() {
  if (!hasImage() || !ws().ShowMessageBox(4)) return;
  const int slot = current_;
  ReleaseDocumentBuffers(slot);
  CloseDocument(slot, true);
}

// The snapshot is taken before the fill, so Undo brings the old picture back. The picture is then
// filled with the background colour and committed, and the masks and contour are cleared.
void DocumentTable::clearImage() {
  if (!hasImage()) return;
  PushUndo();
  ImageDocument& d = docs_[current_];
  const ColorRecord& b = ws().background;
  fillColor(d.ImageBitmap, b.blue(), b.green(), b.red());
  CommitImage();
  clearPlanesAfterFill(d);
  RefreshView();
}

// Acts only after message 2 is confirmed. An untitled document is refilled with the new-image
// colour as it stands now. A named one is read again from its file; the name is taken first
// because opening the file works on the document.
void DocumentTable::revert() {
  if (!hasImage() || !ws().ShowMessageBox(2)) return;
  ImageDocument& d = docs_[current_];
  d.ToolState = 0;
  if (d.IsUntitled) {
    const ColorRecord& c = ws().newImage.color;
    fillColor(d.ImageBitmap, c.blue(), c.green(), c.red());
    CommitImage();
    clearPlanesAfterFill(d);
    RefreshView();
    return;
  }
  const QString name = d.FileName;
  ws().OpenImageFile(name, false);
}

}  // namespace q24
