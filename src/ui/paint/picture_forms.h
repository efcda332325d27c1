#pragma once
// The background-tile and texture windows: a preview, the folder's pictures
// as thumbnails, and the buttons "OK", "Clear" and "Reload". What they hold
// lives in the workspace's window models; the workspace takes the selection
// when the window closes.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace q24 {

class PictureWindowModel;

class TPictureForm : public QDialog {
  Q_OBJECT
 public:
  TPictureForm(PictureWindowModel& model, const QString& name, const QString& title,
               QWidget* parent = nullptr);

  QListWidget* thumbnailView() const { return thumbnails_; }
  QLabel* preview() const { return preview_; }

  void clearClicked();
  void reloadClicked();

 private:
  void fillThumbnails();
  void showState();

  PictureWindowModel& model_;
  QLabel* preview_;
  QLabel* width_;
  QLabel* height_;
  QLabel* index_;
  QListWidget* thumbnails_;
};

// TBackForm, "Background Tiles...".
class TBackForm : public TPictureForm {
  Q_OBJECT
 public:
  explicit TBackForm(PictureWindowModel& model, QWidget* parent = nullptr)
      : TPictureForm(model, QStringLiteral("TBackForm"), QStringLiteral("Background Tiles..."),
                     parent) {}
};

// TTextureForm, "Textures...".
class TTextureForm : public TPictureForm {
  Q_OBJECT
 public:
  explicit TTextureForm(PictureWindowModel& model, QWidget* parent = nullptr)
      : TPictureForm(model, QStringLiteral("TTextureForm"), QStringLiteral("Textures..."), parent) {}
};

}  // namespace q24
