// One decoder under libFuzzer: any bytes either decode to a picture within
// the size limit or are refused; nothing reads or writes out of bounds.

#include <cstdlib>

#include "files/codecs/codec_detail.h"

using namespace q24;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const codecs::DecodeArgs args{codecs::Bytes(data, size), ColorRecord::fromRgb(10, 20, 30), true};
  DecodeResult result;
  // The build names the reader: decodeBmp, decodePng and so on.
  const DecodeStatus st = codecs::Q24_FUZZ_DECODER(args, result);
  if (st == DecodeStatus::Ok) {
    // A decoded picture is whole: touching every row must be in bounds.
    if (result.frames.empty()) std::abort();
    unsigned sum = 0;
    for (const DecodedFrame& f : result.frames) {
      const Plane24& p = f.picture;
      if (p.empty() || int64_t{p.width()} * p.height() > MaxPicturePixels) std::abort();
      for (int y = 0; y < p.height(); ++y) sum += p.pictureRow(y)[3 * (p.width() - 1) + 2];
    }
    volatile unsigned sink = sum;
    (void)sink;
  }
  return 0;
}
