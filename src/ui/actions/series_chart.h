#pragma once
// A small chart of 256-point series over x = 0..255, painted with QPainter:
// a title, a framed plot area with its axis ranges, line or area series.
// The histogram panel and the LUT editor draw with it.

#include <QColor>
#include <QImage>
#include <QLine>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

#include "actions/histogram.h"

namespace q24 {

class SeriesChart : public QWidget {
 public:
  struct Series {
    QColor colour;
    std::array<double, 256> y{};
    bool visible = true;
    bool area = false;
  };

  SeriesChart(const QString& title, QWidget* parent = nullptr);

  QString title() const { return title_; }
  std::vector<Series> series;
  // A fixed left axis; without one it runs from 0 to the largest visible value.
  void setFixedYRange(double min, double max);
  double yMax() const;
  // The plot area and its value ranges, as the editor's drawing reads them.
  LutEditor::Axes axes() const;
  // A line drawn over the chart in exclusive-or (the rubber band); a null line hides it.
  void setRubberBand(const QLine& line);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QRect plotRect() const;

  QString title_;
  bool fixedY_ = false;
  double yMin_ = 0, yMax_ = 0;
  QLine rubber_;
  QImage canvas_;
};

}  // namespace q24
