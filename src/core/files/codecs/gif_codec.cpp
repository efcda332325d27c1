// GIF through giflib: every frame composed on the logical screen with its
// disposal, delay and transparency; written as one frame, quantised with
// libimagequant when the picture has more than 256 colours.

#include <gif_lib.h>

#include <memory>

#include "files/codecs/codec_detail.h"
#include "platform/quantize.h"

namespace q24::codecs {

namespace {

// The read position giflib's callback advances through the input bytes.
struct Source {
  Bytes bytes;
  size_t at = 0;
};

int readBytes(GifFileType* gif, GifByteType* out, int n) {
  auto* s = static_cast<Source*>(gif->UserData);
  // Copies at most n bytes and fewer near the end; a negative n is treated as zero, and returning
  // 0 at the end of the input makes giflib see a short read.
  const size_t k = std::min(static_cast<size_t>(std::max(n, 0)), s->bytes.size() - s->at);
  if (k == 0) return 0;
  std::memcpy(out, s->bytes.data() + s->at, k);
  s->at += k;
  return static_cast<int>(k);
}

int writeBytes(GifFileType* gif, const GifByteType* data, int n) {
  // Returns n when the sink accepted everything and 0 otherwise, which giflib treats as a write
  // error.
  return n >= 0 && static_cast<ByteSink*>(gif->UserData)->write(data, static_cast<size_t>(n)) ? n : 0;
}

struct CloseReader {
  // Closing also frees giflib's structure; its error code is ignored.
  void operator()(GifFileType* g) const {
    int error = 0;
    DGifCloseFile(g, &error);
  }
};

// Interlaced rows come in four passes.
template <typename Row>
void forEachRow(int height, bool interlaced, Row&& row) {
  if (!interlaced) {
    for (int y = 0; y < height; ++y) row(y);
    return;
  }
  // Pass order example for a height of 5: rows 0, then 4, then 2, then 1 and 3. The callback gets
  // the picture row, so lines taken in file order land in place.
  static constexpr int Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = Start[pass]; y < height; y += Step[pass]) row(y);
}

void fillRect(Plane24& p, int left, int top, int width, int height, const ColorRecord& c) {
  // The rectangle is clipped to the picture: left -2 and width 5 on a width of 4 fill columns 0 to
  // 2.
  const int x0 = std::max(left, 0), x1 = std::min(left + width, p.width());
  const int y0 = std::max(top, 0), y1 = std::min(top + height, p.height());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) std::memcpy(p.pictureRow(y) + 3 * x, c.pixel.data(), 3);
}

}  // namespace

