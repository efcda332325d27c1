/*
 * Qt Test cases that drive the paint workspace through its commands and check the tabbed notebook,
 * the floating windows and the paint views it shows. Each test builds a Scene, which owns a
 * scripted FakePort, a Workspace bound to that port and a PaintBook bound to that workspace, then
 * creates documents through the New command, with the port's dialog callback confirming the size.
 * Mouse, context-menu and wheel events go straight to widgets. Grabbed viewport images are
 * compared pixel by pixel with patternColor, and a PaintSpy event filter collects paint regions so
 * repaint tests can check exactly which widget pixels were invalidated.
 */
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

#include "app/commands.h"
#include "app/fake_port.h"
#include "app/workspace.h"
#include "ui_test_util.h"
#include "document/paint_book.h"
#include "document/paint_form.h"
#include "document/paint_view.h"
#include "document/ruler.h"

using namespace q24;
using namespace q24::testing;

namespace {


// Records what each paint event of a widget was asked to paint.
class PaintSpy : public QObject {
 public:
  // Watches w from construction on; Qt drops the filter when the spy is destroyed, so a stack spy
  // only observes for the test's scope.
  explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
  QRegion painted;
  int events = 0;
  // Both are reset together so a count started after flushPaints sees only later paints.
  void clear() {
    painted = {};
    events = 0;
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      // The regions are united across events, so several partial paints compare as one region.
      painted += static_cast<QPaintEvent*>(e)->region();
      ++events;
    }
    // Returning false lets the widget still paint; the spy only observes.
    return false;
  }
};

// A workspace with a scripted port and the real notebook, shown.
struct Scene {
  testing::FakePort port;
  // Members are built in declaration order, so port exists before ws binds to it and ws before
  // book.
  Workspace ws{port};
  PaintBook book{ws};

  // The book is shown here, but tests that grab pixels or check visibility still wait on exposed()
  // first.
  explicit Scene(QSize size = {640, 480}) {
    book.resize(size);
    book.show();
  }
  bool exposed() { return QTest::qWaitForWindowExposed(&book); }

  // The New command with its dialog confirmed at this size; the new slot.
  int newImage(int width, int height) {
    // Replaces any earlier callback; only the NewImage dialog is answered, with the requested
    // size.
    port.onDialog = [this, width, height](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(width, height, 0);
    };
    ws.SettingsClick(1);
    // Relies on the new document becoming current, which pagesFollowDocuments checks for slots 0,
    // 1 and 2.
    return ws.CurrentIndex();
  }
  int newPattern(int width, int height) {
    const int slot = newImage(width, height);
    // Writes the pattern straight into the document, so the view must be told; RefreshView with no
    // rectangle repaints the whole view.
    paintPattern(ws.document(slot));
    ws.RefreshView();
    return slot;
  }
  TPaintForm* form(int slot) { return book.form(slot); }
  PaintView* view(int slot) { return book.form(slot)->view(); }
  QStringList pageNames() {
    QStringList names;
    // Names are read in tab order, so tests see how pages shift on close and dock.
    for (int i = 0; i < book.count(); ++i) names << book.widget(i)->objectName();
    return names;
  }
};

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
  // Qt mouse events carry the buttons held after the event: the pressed button on a press, none on
  // a release or move.
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button)
                                                                 : Qt::MouseButtons(Qt::NoButton);
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A menu opened by a click becomes the active popup; this is null when none is open or the popup
// is not a QMenu.
QMenu* shownMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Closes popups one at a time until none is left, so stacked popups are all dismissed.
void closeMenus() {
  while (QWidget* w = QApplication::activePopupWidget()) w->close();
}

// grab renders the viewport into a pixmap, so pixel checks read what the view paints.
QImage grabViewport(PaintView* v) { return v->viewport()->grab().toImage(); }

// Delivers every paint that is due (the widgets' update requests are posted
// events), so a count started afterwards sees only what comes later.
void flushPaints() {
  // Several passes, since handling one batch of posted events can post more.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

}  // namespace

