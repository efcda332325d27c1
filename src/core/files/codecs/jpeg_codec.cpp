// JPEG through libjpeg-turbo: grey, YCbCr, RGB, CMYK and YCCK, baseline or
// progressive, with the writer's colour space, DCT method, Huffman, quality
// and smoothing options.

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <new>

#include "files/codecs/codec_detail.h"

namespace q24::codecs {

namespace {

// More scans than any encoder writes only make a file slow to read: every
// progressive scan passes over the whole picture's coefficients.
constexpr int MostScans = 500;

struct ErrorManager {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool truncated = false;
};

void errorExit(j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorManager*>(c->err)->jump, 1); }

// The data ending before the picture does, at the end of the file or at a
// marker, makes a truncated file rather than a picture with grey blocks.
void emitMessage(j_common_ptr c, int level) {
  if (level < 0 && (c->err->msg_code == JWRN_JPEG_EOF || c->err->msg_code == JWRN_HIT_MARKER))
    reinterpret_cast<ErrorManager*>(c->err)->truncated = true;
}

void limitScans(j_common_ptr c) {
  if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > MostScans) errorExit(c);
}

void outputNothing(j_common_ptr) {}

void setErrors(ErrorManager& e) {
  jpeg_std_error(&e.mgr);
  e.mgr.error_exit = errorExit;
  e.mgr.emit_message = emitMessage;
  e.mgr.output_message = outputNothing;
}

struct ReadState {
  Bytes bytes;
  jpeg_progress_mgr progress{limitScans, 0, 0, 0, 0};
  Plane24 picture;
  std::vector<uint8_t> cmyk;
  DecodeStatus status = DecodeStatus::WrongFormat;
  int colorSpace = 0;
  bool progressive = false;
};

void readJpeg(jpeg_decompress_struct& d, ErrorManager& e, ReadState& s) {
  if (setjmp(e.jump)) return;
  jpeg_create_decompress(&d);
  d.progress = &s.progress;
  jpeg_mem_src(&d, s.bytes.data(), static_cast<unsigned long>(s.bytes.size()));
  if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) return;
  if (static_cast<int64_t>(d.image_width) * d.image_height > MaxPicturePixels) {
    s.status = DecodeStatus::TooLarge;
    return;
  }
  // Huffman codes give each 8 x 8 block of the finest component at least
  // one bit; arithmetic codes have no such floor.
  const int64_t blocks = (int64_t{d.image_width} + 7) / 8 * ((int64_t{d.image_height} + 7) / 8);
  if (d.arith_code ? !fitsSparse(int64_t{d.image_width} * d.image_height, s.bytes.size())
                   : !fitsRatio(static_cast<uint64_t>(blocks), s.bytes.size(), 8))
    return;
  s.progressive = d.progressive_mode != 0;
  bool fourChannels = false;
  switch (d.jpeg_color_space) {
    case JCS_GRAYSCALE: s.colorSpace = 1; break;
    case JCS_RGB: s.colorSpace = 2; break;
    case JCS_CMYK: s.colorSpace = 3; fourChannels = true; break;
    case JCS_YCCK: s.colorSpace = 4; fourChannels = true; break;
    default: s.colorSpace = 0; break;
  }
  d.out_color_space = fourChannels ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&d);
  if (d.output_components != (fourChannels ? 4 : 3)) return;
  if ((s.status = newPicture(d.output_width, d.output_height, s.picture)) != DecodeStatus::Ok) return;
  s.status = DecodeStatus::WrongFormat;
  if (fourChannels) s.cmyk.resize(static_cast<size_t>(d.output_width) * 4);
  // Adobe's CMYK is stored inverted: the samples are 255 - C and so on.
  const bool inverted = d.saw_Adobe_marker != 0;
  while (d.output_scanline < d.output_height) {
    const int y = static_cast<int>(d.output_scanline);
    uint8_t* o = s.picture.pictureRow(y);
    JSAMPROW row = fourChannels ? s.cmyk.data() : o;
    if (jpeg_read_scanlines(&d, &row, 1) != 1) return;
    if (!fourChannels) continue;
    for (JDIMENSION x = 0; x < d.output_width; ++x, o += 3) {
      const uint8_t* p = s.cmyk.data() + 4 * x;
      const int k = inverted ? p[3] : 255 - p[3];
      for (int c = 0; c < 3; ++c) {
        const int v = inverted ? p[2 - c] : 255 - p[2 - c];
        o[c] = static_cast<uint8_t>((v * k + 127) / 255);
      }
    }
  }
  jpeg_finish_decompress(&d);
  s.status = e.truncated ? DecodeStatus::WrongFormat : DecodeStatus::Ok;
}

// The compressed data goes to the sink a buffer at a time; a failed write
// ends the compression through the error manager.
struct SinkDestination {
  jpeg_destination_mgr mgr;
  ByteSink* sink = nullptr;
  std::vector<JOCTET> buffer;
};

