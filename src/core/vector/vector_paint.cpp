/*
 * Paints the vector layer's objects with QPainter, both on the view and into the picture itself.
 * paintLayer adds a half-pixel shift to the caller's transform so that picture points fall on
 * pixel centres. It then walks the layer in order, skipping hidden objects, objects of another id
 * and objects outside the clip, and passes each one to paintObject, which picks the painter for
 * its kind. The view's grips and frames are drawn last, in device pixels. paintedBounds measures
 * arrows, ticks and labels with the same helpers the painters use, so the bounds agree with what
 * is drawn. renderObjects copies the area spanned by one id's objects from the three-byte picture
 * into a 32-bit canvas, paints them there and writes the area back.
 */
#include "vector/vector_paint.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>

#include "base/plane_memory.h"
#include "platform/ipl/detail.h"

namespace q24::vect {

namespace {

// The font database needs a QGuiApplication.
bool fontsAvailable() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && app->inherits("QGuiApplication");
}

// The low byte is red, the next green, the third blue, so 0x0000ff is pure red; any bits above the
// third byte are dropped.
QColor colorOf(uint32_t ref) { return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff); }

// Any value outside the listed cases falls back to no brush.
Qt::BrushStyle qtBrushStyle(BrushStyle s) {
  switch (s) {
    case BrushStyle::Solid: return Qt::SolidPattern;
    case BrushStyle::Clear: return Qt::NoBrush;
    case BrushStyle::Horizontal: return Qt::HorPattern;
    case BrushStyle::Vertical: return Qt::VerPattern;
    case BrushStyle::FDiagonal: return Qt::FDiagPattern;
    case BrushStyle::BDiagonal: return Qt::BDiagPattern;
    case BrushStyle::Cross: return Qt::CrossPattern;
    case BrushStyle::DiagCross: return Qt::DiagCrossPattern;
  }
  return Qt::NoBrush;
}

// InsideFrame draws as a plain solid line; keeping it inside the box is done by framed, which
// shrinks the rectangle. Unlisted values draw solid.
Qt::PenStyle qtPenStyle(PenStyle s) {
  switch (s) {
    case PenStyle::Solid:
    case PenStyle::InsideFrame: return Qt::SolidLine;
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Clear: return Qt::NoPen;
  }
  return Qt::SolidLine;
}

// A Clear pen returns before width and caps are set. Widths above 1 get round caps. Boxes and
// arrow heads pass a miter join so their corners stay sharp.
QPen penOf(const Look& l, Qt::PenJoinStyle join = Qt::RoundJoin) {
  const Qt::PenStyle style = qtPenStyle(l.penStyle);
  if (style == Qt::NoPen) return QPen(Qt::NoPen);
  // Square ends: a one-pixel line covers both its end pixels.
  return QPen(QBrush(colorOf(l.penColor)), l.penWidth, style, l.penWidth > 1 ? Qt::RoundCap : Qt::SquareCap,
              join);
}

QBrush brushOf(const Look& l) {
  const Qt::BrushStyle style = qtBrushStyle(l.brushStyle);
  return style == Qt::NoBrush ? QBrush(Qt::NoBrush) : QBrush(colorOf(l.brushColor), style);
}

// Reads the first two points, so the object must have at least two. normalized gives a positive
// width and height whichever way the box was dragged.
QRectF boxOf(const Object& o) { return QRectF(o.points[0], o.points[1]).normalized(); }

// Points stand at pixel centres: a fill alone reaches half a pixel further
// to cover the box's edge pixels.
QRectF wholePixels(const QRectF& r) { return r.adjusted(-0.5, -0.5, 0.5, 0.5); }

// An inside-frame pen stays within the box.
QRectF framed(const Object& o) {
  // With no pen the fill alone has to reach the edge pixels. With an inside-frame pen of width w
  // the box is inset by (w-1)/2, but never by more than half its width or height. For example,
  // width 5 on a 100x3 box insets min(2, 50, 1.5) = 1.5, so the rectangle collapses to a line
  // instead of turning inside out. Other pens keep the raw box, with the pen centred on its edges.
  QRectF r = boxOf(o);
  if (o.look.penStyle == PenStyle::Clear) return wholePixels(r);
  if (o.look.penStyle == PenStyle::InsideFrame && o.look.penWidth > 1) {
    const double in = std::min({(o.look.penWidth - 1) / 2.0, r.width() / 2, r.height() / 2});
    r.adjust(in, in, -in, -in);
  }
  return r;
}

