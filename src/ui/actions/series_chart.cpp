/*
 * Paints 256-point series into an off-screen image, then copies that image to the widget in one
 * draw. plotRect reserves a title band, a left axis column and a bottom axis row. axes() reports
 * that rectangle with x fixed at 0..255 and y either fixed or taken from yMax(), so code that maps
 * mouse positions uses the same geometry as the painting. The rubber band is drawn last, in XOR,
 * over the whole widget.
 */
#include "actions/series_chart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace q24 {

namespace {
constexpr int Margin = 4, AxisWidth = 34, AxisHeight = 16;
}

SeriesChart::SeriesChart(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
  setMinimumSize(160, 120);
}

void SeriesChart::setFixedYRange(double min, double max) {
  fixedY_ = true;
  yMin_ = min;
  yMax_ = max;
  update();
}

// Automatic range: the largest value of any visible series, never below 0. If nothing positive is
// visible it returns 1, so the y span is never zero.
double SeriesChart::yMax() const {
  if (fixedY_) return yMax_;
  double top = 0;
  for (const Series& s : series)
    if (s.visible) top = std::max(top, *std::max_element(s.y.begin(), s.y.end()));
  return top > 0 ? top : 1;
}

// For example, a 160-pixel-wide widget gives a plot 160 - 34 - 4 = 122 pixels wide. Both sides are
// kept at least 2 so a tiny widget still has a plot.
QRect SeriesChart::plotRect() const {
  const int titleHeight = fontMetrics().height() + Margin;
  return QRect(AxisWidth, titleHeight, std::max(width() - AxisWidth - Margin, 2),
               std::max(height() - titleHeight - AxisHeight, 2));
}

LutEditor::Axes SeriesChart::axes() const {
  const QRect r = plotRect();
  return {.left = r.left(), .top = r.top(), .width = r.width(), .height = r.height(), .xMin = 0, .xMax = 255,
          .yMin = fixedY_ ? yMin_ : 0, .yMax = yMax()};
}

void SeriesChart::setRubberBand(const QLine& line) {
  rubber_ = line;
  update();
}

void SeriesChart::paintEvent(QPaintEvent*) {
  // The image is reallocated only when the widget size has changed.
  if (canvas_.size() != size()) canvas_ = QImage(size(), QImage::Format_RGB32);
  canvas_.fill(palette().color(QPalette::Window));
  {
    QPainter p(&canvas_);
    const QRect r = plotRect();
    p.drawText(QRect(0, 0, width(), r.top()), Qt::AlignCenter, title_);
    p.fillRect(r, Qt::white);
    p.setPen(Qt::gray);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const LutEditor::Axes a = axes();
    // Falls back to a span of 1 when a fixed range has min equal to max.
    const double ySpan = a.yMax > a.yMin ? a.yMax - a.yMin : 1;
    // Spreads the 256 indices over width - 1 pixels. In a 122-pixel plot, index 255 lands at left
    // + 121, the last column.
    auto toX = [&](int i) { return r.left() + i * (r.width() - 1) / 255.0; };
    // Values are clamped into the range first, so points outside it sit on the frame edge. yMin
    // maps to the bottom and yMax to bottom - (height - 1), which is the top row.
    auto toY = [&](double v) { return r.bottom() - (std::clamp(v, a.yMin, a.yMax) - a.yMin) * (r.height() - 1) / ySpan; };
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(0, r.top() - 2, AxisWidth - 3, 14), Qt::AlignRight, QString::number(a.yMax, 'g', 6));
    p.drawText(QRect(0, r.bottom() - 12, AxisWidth - 3, 14), Qt::AlignRight, QString::number(a.yMin, 'g', 6));
    p.drawText(QRect(r.left(), r.bottom() + 1, 30, AxisHeight), Qt::AlignLeft, QStringLiteral("0"));
    p.drawText(QRect(r.right() - 30, r.bottom() + 1, 30, AxisHeight), Qt::AlignRight, QStringLiteral("255"));
    // Clipping keeps the lines and fills inside the plot frame.
    p.setClipRect(r);
    for (const Series& s : series) {
      if (!s.visible) continue;
      QPainterPath path;
      path.moveTo(toX(0), toY(s.y[0]));
      for (int i = 1; i < 256; ++i) path.lineTo(toX(i), toY(s.y[i]));
      // The area version closes the curve down to the bottom edge and fills it at alpha 110 of
      // 255, under the series' line.
      if (s.area) {
        QPainterPath filled = path;
        filled.lineTo(toX(255), r.bottom());
        filled.lineTo(toX(0), r.bottom());
        filled.closeSubpath();
        QColor fill = s.colour;
        fill.setAlpha(110);
        p.fillPath(filled, fill);
      }
      p.setPen(QPen(s.colour, 1));
      p.drawPath(path);
    }
    if (!rubber_.isNull()) {
      p.setClipping(false);
      // XOR with white inverts the pixels under the band, and clipping is off so the band can
      // leave the plot.
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p.setPen(QPen(Qt::white, 1));
      p.drawLine(rubber_);
    }
  }
  QPainter(this).drawImage(0, 0, canvas_);
}

}  // namespace q24
