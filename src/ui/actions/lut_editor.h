#pragma once
// "User defined LUT...": a chart of the 256 table entries drawn with the
// right or middle mouse button, the ".LUT" files, and buttons that reset,
// clear or invert the table. The rules are LutEditor's (core).

#include <QDialog>

#include <memory>

#include "actions/histogram.h"

class QLabel;
class QListWidget;

namespace q24 {

class SeriesChart;

class LutEditorDialog : public QDialog {
 public:
  // `panelList`, when given, shows the file chosen here without changing
  // the panel's setting.
  LutEditorDialog(HistogramAction& action, QListWidget* panelList, QWidget* parent = nullptr);

  LutEditor& editor() { return editor_; }
  SeriesChart* chart() const { return chart_; }
  void showPoints();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void chooseRow(int row);

  HistogramAction& action_;
  LutEditor editor_;
  SeriesChart* chart_;
  QListWidget* files_;
  QListWidget* panelList_;
  QLabel* description_;
  QLabel* xLabel_;
  QLabel* yLabel_;
  bool dragging_ = false;
  QPoint dragStart_;
};

}  // namespace q24
