#pragma once
// The workspace's Image menu: each command asks for its values in its
// dialog, then takes one undo step, changes the whole picture of the
// current document and commits it. None of them looks at the action, the
// selection, the contour, the mask, the restrictions or the channels.
// "Float zooming..." of the View menu is here too: it shares the zoom
// pattern of the resize dialog.

#include <cstdint>
#include <functional>
#include <vector>

#include "app/dialog_model.h"
#include "base/plane.h"
#include "wholeimage/image_dialogs.h"

namespace q24 {

class Workspace;
struct ImageDocument;

class ImageMenuHost {
 public:
  ImageMenuSettings imageMenu;
  // Values scripts set for these dialogs, loaded by the next one opened.
  std::vector<ScriptedValue> scriptedValues;
  std::vector<DialogValues> imageMenuDialogValues();

  void DecreaseColors();
  void ReduceColorBits();
  // 0 upside down ("Flip image"), 1 left to right ("Mirror image").
  void MirrorImage(int axis);
  void ResizeImage();
  void RotateImage();
  // "Enlarge canvas/margins cut-off...": EnlargeCanvas or CutMargins.
  void CanvasImage();
  void TileImage();
  void NegativeImage();
  void GrayScaleImage();
  void FloatZoom();

  // False, after saying so, when a width x height result is too large to make.
  bool resultSizeAccepted(int64_t width, int64_t height);

 protected:
  void resetImageMenuSettings();

 private:
  Workspace& ws();
  // The current document is ready for a whole-picture change: an open
  // stroke ends first. False without an image.
  bool ready();
  // The undo step, `change` on the document's planes, the commit (or the
  // restore of Backup into Image, or nothing when the change committed
  // itself), the view repainted. `change` reads the picture as it was from
  // `before` (or from Image, which holds it too) and writes every pixel of
  // Backup, or of Image before a commit: the undo step may have taken
  // Backup's own plane.
  enum class End { Commit, Restore, Committed };
  void changePicture(End end, const std::function<void(ImageDocument& d, const Plane24& before)>& change);
  // The undo step, then the document rebuilt around `picture` at its size;
  // `make` builds the picture from Backup before anything changes, so a
  // failure leaves the document as it was.
  void replacePicture(const std::function<Plane24(const Plane24& backup)>& make);
};

}  // namespace q24
