#pragma once
// The one painting routine of the vector layer. The view draws the layer
// with its zoom transform (plus the selection grips), and rendering draws
// the same objects with the same routine into the picture, so what the user
// sees is what rendering writes.
//
// Shapes are drawn without antialiasing, text with it. Pen widths, arrow
// heads, ruler ticks and labels are in picture pixels and grow with the
// zoom; grips keep their size on the screen. Text needs a QGuiApplication
// (the font database): without one text objects draw their box only.

#include <QRectF>
#include <QString>
#include <QTransform>

#include <optional>

#include "base/plane.h"
#include "vector/vector_layer.h"

class QPainter;

namespace q24::vect {

struct PaintOptions {
  // The picture rectangle to draw; objects wholly outside it are skipped.
  // Empty: all of them.
  QRectF clip;
  // Only the objects of this identifier.
  std::optional<int> id;
  // The selection grips, the area being dragged and the frame of the text
  // being typed (the view's, never the picture's).
  bool grips = false;
};

// Grips and the text frame are this many device pixels across.
inline constexpr int GripSize = 7;

// Draws the visible objects in z-order; `pictureToDevice` maps picture
// coordinates to the painter's device (picture point (x, y) is painted at
// the centre of its pixel).
void paintLayer(QPainter& painter, const VectorLayer& layer, const QTransform& pictureToDevice,
                const PaintOptions& options);

// What painting an object may touch, in picture coordinates.
QRectF paintedBounds(const Object& object, const RulerFormat& ruler);

// A ruler's label: its length times the scale in its units, with the
// layer's decimals ("12.50 mm").
QString rulerLabel(const Object& ruler, const RulerFormat& format);

// Draws the visible objects of `id` into the picture through a top-down
// copy of their bounding box; the picture rectangle changed (picture rows,
// y = 0 at the top; empty when nothing was drawn), nothing when memory for
// the copy ran out (the picture is then untouched).
std::optional<QRect> renderObjects(Plane24& picture, const VectorLayer& layer, int id);

}  // namespace q24::vect
