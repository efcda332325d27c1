/*
 * Keeps the layer's objects in z-order in a vector of items, each with its handle and cached
 * painted bounds, plus a map from handle to index. It also holds the mouse state that puts, drags,
 * selects and types into those objects. Every edit of a stored object goes through modify: it
 * sanitizes the look, falls back to the old points or drops the object, and refreshes the bounds.
 * Any call that erases or reorders items must then call reindex, which rebuilds the map and clears
 * selection, polyline, editing and drag references to handles that are gone. press picks a drag
 * kind and records press-time points in drag_, move applies the pointer against them, and release
 * finishes the drag.
 */
#include "vector/vector_layer.h"

#include <algorithm>
#include <cmath>

#include "vector/vector_paint.h"

namespace q24::vect {

namespace {

// Projects p onto the segment, with t clamped to 0..1; a zero-length segment gives t = 0, the
// distance to a. Example: a (0,0), b (10,0), p (15,3): t = 1.5 clamps to 1, q = (-5,-3), distance
// √34 ≈ 5.83.
double distanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  const double length2 = QPointF::dotProduct(d, d);
  double t = length2 > 0 ? QPointF::dotProduct(p - a, d) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const QPointF q = a + t * d - p;
  return std::hypot(q.x(), q.y());
}

// A box's grips: four corners, then the middles of the top, right, bottom
// and left edges. Each moves the x of point 0 or 1 (or none) and the y of
// point 0 or 1 (or none).
struct BoxGrip {
  int x, y;
};
// A coordinate of -1 means the middle when grips are placed, and that axis stays put when the grip
// is dragged. Example: {-1, 0} sits at the middle x and point 0's y, and dragging it changes only
// point 0's y.
constexpr BoxGrip BoxGrips[8] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {1, -1}, {-1, 1}, {0, -1}};

// The kinds whose two points are opposite corners, and which therefore get eight grips instead of
// one per point.
bool boxLike(Kind k) { return k == Kind::Box || k == Kind::Ellipse || k == Kind::Text; }

// The text box turned by the object's angle around its centre: p in the
// box's own unturned frame.
QPointF unturned(const Object& o, QPointF p) {
  // Other kinds and unturned text give p back as it is.
  if (o.kind != Kind::Text || o.look.fontAngle == 0) return p;
  const QPointF c = QRectF(o.points[0], o.points[1]).normalized().center();
  // Counterclockwise on screen is clockwise in y-down coordinates.
  const double a = o.look.fontAngle * M_PI / 180.0;
  const double cs = std::cos(a), sn = std::sin(a);
  const QPointF d = p - c;
  // Example: angle 90, centre (0,0), p (0,-5), just above the centre on screen: the result is
  // (5,0). The part of the text drawn upward lies to the right in the unturned box.
  return c + QPointF(d.x() * cs - d.y() * sn, d.x() * sn + d.y() * cs);
}

bool hits(const Object& o, QPointF p, double tolerance) {
  // The stroke reaches half the pen width past the geometry, so the tolerance grows by that much:
  // tolerance 3 with pen width 4 gives 5.
  const double reach = tolerance + o.look.penWidth / 2.0;
  switch (o.kind) {
    case Kind::Line:
    case Kind::Ruler:
    case Kind::PolyLine:
      for (size_t i = 1; i < o.points.size(); ++i)
        if (distanceToSegment(p, o.points[i - 1], o.points[i]) <= reach) return true;
      return false;
    case Kind::Box:
    case Kind::Text: {
      // Boxes and text hit anywhere inside, not only on the outline.
      const QRectF r = QRectF(o.points[0], o.points[1]).normalized().adjusted(-reach, -reach, reach, reach);
      return r.contains(unturned(o, p));
    }
    case Kind::Ellipse: {
      const QRectF r = QRectF(o.points[0], o.points[1]).normalized();
      // Tests p against an ellipse whose radii are grown by reach. Example: box 0..20 × 0..10 with
      // reach 2 gives rx 12 and ry 7, and p (22,5) gives dx 1 and dy 0, a hit.
      const double rx = r.width() / 2 + reach, ry = r.height() / 2 + reach;
      const double dx = (p.x() - r.center().x()) / rx, dy = (p.y() - r.center().y()) / ry;
      return dx * dx + dy * dy <= 1;
    }
    // None, Arc and Bitmap objects are never hit.
    default:
      return false;
  }
}

