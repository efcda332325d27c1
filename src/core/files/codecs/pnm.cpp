// Portable any-maps: bitmaps, grey maps and pixmaps, plain and raw.

#include <cctype>

#include "files/codecs/codec_detail.h"

namespace q24::codecs {

namespace {

// Reads header numbers and plain-body samples from a byte position, skipping blanks and comments.
class Tokens {
 public:
  explicit Tokens(Bytes b, size_t at) : b_(b), at_(at) {}
  void skipSpace() {
    while (at_ < b_.size()) {
      // A comment runs from '#' to the end of its line.
      if (b_[at_] == '#') {
        while (at_ < b_.size() && b_[at_] != '\n' && b_[at_] != '\r') ++at_;
      } else if (std::isspace(b_[at_])) {
        ++at_;
      } else {
        break;
      }
    }
  }
  // A decimal number of at most nine digits; -1 when there is none.
  int64_t number() {
    skipSpace();
    int64_t v = 0;
    int digits = 0;
    while (at_ < b_.size() && b_[at_] >= '0' && b_[at_] <= '9') {
      // More than nine digits gives -1, which every caller rejects; any value returned stays below
      // 10^9.
      if (++digits > 9) return -1;
      v = v * 10 + (b_[at_++] - '0');
    }
    return digits ? v : -1;
  }
  // A plain bitmap's digit: the bits need no blanks between them.
  int bit() {
    skipSpace();
    // Plain bitmaps may write "0110" with no blanks, so one digit is taken at a time.
    if (at_ >= b_.size() || (b_[at_] != '0' && b_[at_] != '1')) return -1;
    return b_[at_++] - '0';
  }
  // The single blank that ends a raw header.
  bool endHeader() {
    // Exactly one blank is consumed, so raw data that begins with a blank-like byte is not
    // skipped.
    if (at_ >= b_.size() || !std::isspace(b_[at_])) return false;
    ++at_;
    return true;
  }
  size_t at() const { return at_; }

