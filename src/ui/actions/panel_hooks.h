#pragma once
// The widgets an action's panel has beyond its declared controls, one hook
// per panel class. A hook runs once the generated controls exist and adds
// its widgets to ActionPanel::body(); it lives in a file of its own here.

#include <QStringList>

class QListWidget;

namespace q24 {

class ActionPanel;
class Workspace;

using PanelHook = void (*)(ActionPanel& panel);

// The hook of a panel class ("TMenuTwist"); null when it has none.
PanelHook panelHook(const char* panelClass);

// The descriptions of user parameter files as the rows of a panel's list;
// a list that shows them already is left as it is (its selection too).
// True when the rows were replaced.
bool showUserFileRows(QListWidget* list, Workspace& ws, const QStringList& paths);

}  // namespace q24
