#pragma once
// The port of the Qt shell: message boxes, dialogs and the Esc key.

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

#include "app/port.h"

namespace q24 {

class Workspace;

class QtPort : public QObject, public Port {
  Q_OBJECT
 public:
  QtPort() = default;
  void attach(Workspace* ws, QWidget* window);

  bool showMessage(const Message& message) override;
  bool openDialog(Dialog dialog) override;
  bool escapePressed() override;
  QString chooseOpenFile(const QString& folder) override;
  SaveChoice chooseSaveFile(const QString& folder, const QString& proposedName) override;
  // A warning box with the text and OK.
  void showError(const QString& text) override;
  // Through the desktop; when that fails, in the help window.
  bool openUrl(const QString& url) override;
  // How the desktop is asked to open a page (QDesktopServices by default).
  void setDesktopOpener(std::function<bool(const QUrl&)> opener) { desktopOpener_ = std::move(opener); }
  // The program's own help window, made at the first fallback; null before.
  QWidget* helpWindow() const { return help_; }
  int chooseScanSource(const std::vector<ScanSource>& sources, int current) override;
  QImage clipboardImage() override;
  void setClipboardImage(const QImage& picture) override;
  void clearClipboard() override;
  QString chooseFile(const FileRequest& request) override;
  std::optional<vect::Font> chooseFont(const vect::Font& current) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Workspace* ws_ = nullptr;
  QPointer<QWidget> window_;
  bool escape_ = false;
  std::function<bool(const QUrl&)> desktopOpener_;
  QPointer<QWidget> help_;
};

}  // namespace q24
