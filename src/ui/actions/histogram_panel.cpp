// The histogram panel's own widgets: the live chart of the picture's
// histogram, the rows of the user list (the descriptions of the ".LUT"
// files), and the LUT editor opened by a double-click on "User defined".
//
// The chart is counted again after every change of the current picture,
// on a worker thread from a copy of its Backup plane, and never while a
// stroke is being drawn: the count waits for the stroke's end.
#include <QEvent>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QVBoxLayout>

#include <memory>

#include "actions/action_panel.h"
#include "actions/histogram.h"
#include "actions/lut_editor.h"
#include "actions/panel_hooks.h"
#include "actions/series_chart.h"
#include "app/workspace.h"

namespace q24 {

namespace {

class HistogramChart final : public SeriesChart {
 public:
  HistogramChart(Workspace& ws, HistogramAction& action, QWidget* parent)
      : SeriesChart(QStringLiteral("Histogram"), parent), ws_(ws), action_(action) {
    setObjectName(QStringLiteral("Histo_chart"));
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::black)})
      series.push_back({.colour = c});
    pool_.setMaxThreadCount(1);
    showCounts();
  }
  ~HistogramChart() override { pool_.waitForDone(); }

  void showCounts() {
    const HistogramCounts& c = action_.histogram();
    const LutTable* tables[] = {&c.red, &c.green, &c.blue, &c.luminance};
    for (int s = 0; s < 4; ++s) {
      std::copy(tables[s]->begin(), tables[s]->end(), series[s].y.begin());
      series[s].visible = action_.settings.seriesShown[s] != 0;
    }
    update();
  }

  void pictureChanged() {
    dirty_ = true;
    schedule();
  }

  // Starts a count when the picture changed and no stroke is being drawn;
  // a change during a count runs another one after it.
  void schedule() {
    if (!dirty_ || ws_.paintEngine().active()) return;
    if (counting_) return;
    const ImageDocument* d = ws_.CurrentDocument();
    if (!d || !d->hasImage()) return;
    dirty_ = false;
    counting_ = true;
    auto copy = std::make_shared<Plane24>(d->BackupBitmap.clone());
    QPointer<HistogramChart> self(this);
    pool_.start([copy, self] {
      const HistogramCounts counts = countHistogram(*copy);
      QMetaObject::invokeMethod(self.data(), [self, counts] {
        if (self) self->counted(counts);
      }, Qt::QueuedConnection);
    });
  }

 private:
  void counted(const HistogramCounts& counts) {
    counting_ = false;
    action_.takeHistogram(counts);
    showCounts();
    schedule();
  }

  Workspace& ws_;
  HistogramAction& action_;
  QThreadPool pool_;
  bool dirty_ = false;
  bool counting_ = false;
};

// A double-click on "User defined" presses it and opens the editor.
class UserDoubleClick final : public QObject {
 public:
  UserDoubleClick(Workspace& ws, HistogramAction& action, QListWidget* list, QObject* parent)
      : QObject(parent), ws_(ws), action_(action), list_(list) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    ws_.setActionParameter(action_, HistoParameters[HistoUserModeRow], 1);
    LutEditorDialog editor(action_, list_, qobject_cast<QWidget*>(watched)->window());
    editor.exec();
    return true;
  }

 private:
  Workspace& ws_;
  HistogramAction& action_;
  QListWidget* list_;
};

}  // namespace

void histogramPanelHook(ActionPanel& panel) {
  auto* action = dynamic_cast<HistogramAction*>(&panel.module());
  if (!action) return;
  Workspace& ws = panel.workspace();

  auto* chart = new HistogramChart(ws, *action, &panel);
  chart->setMinimumHeight(150);
  panel.body()->insertWidget(0, chart, 2);

  auto* users = panel.findChild<QListWidget*>(QStringLiteral("Histo_LB2"));
  if (auto* userButton = panel.findChild<QRadioButton*>(QStringLiteral("Histo_sbUser")))
    userButton->installEventFilter(new UserDoubleClick(ws, *action, users, userButton));

  auto show = [&ws, action, chart, users] {
    chart->showCounts();
    if (!showUserFileRows(users, ws, action->userFiles())) return;
    const QSignalBlocker quiet(users);
    users->setCurrentRow(action->settings.userIndex);
  };
  show();
  QObject::connect(&ws, &Workspace::actionParametersChanged, chart, show);
  QObject::connect(&ws, &Workspace::viewInvalidated, chart, [&ws, chart](int slot, const QRect&) {
    if (slot == ws.CurrentIndex()) chart->pictureChanged();
  });
  QObject::connect(&ws, &Workspace::currentChanged, chart, [chart](int) { chart->pictureChanged(); });
  QObject::connect(&ws, &Workspace::viewChanged, chart, [&ws, chart](int slot) {
    if (slot == ws.CurrentIndex()) chart->pictureChanged();
  });
  // A stroke's end comes with this signal.
  QObject::connect(&ws, &Workspace::uiStateChanged, chart, [chart] { chart->schedule(); });
}

}  // namespace q24