// Brought into range rather than refused. Height 0 stays allowed, and the colour masks drop the
// top byte of the COLORREF.
void sanitize(Look& look) {
  look.penWidth = std::clamp(look.penWidth, 1, MaxPenWidth);
  if (!std::isfinite(look.fontAngle)) look.fontAngle = 0;
  look.font.height = std::clamp(look.font.height, 0, MaxFontHeight);
  look.penColor &= 0xFFFFFF;
  look.brushColor &= 0xFFFFFF;
}

}  // namespace

bool drawnKind(Kind kind) {
  switch (kind) {
    case Kind::Line:
    case Kind::Box:
    case Kind::Ellipse:
    case Kind::Text:
    case Kind::Ruler:
    case Kind::PolyLine:
      return true;
    default:
      return false;
  }
}

Kind kindPut(Interaction interaction) {
  switch (interaction) {
    case Interaction::PutLine: return Kind::Line;
    case Interaction::PutBox: return Kind::Box;
    case Interaction::PutEllipse: return Kind::Ellipse;
    case Interaction::PutText: return Kind::Text;
    case Interaction::PutRuler: return Kind::Ruler;
    case Interaction::PutPolyLine: return Kind::PolyLine;
    default: return Kind::None;
  }
}

// Polylines need two points or more, every other drawn kind exactly two. NaN and infinities fail
// the isfinite test.
bool validPoints(Kind kind, const std::vector<QPointF>& points) {
  if (!drawnKind(kind)) return false;
  if (kind == Kind::PolyLine ? points.size() < 2 : points.size() != 2) return false;
  return std::all_of(points.begin(), points.end(), [](QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) <= CoordinateLimit &&
           std::abs(p.y()) <= CoordinateLimit;
  });
}

// --- objects -----------------------------------------------------------------------

VectorLayer::Item* VectorLayer::item(int handle) {
  const auto it = index_.find(handle);
  // The pointer goes stale once items_ grows or shrinks.
  return it == index_.end() ? nullptr : &items_[it->second];
}

const VectorLayer::Item* VectorLayer::item(int handle) const {
  const auto it = index_.find(handle);
  return it == index_.end() ? nullptr : &items_[it->second];
}

// Needed after each erase or rotate, since later items change index. It also forgets handles that
// no longer exist wherever the layer still refers to them.
void VectorLayer::reindex() {
  index_.clear();
  for (int i = 0; i < count(); ++i) index_[items_[i].handle] = i;
  std::erase_if(selection_, [this](int h) { return !index_.contains(h); });
  if (polyline_ >= 0 && !index_.contains(polyline_)) polyline_ = -1;
  if (editing_ >= 0 && !index_.contains(editing_)) editing_ = -1;
  if (drag_.handle >= 0 && !index_.contains(drag_.handle)) drag_ = {};
}

int VectorLayer::indexOf(int handle) const {
  const auto it = index_.find(handle);
  return it == index_.end() ? -1 : it->second;
}

const Object* VectorLayer::object(int handle) const {
  // Handles start at 1, so -1 never clashes with a stored object.
  if (handle == NextObject) return &next_;
  const Item* i = item(handle);
  return i ? &i->object : nullptr;
}

QRectF VectorLayer::bounds(int handle) const {
  const Item* i = item(handle);
  return i ? i->bounds : QRectF();
}

