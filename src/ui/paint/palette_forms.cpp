/*
 * Implements the palette windows. GradientBar paints the workspace palette one entry per row and
 * reports presses, and HsvBox shows a hue and saturation plane at a fixed value. TGradientForm
 * sends each widget event to PaletteSettingsModel, then showModel repaints every widget from the
 * model with the widgets' signals blocked, so the model holds all state. "Edit Palette" opens
 * TPaletteForm over a copy of the 256 packed colour values; only if that dialog is accepted are
 * the edited values given to the model through applyEdited. PaletteBox draws a PaletteEditModel's
 * cell grid and passes clicks to it.
 */
#include "paint/palette_forms.h"

#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "app/workspace.h"

namespace q24 {

namespace {

QColor toQColor(const ColorRecord& c) { return QColor(c.red(), c.green(), c.blue()); }
// Converts a packed colour reference, the format of the values edited in TPaletteForm.
QColor refColor(uint32_t ref) { return toQColor(ColorRecord::fromColorRef(ref)); }
ColorRecord toRecord(const QColor& c) { return ColorRecord::fromRgb(c.red(), c.green(), c.blue()); }

QPushButton* namedButton(const QString& text, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

// --- the bar and the HSV box ---------------------------------------------------------

GradientBar::GradientBar(Workspace& ws, QWidget* parent) : QWidget(parent), ws_(ws) {
  setObjectName(QStringLiteral("GradientBar"));
  // Exactly 256 pixels high, so each palette entry gets one pixel row.
  setFixedSize(100, 256);
}

void GradientBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Row r shows entry 255 - r: row 0 is entry 255 at the top and row 255 is entry 0 at the bottom.
  for (int r = 0; r < 256; ++r) p.fillRect(0, r, width(), 1, toQColor(ws_.palette.entries[255 - r]));
}

void GradientBar::mousePressEvent(QMouseEvent* e) {
  // The bar row, not the entry index, is passed on, clamped to the 256 rows; without a callback
  // the press is ignored.
  if (pressed) pressed(std::clamp(e->position().toPoint().y(), 0, 255));
}

HsvBox::HsvBox(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("GradientHSV"));
  setFixedSize(120, 100);
}

void HsvBox::setColor(const QColor& c) {
  color_ = c;
  update();
}

void HsvBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int value = color_.value();
  // The image is rebuilt on every paint.
  QImage square(width(), height(), QImage::Format_RGB32);
  // x maps 0..width-1 to hue 0..359 and y maps top to bottom onto saturation 255..0; with width
  // 120, x = 60 gives hue 60 * 359 / 119 = 181.
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x)
      square.setPixel(x, y, QColor::fromHsv(x * 359 / (width() - 1),
                                            255 - y * 255 / (height() - 1), value).rgb());
  p.drawImage(0, 0, square);
  // Qt gives hue -1 for achromatic colours, so a grey puts the marker at the left edge.
  const int hue = std::max(color_.hsvHue(), 0);
  // The inverse of the plane's mapping: hue 181 and saturation 255 land at x = 60, y = 0.
  const QPoint at(hue * (width() - 1) / 359, (255 - color_.hsvSaturation()) * (height() - 1) / 255);
  // The pen contrasts with the plane's brightness.
  p.setPen(value > 128 ? Qt::black : Qt::white);
  p.drawEllipse(at, 4, 4);
}

void HsvBox::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const int x = std::clamp(at.x(), 0, width() - 1), y = std::clamp(at.y(), 0, height() - 1);
  // Keeps the current value, so a click changes only hue and saturation; nothing reaches the model
  // until a double-click.
  setColor(QColor::fromHsv(x * 359 / (width() - 1), 255 - y * 255 / (height() - 1), color_.value()));
}

void HsvBox::mouseDoubleClickEvent(QMouseEvent*) {
  // A press always comes before a double-click, so the colour handed on is the one at the clicked
  // point.
  if (doubleClicked) doubleClicked(color_);
}

// --- TGradientForm --------------------------------------------------------------------

