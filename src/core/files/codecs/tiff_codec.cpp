// TIFF through libtiff, in memory: every page libtiff's RGBA reader takes;
// written uncompressed, LZW, JPEG, PackBits, or as a bilevel picture with
// the CCITT compressions, which only fit one bit per pixel.

#include <tiffio.h>

#include <memory>

#include "files/codecs/codec_detail.h"

namespace q24::codecs {

namespace {

struct MemoryFile {
  Bytes in;
  std::vector<uint8_t>* out = nullptr;
  uint64_t at = 0;
  uint64_t size() const { return out ? out->size() : in.size(); }
};

tmsize_t readProc(thandle_t h, void* buffer, tmsize_t n) {
  auto* m = static_cast<MemoryFile*>(h);
  if (m->out || n < 0 || m->at >= m->in.size()) return 0;
  const uint64_t k = std::min<uint64_t>(static_cast<uint64_t>(n), m->in.size() - m->at);
  std::memcpy(buffer, m->in.data() + m->at, k);
  m->at += k;
  return static_cast<tmsize_t>(k);
}

tmsize_t writeProc(thandle_t h, void* buffer, tmsize_t n) {
  auto* m = static_cast<MemoryFile*>(h);
  if (!m->out || n < 0) return -1;
  const uint64_t end = m->at + static_cast<uint64_t>(n);
  try {
    if (end > m->out->size()) m->out->resize(end);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  std::memcpy(m->out->data() + m->at, buffer, static_cast<size_t>(n));
  m->at = end;
  return n;
}

toff_t seekProc(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<MemoryFile*>(h);
  const uint64_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size() : 0;
  const uint64_t at = base + offset;
  if (at < base || at > (uint64_t{1} << 40)) return static_cast<toff_t>(-1);
  m->at = at;
  return at;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->size(); }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct Close {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, Close>;

TiffPtr open(MemoryFile& m, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
  // No single buffer beyond what the largest accepted picture needs.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(MaxPicturePixels * 8));
  TIFF* t = TIFFClientOpenExt("picture", mode, &m, readProc, writeProc, seekProc, closeProc, sizeProc,
                              mapProc, unmapProc, options);
  TIFFOpenOptionsFree(options);
  return TiffPtr(t);
}

int compressionParam(TIFF* t, int current) {
  uint16_t c = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &c);
  switch (c) {
    case COMPRESSION_NONE: return 0;
    case COMPRESSION_CCITTRLE: return 1;
    case COMPRESSION_CCITTFAX3: {
      uint32_t options = 0;
      TIFFGetField(t, TIFFTAG_T4OPTIONS, &options);
      return options & GROUP3OPT_2DENCODING ? 3 : 2;
    }
    case COMPRESSION_CCITTFAX4: return 4;
    case COMPRESSION_LZW: return 5;
    case COMPRESSION_OJPEG: return 6;
    case COMPRESSION_JPEG: return 7;
    case COMPRESSION_PACKBITS: return 8;
    default: return current;
  }
}

}  // namespace

DecodeStatus decodeTiff(const DecodeArgs& a, DecodeResult& result) {
  MemoryFile m;
  m.in = a.bytes;
  TiffPtr t = open(m, "rm");
  if (!t) return DecodeStatus::WrongFormat;
  result.params.TIFF_Compression = compressionParam(t.get(), result.params.TIFF_Compression);
  std::vector<uint32_t> raster;
  do {
    uint32_t w = 0, h = 0;
    TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0) return DecodeStatus::WrongFormat;
    if (static_cast<int64_t>(w) * h > MaxPicturePixels) return DecodeStatus::TooLarge;
    char message[1024];
    if (!TIFFRGBAImageOK(t.get(), message)) return DecodeStatus::WrongFormat;
    Plane24 picture;
    if (DecodeStatus st = newPicture(w, h, picture); st != DecodeStatus::Ok) return st;
    raster.assign(static_cast<size_t>(w) * h, 0);
    if (!TIFFReadRGBAImageOriented(t.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
      return DecodeStatus::WrongFormat;
    // libtiff hands alpha premultiplied: the background shows through by 255 - alpha.
    for (uint32_t y = 0; y < h; ++y) {
      const uint32_t* in = raster.data() + static_cast<size_t>(y) * w;
      uint8_t* o = picture.pictureRow(static_cast<int>(y));
      for (uint32_t x = 0; x < w; ++x, o += 3) {
        const uint32_t v = in[x];
        const int alpha = static_cast<int>(TIFFGetA(v));
        const int rgb[3] = {static_cast<int>(TIFFGetB(v)), static_cast<int>(TIFFGetG(v)),
                            static_cast<int>(TIFFGetR(v))};
        for (int c = 0; c < 3; ++c)
          o[c] = static_cast<uint8_t>(
              std::min(255, rgb[c] + (a.background.channel(c) * (255 - alpha) + 127) / 255));
      }
    }
    if (DecodeStatus st = addFrame(result, std::move(picture), 100); st != DecodeStatus::Ok) return st;
    if (!a.allFrames) break;
  } while (TIFFReadDirectory(t.get()));
  return DecodeStatus::Ok;
}

int countTiffPages(Bytes bytes) {
  MemoryFile m;
  m.in = bytes;
  TiffPtr t = open(m, "rm");
  if (!t) return 0;
  return static_cast<int>(TIFFNumberOfDirectories(t.get()));
}

bool encodeTiff(const Plane24& p, const FormatParams& f, std::vector<uint8_t>& out) {
  out.clear();
  MemoryFile m;
  m.out = &out;
  TiffPtr t = open(m, "w");
  if (!t) return false;
  TIFF* tif = t.get();
  const uint32_t w = static_cast<uint32_t>(p.width()), h = static_cast<uint32_t>(p.height());
  // Old-style JPEG has no writer in libtiff: it is written as JPEG.
  const int mode = std::clamp(f.TIFF_Compression, 0, 8);
  const bool bilevel = mode >= 1 && mode <= 4;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0);
  std::vector<uint8_t> row;
  if (bilevel) {
    static constexpr uint16_t Fax[5] = {0, COMPRESSION_CCITTRLE, COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX3,
                                        COMPRESSION_CCITTFAX4};
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    if (!TIFFSetField(tif, TIFFTAG_COMPRESSION, Fax[mode])) return false;
    if (mode == 2 || mode == 3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, mode == 3 ? GROUP3OPT_2DENCODING : 0);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    row.resize((w + 7) / 8);
  } else {
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    switch (mode) {
      case 5:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        break;
      case 6:
      case 7:
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, std::clamp(f.JPEG_Quality, 1, 100));
        break;
      case 8:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        break;
      default:
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        break;
    }
    // JPEG strips hold whole 16-row MCUs.
    const uint32_t strip = (TIFFDefaultStripSize(tif, 0) + 15) / 16 * 16;
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::min(strip, h));
    row.resize(static_cast<size_t>(w) * 3);
  }
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* in = p.pictureRow(static_cast<int>(y));
    if (bilevel) {
      std::fill(row.begin(), row.end(), 0);
      for (uint32_t x = 0; x < w; ++x)
        if (luminance(in + 3 * x) < 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    } else {
      for (uint32_t x = 0; x < w; ++x) {
        row[3 * x] = in[3 * x + 2];
        row[3 * x + 1] = in[3 * x + 1];
        row[3 * x + 2] = in[3 * x];
      }
    }
    if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) return false;
  }
  if (!TIFFWriteDirectory(tif)) return false;
  t.reset();
  return !out.empty();
}

}  // namespace q24::codecs
