// Windows and OS/2 bitmaps (BMP, DIB, RLE), and the icons and cursors built
// from the same device-independent bitmaps.

#include <bit>

#include "files/codecs/codec_detail.h"

namespace q24::codecs {

namespace {

// Compression codes as stored in the header; readHeader rejects any other value and ties each code
// to the depths it allows.
enum Compression : uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// One colour field of a pixel, taken from a bit mask: shift moves the field to bit 0 and max is
// its largest value, so operator() scales it to 0..255. Example: mask 0x7c00 gives shift 10 and
// max 31; a field of 16 becomes (16 * 255 + 15) / 31 = 132.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  static Channel of(uint32_t mask) {
    Channel c;
    c.mask = mask;
    // A zero mask leaves max 0, which marks the channel as absent.
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
    return c;
  }
  uint8_t operator()(uint32_t v) const {
    // An absent channel reads as 0.
    if (max == 0) return 0;
    const uint32_t x = (v & mask) >> shift;
    // An 8-bit field is already in range and passes unscaled.
    if (max == 255) return static_cast<uint8_t>(x);
    // Rounds to the nearest step; the product is taken in 64 bits because a field can be up to 32
    // bits wide.
    return static_cast<uint8_t>((static_cast<uint64_t>(x) * 255 + max / 2) / max);
  }
};

// Header values as readHeader leaves them: height is always positive, with the row order kept in
// topDown, and decodeDib later changes the masks and, for icons, the height.
struct DibHeader {
  uint32_t size = 0;
  int64_t width = 0, height = 0;
  bool topDown = false;
  int bits = 0;
  uint32_t compression = Rgb;
  uint32_t colorsUsed = 0;
  bool core = false;  // 12 bytes, three-byte palette entries
  // Set for OS/2 2.x header sizes; their fields past offset 40 are not masks, so none are read
  // from them.
  bool os2v2 = false;
  Channel red, green, blue, alpha;
  // The masks came from inside the header (sizes 52 and up) rather than from the dwords after a
  // 40-byte header.
  bool hasMasks = false;
};

