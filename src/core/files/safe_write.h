#pragma once
// Every file the program writes goes through here. The bytes go to a
// temporary file in the target's folder; each write and the flush to disk
// are checked, and only a complete file is renamed over the target. A
// failure (a full disk, a file-size limit, a folder that cannot be written)
// removes the temporary file and leaves the target as it was.
//
// SIGXFSZ must be ignored by the process (main does so): a write beyond a
// file-size limit then fails with EFBIG instead of ending the program.

#include <QByteArrayView>
#include <QString>

#include <functional>

#include "files/byte_sink.h"

namespace q24 {

struct WriteStatus {
  bool ok = false;
  QString reason;  // why it failed, in the system's words; empty on success
  explicit operator bool() const { return ok; }
  static WriteStatus success() { return {true, {}}; }
  static WriteStatus failure(const QString& reason) { return {false, reason}; }
};

// Replaces (or creates) the file at `path` with exactly `bytes`.
WriteStatus replaceFile(const QString& path, QByteArrayView bytes);

// Replaces (or creates) the file at `path` with what `produce` writes into
// the sink, as the file is written: nothing of it is held in memory. When
// `produce` returns false, or a write fails, the target stays as it was; a
// writer that fails on its own leaves the reason empty.
WriteStatus replaceFileWith(const QString& path, const std::function<bool(ByteSink&)>& produce);

// The text a failed save shows in status panel 0 and in front of the user.
QString saveErrorText(const QString& path, const WriteStatus& status);

}  // namespace q24
