#pragma once
// The view of one document: its picture at the document's zoom, scrolled to
// the document's origin and centred when asked, with the two rulers kept in
// step. Repaints touch only the pixels that changed. The mouse goes to the
// workspace in picture coordinates; the document's vector objects and the
// outline of a shape being dragged are drawn over the picture, never into it.

#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>

#include <optional>
#include <vector>

#include "app/workspace.h"

class QPainter;

namespace q24 {

class Ruler;

class PaintView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  PaintView(Workspace& ws, int slot, QWidget* parent = nullptr);

  int slot() const { return slot_; }
  void setRulers(Ruler* horizontal, Ruler* vertical);

  // Widget pixels per picture pixel.
  double scale() const { return scale_; }
  // Where the picture stands in the viewport; empty without a picture.
  QRect pictureRect() const;
  // The picture pixel shown at a viewport point (y = 0 at the top); outside
  // the picture the coordinates run on past its edges.
  QPoint toPicture(const QPoint& viewportPoint) const;
  // The viewport rectangle showing a rectangle of plane coordinates (rows
  // counted from the bottom); empty when none of it is in view.
  QRect toViewport(const QRect& planeRect) const;

  // Takes zoom, origin, centring, scroll bars and size from the document.
  void syncFromDocument();
  // Repaints the part showing a plane rectangle; empty = all.
  void invalidate(const QRect& planeRect);

  // The viewport pixels an outline may touch; empty for none.
  QRect outlineBounds(const Workspace::PreviewOutline& outline) const;
  // The outline drawn now (kind None for none).
  const Workspace::PreviewOutline& shownOutline() const { return outline_; }
  // The viewport pixels showing a rectangle of picture coordinates, with
  // room for the vector layer's grips around it.
  QRect layerBounds(const QRectF& pictureRect) const;

  // The cursor over the picture: four arms, the hot spot free. The brush
  // itself is drawn by the view around it (brushOutline).
  static QCursor brushCursor();
  static constexpr int BrushCursorSize = 32;
  static constexpr int BrushCursorHotSpot = 15;

  // The brush's outline around the mouse: its size and footprint at the
  // current zoom, centred on the pixel under the mouse (viewport pixels).
  // Empty while the mouse is away, the action paints no brush, or the brush
  // is under 4 screen pixels (the cursor's cross then shows it).
  QRect brushOutline() const;
  // Zooms one step in or out (as Zoom In and Zoom Out do) keeping the
  // picture point under `viewportPoint` where it is.
  void zoomAround(QPoint viewportPoint, bool in);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

  // What the view tells the workspace, at picture coordinates; tests watch
  // the calls through these.
  virtual void sendPress(Workspace::MouseButton button, Workspace::KeyState keys, QPoint at);
  virtual void sendMove(Workspace::KeyState keys, QPoint at);
  virtual void sendRelease(Workspace::MouseButton button, Workspace::KeyState keys, QPoint at);
  // The workspace's outline, read when it says the outline changed.
  virtual Workspace::PreviewOutline currentOutline() const;

 private:
  const ImageDocument& doc() const { return ws_.document(slot_); }
  // Top-left corner of the picture in the viewport.
  QPoint offset() const;
  QSize displaySize() const;
  void updateRanges();
  void applyOrigin();
  void publishOrigin();
  void updateRulers();
  QPoint pictureAt(const QMouseEvent* event) const;
  void outlineChanged(int slot);
  void drawOutline(QPainter& painter) const;
  void layerChanged(int slot, const QRectF& pictureRect);
  void drawLayer(QPainter& painter, const QRect& exposed) const;
  void drawTextPreview(QPainter& painter) const;
  // The brush outline follows the mouse, or the brush, zoom or action changed.
  void moveBrush(std::optional<QPoint> viewportPoint);
  void brushChanged() { moveBrush(brushAt_); }
  QRect brushBounds(const QRect& outline) const;
  void drawBrush(QPainter& painter) const;
  // After a scroll the point under the mouse changed though the mouse did not move.
  void pointerFollowsScroll();

  Workspace& ws_;
  int slot_;
  double scale_ = 1;
  Ruler* rulerH_ = nullptr;
  Ruler* rulerV_ = nullptr;
  // The origin this view last took from or gave to the document; a different
  // one in the document was set from outside and moves the view.
  int originX_ = 0;
  int originY_ = 0;
  bool applying_ = false;
  // What a paint shows, made again for each exposed rectangle; kept to save
  // the allocations.
  QImage frame_;
  std::vector<int> columns_;
  // The button whose press went to the workspace; its release ends the drag.
  Qt::MouseButton held_ = Qt::NoButton;
  Workspace::PreviewOutline outline_;
  // Where the mouse is over the viewport, if it is.
  std::optional<QPoint> brushAt_;
  QRect brushShown_;
  bool brushRound_ = true;
  // The text bitmap as a picture for the exclusive-or preview, and which one it is.
  mutable QImage textPicture_;
  mutable int textGeneration_ = -1;
};

}  // namespace q24
