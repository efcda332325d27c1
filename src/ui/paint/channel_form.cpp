/*
 * Builds the transparency and channels dialog: three sliders with value labels, three channel
 * check boxes and three colour swatches, all filled from ws_.channels and ws_.channelColors by
 * showSettings. A swatch press goes through pickColor, which writes the chosen colour straight
 * into the workspace and emits uiStateChanged. The sliders and checks are read back only in done,
 * which stores them with storeChannels however the dialog closes. "Default" resets the workspace's
 * channel settings and shows them again, dropping any unstored edits on the sliders and checks.
 */
#include "paint/channel_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_buttons.h"
#include "app/tool_panel.h"
#include "app/workspace.h"
#include "paint/paint_controls.h"
#include "paint/settings_dialogs.h"

namespace q24 {

namespace {

// Indexed by swatch number, matching ws_.channelColors; the caption also titles the colour dialog
// in pickColor.
constexpr const char* SwatchCaptions[3] = {"Multiplication scaling color", "Bottom color limit",
                                           "Upper color limit"};
constexpr const char* SwatchNames[3] = {"ColorDiv", "ColorLow", "ColorHigh"};

}  // namespace

TChannelForm::TChannelForm(Workspace& ws, QWidget* parent) : QDialog(parent), ws_(ws) {
  setObjectName(QStringLiteral("TChannelForm"));
  setWindowTitle(QStringLiteral("Transparency & channels of interest"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // The reference members let the loop below assign trans_, pixelVary_ and mutate_ through
  // row.slider and row.value.
  struct Row {
    const char* caption;
    const char* track;
    const char* label;
    QSlider*& slider;
    QLabel*& value;
  };
  const Row rows[] = {
      {"Transparency %", "TrackTrans", "LabTrans", trans_, transLabel_},
      {"Pixel variation", "TrackPixelVary", "LabPixelVary", pixelVary_, pixelVaryLabel_},
      {"Mutation", "TrackMutate", "LabMutate", mutate_, mutateLabel_},
  };
  int r = 0;
  for (const Row& row : rows) {
    // The slider's range comes from the effects control registered under the track's object name,
    // so both share one set of limits.
    const EffectsControl& c = *findEffectsControl(row.track);
    row.slider = makeTrack(this, row.track, c.min, c.max);
    row.value = makeValueLabel(this, row.label);
    // Copied out because row refers into the constructor's local array, which is gone once the
    // lambda runs.
    QLabel* value = row.value;
    connect(row.slider, &QSlider::valueChanged, this,
            [value](int v) { value->setText(QString::number(v)); });
    grid->addWidget(new QLabel(QString::fromLatin1(row.caption), this), r, 0);
    grid->addWidget(row.slider, r, 1);
    // r++ moves to the next grid row only after the third column is placed.
    grid->addWidget(row.value, r++, 2);
  }
  layout->addLayout(grid);

  red_ = new QCheckBox(QStringLiteral("Red channel"), this);
  red_->setObjectName(QStringLiteral("CRed"));
  green_ = new QCheckBox(QStringLiteral("Green channel"), this);
  green_->setObjectName(QStringLiteral("CGreen"));
  blue_ = new QCheckBox(QStringLiteral("Blue channel"), this);
  blue_->setObjectName(QStringLiteral("CBlue"));
  layout->addWidget(red_);
  layout->addWidget(green_);
  layout->addWidget(blue_);

  auto* colors = new QGridLayout;
  for (int i = 0; i < 3; ++i) {
    swatches_[i] = new ColorSwatch(this);
    swatches_[i]->setObjectName(QString::fromLatin1(SwatchNames[i]));
    swatches_[i]->setFixedSize(32, 20);
    colors->addWidget(swatches_[i], i, 0);
    colors->addWidget(new QLabel(QString::fromLatin1(SwatchCaptions[i]), this), i, 1);
    // i is captured by value so each swatch opens the colour dialog for its own entry.
    connect(swatches_[i], &ColorSwatch::pressed, this, [this, i] { pickColor(i); });
  }
  layout->addLayout(colors);

  QDialogButtonBox* buttons = okCancelButtons(this);
  auto* defaults = buttons->addButton(QStringLiteral("Default"), QDialogButtonBox::ResetRole);
  defaults->setObjectName(QStringLiteral("ChannelDef"));
  connect(defaults, &QPushButton::clicked, this, [this] {
    resetChannels(ws_);
    showSettings();
  });
  layout->addWidget(buttons);
  showSettings();
}

void TChannelForm::showSettings() {
  const ChannelSettings& c = ws_.channels;
  // setValue clamps to the range from the effects control and emits valueChanged only when the
  // value differs.
  trans_->setValue(c.transparency);
  pixelVary_->setValue(c.pixelVary);
  mutate_->setValue(c.mutation);
  // Set explicitly because a stored value equal to the slider's current one emits nothing, which
  // would leave the label stale or empty; reading value() shows the clamped number.
  transLabel_->setText(QString::number(trans_->value()));
  pixelVaryLabel_->setText(QString::number(pixelVary_->value()));
  mutateLabel_->setText(QString::number(mutate_->value()));
  red_->setChecked(c.red);
  green_->setChecked(c.green);
  blue_->setChecked(c.blue);
  for (int i = 0; i < 3; ++i) swatches_[i]->setColor(toQColor(ws_.channelColors[i]));
}

void TChannelForm::pickColor(int which) {
  ColorRecord& field = ws_.channelColors[which];
  const std::optional<ColorRecord> c =
      chooseColor(this, field, QString::fromLatin1(SwatchCaptions[which]));
  if (!c) return;
  // Stored at once, unlike the sliders and checks; done copies only ws_.channels, so channelColors
  // is never rewritten there.
  field = *c;
  swatches_[which]->setColor(toQColor(field));
  emit ws_.uiStateChanged();
}

void TChannelForm::done(int result) {
  // Starting from the current settings keeps any field the dialog has no widget for.
  ChannelSettings values = ws_.channels;
  values.transparency = trans_->value();
  values.pixelVary = pixelVary_->value();
  values.mutation = mutate_->value();
  values.red = red_->isChecked();
  values.green = green_->isChecked();
  values.blue = blue_->isChecked();
  // Runs for any result, so Cancel and closing the window store the edits too.
  storeChannels(ws_, values);
  QDialog::done(result);
}

}  // namespace q24
