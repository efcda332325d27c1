// TIFF through libtiff, read from memory and written to a sink: every page libtiff's RGBA reader takes;
// written uncompressed, LZW, JPEG, PackBits, or as a bilevel picture with
// the CCITT compressions, which only fit one bit per pixel.

#include <tiffio.h>

#include <memory>

#include "files/codecs/codec_detail.h"

namespace q24::codecs {

namespace {

// The file libtiff sees: bytes in memory to read, or a sink to write.
struct MemoryFile {
  Bytes in;
  ByteSink* out = nullptr;
  uint64_t at = 0;  // the reading position; a sink keeps its own
  // libtiff's fax decoders only warn when the data ends before the rows do.
  bool endedEarly = false;
  uint64_t size() const { return out ? out->size() : in.size(); }
  uint64_t position() const { return out ? out->position() : at; }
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
  return m->out->write(buffer, static_cast<size_t>(n)) ? n : -1;
}

toff_t seekProc(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<MemoryFile*>(h);
  const uint64_t base = whence == SEEK_CUR ? m->position() : whence == SEEK_END ? m->size() : 0;
  const uint64_t at = base + offset;
  if (at < base || at > (uint64_t{1} << 40)) return static_cast<toff_t>(-1);
  if (m->out) return m->out->seek(at) ? at : static_cast<toff_t>(-1);
  m->at = at;
  return at;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->size(); }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }
int noteEarlyEnd(TIFF*, void* file, const char*, const char* format, va_list) {
  if (std::strncmp(format, "Premature EOF", 13) == 0) static_cast<MemoryFile*>(file)->endedEarly = true;
  return 1;
}

struct Close {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, Close>;

TiffPtr open(MemoryFile& m, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, noteEarlyEnd, &m);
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

// One bit a pixel, black or white: fax pages and other bilevel pictures.
bool isBilevel(TIFF* t) {
  uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_RGB;
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  return bits == 1 && samples == 1 && !TIFFIsTiled(t) &&
         (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
}

// Whether a page's strips or tiles can hold its samples at the highest
// ratio of its compression (codec_detail.h); false too when libtiff cannot
// size them.
bool dataCanHold(TIFF* t, uint32_t w, uint32_t h, uint64_t fileBytes) {
  uint16_t compression = COMPRESSION_NONE, samples = 1, planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
  const bool tiled = TIFFIsTiled(t);
  const uint32_t striles = tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
  uint64_t coded = 0;
  for (uint32_t i = 0; i < striles && coded < fileBytes; ++i) coded += TIFFGetStrileByteCount(t, i);
  coded = std::min(coded, fileBytes);
  // Tiles are coded whole, past the picture's edges too.
  const uint64_t needed = tiled ? TIFFTileSize64(t) * striles
                                : TIFFVStripSize64(t, h) * (planar == PLANARCONFIG_SEPARATE ? samples : 1);
  if (needed == 0) return false;
  const uint64_t pixels = uint64_t{w} * h;
  switch (compression) {
    case COMPRESSION_NONE: return fitsRatio(needed, coded, 1);
    case COMPRESSION_PACKBITS: return fitsRatio(needed, coded, 64);  // 128 bytes in 2
    case COMPRESSION_LZW: return needed <= lzwMostBytes(coded, 9, 5120);
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return fitsRatio(needed, coded, 1032);
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: return fitsRatio((w + 7) / 8 * uint64_t{(h + 7) / 8}, coded, 8);  // a bit a block
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
      // A row takes a bit at least, but any width; the rows are read whole
      // before the picture is allocated.
      return isBilevel(t) && fitsRatio(h, coded, 8);
    // Pixels of more than four bytes count as more pixels.
    default: return fitsSparse(static_cast<int64_t>(std::max(pixels, needed / 4)), coded);
  }
}

// Where the pixels of a page show, by its orientation: stored row r and
// column c of a w x h page go to at(r, c) of a picture of width() x height(),
// which is h x w for the orientations 5 to 8 that swap rows and columns.
class Placement {
 public:
  Placement(int orientation, uint32_t w, uint32_t h)
      : orientation_(orientation >= 1 && orientation <= 8 ? orientation : ORIENTATION_TOPLEFT), w_(w), h_(h) {}
  bool swaps() const { return orientation_ >= ORIENTATION_LEFTTOP; }
  uint32_t width() const { return swaps() ? h_ : w_; }
  uint32_t height() const { return swaps() ? w_ : h_; }

  void into(Plane24& picture) {
    // The picture's position of stored (0, 0) and its steps for the next
    // column and the next row, as (x, y).
    struct Steps {
      bool right, bottom;
      int cx, cy, rx, ry;
    };
    static constexpr Steps Table[8] = {
        {false, false, 1, 0, 0, 1},   {true, false, -1, 0, 0, 1},  {true, true, -1, 0, 0, -1},
        {false, true, 1, 0, 0, -1},   {false, false, 0, 1, 1, 0},  {true, false, 0, 1, -1, 0},
        {true, true, 0, -1, -1, 0},   {false, true, 0, -1, 1, 0}};
    const Steps& st = Table[orientation_ - 1];
    const int x = st.right ? picture.maxX() : 0, y = st.bottom ? picture.maxY() : 0;
    // Picture row y is plane row maxY - y: a step down is a stride back.
    origin_ = picture.pictureRow(y) + 3 * x;
    colStep_ = 3 * st.cx - static_cast<ptrdiff_t>(picture.stride()) * st.cy;
    rowStep_ = 3 * st.rx - static_cast<ptrdiff_t>(picture.stride()) * st.ry;
  }
  uint8_t* at(uint32_t r, uint32_t c) const {
    return origin_ + static_cast<ptrdiff_t>(r) * rowStep_ + static_cast<ptrdiff_t>(c) * colStep_;
  }
  ptrdiff_t colStep() const { return colStep_; }

 private:
  int orientation_;
  uint32_t w_, h_;
  uint8_t* origin_ = nullptr;
  ptrdiff_t colStep_ = 0, rowStep_ = 0;
};

enum class Alpha { None, Straight, Premultiplied };

Alpha alphaOf(TIFF* t) {
  uint16_t count = 0;
  uint16_t* kinds = nullptr;
  if (!TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0) return Alpha::None;
  if (kinds[0] == EXTRASAMPLE_UNASSALPHA) return Alpha::Straight;
  if (kinds[0] == EXTRASAMPLE_ASSOCALPHA) return Alpha::Premultiplied;
  return Alpha::None;
}

// A colour over the background by its alpha, 0 to 255.
inline uint8_t over(int color, int alpha, Alpha kind, int background) {
  if (kind == Alpha::Straight) return blend(color, alpha, background);
  if (kind == Alpha::Premultiplied)
    return static_cast<uint8_t>(std::min(255, color + (background * (255 - alpha) + 127) / 255));
  return static_cast<uint8_t>(color);
}

// 0 to 1 as 0 to 255, clamped; not a number is 0.
inline int unitToByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<int>(v * 255 + 0.5f);
}

// The picture of a page, placed for its orientation.
DecodeStatus startPicture(Placement& place, Plane24& picture) {
  if (DecodeStatus st = newPicture(place.width(), place.height(), picture); st != DecodeStatus::Ok) return st;
  place.into(picture);
  return DecodeStatus::Ok;
}

// A bilevel page row by row into bits first. Fax codes give a blank row for
// a bit, so a few bytes may claim a huge page: only rows that decode make
// the buffer grow, and the picture is allocated once all of them have.
DecodeStatus readBilevelPage(TIFF* t, uint32_t w, uint32_t h, Placement& place, Plane24& picture) {
  uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
  if (static_cast<uint64_t>(TIFFScanlineSize64(t)) != rowBytes) return DecodeStatus::WrongFormat;
  std::vector<uint8_t> bits;
  for (uint32_t r = 0; r < h; ++r) {
    bits.resize(bits.size() + rowBytes);
    if (TIFFReadScanline(t, bits.data() + static_cast<size_t>(r) * rowBytes, r, 0) < 0)
      return DecodeStatus::WrongFormat;
  }
  if (static_cast<const MemoryFile*>(TIFFClientdata(t))->endedEarly) return DecodeStatus::WrongFormat;
  if (DecodeStatus st = startPicture(place, picture); st != DecodeStatus::Ok) return st;
  const uint8_t set = photometric == PHOTOMETRIC_MINISWHITE ? 0 : 255;
  for (uint32_t r = 0; r < h; ++r) {
    const uint8_t* in = bits.data() + static_cast<size_t>(r) * rowBytes;
    uint8_t* o = place.at(r, 0);
    for (uint32_t c = 0; c < w; ++c, o += place.colStep())
      o[0] = o[1] = o[2] = (in[c / 8] & (0x80 >> (c % 8))) ? set : static_cast<uint8_t>(255 - set);
  }
  return DecodeStatus::Ok;
}

// A page of 32-bit floating point samples: grey or RGB, each with an
// optional alpha, in strips or tiles, one plane or one per sample.
DecodeStatus readFloatPage(TIFF* t, uint32_t w, uint32_t h, const ColorRecord& background, Placement& place,
                           Plane24& picture) {
  uint16_t samples = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
  const int colours = grey ? 1 : 3;
  if ((!grey && photometric != PHOTOMETRIC_RGB) || samples < colours) return DecodeStatus::WrongFormat;
  if (samples > colours + 1) return DecodeStatus::WrongFormat;
  const Alpha alpha = samples > colours ? alphaOf(t) : Alpha::None;
  if (DecodeStatus st = startPicture(place, picture); st != DecodeStatus::Ok) return st;
  // Stored row r, columns c0 on, with sample(c, s) the s-th sample of column c.
  auto put = [&](uint32_t r, uint32_t c0, uint32_t columns, auto&& sample) {
    uint8_t* o = place.at(r, c0);
    for (uint32_t c = 0; c < columns; ++c, o += place.colStep()) {
      int rgb[3];
      for (int k = 0; k < 3; ++k) rgb[k] = unitToByte(sample(c, grey ? 0 : k));
      if (photometric == PHOTOMETRIC_MINISWHITE) rgb[0] = rgb[1] = rgb[2] = 255 - rgb[0];
      const int a = alpha == Alpha::None ? 255 : unitToByte(sample(c, colours));
      for (int k = 0; k < 3; ++k) o[k] = over(rgb[2 - k], a, alpha, background.channel(k));
    }
  };
  const bool separate = planar == PLANARCONFIG_SEPARATE && samples > 1;
  const bool tiled = TIFFIsTiled(t);
  if (!tiled && !separate) {
    // Row by row: no buffer of a whole strip.
    std::vector<float> row(static_cast<size_t>(w) * samples);
    for (uint32_t r = 0; r < h; ++r) {
      if (TIFFReadScanline(t, row.data(), r, 0) < 0) return DecodeStatus::WrongFormat;
      put(r, 0, w, [&](uint32_t c, int s) { return row[static_cast<size_t>(c) * samples + s]; });
    }
    return DecodeStatus::Ok;
  }
  // Strips of every plane, or tiles, a block at a time.
  uint32_t bw = w, bh = h;
  if (tiled) {
    TIFFGetField(t, TIFFTAG_TILEWIDTH, &bw);
    TIFFGetField(t, TIFFTAG_TILELENGTH, &bh);
  } else {
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &bh);
    bh = std::min(bh, h);
  }
  if (bw == 0 || bh == 0) return DecodeStatus::WrongFormat;
  const int planes = separate ? samples : 1, perPixel = separate ? 1 : samples;
  const size_t blockSamples = static_cast<size_t>(bw) * bh * perPixel;
  std::vector<std::vector<float>> blocks(static_cast<size_t>(planes), std::vector<float>(blockSamples));
  const uint32_t stripsPerPlane = (h + bh - 1) / bh;
  for (uint32_t y0 = 0; y0 < h; y0 += bh)
    for (uint32_t x0 = 0; x0 < w; x0 += bw) {
      const uint32_t rows = std::min(bh, h - y0), columns = std::min(bw, w - x0);
      // A strip at the bottom holds only the picture's remaining rows.
      const tmsize_t expected =
          static_cast<tmsize_t>((tiled ? bh : rows) * uint64_t{bw} * perPixel * sizeof(float));
      for (int p = 0; p < planes; ++p) {
        const uint16_t plane = static_cast<uint16_t>(p);
        const tmsize_t got =
            tiled ? TIFFReadEncodedTile(t, TIFFComputeTile(t, x0, y0, 0, plane), blocks[p].data(), expected)
                  : TIFFReadEncodedStrip(t, p * stripsPerPlane + y0 / bh, blocks[p].data(), expected);
        if (got < expected) return DecodeStatus::WrongFormat;
      }
      for (uint32_t r = 0; r < rows; ++r) {
        const size_t first = static_cast<size_t>(r) * bw;
        put(y0 + r, x0, columns, [&](uint32_t c, int s) {
          return separate ? blocks[s][first + c] : blocks[0][(first + c) * samples + s];
        });
      }
    }
  return DecodeStatus::Ok;
}

// A page libtiff's RGBA reader takes, in stored order: libtiff flips but
// never turns, so the placement does both.
DecodeStatus readRgbaPage(TIFF* t, uint32_t w, uint32_t h, int orientation, const ColorRecord& background,
                          Placement& place, Plane24& picture) {
  char message[1024];
  if (!TIFFRGBAImageOK(t, message)) return DecodeStatus::WrongFormat;
  if (DecodeStatus st = startPicture(place, picture); st != DecodeStatus::Ok) return st;
  std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
  // Asking for the file's own orientation leaves the rows as stored.
  if (!TIFFReadRGBAImageOriented(t, w, h, raster.data(), orientation, 1)) return DecodeStatus::WrongFormat;
  // libtiff hands alpha premultiplied: the background shows through by 255 - alpha.
  for (uint32_t r = 0; r < h; ++r) {
    const uint32_t* in = raster.data() + static_cast<size_t>(r) * w;
    uint8_t* o = place.at(r, 0);
    for (uint32_t c = 0; c < w; ++c, o += place.colStep()) {
      const uint32_t v = in[c];
      const int a = static_cast<int>(TIFFGetA(v));
      const int rgb[3] = {static_cast<int>(TIFFGetB(v)), static_cast<int>(TIFFGetG(v)),
                          static_cast<int>(TIFFGetR(v))};
      for (int k = 0; k < 3; ++k) o[k] = over(rgb[k], a, Alpha::Premultiplied, background.channel(k));
    }
  }
  return DecodeStatus::Ok;
}

}  // namespace

