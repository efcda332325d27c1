// PNG through libpng: every bit depth and colour type in, 8-bit RGB out.

#include <png.h>

#include <csetjmp>
#include <new>

#include "files/codecs/codec_detail.h"

namespace q24::codecs {

namespace {

// The bytes libpng reads and how far it has read them.
struct Source {
  Bytes bytes;
  size_t at = 0;
};

// libpng's read callback. A request past the end raises png_error, which reaches fail and jumps
// back to readPng's setjmp. at never passes the size, so the subtraction cannot wrap.
void readBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  if (n > s->bytes.size() - s->at) png_error(png, "truncated");
  std::memcpy(out, s->bytes.data() + s->at, n);
  s->at += n;
}

// A failed sink write raises a libpng error, which ends writePng through its setjmp.
void writeBytes(png_structp png, png_bytep data, png_size_t n) {
  if (!static_cast<ByteSink*>(png_get_io_ptr(png))->write(data, n)) png_error(png, "write failed");
}

void flushNothing(png_structp) {}
void quiet(png_structp, png_const_charp) {}
// Errors jump back to the setjmp in readPng or writePng; warnings sent to quiet are dropped.
[[noreturn]] void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// What the reading pass fills; it lives outside the function that holds the
// setjmp, so nothing with a destructor is left indeterminate by a longjmp.
struct ReadState {
  Source source;
  ColorRecord background;
  Plane24 picture;
  std::vector<uint8_t> rgba;
  std::vector<png_bytep> rows;
  // Starts as a failure, so any return before the end reports WrongFormat.
  DecodeStatus status = DecodeStatus::WrongFormat;
  bool interlaced = false;
};

void readPng(png_structp png, png_infop info, ReadState& s) {
  // After a libpng error, a TooLarge already recorded stays; any other error becomes WrongFormat.
  if (setjmp(png_jmpbuf(png))) {
    s.status = s.status == DecodeStatus::TooLarge ? DecodeStatus::TooLarge : DecodeStatus::WrongFormat;
    return;
  }
  png_set_read_fn(png, &s.source, readBytes);
  // libpng's own width and height limits are raised. The pixel count is checked against
  // MaxPicturePixels just below, in 64 bits.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info);
  const int type = png_get_color_type(png, info);
  s.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  if (static_cast<int64_t>(w) * h > MaxPicturePixels) {
    s.status = DecodeStatus::TooLarge;
    return;
  }
  // These transforms turn every colour type into 8-bit samples: grey is spread to three channels
  // and transparency becomes an alpha channel. png_set_bgr then gives blue, green, red order, the
  // picture's own.
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  // With interlace handling on, png_read_image fills each row from all the passes.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
  // After the transforms each row must be exactly three or four bytes a pixel; otherwise status
  // stays WrongFormat.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * (alpha ? 4 : 3)) return;
  if ((s.status = newPicture(w, h, s.picture)) != DecodeStatus::Ok) return;
  // Reset after a successful allocation, so a libpng error while reading rows still reports a
  // failure.
  s.status = DecodeStatus::WrongFormat;
  // Blends each blue, green, red, alpha pixel over the background, channel by channel.
  auto composite = [&](const uint8_t* in, png_uint_32 y) {
    uint8_t* o = s.picture.pictureRow(static_cast<int>(y));
    for (png_uint_32 x = 0; x < w; ++x, in += 4, o += 3)
      for (int c = 0; c < 3; ++c) o[c] = blend(in[c], in[3], s.background.channel(c));
  };
  // Without alpha, libpng writes straight into the picture rows.
  if (!alpha) {
    s.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) s.rows[y] = s.picture.pictureRow(static_cast<int>(y));
    png_read_image(png, s.rows.data());
  } else if (!s.interlaced) {
    // Row by row: the alpha rows need no picture-sized buffer.
    s.rgba.resize(static_cast<size_t>(w) * 4);
    for (png_uint_32 y = 0; y < h; ++y) {
      png_read_row(png, s.rgba.data(), nullptr);
      composite(s.rgba.data(), y);
    }
  } else {
    // Interlaced alpha needs every pass before a row is final, so a whole w × h × 4 buffer is
    // held.
    s.rgba.resize(static_cast<size_t>(w) * h * 4);
    s.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) s.rows[y] = s.rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, s.rows.data());
    for (png_uint_32 y = 0; y < h; ++y) composite(s.rows[y], y);
  }
  // Reads the chunks after the image data; an error there still fails the decode.
  png_read_end(png, nullptr);
  s.status = DecodeStatus::Ok;
}

