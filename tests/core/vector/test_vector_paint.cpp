// The painting routine: what rendering writes into the picture, that the
// view's drawing of the same layer is pixel for pixel the same, and that the
// bounds the layer reports cover everything painting touches.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <array>

#include "base/plane.h"
#include "vector/vector_layer.h"
#include "vector/vector_paint.h"

namespace q24::vect {
namespace {

using Rgb = std::array<int, 3>;

// Colour values keep red in the low byte and blue in the high byte, so Red paints the pixel that
// at() reads back as {255, 0, 0}.
constexpr uint32_t Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

// Sets every byte of the plane, padding included, to grey, so the default of 255 gives a white
// picture that inked() treats as empty.
Plane24 picture(int w, int h, uint8_t grey = 255) {
  Plane24 p(w, h);
  std::memset(p.bits(), grey, p.byteSize());
  return p;
}

// Pixels are stored blue, green, red; this returns them as red, green, blue so expectations read
// as ordinary RGB triples.
Rgb at(const Plane24& p, int x, int y) {
  const uint8_t* px = p.pictureRow(y) + 3 * x;
  return {px[2], px[1], px[0]};
}

// The id 999 matches the identifier most tests pass to renderObjects, so objects built here are
// drawn unless a test changes the id.
Object object(Kind kind, std::vector<QPointF> points, Look look = {}) {
  Object o;
  o.kind = kind;
  o.id = 999;
  o.look = look;
  o.points = std::move(points);
  return o;
}

// The font family is set even for shapes, so text objects built from this look have a concrete
// font to measure.
Look penAndBrush(uint32_t pen, uint32_t brush, BrushStyle style = BrushStyle::Solid, int width = 1) {
  Look l;
  l.penColor = pen;
  l.brushColor = brush;
  l.brushStyle = style;
  l.penWidth = width;
  l.font.family = QStringLiteral("DejaVu Sans");
  return l;
}

// The picture rectangle of pixels that differ from white.
QRect inked(const Plane24& p) {
  // Unites single-pixel rectangles, so the result is the tightest box around all non-white pixels,
  // or an empty QRect when nothing was drawn.
  QRect r;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if (at(p, x, y) != Rgb{255, 255, 255}) r |= QRect(x, y, 1, 1);
  return r;
}

// Corners (10, 10) and (20, 20) are both inclusive, so the box covers 11 x 11 pixels: a 1-pixel
// red outline on rows and columns 10 and 20, and a 9 x 9 blue interior.
TEST(VectorPaint, FilledRectangleHasTheBrushInsideAndThePenOnItsBorder) {
  Plane24 p = picture(40, 40);
  VectorLayer layer;
  layer.add(object(Kind::Box, {{10, 10}, {20, 20}}, penAndBrush(Red, Blue)));
  // The returned rectangle is what rendering reports as changed; it must at least cover the whole
  // 11 x 11 box.
  const std::optional<QRect> changed = renderObjects(p, layer, 999);
  ASSERT_TRUE(changed);
  EXPECT_TRUE(changed->contains(QRect(10, 10, 11, 11)));
  for (int i = 10; i <= 20; ++i) {
    EXPECT_EQ(at(p, i, 10), (Rgb{255, 0, 0})) << i;
    EXPECT_EQ(at(p, i, 20), (Rgb{255, 0, 0})) << i;
    EXPECT_EQ(at(p, 10, i), (Rgb{255, 0, 0})) << i;
    EXPECT_EQ(at(p, 20, i), (Rgb{255, 0, 0})) << i;
  }
  for (int y = 11; y < 20; ++y)
    for (int x = 11; x < 20; ++x) ASSERT_EQ(at(p, x, y), (Rgb{0, 0, 255})) << x << "," << y;
  // Nothing is drawn outside the box itself: the pen does not spread past the corner points.
  EXPECT_EQ(inked(p), QRect(10, 10, 11, 11));
}

// Three boxes share the same look but only the first has identifier 999 and the Visible flag, so
// only it may leave ink.
TEST(VectorPaint, RenderDrawsOnlyVisibleObjectsOfTheIdentifier) {
  Plane24 p = picture(60, 20);
  VectorLayer layer;
  layer.add(object(Kind::Box, {{2, 2}, {8, 8}}, penAndBrush(Red, Red)));
  Object other = object(Kind::Box, {{22, 2}, {28, 8}}, penAndBrush(Red, Red));
  other.id = 888;
  layer.add(other);
  Object hidden = object(Kind::Box, {{42, 2}, {48, 8}}, penAndBrush(Red, Red));
  // Clears only the Visible bit and keeps every other style bit, so visibility alone decides
  // whether this box is drawn.
  hidden.style = FullStyle & ~Visible;
  layer.add(hidden);
  renderObjects(p, layer, 999);
  EXPECT_EQ(inked(p), QRect(2, 2, 7, 7));
  // Nothing of the identifier: the picture is untouched.
  Plane24 q = picture(60, 20);
  // With no object of identifier 5 the result must be an engaged optional holding an empty
  // rectangle; an empty optional would not compare equal to QRect().
  EXPECT_EQ(renderObjects(q, layer, 5), QRect());
  EXPECT_TRUE(inked(q).isEmpty());
}

// Every kind with its look options, over a picture where pixels differ.
VectorLayer showcase() {
  VectorLayer layer;
  Look arrows = penAndBrush(Red, Green, BrushStyle::Solid, 2);
  arrows.beginShape = Shape::InArrow;
  arrows.endShape = Shape::OutArrow;
  layer.add(object(Kind::Line, {{5, 5}, {90, 40}}, arrows));
  layer.add(object(Kind::Ellipse, {{20, 50}, {80, 90}}, penAndBrush(Blue, Red, BrushStyle::DiagCross)));
  Look dashed = penAndBrush(Green, Blue, BrushStyle::Horizontal, 3);
  dashed.penStyle = PenStyle::Dash;
  layer.add(object(Kind::Box, {{100, 10}, {150, 60}}, dashed));
  layer.add(object(Kind::PolyLine, {{10, 100}, {40, 130}, {70, 100}, {100, 135}}, penAndBrush(Blue, 0)));
  Look text = penAndBrush(Red, Green, BrushStyle::BDiagonal);
  text.font.height = 14;
  text.fontAngle = 30;
  Object words = object(Kind::Text, {{110, 80}, {190, 120}}, text);
  words.text = QStringLiteral("Quirinova\nvector");
  layer.add(words);
  Look ruler = penAndBrush(Blue, 0);
  ruler.units = Units::Millimeters;
  layer.add(object(Kind::Ruler, {{20, 150}, {180, 150}}, ruler));
  return layer;
}

// Fills each channel with a different function of x and y (wrapping at 256), so any offset,
// blending or channel swap between two drawing paths shows up as a differing pixel.
void pattern(Plane24& p) {
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      uint8_t* px = p.pictureRow(y) + 3 * x;
      px[0] = static_cast<uint8_t>(x * 7);
      px[1] = static_cast<uint8_t>(y * 3);
      px[2] = static_cast<uint8_t>(x + y);
    }
}

// The view paints the layer with an identity transform over an RGB32 image of the same background;
// renderObjects must produce the same bytes everywhere, including outside its bounding box.
TEST(VectorPaint, TheViewAtOneToOneShowsWhatRenderingWrites) {
  const VectorLayer layer = showcase();
  Plane24 rendered(200, 170);
  pattern(rendered);
  // The view's way: the whole picture as an image, the layer over it.
  QImage view(rendered.width(), rendered.height(), QImage::Format_RGB32);
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) {
      const uint8_t* px = rendered.pictureRow(y) + 3 * x;
      // Bytes 2, 1, 0 are red, green, blue, matching the plane's storage order.
      view.setPixel(x, y, qRgb(px[2], px[1], px[0]));
    }
  {
    // The painter lives in its own block so painting ends before the image is read back.
    QPainter painter(&view);
    paintLayer(painter, layer, QTransform(), PaintOptions{});
  }
  // Rendering goes through a copy of the objects' bounding box only.
  const std::optional<QRect> changed = renderObjects(rendered, layer, 999);
  ASSERT_TRUE(changed);
  // Counts mismatching pixels across the whole picture rather than stopping at the first, and the
  // expectation is exactly zero.
  int differing = 0;
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) {
      const QRgb v = view.pixel(x, y);
      differing += at(rendered, x, y) != Rgb{qRed(v), qGreen(v), qBlue(v)};
    }
  EXPECT_EQ(differing, 0);
}

