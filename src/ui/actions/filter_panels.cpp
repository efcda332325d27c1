// The kernel grids of the 3 x 3 filter and 7 x 7 convolution panels, made at
// run time as small number cells each with an object name of its own, the
// rows of their user lists (the descriptions of the ".F33" and ".F77"
// files), and the anchor ranges of the library filters' panel.
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "actions/action_panel.h"
#include "actions/convolution.h"
#include "actions/ipl_filters.h"
#include "actions/panel_hooks.h"
#include "actions/simple_filters.h"
#include "app/workspace.h"

namespace q24 {

namespace {

struct GridShape {
  int columns;
  int left, top;
  int stepX, stepY;  // cells are 25 x 19 pixels
};

// Text that is not an integer counts as 0.
int cellValue(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

// The cells over `decls` (integer fields of the module's settings), and what
// shows them again after every change.
void kernelGrid(ActionPanel& panel, std::span<const ParamDecl> decls, const GridShape& shape, const char* name,
                const char* userList, std::function<QStringList()> userFiles) {
  Workspace& ws = panel.workspace();
  ActionModule* module = &panel.module();
  auto* grid = new QWidget(&panel);
  grid->setObjectName(QString::fromLatin1(name));
  const int rows = static_cast<int>(decls.size()) / shape.columns;
  grid->setFixedHeight(shape.top + rows * shape.stepY + 2);
  grid->setMinimumWidth(shape.left + shape.columns * shape.stepX + 2);
  auto cells = std::make_shared<std::vector<QLineEdit*>>();
  for (size_t i = 0; i < decls.size(); ++i) {
    const ParamDecl& p = decls[i];
    auto* cell = new QLineEdit(grid);
    cell->setObjectName(QString::fromLatin1(p.control));
    cell->setGeometry(shape.left + static_cast<int>(i) % shape.columns * shape.stepX,
                      shape.top + static_cast<int>(i) / shape.columns * shape.stepY, 25, 19);
    QObject::connect(cell, &QLineEdit::textEdited, grid, [&ws, module, &p](const QString& text) {
      ws.setActionParameter(*module, p, cellValue(text));
    });
    cells->push_back(cell);
  }
  panel.body()->insertWidget(0, grid);

  auto* users = panel.findChild<QListWidget*>(QString::fromLatin1(userList));
  auto show = [&ws, module, decls, cells, users, userFiles] {
    const ParamBlock block = module->parameters();
    for (size_t i = 0; i < decls.size(); ++i) {
      const int v = static_cast<int>(block.value(decls[i]));
      QLineEdit* cell = (*cells)[i];
      // A cell being typed into keeps its text while it says the same number.
      if (cellValue(cell->text()) != v) cell->setText(QString::number(v));
    }
    showUserFileRows(users, ws, userFiles());
  };
  show();
  QObject::connect(&ws, &Workspace::actionParametersChanged, grid, show);
}

}  // namespace

void filter3x3PanelHook(ActionPanel& panel) {
  auto* action = dynamic_cast<Filter3x3Action*>(&panel.module());
  if (!action) return;
  kernelGrid(panel, std::span(Filter3x3Parameters).first(9), {3, 8, 4, 26, 20}, "FilterA_grid", "FilterA_LB2",
             [action] { return action->userFiles(); });
}

void convolutionPanelHook(ActionPanel& panel) {
  auto* action = dynamic_cast<ConvolutionAction*>(&panel.module());
  if (!action) return;
  kernelGrid(panel, std::span(ConvolutionParameters).first(49), {7, 4, 2, 24, 18}, "Conv_grid", "Conv_LB2",
             [action] { return action->userFiles(); });
}

// Each anchor's maximum is its size - 1; a value beyond it set by a script
// stays as it is (the filter then leaves the pixels).
void iplFilterPanelHook(ActionPanel& panel) {
  auto* action = dynamic_cast<IplFilterAction*>(&panel.module());
  if (!action) return;
  auto* xc = panel.findChild<QSpinBox*>(QStringLiteral("FilterB_ed3"));
  auto* yc = panel.findChild<QSpinBox*>(QStringLiteral("FilterB_ed4"));
  if (!xc || !yc) return;
  auto limit = [action, xc, yc] {
    for (auto [box, size] : {std::pair{xc, action->settings.sizeX}, std::pair{yc, action->settings.sizeY}}) {
      const QSignalBlocker quiet(box);
      box->setMaximum(std::max(size - 1, 0));
    }
  };
  limit();
  QObject::connect(&panel.workspace(), &Workspace::actionParametersChanged, xc, limit);
}

}  // namespace q24
