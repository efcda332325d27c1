/*
 * Helpers shared by the paint settings dialogs: factories for named, ranged track bars, spin edits
 * and value labels, silent value setters, a track/edit pairing, a commit of typed spin text, and
 * the colour chooser.
 */
#include "paint/paint_controls.h"

#include <QAbstractSpinBox>
#include <QColorDialog>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

namespace q24 {

QSlider* makeTrack(QWidget* parent, const char* name, int min, int max) {
  auto* track = new QSlider(Qt::Horizontal, parent);
  track->setObjectName(QString::fromLatin1(name));
  track->setRange(min, max);
  track->setMinimumWidth(120);
  return track;
}

QSpinBox* makeEdit(QWidget* parent, const char* name, int min, int max) {
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setRange(min, max);
  return edit;
}

QLabel* makeValueLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // Wide enough for a sign and four digits, so the label keeps its width as the value changes.
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("-0000")));
  return label;
}

void showValue(QSlider* track, int value) {
  // An unchanged value returns early; setValue would emit nothing anyway.
  if (track->value() == value) return;
  // The blocker restores the widget's signals when it goes out of scope.
  const QSignalBlocker quiet(track);
  track->setValue(value);
}

void showValue(QSpinBox* edit, int value) {
  if (edit->value() == value) return;
  const QSignalBlocker quiet(edit);
  edit->setValue(value);
}

void mirror(QSlider* track, QSpinBox* edit, std::function<void(int)> changed) {
  QObject::connect(track, &QSlider::valueChanged, track, [edit, changed](int v) {
    // The edit is set silently, so its own lambda does not run and changed fires once per change.
    showValue(edit, v);
    changed(v);
  });
  QObject::connect(edit, &QSpinBox::valueChanged, edit, [track, changed](int v) {
    showValue(track, v);
    changed(v);
  });
}

void takeTypedValues(QWidget* dialog) {
  // interpretText commits half-typed text, which emits valueChanged when the value differs.
  for (QAbstractSpinBox* edit : dialog->findChildren<QAbstractSpinBox*>()) edit->interpretText();
}

std::optional<ColorRecord> chooseColor(QWidget* parent, const ColorRecord& current,
                                       const QString& title) {
  QColorDialog dialog(toQColor(current), parent);
  dialog.setWindowTitle(title);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QColor c = dialog.selectedColor();
  if (!c.isValid()) return std::nullopt;
  // The copy keeps every other field of current; only the RGB values are replaced.
  ColorRecord picked = current;
  picked.setRgb(c.red(), c.green(), c.blue());
  return picked;
}

}  // namespace q24
