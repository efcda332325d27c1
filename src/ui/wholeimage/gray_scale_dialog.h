#pragma once
// "Convert to GrayScale" ("Auto mask image" when opened for the mask): the
// three weight sliders with their percent labels, coupled by the mode
// buttons "Luminance", "All channels equal" and "Custom"; "OK" stores them.

#include <QDialog>

#include <array>
#include <memory>

class QButtonGroup;
class QLabel;
class QSlider;

namespace q24 {

class GrayScaleForm;
class Workspace;

class TGrayScaleForm : public QDialog {
  Q_OBJECT
 public:
  TGrayScaleForm(Workspace& ws, bool forMask, QWidget* parent = nullptr);
  ~TGrayScaleForm() override;
  void done(int result) override;

 private:
  void showValues();

  std::unique_ptr<GrayScaleForm> model_;
  std::array<QSlider*, 3> tracks_{};  // red, green, blue
  std::array<QLabel*, 3> labels_{};
  QButtonGroup* modes_ = nullptr;
};

}  // namespace q24
