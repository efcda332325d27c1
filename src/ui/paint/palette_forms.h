#pragma once
// The palette windows: "Palette Settings..." (TGradientForm) over the
// workspace's palette window model, and "Edit Palette" (TPaletteForm) over
// a working copy of the 256 colours.

#include <QDialog>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "app/resource_windows.h"

class QLabel;
class QListWidget;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace q24 {

class Workspace;

// The palette bar: row r shows entry 255 - r.
class GradientBar : public QWidget {
  Q_OBJECT
 public:
  explicit GradientBar(Workspace& ws, QWidget* parent = nullptr);
  std::function<void(int)> pressed;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  Workspace& ws_;
};

// A hue x saturation box at the colour's value; a click moves its colour,
// a double-click hands it on.
class HsvBox : public QWidget {
  Q_OBJECT
 public:
  explicit HsvBox(QWidget* parent = nullptr);
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  std::function<void(const QColor&)> doubleClicked;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  QColor color_;
};

class TGradientForm : public QDialog {
  Q_OBJECT
 public:
  TGradientForm(Workspace& ws, PaletteSettingsModel& model, QWidget* parent = nullptr);

  // Mouse press on the swatch: the colour dialog, then the entry is spread.
  void swatchClicked();
  void editPaletteClicked();
  void showModel();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Workspace& ws_;
  PaletteSettingsModel& model_;
  GradientBar* bar_;
  QSlider* track_;
  QSpinBox* index_;
  QLabel* swatch_;
  QLabel* red_;
  QLabel* green_;
  QLabel* blue_;
  HsvBox* hsv_;
  QRadioButton* quadratic_;
  QListWidget* files_;
};

class PaletteBox : public QWidget {
  Q_OBJECT
 public:
  explicit PaletteBox(PaletteEditModel& model, QWidget* parent = nullptr);
  std::function<void()> selectionChanged;
  std::function<void()> doubleClicked;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  PaletteEditModel& model_;
  QPoint pointer_;
};

class TPaletteForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPaletteForm(const std::array<uint32_t, 256>& values, QWidget* parent = nullptr);
  const PaletteEditModel& model() const { return model_; }
  PaletteBox* box() const { return box_; }

 private:
  void showLabels();

  PaletteEditModel model_;
  PaletteBox* box_;
  QLabel* index_;
  QLabel* color_;
};

}  // namespace q24