uint32_t pixel32(const uint8_t* p) {
  // The top byte is cast first so the shift does not run into the sign bit of an int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// OS/2 2.x headers may stop after any of their 16-bit fields.
bool isOs2v2Size(uint32_t size) {
  // Any even size from 16 to 64 counts, except the Windows sizes 40, 52 and 56, which readHeader
  // treats as Windows headers.
  return size >= 16 && size <= 64 && size % 2 == 0 && size != 40 && size != 52 && size != 56;
}

// Reads the header at the reader's position and leaves the reader just past it, where masks or
// palette follow. WrongFormat covers a truncated header, an unknown size, depth or compression,
// and a zero or negative size.
DecodeStatus readHeader(ByteReader& r, DibHeader& h) {
  h.size = r.u32le();
  if (!r.ok()) return DecodeStatus::WrongFormat;
  // The 12-byte core header has 16-bit unsigned sizes and no compression field, so compression
  // stays Rgb.
  if (h.size == 12) {
    h.core = true;
    h.width = r.u16le();
    h.height = r.u16le();
    // The plane count is read and ignored.
    r.u16le();
    h.bits = r.u16le();
  } else if (h.size == 40 || h.size == 52 || h.size == 56 || h.size == 108 || h.size == 124 ||
             isOs2v2Size(h.size)) {
    h.os2v2 = isOs2v2Size(h.size);
    // Offsets below are counted from the size field, four bytes back.
    const size_t start = r.at() - 4;
    h.width = r.i32le();
    const int32_t height = r.i32le();
    r.u16le();
    h.bits = r.u16le();
    // A short OS/2 2.x header may end before the compression field, which then stays Rgb.
    if (h.size >= 20) h.compression = r.u32le();
    if (h.size >= 36) {
      // Skips the image size and both resolutions to reach the colour count at offset 32.
      r.skip(12);
      h.colorsUsed = r.u32le();
    }
    // Masks sit at offset 40 in Windows headers of 52 bytes and more.
    if (h.size >= 52 && !h.os2v2) {
      r.seek(start + 40);
      h.red = Channel::of(r.u32le());
      h.green = Channel::of(r.u32le());
      h.blue = Channel::of(r.u32le());
      if (h.size >= 56) h.alpha = Channel::of(r.u32le());
      h.hasMasks = true;
    }
    // Jumps past the whole header however many fields were read; a header longer than the data
    // fails here.
    r.seek(start + h.size);
    h.topDown = height < 0;
    // A negative height means top-down rows; it is negated in 64 bits so INT32_MIN does not
    // overflow.
    h.height = height < 0 ? -static_cast<int64_t>(height) : height;
    if (h.os2v2 && h.compression != Rgb && h.compression != Rle8 && h.compression != Rle4)
      return DecodeStatus::WrongFormat;  // OS/2 Huffman and 24-bit run-length
  } else {
    return DecodeStatus::WrongFormat;
  }
  // One check catches an overrun in any read above, since a failed read returns zeros.
  if (!r.ok()) return DecodeStatus::WrongFormat;
  switch (h.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return DecodeStatus::WrongFormat;
  }
  switch (h.compression) {
    case Rgb: break;
    case Rle8: if (h.bits != 8) return DecodeStatus::WrongFormat; break;
    case Rle4: if (h.bits != 4) return DecodeStatus::WrongFormat; break;
    case BitFields:
    case AlphaBitFields: if (h.bits != 16 && h.bits != 32) return DecodeStatus::WrongFormat; break;
    default: return DecodeStatus::WrongFormat;
  }
  // A core header can carry a zero width or height, and a Windows one any sign of width.
  if (h.width <= 0 || h.height <= 0) return DecodeStatus::WrongFormat;
  return DecodeStatus::Ok;
}

// A run-length bitmap into `out`, whose pixels skipped by deltas, early row
// ends or an early end of the bitmap keep colour 0 of the palette. Runs and
// stretches past the width are clipped there: writers fill whole padded rows.
DecodeStatus decodeRle(Bytes data, const DibHeader& h, const uint8_t (*palette)[3], int colors,
                       Plane24& out) {
  // The plane is allocated zero-filled, so it is only filled with palette entry 0 when that entry
  // is not black.
  const int64_t w = h.width, rows = h.height;
  if (palette[0][0] | palette[0][1] | palette[0][2])
    for (int64_t line = 0; line < rows; ++line) {
      uint8_t* o = out.row(static_cast<int>(line));
      for (int64_t x = 0; x < w; ++x, o += 3) std::memcpy(o, palette[0], 3);
    }
  ByteReader r(data);
  int64_t x = 0, line = 0;
  const bool four = h.compression == Rle4;
  // Writes pixel x + i of the current line; false for an index past the palette, which ends
  // decoding with WrongFormat.
  auto put = [&](int i, int index) {
    if (index >= colors) return false;
    // Maps the coded line to a plane row the same way planeRowOf does for uncompressed rows.
    const int64_t planeRow = h.topDown ? rows - 1 - line : line;
    std::memcpy(out.row(static_cast<int>(planeRow)) + 3 * (x + i), palette[index], 3);
    return true;
  };
  for (;;) {
    // Every code is two bytes; data that ends before an end-of-bitmap code is an error.
    if (!r.has(2)) return DecodeStatus::WrongFormat;
    const int count = r.u8();
    const int value = r.u8();
    if (count > 0) {
      // A run after the last line is rejected, while one past the width is clipped, down to
      // nothing when x already equals w.
      if (line >= rows) return DecodeStatus::WrongFormat;
      const int n = static_cast<int>(std::min<int64_t>(count, w - x));
      for (int i = 0; i < n; ++i)
        if (!put(i, four ? ((i & 1) ? value & 15 : value >> 4) : value)) return DecodeStatus::WrongFormat;
      x += n;
      continue;
    }
    switch (value) {
      case 0:
        x = 0;
        ++line;
        break;
      case 1: return DecodeStatus::Ok;
      // A delta moves right and down by two unsigned bytes; landing exactly on the width or the
      // row count is allowed, and later codes there are clipped or rejected.
      case 2: {
        if (!r.has(2)) return DecodeStatus::WrongFormat;
        x += r.u8();
        line += r.u8();
        if (x > w || line > rows) return DecodeStatus::WrongFormat;
        break;
      }
      // A literal stretch of value pixels (3 to 255), two per byte for RLE4, padded to an even
      // byte count. Example: RLE4 with 5 pixels takes 3 bytes plus one pad byte.
      default: {
        const int n = value;
        const size_t bytes = four ? (n + 1) / 2 : n;
        const Bytes literal = r.take(bytes);
        // value is at least 3 here, so an empty span means the data ran out.
        if (literal.empty() || line >= rows) return DecodeStatus::WrongFormat;
        const int kept = static_cast<int>(std::min<int64_t>(n, w - x));
        for (int i = 0; i < kept; ++i)
          if (!put(i, four ? ((i & 1) ? literal[i / 2] & 15 : literal[i / 2] >> 4) : literal[i]))
            return DecodeStatus::WrongFormat;
        // A failed skip of the pad byte leaves the reader at the end, so the next has(2) rejects
        // the data.
        if (bytes & 1) r.skip(1);
        x += kept;
        break;
      }
    }
  }
}

}  // namespace

