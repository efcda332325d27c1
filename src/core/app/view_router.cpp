/*
 * Routes the workspace's view mouse and key events, reaching the workspace by downcast. A Ctrl
 * press enters PanOrPickMode and stores the press in pan_; the release then picks a colour if the
 * view point did not move. Other left presses go to the current ActionModule first. If the module
 * does not take the press, a stroke starts on the PaintEngine and strokeSlot_ records its
 * document. EngineHost's restore, commit and refresh callbacks act on the document in strokeSlot_.
 * Moves and releases continue or end a stroke only while the engine's document is the one the
 * event came from.
 */
#include "app/view_router.h"

#include <algorithm>
#include <cmath>

#include "app/workspace.h"

namespace q24 {

// The engine works on the document its stroke was pressed on.
class ViewRouter::EngineHost final : public StrokeHost {
 public:
  explicit EngineHost(Workspace& ws) : ws_(ws) {}
  void strokeRule() override { ws_.strokeRule(); }
  void RestoreImage() override {
    // Copying the backup over the picture takes back whatever the stroke drew since its last
    // commit.
    if (ImageDocument* d = document()) d->ImageBitmap.copyFrom(d->BackupBitmap);
  }
  void CommitImage(const PlaneRect& box) override {
    // Committing copies the box into the backup, so a later RestoreImage keeps that part.
    if (ImageDocument* d = document()) d->BackupBitmap.copyBox(d->ImageBitmap, box.top, box.bottom, box.left, box.right);
  }
  void RefreshView(const PlaneRect& r) override {
    // Refreshes go to the stroke's slot, not the current one; empty rectangles are dropped.
    if (document() && !r.empty())
      emit ws_.viewInvalidated(ws_.strokeSlot(), QRect(r.left, r.top, r.width(), r.height()));
  }
  void previewChanged() override {
    // Before the first stroke the slot is -1 and no signal is sent.
    if (ws_.strokeSlot() >= 0) emit ws_.previewChanged(ws_.strokeSlot());
  }
  Plane8 askForText(int x, int y) override { return ws_.askForText(x, y); }

