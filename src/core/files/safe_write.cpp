#include "files/safe_write.h"

#include <QSaveFile>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace q24 {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The temporary file behind a ByteSink. Small writes gather in a buffer so
// a writer may hand over a few bytes at a time; each write to the file is
// checked and the first failure sticks with the system's reason.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(int fd) : fd_(fd), buffer_(std::make_unique<uint8_t[]>(Capacity)) {}

  bool write(const void* data, size_t n) override {
    if (!ok_) return false;
    if (at_ != bufferAt_ + used_ && !flush()) return false;
    if (used_ == 0) bufferAt_ = at_;
    if (used_ + n > Capacity) {
      if (!flush()) return false;
      bufferAt_ = at_;
      if (n >= Capacity) {
        if (!writeAt(data, n, at_)) return false;
        advance(n);
        bufferAt_ = at_;
        return true;
      }
    }
    std::memcpy(buffer_.get() + used_, data, n);
    used_ += n;
    advance(n);
    return true;
  }
  bool seek(uint64_t at) override {
    if (!ok_) return false;
    at_ = at;
    return true;
  }
  uint64_t position() const override { return at_; }
  uint64_t size() const override { return size_; }
  bool ok() const override { return ok_; }

  // Writes out what is still buffered.
  bool flush() {
    if (!ok_) return false;
    if (used_ && !writeAt(buffer_.get(), used_, bufferAt_)) return false;
    bufferAt_ += used_;
    used_ = 0;
    return true;
  }
  int error() const { return error_; }

 private:
  static constexpr size_t Capacity = size_t{1} << 18;

  void advance(size_t n) {
    at_ += n;
    size_ = std::max(size_, at_);
  }
  bool writeAt(const void* data, size_t n, uint64_t at) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
      const ssize_t k = ::pwrite(fd_, p, n, static_cast<off_t>(at));
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) {
        error_ = k < 0 ? errno : ENOSPC;
        ok_ = false;
        return false;
      }
      p += k;
      at += static_cast<uint64_t>(k);
      n -= static_cast<size_t>(k);
    }
    return true;
  }

  int fd_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t used_ = 0;
  uint64_t bufferAt_ = 0;  // where the buffer's first byte goes
  uint64_t at_ = 0;
  uint64_t size_ = 0;
  int error_ = 0;
  bool ok_ = true;
};

}  // namespace

WriteStatus replaceFileWith(const QString& path, const std::function<bool(ByteSink&)>& produce) {
  QSaveFile file(path);
  // Unbuffered: nothing of QSaveFile's own may still be waiting at commit();
  // the bytes go through FileSink's checked writes only.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return WriteStatus::failure(file.errorString());
  auto fail = [&](const QString& reason) {
    file.cancelWriting();
    file.commit();
    return WriteStatus::failure(reason);
  };
  FileSink sink(file.handle());
  const bool produced = produce(sink);
  if (!sink.flush()) return fail(systemReason(sink.error()));
  // The writer gave up without a system error (it found nothing to write).
  if (!produced) return fail(QString());
  // Some file systems report a full disk only when the data reaches it.
  if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
    return fail(systemReason(errno));
  if (!file.commit()) return WriteStatus::failure(file.errorString());
  return WriteStatus::success();
}

WriteStatus replaceFile(const QString& path, QByteArrayView bytes) {
  return replaceFileWith(path, [&](ByteSink& sink) {
    return sink.write(bytes.data(), static_cast<size_t>(bytes.size()));
  });
}

QString saveErrorText(const QString& path, const WriteStatus& status) {
  QString text = QStringLiteral("Save error: %1 could not be written").arg(path);
  if (!status.reason.isEmpty()) text += QStringLiteral(": ") + status.reason;
  return text;
}

}  // namespace q24