TGradientForm::TGradientForm(Workspace& ws, PaletteSettingsModel& model, QWidget* parent)
    : QDialog(parent), ws_(ws), model_(model) {
  setObjectName(QStringLiteral("TGradientForm"));
  setWindowTitle(QStringLiteral("Palette Settings..."));
  bar_ = new GradientBar(ws_, this);
  track_ = new QSlider(Qt::Vertical, this);
  track_->setObjectName(QStringLiteral("GradientTrack"));
  track_->setRange(0, 255);
  track_->setInvertedAppearance(true);  // position 0 at the top, beside bar row 0
  track_->setFixedHeight(256);
  index_ = new QSpinBox(this);
  index_->setObjectName(QStringLiteral("GradientIndex"));
  index_->setRange(0, 255);
  swatch_ = new QLabel(this);
  swatch_->setObjectName(QStringLiteral("GradientShape"));
  swatch_->setFixedSize(48, 48);
  swatch_->setFrameShape(QFrame::Box);
  // A QLabel has no click signal; the event filter routes its presses to swatchClicked.
  swatch_->installEventFilter(this);
  red_ = new QLabel(this);
  red_->setObjectName(QStringLiteral("Red_lab"));
  green_ = new QLabel(this);
  green_->setObjectName(QStringLiteral("Green_lab"));
  blue_ = new QLabel(this);
  blue_->setObjectName(QStringLiteral("Blue_lab"));
  hsv_ = new HsvBox(this);
  auto* linear = new QRadioButton(QStringLiteral("Linear fall"), this);
  linear->setObjectName(QStringLiteral("GradientBtn1"));
  quadratic_ = new QRadioButton(QStringLiteral("Quadratic fall"), this);
  quadratic_->setObjectName(QStringLiteral("GradientBtn2"));
  (model_.quadraticFall() ? quadratic_ : linear)->setChecked(true);
  files_ = new QListWidget(this);
  files_->setObjectName(QStringLiteral("Grad_LB2"));
  // List rows follow the order of model_.rows(), so a list row number is the model's row number in
  // listClick and selectedRow.
  files_->addItems(model_.rows());
  auto* edit = namedButton(QStringLiteral("Edit Palette"), QStringLiteral("Grad_btn1"), this);
  auto* save = namedButton(QStringLiteral("Save Palette"), QStringLiteral("Grad_btn2"), this);
  auto* ok = namedButton(QStringLiteral("OK"), QStringLiteral("Gradient_OK"), this);
  auto* defaults = namedButton(QStringLiteral("Default"), QStringLiteral("GradientDef"), this);

  // Every handler follows one order: update the model, then show the whole model again.
  connect(track_, &QSlider::valueChanged, this, [this](int p) {
    model_.setTrack(p);
    showModel();
  });
  connect(index_, &QSpinBox::valueChanged, this, [this](int v) {
    model_.setEntryIndex(v);
    showModel();
  });
  bar_->pressed = [this](int y) {
    model_.pressBar(y);
    showModel();
  };
  hsv_->doubleClicked = [this](const QColor& c) {
    model_.applyColor(toRecord(c));
    showModel();
  };
  // Only the quadratic button is connected: the two radios share a parent and are auto-exclusive,
  // so checking "Linear fall" emits toggled(false) here.
  connect(quadratic_, &QRadioButton::toggled, this, [this](bool on) { model_.setQuadraticFall(on); });
  connect(files_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    model_.listClick(files_->row(item));
    showModel();
  });
  connect(save, &QPushButton::clicked, this, [this] { model_.savePalette(); });
  connect(defaults, &QPushButton::clicked, this, [this] {
    model_.defaults();
    showModel();
  });
  connect(edit, &QPushButton::clicked, this, &TGradientForm::editPaletteClicked);
  // The model has been updated on every change, so OK only closes the dialog.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* rgb = new QGridLayout;
  rgb->addWidget(new QLabel(QStringLiteral("R:"), this), 0, 0);
  rgb->addWidget(red_, 0, 1);
  rgb->addWidget(new QLabel(QStringLiteral("G:"), this), 1, 0);
  rgb->addWidget(green_, 1, 1);
  rgb->addWidget(new QLabel(QStringLiteral("B:"), this), 2, 0);
  rgb->addWidget(blue_, 2, 1);
  auto* middle = new QVBoxLayout;
  middle->addWidget(new QLabel(QStringLiteral("Color index"), this));
  middle->addWidget(index_);
  middle->addWidget(swatch_);
  middle->addLayout(rgb);
  middle->addWidget(hsv_);
  middle->addWidget(linear);
  middle->addWidget(quadratic_);
  middle->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(files_, 1);
  right->addWidget(edit);
  right->addWidget(save);
  right->addWidget(defaults);
  right->addWidget(ok);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(bar_);
  layout->addWidget(track_);
  layout->addLayout(middle);
  layout->addLayout(right, 1);
  showModel();
}

