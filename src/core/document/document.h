#pragma once
// One open picture: its planes, the headers and drawing contexts over them,
// and what the tools and the view keep per document.

#include <QString>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <vector>

#include "base/plane.h"
#include "files/format_params.h"
#include "platform/ipl/ipl.h"
#include "platform/mgl/mgl.h"
#include "vector/vector_layer.h"

namespace q24 {

inline constexpr int MaxDocuments = 32;

// One frame of a multi-frame file (GIF frame, TIFF page, AVI frame).
struct SequenceFrame {
  Plane24 picture;
  int delayMs = 100;
};

struct ImageDocument {
  QString FileName;
  int Width = 0;
  int Height = 0;
  int MaxX() const { return Width - 1; }
  int MaxY() const { return Height - 1; }
  int ImageStride() const { return ImageBitmap.stride(); }
  int MaskStride() const { return MaskBitmap.stride(); }

  // The planes: the picture, the picture before the current operation, the
  // selection mask, the scratch weight plane and, while one is defined, the
  // contour.
  Plane24 ImageBitmap;
  Plane24 BackupBitmap;
  Plane8 MaskBitmap;
  Plane8 WorkMaskBitmap;
  std::optional<Plane8> ContourBitmap;

  // Headers and drawing contexts over the same memory, rebuilt with the planes.
  ipl::Image Image, Backup, Mask, WorkMask;
  std::optional<ipl::Image> Contour;
  enum Dc { ImageDc, BackupDc, MaskDc, WorkMaskDc };
  std::array<mgl::Context, 4> dc;

  // Whether the document holds a picture (every command that needs an image
  // tests it).
  bool hasImage() const { return !ImageBitmap.empty(); }

  // The picture-file options the document was stored with; loaded back
  // before it is saved.
  FormatParams formatParams;
  // The frames of a multi-frame file the document was opened from, for its
  // sequence window; empty for an ordinary picture.
  std::vector<SequenceFrame> frames;
  bool hasSequence() const { return !frames.empty(); }
  int SelectedFrame = 0;

  // Bounding box of the area changed by the current operation, plane rows
  // and columns; empty = (Height, 0, Width, 0).
  int ChangedTop = 0, ChangedBottom = 0, ChangedLeft = 0, ChangedRight = 0;
  void setChangedEmpty() {
    ChangedTop = Height;
    ChangedBottom = 0;
    ChangedLeft = Width;
    ChangedRight = 0;
  }

  // The box (plane rows and columns) outside which Mask and WorkMask hold
  // only zeros, so that a new stroke clears no more than it. Whatever writes
  // the masks other than the stroke engine calls masksTouched().
  int MasksTop = 0, MasksBottom = INT_MAX, MasksLeft = 0, MasksRight = INT_MAX;
  void masksTouched() {
    MasksTop = MasksLeft = 0;
    MasksBottom = MasksRight = INT_MAX;
  }
  void extendMasks(int top, int bottom, int left, int right) {
    MasksTop = std::min(MasksTop, top);
    MasksBottom = std::max(MasksBottom, bottom);
    MasksLeft = std::min(MasksLeft, left);
    MasksRight = std::max(MasksRight, right);
  }
  // Zeros both masks over the box, which is then empty.
  void clearMasks() {
    MaskBitmap.fillBox(0, MasksTop, MasksBottom, MasksLeft, MasksRight);
    WorkMaskBitmap.fillBox(0, MasksTop, MasksBottom, MasksLeft, MasksRight);
    MasksTop = MasksLeft = INT_MAX;
    MasksBottom = MasksRight = 0;
  }

  int ActionIndex = 0;
  int ToolState = 0;
  int DragMode = 0;
  bool MixedOutline = false;
  int StrokeStartX = 0, StrokeStartY = 0, StrokeEndX = 0, StrokeEndY = 0;
  bool ContourHit = false;
  int AutoBrushGrid = 1;
  bool IsUntitled = false;
  int UntitledNumber = 0;
  bool IsFree = true;

  // The view: zoom in percent, the picture point at the view's top-left
  // corner, whether the picture is centred in a larger view.
  double zoom = 100.0;
  int viewX = 0;
  int viewY = 0;
  bool centred = false;

  // The vector objects over the view; they stay with the document until it
  // closes and change the picture only when rendered into it.
  vect::VectorLayer vectors;

  // The notebook page: its name is remembered so the page can be re-created
  // when the document is docked again.
  QString pageName;
  bool docked = true;
};

}  // namespace q24