DecodeStatus decodeGif(const DecodeArgs& a, DecodeResult& result) {
  Source source{a.bytes, 0};
  int error = 0;
  // DGifOpen reads the header and screen descriptor through readBytes; failure there means the
  // bytes are not GIF.
  std::unique_ptr<GifFileType, CloseReader> gif(DGifOpen(&source, readBytes, &error));
  if (!gif) return DecodeStatus::WrongFormat;
  const int64_t sw = gif->SWidth, sh = gif->SHeight;
  // The screen is not coded: beyond a small one, it may be no larger than
  // what the frames' data can cover.
  if (sw * sh <= MaxPicturePixels && sw * sh > SmallPicturePixels &&
      static_cast<uint64_t>(sw * sh) > lzwMostBytes(a.bytes.size(), 1, 4096))
    return DecodeStatus::WrongFormat;
  Plane24 canvas;
  if (DecodeStatus st = newPicture(sw, sh, canvas); st != DecodeStatus::Ok) return st;
  // The canvas stores blue, green, red, and areas that no image covers keep this background.
  fillColor(canvas, a.background.blue(), a.background.green(), a.background.red());
  // "GIF89a" has '9' at index 4 and "GIF87a" has '7', so this byte gives the version reported back
  // in GIF_Version.
  const bool version89 = a.bytes.size() >= 6 && a.bytes[4] == '9';
  // Holds the most recent control extension; it is reset after each image, so it applies only to
  // the image that follows it.
  GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  bool anyTransparent = false, firstInterlaced = false;
  int images = 0;
  std::vector<GifPixelType> line;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return DecodeStatus::WrongFormat;
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return DecodeStatus::WrongFormat;
      // ext[0] is the block length, and a control block needs at least four bytes.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        DGifExtensionToGCB(ext[0], ext + 1, &gcb);
        if (gcb.TransparentColor != NO_TRANSPARENT_COLOR) anyTransparent = true;
      }
      // The remaining sub-blocks are drained until giflib returns a null block.
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return DecodeStatus::WrongFormat;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return DecodeStatus::WrongFormat;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return DecodeStatus::WrongFormat;
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0) return DecodeStatus::WrongFormat;
    if (static_cast<int64_t>(d.Width) * d.Height > MaxPicturePixels) return DecodeStatus::TooLarge;
    // An image's own colour map is preferred over the global one; with neither, the image cannot
    // be coloured.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || !map->Colors) return DecodeStatus::WrongFormat;
    if (images == 0) firstInterlaced = d.Interlace;
    if (!anotherFrameFits(result, sw * sh, a.bytes.size())) return DecodeStatus::WrongFormat;
    Plane24 previous;
    // The canvas is saved for restoring only when all frames are read, since a single-frame read
    // stops after the first image.
    if (gcb.DisposalMode == DISPOSE_PREVIOUS && a.allFrames)
      if (DecodeStatus st = copyPicture(canvas, previous); st != DecodeStatus::Ok) return st;
    line.resize(static_cast<size_t>(d.Width));
    bool ok = true;
    // After a failure, the remaining rows are skipped without reading. Transparent pixels and
    // pixels beyond the screen keep what the canvas already had.
    forEachRow(d.Height, d.Interlace, [&](int row) {
      if (!ok) return;
      if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) {
        ok = false;
        return;
      }
      const int y = d.Top + row;
      for (int i = 0; i < d.Width; ++i) {
        const int index = line[i];
        // An index beyond the colour map fails the whole decode.
        if (index >= map->ColorCount) {
          ok = false;
          return;
        }
        const int x = d.Left + i;
        if (index == gcb.TransparentColor || y >= sh || x >= sw) continue;
        uint8_t* o = canvas.pictureRow(y) + 3 * x;
        o[0] = map->Colors[index].Blue;
        o[1] = map->Colors[index].Green;
        o[2] = map->Colors[index].Red;
      }
    });
    if (!ok) return DecodeStatus::WrongFormat;
    ++images;
    // The delay is in hundredths of a second, so 5 gives 50; a zero delay becomes 100.
    const int delay = gcb.DelayTime > 0 ? gcb.DelayTime * 10 : 100;
    // For a single frame, the canvas itself moves into the result and the rest of the file is not
    // read.
    if (!a.allFrames) {
      if (DecodeStatus st = addFrame(result, std::move(canvas), delay); st != DecodeStatus::Ok) return st;
      break;
    }
    // A copy is added so the canvas stays available for composing the next image.
    Plane24 frame;
    if (DecodeStatus st = copyPicture(canvas, frame); st != DecodeStatus::Ok) return st;
    if (DecodeStatus st = addFrame(result, std::move(frame), delay); st != DecodeStatus::Ok) return st;
    // Disposal happens after the frame is added: background clears the image's rectangle, previous
    // restores the canvas saved before the image.
    if (gcb.DisposalMode == DISPOSE_BACKGROUND)
      fillRect(canvas, d.Left, d.Top, d.Width, d.Height, a.background);
    else if (gcb.DisposalMode == DISPOSE_PREVIOUS && !previous.empty())
      canvas = std::move(previous);
    gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  }
  // A file with extensions but no image is not a picture.
  if (images == 0) return DecodeStatus::WrongFormat;
  result.params.GIF_Version = version89 ? QStringLiteral("GIF89a") : QStringLiteral("GIF87a");
  result.params.GIF_Interlaced = firstInterlaced;
  result.params.GIF_Transparent = anyTransparent;
  return DecodeStatus::Ok;
}