// Reads header, masks and palette, checks that the data can hold the picture, allocates it, then
// converts the rows and applies alpha or the icon mask, and last reports the header kind in
// params.
DecodeStatus decodeDib(Bytes bytes, size_t headerOffset, size_t pixelOffset, bool icon,
                       const ColorRecord& background, Plane24& out, FormatParams* params) {
  ByteReader r(bytes, headerOffset);
  DibHeader h;
  if (DecodeStatus st = readHeader(r, h); st != DecodeStatus::Ok) return st;
  if (icon) {
    // An icon's height counts both the colour and the AND bitmap, so it is halved; top-down and
    // run-length icons are rejected.
    if (h.topDown || h.compression == Rle8 || h.compression == Rle4) return DecodeStatus::WrongFormat;
    h.height /= 2;
    if (h.height <= 0) return DecodeStatus::WrongFormat;
  }
  // Both factors are below 2^32, so the product fits in 64 bits.
  if (h.width * h.height > MaxPicturePixels) return DecodeStatus::TooLarge;

  if (h.compression == BitFields || h.compression == AlphaBitFields) {
    // With a 40-byte or OS/2 header the masks follow it as three or four dwords.
    if (!h.hasMasks) {
      h.red = Channel::of(r.u32le());
      h.green = Channel::of(r.u32le());
      h.blue = Channel::of(r.u32le());
      if (h.compression == AlphaBitFields) h.alpha = Channel::of(r.u32le());
    }
  } else {
    // Without bit fields only an alpha mask of a version 4 or 5 header (or
    // an icon's fourth byte) counts: plain 32-bit bitmaps leave it unused.
    if (!h.hasMasks || h.size < 56 || h.bits < 16) h.alpha = Channel{};
    // Without bit fields, 16-bit pixels are 5-5-5 and 32-bit ones 8-8-8, with alpha in the top
    // byte only for icons.
    if (h.bits == 16) {
      h.red = Channel::of(0x7c00);
      h.green = Channel::of(0x03e0);
      h.blue = Channel::of(0x001f);
    } else if (h.bits == 32) {
      h.red = Channel::of(0xff0000);
      h.green = Channel::of(0xff00);
      h.blue = Channel::of(0xff);
      if (icon) h.alpha = Channel::of(0xff000000);
    }
  }
  // The palette, as 256 entries of which the first `colors` are valid.
  int colors = 0;
  uint8_t palette[256][3] = {};
  if (h.bits <= 8) {
    const uint32_t most = 1u << h.bits;
    // Core headers always carry the full palette; others give colorsUsed, where 0 means 2^bits.
    // Example: 4 bits with colorsUsed 0 gives 16 entries of 4 bytes.
    colors = static_cast<int>(h.core || h.colorsUsed == 0 ? most : h.colorsUsed);
    if (static_cast<uint32_t>(colors) > most) return DecodeStatus::WrongFormat;
    const int entry = h.core ? 3 : 4;
    for (int i = 0; i < colors; ++i) {
      const Bytes e = r.take(entry);
      if (e.empty()) return DecodeStatus::WrongFormat;
      // Entries keep the file's blue, green, red order, the plane's pixel order, so indexed rows
      // copy entries directly.
      palette[i][0] = e[0];
      palette[i][1] = e[1];
      palette[i][2] = e[2];
    }
  }
  if (!r.ok()) return DecodeStatus::WrongFormat;
  // Icons pass 0: their pixels follow the palette.
  if (pixelOffset == 0) pixelOffset = r.at();
  if (pixelOffset > bytes.size()) return DecodeStatus::WrongFormat;
  const Bytes data = bytes.subspan(pixelOffset);

  const int64_t w = h.width, rows = h.height;
  // Rows are padded to whole dwords: width 10 at 4 bits is 40 bits, (40 + 31) / 32 * 4 = 8 bytes.
  const size_t rowBytes = static_cast<size_t>((w * h.bits + 31) / 32 * 4);
  const bool rle = h.compression == Rle8 || h.compression == Rle4;
  // A header may claim any size; the pixels must be in the file before a
  // picture of that size is allocated. Run-length codes may skip any part
  // of the picture, so only their sparse bound holds.
  if (w * rows <= MaxPicturePixels &&
      (rle ? !fitsSparse(w * rows, data.size()) : data.size() / rowBytes < static_cast<size_t>(rows)))
    return DecodeStatus::WrongFormat;
  // Pictures past MaxPicturePixels skip the data check above and get TooLarge here instead.
  if (DecodeStatus st = newPicture(w, rows, out); st != DecodeStatus::Ok) return st;
  // File row i is plane row i for bottom-up bitmaps.
  auto planeRowOf = [&](int64_t i) { return static_cast<int>(h.topDown ? rows - 1 - i : i); };

  if (rle) {
    if (DecodeStatus st = decodeRle(data, h, palette, colors, out); st != DecodeStatus::Ok) return st;
  } else {
    // Set when any 16- or 32-bit pixel has a nonzero alpha field, which decides the blend below.
    bool anyAlpha = false;
    for (int64_t i = 0; i < rows; ++i) {
      const uint8_t* in = data.data() + i * rowBytes;
      uint8_t* o = out.row(planeRowOf(i));
      switch (h.bits) {
        case 1: case 4: case 8: {
          // Pixels fill each byte from its high bits: at 4 bits, x = 3 gives shift 0, the low
          // nibble of in[1].
          const int perByte = 8 / h.bits;
          const int mask = (1 << h.bits) - 1;
          for (int64_t x = 0; x < w; ++x, o += 3) {
            const int shift = (perByte - 1 - static_cast<int>(x % perByte)) * h.bits;
            const int index = (in[x / perByte] >> shift) & mask;
            // An index past the palette is an error, not black.
            if (index >= colors) return DecodeStatus::WrongFormat;
            std::memcpy(o, palette[index], 3);
          }
          break;
        }
        // 24-bit rows are already blue, green, red and are copied whole.
        case 24: std::memcpy(o, in, static_cast<size_t>(w) * 3); break;
        case 16:
          for (int64_t x = 0; x < w; ++x, o += 3) {
            // 16-bit pixels are little-endian.
            const uint32_t v = in[2 * x] | in[2 * x + 1] << 8;
            // Plane pixels are stored blue, green, red.
            o[0] = h.blue(v);
            o[1] = h.green(v);
            o[2] = h.red(v);
            if (h.alpha.max && h.alpha(v) != 0) anyAlpha = true;
          }
          break;
        case 32:
          for (int64_t x = 0; x < w; ++x, o += 3) {
            const uint32_t v = pixel32(in + 4 * x);
            o[0] = h.blue(v);
            o[1] = h.green(v);
            o[2] = h.red(v);
            if (h.alpha.max && h.alpha(v) != 0) anyAlpha = true;
          }
          break;
      }
    }
    // Pixels with an alpha channel blend with it over the background, unless
    // every alpha is zero: writers that leave the channel empty mean opaque.
    // Icons without one use their AND mask.
    if (anyAlpha) {
      // A second pass rereads the raw pixels because the plane kept only colour; alpha 0 gives the
      // background and 255 keeps the colour.
      for (int64_t i = 0; i < rows; ++i) {
        const uint8_t* in = data.data() + i * rowBytes;
        uint8_t* o = out.row(planeRowOf(i));
        for (int64_t x = 0; x < w; ++x, o += 3) {
          const uint32_t v = h.bits == 32 ? pixel32(in + 4 * x) : in[2 * x] | in[2 * x + 1] << 8;
          const int a = h.alpha(v);
          for (int c = 0; c < 3; ++c) o[c] = blend(o[c], a, background.channel(c));
        }
      }
    } else if (icon) {
      // The AND mask has one bit per pixel in dword-padded rows and follows the colour rows.
      const size_t maskRow = static_cast<size_t>((w + 31) / 32 * 4);
      const Bytes mask = data.subspan(rowBytes * static_cast<size_t>(rows));
      // A truncated mask is only detected here, since the earlier data check counted the colour
      // rows alone.
      if (mask.size() / maskRow < static_cast<size_t>(rows)) return DecodeStatus::WrongFormat;
      for (int64_t i = 0; i < rows; ++i) {
        const uint8_t* m = mask.data() + i * maskRow;
        // Icons are never top-down, so mask row i is plane row i.
        uint8_t* o = out.row(static_cast<int>(i));
        // A set bit, read from the most significant bit first, shows the background: x = 9 tests
        // bit 0x40 of byte 1.
        for (int64_t x = 0; x < w; ++x, o += 3)
          if (m[x / 8] & (0x80 >> (x % 8))) std::memcpy(o, background.pixel.data(), 3);
      }
    }
  }
  // Versions match encodeBmp: a core header keeps 2 when params already said 2 and is 0 otherwise,
  // OS/2 2.x is 3 and other Windows headers 1.
  if (params) {
    if (h.core)
      params->BMP_Version = params->BMP_Version == 2 ? 2 : 0;
    else
      params->BMP_Version = h.os2v2 ? 3 : 1;
    params->BMP_Compression = h.compression == Rle8 || h.compression == Rle4 ? 1 : 0;
  }
  return DecodeStatus::Ok;
}

