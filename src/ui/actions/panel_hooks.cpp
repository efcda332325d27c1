/*
 * Maps panel class names to the functions that add a panel's extra widgets, and refills a panel's
 * user-file list. panelHook scans a static table with strcmp and returns null for an unlisted
 * class. showUserFileRows reads each path's description through the workspace, compares the whole
 * row list with what is shown, and replaces the rows, with signals blocked, only when they differ.
 */
#include "actions/panel_hooks.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QStringList>

#include <cstring>
#include <vector>

#include "app/workspace.h"

namespace q24 {

// The hooks, each in its <panel>_panel.cpp.
void filter3x3PanelHook(ActionPanel& panel);
void iplFilterPanelHook(ActionPanel& panel);
void convolutionPanelHook(ActionPanel& panel);
void twistPanelHook(ActionPanel& panel);
void histogramPanelHook(ActionPanel& panel);
void noisePanelHook(ActionPanel& panel);

namespace {

struct HookEntry {
  const char* panelClass;
  PanelHook hook;
};

// One line per panel with widgets of its own, in the order of the action list.
const std::vector<HookEntry>& hooks() {
  // A function-local static, so the table is built once, on the first lookup.
  static const std::vector<HookEntry> list = {
      {"TMenuFilterA", &filter3x3PanelHook},
      {"TMenuFilterB", &iplFilterPanelHook},
      {"TMenuConv", &convolutionPanelHook},
      {"TMenuTwist", &twistPanelHook},
      {"TMenuHisto", &histogramPanelHook},
      {"TMenuNoise", &noisePanelHook},
  };
  return list;
}

}  // namespace

// Exact, case-sensitive match, and the first matching entry wins.
PanelHook panelHook(const char* panelClass) {
  for (const HookEntry& h : hooks())
    if (std::strcmp(h.panelClass, panelClass) == 0) return h.hook;
  return nullptr;
}

bool showUserFileRows(QListWidget* list, Workspace& ws, const QStringList& paths) {
  if (!list) return false;
  QStringList descriptions;
  for (const QString& path : paths) descriptions << ws.ReadUserFile(path, false);
  QStringList shown;
  for (int r = 0; r < list->count(); ++r) shown << list->item(r)->text();
  // Equal lists leave the rows and the current selection alone, so a refresh after every parameter
  // change does not reset the user's choice.
  if (shown == descriptions) return false;
  // Blocked signals keep clear() and addItems() from emitting selection changes that would look
  // like the user picking a row.
  const QSignalBlocker quiet(list);
  list->clear();
  list->addItems(descriptions);
  return true;
}

}  // namespace q24
