/*
 * Builds the grey-scale dialog over a GrayScaleForm model: one slider with a percent label for
 * each of the first three GrayParameters entries, and a row of checkable buttons from the fourth
 * entry's items. Every slider move or button click writes its value into the model and then
 * redraws every control from model_->values, so whatever the model does to the other values after
 * a change shows at once. done() passes the model how the dialog ended before the dialog closes.
 */
#include "wholeimage/gray_scale_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_buttons.h"
#include "paint/paint_controls.h"
#include "wholeimage/gray_scale.h"

namespace q24 {

TGrayScaleForm::TGrayScaleForm(Workspace& ws, bool forMask, QWidget* parent)
    : QDialog(parent), model_(std::make_unique<GrayScaleForm>(ws, forMask)) {
  setObjectName(QStringLiteral("TGrayScaleForm"));
  setWindowTitle(model_->caption());
  auto* grid = new QGridLayout;
  // GrayParameters: red, green, blue, then the mode.
  for (int i = 0; i < 3; ++i) {
    const ParamDecl& p = GrayParameters[i];
    // The declared limits are converted to int for the slider range.
    tracks_[i] = makeTrack(this, p.control, static_cast<int>(p.min), static_cast<int>(p.max));
    labels_[i] = new QLabel(this);
    // The label's object name comes from the slider's name with "Track" replaced by "Label", so a
    // slider named XTrack gets a label named XLabel.
    labels_[i]->setObjectName(QString::fromLatin1(p.control).replace(QStringLiteral("Track"), QStringLiteral("Label")));
    grid->addWidget(new QLabel(QString::fromUtf8(p.caption), this), i, 0);
    grid->addWidget(tracks_[i], i, 1);
    grid->addWidget(labels_[i], i, 2);
    // p refers to an element of GrayParameters, so the lambda keeps a reference into that table
    // and needs it to outlive the dialog.
    connect(tracks_[i], &QSlider::valueChanged, this, [this, &p](int v) {
      model_->setValue(p, v);
      showValues();
    });
  }
  const ParamDecl& mode = GrayParameters[3];
  modes_ = new QButtonGroup(this);
  auto* modeRow = new QHBoxLayout;
  for (size_t i = 0; i < mode.items.size(); ++i) {
    auto* button = new QPushButton(QString::fromUtf8(mode.items[i]), this);
    button->setObjectName(QString::fromLatin1(mode.itemControls[i]));
    button->setCheckable(true);
    // The id is the item's index in mode.items; idClicked passes that index to setValue as the
    // mode value.
    modes_->addButton(button, static_cast<int>(i));
    modeRow->addWidget(button);
  }
  connect(modes_, &QButtonGroup::idClicked, this, [this, &mode](int id) {
    model_->setValue(mode, id);
    showValues();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(modeRow);
  layout->addWidget(okCancelButtons(this));
  // Fills the controls once from the model's starting values.
  showValues();
}

TGrayScaleForm::~TGrayScaleForm() = default;

void TGrayScaleForm::showValues() {
  const GraySettings& v = model_->values;
  const int values[3] = {v.red, v.green, v.blue};
  for (int i = 0; i < 3; ++i) {
    showValue(tracks_[i], values[i]);
    labels_[i]->setText(QStringLiteral("%1%").arg(values[i]));
  }
  // QButtonGroup is exclusive by default, so checking this button unchecks the others; a mode with
  // no matching button leaves the checks as they were.
  if (QAbstractButton* b = modes_->button(v.mode)) b->setChecked(true);
}

void TGrayScaleForm::done(int result) {
  // Any result other than Accepted, including Escape or the close box, reaches the model as
  // Discarded, and the model hears of it before QDialog::done ends the dialog.
  model_->close(result == QDialog::Accepted ? DialogEnd::Accepted : DialogEnd::Discarded);
  QDialog::done(result);
}

}  // namespace q24
