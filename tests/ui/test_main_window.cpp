/*
 * Builds the real shell, a QtPort, a Workspace and the TSDIAppForm main window wired together, and
 * drives it through menus, tool buttons, shortcuts, the action list, the colour block, the
 * progress bar and the status bar. After each step it checks that what the window shows matches
 * the workspace's state. Modal windows are handled by a ModalAnswerer: it collects each window's
 * title in seen, and the window is answered by a queued script step or by the default yes/no
 * answer. everyCommandInEveryState fires every enabled command with zero, one and two pictures and
 * both answers, then checks the titles and document counts against expectedModals and
 * expectedCount. Two tests start the built program as a child process to check how it ends.
 */
#include <QAbstractButton>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <signal.h>

#include <memory>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/qt_port.h"
#include "app/tool_panel.h"
#include "document/paint_book.h"
#include "files/sane_test_config.h"
#include "files/settings_store.h"
#include "modal_answerer.h"

using namespace q24;
using q24::testing::ModalAnswerer;

namespace {

// The real shell: port, workspace and main window wired as the program does.
struct Shell {
  // The members must be built in this order: ws needs port, and window needs ws. attach then
  // connects the port to both once they exist.
  QtPort port;
  Workspace ws{port};
  TSDIAppForm window{ws};
  Shell() { port.attach(&ws, &window); }

  template <typename T = QWidget>
  T* child(const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
  }
  QWidget* paintPanel() { return child("PanelPaint"); }
  QWidget* toolPanel() { return child("PanelTool"); }
  QListWidget* actionList() { return child<QListWidget>("Actions_LB1"); }
  QPushButton* actionButton() { return child<QPushButton>("action_btn"); }
  QStackedWidget* actionBook() { return child<QStackedWidget>("ActionBook"); }

  // The buttons of the tool panel that run commands, with their ids.
  std::vector<std::pair<QAbstractButton*, int>> commandButtons() {
    std::vector<std::pair<QAbstractButton*, int>> out;
    const auto tools = child("PanelTU")->findChildren<QToolButton*>();
    int i = 0;
    for (const ToolButton& b : toolButtons()) out.emplace_back(tools.at(i++), b.id);
    for (auto [name, id] : {std::pair{"GradientSF", 201}, {"AppImage", 15}, {"AppConture", 16},
                            {"AppMask", 17}})
      out.emplace_back(child<QAbstractButton>(name), id);
    return out;
  }
};

// Makes the document table hold exactly `n` new pictures.
void makePictures(Shell& s, ModalAnswerer& answerer, int n) {
  s.ws.CloseAllDocuments();
  const bool saved = answerer.defaultAnswer;
  answerer.defaultAnswer = true;
  for (int i = 0; i < n; ++i) s.ws.SettingsClick(1);
  answerer.defaultAnswer = saved;
  answerer.seen.clear();
}

// Whether the process has a handler for the signal.
bool catchesSignal(qint64 pid, int signal) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
  return false;
}

// Delivers posted events, then processes pending ones, so deferred layout and queued work from the
// last step are done before a check.
void settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// The modal windows a command opens, for `n` open pictures.
QStringList expectedModals(int id, int n) {
  auto ifImage = [n](const char* s) { return n > 0 ? QStringList{QString::fromLatin1(s)} : QStringList{}; };
  switch (id) {
    case 1: return {QStringLiteral("Create new image...")};
    case 2: return {QStringLiteral("Open")};
    // New pictures are untitled: Save asks for a name as Save As does.
    case 3: case 4: return {QString::fromLatin1(n > 0 ? "Save As" : "message 8")};
    case 7: return {QStringLiteral("General Program Parameters...")};
    case 21: return {QStringLiteral("Brush styles & numeric parameters")};
    case 22: return {QStringLiteral("Color restrictions ...")};
    case 23: return {QStringLiteral("Transparency & channels of interest")};
    case 26: return {QStringLiteral("Shadow settings...")};
    case 41: return {QStringLiteral("About")};
    case 42: return {QStringLiteral("HTML Tutorial")};
    case 28: return {QStringLiteral("message 5")};
    // The user's tile and texture folders hold the starter set: no message 0.
    case 29: return {QStringLiteral("Background Tiles...")};
    case 202: return {QStringLiteral("Textures...")};
    case 201: return {QStringLiteral("Palette Settings...")};
    case CmdExit: return {QStringLiteral("message 1")};
    case 5: return ifImage("message 2");
    case 8: return ifImage("message 4");
    case 96: return ifImage("message 29");
    case 97: return ifImage("message 31");
    case 10: return {QStringLiteral("Select Source")};
    case 121: return {QStringLiteral("message 12")};
    case 104: case 1051: case 1052: case 1053:
      return ifImage("Apply action using another image...");
    case 24: return {QStringLiteral("Contour Setup ...")};
    case 62: return {QStringLiteral("Edge Detectors")};
    case 102: return ifImage("Auto mask image");
    case 71: return ifImage("Decrease colors number");
    case 72: return ifImage("Reduce Color Bits");
    case 75: return ifImage("Resize image...");
    case 76: return ifImage("Rotate image...");
    case 77: return ifImage("Canvas actions...");
    case 78: return ifImage("Image tilling");
    case 701: return ifImage("Convert to GrayScale");
    case 38: return ifImage("Zooming...");
    default: return {};
  }
}

