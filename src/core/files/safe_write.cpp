#include "files/safe_write.h"

#include <QSaveFile>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace q24 {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

WriteStatus replaceFile(const QString& path, QByteArrayView bytes) {
  QSaveFile file(path);
  // Unbuffered: a buffered write that fails only when the buffer is flushed
  // at commit() still lets QSaveFile rename the short file over the target.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return WriteStatus::failure(file.errorString());
  const char* data = bytes.data();
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 n = file.write(data + done, bytes.size() - done);
    if (n <= 0) {
      const QString reason = file.errorString();
      file.cancelWriting();
      file.commit();
      return WriteStatus::failure(reason);
    }
    done += n;
  }
  // Some file systems report a full disk only when the data reaches it.
  if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
    const QString reason = systemReason(errno);
    file.cancelWriting();
    file.commit();
    return WriteStatus::failure(reason);
  }
  if (!file.commit()) return WriteStatus::failure(file.errorString());
  return WriteStatus::success();
}

QString saveErrorText(const QString& path, const WriteStatus& status) {
  QString text = QStringLiteral("Save error: %1 could not be written").arg(path);
  if (!status.reason.isEmpty()) text += QStringLiteral(": ") + status.reason;
  return text;
}

}  // namespace q24
