// PaintBrush pictures: 1 to 8 bits in one to four planes, run-length or raw.

#include "files/codecs/codec_detail.h"

namespace q24::codecs {

namespace {

// The byte stream of the scan lines, run-length or raw; runs may cross lines.
class PcxStream {
 public:
  PcxStream(Bytes data, bool rle) : r_(data), rle_(rle) {}
  bool read(uint8_t* out, size_t n) {
    if (!rle_) {
      const Bytes b = r_.take(n);
      if (b.empty() && n) return false;
      std::memcpy(out, b.data(), n);
      return true;
    }
    size_t done = 0;
    while (done < n) {
      // A new code is read only when the last run is used up. A byte with both top bits set gives
      // a count in its low six bits and takes the next byte as the value, so C3 41 gives three
      // bytes of 41. Any other byte stands for itself. A count of zero writes nothing, and the
      // loop reads the next code.
      if (count_ == 0) {
        if (!r_.has(1)) return false;
        const uint8_t c = r_.u8();
        if ((c & 0xc0) == 0xc0) {
          count_ = c & 0x3f;
          if (!r_.has(1)) return false;
          value_ = r_.u8();
        } else {
          count_ = 1;
          value_ = c;
        }
      }
      // Copies as much of the run as the request still needs. The rest stays in count_, so a run
      // can carry on into the next scan line's read.
      const size_t k = std::min<size_t>(count_, n - done);
      std::memset(out + done, value_, k);
      done += k;
      count_ -= static_cast<int>(k);
    }
    return true;
  }
  size_t at() const { return r_.at(); }

