// The contour, edge-detector and grey-scale dialogs: their controls by
// object name, the pages of EdgeBook with the threshold group, "Default
// value", the contour preview and how each way of closing ends.

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

#include "app/workspace.h"
#include "select/contour.h"
#include "select/contour_dialog.h"
#include "select/edge_dialog.h"
#include "ui_test_util.h"
#include "wholeimage/gray_scale_dialog.h"

using namespace q24;
using namespace q24::testing;

namespace {

// A black picture with a white dot in the middle.
void dotPicture(ShellEnv& e, int size) {
  // Answers yes to any modal question that NewImage raises, so building the picture never waits on
  // a dialog.
  e.answerer.defaultAnswer = true;
  e.ws.acceptNewImage(size, size, 1);
  e.ws.NewImage();
  ImageDocument& d = *e.ws.CurrentDocument();
  fillColor(d.ImageBitmap, 0, 0, 0);
  // Rows hold three bytes per pixel, so offset 3 * (size / 2) in the middle row is the centre
  // pixel; for size 15 that pixel is (7, 7).
  std::fill_n(d.ImageBitmap.pictureRow(size / 2) + 3 * (size / 2), 3, uint8_t{255});
  // Backup is made equal to the image, so a dialog that restores from Backup brings back this dot
  // picture.
  d.BackupBitmap.copyFrom(d.ImageBitmap);
}

// Reads byte 3x + 2 of row y, the red byte in the blue, green, red order these rows use.
int red(ShellEnv& e, int x, int y) { return e.ws.CurrentDocument()->ImageBitmap.pictureRow(y)[3 * x + 2]; }

}  // namespace

class TestContourDialogs : public QObject {
  Q_OBJECT
 private slots:
  // Each detector row must show its own page of EdgeBook and carry the shared ThreshGroup along as
  // a child of that page.
  void edgeBookShowsTheRowsPageWithTheThreshold() {
    ShellEnv e;
    TShenCastanForm d(e.ws);
    QCOMPARE(d.windowTitle(), QStringLiteral("Edge Detectors"));
    auto* list = child<QListWidget>(&d, "Edges_LB1");
    auto* book = child<QStackedWidget>(&d, "EdgeBook");
    auto* threshold = child<QWidget>(&d, "ThreshGroup");
    QCOMPARE(list->count(), 9);
    QCOMPARE(list->item(6)->text(), QStringLiteral("Cotour Difference"));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(book->currentWidget()->objectName(), QStringLiteral("ShenPage"));
    QCOMPARE(child<QSpinBox>(&d, "SmoothEdit")->value(), 90);
    QCOMPARE(child<QSpinBox>(&d, "WinSizeEdit")->value(), 7);
    QVERIFY(child<QCheckBox>(&d, "HysteraChk")->isChecked());
    const std::pair<int, const char*> pages[] = {
        {1, "EmptyPage"}, {6, "DiffPage"}, {7, "MedianPage"}, {8, "HiPassPage"}, {5, "EmptyPage"}};
    // The group is reparented on every switch, including the switch back to EmptyPage from row 5.
    for (const auto& [row, page] : pages) {
      list->setCurrentRow(row);
      QCOMPARE(book->currentWidget()->objectName(), QString::fromLatin1(page));
      QCOMPARE(threshold->parentWidget(), book->currentWidget());
    }
    // Stored only when the dialog closes.
    QCOMPARE(e.ws.edgeSettings.detector, 0);
    d.reject();
    QCOMPARE(e.ws.edgeSettings.detector, 5);
  }

  void thresholdTrackAndEditFollowEachOtherAndTheDefault() {
    ShellEnv e;
    TShenCastanForm d(e.ws);
    auto* track = child<QSlider>(&d, "ThreshTrack");
    auto* edit = child<QSpinBox>(&d, "ThreshEdit");
    QCOMPARE(edit->value(), 3);
    // Track and edit mirror each other both ways: 100 on the track shows in the edit, and 7 in the
    // edit moves the track.
    track->setValue(100);
    QCOMPARE(edit->value(), 100);
    edit->setValue(7);
    QCOMPARE(track->value(), 7);
    child<QListWidget>(&d, "Edges_LB1")->setCurrentRow(6);
    child<QRadioButton>(&d, "EdgeDiff_rbt2")->click();
    // Thresh_btn sets the default for the chosen difference smoothing: 6 with rbt2, 8 with rbt0;
    // reject then stores 8 and smoothing 0.
    child<QPushButton>(&d, "Thresh_btn")->click();
    QCOMPARE(edit->value(), 6);
    child<QRadioButton>(&d, "EdgeDiff_rbt0")->click();
    child<QPushButton>(&d, "Thresh_btn")->click();
    QCOMPARE(track->value(), 8);
    d.reject();
    QCOMPARE(e.ws.edgeSettings.threshold, 8);
    QCOMPARE(e.ws.edgeSettings.diffSmoothing, 0);
  }

