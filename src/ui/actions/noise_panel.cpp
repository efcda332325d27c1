// The noise panel's own widget: "Kernel", which opens "Noise kernel..."
// (the lattice's width and height in cells) and draws a new lattice when it
// is closed with "OK".
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "actions/action_panel.h"
#include "actions/noise.h"
#include "app/workspace.h"

namespace q24 {

namespace {

// Limits shared by both spin boxes. "Default" sets each field to 40 cells, and any value outside
// 3..200 is clamped by the spin box range.
constexpr int KernelMin = 3, KernelMax = 200, KernelDefault = 40;

// TNoiseKernel: while "Square kernel" is checked a change of either field
// sets the other to the same value.
class NoiseKernelDialog final : public QDialog {
 public:
  // Both fields start at the noise action's current kernel size. "Square kernel" starts checked,
  // so from the first edit the width and height are kept equal.
  NoiseKernelDialog(int width, int height, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Noise kernel..."));
    width_ = field("NoiseKernel_width", width);
    height_ = field("NoiseKernel_height", height);
    auto* square = new QCheckBox(QStringLiteral("Square kernel"), this);
    square->setObjectName(QStringLiteral("NoiseKernel_square"));
    square->setChecked(true);
    // couple(other) builds the slot for one field: while the box is checked it copies the new
    // value into `other`. The QSignalBlocker stops that copy from running the other field's own
    // slot back into this one. For example, typing 50 in Width quietly sets Height to 50.
    auto couple = [this, square](QSpinBox* other) {
      return [other, square](int v) {
        if (!square->isChecked()) return;
        const QSignalBlocker quiet(other);
        other->setValue(v);
      };
    };
    connect(width_, &QSpinBox::valueChanged, this, couple(height_));
    connect(height_, &QSpinBox::valueChanged, this, couple(width_));
    auto* byDefault = button("Default", "NoiseKernel_default");
    // With "Square kernel" checked, the first setValue already copies 40 to Height, and the second
    // then changes nothing.
    connect(byDefault, &QPushButton::clicked, this, [this] {
      width_->setValue(KernelDefault);
      height_->setValue(KernelDefault);
    });
    connect(button("OK", "NoiseKernel_ok"), &QPushButton::clicked, this, &QDialog::accept);
    connect(button("Cancel", "NoiseKernel_cancel"), &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Width"), width_);
    form->addRow(QStringLiteral("Height"), height_);
    auto* buttons = new QHBoxLayout;
    // Every QPushButton child goes into the button row. Only the three made by button() exist at
    // this point.
    for (QPushButton* b : findChildren<QPushButton*>()) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(square);
    layout->addLayout(buttons);
  }
  // Meaningful once exec() has returned Accepted.
  int kernelWidth() const { return width_->value(); }
  int kernelHeight() const { return height_->value(); }

 private:
  QSpinBox* field(const char* name, int value) {
    auto* box = new QSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(KernelMin, KernelMax);
    box->setValue(value);
    return box;
  }
  QPushButton* button(const char* text, const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  }

  QSpinBox* width_;
  QSpinBox* height_;
};

}  // namespace

// Adds "Kernel" to a noise panel. For any other module the cast yields null and the panel is left
// as it is.
void noisePanelHook(ActionPanel& panel) {
  auto* action = dynamic_cast<NoiseAction*>(&panel.module());
  if (!action) return;
  Workspace& ws = panel.workspace();
  auto* kernel = new QPushButton(QStringLiteral("Kernel"), &panel);
  kernel->setObjectName(QStringLiteral("Noise_kernel"));
  panel.body()->addWidget(kernel);
  // The button shows only for noise types from NoiseLinear2D on in the enum order. `shown` runs
  // now and again after each parameter change, so switching the type hides or shows it.
  auto shown = [action, kernel] { kernel->setVisible(action->settings.type >= NoiseLinear2D); };
  shown();
  QObject::connect(&ws, &Workspace::actionParametersChanged, kernel, shown);
  // The dialog is modal and lives on the stack, and Cancel leaves the settings untouched. On OK
  // the width and height go through the workspace as two separate parameter changes, width first.
  // Both find() results are dereferenced, so the noise parameters must declare both names.
  QObject::connect(kernel, &QPushButton::clicked, kernel, [&ws, action, kernel] {
    NoiseKernelDialog dialog(action->settings.kernelWidth, action->settings.kernelHeight, kernel->window());
    if (dialog.exec() != QDialog::Accepted) return;
    const ParamBlock block = action->parameters();
    ws.setActionParameter(*action, *block.find("noiseKernelWidth"), dialog.kernelWidth());
    ws.setActionParameter(*action, *block.find("noiseKernelHeight"), dialog.kernelHeight());
  });
}

}  // namespace q24
