#pragma once
// The tool panel beside the notebook (PanelTool): tool buttons, the action
// notebook with its list and panel page, and the colour block.

#include <QColor>
#include <QFrame>

#include <utility>
#include <vector>

class QAbstractButton;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace q24 {

class Workspace;

// A colour field that reports mouse presses.
class ColorSwatch : public QFrame {
  Q_OBJECT
 public:
  explicit ColorSwatch(QWidget* parent = nullptr);
  QColor color() const { return color_; }
  void setColor(const QColor& color);

 signals:
  void pressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QColor color_;
};

class ToolPanel : public QFrame {
  Q_OBJECT
 public:
  static constexpr int PanelWidth = 180;

  explicit ToolPanel(Workspace& ws, QWidget* parent = nullptr);

  // Follows the workspace: enabled and checked buttons, colours, and the
  // action chosen elsewhere (switching documents without synchronised
  // actions).
  void refresh();
  // The panel on the action page (null before the first selection).
  QWidget* actionPanel() const { return panel_; }

 private:
  QWidget* buildButtons();
  QWidget* buildActionBook();
  QWidget* buildColorBlock();
  QPushButton* commandButton(const char* name, const QString& text, int id);
  void listClicked(QListWidgetItem* item);
  void pageChanged(int page);
  // Puts the panel of an action on the action page in place of the old one.
  void buildPanel(int index);
  void pickColor(bool foreground);
  void showPassColor();

  Workspace& ws_;
  // Buttons that run a command, with its id.
  std::vector<std::pair<QAbstractButton*, int>> commandButtons_;
  QPushButton* actionBtn_ = nullptr;
  QStackedWidget* actionBook_ = nullptr;
  QListWidget* actionList_ = nullptr;
  QVBoxLayout* pageLayout_ = nullptr;
  // The current ActionPanel.
  QWidget* panel_ = nullptr;
  ColorSwatch* foreSwatch_ = nullptr;
  ColorSwatch* backSwatch_ = nullptr;
  ColorSwatch* passSwatch_ = nullptr;
  QLabel* passRed_ = nullptr;
  QLabel* passGreen_ = nullptr;
  QLabel* passBlue_ = nullptr;
};

}  // namespace q24
