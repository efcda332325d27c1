#pragma once
// "Edit Text": the line the text tool places, with super sampling and
// rotation, and the program-wide font. "OK" stores the values through
// Workspace::acceptTextSettings; the workspace then renders the text.

#include <QDialog>

#include "paint/text_tool.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace q24 {

class Workspace;

class TTextForm : public QDialog {
  Q_OBJECT
 public:
  explicit TTextForm(Workspace& ws, QWidget* parent = nullptr);

  // Its top-left corner at `cursor`, or above it when the cursor is below
  // the middle of `viewRect` (screen coordinates).
  void placeAt(QPoint cursor, const QRect& viewRect);
  void accept() override;

 private:
  void changeFont();

  Workspace& ws_;
  QLineEdit* edit_ = nullptr;      // TextEdit
  QRadioButton* aliased_ = nullptr;
  QRadioButton* super_ = nullptr;
  QSpinBox* factor_ = nullptr;     // PPsuperEdit
  QCheckBox* rotate_ = nullptr;
  QSpinBox* angle_ = nullptr;      // PPRotoEdit
  QSlider* angleTrack_ = nullptr;  // PPRoto_track
  QLabel* fontLabel_ = nullptr;    // LabFont
};

}  // namespace q24
