#pragma once
// The save dialog of pictures: the save filters, "bmp" as default extension,
// a question before overwriting, an "Options..." button for the selected
// format and, when the preferences ask for it, a preview of the picture.

#include <QFileDialog>

#include "app/port.h"

class QLabel;

namespace q24 {

class Workspace;

class TSavePicture : public QFileDialog {
  Q_OBJECT
 public:
  TSavePicture(Workspace& ws, QWidget* parent, const QString& folder, const QString& proposedName);
  // The chosen name and the BMP version of the chosen filter.
  SaveChoice choice() const;
  // Opens the options of the selected filter's format.
  void showOptions();

 private:
  Workspace& ws_;
  QLabel* preview_ = nullptr;
};

}  // namespace q24
