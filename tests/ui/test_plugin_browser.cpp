// The plug-in menus of the main window and TQPIbrowser, with the test
// plug-ins in the run's private plug-in folder.
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

#include "app/commands.h"
#include "app/main_window.h"
#include "plugins/qpi_browser.h"
#include "test_plugins.h"
#include "ui_test_util.h"
#include "url_catcher.h"

using namespace q24;
using namespace q24::testing;

class TestPluginBrowser : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    installPlugin("invert.QPI", "a_invert.QPI");
    installPlugin("new_picture.QPI", "b_new picture.QPI");
    installPlugin("anonymous.QPI", "c_anonymous.QPI");
    installPlugin("morph.QPV", "morph.QPV");
    installPlugin("transition.QPV", "z_fade.QPV");  // no description
  }

  // One entry per plug-in in name order; an entry runs its plug-in.
  void menusRunTheirPlugins() {
    QtPort port;
    Workspace ws(port);
    TSDIAppForm window(ws);
    port.attach(&ws, &window);
    ModalAnswerer answerer;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The seventh top-level menu is taken by position, so adding or moving a menu-bar entry before
    // it breaks this test.
    QMenu* misc = window.menuBar()->actions().at(6)->menu();
    // Matches the submenu caption exactly and returns nullptr when none matches; the QVERIFY below
    // stops the test before a null menu is used.
    auto submenu = [misc](const char* caption) -> QMenu* {
      for (QAction* a : misc->actions())
        if (a->menu() && a->text() == QLatin1String(caption)) return a->menu();
      return nullptr;
    };
    QMenu* qpi = submenu("QPI type plug-ins");
    QMenu* qpv = submenu("QPV type plug-ins");
    QVERIFY(qpi && qpv);
    QStringList entries;
    for (QAction* a : qpi->actions()) entries << a->text();
    // Three plug-ins are installed as QPI files but only two entries are expected, so c_anonymous
    // gets no menu entry.
    QCOMPARE(entries, QStringList({"Invert", "New picture"}));
    entries.clear();
    for (QAction* a : qpv->actions()) entries << a->text();
    // "&" shows as itself: it is doubled.
    QCOMPARE(entries, QStringList({"Morph", "Fade && wipe"}));
    // With plug-ins of both kinds installed, both submenus and both browse commands are expected
    // enabled.
    QVERIFY(qpi->menuAction()->isEnabled());
    QVERIFY(qpv->menuAction()->isEnabled());
    QVERIFY(window.commandAction(CmdBrowseQpi)->isEnabled());
    QVERIFY(window.commandAction(CmdBrowseQpv)->isEnabled());

    // Invert needs a picture: message 18 without one.
    qpi->actions().at(0)->trigger();
    // ModalAnswerer records each message box it answers as "message N".
    QCOMPARE(answerer.seen, QStringList({"message 18"}));
    // New picture creates the only document, 64 pixels wide, which gives Invert a picture to work
    // on.
    qpi->actions().at(1)->trigger();
    QCOMPARE(ws.DocumentCount(), 1);
    QCOMPARE(ws.CurrentDocument()->Width, 64);
    qpi->actions().at(0)->trigger();
    QCOMPARE(ws.CurrentDocument()->ImageBitmap.pictureRow(0)[0], uint8_t{0});
    // The count is still 1: the second Invert run raised no new message.
    QCOMPARE(answerer.seen.size(), 1);
  }

  void browserShowsDescriptions() {
    ShellEnv e;
    e.ws.firstShow();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    e.ws.openPluginBrowser(ImagePlugin);  // as the dialog is shown
    // Clears what earlier steps raised, so the check after the row change sees only message 17.
    e.answerer.seen.clear();
    {
      // Each dialog lives in its own block and is destroyed before the next kind is chosen.
      TQPIbrowser b(e.ws);
      QCOMPARE(b.windowTitle(), QStringLiteral("Browse QPI plug-ins"));
      auto* list = child<QListWidget>(&b, "PluginList");
      QCOMPARE(list->count(), 2);
      QCOMPARE(list->item(1)->text(), QStringLiteral("New picture"));
      QCOMPARE(list->currentRow(), 0);
      QCOMPARE(child<QLabel>(&b, "PluginName")->text(), QStringLiteral("Invert"));
      QCOMPARE(child<QPlainTextEdit>(&b, "Description")->toPlainText(),
               QStringLiteral("Inverts the picture\nwith an undo step"));
      auto* link = child<QLabel>(&b, "SiteLink");
      QVERIFY(link->text().contains(QStringLiteral("https://example.org/invert")));
      // Emitting the signal runs the label's connected slot directly, as a click on the link
      // would.
      emit link->linkActivated(QStringLiteral("site"));
      QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/invert"))});

      // A plug-in without a description: message 17, nothing shown.
      list->setCurrentRow(1);
      QCOMPARE(e.answerer.seen, QStringList({"message 17"}));
      QCOMPARE(child<QLabel>(&b, "PluginName")->text(), QStringLiteral("New picture"));
      QVERIFY(child<QPlainTextEdit>(&b, "Description")->toPlainText().isEmpty());
      // "Execute plug-in!" runs it and leaves the dialog open.
      b.show();
      child<QPushButton>(&b, "ExecuteButton")->click();
      QCOMPARE(e.ws.DocumentCount(), 1);
      QVERIFY(b.isVisible());
      child<QPushButton>(&b, "CloseButton")->click();
      QVERIFY(!b.isVisible());
    }
    e.ws.openPluginBrowser(VideoPlugin);
    {
      TQPIbrowser b(e.ws);
      QCOMPARE(b.windowTitle(), QStringLiteral("Browse QPV plug-ins"));
      // An address that is not a web page is shown as text and opens nothing.
      auto* link = child<QLabel>(&b, "SiteLink");
      QCOMPARE(link->textFormat(), Qt::PlainText);
      QCOMPARE(link->text(), QStringLiteral("file:///etc/passwd"));
      emit link->linkActivated(QStringLiteral("site"));
      // Still one URL, the https one from the QPI dialog: the file address added nothing.
      QCOMPARE(catcher.urls.size(), 1);
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  }

  // The browse entries open the dialog of their kind.
  void browseEntriesOpenTheBrowser() {
    ShellEnv e;
    e.ws.firstShow();
    QString title;
    // Each script entry answers the next modal window; this one records the title and accepts the
    // dialog so SettingsClick returns.
    e.answerer.script.push_back([&title](QWidget* w) {
      title = w->windowTitle();
      static_cast<QDialog*>(w)->accept();
    });
    e.ws.SettingsClick(CmdBrowseQpv);
    QCOMPARE(title, QStringLiteral("Browse QPV plug-ins"));
  }
};

// QTEST_MAIN supplies main(), and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestPluginBrowser)
#include "test_plugin_browser.moc"
