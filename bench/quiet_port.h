#pragma once
// A port for benchmarks: every question answered yes, every dialog
// confirmed, nothing chosen and nothing shown.

#include "app/port.h"

namespace q24::bench {

class QuietPort : public Port {
 public:
  bool showMessage(const Message&) override { return true; }
  bool openDialog(Dialog) override { return true; }
  bool escapePressed() override { return false; }
  QString chooseOpenFile(const QString&) override { return {}; }
  SaveChoice chooseSaveFile(const QString&, const QString&) override { return {}; }
  void showError(const QString&) override {}
  bool openUrl(const QString&) override { return false; }
  int chooseScanSource(const std::vector<ScanSource>&, int) override { return -1; }
  QImage clipboardImage() override { return {}; }
  void setClipboardImage(const QImage&) override {}
  void clearClipboard() override {}
  QString chooseFile(const FileRequest&) override { return {}; }
  std::optional<vect::Font> chooseFont(const vect::Font&) override { return std::nullopt; }
};

}  // namespace q24::bench
