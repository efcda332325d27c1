// The settings dialogs of the painting engine: the brush dialog, colour
// restrictions, transparency and channels, shadow.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/qt_port.h"
#include "app/tool_panel.h"
#include "app/workspace.h"
#include "base/fixed.h"
#include "modal_answerer.h"
#include "ui_test_util.h"
#include "paint/brush_form.h"
#include "paint/channel_form.h"
#include "paint/restrict_form.h"
#include "paint/shadow_form.h"

using namespace q24;
using namespace q24::testing;

namespace {

using Env = ShellEnv;

// Each helper looks a control up by object name through child<T> and reads it fresh, so the checks
// below need no stored pointers and always see the dialog's current state.
int sliderValue(QWidget* w, const char* name) { return child<QSlider>(w, name)->value(); }
int spinValue(QWidget* w, const char* name) { return child<QSpinBox>(w, name)->value(); }
QString labelText(QWidget* w, const char* name) { return child<QLabel>(w, name)->text(); }
// The left click on a swatch opens a colour dialog, which the next queued answerer entry accepts
// or cancels.
void clickSwatch(QWidget* w, const char* name) {
  QTest::mouseClick(child<ColorSwatch>(w, name), Qt::LeftButton);
}

}  // namespace

// Each slot builds its own Env, so workspace settings changed by one test never reach the next; a
// dialog is either constructed directly on e.ws or opened modally by SettingsClick, where the
// callbacks queued on e.answerer drive it.
class TestPaintDialogs : public QObject {
  Q_OBJECT
 private slots:
  // Every brush field gets a non-default value so that each control is seen to load it rather than
  // show its default.
  void brushControlsLoadFromTheSettings() {
    Env e;
    BrushSettings& b = e.ws.brush;
    b.Size = 30;
    b.Capacity = percentToFixed(13);
    b.Style = 3;
    b.Sizevary = 0.25f;
    b.Loop = 9;
    b.Jitter = 15;
    b.Random = 2;
    b.Median = 1;
    b.Mkernel = 5;
    b.SFadeType = 2;
    b.Scratch = 5;
    b.CircularFootprint = 0;
    e.ws.bump.Scale = 1.25f;
    e.ws.bump.X_offset = -2;
    e.ws.bump.Y_offset = 5;
    e.ws.brushTypes.Br3_Thickness = 4;
    e.ws.brushTypes.Br3_AutoPoints = 0;
    e.ws.brushTypes.Br3_PointNumber = 12;
    TBrushForm d(e.ws);
    QCOMPARE(d.windowTitle(), QStringLiteral("Brush styles & numeric parameters"));
    QCOMPARE(sliderValue(&d, "TrackSize"), 30);
    QCOMPARE(spinValue(&d, "SizeEdit"), 30);
    // Capacity is stored through percentToFixed(13), yet the edit shows 13, so the form converts
    // back to percent; Sizevary 0.25 likewise shows as 25.
    QCOMPARE(spinValue(&d, "QpctEdit"), 13);
    QCOMPARE(sliderValue(&d, "TrackQpct"), 13);
    QCOMPARE(spinValue(&d, "SizeVaryEdit"), 25);
    QCOMPARE(sliderValue(&d, "TrackLoop"), 9);
    QCOMPARE(spinValue(&d, "LoopEdit"), 9);
    QCOMPARE(sliderValue(&d, "TrackJitter"), 15);
    // Styles count from 1 and brushBook pages from 0: Style 3 checks BrBt_3 and shows page 2.
    QVERIFY(child<QToolButton>(&d, "BrBt_3")->isChecked());
    QCOMPARE(d.brushBook()->currentIndex(), 2);
    QVERIFY(child<QCheckBox>(&d, "Br_rand")->isChecked());
    QVERIFY(child<QCheckBox>(&d, "Br_median")->isChecked());
    QCOMPARE(spinValue(&d, "Br_edmed"), 5);
    // The bump scale track counts quarters: 1.25 × 4 = 5.
    QCOMPARE(child<QDoubleSpinBox>(&d, "Br_edit1")->value(), 1.25);
    QCOMPARE(sliderValue(&d, "Br_track1"), 5);
    QCOMPARE(labelText(&d, "ShiftLR"), QStringLiteral("-2"));
    QCOMPARE(labelText(&d, "ShiftUD"), QStringLiteral("5"));
    QCOMPARE(sliderValue(&d, "Br3_Thickness"), 4);
    QCOMPARE(labelText(&d, "Br3_ThicknessLab"), QStringLiteral("4"));
    QCOMPARE(sliderValue(&d, "Br3_PointNumber"), 12);
    // Br3_AutoPoints = 0 leaves the point-number track enabled.
    QVERIFY(child<QSlider>(&d, "Br3_PointNumber")->isEnabled());
    QVERIFY(child<QRadioButton>(&d, "BrushSquare")->isChecked());
    QVERIFY(!child<QRadioButton>(&d, "BrushCircle")->isChecked());

    QComboBox* fade = child<QComboBox>(&d, "FH_combo1");
    // SFadeType 2 selects the third item, "Fade in".
    QCOMPARE(fade->currentIndex(), 2);
    QStringList items;
    for (int i = 0; i < fade->count(); ++i) items << fade->itemText(i);
    QCOMPARE(items, QStringList({"No fading", "Fade out", "Fade in", "Fade out and back",
                                 "Fade in and back"}));
    QComboBox* scratch = child<QComboBox>(&d, "BrS_comb1");
    QCOMPARE(scratch->currentIndex(), 5);
    // The item text keeps its trailing space, and the compare is exact.
    QCOMPARE(scratch->currentText(), QStringLiteral("Squares mesh "));
    QStringList tabs;
    for (int i = 0; i < d.pages()->count(); ++i) tabs << d.pages()->tabText(i);
    QVERIFY(tabs.contains(QStringLiteral("Brush Effects")));
    QVERIFY(tabs.contains(QStringLiteral("Load && Save")));
    // Seven pages, one for each of the buttons BrBt_1 to BrBt_7.
    QCOMPARE(d.brushBook()->count(), 7);
  }

