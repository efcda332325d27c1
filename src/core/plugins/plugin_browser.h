#pragma once
// TQPIbrowser without widgets: the captions of one kind's plug-ins, the
// selected one's name, description lines and developer's address, and
// "Execute plug-in!". The shell's dialog shows it and forwards clicks.

#include <QString>
#include <QStringList>

namespace q24 {

class Workspace;

class PluginBrowserModel {
 public:
  // Opens on the workspace's browser kind with the first row selected.
  explicit PluginBrowserModel(Workspace& ws);

  int kind() const { return kind_; }
  // "Browse QPI plug-ins" or "Browse QPV plug-ins".
  QString caption() const;
  QStringList items() const;
  int selected() const { return selected_; }
  // Selects a row: its caption, and its description read from the library
  // (message 17, an empty memo and no address when it cannot be read).
  void select(int row);
  const QString& name() const { return name_; }
  const QStringList& memo() const { return memo_; }
  // The address as the plug-in gave it.
  const QString& link() const { return link_; }
  // What clicking the address opens: only a web (http or https) address;
  // empty for anything else.
  QString linkTarget() const;
  // "Execute plug-in!": runs the selected plug-in; the dialog stays open.
  bool execute();

 private:
  Workspace& ws_;
  int kind_;
  int selected_ = -1;
  QString name_;
  QStringList memo_;
  QString link_;
};

}  // namespace q24
