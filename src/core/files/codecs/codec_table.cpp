// The codec table: formats by extension, the dialogs' filters, reading a file
// through the reader of its format and writing through a temporary file.

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "files/codecs/codec_detail.h"
#include "files/safe_write.h"

namespace q24 {

namespace {

// One lower-case file suffix and the format it selects; several suffixes may share one format.
struct Extension {
  const char* name;
  PictureFormat format;
};

// Searched front to back by formatOfPath, which lowers the path's suffix before comparing, so
// every entry must be written in lower case; each suffix appears once, so the order does not
// change the result.
constexpr std::array<Extension, 26> Extensions = {{
    {"tif", PictureFormat::Tiff}, {"tiff", PictureFormat::Tiff}, {"gif", PictureFormat::Gif},
    {"jpg", PictureFormat::Jpeg}, {"jpeg", PictureFormat::Jpeg}, {"jpe", PictureFormat::Jpeg},
    {"pcx", PictureFormat::Pcx},  {"bmp", PictureFormat::Bmp},   {"dib", PictureFormat::Bmp},
    {"rle", PictureFormat::Bmp},  {"ico", PictureFormat::Ico},   {"cur", PictureFormat::Cur},
    {"png", PictureFormat::Png},  {"wmf", PictureFormat::Wmf},   {"emf", PictureFormat::Emf},
    {"tga", PictureFormat::Tga},  {"targa", PictureFormat::Tga}, {"vda", PictureFormat::Tga},
    {"icb", PictureFormat::Tga},  {"vst", PictureFormat::Tga},   {"pix", PictureFormat::Tga},
    {"pxm", PictureFormat::Pxm},  {"ppm", PictureFormat::Ppm},   {"pgm", PictureFormat::Pgm},
    {"pbm", PictureFormat::Pbm},  {"avi", PictureFormat::Avi},
}};

// Pairs of caption and semicolon-separated patterns, all joined by '|'; openFilterText returns it
// unchanged and openDialogFilter passes it through qtFilters.
constexpr const char* OpenFilterText =
    "All supported graphics|*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;"
    "*.cur;*.png;*.wmf;*.emf;*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.avi|"
    "TIFF Bitmap (TIF;TIFF)|*.tif;*.tiff|CompuServe Bitmap (GIF)|*.gif|"
    "JPEG Bitmap (JPG;JPEG;JPE)|*.jpg;*.jpeg;*.jpe|PaintBrush (PCX)|*.pcx|"
    "Windows Bitmap (BMP;DIB;RLE)|*.bmp;*.dib;*.rle|Windows Icon (ICO)|*.ico|"
    "Windows Cursor (CUR)|*.cur|Portable Network Graphics (PNG)|*.png|Windows Metafile (WMF)|*.wmf|"
    "Enhanced Windows Metafile (EMF)|*.emf|"
    "Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)|*.tga;*.targa;*.vda;*.icb;*.vst;*.pix|"
    "Portable Pixmap, GreyMap, BitMap (PXM;PPM;PGM;PBM)|*.pxm;*.ppm;*.pgm;*.pbm|"
    "Video for Windows (AVI)|*.avi";

// Each entry gives caption, extension, format and a BMP version, where a negative version makes
// encodeTo use the parameters' BMP_Version. The order matters: saveFilterOfPath returns the first
// entry of a format, so a ".bmp" path gets the Windows entry, never the OS/2 one.
constexpr std::array<SaveFilter, 12> SaveFilters = {{
    {"JPEG Bitmap (JPG)", "jpg", PictureFormat::Jpeg, -1},
    {"CompuServe Bitmap (GIF)", "gif", PictureFormat::Gif, -1},
    {"TIFF Bitmap (TIF)", "tif", PictureFormat::Tiff, -1},
    {"PaintBrush (PCX)", "pcx", PictureFormat::Pcx, -1},
    {"Portable Network Graphics (PNG)", "png", PictureFormat::Png, -1},
    {"Windows Bitmap (BMP)", "bmp", PictureFormat::Bmp, -1},
    {"OS/2 Bitmap (BMP)", "bmp", PictureFormat::Bmp, 3},
    {"Targa Bitmap (TGA)", "tga", PictureFormat::Tga, -1},
    {"Portable PixMap (PXM)", "pxm", PictureFormat::Pxm, -1},
    {"Portable PixMap (PPM)", "ppm", PictureFormat::Ppm, -1},
    {"Portable GreyMap (PGM)", "pgm", PictureFormat::Pgm, -1},
    {"Portable Bitmap (PBM)", "pbm", PictureFormat::Pbm, -1},
}};

// "Caption|*.a;*.b|..." as Qt name filters "Caption (*.a *.b)".
QStringList qtFilters(const QString& text) {
  // Example: "A|*.x;*.y|B|*.z" splits into four parts and gives "A (*.x *.y)" and "B (*.z)"; a
  // last caption with no pattern part after it is dropped because the loop needs both i and i + 1.
  const QStringList parts = text.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters;
}

// The format the bytes announce themselves as, where the signature is certain.
PictureFormat sniff(codecs::Bytes b) {
  // A signature matches only when the input holds all of its bytes, so an input shorter than the
  // signature never matches.
  auto starts = [&](std::initializer_list<uint8_t> sig) {
    return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a})) return PictureFormat::Png;
  if (starts({0xff, 0xd8, 0xff})) return PictureFormat::Jpeg;
  if (starts({'G', 'I', 'F', '8'})) return PictureFormat::Gif;
  if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return PictureFormat::Tiff;
  if (starts({'B', 'M'})) return PictureFormat::Bmp;
  return PictureFormat::Unknown;
}