  // A track and its edit show each other's value, and the one set by the
  // other does not report a change of its own.
  void brushPairsMirrorWithoutEcho() {
    Env e;
    TBrushForm d(e.ws);
    QSlider* track = child<QSlider>(&d, "TrackSize");
    QSpinBox* edit = child<QSpinBox>(&d, "SizeEdit");
    {
      // Each spy lives in its own block, so it counts only the signals of the one setValue inside
      // that block.
      QSignalSpy editSpy(edit, &QSpinBox::valueChanged);
      track->setValue(40);
      QCOMPARE(edit->value(), 40);
      QCOMPARE(editSpy.count(), 0);
    }
    {
      QSignalSpy trackSpy(track, &QSlider::valueChanged);
      edit->setValue(20);
      QCOMPARE(track->value(), 20);
      QCOMPARE(trackSpy.count(), 0);
    }
    // form() reflects the last edit, not the earlier track value of 40.
    QCOMPARE(d.form().size, 20);
    // The size sets the limits of the tracks that depend on it.
    QCOMPARE(child<QSlider>(&d, "TrackSFade")->maximum(), 20);
    QCOMPARE(child<QSpinBox>(&d, "SFadeEdit")->maximum(), 20);
    // With size 20 the thickness track of style 4 tops out at 10, half the size.
    QCOMPARE(child<QSlider>(&d, "Br4_Thickness")->maximum(), 10);
    QCOMPARE(child<QSlider>(&d, "BrS_track1")->maximum(), 5);  // until a scratch track moves
    child<QSlider>(&d, "BrS_track2")->setValue(30);
    QCOMPARE(child<QSlider>(&d, "BrS_track1")->maximum(), 10);
    child<QSlider>(&d, "Br4_Thickness")->setValue(8);
    QCOMPARE(labelText(&d, "Br4_ThicknessLab"), QStringLiteral("8"));
    // Size 3 disables the style 4 thickness and forces it to 1, with its label following; it also
    // disables the style 6 spacing and shrinks the fade limit to 3.
    edit->setValue(3);
    QVERIFY(!child<QSlider>(&d, "Br4_Thickness")->isEnabled());
    QCOMPARE(sliderValue(&d, "Br4_Thickness"), 1);
    QCOMPARE(labelText(&d, "Br4_ThicknessLab"), QStringLiteral("1"));
    QVERIFY(!child<QSlider>(&d, "Br6_Spacing")->isEnabled());
    QCOMPARE(child<QSlider>(&d, "TrackSFade")->maximum(), 3);
    // Size 12 enables thickness again, but the point-number track stays disabled while
    // Br4_AutoPoints is checked, and it shows 6.
    edit->setValue(12);
    QVERIFY(child<QSlider>(&d, "Br4_Thickness")->isEnabled());
    QVERIFY(!child<QSlider>(&d, "Br4_PointNumber")->isEnabled());  // automatic points
    QCOMPARE(sliderValue(&d, "Br4_PointNumber"), 6);
    child<QCheckBox>(&d, "Br4_AutoPoints")->setChecked(false);
    QVERIFY(child<QSlider>(&d, "Br4_PointNumber")->isEnabled());

    // "Repeat": the track stops at 11, the edit goes on to 20.
    QSpinBox* loopEdit = child<QSpinBox>(&d, "LoopEdit");
    QSlider* loopTrack = child<QSlider>(&d, "TrackLoop");
    {
      QSignalSpy trackSpy(loopTrack, &QSlider::valueChanged);
      // The edit takes 15, the track clamps to its maximum of 11, and the clamp emits no signal
      // from the track.
      loopEdit->setValue(15);
      QCOMPARE(loopTrack->value(), 11);
      QCOMPARE(trackSpy.count(), 0);
    }
    // Going the other way, a track value within both ranges passes to the edit unchanged.
    loopTrack->setValue(4);
    QCOMPARE(loopEdit->value(), 4);

    // Bump scale: the edit shows the track's position in quarters.
    child<QDoubleSpinBox>(&d, "Br_edit1")->setValue(2.5);
    QCOMPARE(sliderValue(&d, "Br_track1"), 10);
    child<QSlider>(&d, "Br_track1")->setValue(3);
    QCOMPARE(child<QDoubleSpinBox>(&d, "Br_edit1")->value(), 0.75);

    // Capacity 0 holds the capacity fade at 0 of 1.
    child<QSpinBox>(&d, "CFadeEdit")->setValue(50);
    child<QSlider>(&d, "TrackQpct")->setValue(0);
    QCOMPARE(child<QSlider>(&d, "TrackCFade")->maximum(), 1);
    QCOMPARE(sliderValue(&d, "TrackCFade"), 0);

    // The style buttons are exclusive: BrBt_6 shows page 5 and unchecks BrBt_1.
    child<QToolButton>(&d, "BrBt_6")->click();
    QCOMPARE(d.brushBook()->currentIndex(), 5);
    QVERIFY(child<QToolButton>(&d, "BrBt_6")->isChecked());
    QVERIFY(!child<QToolButton>(&d, "BrBt_1")->isChecked());
    // The square footprint radio clears form().circle.
    child<QRadioButton>(&d, "BrushSquare")->click();
    QVERIFY(!d.form().circle);
  }

