/*
 * Drives the shell's modal dialogs and message boxes through a ShellEnv whose answerer runs queued
 * scripts on each modal widget as it opens, so a test pushes a lambda that inspects and operates
 * the dialog before making the call that opens it. The lambdas are used up in the order queued,
 * and a test asserts that the queue is empty to show every expected dialog appeared. Covered are
 * the numbered message boxes under each way of leaving them, New Image, user-file save and failing
 * saves, preferences, picture save and format options, About, tutorial and help windows, the text
 * dialog, the two-image dialog and the scan-source chooser. Checks fall on what each dialog shows
 * on opening and on which workspace fields OK, Cancel, close or Escape leave changed.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include "app/dialogs/about_box.h"
#include "app/dialogs/format_options.h"
#include "app/dialogs/new_image.h"
#include "app/dialogs/preferences.h"
#include "app/dialogs/save_picture.h"
#include "app/dialogs/two_image.h"
#include "app/dialogs/user_save.h"
#include "app/qt_port.h"
#include "paint/text_form.h"
#include "app/workspace.h"
#include "files/codecs.h"
#include "files/user_files.h"
#include "modal_answerer.h"
#include "ui_test_util.h"
#include "url_catcher.h"

using namespace q24;
using namespace q24::testing;

namespace {

using Env = ShellEnv;

// The four ways a test leaves a message box; each numbered message is run once with each of them.
enum class Answer { Yes, No, CloseButton, Escape };

}  // namespace

// Most tests queue a script on e.answerer before the call that opens a modal dialog; the script
// runs against the opened widget and has to close it for that call to return.
class TestDialogs : public QObject {
  Q_OBJECT
 private slots:
  // Every numbered message: icon and title of its kind, its buttons, and
  // what each way of leaving the box answers.
  void messageBoxes_data() {
    // One data row per message number in 0..39 that findMessage knows and per Answer, so four rows
    // for each message; numbers without a message are skipped.
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("answer");
    for (int n = 0; n < 40; ++n) {
      if (!findMessage(n)) continue;
      for (auto [a, name] : {std::pair{Answer::Yes, "yes"}, {Answer::No, "no"},
                             {Answer::CloseButton, "close button"}, {Answer::Escape, "escape"}})
        QTest::addRow("message %d, %s", n, name) << n << static_cast<int>(a);
    }
  }
  void messageBoxes() {
    QFETCH(int, number);
    QFETCH(int, answer);
    Env e;
    const Message m = *findMessage(number);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    QMessageBox::StandardButtons buttons;
    // The script records what the box shows and then leaves it the way this row asks: Yes and No
    // go through the answerer's answer helper, while CloseButton and Escape press none of the
    // box's buttons.
    e.answerer.script.push_back([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      icon = box->icon();
      title = box->windowTitle();
      text = box->text();
      buttons = box->standardButtons();
      switch (static_cast<Answer>(answer)) {
        case Answer::Yes: e.answerer.answer(true)(w); break;
        case Answer::No: e.answerer.answer(false)(w); break;
        case Answer::CloseButton: box->close(); break;
        case Answer::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
      }
    });
    // showMessage waits until the script closes the box; an empty queue afterwards shows the box
    // was opened and answered.
    const bool result = e.port.showMessage(m);
    QVERIFY(e.answerer.script.empty());
    QCOMPARE(text, m.text);

    // Expected icon and title for each message kind; a kind missing from the table gets no icon or
    // title check.
    struct Look {
      MessageKind kind;
      QMessageBox::Icon icon;
      const char* title;
    };
    const Look looks[] = {{MessageKind::Warning, QMessageBox::Warning, "Warning"},
                          {MessageKind::Error, QMessageBox::Critical, "Error"},
                          {MessageKind::Information, QMessageBox::Information, "Information"},
                          {MessageKind::Confirmation, QMessageBox::Question, "Confirm"}};
    for (const Look& l : looks)
      if (l.kind == m.kind) {
        QCOMPARE(icon, l.icon);
        QCOMPARE(title, QString::fromLatin1(l.title));
      }
    // Only an Ok box answers true however it is left; for OkCancel and YesNo, closing and Escape
    // count as a refusal just like No.
    switch (m.buttons) {
      case MessageButtons::Ok:
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(result);  // nothing to refuse
        break;
      case MessageButtons::OkCancel:
        QCOMPARE(buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(result, static_cast<Answer>(answer) == Answer::Yes);
        break;
      case MessageButtons::YesNo:
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(result, static_cast<Answer>(answer) == Answer::Yes);
        break;
    }
  }

  // Message 14 asks Yes/No although its text speaks of OK; Yes proceeds.
  void sizeQuestionAsksYesOrNo() {
    Env e;
    QString text;
    // Runs twice, answering Yes and then No; 3000 and 2000 are placed into the message text, and
    // the result follows the button clicked.
    for (bool yes : {true, false}) {
      e.answerer.script.push_back([&, yes](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        text = box->text();
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
      });
      QCOMPARE(e.ws.ShowMessageBox(14, 3000, 2000), yes);
      QCOMPARE(text, QStringLiteral("Resulting image size is: 3000 X 2000! Press OK if you want to proceed!"));
    }
    // A number without a message shows nothing and does not proceed.
    QVERIFY(!e.ws.ShowMessageBox(99));
    // Only the two boxes of message 14 were seen, so number 99 opened none.
    QCOMPARE(e.answerer.seen.size(), 2);
  }

  // escapePressed reports an Escape once and then forgets it; the key went to a plain widget the
  // port was never given, and Enter never counts.
  void escapeKeyIsSeenOnce() {
    Env e;
    QWidget w;
    w.show();
    QVERIFY(!e.port.escapePressed());
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(e.port.escapePressed());
    QVERIFY(!e.port.escapePressed());
    QTest::keyClick(&w, Qt::Key_Enter);
    QVERIFY(!e.port.escapePressed());
  }

  // Opening values come from ws.newImage; after OK the dialog writes width, height and colour
  // index back, and index 3 turns the stored colour into the background 4, 5, 6.
  void newImageOk() {
    Env e;
    e.ws.newImage.width = 123;
    e.ws.newImage.height = 45;
    e.ws.newImage.colorIndex = 2;
    e.ws.background = ColorRecord::fromRgb(4, 5, 6);
    e.answerer.script.push_back([&](QWidget* w) {
      auto* d = qobject_cast<TNewImage*>(w);
      QVERIFY(d);
      QCOMPARE(d->windowTitle(), QStringLiteral("Create new image..."));
      QSpinBox* width = child<QSpinBox>(d, "Width");
      QSpinBox* height = child<QSpinBox>(d, "Height");
      QComboBox* color = child<QComboBox>(d, "Background");
      QCOMPARE(width->value(), 123);
      QCOMPARE(height->value(), 45);
      QCOMPARE(width->minimum(), 2);
      QCOMPARE(width->maximum(), 9999);
      QCOMPARE(height->minimum(), 2);
      QCOMPARE(height->maximum(), 9999);
      QCOMPARE(color->currentIndex(), 2);
      QStringList items;
      for (int i = 0; i < color->count(); ++i) items << color->itemText(i);
      QCOMPARE(items, QStringList({"White", "Black", "Foreground color", "Background color"}));
      // Typed and not yet taken: OK still reads what the box shows.
      auto* typed = width->findChild<QLineEdit*>();
      // Typing straight into the spin box's editor, without pressing Enter, must still reach
      // settings as 640.
      typed->selectAll();
      QTest::keyClicks(typed, QStringLiteral("640"));
      height->setValue(480);
      color->setCurrentIndex(3);
      clickButton(d, QDialogButtonBox::Ok);
    });
    // openDialog returns true here because the script ended with OK.
    QVERIFY(e.port.openDialog(Dialog::NewImage));
    QVERIFY(e.answerer.script.empty());
    QCOMPARE(e.ws.newImage.width, 640);
    QCOMPARE(e.ws.newImage.height, 480);
    QCOMPARE(e.ws.newImage.colorIndex, 3);
    // The stored colour is the workspace background set above, because row 3 is Background color.
    QCOMPARE(e.ws.newImage.color.value, ColorRecord::colorRef(4, 5, 6));
  }

  // The save dialog of user files: caption of the kind, the existing names,
  // the presets, and OK writing the file under the typed name.
  void userSaveDialog() {
    Env e;
    QTemporaryDir dir;
    e.ws.directories.ImageUser = dir.path();
    // An empty old one.QBR in the user folder; after RebuildUserFileLists it is offered in the
    // name list without its extension.
    QFile existing(dir.filePath(QStringLiteral("old one.QBR")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    e.ws.RebuildUserFileLists();
    e.answerer.script.push_back([&](QWidget* w) {
      auto* d = qobject_cast<TUserSave*>(w);
      QVERIFY(d);
      QCOMPARE(d->windowTitle(), QStringLiteral("Save brush configuration..."));
      QComboBox* name = child<QComboBox>(d, "FileName");
      QCOMPARE(name->currentText(), QStringLiteral("MyFile"));
      QCOMPARE(name->count(), 1);
      QCOMPARE(name->itemText(0), QStringLiteral("old one"));
      QCOMPARE(child<QLineEdit>(d, "Description")->text(), QStringLiteral("user description"));
      // The name is typed with spaces around it, and the file created is new brush.QBR, so the
      // name is trimmed before saving.
      name->setEditText(QStringLiteral(" new brush "));
      clickButton(d, QDialogButtonBox::Ok);
    });
    // Code 99 selects the user-file kind whose caption is Save brush configuration and whose files
    // end in .QBR.
    QVERIFY(e.ws.openUserSave(99));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("new brush.QBR"))));
    // The kind now lists both files, the old one and the new one.
    QCOMPARE(e.ws.userFiles().of(*userFileKindByCode(99)).size(), 2);
  }

  // A save that fails puts its status-panel text in a warning box.
  void failedSavesShowAWarningBox() {
    Env e;
    QTemporaryDir dir;
    // acceptNewImage and SettingsClick(1) create a 4 x 4 picture to save.
    e.ws.acceptNewImage(4, 4, 0);
    e.ws.SettingsClick(1);
    e.ws.directories.ImageUser = dir.path();
    e.ws.RebuildUserFileLists();
    struct Box {
      QMessageBox::Icon icon;
      QString title, text;
    };
    std::vector<Box> boxes;
    // Records each warning box and then answers it; it is queued twice below, once per failing
    // save.
    const auto look = [&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      boxes.push_back({box->icon(), box->windowTitle(), box->text()});
      e.answerer.answer(true)(w);
    };
    // A picture into a folder that is gone.
    e.answerer.script.push_back(look);
    // The folder gone is never created, so the write fails and the box carries the system's
    // reason.
    QVERIFY(!e.ws.SaveImageFile(dir.filePath(QStringLiteral("gone/x.png"))));
    // A brush file under a name that is no plain file name.
    e.answerer.script.push_back([&](QWidget* w) {
      child<QComboBox>(w, "FileName")->setEditText(QStringLiteral("a/b"));
      clickButton(w, QDialogButtonBox::Ok);
    });
    e.answerer.script.push_back(look);
    e.ws.openUserSave(99);
    QVERIFY(e.answerer.script.empty());
    // Exactly two boxes appear, one per failure, in the order the saves were made.
    QCOMPARE(boxes.size(), 2u);
    QCOMPARE(boxes[0].text, QStringLiteral("Save error: %1 could not be written: No such file or directory")
                                .arg(dir.filePath(QStringLiteral("gone/x.png"))));
    QCOMPARE(boxes[1].text,
             QStringLiteral("Save error: %1/a/b.QBR could not be written: not a plain file name").arg(dir.path()));
    for (const Box& b : boxes) {
      QCOMPARE(b.icon, QMessageBox::Warning);
      QCOMPARE(b.title, QStringLiteral("Warning"));
    }
    // The status panel keeps the text of the last failure, the same text as its box.
    QCOMPARE(e.ws.status(0), boxes[1].text);
    // Neither failure left a file in the user folder or added a user-file entry.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(e.ws.userFiles().of(*userFileKindByCode(99)).isEmpty());
  }

  // Values outside the spin boxes' ranges are clamped by the boxes, so 1 becomes 2 and 10000
  // becomes 9999; row 1 stores black.
  void newImageSizeLimits() {
    Env e;
    e.answerer.script.push_back([&](QWidget* w) {
      child<QSpinBox>(w, "Width")->setValue(1);
      child<QSpinBox>(w, "Height")->setValue(10000);
      child<QComboBox>(w, "Background")->setCurrentIndex(1);
      clickButton(w, QDialogButtonBox::Ok);
    });
    QVERIFY(e.port.openDialog(Dialog::NewImage));
    QCOMPARE(e.ws.newImage.width, 2);
    QCOMPARE(e.ws.newImage.height, 9999);
    QCOMPARE(e.ws.newImage.color.value, ColorRecord::colorRef(0, 0, 0));
  }

  // Both Cancel and closing the window make openDialog return false and leave all four newImage
  // fields as they were, although the controls had been changed.
  void newImageCancel() {
    Env e;
    const NewImageSettings before = e.ws.newImage;
    e.answerer.script.push_back([&](QWidget* w) {
      child<QSpinBox>(w, "Width")->setValue(50);
      child<QSpinBox>(w, "Height")->setValue(60);
      child<QComboBox>(w, "Background")->setCurrentIndex(1);
      clickButton(w, QDialogButtonBox::Cancel);
    });
    QVERIFY(!e.port.openDialog(Dialog::NewImage));
    e.answerer.script.push_back(ModalAnswerer::closeWindow());
    QVERIFY(!e.port.openDialog(Dialog::NewImage));
    QCOMPARE(e.ws.newImage.width, before.width);
    QCOMPARE(e.ws.newImage.height, before.height);
    QCOMPARE(e.ws.newImage.colorIndex, before.colorIndex);
    QCOMPARE(e.ws.newImage.color.value, before.color.value);
  }

  // Every value set here must appear in its control; the Cancel at the end leaves
  // saveDialogPreview false.
  void preferencesShowTheStoredValues() {
    Env e;
    e.ws.directories.ImageUser = QStringLiteral("/u");
    e.ws.directories.TutorHtml = QStringLiteral("/t");
    e.ws.directories.Tiles = QStringLiteral("/tiles");
    e.ws.directories.Textures = QStringLiteral("/tex");
    e.ws.saveDialogPreview = false;
    e.ws.formatPreferences.GIF_Version = QStringLiteral("GIF87a");
    e.ws.formatPreferences.BMP_Version = 2;
    e.ws.formatPreferences.PCX_Version = 3;
    // Read as MaxBuff 7, MaxStrokes 321 and BufferType 1, going by the controls checked below.
    e.ws.undo = {7, 321, 1};
    e.ws.RUF_Value = 9;
    e.answerer.script.push_back([&](QWidget* w) {
      QCOMPARE(w->windowTitle(), QStringLiteral("General Program Parameters..."));
      auto* pages = child<QTabWidget>(w, "PreferencePages");
      QStringList titles;
      for (int i = 0; i < pages->count(); ++i) titles << pages->tabText(i);
      QCOMPARE(titles, QStringList({"Directories", "File Formats", "Undo Buffers", "Misc."}));
      QCOMPARE(child<QLineEdit>(w, "UserFolder")->text(), QStringLiteral("/u"));
      QCOMPARE(child<QLineEdit>(w, "TutorialFolder")->text(), QStringLiteral("/t"));
      QCOMPARE(child<QLineEdit>(w, "TilesFolder")->text(), QStringLiteral("/tiles"));
      QCOMPARE(child<QLineEdit>(w, "TexturesFolder")->text(), QStringLiteral("/tex"));
      QVERIFY(child<QLineEdit>(w, "TilesFolder")->isReadOnly());
      QVERIFY(child<QLineEdit>(w, "TexturesFolder")->isReadOnly());
      QVERIFY(!child<QLineEdit>(w, "UserFolder")->isReadOnly());
      QStringList labels;
      for (QLabel* l : pages->widget(0)->findChildren<QLabel*>()) labels << l->text();
      QCOMPARE(labels, QStringList({"User defined filters directory:", "HTML tutorial directory:",
                                    "Background canvas tiles:", "Textures directory:"}));
      // Marked each time the dialog opens, whatever was stored.
      QCOMPARE(child<QCheckBox>(w, "SavePreview")->text(), QStringLiteral("SaveAs dialog with preview"));
      QVERIFY(child<QCheckBox>(w, "SavePreview")->isChecked());
      auto items = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
      };
      QCOMPARE(items(child<QComboBox>(w, "GifVersion")), QStringList({"GIF89a", "GIF87a"}));
      QCOMPARE(items(child<QComboBox>(w, "BmpVersion")),
               QStringList({"Win OLD", "Win NEW", "OS/2 v.1.x", "OS/2 v.2.x"}));
      QCOMPARE(items(child<QComboBox>(w, "PcxVersion")),
               QStringList({"Ver 1.", "Ver 2.", "Ver 3.", "Ver 4.", "Ver 5."}));
      // Indices follow the stored values: GIF87a is the second entry, BMP version 2 sits at index
      // 2, and PCX version 3 at index 2, one below the version.
      QCOMPARE(child<QComboBox>(w, "GifVersion")->currentIndex(), 1);
      QCOMPARE(child<QComboBox>(w, "BmpVersion")->currentIndex(), 2);
      QCOMPARE(child<QComboBox>(w, "PcxVersion")->currentIndex(), 2);
      QCOMPARE(child<QSpinBox>(w, "MaxBuff")->value(), 7);
      QCOMPARE(child<QSpinBox>(w, "MaxBuff")->minimum(), 1);
      QCOMPARE(child<QSpinBox>(w, "MaxBuff")->maximum(), 10);
      QCOMPARE(child<QSpinBox>(w, "MaxStrokes")->value(), 321);
      QCOMPARE(child<QSpinBox>(w, "MaxStrokes")->minimum(), 1);
      QCOMPARE(child<QSpinBox>(w, "MaxStrokes")->maximum(), 999);
      QVERIFY(child<QRadioButton>(w, "BufferType1")->isChecked());
      QCOMPARE(child<QRadioButton>(w, "BufferType0")->text(),
               QStringLiteral("Use uncomressed bitmap for saving undo data"));
      QCOMPARE(child<QSpinBox>(w, "RufValue")->value(), 9);
      QCOMPARE(child<QSpinBox>(w, "RufValue")->minimum(), 1);
      QCOMPARE(child<QSpinBox>(w, "RufValue")->maximum(), 10);
      QCOMPARE(child<QLabel>(w, "RufNote")->text(),
               QStringLiteral("NOTE: Changes to RUF list will take effect after Quirinova 24 is restarted!"));
      clickButton(w, QDialogButtonBox::Cancel);
    });
    QVERIFY(!e.port.openDialog(Dialog::Preferences));
    QVERIFY(e.answerer.script.empty());
    QVERIFY(!e.ws.saveDialogPreview);
  }

  // Changes every control of the dialog; the tiles folder through its chooser.
  static void changeEverything(QWidget* w, QStringList& chooserStarts) {
    auto* form = qobject_cast<TPreferencesForm*>(w);
    QVERIFY(form);
    // Replaces the form's folder chooser: the first call returns /chosen/tiles and every later
    // call returns an empty string, which leaves that folder unchanged; each start folder is
    // recorded.
    form->chooseFolder = [&chooserStarts](QWidget*, const QString& start) {
      chooserStarts << start;
      return chooserStarts.size() == 1 ? QStringLiteral("/chosen/tiles") : QString();
    };
    // Tiles is clicked first, so it gets the chosen folder and Textures gets the empty answer.
    child<QToolButton>(w, "TilesFolderButton")->click();
    child<QToolButton>(w, "TexturesFolderButton")->click();  // chooser cancelled
    child<QLineEdit>(w, "UserFolder")->setText(QStringLiteral("/typed/user"));
    child<QLineEdit>(w, "TutorialFolder")->setText(QStringLiteral("/typed/tutor"));
    child<QCheckBox>(w, "SavePreview")->setChecked(false);
    child<QComboBox>(w, "GifVersion")->setCurrentIndex(1);
    child<QComboBox>(w, "BmpVersion")->setCurrentIndex(3);
    child<QComboBox>(w, "PcxVersion")->setCurrentIndex(0);
    child<QSpinBox>(w, "MaxBuff")->setValue(9);
    child<QSpinBox>(w, "MaxStrokes")->setValue(250);
    child<QRadioButton>(w, "BufferType2")->setChecked(true);
    child<QSpinBox>(w, "RufValue")->setValue(7);
  }

  void preferencesOkStores() {
    Env e;
    // Seven folders in field order; the checks below name all but the second one.
    e.ws.directories = {QStringLiteral("/open"), QStringLiteral("/save"), QStringLiteral("/u"),
                        QStringLiteral("/t"), QStringLiteral("/tiles"), QStringLiteral("/tex"),
                        QStringLiteral("/browse")};
    QStringList starts;
    e.answerer.script.push_back([&](QWidget* w) {
      changeEverything(w, starts);
      // The chosen folder is stored before OK.
      QCOMPARE(e.ws.directories.Tiles, QStringLiteral("/chosen/tiles"));
      QCOMPARE(child<QLineEdit>(w, "TilesFolder")->text(), QStringLiteral("/chosen/tiles"));
      QCOMPARE(child<QLineEdit>(w, "TexturesFolder")->text(), QStringLiteral("/tex"));
      clickButton(w, QDialogButtonBox::Ok);
    });
    QVERIFY(e.port.openDialog(Dialog::Preferences));
    // Each chooser opens at that folder's current value.
    QCOMPARE(starts, QStringList({"/tiles", "/tex"}));
    const Directories& d = e.ws.directories;
    QCOMPARE(d.ImageUser, QStringLiteral("/typed/user"));
    QCOMPARE(d.TutorHtml, QStringLiteral("/typed/tutor"));
    QCOMPARE(d.Tiles, QStringLiteral("/chosen/tiles"));
    QCOMPARE(d.Textures, QStringLiteral("/tex"));
    // Folders without a control on the dialog keep their values.
    QCOMPARE(d.ImageOpen, QStringLiteral("/open"));
    QCOMPARE(d.Browse, QStringLiteral("/browse"));
    QVERIFY(!e.ws.saveDialogPreview);
    // Combo indices are turned back into values: GIF index 1 is GIF87a, BMP index 3 is 3, and PCX
    // index 0 is version 1.
    QCOMPARE(e.ws.formatPreferences.GIF_Version, QStringLiteral("GIF87a"));
    QCOMPARE(e.ws.formatPreferences.BMP_Version, 3);
    QCOMPARE(e.ws.formatPreferences.PCX_Version, 1);
    QCOMPARE(e.ws.undo.MaxBuff, 9);
    QCOMPARE(e.ws.undo.MaxStrokes, 250);
    QCOMPARE(e.ws.undo.BufferType, 2);
    QCOMPARE(e.ws.RUF_Value, 7);
  }

  // Runs once with Cancel and once with the window's close button; in both, the folder picked
  // through the chooser stays stored while every typed or selected value is dropped.
  void preferencesCancelKeepsAllButChosenFolders() {
    Env e;
    e.ws.directories.ImageUser = QStringLiteral("/u");
    e.ws.directories.TutorHtml = QStringLiteral("/t");
    e.ws.directories.Textures = QStringLiteral("/tex");
    const FormatParams formats = e.ws.formatPreferences;
    const UndoSettings undo = e.ws.undo;
    const int ruf = e.ws.RUF_Value;
    e.ws.saveDialogPreview = true;
    QStringList starts;
    for (bool closeButton : {false, true}) {
      // starts is cleared each round because the chooser answers a folder only when the list holds
      // exactly one entry; Tiles is reset too, so the second round proves the choice again.
      starts.clear();
      e.ws.directories.Tiles = QStringLiteral("/tiles");
      e.answerer.script.push_back([&](QWidget* w) {
        changeEverything(w, starts);
        if (closeButton)
          w->close();
        else
          clickButton(w, QDialogButtonBox::Cancel);
      });
      QVERIFY(!e.port.openDialog(Dialog::Preferences));
      QCOMPARE(e.ws.directories.Tiles, QStringLiteral("/chosen/tiles"));
      QCOMPARE(e.ws.directories.Textures, QStringLiteral("/tex"));
      QCOMPARE(e.ws.directories.ImageUser, QStringLiteral("/u"));
      QCOMPARE(e.ws.directories.TutorHtml, QStringLiteral("/t"));
      QVERIFY(e.ws.saveDialogPreview);
      QVERIFY(e.ws.formatPreferences == formats);
      QCOMPARE(e.ws.undo.MaxBuff, undo.MaxBuff);
      QCOMPARE(e.ws.undo.MaxStrokes, undo.MaxStrokes);
      QCOMPARE(e.ws.undo.BufferType, undo.BufferType);
      QCOMPARE(e.ws.RUF_Value, ruf);
    }
  }

  void preferenceValuesAreKeptInRange() {
    Env e;
    // Calls acceptPreferences directly, bypassing the dialog's controls, with every value out of
    // range.
    PreferenceValues v;
    v.userFolder = QStringLiteral("/x");
    v.gifVersion = QStringLiteral("GIF90z");
    v.bmpVersion = 9;
    v.pcxVersion = 0;
    v.maxBuff = 0;
    v.maxStrokes = 5000;
    v.bufferType = -3;
    v.rufValue = 11;
    e.ws.acceptPreferences(v);
    // Unknown GIF text falls back to GIF89a, and the numbers are clamped: BMP 9 to 3, PCX 0 to 1,
    // MaxBuff 0 to 1, MaxStrokes 5000 to 999, BufferType -3 to 0 and RUF 11 to 10; the folder is
    // taken as given.
    QCOMPARE(e.ws.formatPreferences.GIF_Version, QStringLiteral("GIF89a"));
    QCOMPARE(e.ws.formatPreferences.BMP_Version, 3);
    QCOMPARE(e.ws.formatPreferences.PCX_Version, 1);
    QCOMPARE(e.ws.undo.MaxBuff, 1);
    QCOMPARE(e.ws.undo.MaxStrokes, 999);
    QCOMPARE(e.ws.undo.BufferType, 0);
    QCOMPARE(e.ws.RUF_Value, 10);
    QCOMPARE(e.ws.directories.ImageUser, QStringLiteral("/x"));
  }

  // The picture save dialog: the save filters in order, "bmp" as default
  // extension, the filter of the proposed name selected, the preview as the
  // preferences say, and the chosen filter's BMP version.
  void savePictureDialog() {
    Env e;
    // Creates a 20 x 10 picture to be saved.
    e.ws.acceptNewImage(20, 10, 0);
    e.ws.SettingsClick(1);
    QTemporaryDir dir;
    for (bool preview : {true, false}) {
      e.ws.saveDialogPreview = preview;
      // Built once per preview setting, each time with the proposed name cat.png.
      TSavePicture d(e.ws, nullptr, dir.path(), QStringLiteral("cat.png"));
      QCOMPARE(d.nameFilters().size(), 12);
      QCOMPARE(d.nameFilters().first(), QStringLiteral("JPEG Bitmap (JPG) (*.jpg)"));
      QCOMPARE(d.nameFilters().at(6), QStringLiteral("OS/2 Bitmap (BMP) (*.bmp)"));
      QCOMPARE(d.defaultSuffix(), QStringLiteral("bmp"));
      QVERIFY(!d.testOption(QFileDialog::DontConfirmOverwrite));
      // The proposed name's .png selects the PNG filter, although the default suffix stays bmp.
      QCOMPARE(d.selectedNameFilter(), QStringLiteral("Portable Network Graphics (PNG) (*.png)"));
      // The Preview label exists only when saveDialogPreview is true.
      QCOMPARE(d.findChild<QLabel*>(QStringLiteral("Preview")) != nullptr, preview);
      QVERIFY(d.findChild<QPushButton*>(QStringLiteral("Options")));
    }
    TSavePicture d(e.ws, nullptr, dir.path(), QStringLiteral("x.bmp"));
    d.selectNameFilter(QStringLiteral("OS/2 Bitmap (BMP) (*.bmp)"));
    d.selectFile(dir.filePath(QStringLiteral("x.bmp")));
    // choice() reads the BMP version from the selected filter: 3 for the OS/2 filter and -1 for
    // the Windows one.
    QCOMPARE(d.choice().bmpVersion, 3);
    d.selectNameFilter(QStringLiteral("Windows Bitmap (BMP) (*.bmp)"));
    QCOMPARE(d.choice().bmpVersion, -1);
  }

  // The options of each format show the workspace's values; OK stores them,
  // Cancel keeps them.
  void formatOptionsStoreOnOk() {
    Env e;
    e.ws.formatParams.JPEG_Quality = 75;
    e.ws.formatParams.JPEG_ColorSpace = 2;
    {
      TFormatOptions d(e.ws, PictureFormat::Jpeg);
      QCOMPARE(child<QSpinBox>(&d, "Quality")->value(), 75);
      // ColorSpace 2 shows as RGB.
      QCOMPARE(child<QComboBox>(&d, "ColorSpace")->currentText(), QStringLiteral("RGB"));
      child<QComboBox>(&d, "ColorSpace")->setCurrentIndex(1);
      child<QSpinBox>(&d, "Quality")->setValue(90);
      child<QCheckBox>(&d, "Progressive")->setChecked(true);
      clickButton(&d, QDialogButtonBox::Cancel);
    }
    // Cancel left ColorSpace at 2, although three controls had changed.
    QCOMPARE(e.ws.formatParams.JPEG_ColorSpace, 2);
    {
      TFormatOptions d(e.ws, PictureFormat::Jpeg);
      child<QComboBox>(&d, "ColorSpace")->setCurrentIndex(1);
      child<QSpinBox>(&d, "Quality")->setValue(90);
      child<QCheckBox>(&d, "Progressive")->setChecked(true);
      clickButton(&d, QDialogButtonBox::Ok);
    }
    QCOMPARE(e.ws.formatParams.JPEG_ColorSpace, 1);
    QCOMPARE(e.ws.formatParams.JPEG_Quality, 90);
    QVERIFY(e.ws.formatParams.JPEG_Progressive);
    {
      TFormatOptions d(e.ws, PictureFormat::Tiff);
      // TIFF offers 9 compressions and stores the chosen index, 4.
      QCOMPARE(child<QComboBox>(&d, "Compression")->count(), 9);
      child<QComboBox>(&d, "Compression")->setCurrentIndex(4);
      clickButton(&d, QDialogButtonBox::Ok);
    }
    QCOMPARE(e.ws.formatParams.TIFF_Compression, 4);
    {
      TFormatOptions d(e.ws, PictureFormat::Gif);
      child<QComboBox>(&d, "Version")->setCurrentIndex(1);
      child<QCheckBox>(&d, "Interlaced")->setChecked(true);
      clickButton(&d, QDialogButtonBox::Ok);
    }
    // GIF stores the version text for the index, so index 1 is GIF87a.
    QCOMPARE(e.ws.formatParams.GIF_Version, QStringLiteral("GIF87a"));
    QVERIFY(e.ws.formatParams.GIF_Interlaced);
    {
      TFormatOptions d(e.ws, PictureFormat::Bmp);
      child<QComboBox>(&d, "Version")->setCurrentIndex(2);
      child<QCheckBox>(&d, "RunLength")->setChecked(true);
      clickButton(&d, QDialogButtonBox::Ok);
    }
    QCOMPARE(e.ws.formatParams.BMP_Version, 2);
    // Checking RunLength stores 1 in BMP_Compression.
    QCOMPARE(e.ws.formatParams.BMP_Compression, 1);
  }

  // The About box must have a label with a pixmap and four text labels in this order, and none of
  // the texts may hold an @ or http.
  void aboutBox() {
    Env e;
    QStringList texts;
    bool icon = false;
    e.answerer.script.push_back([&](QWidget* w) {
      QCOMPARE(w->windowTitle(), QStringLiteral("About"));
      for (QLabel* l : w->findChildren<QLabel*>()) {
        if (!l->pixmap().isNull()) icon = true;
        if (!l->text().isEmpty()) texts << l->text();
      }
      clickButton(w, QDialogButtonBox::Ok);
    });
    QVERIFY(e.port.openDialog(Dialog::About));
    QVERIFY(icon);
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts.at(0), QStringLiteral("Quirinova 24"));
    QCOMPARE(texts.at(1), QStringLiteral("Version:  0.99"));
    QVERIFY(texts.at(2).startsWith(QStringLiteral("Home: ")));
    QVERIFY(texts.at(3).startsWith(QStringLiteral("E-mail:")));
    for (const QString& t : texts) {
      QVERIFY2(!t.contains(QLatin1Char('@')) && !t.contains(QStringLiteral("http")), qPrintable(t));
    }
  }

  void tutorialBoxOpensTheLocalCopy() {
    Env e;
    // A folder name with a space checks that the page path survives the conversion to a URL and
    // back.
    e.ws.directories.TutorHtml = QStringLiteral("/opt/q24 data/htmtutor");
    const QString page = QStringLiteral("/opt/q24 data/htmtutor/index.htm");
    UrlCatcher catcher;
    // UrlCatcher takes every file URL that QDesktopServices is asked to open, so activating the
    // local link records the URL and opens nothing; the handler is removed once the dialog is
    // done.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QStringList rows;
    e.answerer.script.push_back([&](QWidget* w) {
      QCOMPARE(w->windowTitle(), QStringLiteral("HTML Tutorial"));
      auto* box = qobject_cast<TTutorBox*>(w);
      QVERIFY(box);
      for (QLabel* l : w->findChildren<QLabel*>()) rows << l->text();
      QCOMPARE(box->localPage(), page);
      QCOMPARE(box->localTarget(), QStringLiteral("file://") + page);
      // Emitting linkActivated acts as a click on the local link; what gets opened is the box's
      // local page, not the emitted text.
      emit box->localLink()->linkActivated(QStringLiteral("local"));
      clickButton(w, QDialogButtonBox::Ok);
    });
    QVERIFY(e.port.openDialog(Dialog::Tutorial));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Six labels: the headers sit at rows 0, 2 and 4, and row 5 holds the local page.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(0), QStringLiteral("Download tutorial:"));
    QCOMPARE(rows.at(2), QStringLiteral("On-line tutorial:"));
    QCOMPARE(rows.at(4), QStringLiteral("Tutorial on local disk:"));
    QVERIFY(rows.at(5).contains(page));
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.at(0).toLocalFile(), page);
  }

  // When the desktop cannot open a local page, the program's own help
  // window shows it, with back, forward and home.
  void helpFallsBackToItsOwnWindow() {
    Env e;
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("index.html"));
    const QString next = dir.filePath(QStringLiteral("next.html"));
    // Two pages are written: index.html, titled Help and linking to next.html, and next.html.
    for (const auto& [path, body] :
         {std::pair{home, QStringLiteral("<title>Help</title><a href='next.html'>on</a>")},
          std::pair{next, QStringLiteral("<title>Next</title>second page")}}) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(body.toUtf8());
    }
    int asked = 0;
    // The desktop opener always fails and counts its calls, which forces the fallback window.
    e.port.setDesktopOpener([&asked](const QUrl&) {
      ++asked;
      return false;
    });
    // A page that does not exist is reported, not shown.
    QVERIFY(!e.port.openUrl(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.html"))).toString()));
    QVERIFY(!e.port.helpWindow());
    QVERIFY(e.port.openUrl(QUrl::fromLocalFile(home).toString()));
    // The opener was asked twice over the two calls, so the missing page reached it too.
    QCOMPARE(asked, 2);
    QWidget* help = e.port.helpWindow();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    auto* browser = child<QTextBrowser>(help, "HelpBrowser");
    QVERIFY(browser);
    QCOMPARE(browser->source().toLocalFile(), home);
    QCOMPARE(help->windowTitle(), QStringLiteral("Help"));
    auto* back = child<QPushButton>(help, "HelpBack");
    // Back is disabled on the first page and becomes enabled once the browser moves to next.html;
    // back, forward and home then walk the history.
    QVERIFY(!back->isEnabled());
    browser->setSource(QUrl::fromLocalFile(next));
    QVERIFY(back->isEnabled());
    back->click();
    QCOMPARE(browser->source().toLocalFile(), home);
    child<QPushButton>(help, "HelpForward")->click();
    QCOMPARE(browser->source().toLocalFile(), next);
    child<QPushButton>(help, "HelpHome")->click();
    QCOMPARE(browser->source().toLocalFile(), home);
    // A second page reuses the window.
    QVERIFY(e.port.openUrl(QUrl::fromLocalFile(next).toString()));
    // The same window is reused and now shows next.html.
    QCOMPARE(e.port.helpWindow(), help);
    QCOMPARE(browser->source().toLocalFile(), next);
    // The help window is closed so it does not outlive the test.
    help->close();
  }

  // "Edit Text": loaded with the last values, the angle's track and edit
  // mirrored, "OK" stores them, "Cancel" keeps the old ones.
  void textDialog() {
    Env e;
    e.ws.textFont.name = QStringLiteral("DejaVu Sans");
    e.ws.textFont.size = 14;
    e.ws.textFont.bold = true;
    e.ws.textSettings.text = QStringLiteral("before");
    e.answerer.script.push_back([](QWidget* w) {
      QCOMPARE(w->windowTitle(), QStringLiteral("Edit Text"));
      QCOMPARE(child<QLineEdit>(w, "TextEdit")->text(), QStringLiteral("before"));
      // The font label shows name, bold and size taken from ws.textFont.
      QCOMPARE(child<QLabel>(w, "LabFont")->text(), QStringLiteral("Font:  DejaVu Sans - bold  - 14"));
      child<QLineEdit>(w, "TextEdit")->setText(QStringLiteral("after"));
      child<QRadioButton>(w, "TextSuperSampling")->setChecked(true);
      child<QSpinBox>(w, "PPsuperEdit")->setValue(4);
      child<QCheckBox>(w, "TextRotate")->setChecked(true);
      // Moving the angle track to -45 sets the angle edit to -45.
      child<QSlider>(w, "PPRoto_track")->setValue(-45);
      QCOMPARE(child<QSpinBox>(w, "PPRotoEdit")->value(), -45);
      clickButton(w, QDialogButtonBox::Ok);
    });
    QVERIFY(e.port.openDialog(Dialog::Text));
    const TextSettings& t = e.ws.textSettings;
    // OK stored the text, super-sampling with factor 4, rotation and the angle.
    QCOMPARE(t.text, QStringLiteral("after"));
    QVERIFY(t.superSampling);
    QCOMPARE(t.superFactor, 4);
    QVERIFY(t.rotate);
    QCOMPARE(t.angle, -45);
    e.answerer.script.push_back([](QWidget* w) {
      child<QLineEdit>(w, "TextEdit")->setText(QStringLiteral("dropped"));
      clickButton(w, QDialogButtonBox::Cancel);
    });
    // Cancel returns false, and the text stays after.
    QVERIFY(!e.port.openDialog(Dialog::Text));
    QCOMPARE(t.text, QStringLiteral("after"));
  }

  // placeAt takes the cursor and the view rectangle: high in the view the form's top-left is the
  // cursor, and low in the view the form is moved up so its frame ends at the cursor's y, 450
  // minus the frame height.
  void textDialogOpensAboveTheCursorLowInTheView() {
    Env e;
    TTextForm form(e.ws);
    form.placeAt(QPoint(100, 150), QRect(0, 100, 400, 400));
    QCOMPARE(form.pos(), QPoint(100, 150));
    form.placeAt(QPoint(100, 450), QRect(0, 100, 400, 400));
    QCOMPARE(form.pos().y(), 450 - form.frameGeometry().height());
  }

  // "Apply action using another image...": the other pictures, both sizes,
  // the preview, the super-sampling rule, and Apply placing the chosen
  // picture, resized, into the current Backup after an undo snapshot.
  void twoImageDialogApplies() {
    Env e;
    // Each call creates a picture of the given size and colour index through SettingsClick(1) and
    // returns its index, which becomes current.
    auto newPicture = [&](int w, int h, int colorIndex) {
      e.ws.newImage.width = w;
      e.ws.newImage.height = h;
      e.ws.newImage.colorIndex = colorIndex;
      e.ws.SettingsClick(1);
      return e.ws.CurrentIndex();
    };
    e.ws.background = ColorRecord::fromRgb(4, 5, 6);
    // A 6 x 4 picture in the background colour (index 3), then a 3 x 3 white one that stays
    // current.
    newPicture(6, 4, 3);
    const int current = newPicture(3, 3, 0);
    QCOMPARE(e.ws.DocumentCount(), 2);
    e.ws.TwoImageTransparency = 20;
    e.answerer.script.push_back([&](QWidget* w) {
      auto* d = qobject_cast<TApp2Form*>(w);
      QVERIFY(d);
      QCOMPARE(d->windowTitle(), QStringLiteral("Apply action using another image..."));
      auto* list = child<QListWidget>(d, "App2_LB1");
      QCOMPARE(list->count(), 1);
      // The list holds only the other picture, not the current one.
      QCOMPARE(list->item(0)->text(), QStringLiteral("Untitled1.bmp"));
      QCOMPARE(list->currentRow(), 0);
      QCOMPARE(child<QLabel>(d, "App2Orig")->text(), QStringLiteral("3 x 3"));
      QCOMPARE(child<QLabel>(d, "App2Sel")->text(), QStringLiteral("6 x 4"));
      QCOMPARE(child<QLabel>(d, "App2Msg")->text(),
               QStringLiteral("Images do not have equal sizes, automatic size adjustement will be "
                              "performed!"));
      QVERIFY(child<QGroupBox>(d, "Interpolation")->isEnabled());
      // Larger in both directions: super-sampling stays, and is the choice.
      auto* super = child<QRadioButton>(d, "Interpolation3");
      QVERIFY(super->isEnabled());
      QVERIFY(super->isChecked());
      QCOMPARE(child<QSlider>(d, "TrackTrans")->value(), 20);
      QCOMPARE(child<QLabel>(d, "LabTrans")->text(), QStringLiteral("20"));
      // 6 x 4 fills 138 x 92 of the square; the rest is the button face.
      const QImage preview = d->preview();
      // 6 x 4 scaled to the 138-wide square gives 138 x 92, so (137, 91) is the last filled pixel
      // and row 100 lies below the picture.
      QCOMPARE(preview.size(), QSize(138, 138));
      QCOMPARE(preview.pixelColor(70, 45), QColor(4, 5, 6));
      QCOMPARE(preview.pixelColor(137, 91), QColor(4, 5, 6));
      QCOMPARE(preview.pixelColor(70, 100), d->palette().color(QPalette::Button));
      child<QRadioButton>(d, "Interpolation0")->click();
      child<QSlider>(d, "TrackTrans")->setValue(45);
      QCOMPARE(child<QLabel>(d, "LabTrans")->text(), QStringLiteral("45"));
      QCOMPARE(d->choice().interpolation(), 0);
      // The first button of the box applies.
      d->findChild<QDialogButtonBox*>()->buttons().at(0)->click();
    });
    QVERIFY(e.port.openDialog(Dialog::TwoImage));
    QVERIFY(e.answerer.script.empty());
    // The transparency set on the track is stored, and exactly one undo snapshot was taken.
    QCOMPARE(e.ws.TwoImageTransparency, 45);
    QCOMPARE(e.ws.undoRing(current).count(), 1);
    const ImageDocument& d = e.ws.document(current);
    // Every pixel of the current Backup now holds the other picture's colour, resized to 3 x 3.
    for (int y = 0; y < 3; ++y) {
      const uint8_t* backup = d.BackupBitmap.pictureRow(y);
      const uint8_t* image = d.ImageBitmap.pictureRow(y);
      for (int x = 0; x < 3; ++x) {
        QCOMPARE(int(backup[3 * x]), 6);  // blue, green, red of (4, 5, 6)
        QCOMPARE(int(backup[3 * x + 2]), 4);
        QCOMPARE(int(image[3 * x]), 255);  // the picture itself stays white
      }
    }
  }

  // Equal sizes disable the interpolation; a smaller picture disables
  // super-sampling; Cancel and an empty list change nothing.
  void twoImageDialogStates() {
    Env e;
    auto newPicture = [&](int w, int h) {
      e.ws.newImage.width = w;
      e.ws.newImage.height = h;
      e.ws.SettingsClick(1);
      return e.ws.CurrentIndex();
    };
    // With a single picture the list is empty, the message blank and the apply button disabled.
    const int only = newPicture(5, 5);
    e.answerer.script.push_back([&](QWidget* w) {
      QCOMPARE(child<QListWidget>(w, "App2_LB1")->count(), 0);
      QCOMPARE(child<QLabel>(w, "App2Msg")->text(), QString());
      QVERIFY(!w->findChild<QDialogButtonBox*>()->buttons().at(0)->isEnabled());
      // Accepted all the same (Enter), it closes as cancelled.
      static_cast<QDialog*>(w)->accept();
    });
    // accept with nothing to choose returns false and takes no undo snapshot.
    QVERIFY(!e.port.openDialog(Dialog::TwoImage));
    QCOMPARE(e.ws.undoRing(only).count(), 0);

    newPicture(5, 5);
    newPicture(4, 9);
    // pageSelected makes the first 5 x 5 picture current again, so the list shows the other two.
    e.ws.pageSelected(only);
    e.answerer.script.push_back([&](QWidget* w) {
      auto* list = child<QListWidget>(w, "App2_LB1");
      QCOMPARE(list->count(), 2);
      // The first row, 5 x 5, matches in size, so interpolation is disabled; the second, 4 x 9, is
      // narrower though taller, so interpolation is enabled, super-sampling is not, and
      // Interpolation2 is checked.
      QCOMPARE(child<QLabel>(w, "App2Msg")->text(), QStringLiteral("Images have equale sizes."));
      QVERIFY(!child<QGroupBox>(w, "Interpolation")->isEnabled());
      list->setCurrentRow(1);
      QCOMPARE(child<QLabel>(w, "App2Sel")->text(), QStringLiteral("4 x 9"));
      QVERIFY(child<QGroupBox>(w, "Interpolation")->isEnabled());
      QVERIFY(!child<QRadioButton>(w, "Interpolation3")->isEnabled());
      QVERIFY(child<QRadioButton>(w, "Interpolation2")->isChecked());
      QAbstractButton* cancel = w->findChild<QDialogButtonBox*>()->buttons().at(1);
      QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
      // The second button is Cancel; openDialog then returns false and no snapshot is taken.
      cancel->click();
    });
    QVERIFY(!e.port.openDialog(Dialog::TwoImage));
    QVERIFY(e.answerer.script.empty());
    QCOMPARE(e.ws.undoRing(only).count(), 0);
  }

  // Each source is listed as name - id, or as the id alone when the name is empty; the last
  // argument preselects a row.
  void scanSourceChooser() {
    Env e;
    const std::vector<ScanSource> sources = {
        {QStringLiteral("test:0"), QStringLiteral("Noname tester")},
        {QStringLiteral("test:1"), QString()}};
    e.answerer.script.push_back([&](QWidget* w) {
      QCOMPARE(w->windowTitle(), QStringLiteral("Select Source"));
      auto* list = child<QListWidget>(w, "Sources");
      QCOMPARE(list->count(), 2);
      QCOMPARE(list->item(0)->text(), QStringLiteral("Noname tester - test:0"));
      QCOMPARE(list->item(1)->text(), QStringLiteral("test:1"));
      QCOMPARE(list->currentRow(), 1);
      list->setCurrentRow(0);
      static_cast<QDialog*>(w)->accept();
    });
    // accept returns the selected row, 0, and reject returns -1.
    QCOMPARE(e.port.chooseScanSource(sources, 1), 0);
    e.answerer.script.push_back([&](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QCOMPARE(e.port.chooseScanSource(sources, 0), -1);
    e.answerer.script.push_back([&](QWidget* w) {
      QVERIFY(!w->findChild<QDialogButtonBox*>()->buttons().at(0)->isEnabled());
      static_cast<QDialog*>(w)->reject();
    });
    // An empty list disables OK and gives -1.
    QCOMPARE(e.port.chooseScanSource({}, 0), -1);
  }
};

// Supplies main for this test object; the moc include is needed for the Q_OBJECT class declared
// here.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
