#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/qt_port.h"
#include "app/workspace.h"
#include "modal_answerer.h"
#include "ui_test_util.h"
#include "paint/palette_forms.h"
#include "paint/picture_forms.h"

using namespace q24;
using namespace q24::testing;

namespace {

struct Env : ShellEnv {
  QTemporaryDir tiles, textures, user;
  Env() {
    ws.directories.Tiles = tiles.path();
    ws.directories.Textures = textures.path();
    ws.directories.ImageUser = user.path();
    ws.RebuildUserFileLists();
  }
};

void writeJpeg(const QString& path, int width, int height) {
  QImage picture(width, height, QImage::Format_RGB888);
  picture.fill(QColor(90, 120, 150));
  QVERIFY(picture.save(path, "JPG"));
}

QString text(QWidget* w, const char* label) { return child<QLabel>(w, label)->text(); }

}  // namespace

class TestResourceForms : public QObject {
  Q_OBJECT
 private slots:
  // The tile window: thumbnails of the folder, a chosen thumbnail becomes the
  // tile; Reload and closing without a choice leaves none.
  void tileWindowChoosesAndReloadReleases() {
    Env e;
    writeJpeg(QDir(e.tiles.path()).filePath("a.jpg"), 8, 6);
    writeJpeg(QDir(e.tiles.path()).filePath("b.jpg"), 5, 9);
    QStringList labels;
    int thumbnails = -1;
    e.answerer.script.push_back([&](QWidget* w) {
      QCOMPARE(w->objectName(), QStringLiteral("TBackForm"));
      auto* view = child<QListWidget>(w, "MView1");
      thumbnails = view->count();
      view->setCurrentRow(1);
      labels << text(w, "Width_lab") << text(w, "Height_lab") << text(w, "Index_lab");
      child<QPushButton>(w, "OK_btn")->click();
    });
    e.ws.SettingsClick(29);
    QCOMPARE(thumbnails, 2);
    QCOMPARE(labels, (QStringList{"5", "9", "1"}));
    QCOMPARE(e.ws.BackgroundTile.width(), 5);
    QVERIFY(e.ws.maskTileEnabled());

    e.answerer.script.push_back([&](QWidget* w) {
      labels.clear();
      labels << text(w, "Index_lab");  // the selection is shown again
      child<QPushButton>(w, "Reload_btn")->click();
      labels << text(w, "Index_lab");
      QVERIFY(e.ws.BackgroundTile.empty());
      QVERIFY(child<QListWidget>(w, "MView1")->selectedItems().isEmpty());
      w->close();  // the frame, not OK
    });
    e.ws.SettingsClick(29);
    QCOMPARE(labels, (QStringList{"1", "-1"}));
    QVERIFY(e.ws.BackgroundTile.empty());
    QVERIFY(!e.ws.maskTileEnabled());
    QVERIFY(e.answerer.script.empty());
  }

  // The chosen thumbnail shows its picture untouched, framed in the
  // highlight colour; the others have no frame.
  void selectedThumbnailIsFramedNotTinted() {
    Env e;
    writeJpeg(QDir(e.tiles.path()).filePath("a.jpg"), 40, 40);
    writeJpeg(QDir(e.tiles.path()).filePath("b.jpg"), 40, 40);
    QImage shot;
    QRect chosen, other;
    QColor highlight;
    e.answerer.script.push_back([&](QWidget* w) {
      auto* view = child<QListWidget>(w, "MView1");
      view->setCurrentRow(1);
      w->resize(900, 500);
      QCoreApplication::processEvents();
      chosen = view->visualItemRect(view->item(1));
      other = view->visualItemRect(view->item(0));
      highlight = view->palette().color(QPalette::Highlight);
      shot = view->viewport()->grab().toImage();
      child<QPushButton>(w, "OK_btn")->click();
    });
    e.ws.SettingsClick(29);
    QVERIFY(!shot.isNull() && chosen.isValid() && other.isValid());
    QCOMPARE(shot.pixelColor(chosen.center()), shot.pixelColor(other.center()));
    QCOMPARE(shot.pixelColor(chosen.left() + 1, chosen.center().y()), highlight);
    QVERIFY(shot.pixelColor(other.left() + 1, other.center().y()) != highlight);
  }

