#pragma once
// The Image menu's dialogs without widgets ("Resize image...", "Rotate
// image...", "Canvas actions...", "Image tilling", "Decrease colors number",
// "Reduce Color Bits") and the view's "Zooming...": what each remembers for
// the run, its declared controls with their coupling, and how it ends.

#include <memory>

#include "app/dialog_model.h"
#include "app/port.h"
#include "wholeimage/image_operations.h"

namespace q24 {

class Workspace;

struct ResizeSettings {
  int width = 2, height = 2;  // set by the dialog from the picture
  int interpolation = 0;      // 0 nearest, 1 linear, 2 cubic, 3 super-sampling
  int keepRatio = 1;
  int zoom = 100;  // the dialog's zoom slider, percent
};
struct RotateSettings {
  double angle = 0;             // degrees, clockwise as seen
  int centerX = 0, centerY = 0;  // picture coordinates, set by the dialog
  int interpolation = 0;        // 0 nearest, 1 linear, 2 cubic
  int listed = 0;               // the same as the dialog lists it: nearest, cubic, linear
};
enum CanvasMode { CanvasEnlarge = 0, CanvasCut = 1 };
struct CanvasSettings {
  int mode = CanvasEnlarge;
  int width = 1, height = 1;      // set by the dialog
  int offsetX = 0, offsetY = 0;   // of the old picture in the new one, picture coordinates
  int position = 4;               // 0..8, rows of three from the upper left
  int keepRatio = 1;
  int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
  int proportional = 0;
};
struct TileSettings {
  int countX = 2, countY = 2;
};
struct DecreaseColorsSettings {
  int colors = 256;
  int fromSettings = 0;  // the gradient palette's first entries
};
struct ReduceBitsSettings {
  int method = 0;  // Floyd-Steinberg, Jarvis-Judice-Ninke, Stucki, Bayer
  int noise = 0;
  int levels = 2;
};
struct ZoomSettings {
  int amount = 100;
};

// What the Image menu's dialogs remember (never stored in the settings file).
struct ImageMenuSettings {
  ResizeSettings resize;
  RotateSettings rotate;
  CanvasSettings canvas;
  TileSettings tile;
  DecreaseColorsSettings decreaseColors;
  ReduceBitsSettings reduceBits;
  ZoomSettings zoom;
};

// The model of one of these dialogs, loaded from the workspace; nullptr for
// any other dialog.
std::unique_ptr<FormDialogModel> makeImageMenuForm(Workspace& ws, Dialog dialog);

// Each dialog's declared controls over its settings block, for scripts.
struct ImageMenuDecls {
  std::span<const ParamDecl> resize, rotate, canvas, tile, decreaseColors, reduceBits, zoom;
};
ImageMenuDecls imageMenuDecls();

}  // namespace q24