class TestViews : public QObject {
  Q_OBJECT
 private slots:
  // --- the notebook ---------------------------------------------------------------

  void pagesFollowDocuments() {
    Scene s;
    // The notebook stays disabled until it has a page.
    QVERIFY(!s.book.isEnabled());
    // Documents fill slots 0, 1 and 2 in order, each becoming current.
    for (int i = 0; i < 3; ++i) QCOMPARE(s.newImage(20, 10), i);
    QVERIFY(s.book.isEnabled());
    QCOMPARE(s.pageNames(), QStringList({"Slika0", "Slika1", "Slika2"}));
    // Captions count from 1, so slot 0 shows Untitled1.bmp.
    QCOMPARE(s.book.tabText(0), QStringLiteral("Untitled1.bmp"));
    QCOMPARE(s.book.tabText(2), QStringLiteral("Untitled3.bmp"));
    QCOMPARE(s.book.currentIndex(), 2);
    // Each form is placed inside its own slot's page.
    for (int slot = 0; slot < 3; ++slot)
      QCOMPARE(s.form(slot)->parentWidget(), s.book.page(slot));

    s.ws.SettingsClick(51);  // next wraps to the first page
    QCOMPARE(s.ws.CurrentIndex(), 0);
    QCOMPARE(s.book.currentIndex(), 0);
    s.ws.SettingsClick(52);  // previous wraps back
    QCOMPARE(s.ws.CurrentIndex(), 2);
    QCOMPARE(s.book.currentIndex(), 2);

    // Choosing a page makes its document current.
    s.book.setCurrentIndex(1);
    QCOMPARE(s.ws.CurrentIndex(), 1);
    s.book.tabBar()->setCurrentIndex(0);
    QCOMPARE(s.ws.CurrentIndex(), 0);

    // Closing slot 0 leaves slot 1 current (the lowest used), its page shown.
    QPointer<TPaintForm> closed = s.form(0);
    // Closes the current document, slot 0.
    s.ws.SettingsClick(8);
    QCOMPARE(s.port.messages.back(), 4);
    QCOMPARE(s.pageNames(), QStringList({"Slika1", "Slika2"}));
    QCOMPARE(s.ws.CurrentIndex(), 1);
    // Pages shift left on removal, so the slot-1 page is now tab 0.
    QCOMPARE(s.book.currentIndex(), 0);
    QVERIFY(!s.book.form(0));
    // The form goes away only once events run, hence the QTRY wait on the guarded pointer.
    QTRY_VERIFY(closed.isNull());

    // A new document takes the free slot 0 and its page goes last.
    QCOMPARE(s.newImage(20, 10), 0);
    QCOMPARE(s.pageNames(), QStringList({"Slika1", "Slika2", "Slika0"}));
    QCOMPARE(s.book.tabText(2), QStringLiteral("Untitled4.bmp"));

    // With no documents left the notebook is empty and disabled again.
    s.ws.CloseAllDocuments();
    QCOMPARE(s.book.count(), 0);
    QVERIFY(!s.book.isEnabled());
  }

  void captionIsTheFileName() {
    // Q24_TEST_TMP, when set, replaces the system temp directory.
    const QString dir = qEnvironmentVariable("Q24_TEST_TMP", QDir::tempPath());
    const QString path = dir + QStringLiteral("/sea & sky.png");
    QImage picture(7, 5, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(path));
    Scene s;
    QVERIFY(s.ws.openImageFile(path));
    // The '&' is doubled so the tab shows it rather than a mnemonic.
    QCOMPARE(s.book.tabText(0), QStringLiteral("sea && sky.png"));
    QFile::remove(path);
  }

