#pragma once
// "Select Source": the scanners SANE found on this machine.

#include <QDialog>

#include <vector>

#include "files/scanner.h"

class QListWidget;

namespace q24 {

class TSelectSource : public QDialog {
  Q_OBJECT
 public:
  TSelectSource(const std::vector<ScanSource>& sources, int current, QWidget* parent = nullptr);

  QListWidget* list() const { return list_; }
  // The row chosen; -1 when the list is empty.
  int chosen() const;

 private:
  QListWidget* list_;
};

}  // namespace q24