// Points unusable for the kind give -1, add nothing and leave *changed untouched.
int VectorLayer::add(Object object, QRectF* changed) {
  if (!validPoints(object.kind, object.points)) return -1;
  sanitize(object.look);
  const int handle = nextHandle_++;
  // Bounds are taken after sanitize and with the current ruler format.
  const QRectF b = paintedBounds(object, ruler_);
  items_.push_back({handle, std::move(object), b});
  // Appending shifts no other index, so a full reindex is not needed.
  index_[handle] = count() - 1;
  if (changed) *changed = b;
  return handle;
}

QRectF VectorLayer::remove(int handle) {
  const int index = indexOf(handle);
  if (index < 0) return {};
  const QRectF b = items_[index].bounds;
  items_.erase(items_.begin() + index);
  reindex();
  return b;
}

QRectF VectorLayer::removeIf(const std::function<bool(const Object&)>& which) {
  QRectF changed;
  // Unions the bounds of every removed item and reindexes once at the end.
  std::erase_if(items_, [&](const Item& i) {
    if (!which(i.object)) return false;
    changed |= i.bounds;
    return true;
  });
  reindex();
  return changed;
}

QRectF VectorLayer::bringToFront(int handle) {
  const int index = indexOf(handle);
  if (index < 0 || index == count() - 1) return {};
  // Moves only that item to the end and keeps the others' order: A B C D with B brought forward
  // gives A C D B. Only B's area needs repainting, since it now covers what was drawn over it.
  std::rotate(items_.begin() + index, items_.begin() + index + 1, items_.end());
  reindex();
  return items_.back().bounds;
}

QRectF VectorLayer::changedItem(Item& i, const QRectF& before) {
  i.bounds = paintedBounds(i.object, ruler_);
  // The union covers both where the object was and where it is now.
  return before | i.bounds;
}

QRectF VectorLayer::modify(int handle, const std::function<void(Object&)>& edit) {
  // The next object has no item or bounds, so nothing is repainted and its points go unchecked.
  if (handle == NextObject) {
    edit(next_);
    sanitize(next_.look);
    return {};
  }
  Item* i = item(handle);
  if (!i) return {};
  const QRectF before = i->bounds;
  std::vector<QPointF> points = i->object.points;
  edit(i->object);
  sanitize(i->object.look);
  // New points the kind rejects are replaced by the ones from before the edit.
  if (!validPoints(i->object.kind, i->object.points)) i->object.points = std::move(points);
  // Still invalid only if the edit changed the kind. Example: a three-corner polyline turned into
  // a Line fails with its old points too, so it is removed.
  if (!validPoints(i->object.kind, i->object.points)) {
    // A kind the points do not suit: the object goes.
    return remove(handle) | before;
  }
  return changedItem(*i, before);
}

QRectF VectorLayer::setPoints(int handle, std::vector<QPointF> points) {
  return modify(handle, [&](Object& o) { o.points = std::move(points); });
}

QRectF VectorLayer::setLook(int handle, const Look& look) {
  return modify(handle, [&](Object& o) { o.look = look; });
}

QRectF VectorLayer::setId(int handle, int id) {
  return modify(handle, [id](Object& o) { o.id = id; });
}

QRectF VectorLayer::setStyle(int handle, uint8_t style) {
  // Bits outside the four style flags are dropped. An object that is no longer selectable also
  // leaves the selection.
  style &= FullStyle;
  QRectF changed = modify(handle, [style](Object& o) { o.style = style; });
  if (!(style & Selectable)) changed |= unselect(handle);
  return changed;
}

QRectF VectorLayer::lockAll() {
  QRectF changed = unselectAll();
  // Keeps only the Visible bit.
  for (Item& i : items_) i.object.style &= Visible;
  changed |= setInteraction(Interaction::None);
  return changed;
}

