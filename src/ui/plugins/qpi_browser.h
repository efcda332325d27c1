#pragma once
// TQPIbrowser: the descriptions of one kind's plug-ins, over a
// PluginBrowserModel.

#include <QDialog>

#include "plugins/plugin_browser.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace q24 {

class Workspace;

class TQPIbrowser : public QDialog {
  Q_OBJECT
 public:
  explicit TQPIbrowser(Workspace& ws, QWidget* parent = nullptr);
  PluginBrowserModel& model() { return model_; }

 private:
  void showSelection();

  Workspace& ws_;
  PluginBrowserModel model_;
  QListWidget* list_;
  QLabel* name_;
  QPlainTextEdit* memo_;
  QLabel* link_;
};

}  // namespace q24
