#pragma once
// The settings panel of an action (its ActionPanel), made from the action's
// parameter declaration: one control per row, in the declaration's order,
// named as declared, loaded from the action's settings when made, and
// writing every change back at once. Nothing is applied until the next
// stroke or apply command. What no declaration can say (a chart, a grid of
// cells, a thumbnail list) an action adds through its panel hook.

#include "app/declared_panel.h"

namespace q24 {

class ActionModule;
class Workspace;
struct ParamDecl;

class ActionPanel : public DeclaredPanel {
  Q_OBJECT
 public:
  ActionPanel(Workspace& ws, int index, ActionModule& module, QWidget* parent = nullptr);

  Workspace& workspace() { return ws_; }
  ActionModule& module() { return module_; }
  int actionIndex() const { return index_; }

 protected:
  ParamBlock values() const override;
  void changed(const ParamDecl& p, double value) override;
  void pressed(const ParamDecl& p) override;
  bool shown(const ParamDecl& p) const override;
  bool enabled(const ParamDecl& p) const override;
  QString captionOf(const ParamDecl& p) const override;
  QString valueText(const ParamDecl& p, double value) const override;

 private:
  Workspace& ws_;
  int index_;
  ActionModule& module_;
};

// Makes the panel of an action-list row; its object name is the panel
// class. A row without a module gets a panel that says so.
QWidget* makeActionPanel(Workspace& ws, int index, QWidget* parent = nullptr);

}  // namespace q24