QRectF VectorLayer::setRuler(const RulerFormat& ruler) {
  RulerFormat r = ruler;
  r.digits = std::clamp(r.digits, 0, 100);
  r.precision = std::clamp(r.precision, 1, 100);
  // A non-finite or non-positive scale or dpi keeps the current value.
  if (!std::isfinite(r.scale) || r.scale <= 0) r.scale = ruler_.scale;
  if (!std::isfinite(r.dpi) || r.dpi <= 0) r.dpi = ruler_.dpi;
  // An unchanged format rebuilds nothing and returns empty.
  if (r.digits == ruler_.digits && r.precision == ruler_.precision && r.scale == ruler_.scale &&
      r.dpi == ruler_.dpi)
    return {};
  ruler_ = r;
  QRectF changed;
  // Only rulers are rebuilt, since only their labels depend on the format.
  for (Item& i : items_)
    if (i.object.kind == Kind::Ruler) changed |= changedItem(i, i.bounds);
  return changed;
}

// --- selection ---------------------------------------------------------------------

bool VectorLayer::isSelected(int handle) const {
  return std::find(selection_.begin(), selection_.end(), handle) != selection_.end();
}

QRectF VectorLayer::select(int handle) {
  const Item* i = item(handle);
  // Refuses unknown handles, objects without Selectable and handles already selected, so the
  // selection holds no duplicates.
  if (!i || !(i->object.style & Selectable) || isSelected(handle)) return {};
  selection_.push_back(handle);
  return i->bounds;
}

QRectF VectorLayer::unselect(int handle) {
  const auto it = std::find(selection_.begin(), selection_.end(), handle);
  if (it == selection_.end()) return {};
  selection_.erase(it);
  return bounds(handle);
}

QRectF VectorLayer::unselectAll() {
  QRectF changed;
  for (const int h : selection_) changed |= bounds(h);
  selection_.clear();
  return changed;
}

// --- hit testing ---------------------------------------------------------------------

int VectorLayer::objectAt(QPointF p, double tolerance) const {
  // Scans from the top of the z-order down. Hidden or unselectable objects let the press through
  // to the objects below them.
  for (int i = count() - 1; i >= 0; --i) {
    const Object& o = items_[i].object;
    if (o.visible() && (o.style & Selectable) && hits(o, p, tolerance)) return items_[i].handle;
  }
  return -1;
}

std::vector<QPointF> VectorLayer::grips(const Object& o) {
  // For lines, rulers and polylines each point is a grip, so the grip index is the point index.
  if (!boxLike(o.kind)) return o.points;
  std::vector<QPointF> g;
  const QPointF a = o.points[0], b = o.points[1];
  const QPointF m = (a + b) / 2;
  for (const BoxGrip& bg : BoxGrips) {
    const QPointF x = bg.x < 0 ? m : bg.x == 0 ? a : b;
    const QPointF y = bg.y < 0 ? m : bg.y == 0 ? a : b;
    // Example: a (0,0), b (20,10): m (10,5), giving (0,0) (20,0) (20,10) (0,10) (10,0) (20,5)
    // (10,10) (0,5).
    g.emplace_back(x.x(), y.y());
  }
  return g;
}

GripHit VectorLayer::gripAt(QPointF p, double tolerance) const {
  for (int i = count() - 1; i >= 0; --i) {
    const Item& it = items_[i];
    if (!(it.object.style & Sizeable) || !it.object.visible() || !isSelected(it.handle)) continue;
    const std::vector<QPointF> g = grips(it.object);
    for (int k = 0; k < static_cast<int>(g.size()); ++k)
      if (std::abs(g[k].x() - p.x()) <= tolerance && std::abs(g[k].y() - p.y()) <= tolerance)
        return {it.handle, k};
  }
  return {};
}

// --- the mouse -------------------------------------------------------------------------

QRectF VectorLayer::setInteraction(Interaction interaction) {
  if (interaction == interaction_) return {};
  // Typing and a polyline under way end before drag_ is cleared. An area drag returns its
  // rectangle so its outline is repainted away.
  QRectF changed = endEditing();
  changed |= endPolyline();
  if (drag_.kind == DragKind::Area) changed |= selectionArea();
  drag_ = {};
  interaction_ = interaction;
  return changed;
}

QRectF VectorLayer::selectionArea() const {
  if (drag_.kind != DragKind::Area) return {};
  return QRectF(drag_.from, drag_.at).normalized();
}

