#pragma once
// A started workspace with the panel of one action row, shown: the panel
// tests reach its controls by object name.
#include <QLabel>
#include <QWidget>

#include <memory>

#include "actions/action_panel.h"
#include "app/fake_port.h"
#include "app/workspace.h"

namespace q24::testing {

struct PanelRig {
  FakePort port;
  Workspace ws{port};
  std::unique_ptr<QWidget> panel;
  // `userFolder`, when given, is where the user parameter files are listed from.
  explicit PanelRig(int row, const QString& userFolder = {}) {
    ws.firstShow();
    if (!userFolder.isEmpty()) {
      ws.directories.ImageUser = userFolder;
      ws.RebuildUserFileLists();
    }
    ws.selectAction(row);
    rebuild();
  }
  void rebuild() {
    panel.reset();
    panel.reset(makeActionPanel(ws, ws.lastAction()));
    panel->show();
  }
  template <typename T>
  T* get(const QString& name) {
    T* w = panel->findChild<T*>(name);
    if (!w) qWarning("no control %s", qPrintable(name));
    return w;
  }
  QString label(const QString& name) { return get<QLabel>(name)->text(); }
};

}  // namespace q24::testing