DecodeResult decodeAs(codecs::Bytes bytes, PictureFormat format, const ColorRecord& background,
                      bool allFrames, const FormatParams& current) {
  DecodeResult r;
  r.params = current;
  const codecs::DecodeArgs a{bytes, background, allFrames};
  // A known signature overrides the format from the extension, so a ".jpg" file holding PNG bytes
  // goes to the PNG reader; for Ico and Cur the named format stays even when the bytes carry a
  // signature.
  if (const PictureFormat s = sniff(bytes); s != PictureFormat::Unknown && format != PictureFormat::Ico &&
                                            format != PictureFormat::Cur)
    format = s;
  // Formats with no reader in the switch leave this value, so they report WrongFormat.
  DecodeStatus st = DecodeStatus::WrongFormat;
  try {
    switch (format) {
      case PictureFormat::Bmp: st = codecs::decodeBmp(a, r); break;
      case PictureFormat::Ico:
      case PictureFormat::Cur: st = codecs::decodeIco(a, r); break;
      case PictureFormat::Pcx: st = codecs::decodePcx(a, r); break;
      case PictureFormat::Tga: st = codecs::decodeTga(a, r); break;
      case PictureFormat::Pxm:
      case PictureFormat::Ppm:
      case PictureFormat::Pgm:
      case PictureFormat::Pbm: st = codecs::decodePnm(a, r); break;
      case PictureFormat::Png: st = codecs::decodePng(a, r); break;
      case PictureFormat::Jpeg: st = codecs::decodeJpeg(a, r); break;
      case PictureFormat::Gif: st = codecs::decodeGif(a, r); break;
      case PictureFormat::Tiff: st = codecs::decodeTiff(a, r); break;
      case PictureFormat::Wmf: st = codecs::decodeWmf(a, r); break;
      case PictureFormat::Emf:  // no Debian library renders enhanced metafiles
      case PictureFormat::Avi:
      case PictureFormat::Unknown: st = DecodeStatus::WrongFormat; break;
    }
  } catch (const std::bad_alloc&) {
    // Allocation failure inside any reader is reported as TooLarge rather than escaping to the
    // caller.
    st = DecodeStatus::TooLarge;
  } catch (const std::invalid_argument&) {
    st = DecodeStatus::TooLarge;
  }
  // A reader that reports success without producing a frame counts as a wrong format.
  if (st == DecodeStatus::Ok && r.frames.empty()) st = DecodeStatus::WrongFormat;
  r.status = st;
  // On any failure, frames a reader had already added are dropped and the caller's parameters are
  // put back, so a failed decode never returns partial results.
  if (st != DecodeStatus::Ok) {
    r.frames.clear();
    r.params = current;
  }
  return r;
}

// The file's bytes, mapped where possible. Only regular files are read: a
// FIFO or a device named like a picture would wait for a writer or never
// end, so it is refused at once (the non-blocking open never waits either).
class FileBytes {
 public:
  explicit FileBytes(const QString& path) {
    // The descriptor is closed right after loading; a mapping made from it stays valid after close
    // until munmap.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // Anything other than a regular file, or a failed fstat, leaves opened_ false and bytes_
    // empty.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) load(fd, static_cast<size_t>(st.st_size));
    ::close(fd);
  }
  ~FileBytes() {
    // bytes_ covers the whole mapping whenever mapped_ is set, so its size is the length that was
    // mapped.
    if (mapped_) munmap(mapped_, bytes_.size());
  }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  bool opened() const { return opened_; }
  codecs::Bytes bytes() const { return bytes_; }

