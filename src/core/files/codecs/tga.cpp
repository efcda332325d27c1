// Targa pictures: colour-mapped, true-colour and grey, raw or run-length,
// with either vertical and horizontal origin.

#include "files/codecs/codec_detail.h"

namespace q24::codecs {

namespace {

inline uint8_t five(int v) { return static_cast<uint8_t>(v << 3 | v >> 2); }

// One stored value (index, grey or colour) to blue, green, red.
void colorOf(const uint8_t* in, int bytes, uint8_t* o) {
  switch (bytes) {
    case 2: {
      const int v = in[0] | in[1] << 8;
      o[0] = five(v & 31);
      o[1] = five(v >> 5 & 31);
      o[2] = five(v >> 10 & 31);
      break;
    }
    case 3:
    case 4: std::memcpy(o, in, 3); break;
    default: o[0] = o[1] = o[2] = in[0]; break;
  }
}

}  // namespace

DecodeStatus decodeTga(const DecodeArgs& a, DecodeResult& result) {
  ByteReader r(a.bytes);
  const int idLength = r.u8(), mapType = r.u8(), type = r.u8();
  const int mapFirst = r.u16le(), mapLength = r.u16le(), mapBits = r.u8();
  r.skip(4);
  const int64_t w = r.u16le(), h = r.u16le();
  const int depth = r.u8(), descriptor = r.u8();
  if (!r.ok() || mapType > 1) return DecodeStatus::WrongFormat;
  const int base = type & ~8;
  const bool rle = (type & 8) != 0;
  if (type > 11 || base < 1 || base > 3) return DecodeStatus::WrongFormat;
  if (base == 1 && (mapType != 1 || (depth != 8 && depth != 16))) return DecodeStatus::WrongFormat;
  if (base == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return DecodeStatus::WrongFormat;
  if (base == 3 && depth != 8 && depth != 16) return DecodeStatus::WrongFormat;
  if (!r.skip(idLength)) return DecodeStatus::WrongFormat;

  std::vector<uint8_t> map;  // blue, green, red per entry
  if (mapType == 1) {
    const int entry = mapBits == 15 ? 2 : (mapBits + 7) / 8;
    if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return DecodeStatus::WrongFormat;
    const Bytes m = r.take(static_cast<size_t>(mapLength) * entry);
    if (m.size() != static_cast<size_t>(mapLength) * entry) return DecodeStatus::WrongFormat;
    map.resize(static_cast<size_t>(mapLength) * 3);
    for (int i = 0; i < mapLength; ++i) colorOf(m.data() + i * entry, entry, map.data() + 3 * i);
  }
  const int bytes = base == 3 && depth == 16 ? 2 : (depth + 7) / 8;
  // The pixels must fit in the rest of the file before the picture is
  // allocated: a run-length packet gives at most 128 of them.
  const uint64_t need = uint64_t(w) * uint64_t(h) * bytes;
  if (w * h <= MaxPicturePixels && (rle ? uint64_t(r.left()) * 128 : uint64_t(r.left())) < need)
    return DecodeStatus::WrongFormat;
  Plane24 picture;
  if (DecodeStatus st = newPicture(w, h, picture); st != DecodeStatus::Ok) return st;

  const bool topDown = (descriptor & 0x20) != 0, rightToLeft = (descriptor & 0x10) != 0;
  const int64_t total = w * h;
  // True colour with eight attribute bits carries alpha, kept in file order
  // until every pixel is read.
  std::vector<uint8_t> alpha;
  if (base == 2 && depth == 32 && (descriptor & 15) == 8) alpha.resize(static_cast<size_t>(total));
  bool anyAlpha = false;
  // The i-th pixel of the file in the picture.
  auto at = [&](int64_t i) {
    const int64_t row = i / w, col = i % w;
    const int y = static_cast<int>(topDown ? row : h - 1 - row);
    const int x = static_cast<int>(rightToLeft ? w - 1 - col : col);
    return picture.pictureRow(y) + 3 * x;
  };
  // Converts one stored value and places it as the i-th pixel of the file.
  auto put = [&](int64_t i, const uint8_t* in) -> bool {
    uint8_t* o = at(i);
    if (!alpha.empty()) {
      alpha[static_cast<size_t>(i)] = in[3];
      anyAlpha |= in[3] != 0;
    }
    if (base == 1) {
      const int index = (bytes == 2 ? in[0] | in[1] << 8 : in[0]) - mapFirst;
      if (index < 0 || index >= mapLength) return false;
      std::memcpy(o, map.data() + 3 * index, 3);
    } else if (base == 3) {
      o[0] = o[1] = o[2] = in[0];
    } else {
      colorOf(in, bytes, o);
    }
    return true;
  };
  if (!rle) {
    const Bytes data = r.take(static_cast<size_t>(total) * bytes);
    if (data.empty()) return DecodeStatus::WrongFormat;
    for (int64_t i = 0; i < total; ++i)
      if (!put(i, data.data() + i * bytes)) return DecodeStatus::WrongFormat;
  } else {
    for (int64_t i = 0; i < total;) {
      if (!r.has(1)) return DecodeStatus::WrongFormat;
      const int packet = r.u8();
      const int count = (packet & 0x7f) + 1;
      if (i + count > total) return DecodeStatus::WrongFormat;
      if (packet & 0x80) {
        const Bytes v = r.take(bytes);
        if (v.empty()) return DecodeStatus::WrongFormat;
        for (int k = 0; k < count; ++k)
          if (!put(i + k, v.data())) return DecodeStatus::WrongFormat;
      } else {
        const Bytes v = r.take(static_cast<size_t>(count) * bytes);
        if (v.empty()) return DecodeStatus::WrongFormat;
        for (int k = 0; k < count; ++k)
          if (!put(i + k, v.data() + k * bytes)) return DecodeStatus::WrongFormat;
      }
      i += count;
    }
  }
  // Over the background like every other alpha, unless no pixel has any:
  // such files mean the attribute bits as unused.
  if (anyAlpha)
    for (int64_t i = 0; i < total; ++i) {
      uint8_t* o = at(i);
      for (int c = 0; c < 3; ++c) o[c] = blend(o[c], alpha[static_cast<size_t>(i)], a.background.channel(c));
    }
  return addFrame(result, std::move(picture), 0);
}

bool encodeTga(const Plane24& p, ByteSink& out) {
  const int w = p.width(), h = p.height();
  if (w > 0xffff || h > 0xffff) return false;
  uint8_t o[18] = {};
  o[2] = 2;
  o[12] = static_cast<uint8_t>(w);
  o[13] = static_cast<uint8_t>(w >> 8);
  o[14] = static_cast<uint8_t>(h);
  o[15] = static_cast<uint8_t>(h >> 8);
  o[16] = 24;
  out.write(o, sizeof o);
  // Bottom-left origin: the plane's rows in memory order.
  for (int row = 0; row < h && out.ok(); ++row) out.write(p.row(row), static_cast<size_t>(w) * 3);
  return out.ok();
}

}  // namespace q24::codecs
