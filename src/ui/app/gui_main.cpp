#include "app/gui_main.h"

#include <QApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "app/glyphs.h"
#include "app/main_window.h"
#include "app/qt_port.h"
#include "app/workspace.h"

namespace q24 {

namespace {

int quitPipe[2] = {-1, -1};

void quitRequested(int) {
  // Only what is safe in a signal handler: the event loop does the rest.
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(quitPipe[1], &byte, 1);
}

// A termination request (the session ending, kill, Ctrl+C in the terminal)
// leaves the event loop without the closing question, as the process would
// have ended without it anyway; the program then ends the way it always
// does, so that an open scanner and SANE are closed properly.
void quitOnTerminationSignals(QApplication& app) {
  if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
    char byte;
    while (::read(quitPipe[0], &byte, 1) > 0) {
    }
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = quitRequested;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace

int runGui(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quirinova_24"));
  QApplication::setApplicationName(QStringLiteral("Quirinova_24"));
  QApplication::setWindowIcon(programIcon());
  quitOnTerminationSignals(app);
  QtPort port;
  Workspace ws(port);
  TSDIAppForm window(ws);
  port.attach(&ws, &window);
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) window.setOpenOnStart(args.at(1));
  window.show();
  return QApplication::exec();
}

}  // namespace q24