// The document count after a command, from `n` pictures.
// `clipboard`: whether the clipboard held a picture before the command.
int expectedCount(int id, int n, bool yes, bool clipboard) {
  // Scanning asks nothing: the test backend gives a picture either way.
  if (id == 9) return n + 1;
  if (id == 103) return n > 0 ? n + 1 : n;
  if (!yes) return n;
  switch (id) {
    case 1: case 2: return n + 1;
    case 121: return clipboard ? n + 1 : n;
    case 97: return n > 0 ? n + 1 : n;
    case 8: return n > 0 ? n - 1 : n;
    case 96: case CmdExit: return 0;
    default: return n;
  }
}

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

  QString picture_;

  // Everything the window shows must follow the workspace.
  void checkFollowsWorkspace(Shell& s, const QString& where) {
    // The byte array is kept in a local so the at pointer stays valid for the whole function.
    const QByteArray atText = where.toLocal8Bit();
    const char* at = atText.constData();
    for (const CommandEntry& c : commandTable()) {
      QAction* a = s.window.commandAction(c.id);
      QVERIFY2(a, at);
      QVERIFY2(a->isEnabled() == s.ws.commandEnabled(c.id), qPrintable(where + QStringLiteral(" enabled %1").arg(c.id)));
      if (c.checkable)
        QVERIFY2(a->isChecked() == s.ws.commandChecked(c.id), qPrintable(where + QStringLiteral(" mark %1").arg(c.id)));
    }
    for (auto [button, id] : s.commandButtons()) {
      QVERIFY2(button->isEnabled() == s.ws.commandEnabled(id), qPrintable(where + QStringLiteral(" button %1").arg(id)));
      if (button->isCheckable()) QVERIFY2(button->isChecked() == s.ws.commandChecked(id), at);
    }
    const auto menus = s.window.menuBar()->actions();
    QCOMPARE(menus.at(5)->text(), QStringLiteral("Images"));
    QVERIFY2(menus.at(5)->isEnabled() == s.ws.imagesMenuEnabled(), at);
    const ViewMarks& m = s.ws.marks();
    // isVisibleTo is used so the checks still hold after Exit answered yes has hidden the window.
    QVERIFY2(s.toolPanel()->isVisibleTo(&s.window) == m.toolbar, at);
    if (m.toolbar) {
      // Panel positions are only settled once the posted layout events have run.
      settle();
      QVERIFY2((s.toolPanel()->x() > s.paintPanel()->x()) == m.toolsRight, at);
    }
    QVERIFY2(s.window.paintBook()->tabBar()->isVisibleTo(s.window.paintBook()) == m.pageTabs, at);
    QVERIFY2(s.window.paintBook()->count() == static_cast<int>(s.ws.pages().size()), at);
    QCOMPARE(s.window.windowTitle(), s.ws.caption());
    for (int i = 0; i < StatusPanelCount; ++i)
      QCOMPARE(s.child<QLabel>(qPrintable(QStringLiteral("StatusPanel%1").arg(i)))->text(), s.ws.status(i));
  }

 private slots:
  void initTestCase() {
    // The application must keep running when a test closes or hides the main window, because later
    // tests still need it.
    QApplication::setQuitOnLastWindowClosed(false);
    // A single-colour 7 by 5 picture that the open, reopen and start-up tests load.
    picture_ = qEnvironmentVariable("Q24_TEST_TMP") + QStringLiteral("/picture.png");
    QImage img(7, 5, QImage::Format_RGB888);
    img.fill(QColor(10, 200, 30));
    QVERIFY(img.save(picture_));
  }

  // Every test starts as on a machine the program never ran on.
  void init() { QFile::remove(SettingsStore::filePath()); }

  // The caption is "Quirinova_24 " with no picture, and adds " - " and the document name while one
  // is open.
  void caption() {
    Shell s;
    QCOMPARE(s.window.windowTitle(), QStringLiteral("Quirinova_24 "));
    ModalAnswerer answerer;
    s.window.show();
    makePictures(s, answerer, 1);
    QCOMPARE(s.window.windowTitle(), QStringLiteral("Quirinova_24  - Untitled1.bmp"));
    s.ws.CloseAllDocuments();
    QCOMPARE(s.window.windowTitle(), QStringLiteral("Quirinova_24 "));
  }

  void layoutAtFirstStart() {
    Shell s;
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    for (const char* name :
         {"PanelPaint", "PaintBook", "PanelTool", "PanelTU", "ActionBook", "APageSelect", "APageAction",
          "Actions_LB1", "action_btn", "PanelTD", "ColorForg", "ColorBack", "ReverseFB", "ColorPass",
          "ColorRed", "ColorGreen", "ColorBlue", "GradientSF", "AppImage", "AppConture", "AppMask",
          "StatusBar", "marquee"})
      QVERIFY2(s.child(name), name);

    // Tool panel: 180 wide, right of the notebook.
    settle();
    // The panel's x must be past the paint panel's right edge, so the tool panel sits on the
    // right.
    QCOMPARE(s.toolPanel()->width(), 180);
    QVERIFY(s.toolPanel()->x() > s.paintPanel()->x() + s.paintPanel()->width() - 1);
    // The notebook is disabled while no picture is open.
    QVERIFY(!s.child("PaintBook")->isEnabled());

    // Status bar: six panels of fixed widths with their first texts; the
    // start-up selection of Draw put its title in panel 0.
    const int widths[] = {150, 100, 80, 80, 65, 190};
    const QString texts[] = {QStringLiteral("Drawing ..."), QStringLiteral("X =  Y ="),
                             QString(), QStringLiteral("Contour: OFF"), QStringLiteral("Restrict: 0"),
                             QStringLiteral("Free Hand")};
    for (int i = 0; i < 6; ++i) {
      auto* panel = s.child<QLabel>(qPrintable(QStringLiteral("StatusPanel%1").arg(i)));
      QVERIFY(panel);
      QCOMPARE(panel->width(), widths[i]);
      QCOMPARE(panel->text(), texts[i]);
      if (i > 0) {
        auto* left = s.child<QLabel>(qPrintable(QStringLiteral("StatusPanel%1").arg(i - 1)));
        QVERIFY(panel->x() > left->x());
      }
    }
    QVERIFY(s.child<QProgressBar>("ProgressBar")->isHidden());

    // The action list with Draw chosen and its page shown.
    QListWidget* list = s.actionList();
    QCOMPARE(list->count(), 16);
    QCOMPARE(list->item(0)->text(), QStringLiteral("1.   Draw"));
    QCOMPARE(list->item(9)->text(), QStringLiteral("10. Convolution 7x7"));
    QCOMPARE(list->item(15)->text(), QStringLiteral("16. Vectorial objects"));
    QCOMPARE(s.actionButton()->text(), QStringLiteral("1.   Draw"));
    QVERIFY(s.actionButton()->isCheckable());
    QVERIFY(!s.actionButton()->isChecked());
    QVERIFY(s.actionButton()->font().bold());
    QCOMPARE(s.actionButton()->palette().color(QPalette::ButtonText), QColor(Qt::red));
    QCOMPARE(s.actionBook()->currentWidget()->objectName(), QStringLiteral("APageAction"));
    QVERIFY(s.child("TMenuDraw")->isVisible());

    // Tool buttons: hints without the '|' part, the two toggles checkable.
    const auto tools = s.child("PanelTU")->findChildren<QToolButton*>();
    // 22 tool buttons. Only indexes 9 and 21 are checkable, and 21 is the button named marquee.
    QCOMPARE(tools.size(), 22);
    QCOMPARE(tools.at(0)->toolTip(), QStringLiteral("New"));
    QCOMPARE(tools.at(11)->toolTip(), QStringLiteral("Textures"));
    QCOMPARE(tools.at(14)->toolTip(), QStringLiteral("Transparency & channels"));
    QCOMPARE(tools.at(20)->toolTip(), QStringLiteral("Panic button"));
    for (int i = 0; i < 22; ++i) {
      QVERIFY(!tools.at(i)->icon().isNull());
      QCOMPARE(tools.at(i)->isCheckable(), i == 9 || i == 21);
    }
    QCOMPARE(s.child<QToolButton>("marquee"), tools.at(21));

    // Colour block: white over black, the colour under the mouse black.
    QCOMPARE(s.child<ColorSwatch>("ColorForg")->color(), QColor(255, 255, 255));
    QCOMPARE(s.child<ColorSwatch>("ColorBack")->color(), QColor(0, 0, 0));
    QCOMPARE(s.child<QLabel>("ColorRed")->text(), QStringLiteral("R: 0"));
    QCOMPARE(s.child<QAbstractButton>("ReverseFB")->text(), QStringLiteral("R"));
    QCOMPARE(s.child<QAbstractButton>("GradientSF")->text(), QStringLiteral("P"));
    QCOMPARE(s.child<QAbstractButton>("AppImage")->text(), QStringLiteral("Image"));
    QCOMPARE(s.child<QAbstractButton>("AppConture")->text(), QStringLiteral("Contour"));
    QCOMPARE(s.child<QAbstractButton>("AppMask")->text(), QStringLiteral("Mask"));
    checkFollowsWorkspace(s, QStringLiteral("start"));
  }

  // Checks that the menu bar shows exactly the eight titles listed in this test.
  void menusFollowTheCommandTable() {
    Shell s;
    const auto menus = s.window.menuBar()->actions();
    const QStringList titles = {"&File", "&Edit", "&Image", "&Settings", "&View", "Images",
                                "Miscellaneous", "&Help"};
    QCOMPARE(menus.size(), titles.size());
    for (int i = 0; i < titles.size(); ++i) QCOMPARE(menus.at(i)->text(), titles.at(i));

    // Every entry once, with its caption, Tag, shortcut and check mark.
    for (const CommandEntry& c : commandTable()) {
      int found = 0;
      // Counts plain actions, not submenus or separators, whose data holds the command id. Exactly
      // one must exist per table entry.
      for (QAction* a : s.window.findChildren<QAction*>())
        if (!a->menu() && !a->isSeparator() && a->data().isValid() && a->data().toInt() == c.id) ++found;
      QCOMPARE(found, 1);
      QAction* a = s.window.commandAction(c.id);
      QCOMPARE(a->text(), QString::fromLatin1(c.caption));
      QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
      QCOMPARE(a->isCheckable(), c.checkable);
    }
    // The caption's "&&" is how a literal "&" appears in a menu entry.
    QCOMPARE(s.window.commandAction(23)->text(), QStringLiteral("Transparency && channels..."));
    QCOMPARE(s.window.commandAction(4)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    QCOMPARE(s.window.commandAction(CmdResetZoom)->shortcut(), QKeySequence(Qt::Key_F11));

    // Menus as shown, separators as "-", submenus as "> caption".
    auto layout = [](QMenu* m) {
      QStringList out;
      for (QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? QStringLiteral("> ") + a->text() : a->text());
      return out;
    };
    QCOMPARE(layout(menus.at(0)->menu()),
             QStringList({"&New...", "&Open...", "-", "Browse...", "Slide Show...", "-", "Clone image",
                          "&Close", "Close All", "-", "Acquire", "Select source...", "-", "&Save",
                          "Save &As...", "&Revert", "-", "Create V/A sequence", "Close V/A sequence", "-",
                          "Print", "-", "Preferences...", "> Reopen", "-", "E&xit"}));
    QCOMPARE(layout(menus.at(6)->menu()),
             QStringList({"Image hidden data", "Edge detectors", "-", "> QPI type plug-ins",
                          "Browse QPI plug-ins", "-", "> QPV type plug-ins", "Browse QPV plug-ins"}));
    const QStringList edit = layout(menus.at(1)->menu());
    const qsizetype average = edit.indexOf(QStringLiteral("Import mask - average channels"));
    // The check needs an entry at index 2 or higher, so it only requires the entry not to come
    // first.
    QVERIFY(average > 0);
    QCOMPARE(edit.mid(average - 2), QStringList({"-", "Export mask", "Import mask - average channels",
                                                 "> Import mask - single channel"}));
    QCOMPARE(layout(menus.at(4)->menu()),
             QStringList({"&Scroll bars", "&Horizontal ruller", "&Vertical ruller", "Page Tabs", "-",
                          "Toolbar", "Toggle toolbar left/right", "-", "Zoom In", "Zoom Out",
                          "Reset to 1:1", "Float zooming...", "-", "Center image",
                          "Dock/undock current image"}));
    QCOMPARE(layout(menus.at(7)->menu()), QStringList({"&About...", "&Help Topics", "&Tutorial"}));

    // Submenus: the channel entries inside theirs; the others empty and
    // disabled with nothing opened before and no plug-in installed.
    auto submenu = [&](int menu, const QString& caption) -> QMenu* {
      for (QAction* a : menus.at(menu)->menu()->actions())
        if (a->menu() && a->text() == caption) return a->menu();
      return nullptr;
    };
    QMenu* channels = submenu(1, QStringLiteral("Import mask - single channel"));
    QVERIFY(channels);
    QCOMPARE(layout(channels), QStringList({"Blue channel", "Green channel", "Red channel"}));
    // The channel submenu is enabled exactly when command 1051 is built.
    QCOMPARE(channels->menuAction()->isEnabled(), Workspace::commandBuilt(1051));
    for (auto [menu, caption] : {std::pair{0, "Reopen"}, {6, "QPI type plug-ins"}, {6, "QPV type plug-ins"}}) {
      QMenu* m = submenu(menu, QString::fromLatin1(caption));
      QVERIFY2(m, caption);
      QVERIFY(m->actions().isEmpty());
      QVERIFY(!m->menuAction()->isEnabled());
    }
    QVERIFY(!s.window.commandAction(61)->isEnabled());  // "Image hidden data"
  }

  // Every menu entry and tool panel button, with no, one and two pictures,
  // every question answered both ways.
  void everyCommandInEveryState() {
    Shell s;
    ModalAnswerer answerer;
    answerer.openFile = picture_;
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    // Acquire and Select source wait for the scanner lookup the start began.
    QTRY_VERIFY_WITH_TIMEOUT(s.ws.commandEnabled(9), 60000);

    std::vector<std::pair<QAction*, int>> entries;
    for (const CommandEntry& c : commandTable()) entries.emplace_back(s.window.commandAction(c.id), c.id);
    int ran = 0;
    int waited = 0;
    // Three picture counts times two answers make six rounds. In each round, every enabled command
    // is run once. This is what the final count of 6 * built relies on.
    for (int n : {0, 1, 2}) {
      for (bool yes : {false, true}) {
        auto run = [&](const QString& what, int id, const std::function<void()>& trigger) {
          // Exit answered yes hides the window, so it is shown again before the next command.
          if (!s.window.isVisible()) s.window.show();
          makePictures(s, answerer, n);
          QCOMPARE(s.ws.DocumentCount(), n);
          answerer.defaultAnswer = yes;
          const QString where = QStringLiteral("%1 (%2) with %3 pictures, answer %4")
                                    .arg(what).arg(id).arg(n).arg(yes ? "yes" : "no");
          // The save dialog gets a name no file has, so no overwrite question comes.
          const QString saved = picture_ + QStringLiteral(".saved.bmp");
          QFile::remove(saved);
          answerer.openFile = id == 3 || id == 4 ? saved : picture_;
          // Read before the trigger, because the result of command 121 depends on whether the
          // clipboard already held a picture.
          const bool clipboard = !QGuiApplication::clipboard()->image().isNull();
          trigger();
          settle();
          // An unused script step would mean an expected window never appeared.
          QVERIFY2(answerer.script.empty(), qPrintable(where));
          // A save file is written only when the answer is yes and a picture exists.
          if (id == 3 || id == 4) QVERIFY2(QFile::exists(saved) == (yes && n > 0), qPrintable(where));
          QVERIFY2(answerer.seen == expectedModals(id, n),
                   qPrintable(where + QStringLiteral(": ") + answerer.seen.join(QStringLiteral(", "))));
          QVERIFY2(s.ws.DocumentCount() == expectedCount(id, n, yes, clipboard), qPrintable(where));
          // Only Exit answered yes may leave the window hidden.
          QVERIFY2(s.window.isVisible() == !(id == CmdExit && yes), qPrintable(where));
          checkFollowsWorkspace(s, where);
          ++ran;
        };
        // Built commands that wait for something: "&Undo" for a snapshot of
        // the current picture, "Redo" for an undone one, "Mask image with
        // background tile" for a tile, the plug-in browsers for a plug-in
        // (this run's plug-in folder holds none).
        auto waits = [&](int id) {
          // Counts built commands that are disabled only because they wait for something. Each
          // round, such a command adds to waited instead of ran.
          return (id == 11 || id == CmdRedo || id == 101 || id == CmdBrowseQpi || id == CmdBrowseQpv) &&
                 !s.ws.commandEnabled(id);
        };
        for (auto [action, id] : entries) {
          if (waits(id)) ++waited;
          if (!action->isEnabled()) continue;
          // The pointer is copied into the trigger so the lambda owns its own value.
          run(action->text(), id, [action = action] { action->trigger(); });
          // The test stops at the first failure, so the log shows a single cause.
          if (QTest::currentTestFailed()) return;
        }
        for (auto [button, id] : s.commandButtons()) {
          if (waits(id)) ++waited;
          if (!button->isEnabled()) continue;
          run(button->toolTip().isEmpty() ? button->text() : button->toolTip(), id,
              [button = button] { button->click(); });
          if (QTest::currentTestFailed()) return;
        }
      }
    }
    // Nothing built was left out.
    int built = 0;
    // Each built command adds 1 through the bool-to-int conversion, whether it comes from the
    // table or from a tool button.
    for (const CommandEntry& c : commandTable()) built += Workspace::commandBuilt(c.id);
    for (auto [button, id] : s.commandButtons()) built += Workspace::commandBuilt(id);
    QCOMPARE(ran + waited, 6 * built);
  }

  void openedPictureShowsItsSize() {
    Shell s;
    ModalAnswerer answerer;
    answerer.openFile = picture_;
    s.window.show();
    s.ws.SettingsClick(2);
    QCOMPARE(s.ws.DocumentCount(), 1);
    // Status panel 2 shows the picture size as width * height.
    QCOMPARE(s.child<QLabel>("StatusPanel2")->text(), QStringLiteral("7 * 5"));
    QCOMPARE(s.window.windowTitle(), QStringLiteral("Quirinova_24  - ") + picture_);
    QVERIFY(s.child("PaintBook")->isEnabled());
    // The colour under the mouse follows the pointer over the picture.
    s.ws.pointerMoved(3, 2);
    QCOMPARE(s.child<ColorSwatch>("ColorPass")->color(), QColor(10, 200, 30));
    QCOMPARE(s.child<QLabel>("ColorRed")->text(), QStringLiteral("R: 10"));
    QCOMPARE(s.child<QLabel>("ColorGreen")->text(), QStringLiteral("G: 200"));
    QCOMPARE(s.child<QLabel>("ColorBlue")->text(), QStringLiteral("B: 30"));
    QCOMPARE(s.child<QLabel>("StatusPanel1")->text(), QStringLiteral(" X = 3 Y = 2"));
  }

  // "Reopen" lists the opened files newest first, captions cut to 50
  // characters; a click opens the entry again as a new document.
  void reopenEntriesOpenTheirFiles() {
    // A folder name of 50 'd' characters makes the path longer than 50, so its caption must be
    // shortened. The file name contains '&'.
    const QString dir =
        qEnvironmentVariable("Q24_TEST_TMP") + QStringLiteral("/") + QString(50, QLatin1Char('d'));
    QVERIFY(QDir().mkpath(dir));
    const QString longer = dir + QStringLiteral("/a&b.png");
    // The copy fails when an earlier run already left the file, so an existing file is also
    // accepted.
    QVERIFY(QFile::copy(picture_, longer) || QFile::exists(longer));
    Shell s;
    ModalAnswerer answerer;
    s.window.show();
    QMenu* reopen = nullptr;
    for (QAction* a : s.window.menuBar()->actions().at(0)->menu()->actions())
      if (a->menu() && a->text() == QStringLiteral("Reopen")) reopen = a->menu();
    QVERIFY(reopen);
    for (const QString& file : {picture_, longer}) {
      answerer.openFile = file;
      s.ws.SettingsClick(2);
    }
    QCOMPARE(s.ws.DocumentCount(), 2);
    QVERIFY(reopen->menuAction()->isEnabled());
    QStringList shown;
    for (QAction* a : reopen->actions())
      if (a->isVisible()) shown << a->text();
    QCOMPARE(shown.size(), 2);
    // "&" is doubled so that it shows and makes no shortcut.
    QCOMPARE(shown[0],
             RecentFiles::caption(longer).replace(QStringLiteral("&"), QStringLiteral("&&")));
    // A caption cut to 50 characters, with its single '&' doubled, is at most 51 long.
    QVERIFY(shown[0].size() <= 51);
    QVERIFY(shown[0].endsWith(QStringLiteral(".../a&&b.png")));
    // picture_ appears unchanged when its path has 50 or fewer characters, otherwise as its
    // shortened caption.
    QCOMPARE(shown[1], picture_.size() <= 50 ? picture_ : RecentFiles::caption(picture_));

    // Entry 1 is picture_, opened first. Reopening it adds a third document and moves it to the
    // top of the list.
    reopen->actions().at(1)->trigger();
    settle();
    QCOMPARE(s.ws.DocumentCount(), 3);
    QCOMPARE(s.ws.CurrentDocument()->FileName, picture_);
    QCOMPARE(s.window.windowTitle(), QStringLiteral("Quirinova_24  - ") + picture_);
    QCOMPARE(s.ws.recentFiles.items(), QStringList({picture_, longer}));
    QVERIFY(reopen->actions().at(0)->isVisible());
    QCOMPARE(reopen->actions().at(0)->text(), shown[1]);
  }

  void cancelledClosingKeepsEverything() {
    Shell s;
    ModalAnswerer answerer;
    s.window.show();
    makePictures(s, answerer, 2);
    const QString settings = SettingsStore::filePath();
    QVERIFY(!QFile::exists(settings));

    // With "no" answered, both the close request and Exit ask "message 1" once, and nothing is
    // closed or written.
    answerer.defaultAnswer = false;
    QVERIFY(!s.window.close());
    s.window.commandAction(CmdExit)->trigger();
    QCOMPARE(answerer.seen, QStringList({"message 1", "message 1"}));
    QVERIFY(s.window.isVisible());
    QCOMPARE(s.ws.DocumentCount(), 2);
    QCOMPARE(s.window.paintBook()->count(), 2);
    QVERIFY(!QFile::exists(settings));

    // The question closed with its close button is a Cancel too.
    answerer.script.push_back(ModalAnswerer::closeWindow());
    QVERIFY(!s.window.close());
    QCOMPARE(s.ws.DocumentCount(), 2);
    QVERIFY(!QFile::exists(settings));

    answerer.defaultAnswer = true;
    // Answering yes closes all documents and writes the settings file.
    QVERIFY(s.window.close());
    QVERIFY(!s.window.isVisible());
    QCOMPARE(s.ws.DocumentCount(), 0);
    QVERIFY(QFile::exists(settings));
  }

  void secondShowDoesNothing() {
    Shell s;
    // The start-up file opens after the first show. Hiding and showing again must not reopen it,
    // reset the foreground colour, restore the tool panel or ask anything.
    s.window.setOpenOnStart(picture_);
    ModalAnswerer answerer;
    s.window.show();
    QVERIFY(s.ws.started());
    settle();  // the picture opens once the window has been drawn
    QCOMPARE(s.ws.DocumentCount(), 1);
    s.ws.setForeground(ColorRecord::fromRgb(1, 2, 3));
    s.ws.SettingsClick(34);  // hides the tool panel
    s.window.hide();
    s.window.show();
    settle();
    QCOMPARE(s.ws.DocumentCount(), 1);
    QCOMPARE(s.ws.foreground.value, ColorRecord::fromRgb(1, 2, 3).value);
    QVERIFY(!s.ws.marks().toolbar);
    QVERIFY(!s.toolPanel()->isVisible());
    QVERIFY(answerer.seen.isEmpty());
  }

  void viewMarksMoveAndHidePanels() {
    Shell s;
    ModalAnswerer answerer;
    s.window.show();
    makePictures(s, answerer, 2);
    QTabBar* tabs = s.window.paintBook()->tabBar();
    QVERIFY(tabs->isVisible());

    // Page tabs stay hidden while pages are added and removed, until the command is toggled again.
    s.window.commandAction(311)->trigger();  // "Page Tabs"
    QVERIFY(!tabs->isVisible());
    makePictures(s, answerer, 3);  // pages come and go, the bar stays hidden
    QVERIFY(!tabs->isVisible());
    s.window.commandAction(311)->trigger();
    QVERIFY(tabs->isVisible());

    // Command 310 moves the tool panel to the left, keeping its width of 180. Command 34 hides it.
    // The same two commands, run again, bring it back on the right.
    s.window.commandAction(310)->trigger();  // tool panel to the left
    settle();
    QVERIFY(s.toolPanel()->x() < s.paintPanel()->x());
    QCOMPARE(s.toolPanel()->width(), 180);
    s.window.commandAction(34)->trigger();  // "Toolbar" off
    QVERIFY(!s.toolPanel()->isVisible());
    QVERIFY(!s.window.commandAction(34)->isChecked());
    s.window.commandAction(34)->trigger();
    s.window.commandAction(310)->trigger();
    settle();
    QVERIFY(s.toolPanel()->isVisible());
    QVERIFY(s.toolPanel()->x() > s.paintPanel()->x());

    // The centring toggle button and its menu entry mirror each other.
    auto* center = s.child("PanelTU")->findChildren<QToolButton*>().at(9);
    // The checkable tool button at index 9 and the CmdCenterImage entry share one mark, so
    // toggling either updates both and the workspace.
    center->click();
    QVERIFY(s.ws.marks().centerImage);
    QVERIFY(s.window.commandAction(CmdCenterImage)->isChecked());
    QVERIFY(center->isChecked());
    s.window.commandAction(CmdCenterImage)->trigger();
    QVERIFY(!center->isChecked());
    QVERIFY(!s.ws.marks().centerImage);

    // The "Images" menu needs two pictures.
    QAction* images = s.window.menuBar()->actions().at(5);
    QVERIFY(images->isEnabled());
    makePictures(s, answerer, 1);
    QVERIFY(!images->isEnabled());
  }

  void shortcutsRunTheirCommands() {
    Shell s;
    s.window.show();
    s.window.activateWindow();
    // Key events reach the window's shortcuts only once it is active.
    QVERIFY(QTest::qWaitForWindowActive(&s.window));
    // Ctrl+Y toggles the tool panel and Ctrl+L toggles its side. Each press flips the mark it
    // controls.
    QTest::keyClick(&s.window, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!s.ws.marks().toolbar);
    QTest::keyClick(&s.window, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!s.ws.marks().toolsRight);
    QTest::keyClick(&s.window, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(s.toolPanel()->isVisible());
  }

  void actionListAndButton() {
    Shell s;
    ModalAnswerer answerer;
    s.window.show();
    QListWidget* list = s.actionList();
    QPushButton* button = s.actionButton();
    QStackedWidget* book = s.actionBook();
    auto clickRow = [&](int row) {
      // The row is scrolled into view first, so its rectangle lies inside the viewport the click
      // goes to.
      QListWidgetItem* item = list->item(row);
      list->scrollToItem(item);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    };

    // The button flips between the list and the panel page.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(book->currentIndex(), 0);
    QVERIFY(button->isChecked());
    QVERIFY(list->isVisible());

    // Another item: button released, its text on the button, action chosen.
    clickRow(3);
    QCOMPARE(book->currentIndex(), 1);
    QVERIFY(!button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("4.   Masquerade"));
    QCOMPARE(s.ws.lastAction(), 3);
    QVERIFY(s.child<QLabel>("ActionPanelNote")->text().contains(QStringLiteral("Masquerade")));

    // The chosen item again shows its page and chooses nothing anew.
    int selections = 0;
    // Counts actionSelected signals, so re-clicking the current row can be shown to select nothing
    // anew.
    connect(&s.ws, &Workspace::actionSelected, this, [&] { ++selections; });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(book->currentIndex(), 0);
    clickRow(3);
    QCOMPARE(book->currentIndex(), 1);
    QCOMPARE(s.ws.lastAction(), 3);
    QCOMPARE(selections, 0);
    // Two presses show the list and then return to the panel page, leaving the button unchecked.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(book->currentIndex(), 1);
    QVERIFY(!button->isChecked());

    // Without synchronised actions each picture brings its own action back.
    makePictures(s, answerer, 2);  // both take action 3
    // After command 203 the sync mark is off, so each picture keeps its own action. The first page
    // brings back action 3 and the second brings back action 11.
    s.window.commandAction(203)->trigger();
    QVERIFY(!s.ws.marks().syncActions);
    QTest::mouseClick(button, Qt::LeftButton);
    clickRow(11);  // the second picture's action
    QCOMPARE(s.ws.lastAction(), 11);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(book->currentIndex(), 0);
    s.ws.pageSelected(s.ws.pages().front());
    QCOMPARE(s.ws.lastAction(), 3);
    QCOMPARE(list->currentRow(), 3);
    QCOMPARE(button->text(), QStringLiteral("4.   Masquerade"));
    QVERIFY(!button->isChecked());
    QCOMPARE(book->currentIndex(), 1);
    s.ws.pageSelected(s.ws.pages().back());
    QCOMPARE(button->text(), QStringLiteral("12. Histogram"));
    QCOMPARE(list->currentRow(), 11);
  }

  void colorBlock() {
    Shell s;
    ModalAnswerer answerer;
    s.window.show();
    auto* fore = s.child<ColorSwatch>("ColorForg");
    auto* back = s.child<ColorSwatch>("ColorBack");
    QColor preset;
    // Queues a script step for the colour dialog the next swatch press opens. The step records the
    // dialog's preset colour, sets c, and accepts or rejects. c and ok are copied because the step
    // runs after choose returns.
    auto choose = [&](const QColor& c, bool ok) {
      answerer.script.push_back([&, c, ok](QWidget* w) {
        auto* d = qobject_cast<QColorDialog*>(w);
        QVERIFY(d);
        preset = d->currentColor();
        d->setCurrentColor(c);
        ok ? d->accept() : d->reject();
      });
    };
    // Choosing a colour changes only value. extra keeps 77, and ReverseFB later carries it over to
    // the background.
    s.ws.foreground.extra = 77;  // not the colour: a chosen colour keeps it
    choose(QColor(12, 34, 56), true);
    QTest::mousePress(fore, Qt::LeftButton);
    QCOMPARE(preset, QColor(255, 255, 255));
    QCOMPARE(s.ws.foreground.value, ColorRecord::colorRef(12, 34, 56));
    QCOMPARE(s.ws.foreground.extra, 77);
    QCOMPARE(fore->color(), QColor(12, 34, 56));

    // A rejected dialog leaves the background black.
    choose(QColor(200, 100, 50), false);
    QTest::mousePress(back, Qt::LeftButton);
    QCOMPARE(preset, QColor(0, 0, 0));
    QCOMPARE(s.ws.background.value, ColorRecord::colorRef(0, 0, 0));
    choose(QColor(200, 100, 50), true);
    QTest::mousePress(back, Qt::LeftButton);
    QCOMPARE(s.ws.background.value, ColorRecord::colorRef(200, 100, 50));

    // Reverse swaps both value and extra of the two colours, and the swatches follow.
    QTest::mouseClick(s.child<QPushButton>("ReverseFB"), Qt::LeftButton);
    QCOMPARE(s.ws.foreground.value, ColorRecord::colorRef(200, 100, 50));
    QCOMPARE(s.ws.background.value, ColorRecord::colorRef(12, 34, 56));
    QCOMPARE(s.ws.background.extra, 77);
    QCOMPARE(fore->color(), QColor(200, 100, 50));
    QCOMPARE(back->color(), QColor(12, 34, 56));
    QVERIFY(answerer.script.empty());
  }

  void progressAndEscape() {
    Shell s;
    ModalAnswerer answerer;
    s.window.show();
    auto* bar = s.child<QProgressBar>("ProgressBar");
    auto* panel0 = s.child<QLabel>("StatusPanel0");
    // ReportProgress returns true only when the running pass should stop. At 4 of 8, the bar and
    // status panel 0 show 50.
    QVERIFY(!s.ws.ReportProgress(0, 8));
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), 0);
    QVERIFY(!s.ws.ReportProgress(4, 8));
    QCOMPARE(bar->value(), 50);
    QVERIFY(panel0->text().startsWith(QStringLiteral("Working ... 50 %")));
    // Esc pressed while the pass runs stops it at the next row.
    QTest::keyClick(&s.window, Qt::Key_Escape);
    // The Esc pressed during the pass makes the next report return true, hide the bar and restore
    // panel 0's text.
    QVERIFY(s.ws.ReportProgress(5, 8));
    QVERIFY(!bar->isVisible());
    QCOMPARE(panel0->text(), QStringLiteral("Drawing ..."));
    // An Esc from before a pass does not stop the next one.
    QTest::keyClick(&s.window, Qt::Key_Escape);
    // An Esc pressed between passes does not make the new pass, begun at 0, return true.
    QVERIFY(!s.ws.ReportProgress(0, 2));
    QVERIFY(!s.ws.ReportProgress(1, 2));
    QVERIFY(!s.ws.ReportProgress(2, 2));
    QVERIFY(!bar->isVisible());
  }

  // The editor ends cleanly although SANE loaded a backend whose exit
  // routine uses statics of its own: SANE ends before main returns. A
  // termination request ends it without the closing question, writing
  // nothing.
  void endsCleanlyWithALocalScannerBackendConfigured() {
    // Points SANE at a temporary configuration holding a local backend. The offscreen platform
    // lets the program start without a display. The test is skipped when no such configuration can
    // be written.
    QTemporaryDir sane;
    QVERIFY(sane.isValid());
    if (!q24::testing::writeSaneFolderWithLocalBackend(sane.path().toStdString()))
      QSKIP("no genesys configuration on this system");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SANE_CONFIG_DIR"), sane.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(Q24_EXECUTABLE), {});
    QVERIFY(p.waitForStarted(30000));
    // The window is shown, and the lookup begun, before the request is taken.
    QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(p.processId(), SIGTERM), 60000);
    QCOMPARE(::kill(static_cast<pid_t>(p.processId()), SIGTERM), 0);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(!QFile::exists(SettingsStore::filePath()));
  }

  // Without any display the program says so in one line and fails.
  void refusesWithoutDisplay() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With every display variable removed, the program must exit non-zero. After trimming, its
    // error output must be a single line mentioning "no display".
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(Q24_EXECUTABLE), {});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY(p.exitCode() != 0);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    QVERIFY2(err.contains(QStringLiteral("no display")), qPrintable(err));
    QCOMPARE(err.count(QLatin1Char('\n')), 0);
  }
};

// Creates the application object and runs the private slots, with init before each test.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
