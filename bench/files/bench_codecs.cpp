// Reading and writing PNG and JPEG through the codec layer against the
// direct libpng and libjpeg-turbo calls on the same 4000 x 3000 pixels, and
// saving uncompressed TIFF and BMP files through the safe save against
// libtiff writing the file and plain writes of the bitmap's bytes.

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "common.h"
#include "files/codecs.h"

namespace q24::bench {
namespace {

// Built on first use and shared read-only by every benchmark in this file, so its cost falls
// outside the timing.
const Plane24& picture() {
  static const Plane24 p = makePicture();
  return p;
}

// Level 6, the same level SavePngBase gives libpng.
FormatParams pngParams() {
  FormatParams f;
  f.PNG_Compression = 6;
  return f;
}

// Quality 90, the same value SaveJpegBase passes to jpeg_set_quality.
FormatParams jpegParams() {
  FormatParams f;
  f.JPEG_Quality = 90;
  return f;
}

// Both static encodings are declared before the return, so the first call builds both with our
// codec. Both decode sides then read the same bytes, prepared before any timed loop.
const std::vector<uint8_t>& encoded(PictureFormat format) {
  static const std::vector<uint8_t> png = [] {
    std::vector<uint8_t> out;
    encodePictureBytes(picture(), pngParams(), PictureFormat::Png, out);
    return out;
  }();
  static const std::vector<uint8_t> jpeg = [] {
    std::vector<uint8_t> out;
    encodePictureBytes(picture(), jpegParams(), PictureFormat::Jpeg, out);
    return out;
  }();
  return format == PictureFormat::Png ? png : jpeg;
}

void decodeOurs(benchmark::State& state, PictureFormat format) {
  const std::vector<uint8_t>& bytes = encoded(format);
  for (auto _ : state) {
    DecodeResult r = decodePictureBytes(bytes, format, ColorRecord{}, false);
    if (r.status != DecodeStatus::Ok) state.SkipWithError("decode failed");
    // Passing the first frame's row to DoNotOptimize keeps the decode from being optimised away.
    benchmark::DoNotOptimize(r.frames.front().picture.row(0));
  }
}

void encodeOurs(benchmark::State& state, PictureFormat format, const FormatParams& f) {
  // The output vector is reused across iterations.
  std::vector<uint8_t> out;
  for (auto _ : state) {
    if (!encodePictureBytes(picture(), f, format, out)) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(out.data());
  }
}

// --- libpng ---------------------------------------------------------------------------

struct PngSource {
  // A read cursor over the encoded bytes: at counts the bytes already handed to libpng.
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

void pngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
  // at never exceeds size, so size − at is the number of bytes left: with 100 bytes and at = 90, a
  // request for 16 fails because 16 > 10.
  if (n > s->bytes->size() - s->at) png_error(png, "truncated");
  std::memcpy(out, s->bytes->data() + s->at, n);
  s->at += n;
}

void pngWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  // Appends each chunk libpng produces, so the caller must clear out before each encode.
  out->insert(out->end(), data, data + n);
}

// Nothing to flush: the output lives in memory.
void pngFlush(png_structp) {}

void OpenPngOurs(benchmark::State& state) { decodeOurs(state, PictureFormat::Png); }

void OpenPngBase(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = encoded(PictureFormat::Png);
  std::vector<png_bytep> rows;
  for (auto _ : state) {
    // A fresh read struct for every iteration, as a real open would create.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngSource source{&bytes};
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);
    const int w = static_cast<int>(png_get_image_width(png, info));
    const int h = static_cast<int>(png_get_image_height(png, info));
    // The plane's bytes are blue-first (the TIFF base below swaps bytes 0 and 2 into RGB), so
    // libpng is asked to deliver BGR; png_read_update_info then applies the transform.
    png_set_bgr(png);
    png_read_update_info(png, info);
    Plane24 out(w, h);
    rows.resize(h);
    // libpng writes each decoded row straight into the plane through pictureRow, so no copy
    // follows.
    for (int y = 0; y < h; ++y) rows[y] = out.pictureRow(y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(out.row(0));
  }
}

void SavePngOurs(benchmark::State& state) { encodeOurs(state, PictureFormat::Png, pngParams()); }

void SavePngBase(benchmark::State& state) {
  const Plane24& p = picture();
  // Row pointers are built once, outside the timing; const_cast is only needed because libpng's
  // signature is not const.
  std::vector<png_bytep> rows(p.height());
  for (int y = 0; y < p.height(); ++y) rows[y] = const_cast<png_bytep>(p.pictureRow(y));
  std::vector<uint8_t> out;
  for (auto _ : state) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, p.width(), p.height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    // Per-row filtering is turned off for the encode at level 6.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // Set after png_write_info so the blue-first input rows are written as RGB.
    png_set_bgr(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    benchmark::DoNotOptimize(out.data());
  }
}

// --- libjpeg-turbo ------------------------------------------------------------------------

void OpenJpegOurs(benchmark::State& state) { decodeOurs(state, PictureFormat::Jpeg); }

void OpenJpegBase(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = encoded(PictureFormat::Jpeg);
  for (auto _ : state) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    // The libpng-turbo BGR extension is chosen after the header and before start, so scanlines
    // arrive in the plane's byte order.
    d.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    Plane24 out(static_cast<int>(d.output_width), static_cast<int>(d.output_height));
    while (d.output_scanline < d.output_height) {
      // One scanline per call, decoded directly into the plane row for that scanline.
      JSAMPROW row = out.pictureRow(static_cast<int>(d.output_scanline));
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(out.row(0));
  }
}

void SaveJpegOurs(benchmark::State& state) { encodeOurs(state, PictureFormat::Jpeg, jpegParams()); }

void SaveJpegBase(benchmark::State& state) {
  const Plane24& p = picture();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates and grows the buffer itself; after finishing, it is copied into out
    // and freed, and both steps are timed.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(p.width());
    c.image_height = static_cast<JDIMENSION>(p.height());
    c.input_components = 3;
    // The colour space is set before jpeg_set_defaults, which reads in_color_space to pick its
    // defaults.
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(p.pictureRow(static_cast<int>(c.next_scanline)));
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    benchmark::DoNotOptimize(out.data());
  }
}

