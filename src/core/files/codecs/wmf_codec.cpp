// Windows metafiles rendered by libwmf's bitmap device, after our own check
// of the record structure so the library only sees well-formed records.

#include "files/codecs/codec_detail.h"

#include "platform/modules/module_loader.h"
// After Qt: libwmf's headers define macros such as U8 and U16.
#include "platform/modules/wmf_api.h"
extern "C" {
// The layout of the picture the bitmap device leaves to its caller.
#include <libwmf/gd/gd.h>
}

#include <cstdlib>

namespace q24::codecs {

namespace {

constexpr uint32_t PlaceableKey = 0x9ac6cdd7;
constexpr double Dpi = 96;

// The header and every record lie inside the file, ending with the EOF record.
bool wellFormed(Bytes bytes) {
  ByteReader r(bytes);
  if (r.u32le() == PlaceableKey)
    r.seek(22);
  else
    r.seek(0);
  const int type = r.u16le(), headerWords = r.u16le(), version = r.u16le();
  r.skip(12);
  if (!r.ok() || (type != 1 && type != 2) || headerWords != 9 || (version != 0x100 && version != 0x300))
    return false;
  while (r.ok()) {
    const uint32_t words = r.u32le();
    const int function = r.u16le();
    if (!r.ok() || words < 3 || (words - 3) > r.left() / 2) return false;
    if (function == 0) return true;
    r.skip(static_cast<size_t>(words - 3) * 2);
  }
  return false;
}

// libwmf hands the rendered picture over but does not export the function
// that frees it: its blocks are freed as that function does.
void freePicture(void* picture) {
  auto* im = static_cast<gdImagePtr>(picture);
  if (!im) return;
  if (im->pixels) {
    for (int y = 0; y < im->sy; ++y) std::free(im->pixels[y]);
    std::free(im->pixels);
  }
  if (im->tpixels) {
    if (im->_tpixels) {
      std::free(im->_tpixels);
    } else {
      for (int y = 0; y < im->sy; ++y) std::free(im->tpixels[y]);
    }
    std::free(im->tpixels);
  }
  std::free(im->polyInts);
  std::free(im->style);
  if (im->clip) {
    std::free(im->clip->list);
    std::free(im->clip);
  }
  std::free(im);
}

// libwmf's functions from the metafile module; null when it is missing.
const WmfApi* library() { return static_cast<const WmfApi*>(loadModule(WmfModuleFile, WmfModuleVersion).api); }

struct Api {
  explicit Api(const WmfApi& functions) : wmf(functions) {}
  const WmfApi& wmf;
  wmfAPI* api = nullptr;
  bool opened = false;
  ~Api() {
    if (!api) return;
    if (opened) wmf.mem_close(api);
    wmf_gd_t* device = WMF_GD_GetData(api);
    if (device) {
      freePicture(device->gd_image);
      device->gd_image = nullptr;
    }
    wmf.api_destroy(api);
  }
};

}  // namespace

DecodeStatus decodeWmf(const DecodeArgs& a, DecodeResult& result) {
  if (!wellFormed(a.bytes)) return DecodeStatus::WrongFormat;
  const WmfApi* functions = library();
  if (!functions) return DecodeStatus::ReaderMissing;
  const WmfApi& wmf = *functions;
  Api w(wmf);
  wmfAPI_Options options{};
  options.function = wmf.gd_function;
  const unsigned long flags =
      WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (wmf.api_create(&w.api, flags, &options) != wmf_E_None) return DecodeStatus::WrongFormat;
  wmf_gd_t* device = WMF_GD_GetData(w.api);
  device->type = wmf_gd_image;
  // libwmf reads the bytes only.
  if (wmf.mem_open(w.api, const_cast<unsigned char*>(a.bytes.data()), static_cast<long>(a.bytes.size())) !=
      wmf_E_None)
    return DecodeStatus::WrongFormat;
  w.opened = true;
  wmfD_Rect box{};
  if (wmf.scan(w.api, 0, &box) != wmf_E_None) return DecodeStatus::WrongFormat;
  unsigned int width = 0, height = 0;
  if (wmf.display_size(w.api, &width, &height, Dpi, Dpi) != wmf_E_None) return DecodeStatus::WrongFormat;
  if (width == 0 || height == 0) return DecodeStatus::WrongFormat;
  if (static_cast<int64_t>(width) * height > MaxPicturePixels) return DecodeStatus::TooLarge;
  Plane24 picture;
  if (DecodeStatus st = newPicture(width, height, picture); st != DecodeStatus::Ok) return st;
  device->width = width;
  device->height = height;
  device->bbox = box;
  if (wmf.play(w.api, 0, &box) != wmf_E_None || !device->gd_image) return DecodeStatus::WrongFormat;
  const int* pixels = wmf.gd_image_pixels(device->gd_image);
  if (!pixels) return DecodeStatus::WrongFormat;
  // gd's true colour: 7-bit alpha (0 opaque), red, green, blue.
  for (unsigned int y = 0; y < height; ++y) {
    const int* in = pixels + static_cast<size_t>(y) * width;
    uint8_t* o = picture.pictureRow(static_cast<int>(y));
    for (unsigned int x = 0; x < width; ++x, o += 3) {
      const uint32_t v = static_cast<uint32_t>(in[x]);
      const int alpha = 255 - static_cast<int>((v >> 24 & 0x7f) * 255 / 127);
      const int rgb[3] = {static_cast<int>(v & 0xff), static_cast<int>(v >> 8 & 0xff),
                          static_cast<int>(v >> 16 & 0xff)};
      for (int c = 0; c < 3; ++c) o[c] = blend(rgb[c], alpha, a.background.channel(c));
    }
  }
  return addFrame(result, std::move(picture), 0);
}

QString wmfReaderError() {
  return loadModule(WmfModuleFile, WmfModuleVersion).error;
}

}  // namespace q24::codecs
