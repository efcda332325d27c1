#pragma once
// The workspace's background tile, colour texture and gradient palette,
// and the windows that choose them. None of them is in the settings store.

#include "app/port.h"
#include "app/resource_windows.h"
#include "base/plane.h"
#include "paint/palette.h"

namespace q24 {

class Workspace;

class ResourceHost {
 public:
  // Absent while empty.
  Plane8 BackgroundTile;
  Plane24 TextureImage;
  // The tile and texture windows, made once: their thumbnails and selection
  // last as long as the workspace.
  PictureWindowModel tileWindow;
  PictureWindowModel textureWindow;
  // "Mask image with background tile" is offered while a tile is chosen.
  bool maskTileEnabled() const { return maskTileEnabled_; }
  void setMaskTileEnabled(bool enabled);
  GradientPalette palette;
  // The row of the palette-file list last confirmed with OK; -1 = none, and
  // the next opening of the palette window resets the palette.
  int PaletteFileIndex = -1;
  // "Linear fall" or "Quadratic fall" of the open palette window.
  GradientPalette::Fall paletteFall = GradientPalette::Fall::Linear;
  void PaletteDefaults();
  void SpreadPaletteEntry(int k) { palette.spreadEntry(k, paletteFall); }
  // Entry k takes a colour (COLORREF) with its pixel bytes; spread or not.
  void setPaletteEntry(int k, uint32_t colorRef, bool spread);
  // The palette window while it is open (for its widgets), else null.
  PaletteSettingsModel* paletteSettings() { return paletteSettings_; }

 protected:
  explicit ResourceHost(Workspace& ws);
  void openPictureWindow(PictureWindowModel& window, Dialog dialog);
  void openPaletteSettings();

 private:
  Workspace& ws();

  bool maskTileEnabled_ = false;
  PaletteSettingsModel* paletteSettings_ = nullptr;
};

}  // namespace q24