  // The texture window with an empty folder: message 0, nothing chosen, and
  // the tile's menu entry left as it was.
  void textureWindowWithoutPictures() {
    Env e;
    e.ws.setMaskTileEnabled(true);
    e.answerer.script.push_back(ModalAnswerer::closeWindow());  // message 0 comes first
    e.answerer.script.push_back([&](QWidget* w) {
      QCOMPARE(w->objectName(), QStringLiteral("TTextureForm"));
      QCOMPARE(child<QListWidget>(w, "MView1")->count(), 0);
      child<QPushButton>(w, "Clear_btn")->click();
      child<QPushButton>(w, "OK_btn")->click();
    });
    e.ws.SettingsClick(202);
    QCOMPARE(e.answerer.seen.value(0), QStringLiteral("message 0"));
    QVERIFY(e.ws.TextureImage.empty());
    QVERIFY(e.ws.maskTileEnabled());
  }

  // The palette settings window's controls follow each other and the model.
  void paletteSettingsControls() {
    Env e;
    e.ws.setPaletteEntry(10, 0x0000FF00, false);  // reset at opening
    PaletteSettingsModel model(e.ws);
    TGradientForm form(e.ws, model);
    auto* track = child<QSlider>(&form, "GradientTrack");
    auto* index = child<QSpinBox>(&form, "GradientIndex");
    QCOMPARE(track->value(), 127);
    QCOMPARE(index->value(), 128);
    QVERIFY(child<QRadioButton>(&form, "GradientBtn1")->isChecked());
    track->setValue(0);
    QCOMPARE(index->value(), 255);
    QCOMPARE(text(&form, "Red_lab"), QStringLiteral("128"));  // entry 255 is (128, 0, 128)
    QCOMPARE(text(&form, "Green_lab"), QStringLiteral("0"));
    index->setValue(0);
    QCOMPARE(track->value(), 255);
    QCOMPARE(text(&form, "Red_lab"), QStringLiteral("255"));
    QTest::mouseClick(child<QWidget>(&form, "GradientBar"), Qt::LeftButton, {}, QPoint(10, 40));
    QCOMPARE(track->value(), 40);
    QCOMPARE(index->value(), 215);
    child<QRadioButton>(&form, "GradientBtn2")->setChecked(true);
    QVERIFY(model.quadraticFall());

    // The swatch: the colour dialog's choice goes to entry 215 and spreads.
    e.answerer.color = QColor(0, 0, 255);
    QTest::mouseClick(child<QWidget>(&form, "GradientShape"), Qt::LeftButton);
    QCOMPARE(e.ws.palette.entries[215].value, ColorRecord::colorRef(0, 0, 255));
    // Above it the blend is linear whatever the fall: entry 216 (blue 89)
    // takes 40/41 of the new blue, round(40/41 * 255 + 89/41) = 251.
    QCOMPARE(int(e.ws.palette.entries[216].blue()), 251);
    QCOMPARE(text(&form, "Blue_lab"), QStringLiteral("255"));
  }

  // "Edit Palette": a clicked cell and a double-click's colour, applied on OK
  // to the palette without spreading; Cancel changes nothing.
  void editPalette() {
    Env e;
    PaletteSettingsModel model(e.ws);
    TGradientForm form(e.ws, model);
    for (const bool ok : {false, true}) {
      e.answerer.color = QColor(1, 2, 3);
      e.answerer.script.push_back([&, ok](QWidget* w) {
        auto* edit = qobject_cast<TPaletteForm*>(w);
        QVERIFY(edit);
        QCOMPARE(text(w, "I_lab"), QStringLiteral("Color index: 0"));
        QTest::mouseClick(edit->box(), Qt::LeftButton, {}, QPoint(30, 50));
        QCOMPARE(text(w, "I_lab"), QStringLiteral("Color index: 33"));
        QTest::mouseDClick(edit->box(), Qt::LeftButton, {}, QPoint(30, 50));
        QCOMPARE(text(w, "C_lab"), QStringLiteral("RGB: 1, 2, 3"));
        child<QPushButton>(w, ok ? "Palette_OK" : "Palette_Cancel")->click();
      });
      const GradientPalette before = e.ws.palette;
      child<QPushButton>(&form, "Grad_btn1")->click();
      QVERIFY(e.answerer.script.empty());
      for (int i = 0; i < 256; ++i)
        if (i != 33 || !ok) QCOMPARE(e.ws.palette.entries[i].value, before.entries[i].value);
      if (ok) QCOMPARE(e.ws.palette.entries[33].value, ColorRecord::colorRef(1, 2, 3));
    }
  }
};

QTEST_MAIN(TestResourceForms)
#include "test_resource_forms.moc"
