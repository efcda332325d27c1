#pragma once
// The options of one picture format, reached from the save dialog; OK stores
// them in the workspace's format parameters.

#include <QDialog>

#include "files/codecs.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace q24 {

class Workspace;

class TFormatOptions : public QDialog {
  Q_OBJECT
 public:
  TFormatOptions(Workspace& ws, PictureFormat format, QWidget* parent = nullptr);
  void accept() override;

 private:
  QComboBox* combo(const char* name, std::initializer_list<const char*> items, int index);
  QCheckBox* check(const char* name, const char* caption, bool checked);
  QSpinBox* spin(const char* name, int min, int max, int value);

  Workspace& ws_;
  PictureFormat format_;
  QComboBox* first_ = nullptr;
  QComboBox* second_ = nullptr;
  QCheckBox* flagA_ = nullptr;
  QCheckBox* flagB_ = nullptr;
  QSpinBox* valueA_ = nullptr;
  QSpinBox* valueB_ = nullptr;
};

}  // namespace q24
