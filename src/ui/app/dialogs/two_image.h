#pragma once
// "Apply action using another image...": picks another open picture, shows
// it with both sizes and, on "Apply", puts it fitted to the current size
// into the current document's Backup (TwoImageChoice does the work).

#include <QDialog>

#include <array>

#include "wholeimage/two_image.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;

namespace q24 {

class Workspace;

class TApp2Form : public QDialog {
  Q_OBJECT
 public:
  explicit TApp2Form(Workspace& ws, QWidget* parent = nullptr);

  const TwoImageChoice& choice() const { return choice_; }
  // The preview as shown: the button face with the picture stretched in.
  QImage preview() const;

  // "Apply": the choice is applied; without a picture to choose the dialog
  // closes as cancelled.
  void accept() override;

 private:
  void showRow(int row);
  void showInterpolation();

  Workspace& ws_;
  TwoImageChoice choice_;
  QListWidget* list_;
  QLabel* image_;
  QLabel* orig_;
  QLabel* sel_;
  QLabel* msg_;
  QGroupBox* interpolation_;
  std::array<QRadioButton*, TwoImageChoice::InterpolationCount> kinds_{};
  QSlider* trans_;
  QLabel* transLabel_;
  QPushButton* apply_;
};

}  // namespace q24