  void tabMenuRunsItsCommands() {
    Scene s;
    QVERIFY(s.exposed());
    s.newImage(20, 10);
    s.newImage(20, 10);
    QTabBar* bar = s.book.tabBar();
    const QPoint at = bar->tabRect(0).center();
    // A right click on tab 0 while tab 1 is current.
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &e);
    // The clicked tab's document is the one the commands act on.
    QCOMPARE(s.ws.CurrentIndex(), 0);
    QMenu* menu = shownMenu();
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("PMenu15"));
    QStringList texts;
    for (QAction* a : menu->actions()) {
      texts << a->text();
      QVERIFY(!a->isCheckable());
    }
    QCOMPARE(texts, QStringList({"Close Image", "Revert Image", "Undock Image"}));
    // Index 2 is "Undock Image", per the text list above.
    menu->actions().at(2)->trigger();
    closeMenus();
    QVERIFY(s.form(0)->isFloating());
    // The undocked slot 0 loses its page and stays current.
    QCOMPARE(s.pageNames(), QStringList({"Slika1"}));
    QCOMPARE(s.ws.CurrentIndex(), 0);
  }

  // --- floating windows ---------------------------------------------------------------

  void undockAndDock() {
    Scene s;
    QVERIFY(s.exposed());
    s.newPattern(120, 90);
    const int slot = s.newPattern(120, 90);
    TPaintForm* f = s.form(slot);
    const QSize docked = f->size();
    // Docked, the form fills its page, well above the 120 x 90 picture.
    QVERIFY(docked.width() > 200 && docked.height() > 200);

    // The checks below expect this command to undock the current slot while keeping the same form
    // object.
    s.ws.SettingsClick(95);
    QCOMPARE(s.ws.CurrentIndex(), slot);
    QCOMPARE(s.pageNames(), QStringList({"Slika0"}));
    QVERIFY(!s.book.page(slot));
    QCOMPARE(s.form(slot), f);
    QVERIFY(f->isWindow());
    QVERIFY(f->isVisible());
    QVERIFY(f->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(f->windowTitle(), QStringLiteral("Untitled2.bmp"));
    QVERIFY(f->menu()->isVisible());
    QCOMPARE(f->menu()->actions().size(), 1);
    QCOMPARE(f->menu()->actions().at(0)->text(), QStringLiteral("Dock image"));
    // The picture is smaller than the docked view: the window shrinks to it.
    QCOMPARE(f->view()->viewport()->size(), QSize(120, 90));
    QVERIFY(f->width() < docked.width());

    // "Dock image" appends the page under its old name and selects it.
    s.ws.ActivateDocument(0);
    f->menu()->actions().at(0)->trigger();
    QCOMPARE(s.ws.CurrentIndex(), slot);
    QCOMPARE(s.pageNames(), QStringList({"Slika0", "Slika1"}));
    QCOMPARE(s.book.currentIndex(), 1);
    QVERIFY(!f->isWindow());
    QVERIFY(!f->menu()->isVisible());
    QCOMPARE(f->parentWidget(), s.book.page(slot));
    // The docked form reaches its page size only after layout runs, so QTRY waits.
    QTRY_COMPARE(f->size(), s.book.currentWidget()->size());
  }

  void dockingAppendsAtTheEnd() {
    Scene s;
    for (int i = 0; i < 3; ++i) s.newImage(20, 10);
    s.ws.ActivateDocument(0);
    // Undocks slot 0; the second toggle below docks it back as the last page with its old caption.
    s.ws.ToggleDock();
    QCOMPARE(s.pageNames(), QStringList({"Slika1", "Slika2"}));
    QCOMPARE(s.ws.CurrentIndex(), 0);
    s.ws.ToggleDock();
    QCOMPARE(s.pageNames(), QStringList({"Slika1", "Slika2", "Slika0"}));
    QCOMPARE(s.book.currentIndex(), 2);
    QCOMPARE(s.book.tabText(2), QStringLiteral("Untitled1.bmp"));
  }

  void closingFloatingWindowAsks() {
    Scene s;
    QVERIFY(s.exposed());
    s.newImage(30, 30);
    const int slot = s.newImage(30, 30);
    s.ws.ToggleDock();
    QPointer<TPaintForm> f = s.form(slot);
    s.ws.ActivateDocument(0);

    // A false answer refuses the close: close() returns false and the window and document stay.
    s.port.answers = {false};
    QVERIFY(!f->close());
    QCOMPARE(s.port.messages, std::vector<int>({4}));
    QVERIFY(f->isVisible());
    QVERIFY(!s.ws.document(slot).IsFree);
    // The window asked about its own document, which became current.
    QCOMPARE(s.ws.CurrentIndex(), slot);

    // A true answer frees the slot, makes slot 0 current and deletes the form later.
    s.port.answers = {true};
    f->close();
    QCOMPARE(s.port.messages, std::vector<int>({4, 4}));
    QVERIFY(s.ws.document(slot).IsFree);
    QCOMPARE(s.ws.CurrentIndex(), 0);
    QVERIFY(!s.book.form(slot));
    QTRY_VERIFY(f.isNull());
    QCOMPARE(s.pageNames(), QStringList({"Slika0"}));
  }

  void activatingFloatingWindowActivatesItsDocument() {
    Scene s;
    QVERIFY(s.exposed());
    const int floating = s.newImage(30, 30);
    s.newImage(30, 30);
    s.ws.ActivateDocument(floating);
    s.ws.ToggleDock();
    // The floating window must be exposed before window activation can be tested.
    QVERIFY(QTest::qWaitForWindowExposed(s.form(floating)));
    s.book.activateWindow();
    // Activation is asynchronous, hence the QTRY waits here and below.
    QTRY_VERIFY(s.book.isActiveWindow());
    s.ws.ActivateDocument(1);
    s.form(floating)->activateWindow();
    QTRY_COMPARE(s.ws.CurrentIndex(), floating);
  }

  // --- the view -------------------------------------------------------------------------

  void pointerMovesReportPosition() {
    Scene s;
    QVERIFY(s.exposed());
    const int slot = s.newPattern(50, 40);
    QWidget* vp = s.view(slot)->viewport();
    sendMouse(vp, QEvent::MouseMove, {7, 5}, Qt::NoButton);
    // At 100 % a widget point is the same picture point.
    QCOMPARE(s.ws.status(1), QStringLiteral(" X = 7 Y = 5"));
    // The pass colour is compared by its packed value, built from the pattern colour at (7, 5).
    QCOMPARE(s.ws.passColor.value, ColorRecord::fromRgb(patternColor(7, 5).red(),
                                                        patternColor(7, 5).green(),
                                                        patternColor(7, 5).blue())
                                       .value);
    // At 200 % a widget pixel is half a picture pixel.
    s.ws.setZoom(200);
    // Widget (31, 21) at 200 % gives picture (15, 10): 31 / 2 = 15 and 21 / 2 = 10 with integer
    // division.
    sendMouse(vp, QEvent::MouseMove, {31, 21}, Qt::NoButton);
    QCOMPARE(s.ws.status(1), QStringLiteral(" X = 15 Y = 10"));
    const QColor c = patternColor(15, 10);
    QCOMPARE(s.ws.passColor.value, ColorRecord::fromRgb(c.red(), c.green(), c.blue()).value);
    // The rulers mark the same place.
    QCOMPARE(s.form(slot)->rulerH()->position(), 15);
    QCOMPARE(s.form(slot)->rulerV()->position(), 10);
  }

  void invalidationRepaintsOnlyTheChange_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRect>("plane");
    QTest::addColumn<QRect>("expected");
    // Picture 300 x 200: plane rows 20..22 are picture rows 177..179.
    QTest::newRow("1:1") << 100.0 << QRect(10, 20, 4, 3) << QRect(10, 177, 4, 3);
    QTest::newRow("200%") << 200.0 << QRect(10, 20, 4, 3) << QRect(20, 354, 8, 6);
    // Below 1:1 the smoothing reaches one widget pixel further each side.
    QTest::newRow("50%") << 50.0 << QRect(10, 20, 4, 3) << QRect(4, 87, 4, 4);
    // Columns 296..305 clip to 296..299; plane rows -5..0 map to picture rows 204..199, of which
    // only 199 exists.
    QTest::newRow("clipped to the picture") << 100.0 << QRect(296, -5, 10, 6) << QRect(296, 199, 4, 1);
  }

  void invalidationRepaintsOnlyTheChange() {
    QFETCH(double, zoom);
    QFETCH(QRect, plane);
    QFETCH(QRect, expected);
    Scene s({800, 600});
    QVERIFY(s.exposed());
    const int slot = s.newPattern(300, 200);
    s.ws.setZoom(zoom);
    PaintView* v = s.view(slot);
    // The mapping is checked first, so a mismatch is not blamed on the repaint.
    QCOMPARE(v->toViewport(plane), expected);
    PaintSpy spy(v->viewport());
    // Paints from showing and zooming are delivered and discarded, so only the refresh is counted.
    flushPaints();
    spy.clear();
    s.ws.RefreshView(plane);
    // Paints arrive through the event loop, so QTRY waits for them.
    QTRY_VERIFY(spy.events > 0);
    QCOMPARE(spy.painted, QRegion(expected));
    // An empty rectangle repaints everything.
    spy.clear();
    s.ws.RefreshView();
    QTRY_VERIFY(spy.events > 0);
    QCOMPARE(spy.painted, QRegion(v->viewport()->rect()));
  }

  void zoomShowsPicturePixels_data() {
    QTest::addColumn<double>("zoom");
    QTest::newRow("100%") << 100.0;
    QTest::newRow("200%") << 200.0;
    QTest::newRow("400%") << 400.0;
    QTest::newRow("300%") << 300.0;
  }

  void zoomShowsPicturePixels() {
    QFETCH(double, zoom);
    Scene s;
    QVERIFY(s.exposed());
    const int slot = s.newPattern(40, 30);
    s.ws.setZoom(zoom);
    PaintView* v = s.view(slot);
    // Every data row is a multiple of 100, so k is an exact scale factor, e.g. 3 for 300 %.
    const int k = static_cast<int>(zoom / 100);
    QCOMPARE(v->pictureRect(), QRect(0, 0, 40 * k, 30 * k));
    const QImage shown = grabViewport(v);
    for (int y = 0; y < 30 * k; ++y)
      for (int x = 0; x < 40 * k; ++x)
        if (shown.pixelColor(x, y) != patternColor(x / k, y / k))
          QFAIL(qPrintable(QStringLiteral("widget pixel %1, %2").arg(x).arg(y)));
    // Beside the picture the view shows its background.
    const QColor bg = v->palette().color(QPalette::Button);
    // The first column and row past the picture show the Button background colour.
    QCOMPARE(shown.pixelColor(40 * k, 0), bg);
    QCOMPARE(shown.pixelColor(0, 30 * k), bg);
  }

  void zoomOutShowsBlocks() {
    // Each 2 x 2 block of one colour becomes one widget pixel of that colour.
    Scene s;
    QVERIFY(s.exposed());
    const int slot = s.newImage(40, 30);
    ImageDocument& d = s.ws.document(slot);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const QColor c = patternColor(x / 2, y / 2);
        // Picture rows are written in blue, green, red byte order, three bytes per pixel.
        uint8_t* px = d.ImageBitmap.pictureRow(y) + 3 * x;
        px[0] = static_cast<uint8_t>(c.blue());
        px[1] = static_cast<uint8_t>(c.green());
        px[2] = static_cast<uint8_t>(c.red());
      }
    // At 50 % each widget pixel covers one 2 x 2 block of one colour; a difference of 1 per
    // channel is allowed for rounding.
    s.ws.setZoom(50);
    const QImage shown = grabViewport(s.view(slot));
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 20; ++x) {
        const QColor got = shown.pixelColor(x, y), want = patternColor(x, y);
        if (std::abs(got.red() - want.red()) > 1 || std::abs(got.green() - want.green()) > 1 ||
            std::abs(got.blue() - want.blue()) > 1)
          QFAIL(qPrintable(QStringLiteral("widget pixel %1, %2").arg(x).arg(y)));
      }
  }

  void originScrollsTheView() {
    Scene s;
    QVERIFY(s.exposed());
    const int slot = s.newPattern(600, 400);
    PaintView* v = s.view(slot);
    s.ws.setZoom(400);
    s.ws.setViewOrigin(30, 20);
    // Origin (30, 20) at 400 % puts the scroll bars at 30 * 4 = 120 and 20 * 4 = 80.
    QCOMPARE(v->horizontalScrollBar()->value(), 120);
    QCOMPARE(v->verticalScrollBar()->value(), 80);
    QImage shown = grabViewport(v);
    // At 400 % widget (101, 57) is picture (30 + 25, 20 + 14).
    for (const QPoint at : {QPoint(0, 0), QPoint(5, 9), QPoint(101, 57)})
      QCOMPARE(shown.pixelColor(at), patternColor(30 + at.x() / 4, 20 + at.y() / 4));

    // Scrolling moves the document's origin with it.
    v->horizontalScrollBar()->setValue(200);
    // Scroll value 200 at 400 % is picture column 200 / 4 = 50; the vertical origin stays put.
    QCOMPARE(s.ws.document(slot).viewX, 50);
    QCOMPARE(s.ws.document(slot).viewY, 20);
    // A negative angle delta scrolls one wheel step downwards.
    QWheelEvent wheel(QPointF(10, 10), QPointF(v->viewport()->mapToGlobal(QPoint(10, 10))),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(v->viewport(), &wheel);
    QVERIFY(v->verticalScrollBar()->value() > 80);
    QCOMPARE(s.ws.document(slot).viewY, v->verticalScrollBar()->value() / 4);

    // A zoom keeps the picture point at the top-left corner.
    s.ws.setZoom(200);
    // Column 50 at 200 % is scroll value 50 * 2 = 100, so the top-left picture point is unchanged.
    QCOMPARE(v->horizontalScrollBar()->value(), 100);
    QCOMPARE(s.ws.document(slot).viewX, 50);

    // "Reset to 1:1": zoom 100, origin (0, 0).
    s.ws.SettingsClick(CmdResetZoom);
    QCOMPARE(v->scale(), 1.0);
    QCOMPARE(v->horizontalScrollBar()->value(), 0);
    QCOMPARE(v->verticalScrollBar()->value(), 0);
    shown = grabViewport(v);
    QCOMPARE(shown.pixelColor(0, 0), patternColor(0, 0));
  }

  void originBeyondThePictureIsClamped() {
    Scene s;
    QVERIFY(s.exposed());
    const int slot = s.newPattern(300, 200);
    PaintView* v = s.view(slot);
    s.ws.setZoom(400);
    // Extreme origins must clamp, horizontally to the scroll bar's maximum and vertically to 0.
    s.ws.setViewOrigin(std::numeric_limits<int>::max(), std::numeric_limits<int>::min());
    QCOMPARE(v->horizontalScrollBar()->value(), v->horizontalScrollBar()->maximum());
    QCOMPARE(v->verticalScrollBar()->value(), 0);
    QCOMPARE(s.ws.document(slot).viewX, v->horizontalScrollBar()->maximum() / 4);
    QCOMPARE(s.ws.document(slot).viewY, 0);
  }

  void centring() {
    Scene s;
    QVERIFY(s.exposed());
    const int first = s.newPattern(50, 40);
    const int slot = s.newPattern(50, 40);
    PaintView* v = s.view(slot);
    // The room is read before centring, for computing where the picture lands.
    const QSize room = v->viewport()->size();
    QCOMPARE(v->pictureRect().topLeft(), QPoint(0, 0));

    s.ws.SettingsClick(CmdCenterImage);
    // The command acts on every document, not only the current one.
    QVERIFY(s.ws.document(first).centred);
    QVERIFY(s.ws.document(slot).centred);
    // For example, a 600-pixel-wide viewport puts the picture at x = (600 - 50) / 2 = 275.
    const QPoint corner((room.width() - 50) / 2, (room.height() - 40) / 2);
    QCOMPARE(v->pictureRect(), QRect(corner, QSize(50, 40)));
    const QImage shown = grabViewport(v);
    QCOMPARE(shown.pixelColor(corner), patternColor(0, 0));
    QCOMPARE(shown.pixelColor(corner + QPoint(49, 39)), patternColor(49, 39));
    // The pixel just left of the picture is background.
    QCOMPARE(shown.pixelColor(corner - QPoint(1, 0)), v->palette().color(QPalette::Button));
    // The mouse reports picture coordinates from the picture's corner.
    sendMouse(v->viewport(), QEvent::MouseMove, corner + QPoint(3, 2), Qt::NoButton);
    QCOMPARE(s.ws.status(1), QStringLiteral(" X = 3 Y = 2"));
    // A picture larger than the view scrolls along that axis only.
    s.ws.setZoom(1600);
    QCOMPARE(v->pictureRect().topLeft(), QPoint(0, 0));

    s.ws.SettingsClick(CmdResetZoom);
    // A second click turns centring off for every document.
    s.ws.SettingsClick(CmdCenterImage);
    QVERIFY(!s.ws.document(first).centred);
    QCOMPARE(v->pictureRect().topLeft(), QPoint(0, 0));
  }

  void rulersAndScrollBarsFollowMarks() {
    Scene s;
    QVERIFY(s.exposed());
    const int slot = s.newPattern(300, 200);
    TPaintForm* f = s.form(slot);
    PaintView* v = f->view();
    QVERIFY(!f->rulerH()->isVisible());
    QVERIFY(!f->rulerV()->isVisible());
    // Scroll bars start switched off.
    QCOMPARE(v->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The checks expect 32 to show only the horizontal ruler and 33 the vertical one.
    s.ws.SettingsClick(32);
    QVERIFY(f->rulerH()->isVisible());
    QVERIFY(!f->rulerV()->isVisible());
    s.ws.SettingsClick(33);
    QVERIFY(f->rulerV()->isVisible());
    QCOMPARE(f->rulerH()->minimum(), 0);
    // Ruler ranges are the picture's size in picture pixels.
    QCOMPARE(f->rulerH()->maximum(), 300);
    QCOMPARE(f->rulerV()->maximum(), 200);
    // Each ruler runs along the viewport's edge.
    QTRY_COMPARE(f->rulerH()->mapTo(f, QPoint(0, 0)).x(), v->viewport()->mapTo(f, QPoint(0, 0)).x());
    QCOMPARE(f->rulerV()->mapTo(f, QPoint(0, 0)).y(), v->viewport()->mapTo(f, QPoint(0, 0)).y());

    // The checks expect 31 to switch both scroll bars to as-needed.
    s.ws.SettingsClick(31);
    QCOMPARE(v->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(v->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    s.ws.setZoom(400);
    s.ws.setViewOrigin(25, 10);
    QTRY_VERIFY(v->horizontalScrollBar()->isVisible());
    QCOMPARE(f->rulerH()->scale(), 4.0);
    // The origin is -(25 * 4) = -100, so toWidget(25) = 25 * 4 - 100 = 0: column 25 sits at the
    // ruler's start.
    QCOMPARE(f->rulerH()->origin(), -100.0);
    QCOMPARE(f->rulerV()->origin(), -40.0);
    QCOMPARE(f->rulerH()->toWidget(25), 0.0);

    // Repeating 31 and 32 turns the scroll bars and the horizontal ruler off again.
    s.ws.SettingsClick(31);
    s.ws.SettingsClick(32);
    QVERIFY(!f->rulerH()->isVisible());
    QCOMPARE(v->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Another document shows the rulers as marked when it becomes current.
    const int other = s.newImage(20, 20);
    // Checked relative to its own form, since the new document shows the vertical ruler still
    // marked.
    QVERIFY(s.form(other)->rulerV()->isVisibleTo(s.form(other)));
    QVERIFY(!s.form(other)->rulerH()->isVisibleTo(s.form(other)));
  }

  void rightReleaseShowsThePopup() {
    Scene s;
    QVERIFY(s.exposed());
    const int slot = s.newPattern(50, 40);
    QWidget* vp = s.view(slot)->viewport();
    // A press alone opens no menu; it opens on release.
    sendMouse(vp, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
    QVERIFY(!shownMenu());
    sendMouse(vp, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton);
    QMenu* menu = shownMenu();
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("PMenu12"));
    QCOMPARE(menu->actions().size(), 14);
    // The first entry starts checked.
    QVERIFY(menu->actions().at(0)->isChecked());
    QCOMPARE(menu->actions().at(3)->text(), QStringLiteral("Rectangle Outlined"));
    menu->actions().at(3)->trigger();
    closeMenus();
    // The triggered entry becomes the checked one and its text goes to status pane 5.
    QCOMPARE(s.ws.popupChecked(PopupMenu::PMenu12), 3);
    QCOMPARE(s.ws.status(5), QStringLiteral("Rectangle Outlined"));

    sendMouse(vp, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
    sendMouse(vp, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton);
    menu = shownMenu();
    QVERIFY(menu);
    // Reopening shows the check moved from entry 0 to entry 3.
    QVERIFY(menu->actions().at(3)->isChecked());
    QVERIFY(!menu->actions().at(0)->isChecked());
    closeMenus();

    // A left release shows nothing.
    sendMouse(vp, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
    QVERIFY(!shownMenu());
  }

  void pressActivatesTheViewsDocument() {
    Scene s;
    QVERIFY(s.exposed());
    const int first = s.newImage(30, 30);
    // The first document floats; the second is made in the notebook and becomes current.
    s.ws.ToggleDock();
    s.newImage(30, 30);
    // A press on the floating view's viewport makes its document current.
    sendMouse(s.view(first)->viewport(), QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton);
    QCOMPARE(s.ws.CurrentIndex(), first);
  }

  void releasedDocumentPaintsBackground() {
    Scene s;
    QVERIFY(s.exposed());
    const int slot = s.newPattern(50, 40);
    // With its buffers released the view has no picture: empty rectangles, background only, and no
    // popup on right release.
    s.ws.ReleaseDocumentBuffers(slot);
    PaintView* v = s.view(slot);
    QVERIFY(v->pictureRect().isEmpty());
    QVERIFY(v->toViewport(QRect(0, 0, 5, 5)).isEmpty());
    const QImage shown = grabViewport(v);
    QCOMPARE(shown.pixelColor(0, 0), v->palette().color(QPalette::Button));
    sendMouse(v->viewport(), QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton);
    QVERIFY(!shownMenu());
  }

  // --- speed -----------------------------------------------------------------------------

  void smallChangeRepaintsOnlyItself_data() {
    QTest::addColumn<double>("zoom");
    QTest::newRow("100%") << 100.0;
    QTest::newRow("200%") << 200.0;
    QTest::newRow("50%") << 50.0;
  }

  // On a large picture a 16 x 16 change repaints its own few screen pixels,
  // not the view (bench_views measures what that saves).
  void smallChangeRepaintsOnlyItself() {
    QFETCH(double, zoom);
    Scene s({1200, 900});
    QVERIFY(s.exposed());
    // 4000 x 3000 is larger than the 1200 x 900 view at every zoom in the data.
    const int slot = s.newPattern(4000, 3000);
    s.ws.setZoom(zoom);
    PaintView* v = s.view(slot);
    PaintSpy spy(v->viewport());
    flushPaints();
    // Picture rows 3 to 18, in view at every zoom.
    const QRect small(100, 2980, 16, 16);
    const QRect shown = v->toViewport(small);
    // At 200 % sixteen picture pixels span 32 widget pixels; 34 also covers the one-pixel margin
    // used below 1:1, where 50 % gives 8 + 2 = 10.
    QVERIFY(!shown.isEmpty() && shown.width() <= 34 && shown.height() <= 34);
    spy.clear();
    s.ws.RefreshView(small);
    QTRY_VERIFY(spy.events > 0);
    // Only the mapped rectangle may be painted, not the whole viewport.
    QCOMPARE(spy.painted, QRegion(shown));
  }
};

QTEST_MAIN(TestViews)
#include "test_views.moc"
