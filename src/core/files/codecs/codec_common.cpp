// What every reader and writer shares: picture allocation under the size
// limits, the frame budget of a sequence and the exact palette of a picture.

#include <new>
#include <stdexcept>
#include <unordered_map>

#include "files/codecs/codec_detail.h"

namespace q24 {

namespace codecs {

DecodeStatus newPicture(int64_t width, int64_t height, Plane24& out) {
  if (width <= 0 || height <= 0) return DecodeStatus::WrongFormat;
  if (width * height > MaxPicturePixels || width > MaxPicturePixels || height > MaxPicturePixels)
    return DecodeStatus::TooLarge;
  try {
    out = Plane24(static_cast<int>(width), static_cast<int>(height));
  } catch (const std::bad_alloc&) {
    return DecodeStatus::TooLarge;
  } catch (const std::invalid_argument&) {
    return DecodeStatus::TooLarge;
  }
  return DecodeStatus::Ok;
}

DecodeStatus addFrame(DecodeResult& result, Plane24&& picture, int delayMs) {
  int64_t total = static_cast<int64_t>(picture.width()) * picture.height();
  for (const DecodedFrame& f : result.frames)
    total += static_cast<int64_t>(f.picture.width()) * f.picture.height();
  if (total > MaxSequencePixels) return DecodeStatus::TooLarge;
  result.frames.push_back(DecodedFrame{std::move(picture), delayMs});
  return DecodeStatus::Ok;
}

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
