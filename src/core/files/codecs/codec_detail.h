#pragma once
// What the readers and writers of the picture formats share: a bounded byte
// reader, picture allocation under the size limits, and the per-format entry
// points the codec table dispatches to.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "files/byte_sink.h"
#include "files/codecs.h"

namespace q24::codecs {

using Bytes = std::span<const uint8_t>;

// Reads little- or big-endian numbers; past the end it returns zeros and
// remembers the overrun, so a reader checks ok() once after a header.
class ByteReader {
 public:
  explicit ByteReader(Bytes bytes, size_t at = 0) : bytes_(bytes), at_(at) {
    if (at_ > bytes_.size()) {
      at_ = bytes_.size();
      ok_ = false;
    }
  }
  bool ok() const { return ok_; }
  size_t at() const { return at_; }
  size_t left() const { return bytes_.size() - at_; }
  bool has(size_t n) const { return n <= left(); }

  uint8_t u8() {
    if (!has(1)) return fail();
    return bytes_[at_++];
  }
  uint16_t u16le() {
    if (!has(2)) return fail();
    const uint16_t v = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  uint32_t u32le() {
    if (!has(4)) return fail();
    const uint32_t v = static_cast<uint32_t>(bytes_[at_]) | static_cast<uint32_t>(bytes_[at_ + 1]) << 8 |
                       static_cast<uint32_t>(bytes_[at_ + 2]) << 16 |
                       static_cast<uint32_t>(bytes_[at_ + 3]) << 24;
    at_ += 4;
    return v;
  }
  int32_t i32le() { return static_cast<int32_t>(u32le()); }
  int16_t i16le() { return static_cast<int16_t>(u16le()); }
  bool skip(size_t n) {
    if (!has(n)) {
      fail();
      return false;
    }
    at_ += n;
    return true;
  }
  bool seek(size_t at) {
    if (at > bytes_.size()) {
      fail();
      return false;
    }
    at_ = at;
    return true;
  }
  // The next n bytes, or an empty span (and the overrun noted) when fewer are left.
  Bytes take(size_t n) {
    if (!has(n)) {
      fail();
      return {};
    }
    const Bytes s = bytes_.subspan(at_, n);
    at_ += n;
    return s;
  }

 private:
  uint8_t fail() {
    ok_ = false;
    at_ = bytes_.size();
    return 0;
  }
  Bytes bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Checks a header's size against the limits and allocates the picture
// (zero-filled); WrongFormat for a non-positive size, TooLarge beyond
// MaxPicturePixels or when memory runs out.
DecodeStatus newPicture(int64_t width, int64_t height, Plane24& out);
// A copy of a picture, under the same rules.
DecodeStatus copyPicture(const Plane24& picture, Plane24& out);

// Counts the bytes of every picture newPicture and copyPicture allocate
// from now on (null: stop counting). Tests use it to see what a file costs.
void countPictureBytes(std::atomic<int64_t>* bytes);

// Adds a decoded frame under the sequence budget; TooLarge past it.
DecodeStatus addFrame(DecodeResult& result, Plane24&& picture, int delayMs);

// --- what coded data can hold ----------------------------------------------------------
// A header may claim any size. Before a reader allocates a picture it checks
// that the file's coded data can give that many pixels at the format's
// highest compression ratio; a file that cannot is a broken or truncated one
// (WrongFormat), so a few hostile bytes never cost gigabytes.

// Where a format can skip pixels or code blank areas at almost no cost
// (run-length skips, fax and arithmetic codes, a GIF screen beyond its
// frames), pictures up to SmallPicturePixels pass whatever their data, and
// larger ones need a coded byte for every SparsePixelsPerByte pixels.
inline constexpr int64_t SmallPicturePixels = int64_t{1} << 22;
inline constexpr int64_t SparsePixelsPerByte = 4096;

// Whether `needed` units come from `coded` bytes at `perByte` units a byte.
inline bool fitsRatio(uint64_t needed, uint64_t coded, uint64_t perByte) {
  return needed == 0 || (needed - 1) / perByte < coded;
}
inline bool fitsSparse(int64_t pixels, uint64_t coded) {
  return pixels <= SmallPicturePixels || fitsRatio(static_cast<uint64_t>(pixels), coded, SparsePixelsPerByte);
}

// The most bytes LZW data of `coded` bytes can decode to: codes start
// `firstBits` wide and widen up to 12 bits as the table grows, the n-th
// code after a clear stands for at most n + 1 bytes, and no string is
// longer than `longest`.
uint64_t lzwMostBytes(uint64_t coded, int firstBits, uint64_t longest);

// Whether one more frame of `pixels` may join the frames read so far from a
// file of `fileBytes`: the first always may, later ones together are
// bounded as sparse pictures, since each costs only the changes it codes.
bool anotherFrameFits(const DecodeResult& result, int64_t pixels, uint64_t fileBytes);

// `color` over `background` with coverage alpha / 255.
inline uint8_t blend(int color, int alpha, int background) {
  return static_cast<uint8_t>((color * alpha + background * (255 - alpha) + 127) / 255);
}

// Luminance with the weights 0.3 red, 0.59 green, 0.11 blue, rounded.
inline int luminance(const uint8_t* bgr) {
  return (bgr[2] * 30 + bgr[1] * 59 + bgr[0] * 11 + 50) / 100;
}

struct Palette {
  std::vector<uint8_t> bgr;  // three bytes per entry
  int size() const { return static_cast<int>(bgr.size() / 3); }
  void add(int r, int g, int b) {
    bgr.push_back(static_cast<uint8_t>(b));
    bgr.push_back(static_cast<uint8_t>(g));
    bgr.push_back(static_cast<uint8_t>(r));
  }
};

// The exact colours of a picture when it has at most `limit` of them:
// `palette` and one index per pixel in picture order (top row first).
bool exactPalette(const Plane24& picture, int limit, Palette& palette, std::vector<uint8_t>& indexes);

// --- per-format entry points -------------------------------------------------------

struct DecodeArgs {
  Bytes bytes;
  ColorRecord background;
  bool allFrames = false;
};

DecodeStatus decodeBmp(const DecodeArgs& a, DecodeResult& r);
DecodeStatus decodeIco(const DecodeArgs& a, DecodeResult& r);
DecodeStatus decodePcx(const DecodeArgs& a, DecodeResult& r);
DecodeStatus decodeTga(const DecodeArgs& a, DecodeResult& r);
DecodeStatus decodePnm(const DecodeArgs& a, DecodeResult& r);
DecodeStatus decodePng(const DecodeArgs& a, DecodeResult& r);
DecodeStatus decodeJpeg(const DecodeArgs& a, DecodeResult& r);
DecodeStatus decodeGif(const DecodeArgs& a, DecodeResult& r);
DecodeStatus decodeTiff(const DecodeArgs& a, DecodeResult& r);
DecodeStatus decodeWmf(const DecodeArgs& a, DecodeResult& r);
DecodeStatus decodeAvi(const QString& path, bool allFrames, DecodeResult& r);

// Why the AVI or metafile reader cannot run (its module is missing); empty when it can.
QString aviReaderError();
QString wmfReaderError();

// Frames or pages from the headers; 0 when the structure is broken.
int countGifFrames(Bytes bytes);
int countTiffPages(Bytes bytes);
int countAviFrames(const QString& path);

// A DIB (header, palette, pixels) inside a BMP or an icon; `pixelOffset` 0
// means the pixels follow the palette. Icons carry an AND mask after the
// pixels and a doubled height.
DecodeStatus decodeDib(Bytes bytes, size_t headerOffset, size_t pixelOffset, bool icon,
                       const ColorRecord& background, Plane24& out, FormatParams* params);

// The writers put the file's bytes into the sink as they make them; false
// when the picture cannot be written in the format or a write failed.
bool encodeBmp(const Plane24& p, const FormatParams& f, int version, ByteSink& out);
bool encodePcx(const Plane24& p, const FormatParams& f, ByteSink& out);
bool encodeTga(const Plane24& p, ByteSink& out);
// kind: '3' colour (PPM), '2' grey (PGM), '1' bilevel (PBM).
bool encodePnm(const Plane24& p, char kind, ByteSink& out);
bool encodePngFile(const Plane24& p, const FormatParams& f, ByteSink& out);
bool encodeJpeg(const Plane24& p, const FormatParams& f, ByteSink& out);
bool encodeGif(const Plane24& p, const FormatParams& f, ByteSink& out);
bool encodeTiff(const Plane24& p, const FormatParams& f, ByteSink& out);

// Encodes into `out` in the format; false as for the writers above.
bool encodeTo(const Plane24& picture, const FormatParams& params, PictureFormat format, int bmpVersion,
              ByteSink& out);

}  // namespace q24::codecs