  // Pixel (4, 7) lies three pixels left of the dot, so red 255 there shows the contour was drawn;
  // the scopes destroy each dialog before the picture and undo ring are checked.
  void applyAcceptAndDiscardOfTheStandaloneDialog() {
    ShellEnv e;
    dotPicture(e, 15);
    e.ws.edgeSettings.detector = EdgeContour7x7;
    e.ws.edgeSettings.threshold = 32;
    const int undo = e.ws.undoRing(e.ws.CurrentIndex()).count();
    {
      TShenCastanForm d(e.ws);
      child<QPushButton>(&d, "OK_btn")->click();
      QCOMPARE(red(e, 4, 7), 255);
      // Cancel after a preview puts the black back at (4, 7), keeps the dot and adds no undo step,
      // while Accept keeps the result and adds exactly one.
      child<QPushButton>(&d, "Cancel_btn")->click();
      QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    QCOMPARE(red(e, 4, 7), 0);
    QCOMPARE(red(e, 7, 7), 255);
    QCOMPARE(e.ws.undoRing(e.ws.CurrentIndex()).count(), undo);
    {
      TShenCastanForm d(e.ws);
      child<QPushButton>(&d, "OK_btn")->click();
      child<QPushButton>(&d, "Accept_btn")->click();
      QCOMPARE(d.result(), int(QDialog::Accepted));
    }
    QCOMPARE(red(e, 4, 7), 255);
    QCOMPARE(e.ws.undoRing(e.ws.CurrentIndex()).count(), undo + 1);
  }

  // OK draws and keeps a contour and retitles the box; reject then restores the picture but not
  // the contour, and the unchecked clip box is stored as 0.
  void contourDialogShowsAndMakesTheContour() {
    ShellEnv e;
    dotPicture(e, 15);
    e.ws.edgeSettings.detector = EdgeContour7x7;
    e.ws.edgeSettings.threshold = 32;
    e.ws.contourSettings.blurKernel = 5;
    TContureForm d(e.ws);
    QCOMPARE(d.windowTitle(), QStringLiteral("Contour Setup ..."));
    auto* box = child<QGroupBox>(&d, "ContureBox2");
    QCOMPARE(box->title(), QStringLiteral("Contour empty"));
    QVERIFY(child<QCheckBox>(&d, "ContureClip")->isChecked());
    QVERIFY(child<QCheckBox>(&d, "ContureBlur")->isChecked());
    QCOMPARE(child<QSpinBox>(&d, "BlurKernel")->value(), 5);
    QCOMPARE(child<QWidget>(&d, "ContourPreview")->size(), QSize(150, 150));
    QVERIFY(child<QLabel>(&d, "ContureNote")->text().startsWith(QStringLiteral("NOTE: When loading")));
    child<QPushButton>(&d, "OK_btn")->click();
    QCOMPARE(box->title(), QStringLiteral("Current contour"));
    QVERIFY(hasContour(*e.ws.CurrentDocument()));
    child<QCheckBox>(&d, "ContureClip")->click();
    d.reject();
    QCOMPARE(red(e, 4, 7), 0);  // the picture came back
    QVERIFY(hasContour(*e.ws.CurrentDocument()));
    QCOMPARE(e.ws.contourSettings.clipToContour, 0);
    // Status panel 3 reports the contour that survived the reject.
    QCOMPARE(e.ws.status(3), QStringLiteral("Contour: ON"));
  }

  void greySlidersFollowTheModeButtons() {
    ShellEnv e;
    {
      // The second argument true opens the dialog as Auto mask image, and false as Convert to
      // GrayScale.
      TGrayScaleForm d(e.ws, true);
      QCOMPARE(d.windowTitle(), QStringLiteral("Auto mask image"));
      QVERIFY(child<QPushButton>(&d, "GrayEqual")->isChecked());
      // GrayLum loads red 30 and green 59; dragging green to 100 rebalances the sliders to red 50,
      // green 99 and blue 18.
      child<QPushButton>(&d, "GrayLum")->click();
      QCOMPARE(child<QSlider>(&d, "RedTrack")->value(), 30);
      QCOMPARE(child<QLabel>(&d, "GreenLabel")->text(), QStringLiteral("59%"));
      child<QSlider>(&d, "GreenTrack")->setValue(100);
      QCOMPARE(child<QSlider>(&d, "RedTrack")->value(), 50);
      QCOMPARE(child<QSlider>(&d, "GreenTrack")->value(), 99);
      QCOMPARE(child<QSlider>(&d, "BlueTrack")->value(), 18);
      d.reject();
    }
    QCOMPARE(e.ws.graySettings.red, 33);  // Cancel stores nothing
    TGrayScaleForm d(e.ws, false);
    QCOMPARE(d.windowTitle(), QStringLiteral("Convert to GrayScale"));
    // Moving blue to 70 moves red to 70 as well, and accept stores the shared value, so green
    // becomes 70.
    child<QSlider>(&d, "BlueTrack")->setValue(70);
    QCOMPARE(child<QSlider>(&d, "RedTrack")->value(), 70);
    d.accept();
    QCOMPARE(e.ws.graySettings.green, 70);
  }
};

// Supplies main for this test object; the moc include is needed for the Q_OBJECT class declared
// here.
QTEST_MAIN(TestContourDialogs)
#include "test_contour_dialogs.moc"
