/*
 * Implements ResourceHost, which reaches the workspace it belongs to by downcasting itself. The
 * picture-window helper activates a window, runs its dialog and always applies the window's close
 * step afterwards. The palette window's model lives only on the stack for the length of its modal
 * dialog. While the dialog is open, a pointer to it is published for the widgets.
 */
#include "app/resource_host.h"

#include "app/workspace.h"

namespace q24 {

ResourceHost::ResourceHost(Workspace& ws)
    : tileWindow(ws, PictureWindowModel::Kind::Tile), textureWindow(ws, PictureWindowModel::Kind::Texture) {}

// The cast is valid because Workspace derives from ResourceHost and passes itself to this
// constructor.
Workspace& ResourceHost::ws() { return static_cast<Workspace&>(*this); }

void ResourceHost::setMaskTileEnabled(bool enabled) {
  // Setting the same value again sends no uiStateChanged signal.
  if (maskTileEnabled_ == enabled) return;
  maskTileEnabled_ = enabled;
  emit ws().uiStateChanged();
}

void ResourceHost::PaletteDefaults() {
  palette.setDefaults();
  PaletteFileIndex = -1;
}

void ResourceHost::setPaletteEntry(int k, uint32_t colorRef, bool spread) {
  if (k < 0 || k > 255) return;
  // Only the low 24 bits are kept, so 0x12FF8040 is stored as 0xFF8040.
  palette.entries[k].set(colorRef & 0xFFFFFF);
  if (spread) SpreadPaletteEntry(k);
}

void ResourceHost::openPictureWindow(PictureWindowModel& window, Dialog dialog) {
  window.activate();
  // Closing by the frame takes the selection as "OK" does.
  ws().port().openDialog(dialog);
  // close runs whatever the dialog returns.
  window.close();
}

void ResourceHost::openPaletteSettings() {
  PaletteSettingsModel model(ws());
  paletteSettings_ = &model;
  const bool ok = ws().port().openDialog(Dialog::PaletteSettings);
  // The pointer is cleared before the model leaves scope, so widgets never see a dead model.
  paletteSettings_ = nullptr;
  if (ok) model.ok();
}

}  // namespace q24
