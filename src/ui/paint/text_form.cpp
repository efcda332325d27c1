/*
 * Fills the "Edit Text" dialog from ws.textSettings and shows the font held in ws.textFont. A font
 * chosen with "Change font" is written to ws_.textFont as soon as the font dialog returns OK, even
 * if this dialog is later cancelled. The text, sampling mode, factor, rotation and angle are
 * collected into a fresh TextSettings only in accept and handed to Workspace::acceptTextSettings.
 * placeAt positions the dialog from the cursor after the layout has been sized.
 */
#include "paint/text_form.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/dialogs/dialog_buttons.h"
#include "app/workspace.h"
#include "paint/paint_controls.h"

namespace q24 {

TTextForm::TTextForm(Workspace& ws, QWidget* parent) : QDialog(parent), ws_(ws) {
  setObjectName(QStringLiteral("TTextForm"));
  setWindowTitle(QStringLiteral("Edit Text"));
  const TextSettings& t = ws.textSettings;

  edit_ = new QLineEdit(t.text, this);
  edit_->setObjectName(QStringLiteral("TextEdit"));
  // Input longer than MaxTextLength characters is cut off by the line edit itself.
  edit_->setMaxLength(MaxTextLength);

  aliased_ = new QRadioButton(QStringLiteral("normal aliased text"), this);
  aliased_->setObjectName(QStringLiteral("TextAliased"));
  super_ = new QRadioButton(QStringLiteral("super sampling antialias : "), this);
  super_->setObjectName(QStringLiteral("TextSuperSampling"));
  (t.superSampling ? super_ : aliased_)->setChecked(true);
  factor_ = makeEdit(this, "PPsuperEdit", MinSuperFactor, MaxSuperFactor);
  showValue(factor_, t.superFactor);

  rotate_ = new QCheckBox(QStringLiteral("Rotate"), this);
  rotate_->setObjectName(QStringLiteral("TextRotate"));
  rotate_->setChecked(t.rotate);
  angleTrack_ = makeTrack(this, "PPRoto_track", -MaxTextAngle, MaxTextAngle);
  angle_ = makeEdit(this, "PPRotoEdit", -MaxTextAngle, MaxTextAngle);
  showValue(angleTrack_, t.angle);
  showValue(angle_, t.angle);
  // The callback does nothing: the slider and spin box are only kept in step, and accept reads the
  // angle from the spin box.
  mirror(angleTrack_, angle_, [](int) {});

  fontLabel_ = new QLabel(this);
  fontLabel_->setObjectName(QStringLiteral("LabFont"));
  auto* fontButton = new QPushButton(QStringLiteral("Change font"), this);
  fontButton->setObjectName(QStringLiteral("ChangeFont"));
  connect(fontButton, &QPushButton::clicked, this, &TTextForm::changeFont);

  auto* grid = new QGridLayout;
  grid->addWidget(aliased_, 0, 0, 1, 2);
  grid->addWidget(super_, 1, 0);
  grid->addWidget(factor_, 1, 1);
  grid->addWidget(rotate_, 2, 0);
  grid->addWidget(angle_, 2, 1);
  grid->addWidget(angleTrack_, 3, 0, 1, 2);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addLayout(grid);
  layout->addWidget(fontLabel_);
  layout->addWidget(fontButton);
  layout->addWidget(okCancelButtons(this));

  fontLabel_->setText(fontLabel(ws.textFont));
  edit_->setFocus();
}

void TTextForm::placeAt(QPoint cursor, const QRect& viewRect) {
  // adjustSize() runs first so that frameGeometry() reports the laid-out height used to decide
  // whether the dialog fits above the cursor.
  adjustSize();
  const ScreenPoint at = textDialogPlace({cursor.x(), cursor.y()}, viewRect.top(),
                                         viewRect.height(), frameGeometry().height());
  move(at.x, at.y);
}

void TTextForm::changeFont() {
  TextFont& f = ws_.textFont;
  QFont current(f.name);
  // QFont rejects point sizes of 0 or less, so a stored size below 1 is raised to 1.
  current.setPointSize(std::max(1, f.size));
  current.setBold(f.bold);
  current.setItalic(f.italic);
  current.setUnderline(f.underline);
  current.setStrikeOut(f.strikeOut);
  bool ok = false;
  // ok stays false when the user cancels, and then the stored font is left untouched.
  const QFont chosen = QFontDialog::getFont(&ok, current, this, QStringLiteral("Font"));
  if (!ok) return;
  f.name = chosen.family();
  // pointSize() is -1 for a font sized in pixels, and the old size is kept in that case. The
  // result is clamped to 1..999; for example, a chosen size of 1200 is stored as 999.
  f.size = std::clamp(chosen.pointSize() > 0 ? chosen.pointSize() : f.size, 1, 999);
  f.bold = chosen.bold();
  f.italic = chosen.italic();
  f.underline = chosen.underline();
  f.strikeOut = chosen.strikeOut();
  fontLabel_->setText(fontLabel(f));
}

void TTextForm::accept() {
  takeTypedValues(this);
  // Fields not set below keep their TextSettings defaults.
  TextSettings t;
  t.text = edit_->text();
  t.superSampling = super_->isChecked();
  t.superFactor = factor_->value();
  t.rotate = rotate_->isChecked();
  t.angle = angle_->value();
  ws_.acceptTextSettings(t);
  QDialog::accept();
}

}  // namespace q24
