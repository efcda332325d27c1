#pragma once
// Pixel planes in the layout every subsystem shares: rows stored bottom row
// first, each padded to a multiple of 4 bytes; 24-bit pixels are the bytes
// blue, green, red. Picture row y (0 at the top, as the mouse reports it) is
// plane row maxY - y; planeRow() is the one place that says so.

#include <array>
#include <cstdint>
#include <cstring>

#include "base/plane_memory.h"

namespace q24 {

constexpr int rowStride(int width, int channels) { return (width * channels + 3) & ~3; }
constexpr int imageStride(int width) { return rowStride(width, 3); }
constexpr int maskStride(int width) { return rowStride(width, 1); }
constexpr int imageRowPad(int width) { return imageStride(width) - width * 3; }
constexpr int maskRowPad(int width) { return maskStride(width) - width; }

// Picture row <-> plane row; the mapping is its own inverse.
constexpr int planeRow(int row, int maxY) { return maxY - row; }

// A column or row wrapped around a picture n wide (or high), n > 0: v mod n
// in 0..n-1 for any v.
constexpr int wrapIndex(int64_t v, int n) { return static_cast<int>(((v % n) + n) % n); }

// Entry i is (i, i, i) as B, G, R, reserved 0; every 8-bit plane shows with it.
inline constexpr std::array<uint32_t, 256> GrayPalette = [] {
  std::array<uint32_t, 256> p{};
  for (uint32_t i = 0; i < 256; ++i) p[i] = i | i << 8 | i << 16;
  return p;
}();

// Largest plane we allocate: offsets stay within int.
inline constexpr int64_t MaxPlaneBytes = 0x7fffffff;

template <int Channels>
class Plane {
 public:
  static_assert(Channels == 1 || Channels == 3);
  static constexpr int channels = Channels;

  Plane() = default;
  // Zero-filled. Throws std::invalid_argument for a non-positive size or one
  // beyond MaxPlaneBytes, std::bad_alloc when memory runs out.
  Plane(int width, int height);
  // The same with undefined pixels (row padding still zero), for a plane the
  // caller overwrites whole: it may reuse memory without clearing it.
  static Plane uninitialized(int width, int height);

  Plane(Plane&&) noexcept = default;
  Plane& operator=(Plane&&) noexcept = default;
  Plane(const Plane&) = delete;
  Plane& operator=(const Plane&) = delete;

  Plane clone() const;
  // Copies the pixels of a plane of the same size; false (nothing copied)
  // when the sizes differ.
  bool copyFrom(const Plane& other);

  bool empty() const { return width_ == 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  int maxX() const { return width_ - 1; }
  int maxY() const { return height_ - 1; }
  int stride() const { return stride_; }
  int rowPad() const { return stride_ - width_ * Channels; }
  size_t byteSize() const { return static_cast<size_t>(stride_) * static_cast<size_t>(height_); }

  uint8_t* bits() { return memory_.data(); }
  const uint8_t* bits() const { return memory_.data(); }

  // Row in memory order: 0 is the bottom row of the picture.
  uint8_t* row(int planeRowIndex) { return bits() + static_cast<ptrdiff_t>(planeRowIndex) * stride_; }
  const uint8_t* row(int planeRowIndex) const {
    return bits() + static_cast<ptrdiff_t>(planeRowIndex) * stride_;
  }
  // Row as the picture is seen: 0 is the top row.
  uint8_t* pictureRow(int y) { return row(planeRow(y, maxY())); }
  const uint8_t* pictureRow(int y) const { return row(planeRow(y, maxY())); }

  // Pixel at column x of plane row r.
  uint8_t* at(int x, int r) { return row(r) + x * Channels; }
  const uint8_t* at(int x, int r) const { return row(r) + x * Channels; }

  bool contains(int x, int r) const { return x >= 0 && r >= 0 && x < width_ && r < height_; }

  void fill(uint8_t value) { std::memset(bits(), value, byteSize()); }
  // The same over plane rows top..bottom and columns left..right (ends
  // exclusive), clipped to the plane.
  void fillBox(uint8_t value, int top, int bottom, int left, int right) {
    if (!clipBox(top, bottom, left, right)) return;
    for (int r = top; r < bottom; ++r)
      std::memset(row(r) + left * Channels, value, static_cast<size_t>(right - left) * Channels);
  }
  // The pixels of `from` (a plane of the same size) over the box.
  void copyBox(const Plane& from, int top, int bottom, int left, int right) {
    if (from.width_ != width_ || from.height_ != height_ || !clipBox(top, bottom, left, right)) return;
    for (int r = top; r < bottom; ++r)
      std::memcpy(row(r) + left * Channels, from.row(r) + left * Channels,
                  static_cast<size_t>(right - left) * Channels);
  }

 private:
  Plane(int width, int height, PlaneMemory::Content content);

  bool clipBox(int& top, int& bottom, int& left, int& right) const {
    top = top < 0 ? 0 : top;
    left = left < 0 ? 0 : left;
    bottom = bottom > height_ ? height_ : bottom;
    right = right > width_ ? width_ : right;
    return top < bottom && left < right;
  }

  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  PlaneMemory memory_;
};

using Plane24 = Plane<3>;
using Plane8 = Plane<1>;

extern template class Plane<1>;
extern template class Plane<3>;

// Fills every pixel of a 24-bit plane with (blue, green, red); pads stay 0.
void fillColor(Plane24& plane, uint8_t blue, uint8_t green, uint8_t red);

}  // namespace q24