  void brushOkStoresAndCancelDoesNot() {
    Env e;
    // The callback runs once the modal brush dialog opens, changes several controls, and closes
    // the dialog through BrushOK.
    e.answerer.script.push_back([](QWidget* w) {
      auto* d = qobject_cast<TBrushForm*>(w);
      QVERIFY(d);
      child<QSlider>(d, "TrackSize")->setValue(40);
      child<QToolButton>(d, "BrBt_2")->click();
      child<QSpinBox>(d, "LoopEdit")->setValue(18);
      child<QCheckBox>(d, "Br_median")->setChecked(true);
      child<QPushButton>(d, "BrushOK")->click();
    });
    e.ws.SettingsClick(21);
    // An empty script shows the dialog did open and the callback ran; seen records that exactly
    // one dialog, with the brush title, came up.
    QVERIFY(e.answerer.script.empty());
    QCOMPARE(e.answerer.seen, QStringList{QStringLiteral("Brush styles & numeric parameters")});
    QCOMPARE(e.ws.brush.Size, 40);
    QCOMPARE(e.ws.brush.Style, 2);
    // The 18 typed into LoopEdit is stored as 11, the track's maximum.
    QCOMPARE(e.ws.brush.Loop, 11);
    QCOMPARE(e.ws.brush.Median, uint8_t{1});
    // ROItol is derived from the new size at OK: 3 + 40 / 4 = 13.
    QCOMPARE(e.ws.brush.ROItol, 3 + 40 / 4);
    QCOMPARE(e.ws.brush.Solid, uint8_t{1});

    // A second opening changes size and style and then cancels, so the values stored by the first
    // OK remain.
    e.answerer.script.push_back([](QWidget* w) {
      child<QSlider>(w, "TrackSize")->setValue(70);
      child<QToolButton>(w, "BrBt_5")->click();
      clickButton(w, QDialogButtonBox::Cancel);
    });
    e.ws.SettingsClick(21);
    QCOMPARE(e.ws.brush.Size, 40);
    QCOMPARE(e.ws.brush.Style, 2);

    // A number typed and not yet entered counts at OK.
    e.answerer.script.push_back([](QWidget* w) {
      // The text is typed into the spin box's own line edit; selectAll makes "55" replace the 40
      // shown instead of being added to it.
      auto* typed = child<QSpinBox>(w, "SizeEdit")->findChild<QLineEdit*>();
      typed->selectAll();
      QTest::keyClicks(typed, QStringLiteral("55"));
      clickButton(w, QDialogButtonBox::Ok);
    });
    e.ws.SettingsClick(21);
    QCOMPARE(e.ws.brush.Size, 55);
  }