 private:
  Bytes b_;
  size_t at_;
};

}  // namespace

DecodeStatus decodePnm(const DecodeArgs& a, DecodeResult& result) {
  if (a.bytes.size() < 2 || a.bytes[0] != 'P' || a.bytes[1] < '1' || a.bytes[1] > '6')
    return DecodeStatus::WrongFormat;
  const int kind = a.bytes[1] - '0';
  const bool raw = kind >= 4;
  // P1 and P4 are bitmaps, P2 and P5 grey, P3 and P6 colour.
  const int layout = raw ? kind - 3 : kind;  // 1 bits, 2 grey, 3 colour
  Tokens t(a.bytes, 2);
  const int64_t w = t.number(), h = t.number();
  // Bitmaps carry no maxval.
  const int64_t maxval = layout == 1 ? 1 : t.number();
  // A missing number is -1 and fails here.
  if (w <= 0 || h <= 0 || maxval < 1 || maxval > 65535) return DecodeStatus::WrongFormat;
  if (raw && !t.endHeader()) return DecodeStatus::WrongFormat;
  // Every pixel takes at least one byte of a plain file and its samples those
  // of a raw one: the file must hold them before the picture is allocated.
  const uint64_t left = a.bytes.size() - t.at();
  const uint64_t rawBytes = layout == 1 ? uint64_t(w + 7) / 8 * uint64_t(h)
                                        : uint64_t(w) * uint64_t(h) * (layout == 3 ? 3 : 1) * (maxval < 256 ? 1 : 2);
  // A plain pixel needs at least one byte, its digit. Raw bitmap rows are padded to whole bytes,
  // so 10 pixels take 2. Samples take two bytes when maxval is 256 or more, so a 4 × 2 raw colour
  // file at maxval 255 needs 24 bytes. Pictures over the limit are left to newPicture.
  if (w * h <= MaxPicturePixels && left < (raw ? rawBytes : uint64_t(w) * uint64_t(h)))
    return DecodeStatus::WrongFormat;
  Plane24 picture;
  if (DecodeStatus st = newPicture(w, h, picture); st != DecodeStatus::Ok) return st;
  const int channels = layout == 3 ? 3 : 1;
  // Rescales to 0..255 with rounding: maxval 1000 and value 500 give (127500 + 500) / 1000 = 128.
  auto scale = [maxval](int64_t v) { return static_cast<uint8_t>((v * 255 + maxval / 2) / maxval); };

  if (raw) {
    const Bytes data = a.bytes.subspan(t.at());
    if (layout == 1) {
      const size_t rowBytes = static_cast<size_t>((w + 7) / 8);
      // Dividing avoids an overflowing product; extra rows are ignored.
      if (data.size() / rowBytes < static_cast<size_t>(h)) return DecodeStatus::WrongFormat;
      for (int64_t y = 0; y < h; ++y) {
        const uint8_t* in = data.data() + y * rowBytes;
        uint8_t* o = picture.pictureRow(static_cast<int>(y));
        // A set bit is black, with the most significant bit of each byte first.
        for (int64_t x = 0; x < w; ++x, o += 3)
          o[0] = o[1] = o[2] = (in[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
      }
    } else {
      const int sample = maxval < 256 ? 1 : 2;
      const size_t rowBytes = static_cast<size_t>(w) * channels * sample;
      if (data.size() / rowBytes < static_cast<size_t>(h)) return DecodeStatus::WrongFormat;
      for (int64_t y = 0; y < h; ++y) {
        const uint8_t* in = data.data() + y * rowBytes;
        uint8_t* o = picture.pictureRow(static_cast<int>(y));
        for (int64_t x = 0; x < w; ++x, o += 3) {
          uint8_t v[3];
          for (int c = 0; c < channels; ++c) {
            const uint8_t* s = in + (x * channels + c) * sample;
            // Two-byte samples are big-endian.
            const int64_t value = sample == 1 ? s[0] : s[0] << 8 | s[1];
            if (value > maxval) return DecodeStatus::WrongFormat;
            v[c] = scale(value);
          }
          if (channels == 1) v[1] = v[2] = v[0];
          // The picture is blue, green, red, so the file's red goes to o[2].
          o[0] = v[channels == 3 ? 2 : 0];
          o[1] = v[1];
          o[2] = v[channels == 3 ? 0 : 2];
        }
      }
    }
  } else {
    for (int64_t y = 0; y < h; ++y) {
      uint8_t* o = picture.pictureRow(static_cast<int>(y));
      for (int64_t x = 0; x < w; ++x, o += 3) {
        if (layout == 1) {
          const int b = t.bit();
          if (b < 0) return DecodeStatus::WrongFormat;
          o[0] = o[1] = o[2] = b ? 0 : 255;
          continue;
        }
        uint8_t v[3];
        for (int c = 0; c < channels; ++c) {
          const int64_t value = t.number();
          if (value < 0 || value > maxval) return DecodeStatus::WrongFormat;
          v[c] = scale(value);
        }
        if (channels == 1) v[1] = v[2] = v[0];
        o[0] = v[channels == 3 ? 2 : 0];
        o[1] = v[1];
        o[2] = v[channels == 3 ? 0 : 2];
      }
    }
  }
  return addFrame(result, std::move(picture), 0);
}

bool encodePnm(const Plane24& p, char kind, ByteSink& o) {
  const int w = p.width(), h = p.height();
  // Always written raw: '3' gives P6, '2' gives P5, and anything else gives P4.
  const char magic = kind == '3' ? '6' : kind == '2' ? '5' : '4';
  std::string header = std::string("P") + magic + '\n' + std::to_string(w) + ' ' + std::to_string(h) + '\n';
  if (kind != '1') header += "255\n";
  o.write(header.data(), header.size());
  const size_t rowBytes = kind == '3' ? size_t(w) * 3 : kind == '2' ? size_t(w) : size_t(w + 7) / 8;
  std::vector<uint8_t> row(rowBytes);
  for (int y = 0; y < h && o.ok(); ++y) {
    const uint8_t* in = p.pictureRow(y);
    uint8_t* out = row.data();
    // The bitmap row is cleared because bits are only ever ORed in.
    if (kind == '1') std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < w; ++x, in += 3) {
      switch (kind) {
        case '3':
          out[3 * x] = in[2];
          out[3 * x + 1] = in[1];
          out[3 * x + 2] = in[0];
          break;
        case '2': out[x] = static_cast<uint8_t>(luminance(in)); break;
        default:
          // Pixels with luminance under 128 become set bits, which read back as black.
          if (luminance(in) < 128) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
          break;
      }
    }
    o.write(row.data(), rowBytes);
  }
  return o.ok();
}

}  // namespace q24::codecs