// --- files through the safe save -------------------------------------------------------

// Both sides end with the data flushed to disk, as a save does.
const QString& benchFolder() {
  // The folder is created on first use and removed when the static is destroyed at exit; its path
  // is kept in a static beside it.
  static QTemporaryDir dir;
  static const QString path = dir.path();
  return path;
}

QString benchFile(const char* name) { return benchFolder() + QLatin1Char('/') + QLatin1String(name); }

// The same path is overwritten on every iteration; only the file name differs between the TIFF and
// BMP runs.
void saveFileOurs(benchmark::State& state, const char* name, const FormatParams& f) {
  const QString path = benchFile(name);
  for (auto _ : state)
    if (encodePictureFile(path, picture(), f) != EncodeStatus::Ok) state.SkipWithError("save failed");
}

void SaveTiffOurs(benchmark::State& state) { saveFileOurs(state, "ours.tif", FormatParams{}); }

void SaveTiffBase(benchmark::State& state) {
  const Plane24& p = picture();
  const QByteArray path = benchFile("base.tif").toLocal8Bit();
  // One RGB row buffer is reused for every row of every iteration.
  std::vector<uint8_t> row(static_cast<size_t>(p.width()) * 3);
  for (auto _ : state) {
    TIFF* t = TIFFOpen(path.constData(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width());
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height());
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // With 0, libtiff picks the number of rows per strip itself.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    for (int y = 0; y < p.height(); ++y) {
      const uint8_t* in = p.pictureRow(y);
      for (int x = 0; x < p.width(); ++x) {
        // Swaps bytes 0 and 2 into RGB order for PHOTOMETRIC_RGB: plane bytes (10, 20, 30) are
        // written as (30, 20, 10).
        row[3 * x] = in[3 * x + 2];
        row[3 * x + 1] = in[3 * x + 1];
        row[3 * x + 2] = in[3 * x];
      }
      TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0);
    }
    // The flush and then fsync on the file descriptor put the data on disk before close, inside
    // the timing.
    TIFFFlush(t);
    fsync(TIFFFileno(t));
    TIFFClose(t);
  }
}

void SaveBmpOurs(benchmark::State& state) { saveFileOurs(state, "ours.bmp", FormatParams{}); }

// The bitmap's rows are the plane's: the base writes them as they are.
void SaveBmpBase(benchmark::State& state) {
  const Plane24& p = picture();
  const QByteArray path = benchFile("base.bmp").toLocal8Bit();
  const size_t stride = static_cast<size_t>(imageStride(p.width()));
  // Aggregate initialisation sets 'B', 'M' and leaves the other 52 bytes zero; the same header is
  // written on every iteration.
  uint8_t header[54] = {'B', 'M'};
  for (auto _ : state) {
    // O_TRUNC makes every iteration rewrite the whole file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = ::write(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
    for (int r = 0; r < p.height() && ok; ++r)
      ok = ::write(fd, p.row(r), stride) == static_cast<ssize_t>(stride);
    fsync(fd);
    ::close(fd);
    if (!ok) state.SkipWithError("write failed");
  }
}

// CPU-time pairs: both sides of each work on the calling thread.
Q24_BENCH_PAIR_CPU("OpenPng", OpenPngOurs, OpenPngBase);
Q24_BENCH_PAIR_CPU("SavePng", SavePngOurs, SavePngBase);
Q24_BENCH_PAIR_CPU("OpenJpeg", OpenJpegOurs, OpenJpegBase);
Q24_BENCH_PAIR_CPU("SaveJpeg", SaveJpegOurs, SaveJpegBase);
Q24_BENCH_PAIR_CPU("SaveTiff", SaveTiffOurs, SaveTiffBase);
Q24_BENCH_PAIR_CPU("SaveBmp", SaveBmpOurs, SaveBmpBase);

}  // namespace
}  // namespace q24::bench
