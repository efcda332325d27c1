// The colour-twist panel's own widgets: the 4 x 4 grid of number cells
// (TwistPan1) over the matrix, and the rows of the user list, which are the
// descriptions of the ".C44" files.
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>
#include <cmath>

#include "actions/action_panel.h"
#include "actions/panel_hooks.h"
#include "actions/twist.h"
#include "app/workspace.h"

namespace q24 {

namespace {

constexpr int CellWidth = 40, CellHeight = 23, CellGap = 1, GridLeft = 6, GridTop = 2;

// General format without trailing zeros: 1 as "1", 1.1 as "1.1".
QString entryText(double v) { return QString::number(v, 'g', 15); }

// What a cell holds: text that is not a decimal number counts as 0.
double entryValue(const QString& text) {
  bool ok = false;
  const double v = QLocale::c().toDouble(text.trimmed(), &ok);
  return ok && std::isfinite(v) ? v : 0;
}

// The fourth output row has no effect on a picture: its first three cells
// are shown red and cannot be edited.
bool readOnlyCell(int i) { return i >= 12 && i <= 14; }

}  // namespace

void twistPanelHook(ActionPanel& panel) {
  auto* action = dynamic_cast<TwistAction*>(&panel.module());
  if (!action) return;
  Workspace& ws = panel.workspace();

  auto* grid = new QWidget(&panel);
  grid->setObjectName(QStringLiteral("TwistPan1"));
  grid->setFixedHeight(GridTop + 4 * (CellHeight + CellGap) + 1);
  grid->setMinimumWidth(GridLeft + 4 * (CellWidth + CellGap));
  auto cells = std::make_shared<std::array<QLineEdit*, 16>>();
  for (int i = 0; i < 16; ++i) {
    const ParamDecl& p = TwistParameters[TwistFirstCellRow + i];
    auto* cell = new QLineEdit(QStringLiteral("0"), grid);
    cell->setObjectName(QString::fromLatin1(p.control));
    cell->setGeometry(GridLeft + (i % 4) * (CellWidth + CellGap), GridTop + (i / 4) * (CellHeight + CellGap),
                      CellWidth, CellHeight);
    if (readOnlyCell(i)) {
      cell->setReadOnly(true);
      cell->setStyleSheet(QStringLiteral("QLineEdit { background-color: red; }"));
    } else {
      QObject::connect(cell, &QLineEdit::textEdited, grid, [&ws, action, &p](const QString& text) {
        ws.setActionParameter(*action, p, entryValue(text));
      });
    }
    (*cells)[i] = cell;
  }
  panel.body()->insertWidget(0, grid);

  auto* users = panel.findChild<QListWidget*>(QStringLiteral("Twist_LB2"));
  auto show = [&ws, action, cells, users] {
    // A cell being typed into keeps its text while it says the same number.
    for (int i = 0; i < 16; ++i) {
      const double v = action->settings.matrix[i];
      QLineEdit* cell = (*cells)[i];
      if (entryValue(cell->text()) != v) cell->setText(entryText(v));
    }
    showUserFileRows(users, ws, action->userFiles());
  };
  show();
  QObject::connect(&ws, &Workspace::actionParametersChanged, grid, show);
}

}  // namespace q24