// A file starting with "BM" has a 14-byte file header with the pixel offset at byte 10; otherwise
// the bytes are read as a bare DIB whose pixels follow the palette.
DecodeStatus decodeBmp(const DecodeArgs& a, DecodeResult& result) {
  ByteReader r(a.bytes);
  size_t header = 0, pixels = 0;
  if (a.bytes.size() >= 2 && a.bytes[0] == 'B' && a.bytes[1] == 'M') {
    r.skip(10);
    pixels = r.u32le();
    header = 14;
    // The offset must leave room for the file header and the smallest, 12-byte, DIB header, and
    // lie within the file.
    if (!r.ok() || pixels < 14 + 12 || pixels > a.bytes.size()) return DecodeStatus::WrongFormat;
  }
  Plane24 picture;
  const DecodeStatus st =
      decodeDib(a.bytes, header, pixels, false, a.background, picture, &result.params);
  if (st != DecodeStatus::Ok) return st;
  return addFrame(result, std::move(picture), 0);
}

// The directory holds reserved 0, type 1 or 2 and an entry count, then 16-byte entries: width,
// height, four skipped bytes, bit count, size and offset.
DecodeStatus decodeIco(const DecodeArgs& a, DecodeResult& result) {
  ByteReader r(a.bytes);
  const int reserved = r.u16le();
  const int type = r.u16le();
  const int count = r.u16le();
  if (!r.ok() || reserved != 0 || (type != 1 && type != 2) || count == 0) return DecodeStatus::WrongFormat;
  // The largest entry, then the deepest.
  int best = -1;
  int64_t bestArea = -1;
  int bestBits = -1;
  uint32_t bestSize = 0, bestOffset = 0;
  for (int i = 0; i < count; ++i) {
    const int w = r.u8(), h = r.u8();
    r.skip(4);
    const int bits = r.u16le();
    const uint32_t size = r.u32le(), offset = r.u32le();
    if (!r.ok()) return DecodeStatus::WrongFormat;
    // Entries outside the file or empty are skipped, not fatal; checking the offset first keeps
    // the subtraction from wrapping.
    if (offset >= a.bytes.size() || size > a.bytes.size() - offset || size == 0) continue;
    // A size byte of 0 stands for 256.
    const int64_t area = static_cast<int64_t>(w == 0 ? 256 : w) * (h == 0 ? 256 : h);
    // Example: 48x48 at 8 bits beats 32x32 at 32 bits, which beats 32x32 at 8 bits; exact ties
    // keep the earlier entry.
    if (area > bestArea || (area == bestArea && bits > bestBits)) {
      best = i;
      bestArea = area;
      bestBits = bits;
      bestSize = size;
      bestOffset = offset;
    }
  }
  if (best < 0) return DecodeStatus::WrongFormat;
  const Bytes entry = a.bytes.subspan(bestOffset, bestSize);
  static constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  // PNG entries go to the PNG reader, and only its first frame is kept.
  if (entry.size() >= 8 && std::equal(PngSignature, PngSignature + 8, entry.begin())) {
    DecodeResult png;
    png.params = result.params;
    const DecodeStatus st = decodePng(DecodeArgs{entry, a.background, false}, png);
    // A PNG read that succeeds without a frame counts as WrongFormat.
    if (st != DecodeStatus::Ok || png.frames.empty()) return st == DecodeStatus::Ok ? DecodeStatus::WrongFormat : st;
    return addFrame(result, std::move(png.frames.front().picture), 0);
  }
  Plane24 picture;
  // Icon entries have no file header and no params to report.
  const DecodeStatus st = decodeDib(entry, 0, 0, true, a.background, picture, nullptr);
  if (st != DecodeStatus::Ok) return st;
  return addFrame(result, std::move(picture), 0);
}

