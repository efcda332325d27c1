#pragma once
// "Contour Setup ..." (TContureForm): the note, the group box ContureBox2
// with the 150 x 150 preview of the contour and its three settings, and the
// edge-detector panel below it, whose "Apply" makes the contour.

#include <QDialog>

#include <memory>

#include "app/dialog_model.h"

class QCheckBox;
class QGroupBox;
class QSpinBox;

namespace q24 {

class ContourForm;
class ContourPreview;
class Workspace;

class TContureForm : public QDialog {
  Q_OBJECT
 public:
  explicit TContureForm(Workspace& ws, QWidget* parent = nullptr);
  ~TContureForm() override;
  void done(int result) override;

 private:
  void showContour();

  std::unique_ptr<ContourForm> model_;
  QGroupBox* box_ = nullptr;
  ContourPreview* preview_ = nullptr;
  DialogEnd end_ = DialogEnd::Closed;
};

}  // namespace q24
