/*
 * Turns parameter declarations into a panel of Qt controls and keeps them in step with the values.
 * addRow makes one cell per declaration (caption, control, optional value label), records it in
 * bound_, and places it in body_ either as a new row or inside the previous one. Every control
 * signal goes through edited, which forwards to changed unless showValues is writing, so loading
 * values never echoes back as an edit. The slots and bound_ keep references to the ParamDecl
 * objects, so those must outlive the panel.
 */
#include "app/declared_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "paint/paint_controls.h"

namespace q24 {

namespace {

QString text(const char* s) { return QString::fromUtf8(s); }

// Turns a stored colour value into a stylesheet that paints the swatch in that colour with a gray
// border.
QString swatchStyle(uint32_t colorRef) {
  const ColorRecord c = ColorRecord::fromColorRef(colorRef);
  return QStringLiteral("background-color: rgb(%1, %2, %3); border: 1px solid gray;")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue());
}

}  // namespace

DeclaredPanel::DeclaredPanel(QWidget* parent) : QWidget(parent) {
  body_ = new QVBoxLayout(this);
  body_->setContentsMargins(2, 2, 2, 2);
  body_->setSpacing(3);
}

// Declarations flagged ParamNoPanel get no control and no bound_ entry, so showValues never
// touches them.
void DeclaredPanel::addRows(std::span<const ParamDecl> decls) {
  for (const ParamDecl& p : decls)
    if (!(p.flags & ParamNoPanel)) addRow(p);
}

void DeclaredPanel::addRow(const ParamDecl& p) {
  auto* cell = new QWidget(this);
  // Lists and vertical-flagged rows stack the caption above the control; all other rows put it to
  // the left.
  const bool above = p.kind == ParamKind::List || (p.flags & ParamVertical);
  QBoxLayout* layout = above ? static_cast<QBoxLayout*>(new QVBoxLayout(cell))
                             : static_cast<QBoxLayout*>(new QHBoxLayout(cell));
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(3);
  // No separate caption when the caption is empty or suppressed, or when the control shows its own
  // text: a radio group's title, a check box or a button.
  const bool labelled = *p.caption && !(p.flags & ParamNoCaption) && p.kind != ParamKind::Radio &&
                        p.kind != ParamKind::Check && p.kind != ParamKind::Button;
  QLabel* caption = labelled ? new QLabel(text(p.caption), cell) : nullptr;
  if (caption) layout->addWidget(caption);
  QWidget* control = makeControl(p, cell);
  // In a stacked cell the control takes stretch 1 so it fills the space under the caption.
  // Vertical-flagged controls are centred across the cell.
  layout->addWidget(control, above ? 1 : 0, (p.flags & ParamVertical) ? Qt::AlignHCenter : Qt::Alignment());
  QLabel* value = nullptr;
  if (p.flags & ParamValueLabel) {
    value = new QLabel(cell);
    value->setObjectName(text(p.control) + QStringLiteral("_lab"));
    value->setAlignment(Qt::AlignCenter);
    layout->addWidget(value);
  }
  // bound_ keeps the declaration order, and showValues walks it in that order.
  bound_.push_back({&p, cell, control, caption, value});

  // A row of its own, or the row of the control before it.
  QHBoxLayout* row = nullptr;
  // ParamSameRow joins the previous body item only when that item is a horizontal layout. With an
  // empty body, or a last item that is not an HBox, a fresh row is started. A shared row keeps the
  // stretch of the declaration that opened it.
  if ((p.flags & ParamSameRow) && body_->count() > 0)
    row = qobject_cast<QHBoxLayout*>(body_->itemAt(body_->count() - 1)->layout());
  if (!row) {
    row = new QHBoxLayout;
    row->setSpacing(6);
    body_->addLayout(row, p.stretch);
  }
  row->addWidget(cell, 1);
}