DecodeStatus decodeTiff(const DecodeArgs& a, DecodeResult& result) {
  MemoryFile m;
  m.in = a.bytes;
  TiffPtr t = open(m, "rm");
  if (!t) return DecodeStatus::WrongFormat;
  result.params.TIFF_Compression = compressionParam(t.get(), result.params.TIFF_Compression);
  do {
    uint32_t w = 0, h = 0;
    TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0) return DecodeStatus::WrongFormat;
    if (static_cast<int64_t>(w) * h > MaxPicturePixels) return DecodeStatus::TooLarge;
    if (!dataCanHold(t.get(), w, h, a.bytes.size()) ||
        !anotherFrameFits(result, static_cast<int64_t>(w) * h, a.bytes.size()))
      return DecodeStatus::WrongFormat;
    uint16_t orientation = ORIENTATION_TOPLEFT, format = SAMPLEFORMAT_UINT, bits = 1;
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    Placement place(orientation, w, h);
    Plane24 picture;
    DecodeStatus st = DecodeStatus::WrongFormat;
    if (format == SAMPLEFORMAT_IEEEFP && bits == 32)
      st = readFloatPage(t.get(), w, h, a.background, place, picture);
    else if (isBilevel(t.get()))
      st = readBilevelPage(t.get(), w, h, place, picture);
    else
      st = readRgbaPage(t.get(), w, h, orientation, a.background, place, picture);
    if (st != DecodeStatus::Ok) return st;
    if (m.endedEarly) return DecodeStatus::WrongFormat;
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

bool encodeTiff(const Plane24& p, const FormatParams& f, ByteSink& out) {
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
  return out.ok() && out.size() > 0;
}

}  // namespace q24::codecs