// Starts from points[0], so the vector must not be empty.
QRectF pointsBox(const std::vector<QPointF>& points) {
  double l = points[0].x(), r = l, t = points[0].y(), b = t;
  for (const QPointF& p : points) {
    l = std::min(l, p.x());
    r = std::max(r, p.x());
    t = std::min(t, p.y());
    b = std::max(b, p.y());
  }
  return QRectF(QPointF(l, t), QPointF(r, b));
}

// For a pen of width 2 the arrow head is 12 pixels long and a ruler tick reaches 6 pixels to each
// side.
double arrowLength(const Look& l) { return 6.0 + 3.0 * l.penWidth; }
double tickLength(const Look& l) { return 4.0 + l.penWidth; }

// The pixel size is held at 1 or more, so a zero or negative height still gives a usable font.
QFont fontOf(const Font& f, int pixelHeight) {
  QFont font(f.family);
  font.setPixelSize(std::max(1, pixelHeight));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikeOut);
  return font;
}

// A height of zero or less means "unset" for rulers and falls back to 11 pixels.
int rulerFontHeight(const Look& l) { return l.font.height > 0 ? l.font.height : 11; }

// Where a ruler's label stands: centred over the ruler's middle, on the
// side of its upward normal, clear of the ticks.
QRectF labelRect(const Object& o, const QString& label) {
  // Without a font database the size is estimated at 0.6 of the height per character and 1.2
  // heights tall. At height 11, "12.50 mm" gives 52.8 x 13.2.
  const int height = rulerFontHeight(o.look);
  QSizeF size;
  if (fontsAvailable()) {
    size = QFontMetricsF(fontOf(o.look.font, height)).size(0, label);
  } else {
    size = QSizeF(0.6 * height * label.size(), 1.2 * height);
  }
  const QPointF a = o.points[0], b = o.points[1];
  // The normal is flipped so it points up (negative y). On a vertical ruler it points left
  // instead. A zero-length ruler uses (0, -1).
  QPointF n(-(b - a).y(), (b - a).x());
  const double length = std::hypot(n.x(), n.y());
  n = length > 0 ? n / length : QPointF(0, -1);
  if (n.y() > 0 || (n.y() == 0 && n.x() > 0)) n = -n;
  // The label centre moves out by the tick length plus half the label's extent along the normal.
  // On a horizontal ruler that is half the label's height, so the label's lower edge sits a tick's
  // length above the line.
  const double away = tickLength(o.look) + std::hypot(size.width() * n.x(), size.height() * n.y()) / 2;
  const QPointF centre = (a + b) / 2 + away * n;
  return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

// An OutArrow puts its tip at `end`, pointing away from `from`. Any other shape puts the base at
// `end` with the tip pulled back toward `from`. The head is a triangle arrowLength long and
// arrowLength wide at its base.
void paintArrow(QPainter& p, const Look& l, QPointF from, QPointF end, Shape shape) {
  if (shape == Shape::None) return;
  const QPointF v = end - from;
  const double length = std::hypot(v.x(), v.y());
  if (length <= 0) return;
  const QPointF d = v / length, n(-d.y(), d.x());
  const double size = arrowLength(l);
  const QPointF tip = shape == Shape::OutArrow ? end : end - size * d;
  const QPointF base = shape == Shape::OutArrow ? end - size * d : end;
  const QPolygonF head({tip, base + size / 2 * n, base - size / 2 * n});
  QPen pen = penOf(l, Qt::MiterJoin);
  // Dashed or dotted pens are made solid for the small head outline; a missing pen stays missing.
  if (pen.style() != Qt::NoPen) pen.setStyle(Qt::SolidLine);
  p.setPen(pen);
  p.setBrush(brushOf(l));
  p.drawPolygon(head);
}

// Painting happens in coordinates centred on the box, so the rotation by fontAngle turns about the
// box centre. The fill goes under the text. Text is drawn only when there is some, the pen is not
// Clear, fonts are available and the box has area. It is clipped to the box. The caller's
// transform is put back at the end because the translate and rotate happen outside save/restore.
void paintText(QPainter& p, const Object& o) {
  const QRectF r = boxOf(o);
  const QPointF c = r.center();
  const QRectF local = r.translated(-c);
  const QTransform saved = p.transform();
  p.translate(c);
  if (o.look.fontAngle != 0) p.rotate(-o.look.fontAngle);
  const QBrush brush = brushOf(o.look);
  if (brush.style() != Qt::NoBrush) {
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawRect(wholePixels(local));
  }
  if (!o.text.isEmpty() && o.look.penStyle != PenStyle::Clear && fontsAvailable() && local.width() > 0 &&
      local.height() > 0) {
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setClipRect(local, Qt::IntersectClip);
    p.setPen(colorOf(o.look.penColor));
    int align = Qt::AlignTop | Qt::TextExpandTabs;
    switch (o.look.align) {
      case Align::Left: align |= Qt::AlignLeft; break;
      case Align::Right: align |= Qt::AlignRight; break;
      case Align::Center: align |= Qt::AlignHCenter; break;
    }
    if (o.look.font.height > 0) {
      p.setFont(fontOf(o.look.font, o.look.font.height));
      p.drawText(local, align, o.text);
    } else {
      // Stretched: the text block is scaled to fill the box.
      constexpr int Base = 64;
      // At a base of 64 pixels the block is laid out once and then scaled on each axis separately.
      // For example, a 200x64 block in a 100x32 box is scaled by 0.5 and 0.5.
      const QFont font = fontOf(o.look.font, Base);
      const QRectF block = QFontMetricsF(font).boundingRect(QRectF(), align, o.text);
      if (block.width() > 0 && block.height() > 0) {
        p.setFont(font);
        p.translate(local.topLeft());
        p.scale(local.width() / block.width(), local.height() / block.height());
        p.drawText(QRectF(QPointF(0, 0), block.size()), align, o.text);
      }
    }
    p.restore();
  }
  p.setTransform(saved);
}

// A Clear pen draws nothing, not even the label. Otherwise the line and both end ticks are always
// solid. Each tick runs tickLength to both sides of its end point, perpendicular to the ruler; a
// zero-length ruler uses a vertical tick.
void paintRuler(QPainter& p, const Object& o, const RulerFormat& format) {
  const QPointF a = o.points[0], b = o.points[1];
  QPen pen = penOf(o.look);
  if (pen.style() == Qt::NoPen) return;
  pen.setStyle(Qt::SolidLine);
  p.setPen(pen);
  p.drawLine(a, b);
  const QPointF v = b - a;
  const double length = std::hypot(v.x(), v.y());
  const QPointF n = length > 0 ? QPointF(-v.y(), v.x()) / length : QPointF(0, 1);
  const double tick = tickLength(o.look);
  p.drawLine(a - tick * n, a + tick * n);
  p.drawLine(b - tick * n, b + tick * n);
  if (!fontsAvailable()) return;
  const QString label = rulerLabel(o, format);
  p.save();
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setFont(fontOf(o.look.font, rulerFontHeight(o.look)));
  p.drawText(labelRect(o, label), Qt::AlignCenter, label);
  p.restore();
}

// The begin arrow is aimed from the second point toward the first, so both heads sit at their own
// ends. Kinds not listed draw nothing.
void paintObject(QPainter& p, const Object& o, const RulerFormat& format) {
  switch (o.kind) {
    case Kind::Line:
      p.setPen(penOf(o.look));
      p.drawLine(o.points[0], o.points[1]);
      paintArrow(p, o.look, o.points[1], o.points[0], o.look.beginShape);
      paintArrow(p, o.look, o.points[0], o.points[1], o.look.endShape);
      break;
    case Kind::PolyLine:
      p.setPen(penOf(o.look));
      p.drawPolyline(o.points.data(), static_cast<int>(o.points.size()));
      break;
    case Kind::Box:
      p.setPen(penOf(o.look, Qt::MiterJoin));
      p.setBrush(brushOf(o.look));
      p.drawRect(framed(o));
      break;
    case Kind::Ellipse:
      p.setPen(penOf(o.look));
      p.setBrush(brushOf(o.look));
      p.drawEllipse(framed(o));
      break;
    case Kind::Text: paintText(p, o); break;
    case Kind::Ruler: paintRuler(p, o, format); break;
    default: break;
  }
}

// The view's marks, in device pixels: grips of the selected objects, the
// frame of the text being typed, the area being dragged.
void paintMarks(QPainter& p, const VectorLayer& layer, const QTransform& toDevice, const QRectF& deviceClip) {
  // The transform is reset so the marks are sized in device pixels. `toDevice` already includes
  // the painter's earlier transform. The editing frame is rotated about the box centre by the text
  // angle, as paintText does.
  p.setTransform(QTransform());
  p.setRenderHint(QPainter::Antialiasing, false);
  if (layer.editing() >= 0) {
    const Object& o = *layer.object(layer.editing());
    const QRectF r = boxOf(o);
    QTransform t;
    t.translate(r.center().x(), r.center().y());
    t.rotate(-o.look.fontAngle);
    t.translate(-r.center().x(), -r.center().y());
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(toDevice.map(t.map(QPolygonF(r))));
  }
  const QRectF area = layer.selectionArea();
  if (!area.isNull()) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(toDevice.mapRect(area));
  }
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  for (const int h : layer.selection()) {
    const Object* o = layer.object(h);
    // Selection handles that no longer name an object, or that name a hidden one, are skipped.
    if (!o || !o->visible()) continue;
    for (const QPointF& g : VectorLayer::grips(*o)) {
      const QPointF at = toDevice.map(g);
      // The device position is floored to a whole pixel. The rectangle is GripSize - 1 wide
      // because an unantialiased one-pixel outline covers GripSize pixels in all.
      const QRectF box(std::floor(at.x()) - GripSize / 2, std::floor(at.y()) - GripSize / 2, GripSize - 1,
                       GripSize - 1);
      // Grips are culled only when a device clip is given; with an empty clip every grip is drawn.
      if (deviceClip.isEmpty() || box.intersects(deviceClip)) p.drawRect(box);
    }
  }
}

}  // namespace

