#pragma once
// A port for benchmarks: every question answered yes, every dialog
// confirmed, nothing chosen and nothing shown.

#include <cstdlib>
#include <memory>

#include "app/port.h"
#include "app/workspace.h"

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

// A workspace on the quiet port with `picture` open as its current document.
struct PictureWorkspace {
  QuietPort port;
  std::unique_ptr<Workspace> ws = std::make_unique<Workspace>(port);

  explicit PictureWorkspace(const Plane24& picture) {
    ws->acceptNewImage(picture.width(), picture.height(), 0);
    if (!ws->NewBlankDocument()) std::abort();
    ImageDocument& d = *ws->CurrentDocument();
    d.ImageBitmap.copyFrom(picture);
    d.BackupBitmap.copyFrom(picture);
  }
};

}  // namespace q24::bench
