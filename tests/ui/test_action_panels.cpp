#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

#include "app/action_panels.h"
#include "app/fake_port.h"
#include "app/tool_panel.h"
#include "app/workspace.h"
#include "document/paint_view.h"
#include "files/settings_store.h"

using namespace q24;

class ActionPanelsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QFile::remove(SettingsStore::filePath()); }
  void cleanup() { QFile::remove(SettingsStore::filePath()); }

  // The list switches panels; the same row again keeps the panel; the
  // Draw panel writes its settings at once and reads them back when made.
  void listSwitchesPanels() {
    testing::FakePort port;
    Workspace ws(port);
    ws.firstShow();
    ToolPanel tools(ws);
    QObject::connect(&ws, &Workspace::uiStateChanged, &tools, &ToolPanel::refresh);
    tools.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tools));
    auto* list = tools.findChild<QListWidget*>(QStringLiteral("Actions_LB1"));
    auto* book = tools.findChild<QStackedWidget*>(QStringLiteral("ActionBook"));
    auto* button = tools.findChild<QPushButton*>(QStringLiteral("action_btn"));
    auto clickRow = [&](int row) {
      QListWidgetItem* item = list->item(row);
      list->scrollToItem(item);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    };

    QPointer<QWidget> draw = tools.actionPanel();
    QVERIFY(draw);
    QCOMPARE(draw->objectName(), QStringLiteral("TMenuDraw"));
    QVERIFY(draw->isVisible());
    draw->findChild<QListWidget*>(QStringLiteral("Draw_LB1"))->setCurrentRow(3);
    draw->findChild<QListWidget*>(QStringLiteral("Draw_LB2"))->setCurrentRow(4);
    draw->findChild<QRadioButton*>(QStringLiteral("Draw_rb2"))->click();
    draw->findChild<QSpinBox*>(QStringLiteral("Draw_ed1"))->setValue(-2);
    draw->findChild<QCheckBox*>(QStringLiteral("Draw_chk1"))->click();
    QCOMPARE(ws.draw.blendMode, 3);
    QCOMPARE(ws.draw.scheme, 4);
    QVERIFY(ws.draw.complement);
    QCOMPARE(ws.draw.bitShift, -2);
    QVERIFY(ws.draw.wrap);

    // Another action: the Draw panel goes, a note takes its place.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(book->currentIndex(), 0);
    clickRow(4);
    QCOMPARE(book->currentIndex(), 1);
    QVERIFY(draw.isNull());
    QPointer<QWidget> warp = tools.actionPanel();
    QCOMPARE(warp->objectName(), QStringLiteral("TMenuWarp"));
    QVERIFY(warp->findChild<QLabel*>(QStringLiteral("ActionPanelNote"))->text().contains(
        QStringLiteral("Warp image")));
    QCOMPARE(ws.status(0), QStringLiteral("Image warping ..."));
    QCOMPARE(button->text(), QStringLiteral("5.   Warp image"));

    // The same row again: the page shows, the panel stays.
    QTest::mouseClick(button, Qt::LeftButton);
    clickRow(4);
    QCOMPARE(tools.actionPanel(), warp.data());
    QVERIFY(!warp.isNull());

    // Draw again: a new panel with the settings as they were left.
    QTest::mouseClick(button, Qt::LeftButton);
    clickRow(0);
    QVERIFY(warp.isNull());
    QWidget* again = tools.actionPanel();
    QCOMPARE(again->objectName(), QStringLiteral("TMenuDraw"));
    QCOMPARE(again->findChild<QListWidget*>(QStringLiteral("Draw_LB1"))->currentRow(), 3);
    QCOMPARE(again->findChild<QListWidget*>(QStringLiteral("Draw_LB2"))->currentRow(), 4);
    QVERIFY(again->findChild<QRadioButton*>(QStringLiteral("Draw_rb2"))->isChecked());
    QCOMPARE(again->findChild<QSpinBox*>(QStringLiteral("Draw_ed1"))->value(), -2);
    QVERIFY(again->findChild<QCheckBox*>(QStringLiteral("Draw_chk1"))->isChecked());
    QCOMPARE(again->findChild<QListWidget*>(QStringLiteral("Draw_LB2"))->item(9)->text(),
             QStringLiteral("Image Fixed"));
    QCOMPARE(again->findChild<QListWidget*>(QStringLiteral("Draw_LB1"))->count(), 21);
  }

  // The clone marker shows on the source view while a stroke clones, and
  // goes at the release.
  void cloneMarkerOnTheSourceView() {
    testing::FakePort port;
    Workspace ws(port);
    ws.firstShow();
    port.onDialog = [&](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(80, 60, 1);
    };
    ws.SettingsClick(1);
    const int source = ws.CurrentIndex();
    ws.SettingsClick(1);
    const int target = ws.CurrentIndex();
    PaintView sourceView(ws, source), targetView(ws, target);
    sourceView.resize(200, 200);
    sourceView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sourceView));
    ws.brush.Size = 20;
    ws.draw.scheme = SchemeImageFixed;
    using B = Workspace::MouseButton;
    ws.PaintViewMouseDown(source, B::Left, {true, true, false}, 40, 30);
    ws.PaintViewMouseDown(target, B::Left, {}, 10, 10);
    QCOMPARE(sourceView.shownMarker().slot, source);
    QCOMPARE(targetView.shownMarker().slot, -1);
    const QRect box = sourceView.markerBounds(sourceView.shownMarker());
    QVERIFY(!box.isEmpty());
    // The red cross fill shows inside the marker over the black picture.
    const QImage shot = sourceView.viewport()->grab().toImage();
    int red = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) red += shot.pixelColor(x, y) == QColor(Qt::red);
    QVERIFY(red > 20);
    ws.PaintViewMouseUp(target, B::Left, {}, 10, 10);
    QCOMPARE(sourceView.shownMarker().slot, -1);
    const QImage after = sourceView.viewport()->grab().toImage();
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) QVERIFY(after.pixelColor(x, y) != QColor(Qt::red));
  }
};

QTEST_MAIN(ActionPanelsTest)
#include "test_action_panels.moc"
