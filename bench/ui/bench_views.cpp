// Repainting a document view: a 16 x 16 change of a 4000 x 3000 picture
// against a repaint of the whole view, at three zooms. The view repaints
// only what changed, so the small repaint costs a fraction of the full one.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>

#include <memory>

#include "app/workspace.h"
#include "common.h"
#include "document/paint_book.h"
#include "document/paint_form.h"
#include "document/paint_view.h"
#include "quiet_port.h"

namespace q24::bench {
namespace {

// A port that confirms the New dialog and answers nothing else.
class NewImagePort final : public QuietPort {
 public:
  Workspace* ws = nullptr;
  bool openDialog(Dialog d) override {
    if (d == Dialog::NewImage) ws->acceptNewImage(PictureWidth, PictureHeight, 0);
    return true;
  }
};

class PaintCounter : public QObject {
 public:
  int events = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++events;
    return false;
  }
};

// One shown view of a 4000 x 3000 picture.
struct Scene {
  NewImagePort port;
  Workspace ws{port};
  PaintBook book{ws};
  PaintCounter counter;
  PaintView* view = nullptr;

  explicit Scene(double zoom) {
    port.ws = &ws;
    book.resize(1200, 900);
    book.show();
    ws.SettingsClick(1);
    const Plane24 picture = makePicture();
    ws.CurrentDocument()->ImageBitmap.copyFrom(picture);
    ws.CommitImage();
    ws.setZoom(zoom);
    view = book.form(ws.CurrentIndex())->view();
    view->viewport()->installEventFilter(&counter);
    repaint({});
  }
  // RefreshView of a plane rectangle (empty: all) until the view painted it.
  void repaint(const QRect& plane) {
    counter.events = 0;
    ws.RefreshView(plane);
    while (counter.events == 0) QCoreApplication::processEvents();
  }
};

std::unique_ptr<Scene> scene;
double sceneZoom = 0;

Scene& sceneAt(double zoom) {
  if (!scene || sceneZoom != zoom) {
    scene.reset();
    scene = std::make_unique<Scene>(zoom);
    sceneZoom = zoom;
  }
  return *scene;
}

void repaintSmall(benchmark::State& state, double zoom) {
  Scene& s = sceneAt(zoom);
  for (auto _ : state) s.repaint(QRect(100, 2980, 16, 16));
}

void repaintFull(benchmark::State& state, double zoom) {
  Scene& s = sceneAt(zoom);
  for (auto _ : state) s.repaint({});
}

// Wall-clock time: the paint is a round trip through the event loop.
#define Q24_VIEW_PAIR(zoom)                                                                   \
  Q24_BENCH_PAIR(                                                                             \
      "ViewRepaint16At" #zoom, [](benchmark::State& state) { repaintSmall(state, zoom); }, \
      [](benchmark::State& state) { repaintFull(state, zoom); })

Q24_VIEW_PAIR(50);
Q24_VIEW_PAIR(100);
Q24_VIEW_PAIR(200);

}  // namespace
}  // namespace q24::bench

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  q24::bench::scene.reset();
  return 0;
}