// Adds a 9-pixel pen and a stretched text turned by -75 degrees, the cases most likely to reach
// beyond their corner points, then draws each object alone so a miss can be traced to its index.
TEST(VectorPaint, BoundsCoverEverythingPaintingTouches) {
  VectorLayer layer = showcase();
  Look wide = penAndBrush(Red, Blue, BrushStyle::Cross, 9);
  layer.add(object(Kind::Box, {{40, 40}, {60, 45}}, wide));
  Look stretched = penAndBrush(Red, Green);
  stretched.font.height = 0;
  stretched.fontAngle = -75;
  Object big = object(Kind::Text, {{30, 20}, {90, 60}}, stretched);
  big.text = QStringLiteral("Wide");
  layer.add(big);
  for (int i = 0; i < layer.count(); ++i) {
    VectorLayer alone;
    alone.add(layer.at(i));
    Plane24 p = picture(260, 260);
    renderObjects(p, alone, 999);
    const QRect drawn = inked(p);
    ASSERT_FALSE(drawn.isEmpty()) << i;
    // The layer's bounds for its only object must contain every inked pixel.
    EXPECT_TRUE(alone.bounds(alone.handleAt(0)).contains(QRectF(drawn))) << i;
  }
}

// With a 7-pixel pen a Solid outline centred on the border spills outside the 21 x 21 box, while
// InsideFrame must keep all ink within it.
TEST(VectorPaint, InsideFramePensStayInsideTheBox) {
  struct Case {
    PenStyle style;
    bool outside;
  };
  for (const Case c : {Case{PenStyle::Solid, true}, Case{PenStyle::InsideFrame, false}}) {
    Plane24 p = picture(60, 60);
    VectorLayer layer;
    Look l = penAndBrush(Red, Blue, BrushStyle::Clear, 7);
    l.penStyle = c.style;
    layer.add(object(Kind::Box, {{20, 20}, {40, 40}}, l));
    renderObjects(p, layer, 999);
    // outside is true exactly when the inked rectangle reaches past the box from (20, 20) to (40,
    // 40).
    EXPECT_EQ(!QRect(20, 20, 21, 21).contains(inked(p)), c.outside) << int(c.style);
    // A clear brush leaves the middle as it was.
    EXPECT_EQ(at(p, 30, 30), (Rgb{255, 255, 255}));
  }
  // A clear pen draws no outline at all.
  Plane24 p = picture(60, 60);
  VectorLayer layer;
  Look none = penAndBrush(Red, Blue);
  none.penStyle = PenStyle::Clear;
  layer.add(object(Kind::Box, {{20, 20}, {40, 40}}, none));
  renderObjects(p, layer, 999);
  // With no outline the blue fill alone covers exactly the 21 x 21 box and the middle pixel is
  // blue.
  EXPECT_EQ(inked(p), QRect(20, 20, 21, 21));
  EXPECT_EQ(at(p, 30, 30), (Rgb{0, 0, 255}));
}