void TGradientForm::showModel() {
  {
    // Blocked so these setValue calls do not loop back into setTrack and setEntryIndex.
    const QSignalBlocker a(track_), b(index_);
    track_->setValue(model_.trackPosition());
    index_->setValue(model_.entryIndex());
  }
  {
    const QSignalBlocker c(files_);
    // A negative selected row means nothing is selected.
    if (model_.selectedRow() >= 0)
      files_->setCurrentRow(model_.selectedRow());
    else
      files_->clearSelection();
  }
  const QColor c = toQColor(model_.swatch());
  swatch_->setStyleSheet(QStringLiteral("background: %1").arg(c.name()));
  hsv_->setColor(c);
  const std::array<QString, 3> labels = model_.labels();
  red_->setText(labels[0]);
  green_->setText(labels[1]);
  blue_->setText(labels[2]);
  // Repainted because model changes may have altered the workspace palette the bar draws.
  bar_->update();
}

void TGradientForm::swatchClicked() {
  // getColor returns an invalid colour on cancel, which leaves the model untouched.
  const QColor chosen = QColorDialog::getColor(toQColor(model_.swatch()), this);
  if (!chosen.isValid()) return;
  model_.applyColor(toRecord(chosen));
  showModel();
}

void TGradientForm::editPaletteClicked() {
  std::array<uint32_t, 256> values;
  // The form edits a copy; on cancel the workspace palette is not touched.
  for (int i = 0; i < 256; ++i) values[i] = ws_.palette.entries[i].value;
  TPaletteForm form(values, this);
  if (form.exec() != QDialog::Accepted) return;
  model_.applyEdited(form.model().values());
  showModel();
}

bool TGradientForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == swatch_ && event->type() == QEvent::MouseButtonPress) {
    swatchClicked();
    // Returning true consumes the press so the label does not also handle it.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// --- TPaletteForm ---------------------------------------------------------------------

PaletteBox::PaletteBox(PaletteEditModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("PaintBox1"));
  setFixedSize(PaletteEditModel::BoxSize, PaletteEditModel::BoxSize);
  // Mouse tracking makes mouseMoveEvent fire without a button held, so pointer_ follows the
  // cursor.
  setMouseTracking(true);
}

void PaletteBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Each cell is outlined with a 4-pixel pen in the background colour, which leaves gaps between
  // the coloured cells.
  const QColor face = palette().color(QPalette::Button);
  p.fillRect(rect(), face);
  for (int j = 0; j < 256; ++j) {
    p.setPen(QPen(face, 4));
    p.setBrush(refColor(model_.values()[j]));
    p.drawRect(PaletteEditModel::cellRect(j));
  }
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(Qt::NoBrush);
  // The model's frame rectangle is drawn last, on top of the cells.
  p.drawRect(model_.frame());
}

void PaletteBox::mouseMoveEvent(QMouseEvent* e) { pointer_ = e->position().toPoint(); }

void PaletteBox::mousePressEvent(QMouseEvent* e) {
  pointer_ = e->position().toPoint();
  // The model turns the click position into its selection; the box then repaints and tells the
  // form to refresh its labels.
  model_.click(pointer_.x(), pointer_.y());
  update();
  if (selectionChanged) selectionChanged();
}

void PaletteBox::mouseDoubleClickEvent(QMouseEvent*) {
  if (doubleClicked) doubleClicked();
}

TPaletteForm::TPaletteForm(const std::array<uint32_t, 256>& values, QWidget* parent)
    : QDialog(parent), model_(values) {
  setObjectName(QStringLiteral("TPaletteForm"));
  setWindowTitle(QStringLiteral("Edit Palette"));
  box_ = new PaletteBox(model_, this);
  index_ = new QLabel(this);
  index_->setObjectName(QStringLiteral("I_lab"));
  color_ = new QLabel(this);
  color_->setObjectName(QStringLiteral("C_lab"));
  auto* ok = namedButton(QStringLiteral("OK"), QStringLiteral("Palette_OK"), this);
  auto* cancel = namedButton(QStringLiteral("Cancel"), QStringLiteral("Palette_Cancel"), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  box_->selectionChanged = [this] { showLabels(); };
  box_->doubleClicked = [this] {
    // The dialog starts at the selected entry's colour; cancel returns an invalid colour and
    // changes nothing.
    const QColor chosen = QColorDialog::getColor(refColor(model_.values()[model_.selected()]), this);
    if (!chosen.isValid()) return;
    // Stored as a packed colour reference, the same format as values(); the labels and the box are
    // then refreshed.
    model_.setSelectedColor(ColorRecord::colorRef(chosen.red(), chosen.green(), chosen.blue()));
    showLabels();
    box_->update();
  };
  auto* labels = new QVBoxLayout;
  labels->addWidget(index_);
  labels->addWidget(color_);
  labels->addStretch();
  labels->addWidget(ok);
  labels->addWidget(cancel);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(box_);
  layout->addLayout(labels);
  showLabels();
}

void TPaletteForm::showLabels() {
  index_->setText(model_.indexLabel());
  color_->setText(model_.colorLabel());
}

}  // namespace q24