  void brushArrowPadMovesTheBumpOffset() {
    Env e;
    TBrushForm d(e.ws);
    // One step NW moves x from 1 to 0 and y from −1 to 0.
    child<QToolButton>(&d, "BumpArrow0")->click();  // NW from (1, -1)
    QCOMPARE(labelText(&d, "ShiftLR"), QStringLiteral("0"));
    QCOMPARE(labelText(&d, "ShiftUD"), QStringLiteral("0"));
    // Three more clicks end at (2, −1).
    child<QToolButton>(&d, "BumpArrow5")->click();
    child<QToolButton>(&d, "BumpArrow5")->click();
    child<QToolButton>(&d, "BumpArrow7")->click();
    QCOMPARE(labelText(&d, "ShiftLR"), QStringLiteral("2"));
    QCOMPARE(labelText(&d, "ShiftUD"), QStringLiteral("-1"));
    // The dialog works on its own offsets until accept writes them back.
    QCOMPARE(e.ws.bump.X_offset, 1);  // not before OK
    d.accept();
    QCOMPARE(e.ws.bump.X_offset, 2);
    QCOMPARE(e.ws.bump.Y_offset, -1);
    // A new dialog starts from the stored (2, −1); one click on BumpArrow4 shows (0, 0).
    TBrushForm again(e.ws);
    child<QToolButton>(&again, "BumpArrow4")->click();
    QCOMPARE(labelText(&again, "ShiftLR"), QStringLiteral("0"));
    QCOMPARE(labelText(&again, "ShiftUD"), QStringLiteral("0"));
  }

  // "Default" resets the live settings at once, and shows the style 1 page.
  void brushDefault() {
    Env e;
    e.ws.brush.Size = 60;
    e.ws.brush.Style = 4;
    e.ws.brushTypes.Br1_Multiply = 7;
    e.ws.bump.Level = 80;
    TBrushForm d(e.ws);
    // Style 4 opens on page 3, so the move to page 0 after Default can be seen.
    QCOMPARE(d.brushBook()->currentIndex(), 3);
    // The step is moved off its default first, so the reset to 2 can be told apart.
    child<QSlider>(&d, "TrackStep")->setValue(50);
    child<QPushButton>(&d, "BrushDef")->click();
    QCOMPARE(spinValue(&d, "SizeEdit"), 10);
    QCOMPARE(spinValue(&d, "StepEdit"), 2);
    QCOMPARE(sliderValue(&d, "Br1_Multiply"), 1);
    QVERIFY(child<QToolButton>(&d, "BrBt_1")->isChecked());
    QCOMPARE(d.brushBook()->currentIndex(), 0);
    // The workspace changes before the dialog is closed: size 10 and bump level 0.
    QCOMPARE(e.ws.brush.Size, 10);
    QCOMPARE(e.ws.bump.Level, 0);
    // Reject after Default undoes nothing: Style 1 and Br1_Multiply 1 stay.
    d.reject();
    QCOMPARE(e.ws.brush.Style, 1);
    QCOMPARE(e.ws.brushTypes.Br1_Multiply, 1);
  }