 private:
  ImageDocument* document() {
    const int slot = ws_.strokeSlot();
    // With no stroke yet, a slot out of range or a document without an image, every callback above
    // does nothing.
    if (slot < 0 || slot >= MaxDocuments || !ws_.document(slot).hasImage()) return nullptr;
    return &ws_.document(slot);
  }
  Workspace& ws_;
};

ViewRouter::ViewRouter() = default;
ViewRouter::~ViewRouter() = default;

Workspace& ViewRouter::ws() { return static_cast<Workspace&>(*this); }
const Workspace& ViewRouter::ws() const { return static_cast<const Workspace&>(*this); }

void ViewRouter::makeEngine(Random& random) {
  // The engine is built on a reference to the host, so the host has to exist first.
  engineHost_ = std::make_unique<EngineHost>(ws());
  engine_ = std::make_unique<PaintEngine>(*engineHost_, random);
}

double ViewRouter::zoom() const {
  const ImageDocument* d = ws().CurrentDocument();
  // With no current document, the zoom reads as 100.
  return d ? d->zoom : 100.0;
}

void ViewRouter::setZoom(double z) {
  const int slot = ws().CurrentIndex();
  if (slot < 0) return;
  ws().document(slot).zoom = z;
  emit ws().viewChanged(slot);
}

void ViewRouter::setViewOrigin(int x, int y) {
  const int slot = ws().CurrentIndex();
  if (slot < 0) return;
  ws().document(slot).viewX = x;
  ws().document(slot).viewY = y;
  emit ws().viewChanged(slot);
}

void ViewRouter::pointerMoved(int x, int y) {
  const ImageDocument* d = ws().CurrentDocument();
  if (!d || !d->hasImage()) return;
  // The coordinates are shown even outside the picture; the colour is read only inside it.
  ws().setStatus(1, QStringLiteral(" X = %1 Y = %2").arg(x).arg(y));
  if (x < 0 || y < 0 || x >= d->Width || y >= d->Height) return;
  const uint8_t* p = d->ImageBitmap.pictureRow(y) + 3 * x;
  // The three bytes are passed in reverse order, so the third byte of each pixel is the red
  // argument.
  const ColorRecord c = ColorRecord::fromRgb(p[2], p[1], p[0]);
  // passColorChanged is sent only when the colour differs from the last one.
  if (c.value != passColor.value) {
    passColor = c;
    emit ws().passColorChanged();
  }
}

void ViewRouter::layerChanged(int slot, const QRectF& pictureRect) {
  if (slot >= 0 && slot < MaxDocuments && !pictureRect.isEmpty()) emit ws().vectorLayerChanged(slot, pictureRect);
}

bool ViewRouter::PaintViewKeyPress(int slot, const QString& text) {
  if (slot < 0 || slot >= MaxDocuments) return false;
  vect::VectorLayer& layer = ws().document(slot).vectors;
  // A negative editing() means no text is being typed, so the key is not taken.
  if (layer.editing() < 0) return false;
  QRectF changed;
  QString typed;
  // Runs of ordinary characters are gathered into one typeText call and flushed before each
  // backspace or Esc.
  const auto flush = [&] {
    if (!typed.isEmpty()) changed |= layer.typeText(typed);
    typed.clear();
  };
  for (const QChar c : text) {
    if (c == QLatin1Char('\b')) {
      flush();
      changed |= layer.backspace();
    } else if (c == QChar(0x1b)) {
      flush();
      changed |= layer.endEditing();
      // Characters after Esc in the same batch are dropped.
      break;
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      // Each of '\r' and '\n' becomes a newline, so "\r\n" gives two line breaks.
      typed += QLatin1Char('\n');
    } else if (c.isPrint() || c == QLatin1Char('\t') || c.isSurrogate()) {
      typed += c;
    }
  }
  flush();
  // When nothing changed, the rectangle is empty and layerChanged sends nothing.
  layerChanged(slot, changed);
  return true;
}

void ViewRouter::PaintViewMouseDown(int slot, MouseButton button, KeyState keys, int x, int y) {
  Workspace& w = ws();
  if (slot < 0 || slot >= MaxDocuments || !w.document(slot).hasImage()) return;
  // The pressed view becomes current first, so later moves, which only act on the current slot,
  // reach it.
  if (slot != w.CurrentIndex()) w.ActivateDocument(slot);
  ImageDocument& d = w.document(slot);
  const bool selectionPopup = w.viewHasPopup() && w.currentPopup() == PopupMenu::PMenu17;
  // Ctrl alone: pan or pick, for every action.
  if (keys.ctrl && !keys.shift && !keys.alt &&
      (button == MouseButton::Right || (button == MouseButton::Left && !selectionPopup))) {
    // An unfinished stroke ends before panning starts.
    if (engine_->active()) engine_->finish();
    d.DragMode = PanOrPickMode;
    // The view point is stored so that the release can tell a click from a drag, even when panning
    // keeps the picture point under the mouse the same.
    pan_ = {x, y, viewPoint(d, x), viewPoint(d, y, true), button};
    return;
  }
  if (button == MouseButton::Left && keys.ctrl && keys.shift && !keys.alt) {
    // Each module is offered the press in order, and the first that takes it ends the search; a
    // press no module takes is dropped.
    for (int i = 0; i < ActionCount; ++i)
      if (ActionModule* m = w.actionModule(i); m && m->modifierPress(slot, keys, x, y)) return;
    return;
  }
  // A left press while selections replace the brush shapes belongs to the
  // view's selection.
  if (button != MouseButton::Left || keys.ctrl || selectionPopup) return;
  ActionModule* action = w.currentModule();
  if (!action) return;
  if (engine_->active()) engine_->finish();
  // Shift without Alt continues the previous stroke instead of starting a new one.
  engine_->StartNewStroke = !(keys.shift && !keys.alt);
  // A module that takes the press leaves strokeSlot_ and the engine untouched.
  if (action->mouseDown(d, keys, x, y)) return;
  // The slot is recorded before prepareAction and stays set even if prepareAction refuses.
  strokeSlot_ = slot;
  if (!w.prepareAction(d, x, y)) return;
  engine_->BeginStroke(d, strokeSettings(), x, y);
}

void ViewRouter::PaintViewMouseMove(int slot, KeyState keys, int x, int y) {
  Workspace& w = ws();
  // Moves over views other than the current one are ignored.
  if (slot != w.CurrentIndex()) return;
  pointerMoved(x, y);
  ImageDocument& d = w.document(slot);
  if (d.DragMode == PanOrPickMode) {
    // Grabbing the picture: the view origin follows the mouse while Ctrl is held.
    if (keys.ctrl) {
      // The zoom is stored as a percentage: at 200, a mouse 10 pixels left of the press adds 20 to
      // viewX.
      const double z = d.zoom * 0.01;
      setViewOrigin(d.viewX + static_cast<int>((pan_.x - x) * z),
                    d.viewY + static_cast<int>((pan_.y - y) * z));
    }
    // Without Ctrl the drag moves nothing, and the release still decides between pan and pick.
    return;
  }
  if (w.viewHasPopup() && w.currentPopup() == PopupMenu::PMenu17) return;
  ActionModule* action = w.currentModule();
  if (action && d.hasImage() && action->mouseMove(d, keys, x, y)) return;
  // Mode 6 goes to MoveText even when no stroke is active.
  if (d.DragMode == 6) {
    engine_->MoveText(d, x, y);
    return;
  }
  // A stroke on another document is not continued from this view.
  if (!engine_->active() || engine_->document() != &d) return;
  switch (d.DragMode) {
    case 22:
      engine_->ContinueFreeHand(x, y);
      break;
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 12:
      engine_->MoveOutline(x, y);
      break;
    default: break;
  }
}

void ViewRouter::PaintViewMouseUp(int slot, MouseButton button, KeyState keys, int x, int y) {
  Workspace& w = ws();
  if (slot < 0 || slot >= MaxDocuments || !w.document(slot).hasImage()) return;
  ImageDocument& d = w.document(slot);
  if (d.DragMode == PanOrPickMode) {
    // The mode is cleared first, so a pan ends on any release, pick or not.
    d.DragMode = 0;
    // A click without movement on the screen picks the colour under it.
    if (viewPoint(d, x) != pan_.viewX || viewPoint(d, y, true) != pan_.viewY) return;
    if (x < 0 || y < 0 || x >= d.Width || y >= d.Height) return;
    const uint8_t* p = d.ImageBitmap.pictureRow(y) + 3 * x;
    const ColorRecord c = ColorRecord::fromRgb(p[2], p[1], p[0]);
    // The button stored at the press decides: left sets the foreground, right the background.
    if (pan_.button == MouseButton::Left)
      w.setForeground(c);
    else
      w.setBackground(c);
    return;
  }
  // Releases of other buttons only matter in pan-or-pick mode.
  if (button != MouseButton::Left) return;
  if (ActionModule* action = w.currentModule(); action && action->mouseUp(d, keys, x, y)) return;
  if (!engine_->active() || engine_->document() != &d) return;
  engine_->EndStroke(x, y);
  // The UI is refreshed after every stroke the engine ends.
  emit w.uiStateChanged();
}

Plane8 ViewRouter::askForText(int x, int y) {
  // The click point is stored before the dialog opens.
  textClickX = x;
  textClickY = y;
  Workspace& w = ws();
  // Cancel, or nothing but blanks to place, returns to idle.
  if (!w.port().openDialog(Dialog::Text) || textSettings.text.trimmed().isEmpty()) return {};
  TextCoverage c = renderTextCoverage(textSettings.text, w.textFont, textSettings);
  // Rotation or size problems are reported on status panel 0, but the rendered bitmap is still
  // returned.
  if (c.rotationFailed) w.setStatus(0, QStringLiteral("Rotation error ..."));
  if (c.tooLarge) w.setStatus(0, QStringLiteral("The text is too large to place"));
  return std::move(c.bitmap);
}

void ViewRouter::acceptTextSettings(const TextSettings& settings) {
  textSettings = settings;
  // Text past MaxTextLength is cut off at the end.
  textSettings.text = settings.text.left(MaxTextLength);
  textSettings.superFactor = std::clamp(settings.superFactor, MinSuperFactor, MaxSuperFactor);
  textSettings.angle = std::clamp(settings.angle, -MaxTextAngle, MaxTextAngle);
}

int ViewRouter::viewPoint(const ImageDocument& d, int v, bool vertical) const {
  const int origin = vertical ? d.viewY : d.viewX;
  // floor rounds negative results down: v = 5, origin 10, zoom 150 gives -7.5, which becomes -8.
  return static_cast<int>(std::floor((v - origin) * d.zoom * 0.01));
}

StrokeSettings ViewRouter::strokeSettings() const {
  const Workspace& w = ws();
  StrokeSettings s;
  s.brush = &w.brush;
  s.brushTypes = &w.brushTypes;
  s.bump = &w.bump;
  s.shadow = &w.shadow;
  // The checked item of PMenu12 picks the drag shape; item 1 also turns on jitterHand.
  const int item = w.popupChecked(PopupMenu::PMenu12);
  s.dragMode = drawingShapeCode(item);
  s.jitterHand = item == 1;
  s.actionKind = w.CurrentActionKind;
  // Without a background tile, the stroke gets a null tile pointer.
  s.tile = w.BackgroundTile.empty() ? nullptr : &w.BackgroundTile;
  s.clipToContour = w.contourSettings.clipToContour != 0;
  return s;
}

void ViewRouter::abandonStrokeOn(int slot) {
  if (slot >= 0 && slot < MaxDocuments) {
    // The stroke is abandoned only if it is on this document, but placed text referring to it is
    // dropped in every case.
    if (engine_->document() == &ws().document(slot)) engine_->abandon();
    engine_->dropTextOn(&ws().document(slot));
  }
  // This runs even for an out-of-range slot; forgetPicture itself ignores negative slots.
  ws().forgetPicture(slot);
}

}  // namespace q24
