#pragma once
// Widgets the painting engine's settings dialogs share: named track bars
// and spin edits, pairs of them that mirror each other without echo, and
// the colour chooser behind a swatch.

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

#include "base/color_record.h"

class QLabel;
class QSlider;
class QSpinBox;
class QWidget;

namespace q24 {

QSlider* makeTrack(QWidget* parent, const char* name, int min, int max);
QSpinBox* makeEdit(QWidget* parent, const char* name, int min, int max);
QLabel* makeValueLabel(QWidget* parent, const char* name);

// Sets a widget's value without its change handler hearing of it.
void showValue(QSlider* track, int value);
void showValue(QSpinBox* edit, int value);

// A track and an edit of one range that follow each other: a change of
// either shows on the other with the other's handler detached, then
// `changed` gets the value.
void mirror(QSlider* track, QSpinBox* edit, std::function<void(int)> changed);

// Takes what is typed into the spin edits of a dialog and not yet entered,
// as leaving the edit would.
void takeTypedValues(QWidget* dialog);

inline QColor toQColor(const ColorRecord& c) { return QColor(c.red(), c.green(), c.blue()); }

// The colour dialog started at `current`; nothing when it was cancelled.
// Only the colour of the returned record differs from `current`.
std::optional<ColorRecord> chooseColor(QWidget* parent, const ColorRecord& current,
                                       const QString& title);

}  // namespace q24
