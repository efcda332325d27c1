#pragma once
// "Color restrictions ...": which pixels an action may change. The colour
// swatches store their colour when picked; "OK" stores the restriction and
// epsilon and shows the restriction in status panel 4.

#include <QDialog>

class QButtonGroup;
class QLabel;
class QSlider;

namespace q24 {

class ColorSwatch;
class Workspace;

class TRestrictForm : public QDialog {
  Q_OBJECT
 public:
  explicit TRestrictForm(Workspace& ws, QWidget* parent = nullptr);

  // The caption of restriction `index` with its number, as its radio button
  // shows it.
  static QString caption(int index);

  void accept() override;

 private:
  void showSettings();
  void pickColor(bool high);

  Workspace& ws_;
  QButtonGroup* rest_ = nullptr;
  QSlider* epsilon_ = nullptr;
  QLabel* epsilonLabel_ = nullptr;
  ColorSwatch* low_ = nullptr;
  ColorSwatch* high_ = nullptr;
};

}  // namespace q24
