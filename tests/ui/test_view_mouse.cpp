#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QtTest>

#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/fake_port.h"
#include "app/workspace.h"
#include "ui_test_util.h"
#include "document/paint_view.h"

using namespace q24;
using namespace q24::testing;
using Button = Workspace::MouseButton;
using Keys = Workspace::KeyState;
using Outline = Workspace::PreviewOutline;

namespace {


// A view that records what it tells the workspace, and can stand in an
// outline for the workspace's own. It follows its document as the notebook's
// windows do.
class SpyView : public PaintView {
 public:
  struct Call {
    char kind;  // 'p'ress, 'm'ove, 'r'elease
    Button button;
    Keys keys;
    QPoint at;
  };
  std::vector<Call> calls;
  std::optional<Outline> outline;

  SpyView(Workspace& ws, int slot) : PaintView(ws, slot) {
    connect(&ws, &Workspace::viewChanged, this, [this](int s) {
      if (s == this->slot()) syncFromDocument();
    });
    connect(&ws, &Workspace::viewInvalidated, this, [this](int s, const QRect& r) {
      if (s == this->slot()) invalidate(r);
    });
  }

 protected:
  void sendPress(Button b, Keys k, QPoint at) override {
    calls.push_back({'p', b, k, at});
    PaintView::sendPress(b, k, at);
  }
  void sendMove(Keys k, QPoint at) override {
    calls.push_back({'m', Button::Left, k, at});
    PaintView::sendMove(k, at);
  }
  void sendRelease(Button b, Keys k, QPoint at) override {
    calls.push_back({'r', b, k, at});
    PaintView::sendRelease(b, k, at);
  }
  Outline currentOutline() const override {
    return outline ? *outline : PaintView::currentOutline();
  }
};

// Records what each paint event of a widget was asked to paint.
class PaintSpy : public QObject {
 public:
  explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
  QRegion painted;
  int events = 0;
  void clear() {
    painted = {};
    events = 0;
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(e)->region();
      ++events;
    }
    return false;
  }
};

struct Scene {
  testing::FakePort port;
  Workspace ws{port};

  int newPattern(int width, int height) {
    port.onDialog = [this, width, height](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(width, height, 0);
    };
    ws.SettingsClick(1);
    const int slot = ws.CurrentIndex();
    paintPattern(ws.document(slot));
    return slot;
  }
  // A shown view of a slot with a 300 x 200 viewport.
  std::unique_ptr<SpyView> view(int slot) {
    auto v = std::make_unique<SpyView>(ws, slot);
    v->resize(300, 200);
    v->show();
    return QTest::qWaitForWindowExposed(v.get()) ? std::move(v) : nullptr;
  }
};

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held, Qt::KeyboardModifiers keys = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, keys);
  QApplication::sendEvent(w, &e);
}
void press(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton,
           Qt::KeyboardModifiers keys = Qt::NoModifier) {
  sendMouse(w, QEvent::MouseButtonPress, at, b, b, keys);
}
void release(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton,
             Qt::KeyboardModifiers keys = Qt::NoModifier) {
  sendMouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton, keys);
}
void move(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::NoButton,
          Qt::KeyboardModifiers keys = Qt::NoModifier) {
  sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, held, keys);
}

QMenu* shownMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
void closeMenus() {
  while (QWidget* w = QApplication::activePopupWidget()) w->close();
}

