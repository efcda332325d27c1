#pragma once
// Where a writer puts a file's bytes: the safe save's temporary file (see
// replaceFileWith in files/safe_write.h) or a buffer in memory. Writers go
// front to back; TIFF's also seeks back to patch offsets it learns late.
// After the first failed write or seek every later one fails too, so a
// writer may check only where it is convenient and once at the end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace q24 {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes n bytes at the current position and moves past them.
  virtual bool write(const void* data, size_t n) = 0;
  // Moves to `at`, which may lie beyond the end; the gap reads as zeros.
  virtual bool seek(uint64_t at) = 0;
  virtual uint64_t position() const = 0;
  // One past the last byte written.
  virtual uint64_t size() const = 0;
  virtual bool ok() const = 0;

  bool put8(uint8_t v) { return write(&v, 1); }
  bool put16le(uint32_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return write(b, 2);
  }
  bool put32le(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    return write(b, 4);
  }
};

// The bytes in a vector; fails only when memory runs out.
class MemorySink final : public ByteSink {
 public:
  explicit MemorySink(std::vector<uint8_t>& out) : out_(out) { out_.clear(); }

  bool write(const void* data, size_t n) override {
    if (!ok_) return false;
    const uint64_t end = at_ + n;
    try {
      if (end > out_.size()) out_.resize(end);
    } catch (const std::bad_alloc&) {
      ok_ = false;
      return false;
    }
    if (n) std::memcpy(out_.data() + at_, data, n);
    at_ = end;
    return true;
  }
  bool seek(uint64_t at) override {
    if (!ok_) return false;
    // Pictures are bounded well below this; a wild offset is a writer's fault.
    if (at > (uint64_t{1} << 40)) ok_ = false;
    at_ = at;
    return ok_;
  }
  uint64_t position() const override { return at_; }
  uint64_t size() const override { return out_.size(); }
  bool ok() const override { return ok_; }

 private:
  std::vector<uint8_t>& out_;
  uint64_t at_ = 0;
  bool ok_ = true;
};

}  // namespace q24
