// The vector layer: rendering objects into a picture, and painting a view
// of a layer crowded like a warp mesh.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "common.h"
#include "vector/vector_layer.h"
#include "vector/vector_paint.h"

namespace q24::bench {
namespace {

using namespace q24::vect;

// Every object gets id 999, the same id that vectRenderOurs passes to renderObjects, and the same
// 20-point font, which only texts use.
Object make(Kind kind, QPointF a, QPointF b, uint32_t pen, uint32_t brush, BrushStyle style) {
  Object o;
  o.kind = kind;
  o.id = 999;
  o.points = {a, b};
  o.look.penColor = pen;
  o.look.brushColor = brush;
  o.look.brushStyle = style;
  o.look.font = Font{QStringLiteral("DejaVu Sans"), 20};
  return o;
}

// 250 lines, 250 filled boxes, 250 ellipses and 250 texts spread over the picture.
VectorLayer thousandObjects() {
  VectorLayer layer;
  // A fixed seed, so every run builds the same layer.
  Random rnd(7);
  // A value in [0, limit): with the anchor kept 400 by 300 inside the picture, each line, box,
  // ellipse and text ends within it, the text at most 250 rows below the anchor.
  const auto coord = [&rnd](int limit) { return static_cast<double>(rnd.next() % limit); };
  for (int i = 0; i < 250; ++i) {
    const QPointF at(coord(PictureWidth - 400), coord(PictureHeight - 300));
    // The colour is masked to 24 bits; boxes are filled with its complement (0x102030 gives
    // 0xEFDFCF), ellipses with it XOR 0x808080 (0x90A0B0).
    const uint32_t colour = static_cast<uint32_t>(rnd.next()) & 0xFFFFFF;
    layer.add(make(Kind::Line, at, at + QPointF(coord(400), coord(300)), colour, 0, BrushStyle::Clear));
    layer.add(make(Kind::Box, at, at + QPointF(50 + coord(150), 50 + coord(150)), colour, ~colour & 0xFFFFFF,
                   BrushStyle::Solid));
    layer.add(make(Kind::Ellipse, at + QPointF(30, 30), at + QPointF(80 + coord(150), 80 + coord(150)), colour,
                   colour ^ 0x808080, BrushStyle::Solid));
    Object text = make(Kind::Text, at + QPointF(0, 200), at + QPointF(260, 250), colour, 0, BrushStyle::Clear);
    text.text = QStringLiteral("Vector %1").arg(i);
    layer.add(text);
  }
  return layer;
}

void vectRenderOurs(benchmark::State& state) {
  const VectorLayer layer = thousandObjects();
  Plane24 picture = makePicture();
  // The same picture is drawn over on every pass, so each pass costs the same.
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderObjects(picture, layer, 999));
    benchmark::ClobberMemory();
  }
}

// The same painting straight onto a top-down RGB32 picture.
void vectRenderBase(benchmark::State& state) {
  const VectorLayer layer = thousandObjects();
  QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
  picture.fill(Qt::gray);
  for (auto _ : state) {
    QPainter p(&picture);
    paintLayer(p, layer, QTransform(), PaintOptions{});
    // Ending the painter inside the loop makes every pass finish its drawing before ClobberMemory.
    p.end();
    benchmark::ClobberMemory();
  }
}

Q24_BENCH_PAIR("VectRender1000", vectRenderOurs, vectRenderBase);

// A 100 x 100 mesh of handle boxes and 200 polylines over the whole picture.
constexpr int Mesh = 100;
VectorLayer meshLayer() {
  VectorLayer layer;
  // Dividing by Mesh + 1 spaces the 100 lines evenly with a margin on each side; each polyline's
  // 102 points run from 0 to the full width or height.
  const double dx = PictureWidth / (Mesh + 1.0), dy = PictureHeight / (Mesh + 1.0);
  for (int i = 1; i <= Mesh; ++i) {
    Object line = make(Kind::PolyLine, {0, 0}, {0, 0}, 0x0000FF, 0, BrushStyle::Clear);
    // The template's two points are dropped, so the row line and its column copy hold only the
    // mesh points.
    line.points.clear();
    Object column = line;
    for (int j = 0; j <= Mesh + 1; ++j) {
      line.points.emplace_back(j * dx, i * dy);
      column.points.emplace_back(i * dx, j * dy);
    }
    layer.add(line);
    layer.add(column);
  }
  for (int i = 1; i <= Mesh; ++i)
    for (int j = 1; j <= Mesh; ++j) {
      const QPointF c(i * dx, j * dy);
      // A 9 x 9 handle box centred on each crossing, 10000 in all, added after all 200 polylines.
      layer.add(make(Kind::Box, c - QPointF(5, 5), c + QPointF(4, 4), 0xFFFFFF, 0xFF0000, BrushStyle::Solid));
    }
  return layer;
}

// The whole picture fitted into an 800 x 600 view: every object shows.
constexpr int ViewWidth = 800, ViewHeight = 600;
constexpr double ViewScale = 0.2;

void vectViewOurs(benchmark::State& state) {
  const VectorLayer layer = meshLayer();
  QImage view(ViewWidth, ViewHeight, QImage::Format_RGB32);
  view.fill(Qt::gray);
  PaintOptions options;
  // The clip is the view in picture units: 800 / 0.2 by 600 / 0.2, that is 4000 x 3000.
  options.clip = QRectF(0, 0, ViewWidth / ViewScale, ViewHeight / ViewScale);
  options.grips = true;
  for (auto _ : state) {
    QPainter p(&view);
    paintLayer(p, layer, QTransform::fromScale(ViewScale, ViewScale), options);
    p.end();
    benchmark::ClobberMemory();
  }
}

// The bare drawing calls of the same objects, no culling and no looks.
void vectViewBase(benchmark::State& state) {
  const VectorLayer layer = meshLayer();
  QImage view(ViewWidth, ViewHeight, QImage::Format_RGB32);
  view.fill(Qt::gray);
  for (auto _ : state) {
    QPainter p(&view);
    p.setTransform(QTransform::fromTranslate(0.5, 0.5) * QTransform::fromScale(ViewScale, ViewScale));
    p.setPen(QPen(Qt::blue, 1));
    for (int i = 0; i < layer.count(); ++i) {
      const Object& o = layer.at(i);
      // The polylines all come first in the layer, so they are drawn with the blue pen set above;
      // once the first box has set the white pen, every later object is a box.
      if (o.kind == Kind::PolyLine) {
        p.drawPolyline(o.points.data(), static_cast<int>(o.points.size()));
      } else {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::blue);
        p.drawRect(QRectF(o.points[0], o.points[1]));
      }
    }
    p.end();
    benchmark::ClobberMemory();
  }
}

Q24_BENCH_PAIR("VectView10000", vectViewOurs, vectViewBase);

}  // namespace
}  // namespace q24::bench

int main(int argc, char** argv) {
  // Text needs the font database; the offscreen platform needs no display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Leftover command-line arguments end the run with status 1 before any benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
