#include "app/dialogs/form_dialog.h"

#include <QVBoxLayout>

#include "app/declared_panel.h"

namespace q24 {

class TFormDialog::Controls final : public DeclaredPanel {
 public:
  explicit Controls(TFormDialog& dialog) : DeclaredPanel(&dialog), dialog_(dialog) {
    addRows(dialog.model().parameters().decls());
  }

 protected:
  ParamBlock values() const override { return dialog_.model().parameters(); }
  void changed(const ParamDecl& p, double value) override {
    dialog_.model().setValue(p, value);
    showValues();
  }
  void pressed(const ParamDecl& p) override {
    const DialogEnd end = dialog_.model().click(p);
    showValues();
    if (end == DialogEnd::Open) return;
    dialog_.end_ = end;
    dialog_.QDialog::done(end == DialogEnd::Accepted ? QDialog::Accepted : QDialog::Rejected);
    dialog_.model().close(end);
  }
  QString valueText(const ParamDecl& p, double value) const override { return dialog_.model().valueText(p, value); }

 private:
  TFormDialog& dialog_;
};

TFormDialog::TFormDialog(std::unique_ptr<FormDialogModel> model, QWidget* parent)
    : QDialog(parent), model_(std::move(model)) {
  setObjectName(QString::fromLatin1(model_->className()));
  setWindowTitle(model_->caption());
  auto* layout = new QVBoxLayout(this);
  auto* controls = new Controls(*this);
  layout->addWidget(controls);
  controls->showValues();
}

TFormDialog::~TFormDialog() = default;

void TFormDialog::done(int result) {
  // Esc or the window's frame: closed without a button.
  model_->close(result == QDialog::Accepted ? DialogEnd::Accepted : DialogEnd::Closed);
  QDialog::done(result);
}

}  // namespace q24