// The size in the header chunk against the limit and against what the image
// data chunks can inflate to (deflate gives at most 1032 bytes a byte),
// before libpng allocates anything. Broken chunks are left to libpng.
DecodeStatus checkLayout(Bytes b) {
  // Big-endian 32-bit value at the given offset.
  auto be32 = [&](size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
  };
  uint64_t w = 0, h = 0, bitsPerPixel = 0, data = 0;
  bool interlaced = false;
  // Chunks follow the 8-byte signature as length, type and body, then a 4-byte CRC that is
  // skipped.
  for (size_t at = 8; at + 8 <= b.size();) {
    const uint64_t length = be32(at);
    const Bytes type = b.subspan(at + 4, 4);
    const size_t body = at + 8;
    if (std::equal(type.begin(), type.end(), "IHDR") && length >= 13 && body + 13 <= b.size()) {
      w = be32(body);
      h = be32(body + 4);
      const int depth = b[body + 8], colorType = b[body + 9];
      // Channels per colour type: grey 1, RGB 3, palette 1, grey with alpha 2, RGBA 4. Types 1, 5
      // and above 6 give 0 bits. RGB at depth 16 gives 48 bits a pixel.
      static constexpr int Channels[7] = {1, 0, 3, 1, 2, 0, 4};
      bitsPerPixel = colorType <= 6 ? static_cast<uint64_t>(Channels[colorType] * depth) : 0;
      interlaced = b[body + 12] != 0;
    } else if (std::equal(type.begin(), type.end(), "IDAT")) {
      // Counts only the image-data bytes actually present in the file.
      data += std::min<uint64_t>(length, b.size() - body);
    } else if (std::equal(type.begin(), type.end(), "IEND")) {
      break;
    }
    // A chunk longer than the rest of the file ends the walk.
    if (length > b.size() - body) break;
    at = body + static_cast<size_t>(length) + 4;
  }
  // With no usable header, libpng reports the fault itself.
  if (w == 0 || h == 0 || bitsPerPixel == 0) return DecodeStatus::Ok;
  // Each side is checked alone before their product.
  if (w > static_cast<uint64_t>(MaxPicturePixels) || h > static_cast<uint64_t>(MaxPicturePixels) ||
      w * h > static_cast<uint64_t>(MaxPicturePixels))
    return DecodeStatus::TooLarge;
  // Rows of packed pixels, each with its filter byte; interlaced passes
  // hold at least the pixels' bits.
  const uint64_t raw = interlaced ? w * h * bitsPerPixel / 8 : h * (1 + (w * bitsPerPixel + 7) / 8);
  // A non-interlaced picture of 100 pixels at 24 bits over 10 rows inflates to 10 × (1 + 300) =
  // 3010 bytes. That size may be at most 1032 times the counted image-data bytes.
  return fitsRatio(raw, data, 1032) ? DecodeStatus::Ok : DecodeStatus::WrongFormat;
}

struct WriteState {
  ByteSink* out;
  std::vector<png_bytep> rows;
  // Set only when writePng reaches its end.
  bool ok = false;
};

void writePng(png_structp png, png_infop info, const Plane24& p, const FormatParams& f, WriteState& s) {
  // A libpng error returns here with ok still false.
  if (setjmp(png_jmpbuf(png))) return;
  png_set_write_fn(png, s.out, writeBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width()), static_cast<png_uint_32>(p.height()), 8,
               PNG_COLOR_TYPE_RGB, f.PNG_Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, std::clamp(f.PNG_Compression, 0, 9));
  // Filter options 0, 1 and 2 choose none, sub or up; values outside that range are clamped.
  static constexpr int Filters[3] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP};
  png_set_filter(png, PNG_FILTER_TYPE_BASE, Filters[std::clamp(f.PNG_Filter, 0, 2)]);
  png_write_info(png, info);
  // Picture rows are blue, green, red; libpng swaps them to the file's RGB.
  png_set_bgr(png);
  png_write_image(png, s.rows.data());
  png_write_end(png, nullptr);
  s.ok = true;
}

}  // namespace

DecodeStatus decodePng(const DecodeArgs& a, DecodeResult& result) {
  if (a.bytes.size() < 8 || png_sig_cmp(a.bytes.data(), 0, 8) != 0) return DecodeStatus::WrongFormat;
  // Size and data amount are checked before libpng allocates anything.
  if (DecodeStatus st = checkLayout(a.bytes); st != DecodeStatus::Ok) return st;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
  // A failed creation is reported as TooLarge.
  if (!png) return DecodeStatus::TooLarge;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return DecodeStatus::TooLarge;
  }
  ReadState s;
  s.source.bytes = a.bytes;
  s.background = a.background;
  // Vector growth in readPng may throw bad_alloc, which becomes TooLarge.
  try {
    readPng(png, info, s);
  } catch (const std::bad_alloc&) {
    s.status = DecodeStatus::TooLarge;
  }
  // Frees both structs on every path once they exist.
  png_destroy_read_struct(&png, &info, nullptr);
  if (s.status != DecodeStatus::Ok) return s.status;
  // The interlace flag goes back in the params together with the frame.
  result.params.PNG_Interlaced = s.interlaced;
  return addFrame(result, std::move(s.picture), 0);
}

bool encodePngFile(const Plane24& p, const FormatParams& f, ByteSink& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  WriteState s;
  s.out = &out;
  try {
    s.rows.resize(p.height());
    // One pointer per picture row, top to bottom, built before writePng sets its jump point.
    for (int y = 0; y < p.height(); ++y) s.rows[y] = const_cast<png_bytep>(p.pictureRow(y));
    writePng(png, info, p, f, s);
  } catch (const std::bad_alloc&) {
    s.ok = false;
  }
  png_destroy_write_struct(&png, &info);
  // Success needs writePng to finish and the sink to report no error.
  return s.ok && out.ok();
}

}  // namespace q24::codecs
