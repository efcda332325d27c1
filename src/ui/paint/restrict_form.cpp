/*
 * Builds the colour-restriction dialog from the workspace's restriction settings: one radio button
 * for each restriction index in the "Rest" control's range, with the last one followed by the low
 * and high colour swatches, and an epsilon slider with its value label. showSettings copies
 * ws_.restrictions into the widgets, both at construction and after "Default" resets them. A
 * colour picked on a swatch is written straight into ws_.restrictions, so it stays even if the
 * dialog is cancelled. The chosen index and the epsilon are stored only when accept passes them to
 * acceptRestrictions.
 */
#include "paint/restrict_form.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_buttons.h"
#include "app/tool_panel.h"
#include "app/workspace.h"
#include "paint/paint_controls.h"
#include "paint/settings_dialogs.h"

namespace q24 {

namespace {

// Indexed by restriction number 0 to 16. caption() rejects anything outside that range, so the
// entry count and the range check must change together.
constexpr const char* Captions[17] = {
    "No restrictions, apply action to all pixels.",
    "Apply action to all pixels where: MAX(R,G,B) > Epsilon",
    "Apply action to all pixels where: MIN(R,G,B) < Epsilon",
    "Pixel restriction: RGB = FOREGROUND Color (+/- Epsilon)",
    "Pixel restriction: R = G = B (+/- Epsilon)",
    "Red ch. maximum: R = MAX(R,G,B) + Epsilon ",
    "Red ch. medium: R = MID(R,G,B) + Epsilon",
    "Red ch. minimum: R = MIN(R,G,B) - Epsilon",
    "Green ch. maximum: G = MAX(R,G,B) + Epsilon ",
    "Green ch. medium: G = MID(R,G,B) + Epsilon",
    "Green ch. minimum: G = MIN(R,G,B) - Epsilon",
    "Blue ch. maximum: B = MAX(R,G,B) + Epsilon ",
    "Blue ch. medium: B = MID(R,G,B) + Epsilon",
    "Blue ch. minimum: B = MIN(R,G,B) - Epsilon",
    "Apply action on randomly chosen pixels.",
    "Pixel restriction: RGB = BACKGROUND Color (+/- Epsilon)",
    "Color range restriction:",
};

}  // namespace

// Numbers below 10 get two leading spaces so that one- and two-digit numbers line up. For example,
// index 3 gives "  3. Pixel restriction: ..." and index 16 gives "16. Color range restriction:".
// An index outside 0..16 gives an empty string.
QString TRestrictForm::caption(int index) {
  if (index < 0 || index > 16) return {};
  const QString number = index < 10 ? QStringLiteral("  %1. ").arg(index) : QStringLiteral("%1. ").arg(index);
  return number + QString::fromLatin1(Captions[index]);
}

TRestrictForm::TRestrictForm(Workspace& ws, QWidget* parent) : QDialog(parent), ws_(ws) {
  setObjectName(QStringLiteral("TRestrictForm"));
  setWindowTitle(QStringLiteral("Color restrictions ..."));
  // Both lookups are dereferenced without a check, so both controls must exist. The "Rest" range
  // must also lie within 0..16, or the buttons outside it get empty captions.
  const EffectsControl& rest = *findEffectsControl("Rest");
  const EffectsControl& epsi = *findEffectsControl("TrackEpsi");

  auto* layout = new QVBoxLayout(this);
  rest_ = new QButtonGroup(this);
  // Each button's id is its restriction index, so button(index) and checkedId() map directly onto
  // RestrictionSettings::index.
  for (int i = rest.min; i <= rest.max; ++i) {
    auto* radio = new QRadioButton(caption(i), this);
    radio->setObjectName(QStringLiteral("Rest%1").arg(i));
    rest_->addButton(radio, i);
    // Every button but the last goes straight into the column. The one at rest.max shares a row
    // with the two limit swatches.
    if (i < rest.max) {
      layout->addWidget(radio);
      continue;
    }
    // The colour range sits between the two limit colours.
    auto* row = new QHBoxLayout;
    row->addWidget(radio);
    low_ = new ColorSwatch(this);
    low_->setObjectName(QStringLiteral("ColorLow"));
    low_->setToolTip(QStringLiteral("Low color"));
    low_->setFixedSize(32, 20);
    high_ = new ColorSwatch(this);
    high_->setObjectName(QStringLiteral("ColorHigh"));
    high_->setToolTip(QStringLiteral("High color"));
    high_->setFixedSize(32, 20);
    row->addWidget(low_);
    row->addWidget(high_);
    row->addStretch(1);
    layout->addLayout(row);
  }

  auto* epsilonRow = new QHBoxLayout;
  epsilonRow->addWidget(new QLabel(QStringLiteral("Epsilon"), this));
  epsilon_ = makeTrack(this, "TrackEpsi", epsi.min, epsi.max);
  epsilonLabel_ = makeValueLabel(this, "LabEpsi");
  epsilonRow->addWidget(epsilon_, 1);
  epsilonRow->addWidget(epsilonLabel_);
  layout->addLayout(epsilonRow);

  QDialogButtonBox* buttons = okCancelButtons(this);
  auto* defaults = buttons->addButton(QStringLiteral("Default"), QDialogButtonBox::ResetRole);
  defaults->setObjectName(QStringLiteral("RestrictDef"));
  layout->addWidget(buttons);

  // The label follows the slider on every change, including the setValue in showSettings.
  connect(epsilon_, &QSlider::valueChanged, this,
          [this](int v) { epsilonLabel_->setText(QString::number(v)); });
  connect(low_, &ColorSwatch::pressed, this, [this] { pickColor(false); });
  connect(high_, &ColorSwatch::pressed, this, [this] { pickColor(true); });
  // resetRestrictions changes the workspace values themselves, and showSettings then redisplays
  // them, so the reset stands even if Cancel follows.
  connect(defaults, &QPushButton::clicked, this, [this] {
    resetRestrictions(ws_);
    showSettings();
  });
  showSettings();
}

void TRestrictForm::showSettings() {
  const RestrictionSettings& r = ws_.restrictions;
  // If the stored index has no button, the current check is left as it is.
  if (QAbstractButton* b = rest_->button(r.index)) b->setChecked(true);
  epsilon_->setValue(r.epsilon);
  // Reads the value back from the slider rather than r.epsilon, so the label shows the value after
  // the slider has clamped it to its range.
  epsilonLabel_->setText(QString::number(epsilon_->value()));
  low_->setColor(toQColor(r.low));
  high_->setColor(toQColor(r.high));
}

void TRestrictForm::pickColor(bool high) {
  // A reference into the workspace, so a chosen colour is stored at once, not on "OK".
  ColorRecord& field = high ? ws_.restrictions.high : ws_.restrictions.low;
  const std::optional<ColorRecord> c =
      chooseColor(this, field, high ? QStringLiteral("High color") : QStringLiteral("Low color"));
  // A cancelled colour choice returns an empty optional and changes nothing.
  if (!c) return;
  field = *c;
  (high ? high_ : low_)->setColor(toQColor(field));
  emit ws_.uiStateChanged();
}

void TRestrictForm::accept() {
  // checkedId() is -1 when no button is checked, and then the stored index is passed back
  // unchanged.
  acceptRestrictions(ws_, rest_->checkedId() < 0 ? ws_.restrictions.index : rest_->checkedId(),
                     epsilon_->value());
  QDialog::accept();
}

}  // namespace q24
