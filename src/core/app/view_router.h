#pragma once
// The workspace's document views and their mouse: zoom and origin, the
// point under the mouse, Ctrl pan-or-pick, and the left button routed to
// the current action and the stroke engine. A stroke stays on the document
// it was pressed on, even if another one becomes current before the release.

#include <QRectF>
#include <QString>

#include <memory>

#include "actions/action_module.h"
#include "base/color_record.h"
#include "paint/stroke_engine.h"
#include "paint/text_tool.h"

namespace q24 {

class Workspace;
struct ImageDocument;

// The DragMode of a Ctrl drag: pan, or pick a colour when it does not move.
inline constexpr int PanOrPickMode = 20;

class ViewRouter {
 public:
  double zoom() const;
  void setZoom(double zoom);
  void setViewOrigin(int x, int y);
  // The mouse moved over the current view, at picture coordinates: status
  // panel 1 and the colour under the mouse follow it.
  void pointerMoved(int x, int y);
  ColorRecord passColor = ColorRecord::fromRgb(0, 0, 0);

  // Picture coordinates (x to the right, y = 0 at the top). The view sends
  // every left-button event and every move; other buttons' releases show the
  // view's popup menu, which the view does itself.
  enum class MouseButton { Left, Right, Middle };
  using KeyState = q24::KeyState;
  void PaintViewMouseDown(int slot, MouseButton button, KeyState keys, int x, int y);
  void PaintViewMouseMove(int slot, KeyState keys, int x, int y);
  void PaintViewMouseUp(int slot, MouseButton button, KeyState keys, int x, int y);
  // The outline the view draws over the picture while a shape is dragged
  // (picture coordinates; nothing is drawn into the picture itself).
  using PreviewOutline = q24::PreviewOutline;
  const PreviewOutline& previewOutline() const { return engine_->preview(); }
  // The stroke engine behind the view's mouse events.
  PaintEngine& paintEngine() { return *engine_; }
  // The slot a stroke was pressed on; -1 before the first.
  int strokeSlot() const { return strokeSlot_; }

  // A document's vector layer changed over a rectangle of picture
  // coordinates: its view repaints there.
  void layerChanged(int slot, const QRectF& pictureRect);
  // Keys typed over a view go to the text being typed on its vector layer:
  // '\b' takes back a character, Esc ends the typing, Return starts a new
  // line. False when no text is being typed there.
  bool PaintViewKeyPress(int slot, const QString& text);

  // A document's picture is freed or replaced: the stroke on it ends
  // without a commit, and what refers to it lets go.
  void abandonStrokeOn(int slot);

  // The text tool: what its dialog edits, and the picture point of the
  // click that opened it.
  TextSettings textSettings;
  int textClickX = 0, textClickY = 0;
  // What "OK" of the text dialog stores; the angle and factor are brought
  // into their ranges and the text cut to MaxTextLength.
  void acceptTextSettings(const TextSettings& settings);
  // Opens the text dialog for a press at (x, y) and renders what it
  // confirmed; empty when cancelled or when there is nothing to place.
  Plane8 askForText(int x, int y);

 protected:
  ViewRouter();
  ~ViewRouter();
  void makeEngine(Random& random);
  StrokeSettings strokeSettings() const;
  // A picture coordinate as the view shows it (view pixels from its corner).
  int viewPoint(const ImageDocument& d, int v, bool vertical = false) const;

 private:
  class EngineHost;
  Workspace& ws();
  const Workspace& ws() const;

  // The press of a pan-or-pick drag: picture point, view point, button.
  struct PanPress {
    int x = 0, y = 0, viewX = 0, viewY = 0;
    MouseButton button = MouseButton::Left;
  } pan_;
  // The engine refers to its host: the host is made first and goes last.
  std::unique_ptr<EngineHost> engineHost_;
  std::unique_ptr<PaintEngine> engine_;
  int strokeSlot_ = -1;
};

}  // namespace q24