// Counts images by walking the block structure without decompressing anything; any malformed or
// truncated input counts zero.
int countGifFrames(Bytes bytes) {
  ByteReader r(bytes);
  const Bytes magic = r.take(6);
  if (magic.empty() || magic[0] != 'G' || magic[1] != 'I' || magic[2] != 'F') return 0;
  r.skip(4);
  const int flags = r.u8();
  r.skip(2);
  // A global colour table is three bytes times two to the power of the low three flag bits plus
  // one: flag bits 2 skip 3 << 3 = 24 bytes, eight colours.
  if (flags & 0x80) r.skip(3u << ((flags & 7) + 1));
  // Skips length-prefixed sub-blocks up to the zero-length terminator, stopping early if the
  // reader runs out.
  auto skipBlocks = [&r] {
    for (int n = r.u8(); n > 0 && r.ok(); n = r.u8()) r.skip(n);
  };
  int count = 0;
  while (r.ok()) {
    switch (r.u8()) {
      case 0x2c: {
        r.skip(8);
        const int local = r.u8();
        if (local & 0x80) r.skip(3u << ((local & 7) + 1));
        r.skip(1);
        skipBlocks();
        // An image counts only if its data blocks were read whole.
        if (r.ok()) ++count;
        break;
      }
      case 0x21:
        r.skip(1);
        skipBlocks();
        break;
      case 0x3b: return count;
      default: return 0;
    }
  }
  // Input that ends without the trailer byte counts zero.
  return 0;
}

// --- writing -----------------------------------------------------------------------------

namespace {

// At most 256 colours for the picture: its own when it has so few, else
// libimagequant's palette with dithering.
bool quantise(const Plane24& p, Palette& palette, std::vector<uint8_t>& indexes) {
  if (exactPalette(p, 256, palette, indexes)) return true;
  return quantizePicture(p, 256, 1.0f, palette.bgr, indexes);
}

}  // namespace

bool encodeGif(const Plane24& p, const FormatParams& f, ByteSink& out) {
  const int w = p.width(), h = p.height();
  // GIF stores the width and height in 16 bits.
  if (w > 0xffff || h > 0xffff) return false;
  Palette palette;
  std::vector<uint8_t> indexes;
  if (!quantise(p, palette, indexes)) return false;
  // The colour table must hold a power of two entries, at least two: a palette of 5 colours gives
  // size 8 and 3 bits. The unused entries stay black.
  int size = 2, bits = 1;
  while (size < palette.size()) {
    size *= 2;
    ++bits;
  }
  std::vector<GifColorType> colors(static_cast<size_t>(size), GifColorType{0, 0, 0});
  for (int i = 0; i < palette.size(); ++i)
    colors[i] = GifColorType{palette.bgr[3 * i + 2], palette.bgr[3 * i + 1], palette.bgr[3 * i]};
  // Any version text other than "GIF87a" writes 89a.
  const bool version89 = f.GIF_Version != QLatin1String("GIF87a");
  // Transparency needs the 89a control block; the colour of the bottom-left
  // pixel is the transparent one.
  const int transparent = version89 && f.GIF_Transparent ? indexes[static_cast<size_t>(h - 1) * w] : -1;

  int error = 0;
  GifFileType* gif = EGifOpen(&out, writeBytes, &error);
  if (!gif) return false;
  ColorMapObject* map = GifMakeMapObject(size, colors.data());
  // Each step runs only if the earlier ones succeeded, but the map is still freed and the file
  // still closed on failure.
  bool ok = map != nullptr;
  EGifSetGifVersion(gif, version89);
  ok = ok && EGifPutScreenDesc(gif, w, h, bits, 0, map) != GIF_ERROR;
  if (ok && transparent >= 0) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR;
  }
  // The single image covers the whole screen and uses the global map.
  ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, f.GIF_Interlaced, nullptr) != GIF_ERROR;
  forEachRow(h, f.GIF_Interlaced, [&](int y) {
    if (ok) ok = EGifPutLine(gif, indexes.data() + static_cast<size_t>(y) * w, w) != GIF_ERROR;
  });
  if (map) GifFreeMapObject(map);
  // Closing writes the trailer through writeBytes, so a failure there also fails the encoding.
  if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
  return ok && out.ok();
}

}  // namespace q24::codecs
