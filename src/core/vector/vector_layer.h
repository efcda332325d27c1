#pragma once
// The vector layer of a document's view: editable objects drawn over the
// picture (lines, polylines, boxes, ellipses, measuring rulers and text).
// Several tools share one layer and tell their objects apart by the
// identifier; the layer itself names no tool.
//
// Rules for the whole layer, stated once:
// - Coordinates are picture coordinates as doubles: x to the right, y = 0 at
//   the top row. The point (x, y) stands for the pixel of column x, row y;
//   painting puts it at that pixel's centre, so a box from (10, 10) to
//   (20, 20) covers the pixels 10..20 both ways.
// - Objects are kept in z-order: index 0 is drawn first, at the bottom.
// - Every object has a handle that stays the same while it lives; handles
//   are never reused. NextObject (-1) stands for the object the mouse draws
//   next: the look, identifier and style set on it are given to it.
// - Every call that changes what is drawn returns the picture rectangle
//   that changed (empty when nothing did), for the caller to repaint.
// - Looks carry colours as COLORREF (0x00BBGGRR).

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace q24::vect {

enum class Kind : uint8_t { None, Line, Box, Ellipse, Arc, Bitmap, Text, Ruler, PolyLine };
inline constexpr int KindCount = 9;
// Whether the layer draws and edits objects of the kind (arcs and bitmaps
// are not offered).
bool drawnKind(Kind kind);

enum StyleBit : uint8_t { Selectable = 1, Moveable = 2, Sizeable = 4, Visible = 8 };
inline constexpr uint8_t FullStyle = Selectable | Moveable | Sizeable | Visible;

enum class Shape : uint8_t { None, InArrow, OutArrow };
inline constexpr int ShapeCount = 3;
enum class Units : uint8_t { Pixels, Inches, Km, Meters, Centimeters, Millimeters, Microns, Nanometers };
inline constexpr int UnitsCount = 8;
enum class PenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
inline constexpr int PenStyleCount = 7;
// The layer's own numbering of the hatches.
enum class BrushStyle : uint8_t { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };
inline constexpr int BrushStyleCount = 8;
enum class Align : uint8_t { Left, Right, Center };
inline constexpr int AlignCount = 3;

// What a left drag on the view does.
enum class Interaction : uint8_t { None, PutLine, PutBox, PutEllipse, PutText, PutRuler, PutPolyLine, ObjectSelect };

struct Font {
  QString family = QStringLiteral("DejaVu Sans");
  // Pixel height of the characters; 0 fits the text to its box.
  int height = 11;
  bool bold = false, italic = false, underline = false, strikeOut = false;
  bool operator==(const Font&) const = default;
};

struct Look {
  uint32_t penColor = 0;
  uint32_t brushColor = 0;
  int penWidth = 1;
  PenStyle penStyle = PenStyle::Solid;
  BrushStyle brushStyle = BrushStyle::Solid;
  Shape beginShape = Shape::None;  // at the first point of a line
  Shape endShape = Shape::None;    // at the last
  double fontAngle = 0;            // text, degrees counterclockwise
  Align align = Align::Left;       // text
  Units units = Units::Pixels;     // ruler
  Font font;                       // text and ruler labels
  bool operator==(const Look&) const = default;
};

inline constexpr int MaxPenWidth = 100;
inline constexpr int MaxFontHeight = 4096;

struct Object {
  Kind kind = Kind::None;
  int id = 0;
  uint8_t style = FullStyle;
  Look look;
  // The ends of a line or ruler, two opposite corners of a box, ellipse or
  // text box, the corners of a polyline in order.
  std::vector<QPointF> points;
  QString text;
  bool visible() const { return (style & Visible) != 0; }
  bool operator==(const Object&) const = default;
};

// The ruler labels' number format and scale, one for the whole layer.
struct RulerFormat {
  int digits = 2;      // decimals shown
  int precision = 15;  // significant digits kept
  double scale = 1.0;  // picture pixels are multiplied by it
  double dpi = 96.0;   // for the units beyond pixels
};

// A selection grip: which object and which of its grips (the index of the
// point it moves; for boxes, ellipses and text also the edge middles).
struct GripHit {
  int handle = -1;
  int grip = -1;
};

class VectorLayer {
 public:
  static constexpr int NextObject = -1;

  // --- objects, in z-order --------------------------------------------------
  int count() const { return static_cast<int>(items_.size()); }
  int handleAt(int index) const { return items_[index].handle; }
  const Object& at(int index) const { return items_[index].object; }
  const QRectF& boundsAt(int index) const { return items_[index].bounds; }
  // -1 when the handle names no object.
  int indexOf(int handle) const;
  // nullptr when the handle names no object; NextObject gives the next object.
  const Object* object(int handle) const;
  // The rectangle painting the object may touch (empty for none).
  QRectF bounds(int handle) const;

  // Puts an object on top; its handle.
  int add(Object object, QRectF* changed = nullptr);
  QRectF remove(int handle);
  // Removes every object `which` says yes to, in one pass.
  QRectF removeIf(const std::function<bool(const Object&)>& which);
  QRectF bringToFront(int handle);
  // Changes an object (or the next one) through `edit`; the points are
  // checked afterwards and an object left with unusable points keeps its old
  // ones.
  QRectF modify(int handle, const std::function<void(Object&)>& edit);
  QRectF setPoints(int handle, std::vector<QPointF> points);
  QRectF setLook(int handle, const Look& look);
  QRectF setId(int handle, int id);
  QRectF setStyle(int handle, uint8_t style);
  // Every object's style loses Selectable, Moveable and Sizeable, and nothing
  // stays selected: the objects stay as they are drawn, out of the mouse's reach.
  QRectF lockAll();

  // --- the next object ------------------------------------------------------
  const Object& next() const { return next_; }

  // --- selection, in the order objects were selected --------------------------
  const std::vector<int>& selection() const { return selection_; }
  bool isSelected(int handle) const;
  QRectF select(int handle);
  QRectF unselect(int handle);
  QRectF unselectAll();

  // --- layer-wide -------------------------------------------------------------
  const RulerFormat& ruler() const { return ruler_; }
  // Every ruler's label follows; values are brought into range.
  QRectF setRuler(const RulerFormat& ruler);

  // --- hit testing ------------------------------------------------------------
  // The topmost visible, selectable object within `tolerance` of p; -1 for none.
  int objectAt(QPointF p, double tolerance) const;
  // A grip of a selected, sizeable object within `tolerance` of p (the
  // topmost first).
  GripHit gripAt(QPointF p, double tolerance) const;
  // The grips of an object, in picture coordinates.
  static std::vector<QPointF> grips(const Object& object);

  // --- the mouse ------------------------------------------------------------
  Interaction interaction() const { return interaction_; }
  // Another interaction ends what the mouse was doing (a polyline being
  // put, a text being typed); the same one changes nothing.
  QRectF setInteraction(Interaction interaction);
  // Left button press, move and release at picture point p; `tolerance` is
  // how far from an object or grip still hits it (a few view pixels, in
  // picture units). `extend` (Shift) adds to or takes from the selection.
  QRectF press(QPointF p, double tolerance, bool extend);
  QRectF move(QPointF p);
  QRectF release(QPointF p);
  bool dragging() const { return drag_.kind != DragKind::None; }
  // The rectangle an area drag of ObjectSelect spans now; empty for none.
  QRectF selectionArea() const;

  // --- text typed into the text object just put -------------------------------
  // The handle of the text being typed; -1 for none.
  int editing() const { return editing_; }
  QRectF typeText(const QString& text);
  QRectF backspace();
  QRectF endEditing();

 private:
  struct Item {
    int handle;
    Object object;
    QRectF bounds;
  };
  enum class DragKind { None, Put, PolyPoint, Grip, Move, Area };
  struct Drag {
    DragKind kind = DragKind::None;
    int handle = -1;
    int grip = -1;
    QPointF from;
    QPointF at;
    std::vector<std::vector<QPointF>> start;  // the moved objects' points at the press
  };

  Item* item(int handle);
  const Item* item(int handle) const;
  void reindex();
  QRectF changedItem(Item& item, const QRectF& before);
  QRectF putPress(QPointF p);
  QRectF selectPress(QPointF p, double tolerance, bool extend);
  QRectF endPolyline();

  std::vector<Item> items_;
  std::unordered_map<int, int> index_;
  int nextHandle_ = 1;
  Object next_;
  std::vector<int> selection_;
  RulerFormat ruler_;
  Interaction interaction_ = Interaction::None;
  Drag drag_;
  int polyline_ = -1;  // the polyline being put
  int editing_ = -1;
};

// The kind of object an interaction puts; Kind::None for the others.
Kind kindPut(Interaction interaction);
// Whether an object's points are usable for its kind: finite, within reach
// of any picture, and as many as the kind takes.
bool validPoints(Kind kind, const std::vector<QPointF>& points);
// The farthest a coordinate may lie from the picture's origin.
inline constexpr double CoordinateLimit = 1e7;

}  // namespace q24::vect