void startSink(j_compress_ptr c) {
  auto* d = reinterpret_cast<SinkDestination*>(c->dest);
  d->mgr.next_output_byte = d->buffer.data();
  d->mgr.free_in_buffer = d->buffer.size();
}

boolean emptySink(j_compress_ptr c) {
  auto* d = reinterpret_cast<SinkDestination*>(c->dest);
  if (!d->sink->write(d->buffer.data(), d->buffer.size())) errorExit(reinterpret_cast<j_common_ptr>(c));
  startSink(c);
  return TRUE;
}

void finishSink(j_compress_ptr c) {
  auto* d = reinterpret_cast<SinkDestination*>(c->dest);
  if (!d->sink->write(d->buffer.data(), d->buffer.size() - d->mgr.free_in_buffer))
    errorExit(reinterpret_cast<j_common_ptr>(c));
}

struct WriteState {
  SinkDestination destination;
  std::vector<uint8_t> row;
  bool ok = false;
};

void writeJpeg(jpeg_compress_struct& c, ErrorManager& e, const Plane24& p, const FormatParams& f,
               WriteState& s) {
  if (setjmp(e.jump)) return;
  jpeg_create_compress(&c);
  s.destination.mgr.init_destination = startSink;
  s.destination.mgr.empty_output_buffer = emptySink;
  s.destination.mgr.term_destination = finishSink;
  c.dest = &s.destination.mgr;
  const int space = std::clamp(f.JPEG_ColorSpace, 0, 4);
  const bool cmyk = space == 3 || space == 4;
  c.image_width = static_cast<JDIMENSION>(p.width());
  c.image_height = static_cast<JDIMENSION>(p.height());
  c.input_components = cmyk ? 4 : 3;
  c.in_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  static constexpr J_COLOR_SPACE Spaces[5] = {JCS_YCbCr, JCS_GRAYSCALE, JCS_RGB, JCS_CMYK, JCS_YCCK};
  jpeg_set_colorspace(&c, Spaces[space]);
  jpeg_set_quality(&c, std::clamp(f.JPEG_Quality, 1, 100), TRUE);
  static constexpr J_DCT_METHOD Methods[3] = {JDCT_ISLOW, JDCT_IFAST, JDCT_FLOAT};
  c.dct_method = Methods[std::clamp(f.JPEG_DCTMethod, 0, 2)];
  c.optimize_coding = f.JPEG_OptimalHuffman ? TRUE : FALSE;
  c.smoothing_factor = std::clamp(f.JPEG_Smooth, 0, 100);
  if (f.JPEG_Progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    const uint8_t* in = p.pictureRow(static_cast<int>(c.next_scanline));
    JSAMPROW row = const_cast<JSAMPROW>(in);
    if (cmyk) {
      // Inverted CMYK with an Adobe marker, as the reader expects.
      uint8_t* o = s.row.data();
      for (int x = 0; x < p.width(); ++x, in += 3, o += 4) {
        const int most = std::max({in[0], in[1], in[2]});
        for (int ch = 0; ch < 3; ++ch)
          o[ch] = static_cast<uint8_t>(most == 0 ? 255 : 255 - (255 * (most - in[2 - ch]) + most / 2) / most);
        o[3] = static_cast<uint8_t>(most);
      }
      row = s.row.data();
    }
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  s.ok = true;
}

}  // namespace

DecodeStatus decodeJpeg(const DecodeArgs& a, DecodeResult& result) {
  jpeg_decompress_struct d{};
  ErrorManager e;
  setErrors(e);
  d.err = &e.mgr;
  ReadState s;
  s.bytes = a.bytes;
  try {
    readJpeg(d, e, s);
  } catch (const std::bad_alloc&) {
    s.status = DecodeStatus::TooLarge;
  }
  jpeg_destroy_decompress(&d);
  if (s.status != DecodeStatus::Ok) return s.status;
  result.params.JPEG_ColorSpace = s.colorSpace;
  result.params.JPEG_Progressive = s.progressive;
  return addFrame(result, std::move(s.picture), 0);
}

bool encodeJpeg(const Plane24& p, const FormatParams& f, ByteSink& out) {
  jpeg_compress_struct c{};
  ErrorManager e;
  setErrors(e);
  c.err = &e.mgr;
  WriteState s;
  try {
    s.destination.sink = &out;
    s.destination.buffer.resize(size_t{1} << 16);
    s.row.resize(static_cast<size_t>(p.width()) * 4);
    writeJpeg(c, e, p, f, s);
  } catch (const std::bad_alloc&) {
    s.ok = false;
  }
  jpeg_destroy_compress(&c);
  return s.ok && out.ok();
}

}  // namespace q24::codecs