// --- writing ---------------------------------------------------------------------------

namespace {

// One bottom-up RLE8 bitmap: runs of two or more, literal stretches of three
// or more, each row closed by an end-of-line and the whole by end-of-bitmap.
void rle8(const std::vector<uint8_t>& indexes, int w, int h, std::vector<uint8_t>& o) {
  // Takes index rows from the bottom one up, which with a positive height in the header is file
  // order.
  for (int row = h - 1; row >= 0; --row) {
    const uint8_t* p = indexes.data() + static_cast<size_t>(row) * w;
    int x = 0;
    while (x < w) {
      int run = 1;
      while (x + run < w && run < 255 && p[x + run] == p[x]) ++run;
      if (run >= 2) {
        o.push_back(static_cast<uint8_t>(run));
        o.push_back(p[x]);
        x += run;
        continue;
      }
      // A literal stretch up to the next run of two.
      int n = 1;
      while (x + n < w && n < 255 && !(x + n + 1 < w && p[x + n] == p[x + n + 1])) ++n;
      // Absolute mode needs three or more pixels because counts 0 to 2 after a zero byte are
      // escapes, so shorter stretches go out as runs of one.
      if (n < 3) {
        for (int i = 0; i < n; ++i) {
          o.push_back(1);
          o.push_back(p[x + i]);
        }
      } else {
        o.push_back(0);
        o.push_back(static_cast<uint8_t>(n));
        o.insert(o.end(), p + x, p + x + n);
        // Literal data is padded to an even byte count.
        if (n & 1) o.push_back(0);
      }
      x += n;
    }
    o.push_back(0);
    // The last row ends with end-of-bitmap in place of end-of-line.
    o.push_back(row == 0 ? 1 : 0);
  }
}

}  // namespace

