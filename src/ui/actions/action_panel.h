#pragma once
// The settings panel of an action (its ActionPanel), made from the action's
// parameter declaration: one control per row, in the declaration's order,
// named as declared, loaded from the action's settings when made, and
// writing every change back at once. Nothing is applied until the next
// stroke or apply command. What no declaration can say (a chart, a grid of
// cells, a thumbnail list) an action adds through its panel hook.

#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace q24 {

class ActionModule;
class Workspace;
struct ParamDecl;

class ActionPanel : public QWidget {
  Q_OBJECT
 public:
  ActionPanel(Workspace& ws, int index, ActionModule& module, QWidget* parent = nullptr);

  Workspace& workspace() { return ws_; }
  ActionModule& module() { return module_; }
  int actionIndex() const { return index_; }
  // The layout the generated controls sit in, for a hook's own widgets.
  QVBoxLayout* body() { return body_; }
  // Shows every value, visibility and enabled state again from the action.
  void showValues();

 private:
  struct Bound {
    const ParamDecl* decl;
    QWidget* cell;     // what is shown or hidden
    QWidget* control;  // what carries the value
    QLabel* caption;   // the label beside or above it, if any
    QLabel* value;     // the value label under it (ParamValueLabel), if any
  };
  void addRow(const ParamDecl& p);
  QWidget* makeControl(const ParamDecl& p, QWidget* cell);
  void changed(const ParamDecl& p, double value);

  Workspace& ws_;
  int index_;
  ActionModule& module_;
  QVBoxLayout* body_;
  std::vector<Bound> bound_;
  bool showing_ = false;
};

// Makes the panel of an action-list row; its object name is the panel
// class. A row without a module gets a panel that says so.
QWidget* makeActionPanel(Workspace& ws, int index, QWidget* parent = nullptr);

}  // namespace q24
