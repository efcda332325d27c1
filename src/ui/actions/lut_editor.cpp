/*
 * LutEditorDialog wraps a LutEditor seeded from the histogram action. It shows the editor's points
 * as a filled series on a chart fixed to 0..255. A right- or middle-button drag on the chart draws
 * a line into the points, and the bottom buttons apply the editor's preset operations. The file
 * list loads a user LUT into the editor and mirrors its row in the panel's list. OK and Save both
 * hand the points to the action through takePoints; only OK closes the dialog. Every change is
 * followed by showPoints so the chart matches the editor.
 */
#include "actions/lut_editor.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

#include "actions/series_chart.h"
#include "app/workspace.h"

namespace q24 {

LutEditorDialog::LutEditorDialog(HistogramAction& action, QListWidget* panelList, QWidget* parent)
    : QDialog(parent), action_(action), editor_(action), panelList_(panelList) {
  setWindowTitle(QStringLiteral("User defined LUT..."));
  resize(536, 388);

  chart_ = new SeriesChart(QStringLiteral("LUT definition (use right mouse button for drawing)"), this);
  chart_->setObjectName(QStringLiteral("LUT_chart"));
  chart_->setFixedYRange(0, 255);
  chart_->setCursor(Qt::CrossCursor);
  // Tracking delivers moves without a pressed button, so the X and Y labels follow the cursor at
  // all times.
  chart_->setMouseTracking(true);
  chart_->series.push_back({.colour = QColor(0, 0, 160), .area = true});
  // The dialog filters the chart's events so it can take its mouse drags.
  chart_->installEventFilter(this);

  files_ = new QListWidget(this);
  files_->setObjectName(QStringLiteral("LUT_list"));
  description_ = new QLabel(this);
  description_->setObjectName(QStringLiteral("LUT_description"));
  auto* save = new QPushButton(QStringLiteral("Save"), this);
  save->setObjectName(QStringLiteral("LUT_save"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("LUT_ok"));
  auto* side = new QVBoxLayout;
  side->addWidget(files_, 1);
  side->addWidget(description_);
  side->addWidget(save);
  side->addWidget(ok);
  auto* top = new QHBoxLayout;
  top->addWidget(chart_, 1);
  top->addLayout(side);

  xLabel_ = new QLabel(QStringLiteral("X = "), this);
  xLabel_->setObjectName(QStringLiteral("LUT_x"));
  yLabel_ = new QLabel(QStringLiteral("Y = "), this);
  yLabel_->setObjectName(QStringLiteral("LUT_y"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(xLabel_);
  bottom->addWidget(yLabel_);
  struct ButtonRow {
    const char* text;
    const char* name;
    LutEditor::Button button;
  };
  const ButtonRow buttons[] = {{"Default", "LUT_default", LutEditor::Default},
                               {"Clear all", "LUT_clearAll", LutEditor::ClearAll},
                               {"Clear left", "LUT_clearLeft", LutEditor::ClearLeft},
                               {"Clear right", "LUT_clearRight", LutEditor::ClearRight},
                               {"Invert", "LUT_invert", LutEditor::Invert}};
  for (const ButtonRow& b : buttons) {
    auto* button = new QPushButton(QString::fromLatin1(b.text), this);
    button->setObjectName(QString::fromLatin1(b.name));
    const LutEditor::Button which = b.button;
    // `which` is captured by value so each button keeps its own operation; the chart is redrawn
    // after every press.
    connect(button, &QPushButton::clicked, this, [this, which] {
      editor_.press(which);
      showPoints();
    });
    bottom->addWidget(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);

  connect(ok, &QPushButton::clicked, this, [this] {
    // The points are handed over before accept, so the action holds them once the dialog closes.
    editor_.takePoints();
    accept();
  });
  // The lists here and in the panel are not refreshed by a save.
  connect(save, &QPushButton::clicked, this, [this] {
    editor_.takePoints();
    // The points are handed over first so the save writes the edited table, not the action's older
    // one.
    action_.workspace().openUserSave(LutUserFileKind);
  });

  showPoints();
  const QStringList paths = action_.userFiles();
  // With no user files the list stays empty and is never connected, so chooseRow does not run.
  if (paths.isEmpty()) return;
  for (const QString& path : paths) files_->addItem(action_.workspace().ReadUserFile(path, false));
  // Connected only after the list is filled, so filling it triggers no choice.
  connect(files_, &QListWidget::currentRowChanged, this, [this](int row) { chooseRow(row); });
  // The stored index is pulled into the list's range: 7 with three files gives 2, and -1 gives 0.
  const int row = std::clamp(action_.settings.userIndex, 0, static_cast<int>(paths.size()) - 1);
  {
    // Blocked so that setting the row does not call chooseRow here; the explicit call below runs
    // it once.
    const QSignalBlocker quiet(files_);
    files_->setCurrentRow(row);
  }
  chooseRow(row);
}

void LutEditorDialog::chooseRow(int row) {
  // A row of -1 (no current item) is ignored.
  if (row < 0) return;
  description_->setText(editor_.chooseFile(row));
  // The panel list is mirrored only when it has that row, with its signals blocked so its own
  // handlers do not fire.
  if (panelList_ && row < panelList_->count()) {
    const QSignalBlocker quiet(panelList_);
    panelList_->setCurrentRow(row);
  }
  showPoints();
}

void LutEditorDialog::showPoints() {
  chart_->series[0].y = editor_.points;
  chart_->update();
}

bool LutEditorDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != chart_) return QDialog::eventFilter(watched, event);
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  // Only mouse events are handled here; any other chart event takes the default path.
  if (!mouse) return QDialog::eventFilter(watched, event);
  const QPoint at = mouse->position().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // Only the right or middle button starts a drag; a left press falls through to default
      // handling.
      if (mouse->button() == Qt::RightButton || mouse->button() == Qt::MiddleButton) {
        dragging_ = true;
        dragStart_ = at;
        return true;
      }
      break;
    case QEvent::MouseMove: {
      const LutEditor::Axes axes = chart_->axes();
      // Values are truncated toward zero, e.g. 12.9 shows as 12.
      xLabel_->setText(QStringLiteral("X = %1").arg(static_cast<long long>(std::trunc(axes.xValue(at.x())))));
      yLabel_->setText(QStringLiteral("Y = %1").arg(static_cast<long long>(std::trunc(axes.yValue(at.y())))));
      if (dragging_) chart_->setRubberBand(QLine(dragStart_, at));
      // Moves are consumed only while a drag is running.
      return dragging_;
    }
    case QEvent::MouseButtonRelease:
      // Releasing a different button during a drag does not end it.
      if (dragging_ && (mouse->button() == Qt::RightButton || mouse->button() == Qt::MiddleButton)) {
        dragging_ = false;
        chart_->setRubberBand({});
        // The editor takes the chart's current axes before drawing, so the pixel ends of the drag
        // are mapped with the chart's present geometry.
        editor_.axes = chart_->axes();
        editor_.drawLine(dragStart_.x(), dragStart_.y(), at.x(), at.y());
        showPoints();
        return true;
      }
      break;
    default: break;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace q24