// A horizontal line along row 20 from x 10 to x 70; each case says where heads should appear, and
// a head is detected as ink above or below that row.
TEST(VectorPaint, ArrowHeadsSitAtTheEndsTheyAreAskedFor) {
  struct Case {
    Shape begin, end;
    bool nearBegin, nearEnd;
  };
  const Case cases[] = {{Shape::None, Shape::None, false, false},
                        {Shape::InArrow, Shape::None, true, false},
                        {Shape::None, Shape::OutArrow, false, true},
                        {Shape::OutArrow, Shape::InArrow, true, true}};
  for (const Case& c : cases) {
    Plane24 p = picture(80, 40);
    VectorLayer layer;
    Look l = penAndBrush(Red, Green);
    l.beginShape = c.begin;
    l.endShape = c.end;
    layer.add(object(Kind::Line, {{10, 20}, {70, 20}}, l));
    renderObjects(p, layer, 999);
    // Anything off the line's own row marks a head.
    const auto marked = [&p](int from, int to) {
      for (int x = from; x <= to; ++x)
        for (int y = 10; y <= 30; ++y)
          if (y != 20 && at(p, x, y) != Rgb{255, 255, 255}) return true;
      return false;
    };
    EXPECT_EQ(marked(0, 25), c.nearBegin) << int(c.begin) << int(c.end);
    EXPECT_EQ(marked(55, 79), c.nearEnd) << int(c.begin) << int(c.end);
  }
}

// The text box runs from (10, 10) to (190, 70), 181 x 61 pixels. The pen colour is 0 and the brush
// clear, so ink comes from the glyphs only.
TEST(VectorPaint, TextCoverageFollowsFontAngleAndStretch) {
  const QRect box(10, 10, 181, 61);
  // Draws "Vector" alone on a white picture with the given font height, angle and pen style, and
  // returns the inked rectangle.
  const auto draw = [&box](int height, double angle, PenStyle pen = PenStyle::Solid) {
    Plane24 p = picture(260, 200);
    VectorLayer layer;
    Look l = penAndBrush(0, Green, BrushStyle::Clear);
    l.font = Font{QStringLiteral("DejaVu Sans"), height};
    l.fontAngle = angle;
    l.penStyle = pen;
    Object o = object(Kind::Text, {QPointF(box.topLeft()), QPointF(box.bottomRight())}, l);
    o.text = QStringLiteral("Vector");
    layer.add(o);
    renderObjects(p, layer, 999);
    return inked(p);
  };
  const QRect plain = draw(20, 0);
  ASSERT_FALSE(plain.isEmpty());
  EXPECT_TRUE(box.contains(plain));
  // At height 20 the word stays short and narrow: under 90 pixels wide and under 25 tall.
  EXPECT_LT(plain.width(), box.width() / 2);
  EXPECT_LT(plain.height(), 25);
  // Stretched (height 0) the word fills its box.
  const QRect stretched = draw(0, 0);
  EXPECT_TRUE(box.contains(stretched));
  // Height 0 stretches the word: wider than 181 * 8 / 10 = 144 pixels and taller than 61 / 2 = 30,
  // while still inside the box.
  EXPECT_GT(stretched.width(), box.width() * 8 / 10);
  EXPECT_GT(stretched.height(), box.height() / 2);
  // Turned a quarter, the text runs upwards.
  const QRect turned = draw(20, 90);
  // At 90 degrees the word's long side lies vertically.
  EXPECT_GT(turned.height(), turned.width());
  // A clear pen hides the text.
  EXPECT_TRUE(draw(20, 0, PenStyle::Clear).isEmpty());
}

}  // namespace
}  // namespace q24::vect
