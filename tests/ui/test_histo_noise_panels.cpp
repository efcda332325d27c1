// The histogram and noise panels: the live chart and when it is counted,
// the series boxes, the LUT editor's mouse and buttons, and the noise
// panel's pages.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "actions/action_panel.h"
#include "actions/histogram.h"
#include "actions/lut_editor.h"
#include "actions/noise.h"
#include "actions/series_chart.h"
#include "app/fake_port.h"
#include "app/workspace.h"
#include "base/fixed.h"
#include "files/settings_store.h"
#include "modal_answerer.h"

using namespace q24;

namespace {

// Rows passed to Workspace::selectAction to pick the action whose panel a rig builds.
enum Row { HistoRow = 11, NoiseRow = 12 };

// Builds a workspace over a FakePort with one picture of the given size, paints a known gradient
// into it, copies the gradient to the backup bitmap, then selects the action row and builds its
// panel. The steps must run in this order: the dialog hook has to exist before the new-image
// command asks for a size, and the panel must be built after the pictures are final, because it
// counts them when it is made.
struct PanelRig {
  testing::FakePort port;
  Workspace ws{port};
  std::unique_ptr<QWidget> panel;
  // The defaults of 40 by 30 keep every channel value below 256 in the fill loop.
  explicit PanelRig(int row, int width = 40, int height = 30) {
    ws.firstShow();
    // Only the NewImage dialog is answered, with the rig's size. Any other dialog the hook
    // receives is left alone.
    port.onDialog = [this, width, height](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(width, height, 0);
    };
    // Command 1 is the new-image command. It goes through the dialog hook above, so the new
    // picture becomes the current document.
    ws.SettingsClick(1);
    ImageDocument& d = ws.document(ws.CurrentIndex());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Rows are three bytes per pixel, so pixel x starts at byte 3 * x of its row.
        uint8_t* p = d.ImageBitmap.pictureRow(y) + 3 * x;
        // Red rises by 6 per column, green by 8 per row, and blue is x + y. For example, pixel
        // (10, 5) gets 60, 40, 15. Sizes larger than the defaults would wrap modulo 256 in the
        // casts.
        p[0] = static_cast<uint8_t>(x * 6);
        p[1] = static_cast<uint8_t>(y * 8);
        p[2] = static_cast<uint8_t>(x + y);
      }
    // The histogram is counted from BackupBitmap (see the first test), so the backup must hold the
    // same gradient.
    d.BackupBitmap.copyFrom(d.ImageBitmap);
    ws.selectAction(row);
    // The rig owns the panel. It is destroyed before ws, which is declared earlier.
    panel.reset(makeActionPanel(ws, ws.lastAction()));
    panel->show();
  }
  template <typename T>
  T* get(const char* name) {
    // Returns null after logging the missing name, so a failing lookup shows which control was
    // expected.
    T* w = panel->findChild<T*>(QString::fromLatin1(name));
    if (!w) qWarning("no control %s", name);
    return w;
  }
  ImageDocument& doc() { return ws.document(ws.CurrentIndex()); }
};

// Compares the chart's first four series, in the order red, green, blue, luminance, with the count
// tables. All 256 entries must match exactly.
bool chartShows(const SeriesChart* chart, const HistogramCounts& c) {
  const LutTable* tables[] = {&c.red, &c.green, &c.blue, &c.luminance};
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < 256; ++i)
      if (chart->series[s].y[i] != (*tables[s])[i]) return false;
  return true;
}

}  // namespace

class HistoNoisePanelsTest : public QObject {
  Q_OBJECT

 private slots:
  // The settings file is removed before and after each test, so every panel starts from its
  // defaults and no test leaves state behind for the next.
  void init() { QFile::remove(SettingsStore::filePath()); }
  void cleanup() { QFile::remove(SettingsStore::filePath()); }