// Versions 0 and 2 write the 12-byte core header with 16-bit sizes, version 3 a 64-byte OS/2
// header and others a 40-byte one.
bool encodeBmp(const Plane24& p, const FormatParams& f, int version, ByteSink& o) {
  const int w = p.width(), h = p.height();
  const bool core = version == 0 || version == 2;
  if (core && (w > 0xffff || h > 0xffff)) return false;
  // Run-length needs a palette: pictures of at most 256 colours are written
  // as 8-bit RLE, others as plain 24-bit, so no colour is ever lost.
  Palette palette;
  std::vector<uint8_t> indexes;
  // exactPalette fails past 256 colours, and the picture then goes out as 24-bit.
  const bool rle = !core && f.BMP_Compression != 0 && exactPalette(p, 256, palette, indexes);
  // Runs are coded ahead (their length goes into the header); plain rows
  // go straight from the plane, whose rows are the file's.
  std::vector<uint8_t> runs;
  if (rle) rle8(indexes, w, h, runs);
  const size_t stride = static_cast<size_t>(imageStride(w));
  const uint64_t pixelBytes = rle ? runs.size() : uint64_t{stride} * static_cast<uint64_t>(h);
  const uint32_t headerSize = core ? 12 : version == 3 ? 64 : 40;
  // Only run-length files carry a palette.
  const uint32_t colors = rle ? static_cast<uint32_t>(palette.size()) : 0;
  const uint32_t paletteBytes = colors * 4;
  // Example: a 40-byte header and 16 colours give 14 + 40 + 64 = 118.
  const uint32_t offset = 14 + headerSize + paletteBytes;
  const uint64_t total = uint64_t{offset} + pixelBytes;
  // The file-size field is 32 bits.
  if (total > 0xffffffffu) return false;
  o.put8('B');
  o.put8('M');
  o.put32le(static_cast<uint32_t>(total));
  o.put32le(0);
  o.put32le(offset);
  o.put32le(headerSize);
  if (core) {
    o.put16le(static_cast<uint32_t>(w));
    o.put16le(static_cast<uint32_t>(h));
    o.put16le(1);
    o.put16le(24);
  } else {
    o.put32le(static_cast<uint32_t>(w));
    o.put32le(static_cast<uint32_t>(h));
    o.put16le(1);
    o.put16le(rle ? 8 : 24);
    o.put32le(rle ? Rle8 : Rgb);
    // The image size field holds the coded byte count.
    o.put32le(static_cast<uint32_t>(pixelBytes));
    o.put32le(2835);  // 72 dpi
    o.put32le(2835);
    // The colours-used count; 0 for 24-bit files.
    o.put32le(colors);
    o.put32le(0);
    if (version == 3) {
      // 40 bytes are written above; 24 zero bytes fill out the 64-byte header.
      static constexpr uint8_t Zeros[24] = {};
      o.write(Zeros, sizeof Zeros);
    }
  }
  for (uint32_t i = 0; i < colors; ++i) {
    // Each entry goes out blue, green, red plus a zero byte.
    o.write(palette.bgr.data() + 3 * i, 3);
    o.put8(0);
  }
  if (rle) return o.write(runs.data(), runs.size());
  // Stops at the first failed write.
  for (int r = 0; r < h && o.ok(); ++r) o.write(p.row(r), stride);
  return o.ok();
}

}  // namespace q24::codecs
