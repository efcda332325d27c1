#pragma once
// "Transparency & channels of interest": the transparency of whole-image
// applies, the random pixel effects, the channels an action may change and
// the three channel colours. A swatch stores its colour when picked; closing
// the dialog, by "OK" or otherwise, stores everything else.

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QSlider;

namespace q24 {

class ColorSwatch;
class Workspace;

class TChannelForm : public QDialog {
  Q_OBJECT
 public:
  explicit TChannelForm(Workspace& ws, QWidget* parent = nullptr);

  void done(int result) override;

 private:
  void showSettings();
  void pickColor(int which);

  Workspace& ws_;
  QSlider* trans_ = nullptr;
  QSlider* pixelVary_ = nullptr;
  QSlider* mutate_ = nullptr;
  QLabel* transLabel_ = nullptr;
  QLabel* pixelVaryLabel_ = nullptr;
  QLabel* mutateLabel_ = nullptr;
  QCheckBox* red_ = nullptr;
  QCheckBox* green_ = nullptr;
  QCheckBox* blue_ = nullptr;
  std::array<ColorSwatch*, 3> swatches_{};  // divisor, low, high
};

}  // namespace q24
