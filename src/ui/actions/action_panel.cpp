/*
 * makeActionPanel turns an action-list index into a widget. An unknown index gives none, an action
 * without a module gets a note panel, and any other action gets an ActionPanel. ActionPanel
 * answers DeclaredPanel's virtual questions from its module: values, visibility, enabled state,
 * captions and value texts. Edits and button presses go through the workspace. Construction runs
 * in a fixed order: name the panel, add the declared rows, run the action's hook, load the values,
 * then follow later parameter changes.
 */
#include "actions/action_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "actions/action_table.h"
#include "actions/panel_hooks.h"
#include "app/workspace.h"

namespace q24 {

namespace {

QString text(const char* s) { return QString::fromUtf8(s); }

// The panel of an action whose module is not built yet.
QWidget* notePanel(int index, QWidget* parent) {
  const ActionEntry* a = actionEntry(index);
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(a->panelClass));
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(4, 8, 4, 4);
  auto* note = new QLabel(panel);
  note->setObjectName(QStringLiteral("ActionPanelNote"));
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Everything after the list text's first space-separated word becomes the name, e.g. "x Blur
  // more" gives "Blur more".
  const QString name = text(a->listText).section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
  note->setText(QStringLiteral("The action \"%1\" is not available yet.").arg(name));
  layout->addWidget(note);
  layout->addStretch(1);
  return panel;
}

}  // namespace

QWidget* makeActionPanel(Workspace& ws, int index, QWidget* parent) {
  // An index with no table entry yields nullptr rather than a panel.
  if (!actionEntry(index)) return nullptr;
  ActionModule* module = ws.actionModule(index);
  if (!module) return notePanel(index, parent);
  return new ActionPanel(ws, index, *module, parent);
}

ActionPanel::ActionPanel(Workspace& ws, int index, ActionModule& module, QWidget* parent)
    : DeclaredPanel(parent), ws_(ws), index_(index), module_(module) {
  const ActionEntry* a = actionEntry(index);
  setObjectName(QString::fromLatin1(a->panelClass));
  // The rows are made before the hook runs, because hooks look up the made controls by object
  // name.
  addRows(module_.parameters().decls());
  if (PanelHook hook = panelHook(a->panelClass)) hook(*this);
  // Values are loaded after the hook, so the widgets a hook adds show the current settings too.
  showValues();
  // Reloads the controls whenever any action parameter changes, including changes made through
  // this panel.
  connect(&ws_, &Workspace::actionParametersChanged, this, &ActionPanel::showValues);
}

ParamBlock ActionPanel::values() const { return module_.parameters(); }

// Edits pass through the workspace instead of writing the module directly.
void ActionPanel::changed(const ParamDecl& p, double value) { ws_.setActionParameter(module_, p, value); }

void ActionPanel::pressed(const ParamDecl& p) { ws_.clickActionButton(module_, p); }

bool ActionPanel::shown(const ParamDecl& p) const { return module_.controlShown(p); }

bool ActionPanel::enabled(const ParamDecl& p) const { return module_.controlEnabled(p); }

QString ActionPanel::captionOf(const ParamDecl& p) const { return text(module_.caption(p)); }

QString ActionPanel::valueText(const ParamDecl& p, double value) const {
  return QString::fromStdString(module_.valueText(p, value));
}

}  // namespace q24
