#pragma once
// The port of a headless run: message boxes print their number and take
// their answers from a queue the script fills; dialogs are confirmed with
// their current values unless the queue holds a cancel for them. Dialogs
// whose logic is an engine model first get the buttons the script clicked
// for them, in order.

#include <QImage>
#include <QString>

#include <deque>
#include <optional>
#include <ostream>
#include <string>

#include "app/dialog_model.h"
#include "app/port.h"

namespace q24 {
class Workspace;
}

namespace q24::cli {

enum class Answer { Yes, No, Ok, Cancel };

class ScriptPort : public Port {
 public:
  explicit ScriptPort(std::ostream& out) : out_(out) {}
  void attach(Workspace* ws) { ws_ = ws; }

  // Message boxes take the queue's first answer whatever it is; dialogs take
  // it only when it is ok or cancel, leaving yes and no for the boxes.
  void queueAnswer(Answer answer) { answers_.push_back(answer); }
  size_t queuedAnswers() const { return answers_.size(); }

  // A button for the next dialog that has buttons of its own. When it opens
  // it runs the queued clicks in order; one that closes the dialog (Accept,
  // Discard, OK, Cancel) closes it with that result and leaves the rest for
  // the next dialog, otherwise the dialog takes an ok or cancel as any
  // other: cancel discards.
  void queueClick(const std::string& name) { clicks_.push_back(name); }
  size_t queuedClicks() const { return clicks_.size(); }
  // Whether `name` is a button of one of those dialogs.
  static bool dialogButtonKnown(const std::string& name);
  // What went wrong with the last dialog's clicks, once.
  std::optional<std::string> takeDialogError();

  // What the next New dialog is given before it is confirmed; without it the
  // dialog keeps its preset values.
  struct NewImageValues {
    int width, height, colorIndex;
  };
  void setNewImageValues(std::optional<NewImageValues> values) { newImage_ = values; }
  // The file the next open dialog chooses.
  void setOpenFile(const QString& path) { openFile_ = path; }
  // Whether an open dialog came up with no file given since the last call.
  bool takeUnansweredFileRequest();
  // The name the next picture save dialog chooses; its format follows the
  // extension.
  void setSaveFile(const QString& path) { saveFile_ = path; }
  // Whether a save dialog came up with no name given since the last call.
  bool takeUnansweredSaveRequest();

  bool showMessage(const Message& message) override;
  bool openDialog(Dialog dialog) override;
  bool escapePressed() override { return false; }
  QString chooseOpenFile(const QString& folder) override;
  SaveChoice chooseSaveFile(const QString& folder, const QString& proposedName) override;
  // Kept for the driver, which fails the script's line with it.
  void showError(const QString& text) override;
  // The first error shown since the last call, if any.
  std::optional<QString> takeError();
  // Nothing can be shown without a window.
  bool openUrl(const QString&) override { return false; }
  // The source chooser keeps the current source unless it takes a cancel.
  int chooseScanSource(const std::vector<ScanSource>& sources, int current) override;
  // A clipboard of the run's own: no system clipboard without a display.
  QImage clipboardImage() override { return clipboard_; }
  void setClipboardImage(const QImage& picture) override { clipboard_ = picture; }
  void clearClipboard() override { clipboard_ = {}; }

 private:
  // Takes an ok or cancel at the front of the queue; false for a cancel.
  bool dialogConfirmed();
  // The queued clicks, then the closing; true when it ended accepted.
  bool runDialog(DialogModel& dialog);

  std::ostream& out_;
  Workspace* ws_ = nullptr;
  std::deque<Answer> answers_;
  std::deque<std::string> clicks_;
  std::optional<std::string> dialogError_;
  std::optional<NewImageValues> newImage_;
  QString openFile_;
  bool unansweredFileRequest_ = false;
  QString saveFile_;
  bool unansweredSaveRequest_ = false;
  QImage clipboard_;
  std::optional<QString> error_;
};

}  // namespace q24::cli