// The length is multiplied by the format's scale to get pixels, then divided by dpi to get inches.
// Pixel units take the pixel value directly, so the first PerInch entry is never read. For
// example, 100 pixels at scale 1 and dpi 100 is 25.4 mm. Precision 2 turns this into "25", and 2
// digits print "25.00 mm". The units value indexes both tables, so it must be below UnitsCount.
QString rulerLabel(const Object& o, const RulerFormat& f) {
  const QPointF v = o.points[1] - o.points[0];
  const double pixels = std::hypot(v.x(), v.y()) * f.scale;
  const double inches = pixels / f.dpi;
  static constexpr std::array<const char*, UnitsCount> Suffix = {"px", "in", "km", "m", "cm", "mm", "µm", "nm"};
  static constexpr std::array<double, UnitsCount> PerInch = {0, 1, 2.54e-5, 0.0254, 2.54, 25.4, 25400, 25400000};
  const int unit = static_cast<int>(o.look.units);
  double value = unit == 0 ? pixels : inches * PerInch[unit];
  // The precision keeps that many significant digits, the decimals say how
  // many are shown.
  char kept[64];
  std::snprintf(kept, sizeof kept, "%.*g", std::clamp(f.precision, 1, 17), value);
  value = std::strtod(kept, nullptr);
  return QString::number(value, 'f', std::clamp(f.digits, 0, 100)) + QLatin1Char(' ') +
         QString::fromUtf8(Suffix[unit]);
}

