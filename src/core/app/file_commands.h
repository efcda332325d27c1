#pragma once
// The workspace's file commands: opening, reverting and saving pictures,
// "Reopen", scanning, the clipboard, exporting and importing masks, and the
// user parameter files with the body each kind reads and writes.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/plane.h"
#include "files/format_params.h"
#include "files/recent_files.h"
#include "files/scanner.h"
#include "files/user_files.h"

namespace q24 {

class Workspace;
struct ImageDocument;

class FileCommands {
 public:
  // The picture-file options of the save in hand (the save dialog's format
  // options edit them): a save loads its document's own options here first.
  FormatParams formatParams;
  // The options documents that were not read from a file start from, and
  // the base a file's own options are read over: the Preferences' and the
  // stored "File_Formats" keys. No save changes them.
  FormatParams formatPreferences;

  // The Open command's file: a new document, and the open dialog's folder
  // follows it.
  bool openImageFile(const QString& path);
  // Reads a picture file into a new document (`asNew`) or again into the
  // current one (revert); message 6 and the document closed when it fails.
  bool OpenImageFile(const QString& name, bool asNew);
  // Writes the current document's committed picture in the format of the
  // name's extension with formatParams (`bmpVersion` -1: theirs). A failure
  // leaves an existing file untouched and shows "Save error: ..." in status
  // panel 0 and through the port.
  bool SaveImageFile(const QString& name, int bmpVersion = -1);

  // "Reopen": its maximum is set from RUF_Value when the settings are read.
  RecentFiles recentFiles;
  // A click on entry `index` of "Reopen": opens it as a new document.
  void reopenRecent(int index);
  // The device chosen by Select source; empty for the first one.
  const QString& scanSource() const { return scanSource_; }
  // Looks for scanners on a worker thread, as the editor does at start:
  // looking can take seconds. Acquire and Select source are enabled once a
  // source is known (uiStateChanged).
  void lookForScanSources();
  // Looks for them on this thread when no lookup ran (waiting for one that
  // runs): what the headless driver does before a scan command, so that
  // SANE is started only by a run that scans.
  void findScanSourcesNow();
  // The name Export mask gives: FileName up to its first full stop, then "_mask.bmp".
  static QString exportMaskName(const QString& fileName);
  // The two-image dialog's transparency, 0 to 100; not stored.
  int TwoImageTransparency = 0;

  // --- user parameter files -------------------------------------------------
  const UserFileLists& userFiles() const { return userFiles_; }
  // Refills the lists from the user folder; message 0 when it cannot be read.
  void RebuildUserFileLists();
  // Refills them when the folder is another than the one they were read from.
  void userFolderMayHaveChanged();
  // The kind the next save dialog is for, and the body each kind writes and
  // reads: one byte block per block of the kind, provided by its tool.
  int userSaveKind = 99;
  struct UserFileBody {
    std::function<std::vector<std::vector<uint8_t>>()> save;
    std::function<void(const std::vector<std::vector<uint8_t>>&)> load;
  };
  std::array<UserFileBody, UserFileKindCount> userFileBodies;
  // Opens the save dialog for a kind; true when it saved.
  bool openUserSave(int kindCode);
  // What "OK" of the save dialog does: writes the file, then rebuilds the
  // lists. False when nothing could be written.
  bool SaveUserFile(const QString& name, const QString& description);
  // Reads a file's description; with `withBody` its body goes to the kind's
  // tool. "?" for a missing file, "0" for a short brush or cells file.
  QString ReadUserFile(const QString& path, bool withBody);

  // Why Acquire and Select source can never be enabled in this process (the
  // scanning module is missing); empty when they can.
  QString scanningUnavailable() const;

 protected:
  // 0, or below 0 when the picture could not be read; ReaderMissingResult
  // once the missing module has been reported.
  int readPictureFile(ImageDocument& d, const QString& name, Plane24& picture);
  static constexpr int ReaderMissingResult = -6;
  void save(bool saveAs);
  void acquireImage();
  // FillDocument of a scan: 0, or -3 cancelled, -4 failed, -5 no picture.
  int scanPicture(Plane24& picture);
  void selectScanSource();
  bool scanning() const { return scanning_; }
  bool scanSourceKnown() const { return scanSourceKnown_; }
  // A failed write: its text in status panel 0 and through the port.
  void reportSaveError(const QString& text);
  void copyImageToClipboard();
  void pasteAsNewImage();
  void exportMask();
  void importMask(int tag);

 private:
  Workspace& ws();
  // Takes what the last lookup found as what the scan commands offer.
  void noteScanSources();

  UserFileLists userFiles_;
  QString listedFolder_;  // the folder the user-file lists were read from
  Scanner scanner_;
  QString scanSource_;
  bool scanSourceKnown_ = false;
  bool scanning_ = false;
};

}  // namespace q24
