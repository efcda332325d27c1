#pragma once
// The workspace's table of 32 document slots with the notebook's page
// order, the commands that make, switch, dock and close documents, the
// commit/restore pattern and each document's undo ring.

#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "document/document.h"
#include "document/undo.h"

namespace q24 {

class Workspace;

// How a new document gets its picture.
enum class FillKind { Blank = 0, File = 1, Scanner = 2 };

class DocumentTable {
 public:
  std::array<ImageDocument, MaxDocuments>& documents() { return docs_; }
  const ImageDocument& document(int slot) const { return docs_[slot]; }
  ImageDocument& document(int slot) { return docs_[slot]; }
  int CurrentIndex() const { return current_; }
  ImageDocument* CurrentDocument() { return current_ < 0 ? nullptr : &docs_[current_]; }
  const ImageDocument* CurrentDocument() const { return current_ < 0 ? nullptr : &docs_[current_]; }
  bool hasImage() const { return current_ >= 0 && docs_[current_].hasImage(); }
  int DocumentCount() const { return count_; }
  // Docked documents in notebook order.
  const std::vector<int>& pages() const { return pages_; }
  int untitledCounter() const { return untitledCounter_; }
  // The notebook is enabled from the first page until the last one is closed;
  // the "Images" menu from the second stored document until fewer than two
  // remain.
  bool notebookEnabled() const { return notebookEnabled_; }
  bool imagesMenuEnabled() const { return imagesMenuEnabled_; }

  bool CreateDocumentPage(const QString& name);
  int FillDocument(FillKind kind, const QString& name);
  void StoreDocument(int slot);
  void ActivateDocument(int slot);
  // The current document rebuilt at a new size around a blank picture, or
  // around `picture`; the contour is dropped. False, with the document as
  // it was, when its planes cannot be made. With `undoStep`, the picture
  // as it was becomes the undo snapshot once the new planes exist.
  bool ResizeDocument(int width, int height);
  bool ReplaceDocumentPicture(Plane24&& picture, bool undoStep = false);
  void ReleaseDocumentBuffers(int slot);
  void CloseDocument(int slot, bool freeWindow);
  void CloseAllDocuments();

  // --- undo ----------------------------------------------------------------
  // A snapshot of the current document's Backup before an operation.
  void PushUndo();
  // The same for a command that then rewrites every pixel of Backup (and
  // Image): the picture as it was, to read from. When snapshots are planes
  // that is the snapshot itself, taken without a copy, and Backup's pixels
  // are undefined until the command writes them; otherwise it is Backup.
  // The caller announces the new state once the command is done.
  const Plane24& PushUndoForRewrite();
  // Steps the current document back one snapshot; what it undid is kept
  // for Redo.
  void UndoStep();
  // Puts back what the last UndoStep undid, the picture it replaces going
  // to the undo ring as before any change; the next PushUndo forgets it.
  void RedoStep();
  int redoCount(int slot) const { return static_cast<int>(redo_[slot].size()); }
  void ClearUndo(int slot);
  // At the start of every stroke or shape: every MaxStrokes strokes push a
  // snapshot first.
  void strokeRule();
  const UndoRing& undoRing(int slot) const { return rings_[slot]; }

  void CommitImage();
  void RestoreImage();
  // Repaints the current view; `rect` in plane coordinates, empty = all.
  void RefreshView(const QRect& rect = {});

  // The commands behind New, Clone and dock/undock.
  void NewImage();
  // The New command after its dialog: a blank "UntitledN.bmp" of the
  // new-image settings becomes current; false (after message 6 when the
  // picture could not be made) when none was made.
  bool NewBlankDocument();
  // The current document is renamed "VA_untitledN.gif" and gets a new
  // sequence holding its picture; false when it has no picture or memory
  // runs out.
  bool CreateSequence();
  // What "OK" of the new-image dialog stores: size, colour index (0 white,
  // 1 black, 2 foreground, 3 background) and the colour it stands for now.
  void acceptNewImage(int width, int height, int colorIndex);
  void CloneDocument(int slot);
  // A new untitled document of the size, painted by `paint` and committed;
  // null (after message 6) when it could not be made.
  ImageDocument* newPictureDocument(const QString& name, int width, int height,
                                    const std::function<void(Plane24&)>& paint);
  void ToggleDock();
  // The page-change handler: a notebook page (by slot) became the shown one.
  void pageSelected(int slot);

 protected:
  DocumentTable();
  void resetTable();
  int firstFreeSlot() const;
  void closeCurrentWithQuestion();
  void nextPage(int step);
  void revert();
  void clearImage();
  void clearPlanesAfterFill(ImageDocument& d);

  std::array<ImageDocument, MaxDocuments> docs_;
  int current_ = -1;
  int count_ = 0;
  int untitledCounter_ = 1;
  std::vector<int> pages_;
  bool notebookEnabled_ = false;
  bool imagesMenuEnabled_ = false;
  std::array<UndoRing, MaxDocuments> rings_;
  // Per slot, the pictures undone since the last snapshot, newest last.
  std::array<std::vector<Plane24>, MaxDocuments> redo_;
  SnapshotCompressor compressor_;

 private:
  Workspace& ws();
};

}  // namespace q24