// Invalid point sets give a null rectangle. For a pen of width 3 the margin is 3.5. A line with
// either head grows by the arrow length on every side. A ruler adds its tick length and includes
// its label padded by 2. Rotated text uses the bounding box of its box turned about the centre.
QRectF paintedBounds(const Object& o, const RulerFormat& ruler) {
  if (!validPoints(o.kind, o.points)) return {};
  // Half the pen, the pixel-centre offset and a pixel of rounding.
  double margin = o.look.penWidth / 2.0 + 2;
  QRectF box = pointsBox(o.points);
  switch (o.kind) {
    case Kind::Line:
      if (o.look.beginShape != Shape::None || o.look.endShape != Shape::None) margin += arrowLength(o.look);
      break;
    case Kind::Ruler: {
      margin += tickLength(o.look);
      const QRectF label = labelRect(o, rulerLabel(o, ruler));
      box |= label.adjusted(-2, -2, 2, 2);
      break;
    }
    case Kind::Text:
      if (o.look.fontAngle != 0) {
        const QPointF c = box.center();
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(-o.look.fontAngle);
        t.translate(-c.x(), -c.y());
        box = t.mapRect(box);
      }
      break;
    default:
      break;
  }
  return box.adjusted(-margin, -margin, margin, margin);
}

void paintLayer(QPainter& p, const VectorLayer& layer, const QTransform& pictureToDevice,
                const PaintOptions& options) {
  // The half-pixel shift comes before pictureToDevice, so it is in picture units. It is then
  // combined with the painter's current transform rather than replacing it.
  const QTransform toDevice = QTransform::fromTranslate(0.5, 0.5) * pictureToDevice;
  const QTransform saved = p.transform();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setTransform(toDevice, true);
  // Hatches start at the picture's origin wherever the picture is shown.
  p.setBrushOrigin(0, 0);
  const bool clipped = !options.clip.isEmpty();
  const RulerFormat& format = layer.ruler();
  for (int i = 0; i < layer.count(); ++i) {
    const Object& o = layer.at(i);
    if (!o.visible() || (options.id && o.id != *options.id)) continue;
    // Objects are culled by the layer's stored bounds, not by recomputing them.
    if (clipped && !layer.boundsAt(i).intersects(options.clip)) continue;
    paintObject(p, o, format);
  }
  if (options.grips) {
    // The clip is mapped without the half-pixel shift, through the caller's transform and the
    // painter's original one.
    const QRectF deviceClip = clipped ? (pictureToDevice * saved).mapRect(options.clip) : QRectF();
    paintMarks(p, layer, toDevice * saved, deviceClip);
  }
  p.restore();
}

