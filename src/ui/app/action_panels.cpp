/*
 * Builds the settings panel for an action-list row. makeActionPanel returns null for an index with
 * no entry, a TMenuDraw for row 0, and for any other row a note panel naming the action. TMenuDraw
 * fills its controls from the workspace's draw settings and writes each change straight back into
 * ws.draw, so the panel and the workspace share that struct and nothing else is signalled.
 */
#include "app/action_panels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "actions/action_table.h"
#include "app/workspace.h"
#include "paint/blend_modes.h"
#include "actions/draw.h"

namespace q24 {

namespace {

// The list selects `row` only when it indexes an item. A negative or too-large row leaves nothing
// selected.
QListWidget* listOf(QWidget* parent, const char* name, const QStringList& items, int row) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->addItems(items);
  if (row >= 0 && row < items.size()) list->setCurrentRow(row);
  return list;
}

// The panel of an action whose settings are not available yet.
QWidget* notePanel(int index, QWidget* parent) {
  // `a` is dereferenced without a check; makeActionPanel has already rejected indexes with no
  // entry.
  const ActionEntry* a = actionEntry(index);
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(a->panelClass));
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(4, 8, 4, 4);
  auto* note = new QLabel(panel);
  note->setObjectName(QStringLiteral("ActionPanelNote"));
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The name is listText from its second space-separated word on. "1.   Draw" gives "Draw",
  // because SectionSkipEmpty ignores the run of spaces.
  const QString name =
      QString::fromLatin1(a->listText).section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
  note->setText(QStringLiteral("The action \"%1\" is not available yet.").arg(name));
  layout->addWidget(note);
  layout->addStretch(1);
  return panel;
}

}  // namespace

QWidget* makeActionPanel(Workspace& ws, int index, QWidget* parent) {
  if (!actionEntry(index)) return nullptr;
  if (index == 0) return new TMenuDraw(ws, parent);
  return notePanel(index, parent);
}

TMenuDraw::TMenuDraw(Workspace& ws, QWidget* parent) : QWidget(parent), ws_(ws) {
  setObjectName(QStringLiteral("TMenuDraw"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(3);

  QStringList modes;
  // The mode list stops at whichever is smaller: DrawBlendModeCount or the number of names
  // available.
  const auto names = blendModeNames();
  for (int i = 0; i < DrawBlendModeCount && i < static_cast<int>(names.size()); ++i)
    modes << QString::fromLatin1(names[i]);
  QStringList schemes;
  for (int i = 0; i < DrawSchemeCount; ++i) schemes << QString::fromLatin1(drawSchemeName(i));
  const DrawSettings& s = ws_.draw;
  // Initial rows and values are set before the connects below, so building the panel writes
  // nothing back.
  QListWidget* modeList = listOf(this, "Draw_LB1", modes, s.blendMode);
  QListWidget* schemeList = listOf(this, "Draw_LB2", schemes, s.scheme);
  layout->addWidget(new QLabel(QStringLiteral("Blend mode"), this));
  layout->addWidget(modeList, 3);
  layout->addWidget(new QLabel(QStringLiteral("Color scheme"), this));
  layout->addWidget(schemeList, 2);

  auto* style = new QGroupBox(QStringLiteral("Edit style"), this);
  style->setObjectName(QStringLiteral("Draw_RG1"));
  auto* styleLayout = new QHBoxLayout(style);
  auto* normal = new QRadioButton(QStringLiteral("Normal"), style);
  normal->setObjectName(QStringLiteral("Draw_rb1"));
  auto* complement = new QRadioButton(QStringLiteral("Complement"), style);
  complement->setObjectName(QStringLiteral("Draw_rb2"));
  // Button ids 0 and 1 are the values stored in draw.complement.
  auto* group = new QButtonGroup(style);
  group->addButton(normal, 0);
  group->addButton(complement, 1);
  (s.complement != 0 ? complement : normal)->setChecked(true);
  styleLayout->addWidget(normal);
  styleLayout->addWidget(complement);
  layout->addWidget(style);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Bit shifting"), this));
  auto* shift = new QSpinBox(this);
  shift->setObjectName(QStringLiteral("Draw_ed1"));
  // The range is symmetric, from -DrawBitShiftLimit to +DrawBitShiftLimit.
  shift->setRange(-DrawBitShiftLimit, DrawBitShiftLimit);
  shift->setValue(s.bitShift);
  row->addWidget(shift);
  layout->addLayout(row);
  auto* wrap = new QCheckBox(QStringLiteral("Wrap FH"), this);
  wrap->setObjectName(QStringLiteral("Draw_chk1"));
  wrap->setChecked(s.wrap != 0);
  layout->addWidget(wrap);

  // blendMode takes the row as it comes, including -1 when the selection is cleared. The scheme
  // slot below ignores -1 and keeps its last value.
  connect(modeList, &QListWidget::currentRowChanged, this, [this](int r) { ws_.draw.blendMode = r; });
  connect(schemeList, &QListWidget::currentRowChanged, this, [this](int r) {
    if (r >= 0) ws_.draw.scheme = r;
  });
  // idToggled also fires for the button being switched off; only the one switched on writes its
  // id.
  connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on) ws_.draw.complement = id;
  });
  connect(shift, &QSpinBox::valueChanged, this, [this](int v) { ws_.draw.bitShift = v; });
  // Stored as 1 or 0 rather than as a bool.
  connect(wrap, &QCheckBox::toggled, this, [this](bool on) { ws_.draw.wrap = on ? 1 : 0; });
}

}  // namespace q24