  void histogramChartShowsTheCountsAndTheBoxesHideSeries() {
    PanelRig rig(HistoRow);
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    auto* chart = rig.get<SeriesChart>("Histo_chart");
    QVERIFY(chart);
    QCOMPARE(chart->title(), QStringLiteral("Histogram"));
    // Right after the panel is built, the chart already shows the backup's counts, with no further
    // event needed.
    QVERIFY(chartShows(chart, countHistogram(rig.doc().BackupBitmap)));
    QCOMPARE(rig.get<QListWidget>("Histo_LB1")->count(), HistoPredefinedCount);
    QCOMPARE(rig.get<QListWidget>("Histo_LB1")->item(9)->text(), QStringLiteral("Stretch lo/hi"));

    // Unchecking green hides series 1 only, and the choice is stored in the action's settings as
    // 0.
    rig.get<QCheckBox>("Histo_cbG")->click();
    QVERIFY(!chart->series[1].visible);
    QVERIFY(chart->series[0].visible && chart->series[3].visible);
    QCOMPARE(rig.ws.findAction<HistogramAction>()->settings.seriesShown[1], 0);

    // "User defined" shows the user list in place of the predefined one.
    rig.get<QRadioButton>("Histo_sbUser")->click();
    // The user list appears and the predefined list disappears, and userMode records the switch as
    // 1.
    QVERIFY(rig.get<QListWidget>("Histo_LB2")->isVisible());
    QVERIFY(!rig.get<QListWidget>("Histo_LB1")->isVisible());
    QCOMPARE(rig.ws.findAction<HistogramAction>()->settings.userMode, 1);
  }

  void histogramIsCountedAfterAStrokeNotDuringIt() {
    PanelRig rig(HistoRow);
    auto* chart = rig.get<SeriesChart>("Histo_chart");
    // Row 3 of the predefined list is chosen before the stroke. The test then checks that the
    // green counts differ after the stroke.
    rig.get<QListWidget>("Histo_LB1")->setCurrentRow(3);  // "Low +"
    const HistogramCounts before = countHistogram(rig.doc().BackupBitmap);
    rig.ws.brush.FallFact = 0;
    rig.ws.brush.Capacity = FixedOne;
    rig.ws.popupClick(PopupMenu::PMenu12, 5);
    const int slot = rig.ws.CurrentIndex();
    // A left-button stroke from the corner (0, 0) across the 40 by 30 picture. The mouse is still
    // down after the two moves.
    rig.ws.PaintViewMouseDown(slot, Workspace::MouseButton::Left, {}, 0, 0);
    rig.ws.PaintViewMouseMove(slot, {}, 39, 29);
    rig.ws.PaintViewMouseMove(slot, {}, 30, 20);
    // Nothing is counted while the stroke goes on.
    QTest::qWait(50);
    QVERIFY(chartShows(chart, before));
    rig.ws.PaintViewMouseUp(slot, Workspace::MouseButton::Left, {}, 39, 29);
    const HistogramCounts after = countHistogram(rig.doc().BackupBitmap);
    // The recount may come from a queued event after the button is released, so the check is
    // polled until it holds.
    QTRY_VERIFY(chartShows(chart, after));
    QVERIFY(after.green != before.green);
    // The action's own stored histogram is the one the chart displays.
    QVERIFY(rig.ws.findAction<HistogramAction>()->histogram().green == after.green);

    // Undo counts the old picture again.
    rig.ws.SettingsClick(11);
    QTRY_VERIFY(chartShows(chart, before));
  }

