#pragma once
// A dialog made wholly of declared controls (a FormDialogModel): its window
// class and caption are the model's, its controls and buttons are built
// from the model's rows, and each way of closing reaches the model's close.

#include <QDialog>

#include <memory>

#include "app/dialog_model.h"

namespace q24 {

class TFormDialog : public QDialog {
  Q_OBJECT
 public:
  TFormDialog(std::unique_ptr<FormDialogModel> model, QWidget* parent = nullptr);
  ~TFormDialog() override;
  FormDialogModel& model() { return *model_; }
  // Accepting without a button (Enter, a caller's accept()) presses the
  // default button, whose checks may still cancel; rejecting closes.
  void done(int result) override;

 private:
  class Controls;
  void finish(DialogEnd end);
  std::unique_ptr<FormDialogModel> model_;
  bool ended_ = false;
};

}  // namespace q24
