#pragma once
// "Shadow settings...": the drop shadow laid under every stroke and apply.
// The preview square Shape1 (the shadow) sits at the shape Shape2 moved by
// the offsets; "OK" stores every value.

#include <QDialog>

#include "paint/effects_settings.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QSlider;
class QSpinBox;

namespace q24 {

class ColorSwatch;
class Workspace;

class TShadowForm : public QDialog {
  Q_OBJECT
 public:
  explicit TShadowForm(Workspace& ws, QWidget* parent = nullptr);

  const ShadowSettings& values() const { return values_; }
  void accept() override;

 private:
  void showSettings();
  void placeShadow();
  void pickColor();

  Workspace& ws_;
  ShadowSettings values_;
  QButtonGroup* type_ = nullptr;
  QSlider* xTrack_ = nullptr;
  QSpinBox* xEdit_ = nullptr;
  QSlider* yTrack_ = nullptr;
  QSpinBox* yEdit_ = nullptr;
  QCheckBox* blur_ = nullptr;
  QSlider* blurTrack_ = nullptr;
  QSpinBox* blurEdit_ = nullptr;
  QSlider* qpctTrack_ = nullptr;
  QSpinBox* qpctEdit_ = nullptr;
  QFrame* shadow_ = nullptr;  // Shape1
  QFrame* shape_ = nullptr;   // Shape2
  ColorSwatch* color_ = nullptr;  // Shape3
};

}  // namespace q24
