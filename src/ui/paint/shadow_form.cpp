/*
 * Edits a working copy of the workspace's shadow settings (values_), taken at construction. The
 * controls write into that copy, and only accept hands it to acceptShadow. The preview holds a
 * fixed white square (shape_) and a square in the shadow colour (shadow_) placed beneath it at the
 * current offsets, so changing an offset moves the shadow at once. "Default" is the one action
 * that touches the workspace directly: it resets ws_.shadow and then reloads the copy from it.
 */
#include "paint/shadow_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/dialogs/dialog_buttons.h"
#include "app/tool_panel.h"
#include "app/workspace.h"
#include "paint/paint_controls.h"
#include "paint/settings_dialogs.h"

namespace q24 {

namespace {

constexpr int ShapeSize = 50;
// Room for the shadow at the largest offsets on every side.
constexpr int ShapeAt = 110;
// 2 * 110 + 50 = 270 pixels square. At an offset of +110, the shadow's left edge sits at 220 and
// its right edge at 270, the preview's edge; at -110, it sits at 0.
constexpr int PreviewSize = 2 * ShapeAt + ShapeSize;

// Colours a frame through a style sheet with a one-pixel black border. QColor::name() gives the
// "#rrggbb" form.
void fill(QFrame* frame, const QColor& color) {
  frame->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;")
                           .arg(color.name()));
}

}  // namespace

// values_ starts as a copy of ws.shadow, so edits stay local until accept.
TShadowForm::TShadowForm(Workspace& ws, QWidget* parent)
    : QDialog(parent), ws_(ws), values_(ws.shadow) {
  setObjectName(QStringLiteral("TShadowForm"));
  setWindowTitle(QStringLiteral("Shadow settings..."));

  auto* typeBox = new QGroupBox(QStringLiteral("Shadow"), this);
  typeBox->setObjectName(QStringLiteral("ShadowType"));
  auto* typeLayout = new QVBoxLayout(typeBox);
  type_ = new QButtonGroup(this);
  // Button ids 0 to 2 are the values stored in ShadowSettings::type.
  const char* const typeTexts[] = {"No shadow", "Drop shadow", "Drop shadow with dark border on shape"};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(QString::fromLatin1(typeTexts[i]), typeBox);
    radio->setObjectName(QStringLiteral("ShadowType%1").arg(i));
    type_->addButton(radio, i);
    typeLayout->addWidget(radio);
  }

  auto* preview = new QFrame(this);
  preview->setObjectName(QStringLiteral("ShadowPreview"));
  preview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  preview->setFixedSize(PreviewSize, PreviewSize);
  shadow_ = new QFrame(preview);
  shadow_->setObjectName(QStringLiteral("Shape1"));
  shadow_->setFixedSize(ShapeSize, ShapeSize);
  shape_ = new QFrame(preview);
  shape_->setObjectName(QStringLiteral("Shape2"));
  shape_->setFixedSize(ShapeSize, ShapeSize);
  // The shape stays fixed at (110, 110). raise() keeps it above shadow_, which was created
  // earlier, so the shadow shows only where the offsets move it out from under the shape.
  shape_->move(ShapeAt, ShapeAt);
  fill(shape_, QColor(255, 255, 255));
  shape_->raise();

  auto* grid = new QGridLayout;
  // Builds a slider and a spin box for one integer field of ShadowSettings, chosen by pointer to
  // member, with bounds from the named effects control. mirror keeps the two in step, and its
  // callback stores the value and repositions the shadow. With keyboard tracking off, a typed
  // number is reported only when editing finishes, not on each keystroke.
  auto pair = [this, grid](int row, const QString& caption, const char* control, const char* trackName,
                           const char* editName, QSlider*& track, QSpinBox*& edit, int ShadowSettings::*field) {
    const EffectsControl& c = *findEffectsControl(control);
    track = makeTrack(this, trackName, c.min, c.max);
    edit = makeEdit(this, editName, c.min, c.max);
    edit->setKeyboardTracking(false);
    mirror(track, edit, [this, field](int v) {
      values_.*field = v;
      placeShadow();
    });
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(track, row, 1);
    grid->addWidget(edit, row, 2);
  };
  pair(0, QStringLiteral("X offset"), "X_track", "X_track", "XEdit", xTrack_, xEdit_,
       &ShadowSettings::xOffset);
  pair(1, QStringLiteral("Y offset"), "Y_track", "Y_track", "YEdit", yTrack_, yEdit_,
       &ShadowSettings::yOffset);
  blur_ = new QCheckBox(QStringLiteral("Blur kernel"), this);
  blur_->setObjectName(QStringLiteral("BlurChk"));
  grid->addWidget(blur_, 2, 0, 1, 3);
  pair(3, QStringLiteral("Kernel"), "Blur_track", "Blur_track", "BlurEdit", blurTrack_, blurEdit_,
       &ShadowSettings::kernel);
  pair(4, QStringLiteral("Shadow capacity"), "Qpct_track", "Qpct_track", "QpctEdit", qpctTrack_,
       qpctEdit_, &ShadowSettings::capacity);
  color_ = new ColorSwatch(this);
  color_->setObjectName(QStringLiteral("Shape3"));
  color_->setFixedSize(32, 20);
  grid->addWidget(new QLabel(QStringLiteral("Shadow color"), this), 5, 0);
  grid->addWidget(color_, 5, 1, Qt::AlignLeft);

  QDialogButtonBox* buttons = okCancelButtons(this);
  auto* defaults = buttons->addButton(QStringLiteral("Default"), QDialogButtonBox::ResetRole);
  defaults->setObjectName(QStringLiteral("ShadowDef"));

  auto* right = new QVBoxLayout;
  right->addWidget(typeBox);
  right->addLayout(grid);
  right->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(preview);
  top->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);

  // idClicked fires only on user clicks, not when showSettings checks a button, so the stored type
  // is not rewritten by the display itself.
  connect(type_, &QButtonGroup::idClicked, this, [this](int id) { values_.type = id; });
  connect(blur_, &QCheckBox::toggled, this, [this](bool on) { values_.blur = on; });
  connect(color_, &ColorSwatch::pressed, this, &TShadowForm::pickColor);
  // Unlike the other controls, this writes to the workspace immediately. values_ is then reloaded,
  // so any unsaved edits in the dialog are dropped.
  connect(defaults, &QPushButton::clicked, this, [this] {
    resetShadow(ws_);
    values_ = ws_.shadow;
    showSettings();
  });
  showSettings();
}