  void brushFilesLoadAndSave() {
    Env e;
    QTemporaryDir folder;
    // The user image folder points at an empty temporary folder, and the file lists are rebuilt,
    // so the list starts empty; QTemporaryDir deletes the folder when the test ends.
    e.ws.directories.ImageUser = folder.path();
    e.ws.RebuildUserFileLists();
    TBrushForm d(e.ws);
    QListWidget* list = child<QListWidget>(&d, "BrDefs_LB1");
    QCOMPARE(list->count(), 0);
    // Load with an empty list changes nothing; the size stays at its default of 10.
    child<QPushButton>(&d, "BrDefsLoad_btn")->click();  // nothing to load
    QCOMPARE(spinValue(&d, "SizeEdit"), 10);

    child<QSlider>(&d, "TrackSize")->setValue(33);
    child<QToolButton>(&d, "BrBt_7")->click();
    child<QCheckBox>(&d, "Br7_AutoPoints")->setChecked(false);
    child<QSlider>(&d, "Br7_PointNumber")->setValue(30);
    // The save dialog comes up with its presets and is confirmed.
    child<QPushButton>(&d, "BrDefsSave_btn")->click();
    QCOMPARE(e.answerer.seen, QStringList{QStringLiteral("Save brush configuration...")});
    QCOMPARE(e.ws.brush.Size, 33);  // saving applied the dialog
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->currentRow(), 0);
    // The list entry is the description padded with spaces to 30 characters, and the new entry is
    // selected.
    QCOMPARE(list->item(0)->text(), QStringLiteral("user description").leftJustified(30));

    // Both the dialog and the workspace are changed after saving, so a load has to overwrite both.
    child<QSlider>(&d, "TrackSize")->setValue(50);
    child<QToolButton>(&d, "BrBt_2")->click();
    e.ws.brush.Size = 90;
    // Load restores the saved values into the workspace and refreshes the controls: the style
    // button, the page, the point track and the unchecked AutoPoints box.
    child<QPushButton>(&d, "BrDefsLoad_btn")->click();
    QCOMPARE(e.ws.brush.Size, 33);
    QCOMPARE(e.ws.brush.Style, 7);
    QCOMPARE(e.ws.brushTypes.Br7_PointNumber, 30);
    QCOMPARE(spinValue(&d, "SizeEdit"), 33);
    QVERIFY(child<QToolButton>(&d, "BrBt_7")->isChecked());
    QCOMPARE(d.brushBook()->currentIndex(), 6);
    QCOMPARE(sliderValue(&d, "Br7_PointNumber"), 30);
    QVERIFY(!child<QCheckBox>(&d, "Br7_AutoPoints")->isChecked());

