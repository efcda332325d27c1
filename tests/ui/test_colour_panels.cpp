// The panels of Adjust colors, Color manipulation, Warp image, Pixels
// shifting and Color twisting, built from their declarations: controls by object name,
// what each change stores and what the panel shows again.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "actions/adjust.h"
#include "actions/colors.h"
#include "actions/shift.h"
#include "actions/twist.h"
#include "actions/warp.h"
#include "app/workspace.h"
#include "files/settings_store.h"
#include "panel_rig.h"

using namespace q24;

namespace {

// Each value is the row number PanelRig receives to build one panel; only these five rows are
// exercised in this file.
enum Row { AdjustRow = 1, ColorsRow = 2, WarpRow = 4, ShiftRow = 5, TwistRow = 10 };

using q24::testing::PanelRig;

}  // namespace

// Each slot builds one panel through PanelRig and checks it against the action's stored settings,
// so a change made on a control can be checked at once.
class ColourPanelsTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs init before each test slot and cleanup after it; deleting the settings file at
  // both points makes every panel start from its defaults, so values stored by one test, or by a
  // failed one, never reach the next.
  void init() { QFile::remove(SettingsStore::filePath()); }
  void cleanup() { QFile::remove(SettingsStore::filePath()); }

  // Adjust: the left slider writes index 2, Lock couples all three sliders, the list row picks
  // captions and label format, and a rebuilt panel shows what the action stored.
  void adjustPanel() {
    PanelRig rig(AdjustRow);
    // The panel has to be shown before any isVisible check below can hold.
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    // A reference into the action's live settings, so every later read sees what the last control
    // change stored without fetching it again.
    const AdjustSettings& s = rig.ws.findAction<AdjustAction>()->settings;
    QCOMPARE(rig.panel->objectName(), QStringLiteral("TMenuAdjust"));
    QCOMPARE(rig.get<QListWidget>("Adjust_LB1")->count(), 6);
    QCOMPARE(rig.get<QListWidget>("Adjust_LB1")->item(4)->text(), QStringLiteral("LMH"));
    auto* left = rig.get<QSlider>("Adjust_trk1");
    auto* right = rig.get<QSlider>("Adjust_trk3");
    QCOMPARE(left->orientation(), Qt::Vertical);
    QCOMPARE(left->minimum(), -100);
    // Up is positive; the left slider sets index 2.
    left->setValue(40);
    // Setting 40 on the left slider lands in value[2] while value[0] stays 0, so the sliders do
    // not map to indices in left-to-right order.
    QCOMPARE(s.value[2], 40);
    QCOMPARE(s.value[0], 0);
    QCOMPARE(rig.label("Adjust_trk1_lab"), QStringLiteral("40"));

    // With Lock one slider moves all three.
    rig.get<QCheckBox>("Adjust_chk1")->click();
    // After Lock is clicked, moving the right slider to -20 also sets value[1] to -20 and drags
    // the left slider to -20, and the middle label follows.
    right->setValue(-20);
    QCOMPARE(s.value[1], -20);
    QCOMPARE(left->value(), -20);
    QCOMPARE(rig.label("Adjust_trk2_lab"), QStringLiteral("-20"));

    // Captions follow the mode; Gamma hides the percent choice and shows gammas.
    auto* list = rig.get<QListWidget>("Adjust_LB1");
    // AdjustHsv and AdjustGamma serve as row numbers of the mode list; setting the row alone
    // switches the captions.
    list->setCurrentRow(AdjustHsv);
    QCOMPARE(rig.get<QPushButton>("Adjust_btn1")->text(), QStringLiteral("H"));
    QCOMPARE(rig.get<QPushButton>("Adjust_btn3")->text(), QStringLiteral("V"));
    QVERIFY(rig.get<QRadioButton>("Adjust_rbt2")->isVisible());
    rig.get<QRadioButton>("Adjust_rbt2")->click();
    // Clicking the second percent radio stores 1 in maxPercent.
    QCOMPARE(s.maxPercent, 1);
    list->setCurrentRow(AdjustGamma);
    QCOMPARE(rig.get<QPushButton>("Adjust_btn2")->text(), QStringLiteral("G"));
    QVERIFY(!rig.get<QRadioButton>("Adjust_rbt2")->isVisible());
    // In Gamma mode the labels show a two-decimal gamma instead of the slider's integer: the right
    // slider still sits at -20 and its label reads 2.20.
    QCOMPARE(rig.label("Adjust_trk3_lab"), QStringLiteral("2.20"));

    // A caption button with Lock puts all three back to 0.
    QTest::mouseClick(rig.get<QPushButton>("Adjust_btn2"), Qt::LeftButton);
    QCOMPARE(left->value(), 0);
    QCOMPARE(right->value(), 0);
    // With the slider back at 0, the left label in Gamma mode reads 2.70 rather than 0.
    QCOMPARE(rig.label("Adjust_trk1_lab"), QStringLiteral("2.70"));

    // A new panel reads the settings back.
    rig.ws.setActionParameter(*rig.ws.currentModule(), *rig.ws.currentModule()->parameters().find("AdjustValue[1]"), 55);
    rig.rebuild();
    QCOMPARE(rig.get<QSlider>("Adjust_trk2")->value(), 55);
    QCOMPARE(rig.get<QListWidget>("Adjust_LB1")->currentRow(), static_cast<int>(AdjustGamma));
    QVERIFY(rig.get<QCheckBox>("Adjust_chk1")->isChecked());
  }

  // Colors: the mode row decides which extra controls are visible (a tolerance spin box, one or
  // two colour swatches) and what the swatch captions say.
  void colorsPanel() {
    PanelRig rig(ColorsRow);
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    const ColorsSettings& s = rig.ws.findAction<ColorsAction>()->settings;
    auto* list = rig.get<QListWidget>("Colors_LB1");
    // There are 17 rows, and the last one, row 16, is the threshold mode tested below.
    QCOMPARE(list->count(), 17);
    QCOMPARE(list->item(16)->text(), QStringLiteral("Treshold"));
    auto* tolerance = rig.get<QSpinBox>("Colors_ed2");
    // On the default row neither the tolerance box nor the swatch Colors_shp20 is shown.
    QVERIFY(!tolerance->isVisible());
    QVERIFY(!rig.get<QPushButton>("Colors_shp20")->isVisible());
    // Row 13 shows tolerance; its value goes straight into settings, with 255 as the top of its
    // range.
    list->setCurrentRow(13);
    QVERIFY(tolerance->isVisible());
    tolerance->setValue(12);
    QCOMPARE(s.tolerance, 12);
    QCOMPARE(tolerance->maximum(), 255);
    // Row 15 hides tolerance again and shows one swatch, shp22; row 16 adds shp23 as a second one.
    list->setCurrentRow(15);
    QVERIFY(!tolerance->isVisible());
    QVERIFY(rig.get<QPushButton>("Colors_shp22")->isVisible());
    QVERIFY(!rig.get<QPushButton>("Colors_shp23")->isVisible());
    QVERIFY(rig.panel->findChildren<QLabel*>().size() > 0);
    // Reads the first QLabel under the swatch's parent, so this names the right caption only while
    // each swatch shares its parent with its own caption and no other label.
    auto captionOf = [&](const char* swatch) {
      return rig.get<QPushButton>(swatch)->parentWidget()->findChild<QLabel*>()->text();
    };
    QCOMPARE(captionOf("Colors_shp22"), QStringLiteral("Casting color:"));
    list->setCurrentRow(16);
    QVERIFY(rig.get<QPushButton>("Colors_shp23")->isVisible());
    // Changing rows retitles the same shp22 swatch, from Casting color to Lower value.
    QCOMPARE(captionOf("Colors_shp22"), QStringLiteral("Lower value:"));
    QCOMPARE(captionOf("Colors_shp23"), QStringLiteral("Upper value:"));
    // The mode is stored as the row number, 16.
    QCOMPARE(s.mode, 16);
  }

  // Shift: direction buttons step two offsets shown in labels, Shift00 zeroes them, the bump scale
  // box snaps to a whole number, and a rebuild restores the radio choice and the scale.
  void shiftPanel() {
    PanelRig rig(ShiftRow);
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    const ShiftSettings& s = rig.ws.findAction<ShiftAction>()->settings;
    QCOMPARE(rig.get<QListWidget>("Shift_LB1")->count(), 23);
    QCOMPARE(rig.get<QListWidget>("Shift_LB1")->item(22)->text(), QStringLiteral("Bump color"));
    // ShiftLR starts at 1 and ShiftUD at -1.
    QCOMPARE(rig.label("ShiftLR"), QStringLiteral("1"));
    QCOMPARE(rig.label("ShiftUD"), QStringLiteral("-1"));
    // Each ShiftNE click adds 1 to both offsets: two clicks take ShiftLR from 1 to 3 and ShiftUD
    // from -1 to 1.
    QTest::mouseClick(rig.get<QPushButton>("ShiftNE"), Qt::LeftButton);
    QTest::mouseClick(rig.get<QPushButton>("ShiftNE"), Qt::LeftButton);
    QCOMPARE(rig.label("ShiftLR"), QStringLiteral("3"));
    QCOMPARE(rig.label("ShiftUD"), QStringLiteral("1"));
    // Shift00 resets both offsets; offsetLR is checked in settings and the other one on its label.
    QTest::mouseClick(rig.get<QPushButton>("Shift00"), Qt::LeftButton);
    QCOMPARE(s.offsetLR, 0);
    QCOMPARE(rig.label("ShiftUD"), QStringLiteral("0"));

    // "Bump scale" offers quarters but keeps a whole number.
    auto* bump = rig.get<QDoubleSpinBox>("Shift_ed2");
    QCOMPARE(bump->singleStep(), 0.25);
    QCOMPARE(bump->maximum(), 4.0);
    // 1.75 is stored as 1, not rounded up to 2, and the spin box is set back to 1.0 to show the
    // stored value.
    bump->setValue(1.75);
    QCOMPARE(s.bumpScale, 1);
    QCOMPARE(bump->value(), 1.0);
    rig.get<QRadioButton>("Shift_rbt1")->click();
    QCOMPARE(s.lowest, 1);
    rig.get<QCheckBox>("Shift_chk1")->click();
    // A negative bit count is accepted and stored as typed, -3.
    rig.get<QSpinBox>("Shift_ed1")->setValue(-3);
    QCOMPARE(s.complement, 1);
    QCOMPARE(s.bits, -3);
    // After the rebuild the scale stays 1.0 and only rbt1 of the radio pair is checked, both read
    // back from settings.
    rig.rebuild();
    QCOMPARE(rig.get<QDoubleSpinBox>("Shift_ed2")->value(), 1.0);
    QVERIFY(rig.get<QRadioButton>("Shift_rbt1")->isChecked());
    QVERIFY(!rig.get<QRadioButton>("Shift_rbt2")->isChecked());
  }

  // Twist: sixteen matrix cells, three of them read-only, typed text parsed into settings,
  // built-in rows that fill cells and scaling, and a user file saved and then picked from the user
  // list.
  void twistPanel() {
    QTemporaryDir user;
    // A fresh temporary folder handed to PanelRig; QTemporaryDir deletes it when the test ends.
    PanelRig rig(TwistRow, user.path());
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    TwistAction& twist = *rig.ws.findAction<TwistAction>();
    QVERIFY(rig.get<QWidget>("TwistPan1"));
    // The cells start with cell0 at 0.3333333, cell5 at 1 and cell4 at 0.
    QCOMPARE(rig.get<QLineEdit>("Twist_cell0")->text(), QStringLiteral("0.3333333"));
    QCOMPARE(rig.get<QLineEdit>("Twist_cell5")->text(), QStringLiteral("1"));
    QCOMPARE(rig.get<QLineEdit>("Twist_cell4")->text(), QStringLiteral("0"));
    // Cells 12 to 14 are read-only, while cell 15 can be edited.
    for (const char* name : {"Twist_cell12", "Twist_cell13", "Twist_cell14"})
      QVERIFY(rig.get<QLineEdit>(name)->isReadOnly());
    QVERIFY(!rig.get<QLineEdit>("Twist_cell15")->isReadOnly());
    QCOMPARE(rig.get<QLineEdit>("Twist_cell0")->size(), QSize(40, 23));

    // Typing into a cell stores it; text that is no number counts as 0 and stays as typed.
    auto* cell = rig.get<QLineEdit>("Twist_cell15");
    // selectAll before typing makes the keys replace the old text instead of appending to it.
    cell->selectAll();
    QTest::keyClicks(cell, "2.5");
    QCOMPARE(twist.settings.matrix[15], 2.5);
    QCOMPARE(cell->text(), QStringLiteral("2.5"));
    cell->selectAll();
    QTest::keyClicks(cell, "x1");
    // "x1" does not parse as a number, so 0.0 is stored while the cell keeps showing x1.
    QCOMPARE(twist.settings.matrix[15], 0.0);
    QCOMPARE(cell->text(), QStringLiteral("x1"));
    // Keys sent to a read-only cell change neither the text nor matrix[12], which stays 0.0.
    QTest::keyClicks(rig.get<QLineEdit>("Twist_cell12"), "9");
    QCOMPARE(twist.settings.matrix[12], 0.0);

    // A built-in row fills the cells and the scaling.
    rig.get<QListWidget>("Twist_LB1")->setCurrentRow(9);  // "Lighten"
    QCOMPARE(rig.get<QLineEdit>("Twist_cell0")->text(), QStringLiteral("1.1"));
    QCOMPARE(rig.get<QLineEdit>("Twist_cell15")->text(), QStringLiteral("1"));
    // Choosing the row also checks the scaling radio rbt2; clicking rbt3 stores 2 in scaling.
    QVERIFY(rig.get<QRadioButton>("Twist_rbt2")->isChecked());
    rig.get<QRadioButton>("Twist_rbt3")->click();
    QCOMPARE(twist.settings.scaling, 2);

    // Saved as a user file, it shows in the user list under its description.
    rig.port.onDialog = [&](Dialog d) {
      if (d == Dialog::UserSave) rig.ws.SaveUserFile(QStringLiteral("bright"), QStringLiteral("brighter"));
    };
    QTest::mouseClick(rig.get<QPushButton>("Twist_save"), Qt::LeftButton);
    auto* users = rig.get<QListWidget>("Twist_LB2");
    // While the built-in list is active the user list stays hidden; row 3 is chosen next so the
    // cells hold 0 and the reload from the user file can be seen.
    QVERIFY(!users->isVisible());
    rig.get<QListWidget>("Twist_LB1")->setCurrentRow(3);
    QCOMPARE(rig.get<QLineEdit>("Twist_cell0")->text(), QStringLiteral("0"));
    // Switching to sb2 swaps the lists, selects the only user entry and loads its cells and
    // scaling back: cell0 reads 1.1 and rbt3 is checked.
    rig.get<QRadioButton>("Twist_sb2")->click();
    QVERIFY(users->isVisible());
    QVERIFY(!rig.get<QListWidget>("Twist_LB1")->isVisible());
    QCOMPARE(users->count(), 1);
    // The entry shows the description brighter, not the file name bright, and it is compared after
    // trimming.
    QCOMPARE(users->item(0)->text().trimmed(), QStringLiteral("brighter"));
    QCOMPARE(users->currentRow(), 0);
    QCOMPARE(rig.get<QLineEdit>("Twist_cell0")->text(), QStringLiteral("1.1"));
    QVERIFY(rig.get<QRadioButton>("Twist_rbt3")->isChecked());
  }

  // Warp: each mode row swaps the visible page of options, and the strength radios either store
  // fixed amounts or enable the custom edit.
  void warpPanelPagesFollowTheMode() {
    PanelRig rig(WarpRow);
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    QCOMPARE(rig.panel->objectName(), QStringLiteral("TMenuWarp"));
    auto* list = rig.get<QListWidget>("Warp_LB1");
    QCOMPARE(list->count(), WarpModeCount);
    QCOMPARE(list->item(17)->text(), QStringLiteral("Mesh 2-pass"));
    // Warp_chk1 starts checked.
    QVERIFY(rig.get<QCheckBox>("Warp_chk1")->isChecked());
    // Move: only BackFilled beside Antialias.
    QVERIFY(rig.get<QCheckBox>("Warp_chk2")->isVisible());
    QVERIFY(!rig.get<QRadioButton>("Warp_rbt1")->isVisible());
    // Smear: the strength page; Custom enables the edit.
    list->setCurrentRow(1);
    // Row 1 starts with rbt2 checked and the custom edit disabled; clicking rbt1 then stores 400
    // into strength[0].
    QVERIFY(rig.get<QRadioButton>("Warp_rbt2")->isChecked());
    QVERIFY(!rig.get<QSpinBox>("Warp_ed1")->isEnabled());
    QVERIFY(!rig.get<QCheckBox>("Warp_chk2")->isVisible());
    rig.get<QRadioButton>("Warp_rbt1")->click();
    const WarpSettings& s = rig.ws.findAction<WarpAction>()->settings;
    QCOMPARE(s.strength[0], 400);
    // rbt4 enables the custom edit, whose value goes straight to strength[0].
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
    QCOMPARE(rig.get<QLabel>("Warp_free")->text(), QStringLiteral("1000"));
    // Row 17 opens the mesh page with WarpMesh_rbt1 checked and hides chk2.
    list->setCurrentRow(17);
    QVERIFY(rig.get<QPushButton>("WarpMesh_New")->isVisible());
    QVERIFY(rig.get<QRadioButton>("WarpMesh_rbt1")->isChecked());
    QVERIFY(!rig.get<QCheckBox>("Warp_chk2")->isVisible());
  }
};

// QTEST_MAIN supplies a main that creates the application and runs every private slot; the moc
// include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ColourPanelsTest)
#include "test_colour_panels.moc"
