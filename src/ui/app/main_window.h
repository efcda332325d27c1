#pragma once

#include <QMainWindow>

#include <array>
#include <utility>
#include <vector>

#include "app/workspace.h"

class QAction;
class QBoxLayout;
class QLabel;
class QMenu;
class QProgressBar;

namespace q24 {

class PaintBook;
class ToolPanel;

// The main window: menus from the command table, the notebook of documents,
// the tool panel and the status bar, all following one Workspace.
class TSDIAppForm : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr std::array<int, StatusPanelCount> StatusWidths = {150, 100, 80, 80, 65, 190};

  explicit TSDIAppForm(Workspace& ws, QWidget* parent = nullptr);
  Workspace& workspace() { return ws_; }
  PaintBook* paintBook() const { return book_; }
  ToolPanel* toolPanel() const { return tools_; }
  // The menu entry of a command, or nullptr.
  QAction* commandAction(int id) const;
  // The picture named on the command line, opened by the first show.
  void setOpenOnStart(const QString& path) { openOnStart_ = path; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void buildStatusBar();
  // Enabled and checked states, panel side and visibility, page tabs.
  void refresh();
  void showProgress(int percent);
  // The entries of "Reopen" from the recent list.
  void fillReopen();
  // One entry per plug-in in "QPI type plug-ins" and "QPV type plug-ins".
  void fillPlugins();

  Workspace& ws_;
  PaintBook* book_ = nullptr;
  ToolPanel* tools_ = nullptr;
  QBoxLayout* sides_ = nullptr;
  std::vector<std::pair<QAction*, int>> commands_;
  QMenu* imagesMenu_ = nullptr;
  // Submenus, enabled while one of their entries is.
  std::vector<QMenu*> submenus_;
  QMenu* reopenMenu_ = nullptr;
  // Entries are reused, never deleted: one may be the one being clicked.
  std::vector<QAction*> reopenEntries_;
  std::array<QMenu*, 2> pluginMenus_{};  // by plug-in kind
  std::array<QLabel*, StatusPanelCount> panels_{};
  QProgressBar* progress_ = nullptr;
  QString openOnStart_;
};

}  // namespace q24