// Delivers every paint that is due (the widgets' update requests are posted
// events): after it the backing store holds every repaint asked for so far,
// and a paint count started afterwards sees only what comes later.
void flushPaints() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// What the viewport shows when painted afresh.
QImage rendered(PaintView* v) {
  return v->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
// What the window's backing store holds now: the result of every partial
// repaint so far.
QImage onScreen(PaintView* v) {
  QWidget* vp = v->viewport();
  const QPoint at = vp->mapTo(vp->window(), QPoint(0, 0));
  return vp->screen()
      ->grabWindow(vp->window()->winId(), at.x(), at.y(), vp->width(), vp->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Viewport pixels where `after` differs from `before`; false (with a message)
// when one of them is not the exact inverse.
bool invertedPixels(const QImage& before, const QImage& after, std::set<std::pair<int, int>>& out) {
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) {
      const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
      if (a == b) continue;
      if (((a ^ b) & 0xffffff) != 0xffffff) {
        qWarning("pixel %d, %d changed but is not inverted", x, y);
        return false;
      }
      out.insert({x, y});
    }
  return true;
}

QRect boundsOf(const std::set<std::pair<int, int>>& pixels) {
  QRect r;
  for (const auto& [x, y] : pixels) r |= QRect(x, y, 1, 1);
  return r;
}

std::set<std::pair<int, int>> perimeter(QRect r) {
  std::set<std::pair<int, int>> s;
  for (int x = r.left(); x <= r.right(); ++x) s.insert({x, r.top()}), s.insert({x, r.bottom()});
  for (int y = r.top(); y <= r.bottom(); ++y) s.insert({r.left(), y}), s.insert({r.right(), y});
  return s;
}

}  // namespace

Q_DECLARE_METATYPE(Outline)

class TestViewMouse : public QObject {
  Q_OBJECT
 private slots:
  // --- picture coordinates ----------------------------------------------------------

  void eventsReachTheWorkspaceInPictureCoordinates_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QPoint>("widget");
    QTest::addColumn<QPoint>("picture");
    // A 200 x 150 picture in a 300 x 200 viewport. A widget pixel shows the
    // picture pixel under its centre: (w + 0.5 - corner) / scale, rounded down.
    QTest::newRow("1:1") << 100.0 << QPoint() << false << QPoint(7, 5) << QPoint(7, 5);
    QTest::newRow("200%") << 200.0 << QPoint() << false << QPoint(31, 21) << QPoint(15, 10);
    QTest::newRow("50%") << 50.0 << QPoint() << false << QPoint(10, 7) << QPoint(21, 15);
    QTest::newRow("400% scrolled") << 400.0 << QPoint(30, 20) << false << QPoint(5, 9)
                                   << QPoint(31, 22);
    // Centred: the corner is at ((300 - 200) / 2, (200 - 150) / 2).
    QTest::newRow("centred") << 100.0 << QPoint() << true << QPoint(53, 27) << QPoint(3, 2);
    QTest::newRow("centred left of the picture")
        << 100.0 << QPoint() << true << QPoint(10, 10) << QPoint(-40, -15);
    // At 50 % the picture is 100 x 75, its corner at (100, 62).
    QTest::newRow("centred 50%") << 50.0 << QPoint() << true << QPoint(103, 64) << QPoint(7, 5);
    // Centred across only: 200 % is 400 x 300, taller and wider than the view.
    QTest::newRow("200% beyond the view")
        << 200.0 << QPoint() << true << QPoint(-30, 250) << QPoint(-15, 125);
  }

  void eventsReachTheWorkspaceInPictureCoordinates() {
    QFETCH(double, zoom);
    QFETCH(QPoint, origin);
    QFETCH(bool, centred);
    QFETCH(QPoint, widget);
    QFETCH(QPoint, picture);
    Scene s;
    const int slot = s.newPattern(200, 150);
    auto v = s.view(slot);
    QVERIFY(v);
    if (centred) s.ws.SettingsClick(CmdCenterImage);
    s.ws.setZoom(zoom);
    s.ws.setViewOrigin(origin.x(), origin.y());
    QCOMPARE(v->scale(), zoom / 100);
    QWidget* vp = v->viewport();

    press(vp, widget);
    move(vp, widget, Qt::LeftButton);
    release(vp, widget);
    QCOMPARE(v->calls.size(), size_t{3});
    const char kinds[] = {'p', 'm', 'r'};
    for (size_t i = 0; i < 3; ++i) {
      QCOMPARE(v->calls[i].kind, kinds[i]);
      QCOMPARE(v->calls[i].at, picture);
    }
    QCOMPARE(v->calls[0].button, Button::Left);
    QCOMPARE(v->calls[2].button, Button::Left);
    // The workspace took the move: the status bar shows it.
    QCOMPARE(s.ws.status(1), QStringLiteral(" X = %1 Y = %2").arg(picture.x()).arg(picture.y()));
  }

  void modifiersAndButtonsPassThrough_data() {
    QTest::addColumn<int>("qtKeys");
    QTest::addColumn<int>("qtButton");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<int>("button");
    QTest::newRow("none") << int(Qt::NoModifier) << int(Qt::LeftButton) << false << false << false
                          << int(Button::Left);
    QTest::newRow("shift") << int(Qt::ShiftModifier) << int(Qt::LeftButton) << true << false
                           << false << int(Button::Left);
    QTest::newRow("ctrl right") << int(Qt::ControlModifier) << int(Qt::RightButton) << false
                                << true << false << int(Button::Right);
    QTest::newRow("alt middle") << int(Qt::AltModifier) << int(Qt::MiddleButton) << false << false
                                << true << int(Button::Middle);
    QTest::newRow("all three")
        << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) << int(Qt::LeftButton)
        << true << true << true << int(Button::Left);
    // Keys the program does not use change nothing.
    QTest::newRow("meta and keypad") << int(Qt::MetaModifier | Qt::KeypadModifier)
                                     << int(Qt::LeftButton) << false << false << false
                                     << int(Button::Left);
  }

  void modifiersAndButtonsPassThrough() {
    QFETCH(int, qtKeys);
    QFETCH(int, qtButton);
    QFETCH(bool, shift);
    QFETCH(bool, ctrl);
    QFETCH(bool, alt);
    QFETCH(int, button);
    Scene s;
    auto v = s.view(s.newPattern(50, 40));
    QVERIFY(v);
    QWidget* vp = v->viewport();
    const auto keys = Qt::KeyboardModifiers(qtKeys);
    const auto b = Qt::MouseButton(qtButton);
    press(vp, {4, 5}, b, keys);
    move(vp, {6, 7}, b, keys);
    release(vp, {8, 9}, b, keys);
    closeMenus();
    QCOMPARE(v->calls.size(), size_t{3});
    for (const SpyView::Call& c : v->calls) {
      QCOMPARE(c.keys.shift, shift);
      QCOMPARE(c.keys.ctrl, ctrl);
      QCOMPARE(c.keys.alt, alt);
    }
    QCOMPARE(int(v->calls[0].button), button);
    QCOMPARE(int(v->calls[2].button), button);
    QCOMPARE(v->calls[2].at, QPoint(8, 9));
  }

  void oneDragAtATime() {
    Scene s;
    auto v = s.view(s.newPattern(50, 40));
    QVERIFY(v);
    QWidget* vp = v->viewport();
    press(vp, {1, 1});
    // A second button during the drag, and its release, stay in the view:
    // no menu either.
    sendMouse(vp, QEvent::MouseButtonPress, {2, 2}, Qt::RightButton,
              Qt::LeftButton | Qt::RightButton);
    sendMouse(vp, QEvent::MouseButtonRelease, {2, 2}, Qt::RightButton, Qt::LeftButton);
    QVERIFY(!shownMenu());
    // Outside the viewport the drag goes on, the points past the picture.
    move(vp, {-20, 300}, Qt::LeftButton);
    release(vp, {-20, 300});
    QCOMPARE(v->calls.size(), size_t{3});
    QCOMPARE(v->calls[0].kind, 'p');
    QCOMPARE(v->calls[1].at, QPoint(-20, 300));
    QCOMPARE(v->calls[2].kind, 'r');
    // A release with no press of that button before it is not passed on.
    release(vp, {3, 3});
    QCOMPARE(v->calls.size(), size_t{3});

    // A press whose release went to a window it opened: the next move shows
    // no button down and the next press starts afresh.
    press(vp, {4, 4});
    move(vp, {5, 5});
    press(vp, {6, 6}, Qt::RightButton);
    release(vp, {6, 6}, Qt::RightButton);
    QVERIFY(shownMenu());
    closeMenus();
    QCOMPARE(v->calls.size(), size_t{7});
    QCOMPARE(v->calls[5].kind, 'p');
    QCOMPARE(v->calls[5].button, Button::Right);
    QCOMPARE(v->calls[6].kind, 'r');
  }

  void pressOnAnotherDocumentsViewActivatesIt() {
    Scene s;
    const int first = s.newPattern(50, 40);
    const int second = s.newPattern(60, 30);
    auto v1 = s.view(first);
    auto v2 = s.view(second);
    QVERIFY(v1 && v2);
    QCOMPARE(s.ws.CurrentIndex(), second);
    // Hovering over the other view changes nothing.
    move(v1->viewport(), {9, 8});
    QCOMPARE(s.ws.CurrentIndex(), second);
    QCOMPARE(v1->calls.size(), size_t{1});
    press(v1->viewport(), {3, 4});
    QCOMPARE(s.ws.CurrentIndex(), first);
    release(v1->viewport(), {3, 4});
    move(v1->viewport(), {9, 8});
    QCOMPARE(s.ws.status(1), QStringLiteral(" X = 9 Y = 8"));
    press(v2->viewport(), {1, 2}, Qt::RightButton);
    QCOMPARE(s.ws.CurrentIndex(), second);
    release(v2->viewport(), {1, 2}, Qt::RightButton);
    closeMenus();
  }

  void releaseMenu() {
    Scene s;
    const int slot = s.newPattern(50, 40);
    auto v = s.view(slot);
    QVERIFY(v);
    QWidget* vp = v->viewport();
    press(vp, {5, 5});
    release(vp, {5, 5});
    QVERIFY(!shownMenu());
    for (const Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
      press(vp, {5, 5}, b);
      QVERIFY(!shownMenu());
      release(vp, {5, 5}, b);
      QMenu* menu = shownMenu();
      QVERIFY(menu);
      QCOMPARE(menu->objectName(), QStringLiteral("PMenu12"));
      closeMenus();
    }
    // A release ending pan-or-pick picks a colour instead: the Ctrl press
    // leaves the document in drag mode 20.
    press(vp, {5, 5}, Qt::RightButton, Qt::ControlModifier);
    s.ws.document(slot).DragMode = 20;
    release(vp, {5, 5}, Qt::RightButton, Qt::ControlModifier);
    QVERIFY(!shownMenu());
    QCOMPARE(v->calls.back().kind, 'r');
    s.ws.document(slot).DragMode = 0;
  }

  void nothingWithoutAPicture() {
    Scene s;
    const int slot = s.newPattern(50, 40);
    auto v = s.view(slot);
    QVERIFY(v);
    s.ws.ReleaseDocumentBuffers(slot);
    QWidget* vp = v->viewport();
    press(vp, {5, 5}, Qt::RightButton);
    move(vp, {6, 6}, Qt::RightButton);
    release(vp, {6, 6}, Qt::RightButton);
    QVERIFY(v->calls.empty());
    QVERIFY(!shownMenu());
  }

  void brushCursor() {
    Scene s;
    auto v = s.view(s.newPattern(50, 40));
    QVERIFY(v);
    const QCursor c = v->viewport()->cursor();
    QCOMPARE(c.shape(), Qt::BitmapCursor);
    constexpr int h = PaintView::BrushCursorHotSpot;
    QCOMPARE(c.hotSpot(), QPoint(h, h));
    const QImage glyph = c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(glyph.size(), QSize(PaintView::BrushCursorSize, PaintView::BrushCursorSize));
    // The point painted stays visible; the four arms point at it.
    QCOMPARE(qAlpha(glyph.pixel(h, h)), 0);
    for (const QPoint arm : {QPoint(h, h - 6), QPoint(h, h + 6), QPoint(h - 6, h),
                             QPoint(h + 6, h)})
      QCOMPARE(glyph.pixel(arm), qRgb(0, 0, 0));
    QCOMPARE(qAlpha(glyph.pixel(0, 0)), 0);
  }

  // --- the outline of a drag ------------------------------------------------------------

  void outlineDrawsItsKind_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<Outline>("outline");
    // Exactly the inverted widget pixels, or (when empty) only their bounds.
    QTest::addColumn<QRect>("perimeterOf");
    QTest::addColumn<QRect>("bounds");
    // Widget pixels inverted, and not inverted.
    QTest::addColumn<QList<QPoint>>("on");
    QTest::addColumn<QList<QPoint>>("off");
    const auto outline = [](Outline::Kind k, int x1, int y1, int x2, int y2, int pen) {
      Outline o;
      o.kind = k;
      o.x1 = x1, o.y1 = y1, o.x2 = x2, o.y2 = y2, o.penWidth = pen;
      return o;
    };
    // A 200 x 150 picture in a 300 x 200 viewport; the outline runs through
    // the centres of the press and current pixels.
    QTest::newRow("line") << 100.0 << QPoint() << false
                          << outline(Outline::Line, 2, 3, 12, 3, 1) << QRect(2, 3, 11, 1)
                          << QRect(2, 3, 11, 1) << QList<QPoint>{} << QList<QPoint>{};
    QTest::newRow("rectangle, dragged up and left")
        << 100.0 << QPoint() << false << outline(Outline::Rectangle, 10, 8, 2, 3, 1)
        << QRect(QPoint(2, 3), QPoint(10, 8)) << QRect(QPoint(2, 3), QPoint(10, 8))
        << QList<QPoint>{} << QList<QPoint>{};
    QTest::newRow("ellipse") << 100.0 << QPoint() << false
                             << outline(Outline::Ellipse, 2, 3, 12, 9, 1) << QRect()
                             << QRect(QPoint(2, 3), QPoint(12, 9))
                             << QList<QPoint>{{2, 6}, {12, 6}, {7, 3}, {7, 9}}
                             << QList<QPoint>{{7, 6}, {2, 3}, {12, 9}};
    // Centred on the press point, radius max(|dx|, |dy|) = 3.
    QTest::newRow("circle") << 100.0 << QPoint() << false
                            << outline(Outline::Circle, 20, 20, 23, 21, 1) << QRect()
                            << QRect(QPoint(17, 17), QPoint(23, 23))
                            << QList<QPoint>{{17, 20}, {23, 20}, {20, 17}, {20, 23}}
                            << QList<QPoint>{{20, 20}, {17, 17}, {23, 23}};
    // Five pixels wide: rows 8 to 12 along the line.
    QTest::newRow("wide line") << 100.0 << QPoint() << false
                               << outline(Outline::Line, 10, 10, 30, 10, 5) << QRect()
                               << QRect(QPoint(8, 8), QPoint(32, 12))
                               << QList<QPoint>{{20, 8}, {20, 10}, {20, 12}, {10, 10}}
                               << QList<QPoint>{{20, 7}, {20, 13}};
    // At 200 % a picture pixel is 2 x 2 widget pixels and the pen 2 wide;
    // scrolled by (1, 1) picture pixels.
    QTest::newRow("rectangle 200% scrolled")
        << 200.0 << QPoint(1, 1) << false << outline(Outline::Rectangle, 2, 3, 10, 8, 1)
        << QRect() << QRect(QPoint(2, 4), QPoint(19, 15))
        << QList<QPoint>{{2, 4}, {3, 5}, {19, 15}, {10, 4}, {10, 5}}
        << QList<QPoint>{{4, 6}, {10, 6}, {17, 13}};
    // Centred: the picture's corner is at (50, 25).
    QTest::newRow("rectangle centred")
        << 100.0 << QPoint() << true << outline(Outline::Rectangle, 2, 3, 10, 8, 1)
        << QRect(QPoint(52, 28), QPoint(60, 33)) << QRect(QPoint(52, 28), QPoint(60, 33))
        << QList<QPoint>{} << QList<QPoint>{};
    // At 50 % centred the corner is at (100, 62), pixel centres at
    // corner + (p + 0.5) / 2, and the pen is one widget pixel.
    QTest::newRow("rectangle centred 50%")
        << 50.0 << QPoint() << true << outline(Outline::Rectangle, 20, 10, 60, 40, 1)
        << QRect(QPoint(110, 67), QPoint(130, 82)) << QRect(QPoint(110, 67), QPoint(130, 82))
        << QList<QPoint>{} << QList<QPoint>{};
    // Dragged past the picture: the outline goes on over the background.
    QTest::newRow("line past the picture")
        << 100.0 << QPoint() << true << outline(Outline::Line, 190, 5, 230, 5, 1)
        << QRect(240, 30, 41, 1) << QRect(240, 30, 41, 1) << QList<QPoint>{} << QList<QPoint>{};
  }

  void outlineDrawsItsKind() {
    QFETCH(double, zoom);
    QFETCH(QPoint, origin);
    QFETCH(bool, centred);
    QFETCH(Outline, outline);
    QFETCH(QRect, perimeterOf);
    QFETCH(QRect, bounds);
    QFETCH(QList<QPoint>, on);
    QFETCH(QList<QPoint>, off);
    Scene s;
    const int slot = s.newPattern(200, 150);
    auto v = s.view(slot);
    QVERIFY(v);
    if (centred) s.ws.SettingsClick(CmdCenterImage);
    s.ws.setZoom(zoom);
    s.ws.setViewOrigin(origin.x(), origin.y());
    const QImage base = rendered(v.get());

    v->outline = outline;
    emit s.ws.previewChanged(slot);
    QCOMPARE(v->shownOutline().kind, outline.kind);
    std::set<std::pair<int, int>> inverted;
    QVERIFY(invertedPixels(base, rendered(v.get()), inverted));
    QCOMPARE(boundsOf(inverted), bounds);
    if (!perimeterOf.isEmpty()) {
      QVERIFY(inverted == perimeter(perimeterOf));
    }
    const auto named = [](QPoint p) { return QStringLiteral("%1, %2").arg(p.x()).arg(p.y()); };
    for (const QPoint& p : on) QVERIFY2(inverted.count({p.x(), p.y()}), qPrintable(named(p)));
    for (const QPoint& p : off) QVERIFY2(!inverted.count({p.x(), p.y()}), qPrintable(named(p)));
    // Every pixel the outline touches lies in the bounds the view repaints.
    const QRect repainted = v->outlineBounds(outline);
    QVERIFY(repainted.contains(bounds));

    v->outline = Outline{};
    emit s.ws.previewChanged(slot);
    QCOMPARE(rendered(v.get()), base);
  }

  void outlineRepaintsOnlyWhatChanged() {
    Scene s;
    const int slot = s.newPattern(200, 150);
    auto v = s.view(slot);
    QVERIFY(v);
    s.ws.setZoom(200);
    QWidget* vp = v->viewport();
    PaintSpy spy(vp);
    flushPaints();
    const QImage base = onScreen(v.get());
    QCOMPARE(base, rendered(v.get()));

    // A rubber rectangle follows the mouse: each step repaints the old and
    // the new outline and leaves the screen as a fresh paint would.
    const Outline::Kind kinds[] = {Outline::Rectangle, Outline::Line, Outline::Ellipse,
                                   Outline::Circle};
    Outline previous;
    QImage before = base;
    for (int step = 0; step < 8; ++step) {
      Outline o;
      o.kind = kinds[step % 4];
      o.x1 = 20, o.y1 = 15;
      o.x2 = 24 + 3 * step, o.y2 = 18 + 2 * step;
      o.penWidth = 1 + step % 3;
      spy.clear();
      v->outline = o;
      emit s.ws.previewChanged(slot);
      QTRY_VERIFY(spy.events > 0);
      // Taken before grabbing, which paints the whole viewport once more.
      const QRegion painted = spy.painted;
      const QImage after = onScreen(v.get());
      QCOMPARE(after, rendered(v.get()));
      const QRegion allowed = QRegion(v->outlineBounds(previous)) + v->outlineBounds(o);
      QVERIFY(allowed.boundingRect().width() < vp->width() / 2);
      QVERIFY((painted - allowed).isEmpty());
      for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
          if (after.pixel(x, y) != before.pixel(x, y) && !painted.contains(QPoint(x, y)))
            QFAIL(qPrintable(QStringLiteral("%1, %2 changed unpainted").arg(x).arg(y)));
      previous = o;
      before = after;
    }

    // The same outline again paints nothing.
    spy.clear();
    emit s.ws.previewChanged(slot);
    flushPaints();
    QCOMPARE(spy.events, 0);

    // Scrolled, the outline moves with the picture and is still erased whole.
    s.ws.setViewOrigin(3, 2);
    flushPaints();
    v->outline = Outline{};
    emit s.ws.previewChanged(slot);
    flushPaints();
    QCOMPARE(onScreen(v.get()), rendered(v.get()));

    // A repaint of the picture under the outline keeps the outline.
    v->outline = previous;
    emit s.ws.previewChanged(slot);
    flushPaints();
    const QImage withOutline = onScreen(v.get());
    s.ws.RefreshView();
    flushPaints();
    QCOMPARE(onScreen(v.get()), withOutline);

    // The outline of another document's view ends this one's.
    spy.clear();
    emit s.ws.previewChanged(slot + 1);
    QCOMPARE(v->shownOutline().kind, Outline::None);
    QTRY_VERIFY(spy.events > 0);
    QVERIFY((spy.painted - QRegion(v->outlineBounds(previous))).isEmpty());
    QCOMPARE(onScreen(v.get()), rendered(v.get()));
  }

  // The brush's outline around the mouse: its size at the zoom, none under
  // 4 screen pixels, and only its old and new bounds repainted as it moves.
  void brushOutlineFollowsSizeAndZoom() {
    Scene s;
    s.ws.firstShow();
    const int slot = s.newPattern(200, 150);
    auto v = s.view(slot);
    QVERIFY(v);
    QVERIFY(s.ws.currentModule());
    QWidget* vp = v->viewport();
    s.ws.brush.Size = 10;
    struct Case {
      double zoom;
      int side;  // screen pixels; 0 for none
    };
    for (const Case& c : {Case{100, 10}, Case{200, 20}, Case{25, 0}}) {
      s.ws.setZoom(c.zoom);
      move(vp, QPoint(50, 40));
      const QRect outline = v->brushOutline();
      QCOMPARE(outline.width(), c.side);
      QCOMPARE(outline.height(), c.side);
      if (c.side) QVERIFY(outline.contains(QPoint(50, 40)));
    }
    s.ws.setZoom(100);
    move(vp, QPoint(50, 40));
    // A brush change shows at once.
    s.ws.brush.Size = 30;
    emit s.ws.uiStateChanged();
    QCOMPARE(v->brushOutline().width(), 30);
    flushPaints();
    PaintSpy spy(vp);
    const QRect before = v->brushOutline();
    move(vp, QPoint(150, 120));
    const QRect after = v->brushOutline();
    QTRY_VERIFY(spy.events > 0);
    QRegion allowed = QRegion(before.adjusted(-2, -2, 2, 2)) + after.adjusted(-2, -2, 2, 2);
    QVERIFY((spy.painted - allowed).isEmpty());
    QCOMPARE(onScreen(v.get()), rendered(v.get()));
    // Away from the view, none.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(v.get(), &leave);
    QVERIFY(v->brushOutline().isEmpty());
  }

  // Ctrl+wheel zooms by the menu's steps and keeps the picture point under
  // the mouse; a plain wheel scrolls.
  void ctrlWheelZoomsAroundTheMouse() {
    Scene s;
    const int slot = s.newPattern(400, 300);
    auto v = s.view(slot);
    QVERIFY(v);
    QWidget* vp = v->viewport();
    const QPoint at(120, 90);
    auto wheel = [&](int delta, Qt::KeyboardModifiers keys) {
      QWheelEvent e(QPointF(at), QPointF(vp->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                    Qt::NoButton, keys, Qt::NoScrollPhase, false);
      QApplication::sendEvent(vp, &e);
    };
    const QPoint under = v->toPicture(at);
    wheel(120, Qt::ControlModifier);
    QCOMPARE(s.ws.zoom(), 200.0);
    QCOMPARE(v->toPicture(at), under);
    wheel(120, Qt::ControlModifier);
    QCOMPARE(s.ws.zoom(), 400.0);
    QCOMPARE(v->toPicture(at), under);
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(s.ws.zoom(), 200.0);
    QCOMPARE(v->toPicture(at), under);
    // Without Ctrl the view scrolls, and the X/Y panel follows without a move.
    move(vp, at);
    const QString shown = s.ws.status(1);
    wheel(-120, Qt::NoModifier);
    QCOMPARE(s.ws.zoom(), 200.0);
    QVERIFY(v->toPicture(at) != under);
    QCOMPARE(s.ws.status(1), QStringLiteral(" X = %1 Y = %2").arg(v->toPicture(at).x()).arg(v->toPicture(at).y()));
    QVERIFY(s.ws.status(1) != shown);
  }

  void farOutlinesStaySafe() {
    Scene s;
    const int slot = s.newPattern(20, 10);
    auto v = s.view(slot);
    QVERIFY(v);
    s.ws.setZoom(1600);
    const QImage base = rendered(v.get());
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    for (const Outline::Kind k :
         {Outline::Line, Outline::Rectangle, Outline::Ellipse, Outline::Circle}) {
      Outline o;
      o.kind = k;
      o.x1 = small, o.y1 = big, o.x2 = big, o.y2 = small;
      o.penWidth = big;
      v->outline = o;
      emit s.ws.previewChanged(slot);
      QVERIFY(!v->outlineBounds(o).isEmpty());
      rendered(v.get());
    }
    // Wholly outside the view: nothing to repaint.
    Outline o;
    o.kind = Outline::Rectangle;
    o.x1 = -500, o.y1 = -500, o.x2 = -400, o.y2 = -400;
    v->outline = o;
    emit s.ws.previewChanged(slot);
    QVERIFY(v->outlineBounds(o).isEmpty());
    QCOMPARE(rendered(v.get()), base);
  }
};

QTEST_MAIN(TestViewMouse)
#include "test_view_mouse.moc"
