// The panels of the 3 x 3 filters, the library filters and the 7 x 7
// convolution: the kernel cells made at run time, the lists, the user files
// and the anchor ranges.
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "actions/convolution.h"
#include "actions/ipl_filters.h"
#include "actions/simple_filters.h"
#include "app/workspace.h"
#include "files/settings_store.h"
#include "panel_rig.h"

using namespace q24;

namespace {

enum Row { Filter3x3Row = 6, IplRow = 8, ConvolutionRow = 9 };

using q24::testing::PanelRig;

QString cellName(const char* prefix, int i) { return QString::fromLatin1(prefix) + QString::number(i); }

}  // namespace

class FilterPanelsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QFile::remove(SettingsStore::filePath()); }
  void cleanup() { QFile::remove(SettingsStore::filePath()); }

  void filter3x3Panel() {
    QTemporaryDir user;
    PanelRig rig(Filter3x3Row, user.path());
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    Filter3x3Action& action = *rig.ws.findAction<Filter3x3Action>();
    QCOMPARE(rig.panel->objectName(), QStringLiteral("TMenuFilterA"));
    // Nine cells 25 x 19, one pixel apart, from (8, 4).
    for (int i = 0; i < 9; ++i) {
      auto* cell = rig.get<QLineEdit>(cellName("FilterA_k", i));
      QVERIFY(cell);
      QCOMPARE(cell->geometry(), QRect(8 + 26 * (i % 3), 4 + 20 * (i / 3), 25, 19));
      QCOMPARE(cell->text(), i == 4 ? QStringLiteral("9") : QStringLiteral("1"));
    }
    QCOMPARE(rig.get<QListWidget>("FilterA_LB1")->count(), Filter3x3BuiltInCount);
    QCOMPARE(rig.get<QListWidget>("FilterA_LB3")->item(5)->text(), QStringLiteral("Dislocate"));
    QCOMPARE(rig.get<QSpinBox>("FilterA_ed2")->value(), 17);

    // Typing stores the cell; text that is no integer counts as 0 and stays as typed.
    auto* cell = rig.get<QLineEdit>("FilterA_k8");
    cell->selectAll();
    QTest::keyClicks(cell, "-12");
    QCOMPARE(action.settings.kernel[8], -12);
    cell->selectAll();
    QTest::keyClicks(cell, "1.5");
    QCOMPARE(action.settings.kernel[8], 0);
    QCOMPARE(cell->text(), QStringLiteral("1.5"));

    // A built-in row fills the cells, the divisor, the bias and the rule.
    rig.get<QListWidget>("FilterA_LB1")->setCurrentRow(4);  // "Emboss horizontal"
    QCOMPARE(rig.get<QLineEdit>("FilterA_k0")->text(), QStringLiteral("-1"));
    QCOMPARE(rig.get<QLineEdit>("FilterA_k8")->text(), QStringLiteral("1"));
    QCOMPARE(rig.get<QSpinBox>("FilterA_ed1")->value(), 128);
    QCOMPARE(rig.get<QListWidget>("FilterA_LB3")->currentRow(), 0);

    // Saved, it shows in the user list; choosing it loads it back.
    rig.port.onDialog = [&](Dialog d) {
      if (d == Dialog::UserSave) rig.ws.SaveUserFile(QStringLiteral("emb"), QStringLiteral("my emboss"));
    };
    QTest::mouseClick(rig.get<QPushButton>("FilterA_save"), Qt::LeftButton);
    rig.get<QListWidget>("FilterA_LB1")->setCurrentRow(1);
    QCOMPARE(rig.get<QLineEdit>("FilterA_k0")->text(), QStringLiteral("1"));
    rig.get<QRadioButton>("FilterA_sb2")->click();
    auto* users = rig.get<QListWidget>("FilterA_LB2");
    QVERIFY(users->isVisible());
    QVERIFY(!rig.get<QListWidget>("FilterA_LB1")->isVisible());
    QCOMPARE(users->count(), 1);
    QCOMPARE(users->item(0)->text().trimmed(), QStringLiteral("my emboss"));
    QCOMPARE(rig.get<QLineEdit>("FilterA_k0")->text(), QStringLiteral("-1"));
    QCOMPARE(rig.get<QSpinBox>("FilterA_ed1")->value(), 128);
  }

  void convolutionPanel() {
    PanelRig rig(ConvolutionRow);
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    ConvolutionAction& action = *rig.ws.findAction<ConvolutionAction>();
    // 49 cells 25 x 19, overlapping by one pixel, from (4, 2).
    for (int i = 0; i < 49; ++i) {
      auto* cell = rig.get<QLineEdit>(cellName("Conv_k", i));
      QVERIFY(cell);
      QCOMPARE(cell->geometry(), QRect(4 + 24 * (i % 7), 2 + 18 * (i / 7), 25, 19));
    }
    auto* sum = rig.get<QPushButton>("Conv_sum");
    QCOMPARE(sum->text(), QStringLiteral("Sum: 147"));
    auto* cell = rig.get<QLineEdit>("Conv_k48");
    cell->selectAll();
    QTest::keyClicks(cell, "10");
    QCOMPARE(action.settings.kernel[48], 10);
    QCOMPARE(sum->text(), QStringLiteral("Sum: 154"));
    QTest::mouseClick(sum, Qt::LeftButton);
    QCOMPARE(sum->text(), QStringLiteral("Sum: 0"));
    QCOMPARE(rig.get<QLineEdit>("Conv_k24")->text(), QStringLiteral("0"));
    rig.get<QListWidget>("Conv_LB1")->setCurrentRow(6);  // "Gaussian 7x7"
    QCOMPARE(rig.get<QLineEdit>("Conv_k24")->text(), QStringLiteral("16"));
    QCOMPARE(rig.get<QSpinBox>("Conv_ed2")->value(), 140);
    QCOMPARE(sum->text(), QStringLiteral("Sum: 140"));
    QCOMPARE(rig.get<QSpinBox>("Conv_ed3")->maximum(), 6);
  }

  // Changing X sets Xc to (X - 1) / 2 with the maximum X - 1; Y likewise.
  void iplPanel() {
    PanelRig rig(IplRow);
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    QCOMPARE(rig.get<QListWidget>("FilterB_LB1")->count(), IplFilterCount);
    auto* x = rig.get<QSpinBox>("FilterB_ed1");
    auto* xc = rig.get<QSpinBox>("FilterB_ed3");
    QCOMPARE(xc->maximum(), 2);
    x->setValue(5);
    QCOMPARE(xc->value(), 2);
    QCOMPARE(xc->maximum(), 4);
    rig.get<QSpinBox>("FilterB_ed2")->setValue(0);
    QCOMPARE(rig.get<QSpinBox>("FilterB_ed4")->value(), 0);
    QCOMPARE(rig.get<QSpinBox>("FilterB_ed4")->maximum(), 0);
    QCOMPARE(rig.get<QSpinBox>("FilterB_ed5")->minimum(), 1);
  }
};

QTEST_MAIN(FilterPanelsTest)
#include "test_filter_panels.moc"