QRectF VectorLayer::press(QPointF p, double tolerance, bool extend) {
  // Non-finite points are ignored outright and typing goes on.
  if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return {};
  QRectF changed = endEditing();
  drag_ = {};
  switch (interaction_) {
    case Interaction::None: return changed;
    case Interaction::ObjectSelect: return changed | selectPress(p, tolerance, extend);
    default: break;
  }
  if (interaction_ == Interaction::PutPolyLine && polyline_ >= 0) {
    // indexOf cannot give -1 here, since reindex clears polyline_ once its object is gone.
    const Object& poly = items_[indexOf(polyline_)].object;
    const QPointF last = poly.points.back();
    // A press on the last corner (the second click of a double click) ends it.
    if (std::abs(last.x() - p.x()) <= tolerance && std::abs(last.y() - p.y()) <= tolerance)
      return changed | endPolyline();
    // A polyline clicked without a drag still has its two equal starting points. Example:
    // [(0,0),(0,0)] with a press at (5,5) becomes [(0,0),(5,5)], not three points.
    const bool single = poly.points.size() == 2 && poly.points[0] == poly.points[1];
    changed |= modify(polyline_, [&](Object& o) {
      if (single)
        o.points.back() = p;
      else
        o.points.push_back(p);
    });
    drag_ = {DragKind::PolyPoint, polyline_, -1, p, p, {}};
    return changed;
  }
  return changed | putPress(p);
}

QRectF VectorLayer::putPress(QPointF p) {
  // The new object takes the next object's look, identifier and style. It starts with zero size,
  // which validPoints accepts.
  Object o = next_;
  o.kind = kindPut(interaction_);
  o.points = {p, p};
  o.text.clear();
  QRectF changed;
  const int handle = add(std::move(o), &changed);
  if (handle < 0) return {};
  if (interaction_ == Interaction::PutPolyLine) {
    polyline_ = handle;
    drag_ = {DragKind::PolyPoint, handle, -1, p, p, {}};
  } else {
    drag_ = {DragKind::Put, handle, -1, p, p, {}};
  }
  return changed;
}

QRectF VectorLayer::selectPress(QPointF p, double tolerance, bool extend) {
  if (!extend) {
    // Without Shift, grips of selected objects win over the objects themselves.
    const GripHit g = gripAt(p, tolerance);
    if (g.handle >= 0) {
      drag_ = {DragKind::Grip, g.handle, g.grip, p, p, {object(g.handle)->points}};
      return {};
    }
  }
  QRectF changed;
  const int hit = objectAt(p, tolerance);
  if (hit < 0) {
    if (!extend) changed |= unselectAll();
    drag_ = {DragKind::Area, -1, -1, p, p, {}};
    return changed;
  }
  // Shift-clicking a selected object only takes it out of the selection and starts no drag.
  if (extend && isSelected(hit))
    return unselect(hit);
  // A press on an object already selected keeps the whole selection, so the group moves together.
  if (!extend && !isSelected(hit)) changed |= unselectAll();
  changed |= select(hit);
  drag_ = {DragKind::Move, -1, -1, p, p, {}};
  // start[k] belongs to selection_[k], and move depends on that pairing.
  for (const int h : selection_) drag_.start.push_back(object(h)->points);
  return changed;
}