 private:
  void load(int fd, size_t size) {
    // An empty file is opened with no bytes; mmap is not tried, since a zero-length mapping fails.
    if (size == 0) {
      opened_ = true;
      return;
    }
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      mapped_ = p;
      bytes_ = codecs::Bytes(static_cast<const uint8_t*>(p), size);
      opened_ = true;
      return;
    }
    // When mapping fails the file is read into copy_ instead; a size too large to allocate leaves
    // the file unopened.
    try {
      copy_.resize(size);
    } catch (const std::bad_alloc&) {
      return;
    }
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::read(fd, copy_.data() + done, size - done);
      // A read interrupted by a signal is retried; an error or an early end of file stops the
      // loop.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // If the file shrank while being read, bytes_ holds what was read but opened_ stays false, so
    // callers report CannotOpen.
    copy_.resize(done);
    bytes_ = codecs::Bytes(copy_.data(), copy_.size());
    opened_ = done == size;
  }

  // Set only when the bytes come from mmap; the read fallback leaves it null so the destructor
  // unmaps nothing.
  void* mapped_ = nullptr;
  std::vector<uint8_t> copy_;
  codecs::Bytes bytes_;
  bool opened_ = false;
};

}  // namespace

PictureFormat formatOfPath(const QString& path) {
  // QFileInfo::suffix is the text after the last dot, so "a.b.TIFF" gives "tiff" and Tiff; a name
  // without a dot gives Unknown.
  const QString suffix = QFileInfo(path).suffix().toLower();
  for (const Extension& e : Extensions)
    if (suffix == QLatin1String(e.name)) return e.format;
  return PictureFormat::Unknown;
}

QString openFilterText() { return QString::fromLatin1(OpenFilterText); }

// Builds the same "caption|pattern" shape as the open text, for example "JPEG Bitmap
// (JPG)|*.jpg|CompuServe Bitmap (GIF)|*.gif|...".
QString saveFilterText() {
  QStringList parts;
  for (const SaveFilter& f : SaveFilters)
    parts << QString::fromLatin1(f.caption) << QStringLiteral("*.") + QLatin1String(f.extension);
  return parts.join(QLatin1Char('|'));
}

QString openDialogFilter() { return qtFilters(openFilterText()).join(QStringLiteral(";;")); }

std::span<const SaveFilter> saveFilters() { return SaveFilters; }

QString saveDialogFilter() { return qtFilters(saveFilterText()).join(QStringLiteral(";;")); }

QString saveFilterName(const SaveFilter& filter) {
  // Produces exactly the string qtFilters makes for this entry, such as "JPEG Bitmap (JPG)
  // (*.jpg)", so a filter chosen in the save dialog can be matched back by saveFilterOfName.
  return QString::fromLatin1(filter.caption) + QStringLiteral(" (*.") + QLatin1String(filter.extension) +
         QLatin1Char(')');
}

// Returns null when the name matches no entry; the two BMP entries differ by caption, so each name
// finds one entry.
const SaveFilter* saveFilterOfName(const QString& name) {
  for (const SaveFilter& f : SaveFilters)
    if (saveFilterName(f) == name) return &f;
  return nullptr;
}

const SaveFilter* saveFilterOfPath(const QString& path) {
  // The format comes from the extension only; a path whose format has no save entry gives null.
  const PictureFormat format = formatOfPath(path);
  for (const SaveFilter& f : SaveFilters)
    if (f.format == format) return &f;
  return nullptr;
}

DecodeResult decodePictureBytes(std::span<const uint8_t> bytes, PictureFormat format,
                                const ColorRecord& background, bool allFrames,
                                const FormatParams& current) {
  return decodeAs(bytes, format, background, allFrames, current);
}

DecodeResult decodePictureFile(const QString& path, const ColorRecord& background, bool allFrames,
                               const FormatParams& current) {
  const PictureFormat format = formatOfPath(path);
  // AVI is read by path through its own reader rather than from the file's bytes; a path that is
  // not a regular file fails before that reader is called.
  if (format == PictureFormat::Avi) {
    DecodeResult r;
    r.params = current;
    if (!QFileInfo(path).isFile()) {
      r.status = DecodeStatus::CannotOpen;
      return r;
    }
    try {
      r.status = codecs::decodeAvi(path, allFrames, r);
    } catch (const std::bad_alloc&) {
      r.status = DecodeStatus::TooLarge;
    } catch (const std::invalid_argument&) {
      r.status = DecodeStatus::TooLarge;
    }
    // Same rules as decodeAs: success without frames is a wrong format, and no frames survive a
    // failure.
    if (r.status == DecodeStatus::Ok && r.frames.empty()) r.status = DecodeStatus::WrongFormat;
    if (r.status != DecodeStatus::Ok) r.frames.clear();
    return r;
  }
  // Every other format is read through FileBytes, and decodeAs then picks the reader from the
  // extension and the signature.
  const FileBytes file(path);
  if (!file.opened()) {
    DecodeResult r;
    r.params = current;
    r.status = DecodeStatus::CannotOpen;
    return r;
  }
  return decodeAs(file.bytes(), format, background, allFrames, current);
}

