// The Image menu's dialogs in the shell: their windows and controls made
// from the declarations, by object name, the coupling shown at once, and
// each way of closing reaching the model.

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include "app/dialogs/form_dialog.h"
#include "app/workspace.h"
#include "ui_test_util.h"
#include "wholeimage/image_dialogs.h"

using namespace q24;
using namespace q24::testing;

namespace {

// Any question gets a yes. acceptNewImage is called with the size before NewImage creates the
// picture.
void newPicture(ShellEnv& e, int w, int h) {
  e.answerer.defaultAnswer = true;
  e.ws.acceptNewImage(w, h, 0);
  e.ws.NewImage();
}

}  // namespace

class TestImageDialogs : public QObject {
  Q_OBJECT
 private slots:
  // Zoom 300 is set beforehand so the test can show the dialog takes the zoom over while it is
  // open and gives 300 back when it closes.
  void resizeDialogShowsTheCouplingAndGivesTheZoomBack() {
    ShellEnv e;
    newPicture(e, 200, 100);
    e.ws.setZoom(300);
    TFormDialog d(makeImageMenuForm(e.ws, Dialog::Resize));
    QCOMPARE(d.objectName(), QStringLiteral("TResizeForm"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Resize image..."));
    QCOMPARE(child<QSpinBox>(&d, "WidthEdit")->value(), 200);
    QCOMPARE(child<QLabel>(&d, "ZoomTrack_lab")->text(), QStringLiteral("100%"));
    // Slider 50 halves 200 by 100 to 100 by 50, and the workspace zoom follows to 50 at once.
    child<QSlider>(&d, "ZoomTrack")->setValue(50);
    QCOMPARE(child<QSpinBox>(&d, "WidthEdit")->value(), 100);
    QCOMPARE(child<QSpinBox>(&d, "HeightEdit")->value(), 50);
    QCOMPARE(e.ws.zoom(), 50.0);
    child<QPushButton>(&d, "DoubleBtn")->click();
    QCOMPARE(child<QSlider>(&d, "ZoomTrack")->value(), 100);
    // The aspect ratio stays 2:1: height 30 gives width 30 * 200 / 100 = 60.
    child<QSpinBox>(&d, "HeightEdit")->setValue(30);
    QCOMPARE(child<QSpinBox>(&d, "WidthEdit")->value(), 60);
    child<QRadioButton>(&d, "SuperRB")->click();
    child<QPushButton>(&d, "OK_btn")->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(e.ws.imageMenu.resize.width, 60);
    QCOMPARE(e.ws.imageMenu.resize.interpolation, int(ResizeSuperSampling));
    // After OK, the zoom of 300 from before the dialog is back.
    QCOMPARE(e.ws.zoom(), 300.0);
  }

  void rotateDialogListsInterpolationsInItsOwnOrder() {
    ShellEnv e;
    newPicture(e, 9, 7);
    TFormDialog d(makeImageMenuForm(e.ws, Dialog::Rotate));
    // The centre is the integer half of 9 by 7, that is 4 and 3.
    QCOMPARE(child<QSpinBox>(&d, "CenterXEdit")->value(), 4);
    QCOMPARE(child<QSpinBox>(&d, "CenterYEdit")->value(), 3);
    QCOMPARE(child<QRadioButton>(&d, "RotCubicRB")->text(), QStringLiteral("Cubic convolution"));
    child<QRadioButton>(&d, "RotCubicRB")->click();
    child<QPushButton>(&d, "OK_btn")->click();
    // Clicking Cubic did not reach the model, because OK with an angle of 0 closed the dialog as
    // rejected.
    QCOMPARE(d.result(), int(QDialog::Rejected));  // an angle of 0
    QCOMPARE(e.ws.imageMenu.rotate.interpolation, int(RotateNearest));
  }

  void tileFieldsAndSlidersFollowEachOther() {
    ShellEnv e;
    newPicture(e, 10, 10);
    {
      TFormDialog d(makeImageMenuForm(e.ws, Dialog::Tile));
      QCOMPARE(d.windowTitle(), QStringLiteral("Image tilling"));
      // Spin box and slider follow each other in both directions.
      child<QSpinBox>(&d, "HorzEdit")->setValue(7);
      QCOMPARE(child<QSlider>(&d, "HorzTrack")->value(), 7);
      child<QSlider>(&d, "VertTrack")->setValue(4);
      QCOMPARE(child<QSpinBox>(&d, "VertEdit")->value(), 4);
      d.reject();
    }
    // The stored horizontal count is still 2 after a reject.
    QCOMPARE(e.ws.imageMenu.tile.countX, 2);  // closed without OK
  }

  void typedSizeCountsWhenCompleteAndEnterEnlarges() {
    ShellEnv e;
    newPicture(e, 800, 600);
    TFormDialog d(makeImageMenuForm(e.ws, Dialog::Canvas));
    d.show();  // Enter reaches a shown dialog's default button
    auto* width = child<QSpinBox>(&d, "CanvasWidthEdit");
    width->selectAll();
    // "1", "12", "120" alone are below the picture's width.
    QTest::keyClicks(width, QStringLiteral("1200"));
    QCOMPARE(child<QSpinBox>(&d, "CanvasHeightEdit")->value(), 600);
    QTest::keyClick(width, Qt::Key_Return);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(e.ws.imageMenu.canvas.width, 1200);
    // Enlarging keeps the ratio: 1200 * 600 / 800 = 900.
    QCOMPARE(e.ws.imageMenu.canvas.height, 900);
    QCOMPARE(e.ws.imageMenu.canvas.mode, int(CanvasEnlarge));
  }

  void menuCommandRunsThroughTheRealDialog() {
    ShellEnv e;
    newPicture(e, 10, 8);
    e.answerer.script.push_back([](QWidget* w) {
      QCOMPARE(w->objectName(), QStringLiteral("TTileForm"));
      child<QSpinBox>(w, "HorzEdit")->setValue(3);
      child<QPushButton>(w, "OK_btn")->click();
    });
    // Command 78 opens the tile dialog. Three across turns width 10 into 30, and the height
    // doubles from 8 to 16 with the vertical count unchanged.
    e.ws.SettingsClick(78);
    QCOMPARE(e.ws.CurrentDocument()->Width, 30);
    QCOMPARE(e.ws.CurrentDocument()->Height, 16);
  }
};

// Creates the application object and runs the private slots in declaration order.
QTEST_MAIN(TestImageDialogs)
#include "test_image_dialogs.moc"
