// What every reader and writer shares: picture allocation under the size
// limits, the frame budget of a sequence and the exact palette of a picture.

#include <new>
#include <stdexcept>
#include <unordered_map>

#include "files/codecs/codec_detail.h"

namespace q24 {

namespace codecs {

namespace {

// Points to the counter set by countPictureBytes, or null when nothing is counted; shared by all
// threads, so relaxed atomics keep only the total.
std::atomic<std::atomic<int64_t>*> pictureBytes{nullptr};

void counted(const Plane24& p) {
  if (std::atomic<int64_t>* bytes = pictureBytes.load(std::memory_order_relaxed))
    bytes->fetch_add(static_cast<int64_t>(p.byteSize()), std::memory_order_relaxed);
}

int64_t pixelsOf(const Plane24& p) { return static_cast<int64_t>(p.width()) * p.height(); }

}  // namespace

// Each dimension is checked alone before the product, and failures from the Plane24 constructor
// become TooLarge.
DecodeStatus newPicture(int64_t width, int64_t height, Plane24& out) {
  if (width <= 0 || height <= 0) return DecodeStatus::WrongFormat;
  if (width > MaxPicturePixels || height > MaxPicturePixels || width * height > MaxPicturePixels)
    return DecodeStatus::TooLarge;
  try {
    out = Plane24(static_cast<int>(width), static_cast<int>(height));
  } catch (const std::bad_alloc&) {
    return DecodeStatus::TooLarge;
  } catch (const std::invalid_argument&) {
    return DecodeStatus::TooLarge;
  }
  counted(out);
  return DecodeStatus::Ok;
}

// Only a failed allocation is caught here.
DecodeStatus copyPicture(const Plane24& picture, Plane24& out) {
  try {
    out = picture.clone();
  } catch (const std::bad_alloc&) {
    return DecodeStatus::TooLarge;
  }
  counted(out);
  return DecodeStatus::Ok;
}

void countPictureBytes(std::atomic<int64_t>* bytes) { pictureBytes.store(bytes); }

// Sums the pixels of every stored frame plus the new one; over MaxSequencePixels the picture is
// not added.
DecodeStatus addFrame(DecodeResult& result, Plane24&& picture, int delayMs) {
  int64_t total = pixelsOf(picture);
  for (const DecodedFrame& f : result.frames) total += pixelsOf(f.picture);
  if (total > MaxSequencePixels) return DecodeStatus::TooLarge;
  result.frames.push_back(DecodedFrame{std::move(picture), delayMs});
  return DecodeStatus::Ok;
}

// Counts codes of growing width until the bits run out or a string would exceed longest. Example:
// 3 bytes at 9 bits read two codes, 1 + 2 = 3 bytes, and stop with 6 bits left.
uint64_t lzwMostBytes(uint64_t coded, int firstBits, uint64_t longest) {
  uint64_t bits = coded * 8, out = 0, n = 0;
  int width = firstBits;
  // The first free code follows the clear and end codes; a table widens its
  // codes a little later here than in any decoder, which only loosens the bound.
  uint64_t next = (uint64_t{1} << (firstBits - 1)) + 2;
  while (n < longest) {
    if (bits < static_cast<uint64_t>(width)) return out;
    bits -= static_cast<uint64_t>(width);
    out += ++n;
    // Widens once the next free code passes 2^width + 2, never past 12 bits.
    if (n > 1 && ++next > (uint64_t{1} << width) + 2 && width < 12) ++width;
  }
  // Each code left, at 12 bits, yields at most longest bytes.
  return out + bits / 12 * longest;
}

// Counts the new frame with all stored ones against the sparse bound.
bool anotherFrameFits(const DecodeResult& result, int64_t pixels, uint64_t fileBytes) {
  if (result.frames.empty()) return true;
  int64_t total = pixels;
  for (const DecodedFrame& f : result.frames) total += pixelsOf(f.picture);
  return fitsSparse(total, fileBytes);
}

// Packs each pixel into a 24-bit key; lastKey skips the hash lookup on repeated colours, and its
// start value cannot be a 24-bit key. Indexes are bytes, so limit cannot usefully exceed 256; on
// failure palette and indexes are left partly filled.
bool exactPalette(const Plane24& picture, int limit, Palette& palette, std::vector<uint8_t>& indexes) {
  palette.bgr.clear();
  indexes.assign(static_cast<size_t>(picture.width()) * picture.height(), 0);
  std::unordered_map<uint32_t, uint8_t> seen;
  uint32_t lastKey = 0xffffffff;
  uint8_t lastIndex = 0;
  size_t at = 0;
  for (int y = 0; y < picture.height(); ++y) {
    const uint8_t* p = picture.pictureRow(y);
    for (int x = 0; x < picture.width(); ++x, p += 3) {
      const uint32_t key = p[0] | p[1] << 8 | p[2] << 16;
      if (key != lastKey) {
        auto it = seen.find(key);
        if (it == seen.end()) {
          if (palette.size() >= limit) return false;
          it = seen.emplace(key, static_cast<uint8_t>(palette.size())).first;
          palette.add(p[2], p[1], p[0]);
        }
        lastKey = key;
        lastIndex = it->second;
      }
      indexes[at++] = lastIndex;
    }
  }
  return true;
}

}  // namespace codecs

}  // namespace q24
