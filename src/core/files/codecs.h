#pragma once
// Picture files: every format of the open and save filters, chosen by the
// file name's extension, read into 24-bit planes and written from them with
// the per-format options.

#include <QString>

#include <span>
#include <vector>

#include "base/color_record.h"
#include "base/plane.h"
#include "files/format_params.h"

namespace q24 {

enum class PictureFormat {
  Unknown,
  Tiff,
  Gif,
  Jpeg,
  Pcx,
  Bmp,  // also .dib and .rle
  Ico,
  Cur,
  Png,
  Wmf,
  Emf,
  Tga,  // .tga .targa .vda .icb .vst .pix
  Pxm,  // .pxm: portable any-map, written as PPM
  Ppm,
  Pgm,
  Pbm,
  Avi,
};

// By the extension, as the open dialog's filter lists them.
PictureFormat formatOfPath(const QString& path);

// The dialogs' filters in Qt's form ("Caption (*.a *.b)", joined by ";;"),
// from the exact filter texts; the save filters in order, each with the
// format it writes (the "OS/2 Bitmap (BMP)" entry writes BMP version 3).
QString openFilterText();  // "Caption|*.a;*.b|...", as the design gives it
QString saveFilterText();
QString openDialogFilter();
struct SaveFilter {
  const char* caption;
  const char* extension;  // without the dot
  PictureFormat format;
  int bmpVersion;  // -1: as the options say
};
std::span<const SaveFilter> saveFilters();
QString saveDialogFilter();
// One save filter as a Qt name filter, and back.
QString saveFilterName(const SaveFilter& filter);
const SaveFilter* saveFilterOfName(const QString& name);
// The first save filter of the path's extension; null when it has none.
const SaveFilter* saveFilterOfPath(const QString& path);

// Largest picture a reader accepts, in pixels; larger headers are refused
// before anything is allocated.
inline constexpr int64_t MaxPicturePixels = int64_t{1} << 28;
// Largest sum of pixels over the frames of one file.
inline constexpr int64_t MaxSequencePixels = int64_t{1} << 29;

struct DecodedFrame {
  Plane24 picture;
  int delayMs = 100;
};

enum class DecodeStatus {
  Ok,
  CannotOpen,   // missing or unreadable file
  WrongFormat,  // not a picture this reader takes, or a broken one
  TooLarge,     // more than MaxPicturePixels (or MaxSequencePixels), refused before allocating
  ReaderMissing,  // the format's reader lives in a module that could not be loaded
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::WrongFormat;
  std::vector<DecodedFrame> frames;
  // `current` with the options the file tells overwritten (its BMP version
  // and compression, GIF version, interlacing and transparency, JPEG colour
  // space and progressive mode, PCX version and compression, TIFF
  // compression, PNG interlacing).
  FormatParams params;
};

// Reads the first frame, or every frame (GIF frames, TIFF pages, AVI
// frames). Pictures with fewer bits become 24-bit; transparent pixels are
// composited over `background`.
DecodeResult decodePictureFile(const QString& path, const ColorRecord& background, bool allFrames,
                               const FormatParams& current = {});
// The same from bytes already in memory, by format (Avi is read from files only).
DecodeResult decodePictureBytes(std::span<const uint8_t> bytes, PictureFormat format,
                                const ColorRecord& background, bool allFrames,
                                const FormatParams& current = {});

// Why files of the format cannot be read in this process (the module of
// its reader is missing, ReaderMissing); empty when they can.
QString readerError(PictureFormat format);

// The number of frames or pages, reading headers only; 0 when unreadable.
int countFrames(const QString& path);

enum class EncodeStatus {
  Ok,
  CannotWrite,  // the file could not be written completely; an existing one is unchanged
  Unsupported,  // no writer for the format, or an empty picture
};

// Writes the picture in the format of the extension (or `format` when not
// Unknown) with the options, streamed through replaceFileWith (files/safe_write.h): a
// failing save leaves an existing file untouched and puts the system's
// reason in `reason`.
EncodeStatus encodePictureFile(const QString& path, const Plane24& picture, const FormatParams& params,
                               PictureFormat format = PictureFormat::Unknown, int bmpVersion = -1,
                               QString* reason = nullptr);
// The bytes a file of that format would hold; false when the format has no
// writer. `bmpVersion` -1 takes the options' version.
bool encodePictureBytes(const Plane24& picture, const FormatParams& params, PictureFormat format,
                        std::vector<uint8_t>& out, int bmpVersion = -1);

// Whether the format has a writer.
bool canWrite(PictureFormat format);

}  // namespace q24
