#pragma once
// The settings panels of the actions (ActionPanels): each loads its
// controls from the workspace's parameters of its action when made and
// writes every change back at once; nothing is applied until the next
// stroke or apply command.

#include <QWidget>

namespace q24 {

class Workspace;

// Makes the panel of an action-list row; its object name is the panel class.
QWidget* makeActionPanel(Workspace& ws, int index, QWidget* parent = nullptr);

// "1.   Draw": blend mode, colour scheme, edit style, bit shifting, Wrap FH.
class TMenuDraw : public QWidget {
  Q_OBJECT
 public:
  explicit TMenuDraw(Workspace& ws, QWidget* parent = nullptr);

 private:
  Workspace& ws_;
};

}  // namespace q24
