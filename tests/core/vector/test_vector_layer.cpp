// The vector layer's model and mouse: objects in z-order with lasting
// handles, the next object's look, hit testing, grips, the put and select
// interactions, and the rectangles the changes report.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vector/vector_layer.h"
#include "vector/vector_paint.h"

namespace q24::vect {
namespace {

// Pick distance handed to press in every drag.
constexpr double Tolerance = 3;

// The default id 999 matches the panel's objects; the tests only compare ids.
Object box(double x1, double y1, double x2, double y2, int id = 999) {
  Object o;
  o.kind = Kind::Box;
  o.id = id;
  o.points = {{x1, y1}, {x2, y2}};
  return o;
}

Object line(double x1, double y1, double x2, double y2) {
  Object o = box(x1, y1, x2, y2);
  o.kind = Kind::Line;
  return o;
}

// Presses, drags through the points and releases at the last one.
QRectF drag(VectorLayer& layer, std::initializer_list<QPointF> path, bool extend = false) {
  auto p = path.begin();
  QRectF changed = layer.press(*p, Tolerance, extend);
  for (++p; p != path.end(); ++p) changed |= layer.move(*p);
  return changed | layer.release(*(path.end() - 1));
}

// Handles are stable while indices change: after a goes to the front the order is b, c, a;
// removing b gives c, a; d is added and then removed by removeIf, so c is back at index 0.
TEST(VectorLayer, HandlesLastThroughRemovalsAndReordering) {
  VectorLayer layer;
  const int a = layer.add(box(0, 0, 5, 5, 1));
  const int b = layer.add(box(10, 10, 15, 15, 2));
  const int c = layer.add(box(20, 20, 25, 25, 3));
  EXPECT_EQ(layer.indexOf(b), 1);
  layer.bringToFront(a);
  EXPECT_EQ(layer.handleAt(2), a);
  EXPECT_EQ(layer.object(a)->id, 1);
  layer.remove(b);
  EXPECT_EQ(layer.indexOf(b), -1);
  EXPECT_EQ(layer.object(b), nullptr);
  EXPECT_EQ(layer.object(c)->id, 3);
  // A new object never takes a handle that was given before.
  const int d = layer.add(box(0, 0, 1, 1));
  EXPECT_NE(d, a);
  EXPECT_NE(d, b);
  EXPECT_NE(d, c);
  // Only d has id 999; the rectangle reported for its removal covers where it was.
  const QRectF gone = layer.removeIf([](const Object& o) { return o.id == 999; });
  EXPECT_TRUE(gone.contains(QPointF(0.5, 0.5)));
  EXPECT_EQ(layer.count(), 2);
  EXPECT_EQ(layer.indexOf(c), 0);
}

// add refuses objects whose points cannot be drawn, returning -1 and leaving the layer empty.
TEST(VectorLayer, RefusesUnusablePoints) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    Kind kind;
    std::vector<QPointF> points;
  };
  const Case cases[] = {
      {"not a number", Kind::Box, {{nan, 0}, {1, 1}}},
      {"infinite", Kind::Line, {{0, 0}, {1, inf}}},
      {"too far out", Kind::Ellipse, {{0, 0}, {2 * CoordinateLimit, 1}}},
      {"one point", Kind::Ruler, {{0, 0}}},
      {"three points for a box", Kind::Box, {{0, 0}, {1, 1}, {2, 2}}},
      {"a polyline of one corner", Kind::PolyLine, {{0, 0}}},
      {"a kind the layer does not draw", Kind::Arc, {{0, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    VectorLayer layer;
    Object o;
    o.kind = c.kind;
    o.points = c.points;
    EXPECT_EQ(layer.add(o), -1) << c.what;
    EXPECT_EQ(layer.count(), 0) << c.what;
  }
  // Changing a good object to unusable points keeps the old ones.
  VectorLayer layer;
  const int h = layer.add(box(1, 2, 3, 4));
  // A bad point list passed to setPoints is dropped whole and the object keeps its old points.
  layer.setPoints(h, {{nan, nan}, {1, 1}});
  EXPECT_EQ(layer.object(h)->points, (std::vector<QPointF>{{1, 2}, {3, 4}}));
}

// Each put interaction makes an object of its kind from the press and release points, with the
// look and id set for the next object.
TEST(VectorLayer, PutInteractionsDrawObjectsWithTheNextLook) {
  struct Case {
    Interaction put;
    Kind kind;
  };
  const Case cases[] = {{Interaction::PutLine, Kind::Line},   {Interaction::PutBox, Kind::Box},
                        {Interaction::PutEllipse, Kind::Ellipse}, {Interaction::PutRuler, Kind::Ruler},
                        {Interaction::PutText, Kind::Text}};
  for (const Case& c : cases) {
    VectorLayer layer;
    Look look;
    look.penColor = 0x0000FF;
    look.penWidth = 3;
    layer.setLook(VectorLayer::NextObject, look);
    layer.setId(VectorLayer::NextObject, 999);
    layer.setInteraction(c.put);
    const QRectF changed = drag(layer, {{10, 20}, {30, 25}, {40, 50}});
    ASSERT_EQ(layer.count(), 1) << int(c.kind);
    const Object& o = layer.at(0);
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(o.id, 999);
    EXPECT_EQ(o.style, FullStyle);
    EXPECT_EQ(o.look, look);
    // The middle point of the drag, 30,25, is not kept.
    EXPECT_EQ(o.points, (std::vector<QPointF>{{10, 20}, {40, 50}}));
    EXPECT_TRUE(changed.contains(layer.bounds(layer.handleAt(0)))) << int(c.kind);
  }
}

TEST(VectorLayer, AClickWithoutADragPutsNothing) {
  VectorLayer layer;
  layer.setInteraction(Interaction::PutBox);
  drag(layer, {{10, 10}, {10, 10}});
  EXPECT_EQ(layer.count(), 0);
}

// The first segment is dragged out, each later click adds a corner, and clicking the last corner
// again ends the polyline.
TEST(VectorLayer, PolylineTakesCornersUntilTheLastOneIsClickedAgain) {
  VectorLayer layer;
  layer.setInteraction(Interaction::PutPolyLine);
  drag(layer, {{0, 0}, {10, 0}});  // the first segment dragged out
  drag(layer, {{10, 10}});         // a click adds a corner
  drag(layer, {{0, 10}});
  drag(layer, {{0, 10}});  // the second click of a double click ends it
  ASSERT_EQ(layer.count(), 1);
  EXPECT_EQ(layer.at(0).points, (std::vector<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  // The next press starts another polyline.
  drag(layer, {{50, 50}, {60, 60}});
  EXPECT_EQ(layer.count(), 2);
  // Changing the interaction ends the one being put; one that never got a
  // second corner goes.
  layer.setInteraction(Interaction::ObjectSelect);
  // In select mode the click at 90,90 hits nothing and adds nothing.
  drag(layer, {{90, 90}});
  EXPECT_EQ(layer.count(), 2);
  EXPECT_EQ(layer.at(1).points, (std::vector<QPointF>{{50, 50}, {60, 60}}));
  VectorLayer single;
  single.setInteraction(Interaction::PutPolyLine);
  // A polyline with only one corner never reaches the layer and is gone once the interaction
  // changes.
  drag(single, {{5, 5}});
  single.setInteraction(Interaction::None);
  EXPECT_EQ(single.count(), 0);
}

TEST(VectorLayer, TextPutIsTypedInto) {
  VectorLayer layer;
  layer.setInteraction(Interaction::PutText);
  drag(layer, {{0, 0}, {50, 20}});
  const int h = layer.handleAt(0);
  EXPECT_EQ(layer.editing(), h);
  layer.typeText(QStringLiteral("Hello"));
  // Backspace removes the "o", so typing "pé" next gives "Hellpé".
  layer.backspace();
  layer.typeText(QStringLiteral("p\u00e9"));
  EXPECT_EQ(layer.at(0).text, QStringLiteral("Hellp\u00e9"));
  // A press elsewhere ends the typing.
  drag(layer, {{100, 100}, {120, 110}});
  EXPECT_EQ(layer.editing(), layer.handleAt(1));
  layer.typeText(QStringLiteral("x"));
  EXPECT_EQ(layer.at(0).text, QStringLiteral("Hellp\u00e9"));
  layer.endEditing();
  // With no object being edited, typing changes nothing and reports an empty rectangle.
  EXPECT_EQ(layer.typeText(QStringLiteral("y")), QRectF());
}

TEST(VectorLayer, HitTestingFindsTheTopmostSelectableObject) {
  VectorLayer layer;
  const int below = layer.add(box(0, 0, 20, 20));
  const int above = layer.add(box(10, 10, 30, 30));
  Object ellipse = box(50, 0, 70, 20);
  ellipse.kind = Kind::Ellipse;
  const int round = layer.add(ellipse);
  const int slanted = layer.add(line(0, 50, 40, 90));
  struct Case {
    QPointF at;
    int expected;
  };
  // 15,15 lies in both boxes and the one added later wins. 51,1 is inside the ellipse's bounding
  // box but outside the ellipse. 20,71 is about 0.71 from the line, within tolerance 1, while
  // 20,60 is about 7.07 away.
  const Case cases[] = {
      {{5, 5}, below},      {{15, 15}, above},       {{60, 10}, round},   {{51, 1}, -1},  // the ellipse's corner
      {{20, 71}, slanted},  {{20, 60}, -1},          {{100, 100}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(layer.objectAt(c.at, 1), c.expected) << c.at.x() << "," << c.at.y();
  // Hidden and unselectable objects are passed over.
  layer.setStyle(above, FullStyle & ~Selectable);
  EXPECT_EQ(layer.objectAt({15, 15}, 1), below);
  layer.setStyle(below, FullStyle & ~Visible);
  EXPECT_EQ(layer.objectAt({15, 15}, 1), -1);
}

// A click selects one object, Shift toggles objects in or out, a click on nothing clears, and an
// area selects.
TEST(VectorLayer, SelectClicksShiftClicksAndAreas) {
  VectorLayer layer;
  const int a = layer.add(box(0, 0, 10, 10));
  const int b = layer.add(box(20, 0, 30, 10));
  const int c = layer.add(box(40, 0, 50, 10));
  layer.setInteraction(Interaction::ObjectSelect);
  drag(layer, {{5, 5}});
  EXPECT_EQ(layer.selection(), std::vector<int>{a});
  drag(layer, {{45, 5}}, true);
  EXPECT_EQ(layer.selection(), (std::vector<int>{a, c}));
  drag(layer, {{5, 5}}, true);  // Shift on a selected object takes it out
  EXPECT_EQ(layer.selection(), std::vector<int>{c});
  drag(layer, {{100, 100}});  // a click on nothing clears
  EXPECT_TRUE(layer.selection().empty());
  // An area selects the objects wholly inside it.
  drag(layer, {{15, -5}, {55, 20}});
  EXPECT_EQ(layer.selection(), (std::vector<int>{b, c}));
  // The area is cleared once the mouse is released.
  EXPECT_TRUE(layer.selectionArea().isNull());
}

TEST(VectorLayer, DraggingMovesTheSelectionAndReportsBothPlaces) {
  VectorLayer layer;
  const int a = layer.add(box(0, 0, 10, 10));
  const int b = layer.add(box(20, 0, 30, 10));
  const int fixed = layer.add(box(40, 0, 50, 10));
  layer.setStyle(fixed, FullStyle & ~Moveable);
  layer.setInteraction(Interaction::ObjectSelect);
  drag(layer, {{5, 5}});
  drag(layer, {{25, 5}}, true);
  drag(layer, {{45, 5}}, true);
  const QRectF before = layer.bounds(a);
  // The drag starts on b and moves the selection by 10,40, so a goes from 0,0-10,10 to
  // 10,40-20,50.
  const QRectF changed = drag(layer, {{25, 5}, {30, 20}, {35, 45}});
  EXPECT_EQ(layer.object(a)->points, (std::vector<QPointF>{{10, 40}, {20, 50}}));
  EXPECT_EQ(layer.object(b)->points, (std::vector<QPointF>{{30, 40}, {40, 50}}));
  // The box without Moveable stays where it was although it is selected.
  EXPECT_EQ(layer.object(fixed)->points, (std::vector<QPointF>{{40, 0}, {50, 10}}));
  EXPECT_TRUE(changed.contains(before));
  EXPECT_TRUE(changed.contains(layer.bounds(a)));
}

// The object is selected with a click first; a corner grip moves both coordinates of its corner,
// and an edge grip moves only that edge.
TEST(VectorLayer, GripsResizeSizeableObjects) {
  struct Case {
    const char* what;
    QPointF grip, to;
    std::vector<QPointF> expected;
  };
  const Case cases[] = {
      {"bottom-right corner", {20, 20}, {25, 30}, {{10, 10}, {25, 30}}},
      {"top-left corner", {10, 10}, {0, 5}, {{0, 5}, {20, 20}}},
      {"right edge", {20, 15}, {40, 99}, {{10, 10}, {40, 20}}},
      {"top edge", {15, 10}, {99, 2}, {{10, 2}, {20, 20}}},
  };
  for (const Case& c : cases) {
    VectorLayer layer;
    const int h = layer.add(box(10, 10, 20, 20));
    layer.setInteraction(Interaction::ObjectSelect);
    drag(layer, {{15, 15}});
    drag(layer, {c.grip, c.to});
    EXPECT_EQ(layer.object(h)->points, c.expected) << c.what;
  }
  // A line's grips are its ends; an object that is not sizeable has none.
  VectorLayer layer;
  const int l = layer.add(line(0, 0, 30, 0));
  layer.setInteraction(Interaction::ObjectSelect);
  drag(layer, {{15, 0}});
  // Dragging the line's end 30,0 to 30,40 moves that point alone.
  drag(layer, {{30, 0}, {30, 40}});
  EXPECT_EQ(layer.object(l)->points, (std::vector<QPointF>{{0, 0}, {30, 40}}));
  layer.setStyle(l, FullStyle & ~Sizeable);
  EXPECT_EQ(layer.gripAt({30, 40}, Tolerance).handle, -1);
}

// lockAll drops the selection, sets every style to Visible alone and stops the mouse; the reported
// rectangle covers the object so it can be redrawn.
TEST(VectorLayer, LockingKeepsObjectsVisibleButOutOfReach) {
  VectorLayer layer;
  const int h = layer.add(box(0, 0, 10, 10));
  layer.setInteraction(Interaction::ObjectSelect);
  drag(layer, {{5, 5}});
  ASSERT_TRUE(layer.isSelected(h));
  const QRectF changed = layer.lockAll();
  EXPECT_TRUE(changed.contains(layer.bounds(h)));
  EXPECT_TRUE(layer.selection().empty());
  EXPECT_EQ(layer.object(h)->style, Visible);
  EXPECT_EQ(layer.interaction(), Interaction::None);
  layer.setInteraction(Interaction::ObjectSelect);
  // A locked object can no longer be selected by a click.
  drag(layer, {{5, 5}});
  EXPECT_TRUE(layer.selection().empty());
}

// The format is shared by the whole layer; changing it reports the rectangles of rulers only, not
// of other objects.
TEST(VectorLayer, RulerFormatIsLayerWideAndRefreshesRulers) {
  VectorLayer layer;
  Object ruler = line(0, 0, 300, 400);
  ruler.kind = Kind::Ruler;
  const int h = layer.add(ruler);
  const int b = layer.add(box(1000, 1000, 1010, 1010));
  RulerFormat f = layer.ruler();
  f.digits = 5;
  const QRectF changed = layer.setRuler(f);
  EXPECT_EQ(layer.ruler().digits, 5);
  EXPECT_TRUE(changed.contains(layer.bounds(h)));
  EXPECT_FALSE(changed.intersects(layer.bounds(b)));
  // Setting the same format again reports no change.
  EXPECT_EQ(layer.setRuler(f), QRectF());
  // A negative scale is refused while the rest of the format is still applied.
  f.scale = -1;  // nonsense keeps the old scale
  layer.setRuler(f);
  EXPECT_EQ(layer.ruler().scale, 1.0);
}

TEST(VectorLayer, RulerLabels) {
  struct Case {
    Units units;
    double scale;
    int digits, precision;
    const char* label;
  };
  // A ruler 500 pixels long; 96 pixels to the inch.
  const Case cases[] = {
      {Units::Pixels, 1, 2, 15, "500.00 px"},  {Units::Pixels, 2.5, 0, 15, "1250 px"},
      {Units::Inches, 1, 3, 15, "5.208 in"},   {Units::Millimeters, 1, 1, 15, "132.3 mm"},
      {Units::Centimeters, 1, 2, 2, "13.00 cm"}, {Units::Meters, 1, 4, 15, "0.1323 m"},
  };
  for (const Case& c : cases) {
    Object o = line(0, 0, 300, 400);
    o.kind = Kind::Ruler;
    o.look.units = c.units;
    RulerFormat f;
    f.scale = c.scale;
    f.digits = c.digits;
    f.precision = c.precision;
    EXPECT_EQ(rulerLabel(o, f), QString::fromUtf8(c.label));
  }
}

}  // namespace
}  // namespace q24::vect
