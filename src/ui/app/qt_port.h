#pragma once
// The port of the Qt shell: message boxes, dialogs and the Esc key.

#include <QObject>
#include <QPointer>
#include <QWidget>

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
  bool openUrl(const QString& url) override;
  int chooseScanSource(const std::vector<ScanSource>& sources, int current) override;
  QImage clipboardImage() override;
  void setClipboardImage(const QImage& picture) override;
  void clearClipboard() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Workspace* ws_ = nullptr;
  QPointer<QWidget> window_;
  bool escape_ = false;
};

}  // namespace q24