QWidget* DeclaredPanel::makeControl(const ParamDecl& p, QWidget* cell) {
  const QString name = text(p.control);
  // Integer controls get the bounds truncated to int, while Real uses the double bounds as they
  // are.
  const int min = static_cast<int>(p.min), max = static_cast<int>(p.max);
  switch (p.kind) {
    case ParamKind::List: {
      auto* list = new QListWidget(cell);
      for (const char* item : p.items) list->addItem(text(item));
      // The -1 sent when the list's selection is cleared is ignored.
      connect(list, &QListWidget::currentRowChanged, this, [this, &p](int r) {
        if (r >= 0) edited(p, r);
      });
      list->setObjectName(name);
      return list;
    }
    case ParamKind::Radio: {
      auto* box = new QGroupBox(text(p.caption), cell);
      auto* grid = new QGridLayout(box);
      grid->setContentsMargins(4, 2, 4, 2);
      auto* group = new QButtonGroup(box);
      // A column count of 0 puts every button in one row. For example, 5 items with 2 columns lay
      // out in rows of 2, 2 and 1.
      const int columns = p.columns > 0 ? p.columns : static_cast<int>(p.items.size());
      for (size_t i = 0; i < p.items.size(); ++i) {
        auto* button = new QRadioButton(text(p.items[i]), box);
        // Buttons beyond the end of itemControls get no object name.
        if (i < p.itemControls.size()) button->setObjectName(text(p.itemControls[i]));
        group->addButton(button, static_cast<int>(i));
        grid->addWidget(button, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
      }
      connect(group, &QButtonGroup::idToggled, this, [this, &p](int id, bool on) {
        if (on) edited(p, id);
      });
      box->setObjectName(name);
      return box;
    }
    case ParamKind::Spin: {
      auto* edit = makeEdit(cell, p.control, min, max);
      // A typed number counts once it is complete (Enter, or the focus
      // leaving): its first digits alone could be out of a coupled range.
      edit->setKeyboardTracking(false);
      connect(edit, &QSpinBox::valueChanged, this, [this, &p](int v) { edited(p, v); });
      return edit;
    }
    case ParamKind::Track: {
      auto* track = makeTrack(cell, p.control, min, max);
      if (p.flags & ParamVertical) {
        track->setOrientation(Qt::Vertical);
        track->setTickPosition(QSlider::TicksBothSides);
        track->setMinimumWidth(0);
        track->setMinimumHeight(120);
        track->setCursor(Qt::PointingHandCursor);
      }
      connect(track, &QSlider::valueChanged, this, [this, &p](int v) { edited(p, v); });
      return track;
    }
    case ParamKind::Check: {
      auto* check = new QCheckBox(text(p.caption), cell);
      check->setObjectName(name);
      connect(check, &QCheckBox::toggled, this, [this, &p](bool on) { edited(p, on ? 1 : 0); });
      return check;
    }
    case ParamKind::Real: {
      auto* edit = new QDoubleSpinBox(cell);
      edit->setObjectName(name);
      // Without declared values the box shows 4 decimals and steps by 1.
      edit->setDecimals(p.decimals > 0 ? p.decimals : 4);
      edit->setRange(p.min, p.max);
      edit->setSingleStep(p.step > 0 ? p.step : 1);
      edit->setKeyboardTracking(false);
      connect(edit, &QDoubleSpinBox::valueChanged, this, [this, &p](double v) { edited(p, v); });
      return edit;
    }
    case ParamKind::Colour: {
      auto* swatch = new QPushButton(cell);
      swatch->setObjectName(name);
      swatch->setFixedSize(36, 20);
      connect(swatch, &QPushButton::clicked, this, [this, &p] {
        // The current colour is read from values(), not from the swatch, so the dialog opens on
        // the stored value. An empty result from chooseColor changes nothing.
        const ColorRecord current = ColorRecord::fromColorRef(static_cast<uint32_t>(values().value(p)));
        if (const std::optional<ColorRecord> c = chooseColor(this, current, text(p.caption))) edited(p, c->value);
      });
      return swatch;
    }
    case ParamKind::Combo: {
      auto* combo = new QComboBox(cell);
      for (const char* item : p.items) combo->addItem(text(item));
      connect(combo, &QComboBox::currentIndexChanged, this, [this, &p](int r) {
        if (r >= 0) edited(p, r);
      });
      combo->setObjectName(name);
      return combo;
    }
    case ParamKind::Button: {
      auto* button = new QPushButton(text(p.caption), cell);
      button->setObjectName(name);
      // A button reports through pressed, not edited, so showing_ never blocks it.
      connect(button, &QPushButton::clicked, this, [this, &p] { pressed(p); });
      return button;
    }
    case ParamKind::Label: {
      auto* label = new QLabel(cell);
      label->setObjectName(name);
      return label;
    }
  }
  // Reached only for a kind outside the switch; such a row gets an empty placeholder widget.
  return new QWidget(cell);
}

// showing_ is true only while showValues runs, so programmatic updates are not reported as user
// edits.
void DeclaredPanel::edited(const ParamDecl& p, double value) {
  if (!showing_) changed(p, value);
}

void DeclaredPanel::showValues() {
  showing_ = true;
  // The values are read once for the whole pass.
  const ParamBlock block = values();
  for (const Bound& b : bound_) {
    const ParamDecl& p = *b.decl;
    b.cell->setVisible(shown(p));
    b.control->setEnabled(enabled(p));
    // The caption is recomputed on every pass, so it can follow other values. Buttons and check
    // boxes show it as their own text.
    const QString caption = captionOf(p);
    if (b.caption) b.caption->setText(caption);
    if (p.kind == ParamKind::Button) static_cast<QPushButton*>(b.control)->setText(caption);
    if (p.kind == ParamKind::Check) static_cast<QCheckBox*>(b.control)->setText(caption);
    // Declarations without a value stop after visibility, enabled state and caption.
    if (!p.hasValue()) continue;
    const double v = block.value(p);
    if (b.value) b.value->setText(valueText(p, v));
    // Integer controls get the value rounded to the nearest whole number, halves away from zero:
    // 2.5 becomes 3.
    const int n = static_cast<int>(std::lround(v));
    const QSignalBlocker quiet(b.control);
    switch (p.kind) {
      case ParamKind::List: {
        auto* list = static_cast<QListWidget*>(b.control);
        // A row that is already current is not set again. An out-of-range value clears the
        // selection instead of leaving the old row.
        if (list->currentRow() != n) list->setCurrentRow(n >= 0 && n < list->count() ? n : -1);
        break;
      }
      case ParamKind::Radio:
        // The button group is a separate object inside the box, so its own idToggled has to be
        // blocked too. A value with no matching button leaves the previous check as it was.
        if (auto* group = b.control->findChild<QButtonGroup*>()) {
          const QSignalBlocker quietGroup(group);
          if (QAbstractButton* button = group->button(n)) button->setChecked(true);
        }
        break;
      case ParamKind::Spin: static_cast<QSpinBox*>(b.control)->setValue(n); break;
      case ParamKind::Track: static_cast<QSlider*>(b.control)->setValue(n); break;
      case ParamKind::Check: static_cast<QCheckBox*>(b.control)->setChecked(n != 0); break;
      // The real box gets the unrounded value.
      case ParamKind::Real: static_cast<QDoubleSpinBox*>(b.control)->setValue(v); break;
      case ParamKind::Colour: b.control->setStyleSheet(swatchStyle(static_cast<uint32_t>(v))); break;
      case ParamKind::Label:
        static_cast<QLabel*>(b.control)->setText(valueText(p, v));
        break;
      case ParamKind::Combo: {
        auto* combo = static_cast<QComboBox*>(b.control);
        // Same rule as the list: unchanged index untouched, out-of-range clears.
        if (combo->currentIndex() != n) combo->setCurrentIndex(n >= 0 && n < combo->count() ? n : -1);
        break;
      }
      case ParamKind::Button: break;
    }
  }
  // Cleared at the end, so later user edits are forwarded to changed again.
  showing_ = false;
}

}  // namespace q24