void TShadowForm::showSettings() {
  // Works from a snapshot of values_, so the fields read further down are the ones held on entry,
  // even if setting a control writes back into values_.
  const ShadowSettings v = values_;
  if (QAbstractButton* b = type_->button(v.type)) b->setChecked(true);
  showValue(xTrack_, v.xOffset);
  showValue(xEdit_, v.xOffset);
  showValue(yTrack_, v.yOffset);
  showValue(yEdit_, v.yOffset);
  blur_->setChecked(v.blur);
  showValue(blurTrack_, v.kernel);
  showValue(blurEdit_, v.kernel);
  showValue(qpctTrack_, v.capacity);
  showValue(qpctEdit_, v.capacity);
  color_->setColor(toQColor(v.color));
  fill(shadow_, toQColor(v.color));
  // Called after the offsets are shown, so the shadow matches the displayed values.
  placeShadow();
}

void TShadowForm::placeShadow() {
  // For example, offsets (10, -5) place the shadow's top-left corner at (120, 105).
  shadow_->move(ShapeAt + values_.xOffset, ShapeAt + values_.yOffset);
}

void TShadowForm::pickColor() {
  // A cancelled choice leaves both the copy and the preview unchanged.
  const std::optional<ColorRecord> c = chooseColor(this, values_.color, QStringLiteral("Shadow color"));
  if (!c) return;
  values_.color = *c;
  color_->setColor(toQColor(values_.color));
  fill(shadow_, toQColor(values_.color));
}

void TShadowForm::accept() {
  // Comes before acceptShadow. With keyboard tracking off, a number still being typed has not yet
  // reached values_ through the mirror callback.
  takeTypedValues(this);
  acceptShadow(ws_, values_);
  QDialog::accept();
}

}  // namespace q24
