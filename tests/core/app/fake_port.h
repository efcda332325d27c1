#pragma once
// A port for engine tests: answers come from queues, everything asked is
// recorded.

#include <QImage>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

#include "app/port.h"

namespace q24::testing {

class FakePort : public Port {
 public:
  std::deque<bool> answers;        // next message answers; empty = proceed
  std::deque<bool> dialogAnswers;  // next dialog results; empty = OK
  std::vector<int> messages;       // numbers shown
  std::vector<Dialog> dialogs;     // dialogs opened
  std::function<void(Dialog)> onDialog;  // lets a test play the dialog
  int escapeAfter = -1;            // escapePressed() turns true after this many calls
  int escapeCalls = 0;
  QString openFile;
  SaveChoice saveChoice;  // what the save dialog answers
  std::function<void()> onSaveDialog;  // lets a test edit the options in the dialog
  struct SaveRequest {
    QString folder, proposedName;
  };
  std::vector<SaveRequest> saveRequests;
  QStringList urls;

  bool showMessage(const Message& m) override {
    messages.push_back(m.number);
    if (answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  bool openDialog(Dialog d) override {
    dialogs.push_back(d);
    bool ok = true;
    if (!dialogAnswers.empty()) {
      ok = dialogAnswers.front();
      dialogAnswers.pop_front();
    }
    if (ok && onDialog) onDialog(d);
    return ok;
  }
  bool escapePressed() override { return escapeAfter >= 0 && ++escapeCalls > escapeAfter; }
  QString chooseOpenFile(const QString&) override { return openFile; }
  SaveChoice chooseSaveFile(const QString& folder, const QString& proposedName) override {
    saveRequests.push_back({folder, proposedName});
    if (onSaveDialog) onSaveDialog();
    return saveChoice;
  }
  QStringList errors;  // texts of showError
  void showError(const QString& text) override { errors << text; }
  bool openUrl(const QString& url) override {
    urls << url;
    return true;
  }

  // The scanner chooser answers `scanChoice` (-1 cancels); what it was offered is kept.
  int scanChoice = 0;
  std::vector<ScanSource> offeredSources;
  int offeredCurrent = -1;
  int chooseScanSource(const std::vector<ScanSource>& sources, int current) override {
    offeredSources = sources;
    offeredCurrent = current;
    return scanChoice;
  }

  // A clipboard of the test's own.
  QImage clipboard;
  int clipboardClears = 0;
  QImage clipboardImage() override { return clipboard; }
  void setClipboardImage(const QImage& picture) override { clipboard = picture; }
  void clearClipboard() override {
    clipboard = {};
    ++clipboardClears;
  }
};

}  // namespace q24::testing