QRectF VectorLayer::move(QPointF p) {
  if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return {};
  switch (drag_.kind) {
    case DragKind::None: return {};
    case DragKind::Put:
      return modify(drag_.handle, [p](Object& o) { o.points[1] = p; });
    case DragKind::PolyPoint:
      return modify(drag_.handle, [p](Object& o) { o.points.back() = p; });
    case DragKind::Grip: {
      // Works from the press-time points, so each move sets the grip absolutely. Example: box
      // (0,0)–(20,10) dragged by grip 5 {1,-1} to (30,7) becomes (0,0)–(30,10).
      std::vector<QPointF> points = drag_.start[0];
      const Object* o = object(drag_.handle);
      if (!o) return {};
      if (boxLike(o->kind)) {
        const BoxGrip g = BoxGrips[drag_.grip];
        if (g.x >= 0) points[g.x].setX(p.x());
        if (g.y >= 0) points[g.y].setY(p.y());
      } else if (drag_.grip < static_cast<int>(points.size())) {
        points[drag_.grip] = p;
      }
      return setPoints(drag_.handle, std::move(points));
    }
    case DragKind::Move: {
      const QPointF offset = p - drag_.from;
      QRectF changed;
      for (size_t k = 0; k < selection_.size() && k < drag_.start.size(); ++k) {
        const int h = selection_[k];
        if (!(object(h)->style & Moveable)) continue;
        std::vector<QPointF> points = drag_.start[k];
        // The offset from the press point is applied to the press-time points, not added up move
        // by move.
        for (QPointF& q : points) q += offset;
        changed |= setPoints(h, std::move(points));
      }
      return changed;
    }
    case DragKind::Area: {
      const QRectF before = selectionArea();
      drag_.at = p;
      return before | selectionArea();
    }
  }
  return {};
}

QRectF VectorLayer::release(QPointF p) {
  // The final position is applied first. drag_ is cleared before the release is handled, so the
  // calls below see no drag.
  QRectF changed = move(p);
  const Drag done = drag_;
  drag_ = {};
  switch (done.kind) {
    case DragKind::Put: {
      const Object* o = object(done.handle);
      if (!o) break;
      // A click without a drag puts nothing.
      if (o->points[0] == o->points[1]) {
        changed |= remove(done.handle);
        break;
      }
      if (o->kind == Kind::Text) editing_ = done.handle;
      break;
    }
    case DragKind::Area: {
      const QRectF area = QRectF(done.from, done.at).normalized();
      // The area itself is returned so its outline gets erased.
      changed |= area;
      // Objects whose every point lies in the area are selected.
      const auto inside = [&area](QPointF q) {
        return q.x() >= area.left() && q.x() <= area.right() && q.y() >= area.top() && q.y() <= area.bottom();
      };
      // Objects that are not selectable are skipped by select itself.
      for (const Item& i : items_)
        if (i.object.visible() && std::all_of(i.object.points.begin(), i.object.points.end(), inside))
          changed |= select(i.handle);
      break;
    }
    default:
      break;
  }
  return changed;
}

QRectF VectorLayer::endPolyline() {
  if (polyline_ < 0) return {};
  const int h = polyline_;
  // Cleared first so the calls below see no polyline under way.
  polyline_ = -1;
  if (drag_.handle == h) drag_ = {};
  const Object* o = object(h);
  if (!o) return {};
  // Repeated corners (the clicks of a double click) are dropped.
  std::vector<QPointF> points;
  // Only neighbouring repeats go: [(0,0),(5,5),(5,5)] becomes [(0,0),(5,5)]. If every corner is
  // the same, fewer than two remain and the polyline is removed.
  for (const QPointF& q : o->points)
    if (points.empty() || points.back() != q) points.push_back(q);
  if (points.size() < 2) return remove(h);
  return setPoints(h, std::move(points));
}

// --- typing ----------------------------------------------------------------------------

QRectF VectorLayer::typeText(const QString& text) {
  if (editing_ < 0) return {};
  // Text is always appended at the end; there is no caret position.
  return modify(editing_, [&](Object& o) { o.text += text; });
}

QRectF VectorLayer::backspace() {
  if (editing_ < 0) return {};
  return modify(editing_, [](Object& o) {
    if (o.text.isEmpty()) return;
    // A surrogate pair goes as one character.
    const qsizetype n = o.text.size() >= 2 && o.text.back().isLowSurrogate() ? 2 : 1;
    o.text.chop(n);
  });
}

QRectF VectorLayer::endEditing() {
  if (editing_ < 0) return {};
  const int h = editing_;
  editing_ = -1;
  // The object's area is returned for repainting; it is empty if the object is gone.
  return bounds(h);
}

}  // namespace q24::vect
