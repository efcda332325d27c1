/*
 * Builds "Contour Setup ..." around a ContourForm model owned by the dialog. The top row holds the
 * note and a group box with the preview and three settings bound to the model's values. Below it
 * sits an EdgeDetectorPanel over model_->edges(), whose contourChanged callback refreshes the box
 * title and preview. Every close passes through done, which records how the dialog ended and
 * reports it to the model.
 */
#include "select/contour_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

#include "app/workspace.h"
#include "paint/paint_controls.h"
#include "select/contour_form.h"
#include "select/edge_dialog.h"

namespace q24 {

// The contour stretched into its rectangle of the 150 x 150 square, on the
// button face.
class ContourPreview : public QWidget {
 public:
  // The preview has a fixed ContourPreviewSize square, and previewRect places the contour inside
  // it.
  explicit ContourPreview(ContourForm& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("ContourPreview"));
    setFixedSize(ContourPreviewSize, ContourPreviewSize);
  }

 protected:
  // Paints the button colour first, so an absent contour leaves a plain face. Otherwise it copies
  // the 8-bit plane into a grayscale image and draws it scaled into model_.previewRect().
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    const Plane8* contour = model_.contour();
    if (!contour) return;
    QImage picture(contour->width(), contour->height(), QImage::Format_Grayscale8);
    // QImage is null for a zero size or a failed allocation, and then only the background is
    // drawn.
    if (picture.isNull()) return;
    for (int y = 0; y < picture.height(); ++y)
      std::memcpy(picture.scanLine(y), contour->pictureRow(y), static_cast<size_t>(picture.width()));
    painter.drawImage(model_.previewRect(), picture);
  }

 private:
  ContourForm& model_;
};

TContureForm::TContureForm(Workspace& ws, QWidget* parent)
    : QDialog(parent), model_(std::make_unique<ContourForm>(ws)) {
  setObjectName(QStringLiteral("TContureForm"));
  setWindowTitle(QStringLiteral("Contour Setup ..."));

  auto* note = new QLabel(
      QStringLiteral("NOTE: When loading, reloading or creating new image, contour is empty.\n\n"
                     "To make a new contour, press CREATE button"),
      this);
  note->setObjectName(QStringLiteral("ContureNote"));
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("color: red;"));

  box_ = new QGroupBox(this);
  box_->setObjectName(QStringLiteral("ContureBox2"));
  preview_ = new ContourPreview(*model_, box_);
  // ContourParameters entries 0, 1 and 2 are the clip check, the blur check and the kernel edit,
  // in that order.
  auto* clip = new QCheckBox(QString::fromUtf8(ContourParameters[0].caption), box_);
  clip->setObjectName(QString::fromLatin1(ContourParameters[0].control));
  auto* blur = new QCheckBox(QString::fromUtf8(ContourParameters[1].caption), box_);
  blur->setObjectName(QString::fromLatin1(ContourParameters[1].control));
  const ParamDecl& k = ContourParameters[2];
  QSpinBox* kernel = makeEdit(box_, k.control, static_cast<int>(k.min), static_cast<int>(k.max));
  // The initial values are set before the connections below are made, so loading them writes
  // nothing back to the model.
  clip->setChecked(model_->values.clipToContour != 0);
  blur->setChecked(model_->values.blurBeforeAction != 0);
  kernel->setValue(model_->values.blurKernel);
  connect(clip, &QCheckBox::toggled, this, [this](bool on) { model_->values.clipToContour = on ? 1 : 0; });
  connect(blur, &QCheckBox::toggled, this, [this](bool on) { model_->values.blurBeforeAction = on ? 1 : 0; });
  // The kernel goes through parameters().setValue rather than a direct field. &k captures the
  // table entry itself, which outlives the dialog.
  connect(kernel, &QSpinBox::valueChanged, this, [this, &k](int v) { model_->parameters().setValue(k, v); });

  auto* settings = new QVBoxLayout;
  settings->addWidget(clip);
  settings->addWidget(blur);
  auto* kernelRow = new QHBoxLayout;
  kernelRow->addWidget(new QLabel(QString::fromUtf8(k.caption), box_));
  kernelRow->addWidget(kernel);
  kernelRow->addStretch(1);
  settings->addLayout(kernelRow);
  settings->addStretch(1);
  auto* boxLayout = new QHBoxLayout(box_);
  boxLayout->addWidget(preview_);
  boxLayout->addLayout(settings, 1);

  auto* upper = new QWidget(this);
  upper->setObjectName(QStringLiteral("UpperPanel"));
  auto* upperLayout = new QHBoxLayout(upper);
  upperLayout->addWidget(note, 1);
  upperLayout->addWidget(box_, 2);

  auto* edges = new EdgeDetectorPanel(model_->edges(), this);
  // Lets the model's edge detector refresh this dialog whenever it makes a new contour.
  model_->edges().contourChanged = [this] { showContour(); };
  connect(edges, &EdgeDetectorPanel::ended, this, [this](DialogEnd end) {
    end_ = end;
    // end_ is set before accept() or reject(), so done() reports the panel's own end instead of
    // inferring one.
    end == DialogEnd::Accepted ? accept() : reject();
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(upper);
  layout->addWidget(edges, 1);
  showContour();
}

TContureForm::~TContureForm() = default;

void TContureForm::showContour() {
  box_->setTitle(model_->boxCaption());
  preview_->update();
}

void TContureForm::done(int result) {
  takeTypedValues(this);
  // end_ is still Closed only when the dialog closes without the panel's buttons. An accept by
  // that route is then counted as Accepted, while a reject stays Closed.
  if (end_ == DialogEnd::Closed && result == QDialog::Accepted) end_ = DialogEnd::Accepted;
  model_->close(end_);
  QDialog::done(result);
}

}  // namespace q24