QString readerError(PictureFormat format) {
  // Only the AVI and WMF readers have an error text; every other format gives an empty string.
  switch (format) {
    case PictureFormat::Avi: return codecs::aviReaderError();
    case PictureFormat::Wmf: return codecs::wmfReaderError();
    default: return {};
  }
}

int countFrames(const QString& path) {
  const PictureFormat format = formatOfPath(path);
  // A missing or non-regular AVI path counts zero frames.
  if (format == PictureFormat::Avi) return QFileInfo(path).isFile() ? codecs::countAviFrames(path) : 0;
  const FileBytes file(path);
  if (!file.opened()) return 0;
  // The signature wins over the extension here too, so GIF or TIFF bytes are counted by walking
  // their blocks or pages without decoding pixels.
  PictureFormat actual = sniff(file.bytes());
  if (actual == PictureFormat::Unknown) actual = format;
  switch (actual) {
    case PictureFormat::Gif: return codecs::countGifFrames(file.bytes());
    case PictureFormat::Tiff: return codecs::countTiffPages(file.bytes());
    default: {
      // Any other format is decoded once for a single frame: a readable picture counts one, an
      // unreadable one zero.
      const DecodeResult r = decodeAs(file.bytes(), format, ColorRecord{}, false, FormatParams{});
      return r.status == DecodeStatus::Ok ? 1 : 0;
    }
  }
}

bool canWrite(PictureFormat format) {
  // A format is writable exactly when a save filter lists it, so Ico, Cur, Wmf, Emf, Avi and
  // Unknown are never written.
  for (const SaveFilter& f : SaveFilters)
    if (f.format == format) return true;
  return false;
}

namespace codecs {

bool encodeTo(const Plane24& picture, const FormatParams& params, PictureFormat format, int bmpVersion,
              ByteSink& out) {
  switch (format) {
    case PictureFormat::Jpeg: return encodeJpeg(picture, params, out);
    case PictureFormat::Gif: return encodeGif(picture, params, out);
    case PictureFormat::Tiff: return encodeTiff(picture, params, out);
    case PictureFormat::Pcx: return encodePcx(picture, params, out);
    case PictureFormat::Png: return encodePngFile(picture, params, out);
    case PictureFormat::Bmp:
      // A negative bmpVersion, as in every save filter except the OS/2 one, falls back to the
      // parameters' BMP_Version.
      return encodeBmp(picture, params, bmpVersion < 0 ? params.BMP_Version : bmpVersion, out);
    case PictureFormat::Tga: return encodeTga(picture, out);
    case PictureFormat::Pxm:
    // The character passed selects the PNM kind: Pxm and Ppm share '3', Pgm uses '2', Pbm '1'.
    case PictureFormat::Ppm: return encodePnm(picture, '3', out);
    case PictureFormat::Pgm: return encodePnm(picture, '2', out);
    case PictureFormat::Pbm: return encodePnm(picture, '1', out);
    default: return false;
  }
}

}  // namespace codecs

bool encodePictureBytes(const Plane24& picture, const FormatParams& params, PictureFormat format,
                        std::vector<uint8_t>& out, int bmpVersion) {
  // out is emptied first and again on any failure, so the caller never receives a partial
  // encoding.
  out.clear();
  if (picture.empty()) return false;
  bool ok = false;
  try {
    MemorySink sink(out);
    // Both the encoder's result and the sink's own state must be good, so a write failure the
    // encoder missed still fails.
    ok = codecs::encodeTo(picture, params, format, bmpVersion, sink) && sink.ok();
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) out.clear();
  return ok;
}

EncodeStatus encodePictureFile(const QString& path, const Plane24& picture, const FormatParams& params,
                               PictureFormat format, int bmpVersion, QString* reason) {
  // Unknown means the format is taken from the path's extension.
  if (format == PictureFormat::Unknown) format = formatOfPath(path);
  // Unwritable formats and empty pictures are refused before the file is touched.
  if (!canWrite(format) || picture.empty()) return EncodeStatus::Unsupported;
  const WriteStatus written = replaceFileWith(path, [&](ByteSink& sink) {
    try {
      // Allocation failure is turned into a false result inside the callback, so it reaches
      // replaceFileWith as a failed write instead of an exception.
      return codecs::encodeTo(picture, params, format, bmpVersion, sink);
    } catch (const std::bad_alloc&) {
      return false;
    }
  });
  if (written) return EncodeStatus::Ok;
  // reason is written only on failure and only when the caller passed a pointer.
  if (reason) *reason = written.reason;
  return EncodeStatus::CannotWrite;
}

}  // namespace q24