    // A second dialog lists the file too.
    TBrushForm again(e.ws);
    QCOMPARE(child<QListWidget>(&again, "BrDefs_LB1")->count(), 1);
  }

  void restrictionCaptionsAndLoad() {
    Env e;
    e.ws.restrictions.index = 5;
    e.ws.restrictions.epsilon = 20;
    e.ws.restrictions.low.setRgb(1, 2, 3);
    TRestrictForm d(e.ws);
    QCOMPARE(d.windowTitle(), QStringLiteral("Color restrictions ..."));
    // The captions are compared with their padding: numbers below 10 get two leading spaces so
    // they line up with "11." and "16.", and caption 11 keeps a trailing space.
    QCOMPARE(child<QRadioButton>(&d, "Rest0")->text(),
             QStringLiteral("  0. No restrictions, apply action to all pixels."));
    QCOMPARE(child<QRadioButton>(&d, "Rest9")->text(),
             QStringLiteral("  9. Green ch. medium: G = MID(R,G,B) + Epsilon"));
    QCOMPARE(child<QRadioButton>(&d, "Rest11")->text(),
             QStringLiteral("11. Blue ch. maximum: B = MAX(R,G,B) + Epsilon "));
    QCOMPARE(child<QRadioButton>(&d, "Rest16")->text(), QStringLiteral("16. Color range restriction:"));
    QVERIFY(child<QRadioButton>(&d, "Rest5")->isChecked());
    QCOMPARE(sliderValue(&d, "TrackEpsi"), 20);
    // Epsilon runs from 0 to 128, and its label shows the track value.
    QCOMPARE(child<QSlider>(&d, "TrackEpsi")->maximum(), 128);
    QCOMPARE(labelText(&d, "LabEpsi"), QStringLiteral("20"));
    QCOMPARE(child<ColorSwatch>(&d, "ColorLow")->color(), QColor(1, 2, 3));
    // Only the low colour was set, so the high colour keeps its white default.
    QCOMPARE(child<ColorSwatch>(&d, "ColorHigh")->color(), QColor(255, 255, 255));
    child<QSlider>(&d, "TrackEpsi")->setValue(31);
    QCOMPARE(labelText(&d, "LabEpsi"), QStringLiteral("31"));
  }

  void restrictionOkWritesThePanel() {
    Env e;
    e.answerer.script.push_back([](QWidget* w) {
      QVERIFY(qobject_cast<TRestrictForm*>(w));
      child<QRadioButton>(w, "Rest3")->click();
      child<QSlider>(w, "TrackEpsi")->setValue(30);
      clickButton(w, QDialogButtonBox::Ok);
    });
    // OK writes the radio index and epsilon and updates status field 4 to "Restrict: 3".
    e.ws.SettingsClick(22);
    QVERIFY(e.answerer.script.empty());
    QCOMPARE(e.ws.status(4), QStringLiteral("Restrict: 3"));
    QCOMPARE(e.ws.restrictions.index, 3);
    QCOMPARE(e.ws.restrictions.epsilon, 30);

    // Cancel keeps the index and epsilon; a picked colour is stored at once.
    e.answerer.script.push_back([&e](QWidget* w) {
      child<QRadioButton>(w, "Rest7")->click();
      child<QSlider>(w, "TrackEpsi")->setValue(99);
      // answer(true) accepts the colour dialog with the answerer's colour, 10, 20, 30 in these
      // tests; answer(false) cancels it and leaves the low colour as it was.
      e.answerer.script.push_back(e.answerer.answer(true));  // the colour dialog
      clickSwatch(w, "ColorHigh");
      QCOMPARE(child<ColorSwatch>(w, "ColorHigh")->color(), QColor(10, 20, 30));
      e.answerer.script.push_back(e.answerer.answer(false));
      clickSwatch(w, "ColorLow");
      clickButton(w, QDialogButtonBox::Cancel);
    });
    e.ws.SettingsClick(22);
    QVERIFY(e.answerer.script.empty());
    // After Cancel the index and epsilon keep their old values, but the picked high colour was
    // already stored, and the status text is unchanged.
    QCOMPARE(e.ws.restrictions.index, 3);
    QCOMPARE(e.ws.restrictions.epsilon, 30);
    QCOMPARE(e.ws.restrictions.high.value, ColorRecord::colorRef(10, 20, 30));
    QCOMPARE(e.ws.restrictions.low.value, ColorRecord::colorRef(0, 0, 0));
    QCOMPARE(e.ws.status(4), QStringLiteral("Restrict: 3"));
  }

  void restrictionDefault() {
    Env e;
    e.ws.restrictions = {9, 50, ColorRecord::fromRgb(5, 5, 5), ColorRecord::fromRgb(6, 6, 6)};
    TRestrictForm d(e.ws);
    // Default resets both the controls and the workspace at once: Rest0, epsilon 0, a black low
    // colour and a white high colour.
    child<QPushButton>(&d, "RestrictDef")->click();
    QVERIFY(child<QRadioButton>(&d, "Rest0")->isChecked());
    QCOMPARE(sliderValue(&d, "TrackEpsi"), 0);
    QCOMPARE(labelText(&d, "LabEpsi"), QStringLiteral("0"));
    QCOMPARE(child<ColorSwatch>(&d, "ColorLow")->color(), QColor(0, 0, 0));
    QCOMPARE(e.ws.restrictions.index, 0);
    QCOMPARE(e.ws.restrictions.high.value, ColorRecord::colorRef(255, 255, 255));
  }

  // Closing the channel dialog stores its values however it is closed.
  void channelDialogStoresOnEveryClose() {
    Env e;
    e.ws.channels.transparency = 30;
    e.ws.channels.pixelVary = 4;
    e.ws.channels.blue = false;
    // The four closers are OK, Cancel, the window's close() and the Escape key; each must store
    // the values.
    const std::function<void(QWidget*)> closers[] = {
        [](QWidget* w) { clickButton(w, QDialogButtonBox::Ok); },
        [](QWidget* w) { clickButton(w, QDialogButtonBox::Cancel); },
        [](QWidget* w) { w->close(); },
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
    };
    // Rounds count 1 to 4, so each dialog must show the transparency stored in the round before,
    // starting from 30.
    int round = 0;
    for (const auto& close : closers) {
      ++round;
      e.answerer.script.push_back([&, round](QWidget* w) {
        QVERIFY(qobject_cast<TChannelForm*>(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Transparency & channels of interest"));
        QCOMPARE(sliderValue(w, "TrackTrans"), 30 + round - 1);
        QCOMPARE(labelText(w, "LabTrans"), QString::number(30 + round - 1));
        QCOMPARE(labelText(w, "LabPixelVary"), QStringLiteral("4"));
        child<QSlider>(w, "TrackTrans")->setValue(30 + round);
        // Mutation is set to 10 × round, and green flips with the round's parity, so each round
        // stores values different from the last.
        child<QSlider>(w, "TrackMutate")->setValue(10 * round);
        QCOMPARE(labelText(w, "LabMutate"), QString::number(10 * round));
        child<QCheckBox>(w, "CGreen")->setChecked(round % 2 == 0);
        close(w);
      });
      e.ws.SettingsClick(23);
      QVERIFY(e.answerer.script.empty());
      QCOMPARE(e.ws.channels.transparency, 30 + round);
      QCOMPARE(e.ws.channels.mutation, 10 * round);
      QCOMPARE(e.ws.channels.green, round % 2 == 0);
      // Blue is never touched and stays false through all four closes.
      QVERIFY(!e.ws.channels.blue);
    }
  }

  void channelColoursAndDefault() {
    Env e;
    TChannelForm d(e.ws);
    QVERIFY(child<QCheckBox>(&d, "CRed")->isChecked());
    QCOMPARE(child<QCheckBox>(&d, "CRed")->text(), QStringLiteral("Red channel"));
    // Unlike the brush offsets, a colour picked here goes into channelColors at once, with no OK.
    e.answerer.script.push_back(e.answerer.answer(true));
    clickSwatch(&d, "ColorDiv");
    QCOMPARE(e.ws.channelColors[0].value, ColorRecord::colorRef(10, 20, 30));
    QCOMPARE(child<ColorSwatch>(&d, "ColorDiv")->color(), QColor(10, 20, 30));
    e.answerer.script.push_back(e.answerer.answer(true));
    clickSwatch(&d, "ColorHigh");
    QCOMPARE(e.ws.channelColors[2].value, ColorRecord::colorRef(10, 20, 30));
    child<QSlider>(&d, "TrackPixelVary")->setValue(60);
    child<QCheckBox>(&d, "CRed")->setChecked(false);
    // Default resets the pixel variation, the red check and the swatches, and writes white into
    // channelColors[0] and black into [1].
    child<QPushButton>(&d, "ChannelDef")->click();
    QCOMPARE(sliderValue(&d, "TrackPixelVary"), 0);
    QVERIFY(child<QCheckBox>(&d, "CRed")->isChecked());
    QCOMPARE(child<ColorSwatch>(&d, "ColorDiv")->color(), QColor(255, 255, 255));
    QCOMPARE(e.ws.channelColors[0].value, ColorRecord::colorRef(255, 255, 255));
    QCOMPARE(e.ws.channelColors[1].value, ColorRecord::colorRef(0, 0, 0));
  }

  void shadowPreviewFollowsTheOffsets() {
    Env e;
    e.ws.shadow.xOffset = 4;
    e.ws.shadow.yOffset = 4;
    TShadowForm d(e.ws);
    QCOMPARE(d.windowTitle(), QStringLiteral("Shadow settings..."));
    auto* shadow = child<QFrame>(&d, "Shape1");
    auto* shape = child<QFrame>(&d, "Shape2");
    // The preview shadow Shape1 sits offset from Shape2 by (xOffset, yOffset), here (4, 4).
    QCOMPARE(shadow->pos(), shape->pos() + QPoint(4, 4));
    QSpinBox* xEdit = child<QSpinBox>(&d, "XEdit");
    {
      QSignalSpy spy(xEdit, &QSpinBox::valueChanged);
      // As in the brush dialog, the offset track and edit mirror each other without echo.
      child<QSlider>(&d, "X_track")->setValue(-100);
      QCOMPARE(xEdit->value(), -100);
      QCOMPARE(spy.count(), 0);
    }
    {
      QSignalSpy spy(child<QSlider>(&d, "Y_track"), &QSlider::valueChanged);
      child<QSpinBox>(&d, "YEdit")->setValue(100);
      QCOMPARE(sliderValue(&d, "Y_track"), 100);
      QCOMPARE(spy.count(), 0);
    }
    // At (−100, 100) the preview still moves by the full offsets, and the shadow stays inside its
    // parent: its left edge is at 0 or more and its bottom is above the parent's height.
    QCOMPARE(shadow->pos(), shape->pos() + QPoint(-100, 100));
    QVERIFY(shadow->geometry().left() >= 0);
    QVERIFY(shadow->geometry().bottom() < shadow->parentWidget()->height());
    // The blur kernel ranges from 3 to 9, and the capacity track starts at 100.
    QCOMPARE(child<QSlider>(&d, "Blur_track")->minimum(), 3);
    QCOMPARE(child<QSlider>(&d, "Blur_track")->maximum(), 9);
    QCOMPARE(child<QSlider>(&d, "Qpct_track")->value(), 100);
  }

  void shadowOkStoresCancelDoesNot() {
    Env e;
    e.answerer.script.push_back([&e](QWidget* w) {
      QVERIFY(qobject_cast<TShadowForm*>(w));
      child<QRadioButton>(w, "ShadowType2")->click();
      child<QSlider>(w, "X_track")->setValue(-7);
      child<QSpinBox>(w, "YEdit")->setValue(9);
      child<QCheckBox>(w, "BlurChk")->setChecked(true);
      child<QSlider>(w, "Blur_track")->setValue(5);
      child<QSpinBox>(w, "QpctEdit")->setValue(40);
      e.answerer.script.push_back(e.answerer.answer(true));
      clickSwatch(w, "Shape3");
      // The picked colour shows in the dialog, but the shadow colour stays black until OK, unlike
      // in the restriction and channel dialogs.
      QCOMPARE(e.ws.shadow.color.value, ColorRecord::colorRef(0, 0, 0));  // not before OK
      clickButton(w, QDialogButtonBox::Ok);
    });
    e.ws.SettingsClick(26);
    QVERIFY(e.answerer.script.empty());
    const ShadowSettings& s = e.ws.shadow;
    QCOMPARE(s.type, 2);
    QCOMPARE(s.xOffset, -7);
    QCOMPARE(s.yOffset, 9);
    QVERIFY(s.blur);
    QCOMPARE(s.kernel, 5);
    QCOMPARE(s.capacity, 40);
    QCOMPARE(s.color.value, ColorRecord::colorRef(10, 20, 30));

    // The reopened dialog shows the stored type, offset and colour; a new type, an offset and a
    // colour of 1, 1, 1 are then set and discarded by Cancel.
    e.answerer.script.push_back([&e](QWidget* w) {
      QVERIFY(child<QRadioButton>(w, "ShadowType2")->isChecked());
      QCOMPARE(spinValue(w, "XEdit"), -7);
      QCOMPARE(child<ColorSwatch>(w, "Shape3")->color(), QColor(10, 20, 30));
      child<QRadioButton>(w, "ShadowType0")->click();
      child<QSlider>(w, "X_track")->setValue(50);
      e.answerer.color = QColor(1, 1, 1);
      e.answerer.script.push_back(e.answerer.answer(true));
      clickSwatch(w, "Shape3");
      clickButton(w, QDialogButtonBox::Cancel);
    });
    e.ws.SettingsClick(26);
    QCOMPARE(s.type, 2);
    QCOMPARE(s.xOffset, -7);
    QCOMPARE(s.color.value, ColorRecord::colorRef(10, 20, 30));
  }

  void shadowDefault() {
    Env e;
    e.ws.shadow.type = 1;
    e.ws.shadow.xOffset = -50;
    e.ws.shadow.capacity = 10;
    TShadowForm d(e.ws);
    // Default writes the workspace at once: type 0, x offset 4 and capacity 100, with the preview
    // back at (4, 4).
    child<QPushButton>(&d, "ShadowDef")->click();
    QVERIFY(child<QRadioButton>(&d, "ShadowType0")->isChecked());
    QCOMPARE(spinValue(&d, "XEdit"), 4);
    QCOMPARE(sliderValue(&d, "Qpct_track"), 100);
    QCOMPARE(child<QFrame>(&d, "Shape1")->pos(), child<QFrame>(&d, "Shape2")->pos() + QPoint(4, 4));
    QCOMPARE(e.ws.shadow.type, 0);
    QCOMPARE(e.ws.shadow.xOffset, 4);
  }
};

QTEST_MAIN(TestPaintDialogs)
#include "test_paint_dialogs.moc"