// An empty picture or an empty area returns an empty rectangle rather than nullopt. The area is
// the aligned union of the bounds of the visible objects with `id`, cut to the picture. The canvas
// uses 4 bytes per pixel. Failing to allocate it returns nullopt before the picture is touched.
std::optional<QRect> renderObjects(Plane24& picture, const VectorLayer& layer, int id) {
  if (picture.empty()) return QRect();
  QRectF spanned;
  for (int i = 0; i < layer.count(); ++i)
    if (layer.at(i).visible() && layer.at(i).id == id) spanned |= layer.boundsAt(i);
  const QRect area = spanned.toAlignedRect() & QRect(0, 0, picture.width(), picture.height());
  if (area.isEmpty()) return QRect();
  // Plane memory (huge pages where it is large): a fresh picture-sized
  // canvas costs less in page faults than a QImage of its own.
  const qsizetype stride = qsizetype{4} * area.width();
  PlaneMemory memory;
  try {
    memory = PlaneMemory(static_cast<size_t>(stride) * static_cast<size_t>(area.height()));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  uchar* bits = memory.data();
  // The QImage wraps `memory` without owning it. `memory` is declared first, so it is destroyed
  // after the image.
  QImage canvas(bits, area.width(), area.height(), stride, QImage::Format_RGB32);
  if (canvas.isNull()) return std::nullopt;
  const int64_t width = area.width();
  // In picture rows, byte 0 goes to the low byte of the 32-bit pixel and byte 2 to bits 16 to 23.
  // The canvas is opaque, and the write-back reverses this mapping. Each row range touches only
  // its own rows.
  ipl::detail::forRows(area.height(), width, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const uint8_t* src = picture.pictureRow(area.top() + y) + 3 * area.left();
      auto* dst = reinterpret_cast<uint32_t*>(bits + y * stride);
      for (int64_t x = 0; x < width; ++x, src += 3)
        dst[x] = 0xff000000u | uint32_t{src[2]} << 16 | uint32_t{src[1]} << 8 | src[0];
    }
  });
  {
    // The painter is scoped so painting has finished before the canvas is copied back. The
    // translation puts the area's top-left corner at the canvas origin.
    QPainter p(&canvas);
    PaintOptions options;
    options.clip = area;
    options.id = id;
    paintLayer(p, layer, QTransform::fromTranslate(-area.left(), -area.top()), options);
  }
  ipl::detail::forRows(area.height(), width, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      uint8_t* dst = picture.pictureRow(area.top() + y) + 3 * area.left();
      const auto* src = reinterpret_cast<const uint32_t*>(bits + y * stride);
      for (int64_t x = 0; x < width; ++x, dst += 3) {
        const uint32_t v = src[x];
        dst[0] = static_cast<uint8_t>(v);
        dst[1] = static_cast<uint8_t>(v >> 8);
        dst[2] = static_cast<uint8_t>(v >> 16);
      }
    }
  });
  return area;
}

}  // namespace q24::vect
