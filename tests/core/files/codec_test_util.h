#pragma once
// Pictures, comparisons and little-endian byte builders for the codec tests.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/plane.h"
#include "files/codecs.h"

namespace q24::testing {

using ByteVector = std::vector<uint8_t>;

// A picture whose pixels all differ from their neighbours: gradients plus a
// hashed term, 24-bit colours throughout.
inline Plane24 manyColours(int w, int h) {
  Plane24 p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* o = p.pictureRow(y) + 3 * x;
      const uint32_t hash = (x * 2654435761u) ^ (y * 40503u);
      o[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
      o[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
      o[2] = static_cast<uint8_t>((x + y) * 4 + (hash >> 28));
    }
  return p;
}

// At most `colours` distinct colours (blocks and stripes).
inline Plane24 fewColours(int w, int h, int colours) {
  Plane24 p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = ((x / 3) + (y / 2) * 7) % colours;
      uint8_t* o = p.pictureRow(y) + 3 * x;
      o[0] = static_cast<uint8_t>(i * 37);
      o[1] = static_cast<uint8_t>(255 - i * 11);
      o[2] = static_cast<uint8_t>(i * 97);
    }
  return p;
}

// A smooth picture, as photographs are, for the lossy formats.
inline Plane24 smooth(int w, int h) {
  Plane24 p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* o = p.pictureRow(y) + 3 * x;
      o[0] = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.05));
      o[1] = static_cast<uint8_t>(128 + 100 * std::cos(y * 0.07));
      o[2] = static_cast<uint8_t>((x + y) * 255 / (w + h));
    }
  return p;
}

inline bool samePixels(const Plane24& a, const Plane24& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.pictureRow(y), b.pictureRow(y), static_cast<size_t>(a.width()) * 3) != 0) return false;
  return true;
}

inline double psnr(const Plane24& a, const Plane24& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int i = 0; i < a.width() * 3; ++i) {
      const double d = a.pictureRow(y)[i] - b.pictureRow(y)[i];
      sum += d * d;
    }
  const double mse = sum / (3.0 * a.width() * a.height());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The picture as the 0.3 / 0.59 / 0.11 luminance, and thresholded at 128.
inline Plane24 greyOf(const Plane24& p, bool bilevel) {
  Plane24 g(p.width(), p.height());
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const uint8_t* in = p.pictureRow(y) + 3 * x;
      int v = (in[2] * 30 + in[1] * 59 + in[0] * 11 + 50) / 100;
      if (bilevel) v = v < 128 ? 0 : 255;
      uint8_t* o = g.pictureRow(y) + 3 * x;
      o[0] = o[1] = o[2] = static_cast<uint8_t>(v);
    }
  return g;
}

// Pixel (x, y) as R, G, B.
inline std::array<int, 3> rgbAt(const Plane24& p, int x, int y) {
  const uint8_t* o = p.pictureRow(y) + 3 * x;
  return {o[2], o[1], o[0]};
}

struct Bytes {
  ByteVector v;
  Bytes& u8(int x) {
    v.push_back(static_cast<uint8_t>(x));
    return *this;
  }
  Bytes& u16(int x) { return u8(x & 0xff).u8((x >> 8) & 0xff); }
  Bytes& u32(uint32_t x) { return u16(x & 0xffff).u16(x >> 16); }
  Bytes& bytes(std::initializer_list<int> xs) {
    for (int x : xs) u8(x);
    return *this;
  }
  Bytes& text(const char* s) {
    while (*s) u8(*s++);
    return *this;
  }
  Bytes& zeros(size_t n) {
    v.insert(v.end(), n, 0);
    return *this;
  }
  size_t size() const { return v.size(); }
};

// Sets the size in a PNG's header chunk, big-endian, and the chunk's CRC.
inline void setPngSize(ByteVector& png, uint32_t w, uint32_t h) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
    png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
  }
  const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

// Sets the size in the first frame header of a JPEG (baseline or progressive).
inline void setJpegSize(ByteVector& jpeg, int w, int h) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2)) {
      jpeg[i + 5] = static_cast<uint8_t>(h >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(h);
      jpeg[i + 7] = static_cast<uint8_t>(w >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(w);
      return;
    }
}

inline DecodeResult decode(const ByteVector& bytes, PictureFormat format, bool all = false,
                           ColorRecord background = ColorRecord::fromRgb(1, 2, 3)) {
  return decodePictureBytes(bytes, format, background, all);
}

}  // namespace q24::testing
