/*
 * Shows a picture chooser over a PictureWindowModel: a preview and width, height and index labels
 * on the left, and an icon list of thumbnails on the right. fillThumbnails rebuilds the list items
 * from the model's thumbnails, and showState shows the selection, preview and labels. Both block
 * the list's signals, so only the user's own changes of the current row reach model_.select. Clear
 * and Reload ask the model first, then redisplay; Reload also rebuilds the items.
 */
#include "paint/picture_forms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/resource_windows.h"

namespace q24 {

namespace {

constexpr int ThumbSize = 96;

QPixmap fitted(const QImage& picture) {
  // Fits the picture inside the square and keeps its shape, so a 300 x 150 picture becomes 96 x
  // 48.
  return QPixmap::fromImage(
      picture.scaled(ThumbSize, ThumbSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A thumbnail is drawn as it is, never tinted by the selection, and the
// selected one gets a frame: the pictures are what the user compares.
class FramedThumbnail : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem plain(option);
    // The selection flag is saved before it is cleared below, as it still decides the frame.
    const bool selected = plain.state & QStyle::State_Selected;
    // Without these flags the base delegate draws no highlight tint and no focus rectangle.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QStyledItemDelegate::paint(painter, plain, index);
    if (!selected) return;
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Highlight), FrameWidth, Qt::SolidLine, Qt::SquareCap,
                         Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    // A pen stroke is centred on its path, so insetting by half the width (1.5 pixels) keeps the
    // whole 3-pixel frame inside the item's rectangle.
    painter->drawRect(QRectF(option.rect).adjusted(FrameWidth / 2.0, FrameWidth / 2.0, -FrameWidth / 2.0,
                                                    -FrameWidth / 2.0));
    painter->restore();
  }

 private:
  static constexpr int FrameWidth = 3;
};

QLabel* valueLabel(const QString& name, QWidget* parent) {
  auto* l = new QLabel(QStringLiteral("0"), parent);
  l->setObjectName(name);
  return l;
}

}  // namespace

TPictureForm::TPictureForm(PictureWindowModel& model, const QString& name, const QString& title,
                           QWidget* parent)
    : QDialog(parent), model_(model) {
  setObjectName(name);
  setWindowTitle(title);
  preview_ = new QLabel(this);
  preview_->setObjectName(QStringLiteral("View1"));
  preview_->setFixedSize(ThumbSize, ThumbSize);
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setStyleSheet(QStringLiteral("background: black"));
  width_ = valueLabel(QStringLiteral("Width_lab"), this);
  height_ = valueLabel(QStringLiteral("Height_lab"), this);
  index_ = valueLabel(QStringLiteral("Index_lab"), this);
  thumbnails_ = new QListWidget(this);
  thumbnails_->setObjectName(QStringLiteral("MView1"));
  thumbnails_->setViewMode(QListView::IconMode);
  thumbnails_->setIconSize(QSize(ThumbSize, ThumbSize));
  thumbnails_->setMovement(QListView::Static);
  thumbnails_->setResizeMode(QListView::Adjust);
  thumbnails_->setItemDelegate(new FramedThumbnail(thumbnails_));
  thumbnails_->setSpacing(4);
  // Room for four thumbnails across and two rows, allowing 12 pixels around each: 432 x 216.
  thumbnails_->setMinimumSize(4 * (ThumbSize + 12), 2 * (ThumbSize + 12));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OK_btn"));
  auto* clear = new QPushButton(QStringLiteral("Clear"), this);
  clear->setObjectName(QStringLiteral("Clear_btn"));
  auto* reload = new QPushButton(QStringLiteral("Reload"), this);
  reload->setObjectName(QStringLiteral("Reload_btn"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(clear, &QPushButton::clicked, this, &TPictureForm::clearClicked);
  connect(reload, &QPushButton::clicked, this, &TPictureForm::reloadClicked);
  // Only user changes arrive here; the dialog's own row changes are made with signals blocked.
  connect(thumbnails_, &QListWidget::currentRowChanged, this, [this](int row) {
    model_.select(row);
    showState();
  });

  auto* info = new QGridLayout;
  info->addWidget(new QLabel(QStringLiteral("Width:"), this), 0, 0);
  info->addWidget(width_, 0, 1);
  info->addWidget(new QLabel(QStringLiteral("Height:"), this), 1, 0);
  info->addWidget(height_, 1, 1);
  info->addWidget(new QLabel(QStringLiteral("Index:"), this), 2, 0);
  info->addWidget(index_, 2, 1);
  auto* left = new QVBoxLayout;
  left->addWidget(preview_);
  left->addLayout(info);
  left->addStretch();
  left->addWidget(ok);
  left->addWidget(clear);
  left->addWidget(reload);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addWidget(thumbnails_, 1);

  // The items must exist before showState sets the current row by the model's index.
  fillThumbnails();
  showState();
}

void TPictureForm::fillThumbnails() {
  // Without blocking, clear() and addItem would emit currentRowChanged, and clear()'s row -1 would
  // reach model_.select.
  const QSignalBlocker block(thumbnails_);
  thumbnails_->clear();
  for (const PictureWindowModel::Thumbnail& t : model_.thumbnails())
    thumbnails_->addItem(new QListWidgetItem(QIcon(fitted(t.picture)), QString()));
}

void TPictureForm::showState() {
  const QSignalBlocker block(thumbnails_);
  const int selected = model_.selected();
  // The preview shows only when the model allows it and something is selected; selected is used
  // both as the list row and as the thumbnail index.
  if (model_.previewShown() && selected >= 0) {
    thumbnails_->setCurrentRow(selected);
    preview_->setPixmap(fitted(model_.thumbnails()[selected].picture));
  } else {
    // Both calls are made so that no item stays current or highlighted.
    thumbnails_->setCurrentRow(-1);
    thumbnails_->clearSelection();
    preview_->clear();
  }
  const std::array<QString, 3> labels = model_.labels();
  width_->setText(labels[0]);
  height_->setText(labels[1]);
  index_->setText(labels[2]);
}

void TPictureForm::clearClicked() {
  // Clear does not rebuild the list; only the shown state changes.
  model_.clear();
  showState();
}

void TPictureForm::reloadClicked() {
  model_.reload();
  // The items are rebuilt before showState, so the selected row refers to the reloaded thumbnails.
  fillThumbnails();
  showState();
}

}  // namespace q24