 private:
  ByteReader r_;
  bool rle_;
  int count_ = 0;
  uint8_t value_ = 0;
};

}  // namespace

DecodeStatus decodePcx(const DecodeArgs& a, DecodeResult& result) {
  // The fixed 128-byte header must be present before any of its fields are read.
  if (a.bytes.size() < 128) return DecodeStatus::WrongFormat;
  ByteReader r(a.bytes);
  const int maker = r.u8(), version = r.u8(), encoding = r.u8(), bits = r.u8();
  const int xmin = r.u16le(), ymin = r.u16le(), xmax = r.u16le(), ymax = r.u16le();
  // Maker 10 is required, with encoding 0 for raw or 1 for run-length. The window coordinates are
  // inclusive, so xmax equal to xmin is one pixel wide.
  if (maker != 10 || encoding > 1 || xmax < xmin || ymax < ymin) return DecodeStatus::WrongFormat;
  // Bytes 16 to 63 hold a 16-entry palette of three bytes each. The plane count follows at 65, and
  // the little-endian byte count of one plane's line at 66.
  const Bytes headerPalette = a.bytes.subspan(16, 48);
  const int planes = a.bytes[65];
  const int bytesPerLine = a.bytes[66] | a.bytes[67] << 8;
  const int64_t w = xmax - xmin + 1, h = ymax - ymin + 1;
  // Three layouts are accepted: one to four planes of one bit, one plane of 2, 4 or 8 bits, or
  // three or four 8-bit planes.
  const bool planar1 = bits == 1 && planes >= 1 && planes <= 4;
  const bool chunky = (bits == 2 || bits == 4 || bits == 8) && planes == 1;
  const bool rgb = bits == 8 && (planes == 3 || planes == 4);
  if (!planar1 && !chunky && !rgb) return DecodeStatus::WrongFormat;
  // Each plane's line must hold the window's width: 100 pixels at 4 bits need (400 + 7) / 8 = 50
  // bytes.
  if (bytesPerLine < (w * bits + 7) / 8) return DecodeStatus::WrongFormat;

  // Entries are kept as blue, green, red, the picture's byte order, because the file's third byte
  // of an entry goes first. colors stays 0 for the three- and four-plane layouts, which use no
  // palette.
  uint8_t palette[256][3] = {};
  int colors = 0;
  size_t dataEnd = a.bytes.size();
  if (bits == 8 && planes == 1) {
    // 256 colours follow the pixels behind the byte 12.
    if (a.bytes.size() < 128 + 769 || a.bytes[a.bytes.size() - 769] != 12) return DecodeStatus::WrongFormat;
    const Bytes p = a.bytes.subspan(a.bytes.size() - 768);
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) palette[i][c] = p[3 * i + 2 - c];
    colors = 256;
    // dataEnd stops before the marker byte, so the stream never decodes palette bytes as pixels.
    dataEnd = a.bytes.size() - 769;
  } else if (bits == 1 && planes == 1) {
    // One bit in one plane is black and white: entry 0 stays zero.
    palette[1][0] = palette[1][1] = palette[1][2] = 255;
    colors = 2;
  } else if (!rgb) {
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) palette[i][c] = headerPalette[3 * i + 2 - c];
    colors = 16;
  }

  // The scan lines must fit in the file before the picture is allocated: a
  // run-length pair gives at most 63 bytes.
  const uint64_t lineBytes = uint64_t(planes) * bytesPerLine * uint64_t(h);
  const uint64_t dataBytes = dataEnd - 128;
  // Raw data must hold every line byte. Run-length data may expand 32 times, just over the 63
  // bytes a two-byte pair can give, so 1000 data bytes may claim at most 32000. Pictures over the
  // pixel limit skip this test and are left to newPicture.
  if (w * h <= MaxPicturePixels && (encoding == 1 ? dataBytes * 32 : dataBytes) < lineBytes)
    return DecodeStatus::WrongFormat;
  Plane24 picture;
  if (DecodeStatus st = newPicture(w, h, picture); st != DecodeStatus::Ok) return st;
  PcxStream stream(a.bytes.subspan(128, dataEnd - 128), encoding == 1);
  // One scan line holds every plane back to back, planes times bytesPerLine bytes.
  std::vector<uint8_t> line(static_cast<size_t>(planes) * bytesPerLine);
  for (int64_t y = 0; y < h; ++y) {
    if (!stream.read(line.data(), line.size())) return DecodeStatus::WrongFormat;
    uint8_t* o = picture.pictureRow(static_cast<int>(y));
    // Planes 0, 1 and 2 are red, green and blue. A fourth plane is read with the line but not
    // used.
    if (rgb) {
      for (int64_t x = 0; x < w; ++x, o += 3) {
        o[0] = line[2 * bytesPerLine + x];
        o[1] = line[bytesPerLine + x];
        o[2] = line[x];
      }
    } else if (planar1) {
      for (int64_t x = 0; x < w; ++x, o += 3) {
        int index = 0;
        for (int p = 0; p < planes; ++p)
          index |= ((line[p * bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p;
        if (index >= colors) return DecodeStatus::WrongFormat;
        std::memcpy(o, palette[index], 3);
      }
    } else {
      // Several pixels share a byte, the leftmost in the high bits: at 2 bits, pixel 5 is byte 1
      // shifted right by 4 and masked with 3.
      const int perByte = 8 / bits, mask = (1 << bits) - 1;
      for (int64_t x = 0; x < w; ++x, o += 3) {
        const int index = (line[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & mask;
        if (index >= colors) return DecodeStatus::WrongFormat;
        std::memcpy(o, palette[index], 3);
      }
    }
  }
  // Versions above 5 are not recorded. Version 0 is stored as 1, the option value that the encoder
  // writes back as header version 0.
  if (version <= 5) result.params.PCX_Version = std::max(version, 1);
  result.params.PCX_Compression = encoding;
  return addFrame(result, std::move(picture), 0);
}

bool encodePcx(const Plane24& p, const FormatParams& f, ByteSink& out) {
  const int w = p.width(), h = p.height();
  if (w > 0x10000 || h > 0x10000) return false;
  // Lines are rounded up to an even byte count, so 5 pixels give 6 bytes. The padding byte stays
  // zero because each row overwrites only the first w bytes of plane.
  const int bytesPerLine = (w + 1) & ~1;
  uint8_t header[128] = {};
  header[0] = 10;
  // The header's versions are 0 (2.5), 2, 3, 4 and 5, with no 1: the option's
  // first entry is version 0.
  const int version = std::clamp(f.PCX_Version, 1, 5);
  header[1] = static_cast<uint8_t>(version == 1 ? 0 : version);
  header[2] = f.PCX_Compression != 0 ? 1 : 0;
  header[3] = 8;
  header[8] = static_cast<uint8_t>(w - 1);
  header[9] = static_cast<uint8_t>((w - 1) >> 8);
  header[10] = static_cast<uint8_t>(h - 1);
  header[11] = static_cast<uint8_t>((h - 1) >> 8);
  header[12] = header[14] = 72;
  header[65] = 3;
  header[66] = static_cast<uint8_t>(bytesPerLine);
  header[67] = static_cast<uint8_t>(bytesPerLine >> 8);
  header[68] = 1;
  out.write(header, sizeof header);
  std::vector<uint8_t> plane(static_cast<size_t>(bytesPerLine), 0);
  std::vector<uint8_t> o;  // one row of the three planes, coded
  // In the worst case every byte becomes a count-and-value pair in each of the three planes.
  o.reserve(static_cast<size_t>(bytesPerLine) * 6);
  const bool rle = f.PCX_Compression != 0;
  // Stops after the sink reports a failure; the result comes from out.ok().
  for (int y = 0; y < h && out.ok(); ++y) {
    const uint8_t* in = p.pictureRow(y);
    o.clear();
    // The picture's bytes are blue, green, red, so counting c down writes the red, green and blue
    // planes in file order.
    for (int c = 2; c >= 0; --c) {
      for (int x = 0; x < w; ++x) plane[x] = in[3 * x + c];
      if (!rle) {
        o.insert(o.end(), plane.begin(), plane.end());
        continue;
      }
      // Runs end at the plane's end and at 63 bytes. A lone byte of 0xc0 or more must still go out
      // as a run of one, C1 followed by the byte, or the decoder would read it as a count.
      for (int x = 0; x < bytesPerLine;) {
        int run = 1;
        while (x + run < bytesPerLine && run < 63 && plane[x + run] == plane[x]) ++run;
        if (run > 1 || plane[x] >= 0xc0) o.push_back(static_cast<uint8_t>(0xc0 | run));
        o.push_back(plane[x]);
        x += run;
      }
    }
    out.write(o.data(), o.size());
  }
  return out.ok();
}

}  // namespace q24::codecs
