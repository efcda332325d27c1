#pragma once
// Pixel memory. Blocks of 2 MiB and more are mapped 2 MiB aligned and marked
// for transparent huge pages: a fresh 36 MB plane then faults in about 3.5 ms
// instead of about 90 ms with 4 KB pages.
//
// A few released big blocks are kept for the next block that will be
// overwritten whole (a picture built from another, a copy), so a command
// that changes the picture's size does not pay for the kernel zeroing fresh
// pages again. Kept blocks are marked MADV_FREE: under memory pressure the
// kernel takes them back without swapping, and they then fault in as fresh
// zero pages.

#include <cstddef>
#include <cstdint>

namespace q24 {

class PlaneMemory {
 public:
  enum class Content { Zero, Undefined };

  PlaneMemory() = default;
  // Zero-filled, or with undefined bytes for a block the caller overwrites
  // whole. Throws std::bad_alloc when the memory cannot be had.
  explicit PlaneMemory(size_t bytes, Content content = Content::Zero);
  ~PlaneMemory();
  PlaneMemory(PlaneMemory&& other) noexcept;
  PlaneMemory& operator=(PlaneMemory&& other) noexcept;
  PlaneMemory(const PlaneMemory&) = delete;
  PlaneMemory& operator=(const PlaneMemory&) = delete;

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return data_ == nullptr; }

  static constexpr size_t HugePage = size_t{2} << 20;

  // Unmaps every kept block.
  static void trimKept();
  // Bytes of the blocks kept for reuse.
  static size_t keptBytes();

 private:
  void release();
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // bytes mapped, 0 for heap blocks
};

}  // namespace q24