  void lutEditorDrawsWithTheRightButtonAndKeepsEntryZero() {
    PanelRig rig(HistoRow);
    HistogramAction& action = *rig.ws.findAction<HistogramAction>();
    // Filling the table with 9 lets the check below prove that opening the editor resets it to the
    // identity.
    action.userLut.fill(9);
    LutEditorDialog dialog(action, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("User defined LUT..."));
    // Opening sets the user table to the identity.
    QCOMPARE(action.userLut[100], 100);
    SeriesChart* chart = dialog.chart();
    QCOMPARE(chart->title(), QStringLiteral("LUT definition (use right mouse button for drawing)"));
    const LutEditor::Axes axes = chart->axes();
    // Maps LUT coordinates to widget pixels inside the chart's axes. y grows upward, and the
    // result is rounded by adding 0.5. With width and height 256, at(100, 200) lands at left +
    // 100, top + 55.
    auto at = [&](double x, double y) {
      return QPoint(axes.left + static_cast<int>(x * (axes.width - 1) / 255.0 + 0.5),
                    axes.top + static_cast<int>((255 - y) * (axes.height - 1) / 255.0 + 0.5));
    };
    // The left button draws nothing.
    QTest::mousePress(chart, Qt::LeftButton, {}, at(0, 200));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, at(255, 200));
    // The left-button drag leaves entry 128 at its identity value of 128.
    QCOMPARE(dialog.editor().points[128], 128.0);
    // A right-button drag over the whole width at 200: entry 0 stays.
    QTest::mousePress(chart, Qt::RightButton, {}, at(0, 200));
    QTest::mouseMove(chart, at(100, 200));
    QTest::mouseRelease(chart, Qt::RightButton, {}, at(255, 200));
    // The drag covered x from 0 to 255 at y 200, yet entry 0 keeps 0.
    QCOMPARE(dialog.editor().points[0], 0.0);
    // The tolerance of 1.5 covers the pixel rounding of the mapping in at.
    QVERIFY(std::abs(dialog.editor().points[128] - 200) < 1.5);
    QVERIFY(std::abs(dialog.editor().points[255] - 200) < 1.5);
    QVERIFY(std::abs(chart->series[0].y[128] - 200) < 1.5);
    // The labels show the last move, truncated.
    auto shown = [&](const char* label, const char* prefix) {
      const QString text = dialog.findChild<QLabel*>(QString::fromLatin1(label))->text();
      return text.startsWith(QString::fromLatin1(prefix)) ? text.mid(4).toInt() : -1;
    };
    // The labels show x 100, the last mouse move, and not 255 from the release.
    QVERIFY(std::abs(shown("LUT_x", "X = ") - 100) <= 1);
    QVERIFY(std::abs(shown("LUT_y", "Y = ") - 200) <= 1);
    // Invert maps each value v to 255 - v: entry 0 goes from 0 to 255, and the plotted series
    // follows.
    dialog.findChild<QPushButton*>(QStringLiteral("LUT_invert"))->click();
    QCOMPARE(dialog.editor().points[0], 255.0);
    QCOMPARE(chart->series[0].y[0], 255.0);
    // Accepting writes the edited points back into userLut. Entry 128 was about 200, so after
    // inversion it is about 55, within 54 to 56.
    dialog.findChild<QPushButton*>(QStringLiteral("LUT_ok"))->click();
    QCOMPARE(dialog.result(), static_cast<int>(QDialog::Accepted));
    QCOMPARE(action.userLut[0], 255);
    QVERIFY(action.userLut[128] >= 54 && action.userLut[128] <= 56);
  }

  void doubleClickOnUserDefinedOpensTheEditor() {
    PanelRig rig(HistoRow);
    // The script step records the editor's title and rejects it. Exactly one modal window is
    // expected.
    testing::ModalAnswerer answerer;
    QStringList titles;
    answerer.script.push_back([&](QWidget* w) {
      titles << w->windowTitle();
      static_cast<QDialog*>(w)->reject();
    });
    QTest::mouseDClick(rig.get<QRadioButton>("Histo_sbUser"), Qt::LeftButton);
    QCOMPARE(titles, QStringList{QStringLiteral("User defined LUT...")});
    // The double click also selected the radio button, so userMode is 1 even though the editor was
    // rejected.
    QCOMPARE(rig.ws.findAction<HistogramAction>()->settings.userMode, 1);
  }

  void noisePanelShowsThePageOfItsKind() {
    PanelRig rig(NoiseRow);
    QVERIFY(QTest::qWaitForWindowExposed(rig.panel.get()));
    auto* kinds = rig.get<QListWidget>("Noise_LB1");
    QCOMPARE(kinds->count(), NoiseKindCount);
    QCOMPARE(kinds->item(6)->text(), QStringLiteral("Turbulence"));
    // A row of the kind list, with one control that must be visible and one that must be hidden on
    // that kind's page.
    struct Case {
      int kind;
      const char* shown;
      const char* hidden;
    };
    // NoiseMarble appears twice so that two controls of its page are checked.
    const Case cases[] = {{NoiseLines, "Noise_SEIter", "Noise_SELow"},
                          {NoiseUniform, "Noise_SEHigh", "Noise_SEStdDev"},
                          {NoiseGaussian, "Noise_SEMean", "Noise_kernel"},
                          {NoiseMarble, "Noise_kernel", "Noise_rbTree"},
                          {NoiseMarble, "Noise_CB1", "Noise_SEStep"}};
    for (const Case& c : cases) {
      // The list row is used as the kind value. The settings check on the next line confirms that
      // each row stores that same value.
      kinds->setCurrentRow(c.kind);
      QCOMPARE(rig.ws.findAction<NoiseAction>()->settings.type, c.kind);
      QVERIFY2(rig.get<QWidget>(c.shown)->isVisible(), c.shown);
      QVERIFY2(!rig.get<QWidget>(c.hidden)->isVisible(), c.hidden);
    }
    // Index 2 of the combo box is stored as NoiseIntensity.
    rig.get<QComboBox>("Noise_CB1")->setCurrentIndex(2);
    QCOMPARE(rig.ws.findAction<NoiseAction>()->settings.colorScheme, NoiseIntensity);
  }

  void kernelDialogKeepsItSquareAndDrawsANewLattice() {
    PanelRig rig(NoiseRow);
    NoiseAction& noise = *rig.ws.findAction<NoiseAction>();
    // The Skin kind is chosen before the lattice is copied, so old holds the lattice the dialog
    // starts from.
    rig.get<QListWidget>("Noise_LB1")->setCurrentRow(NoiseSkin);
    const std::vector<float> old = noise.lattice().cells;
    testing::ModalAnswerer answerer;
    QStringList seen;
    // Returns the kernel dialog's width and height spin boxes, found by object name.
    auto fields = [](QWidget* w) {
      return std::pair{w->findChild<QSpinBox*>(QStringLiteral("NoiseKernel_width")),
                       w->findChild<QSpinBox*>(QStringLiteral("NoiseKernel_height"))};
    };
    // Cancel keeps the lattice.
    answerer.script.push_back([&](QWidget* w) {
      // The dialog opens showing kernelWidth, 40 here. The width is changed to 9 and Cancel is
      // pressed, so neither the setting nor the lattice may change.
      seen << w->windowTitle() << QString::number(fields(w).first->value());
      fields(w).first->setValue(9);
      w->findChild<QPushButton*>(QStringLiteral("NoiseKernel_cancel"))->click();
    });
    rig.get<QPushButton>("Noise_kernel")->click();
    QCOMPARE(seen, (QStringList{QStringLiteral("Noise kernel..."), QStringLiteral("40")}));
    QCOMPARE(noise.settings.kernelWidth, 40);
    QCOMPARE(noise.lattice().cells, old);
    // Square: the height follows the width; unchecked, the fields part.
    answerer.script.push_back([&](QWidget* w) {
      auto [width, height] = fields(w);
      width->setValue(12);
      // While "square" is checked, setting the width to 12 also sets the height to 12.
      seen << QString::number(height->value());
      // Once "square" is unchecked, the height can differ: 7 with the width still at 12. OK stores
      // both values and rebuilds the lattice at 12 by 7.
      w->findChild<QCheckBox*>(QStringLiteral("NoiseKernel_square"))->setChecked(false);
      height->setValue(7);
      w->findChild<QPushButton*>(QStringLiteral("NoiseKernel_ok"))->click();
    });
    rig.get<QPushButton>("Noise_kernel")->click();
    QCOMPARE(seen.last(), QStringLiteral("12"));
    QCOMPARE(noise.settings.kernelWidth, 12);
    QCOMPARE(noise.settings.kernelHeight, 7);
    QCOMPARE(noise.lattice().width, 12);
    QCOMPARE(noise.lattice().height, 7);
  }
};

// Creates the application object and runs the private slots, with init and cleanup around each
// test.
QTEST_MAIN(HistoNoisePanelsTest)
#include "test_histo_noise_panels.moc"
