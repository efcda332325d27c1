// The panel of "5. Warp image", built from its declaration: the list, the
// strength page and the pages that follow the mode, by object name.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

#include "actions/action_panel.h"
#include "actions/warp.h"
#include "app/fake_port.h"
#include "app/workspace.h"
#include "files/settings_store.h"

using namespace q24;

namespace {

constexpr int WarpRow = 4;

// Members are declared in dependency order: ws takes port, and panel is destroyed first, before
// the workspace it was built from. The constructor runs firstShow, then the selection, then builds
// the panel from the action just selected. It shows the panel so the isVisible checks have
// meaning.
struct PanelRig {
  testing::FakePort port;
  Workspace ws{port};
  std::unique_ptr<QWidget> panel;
  PanelRig() {
    ws.firstShow();
    // The panel below is built from whatever lastAction() returns after this selection.
    ws.selectAction(WarpRow);
    panel.reset(makeActionPanel(ws, ws.lastAction()));
    panel->show();
  }
  template <typename T>
  T* get(const char* name) {
    // Looks up a control by object name anywhere under the panel. A miss prints the name and then
    // returns null to the caller.
    T* w = panel->findChild<T*>(QString::fromLatin1(name));
    if (!w) qWarning("no control %s", name);
    return w;
  }
};

}  // namespace

class WarpPanelTest : public QObject {
  Q_OBJECT

 private slots:
  // The settings file is removed before and after each test, so stored values do not leak into the
  // defaults checked here, such as Warp_chk1 and Warp_rbt2 starting checked.
  void init() { QFile::remove(SettingsStore::filePath()); }
  void cleanup() { QFile::remove(SettingsStore::filePath()); }

  void pagesFollowTheMode() {
    PanelRig rig;
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    QCOMPARE(rig.panel->objectName(), QStringLiteral("TMenuWarp"));
    auto* list = rig.get<QListWidget>("Warp_LB1");
    QCOMPARE(list->count(), WarpModeCount);
    QCOMPARE(list->item(17)->text(), QStringLiteral("Mesh 2-pass"));
    QVERIFY(rig.get<QCheckBox>("Warp_chk1")->isChecked());
    // Move: only BackFilled beside Antialias.
    QVERIFY(rig.get<QCheckBox>("Warp_chk2")->isVisible());
    QVERIFY(!rig.get<QRadioButton>("Warp_rbt1")->isVisible());
    // Smear: the strength page; Custom enables the edit.
    list->setCurrentRow(1);
    QVERIFY(rig.get<QRadioButton>("Warp_rbt2")->isChecked());
    QVERIFY(!rig.get<QSpinBox>("Warp_ed1")->isEnabled());
    QVERIFY(!rig.get<QCheckBox>("Warp_chk2")->isVisible());
    rig.get<QRadioButton>("Warp_rbt1")->click();
    // A reference, so later comparisons read whatever the clicks and the spin box write into the
    // live action's settings.
    const WarpSettings& s = rig.ws.findAction<WarpAction>()->settings;
    // The preset button rbt1 stores 400 as the first strength. Only after rbt4 is Warp_ed1
    // enabled, and its value is written straight through.
    QCOMPARE(s.strength[0], 400);
    rig.get<QRadioButton>("Warp_rbt4")->click();
    QVERIFY(rig.get<QSpinBox>("Warp_ed1")->isEnabled());
    rig.get<QSpinBox>("Warp_ed1")->setValue(321);
    QCOMPARE(s.strength[0], 321);
    // Quadrangle, field warping and mesh pages.
    list->setCurrentRow(13);
    QVERIFY(rig.get<QPushButton>("Warp_Rect2Quad")->isVisible());
    QVERIFY(rig.get<QRadioButton>("Warp_rbt22")->isVisible());
    QVERIFY(rig.get<QCheckBox>("Warp_chk2")->isVisible());
    list->setCurrentRow(12);
    QVERIFY(rig.get<QPushButton>("Warp_FieldWarp")->isVisible());
    QVERIFY(!rig.get<QPushButton>("Warp_Rect2Quad")->isVisible());
    // With the settings file removed, the field warping page shows 1000 in Warp_free.
    QCOMPARE(rig.get<QLabel>("Warp_free")->text(), QStringLiteral("1000"));
    list->setCurrentRow(17);
    QVERIFY(rig.get<QPushButton>("WarpMesh_New")->isVisible());
    QVERIFY(rig.get<QRadioButton>("WarpMesh_rbt1")->isChecked());
    QVERIFY(!rig.get<QCheckBox>("Warp_chk2")->isVisible());
  }
};

QTEST_MAIN(WarpPanelTest)
#include "test_warp_panel.moc"
