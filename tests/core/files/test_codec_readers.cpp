// Every reader variant from fixtures built byte by byte (or with the format's
// own library for the multi-frame ones), the size limit, and truncated or
// corrupted files, which must never crash.

#include <QTemporaryDir>

#include <png.h>

#include <csetjmp>
#include <functional>
#include <limits>
#include <map>

#include "files/scanner.h"
#include "fixture_builders.h"
#include "platform/modules/module_loader.h"

namespace q24 {
namespace {

using testing::ByteVector;
using testing::Bytes;
using testing::decode;
using testing::rgbAt;
using RGB = std::array<int, 3>;

// Checks the picture readers by building small files byte by byte, or through libpng, libtiff or
// the project's own encoders, and decoding them. Each result is compared with the rows it should
// give, through expectPicture, or with the generated source picture. The third argument of decode
// chooses between every frame (true) and the first frame only (false). Background is passed
// wherever alpha is composited, so a fully transparent pixel comes out as 1, 2, 3 and half-covered
// ones are checked with the same `over` rounding formula. The limit and damage tests reuse the
// builders and damagedFixtures, and accept only Ok, WrongFormat or TooLarge.
const ColorRecord Background = ColorRecord::fromRgb(1, 2, 3);

// Rows of the picture as R, G, B triples, top row first.
void expectPicture(const DecodeResult& r, const std::vector<std::vector<RGB>>& rows) {
  // These ASSERTs end only this helper, not the calling test, so a failed decode shows one failure
  // and skips the pixel loop instead of reading frames that are not there.
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  ASSERT_FALSE(r.frames.empty());
  const Plane24& p = r.frames[0].picture;
  // Callers pass at least one row, because the width is taken from rows[0].
  ASSERT_EQ(p.height(), static_cast<int>(rows.size()));
  ASSERT_EQ(p.width(), static_cast<int>(rows[0].size()));
  // Both loops run over the decoded size, which the two ASSERTs above have already matched to
  // `rows`, so rows[y][x] stays in range.
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) EXPECT_EQ(rgbAt(p, x, y), rows[y][x]) << "at " << x << "," << y;
}

// --- BMP ------------------------------------------------------------------------------------

// A Windows bitmap: file header, a 40-byte (or `headerSize`) info header,
// palette entries of four bytes (three for the 12-byte header) and pixels.
ByteVector bmp(int headerSize, int w, int h, int bits, int compression, const std::vector<RGB>& palette,
               const ByteVector& pixels, const std::vector<uint32_t>& masks = {}, int colorsUsed = 0) {
  Bytes b;
  // The 12-byte header stores palette entries as three bytes, B G R. Every larger header adds a
  // reserved fourth byte.
  const int entry = headerSize == 12 ? 3 : 4;
  // With the 40-byte header, bit-field masks are written after the header and before the palette,
  // so they move the pixel offset. Larger headers hold them inside their own size.
  const int extraMasks = headerSize == 40 ? static_cast<int>(masks.size()) * 4 : 0;
  // For example, a 40-byte header with a two-colour palette gives 14 + 40 + 0 + 2 * 4 = 62 as the
  // pixel offset.
  const uint32_t offset = 14 + headerSize + extraMasks + static_cast<int>(palette.size()) * entry;
  // File size, then the two reserved 16-bit fields written together as one zero u32, then the
  // pixel offset.
  b.text("BM").u32(offset + static_cast<uint32_t>(pixels.size())).u32(0).u32(offset);
  b.u32(headerSize);
  if (headerSize == 12) {
    // The 12-byte header has 16-bit width and height, one plane, and no compression field.
    b.u16(w).u16(h).u16(1).u16(bits);
  } else {
    // The height is cast to unsigned, so a negative height such as -2 is stored in two's
    // complement and marks a top-down bitmap.
    b.u32(static_cast<uint32_t>(w)).u32(static_cast<uint32_t>(h)).u16(1).u16(bits).u32(compression);
    // Image size, the two resolution fields, colours used and important colours. A colorsUsed of 0
    // leaves the palette length to the depth.
    b.u32(static_cast<uint32_t>(pixels.size())).u32(2835).u32(2835).u32(colorsUsed).u32(0);
    // For a version 4 or 5 header, the masks fill bytes 40 onward and the rest is zeroed. With 124
    // bytes and three masks, 40 + 12 = 52 bytes are written and 72 zero bytes follow. The masks
    // must fit within headerSize.
    if (headerSize > 40) {
      size_t written = 40;
      for (uint32_t m : masks) {
        b.u32(m);
        written += 4;
      }
      b.zeros(headerSize - written);
    } else {
      for (uint32_t m : masks) b.u32(m);
    }
  }
  for (const RGB& c : palette) {
    // Palette colours are stored blue first.
    b.u8(c[2]).u8(c[1]).u8(c[0]);
    if (entry == 4) b.u8(0);
  }
  // Pixels are copied as given, so callers write each row already padded to four bytes and list
  // the rows in file order.
  b.v.insert(b.v.end(), pixels.begin(), pixels.end());
  return b.v;
}

// Four distinct colours used as palette entries throughout the tests.
const RGB A{10, 20, 30}, B{200, 100, 50}, C{7, 77, 177}, D{250, 5, 60};

// In the 1-bit case each row is padded to four bytes. The first file row 0xa0 = 1010 gives indexes
// 1 0 1, which is B A B, and it lands at the bottom. The second row 0x60 = 0110 gives A B B at the
// top. In the 4-bit case 0x12 0x30 gives indexes 1 2 3, which is B C D.
TEST(BmpReader, EveryDepthAndHeader) {
  // 1 bit, bottom-up: the last file row is the top picture row.
  expectPicture(decode(bmp(40, 3, 2, 1, 0, {A, B}, {0xa0, 0, 0, 0, 0x60, 0, 0, 0}), PictureFormat::Bmp),
                {{A, B, B}, {B, A, B}});
  // 4 bits.
  expectPicture(decode(bmp(40, 3, 1, 4, 0, {A, B, C, D}, {0x12, 0x30, 0, 0}, {}, 4), PictureFormat::Bmp),
                {{B, C, D}});
  // 8 bits with a full palette.
  std::vector<RGB> full(256, A);
  // Only indexes 5 and 250 differ from A, so the decoder can only pass by reading the full
  // 256-entry palette.
  full[5] = C;
  full[250] = D;
  expectPicture(decode(bmp(40, 2, 1, 8, 0, full, {5, 250, 0, 0}), PictureFormat::Bmp), {{C, D}});
  // 16 bits 5-5-5, then 5-6-5 bit fields.
  expectPicture(decode(bmp(40, 2, 1, 16, 0, {}, {0x00, 0x7c, 0xe0, 0x03}), PictureFormat::Bmp),
                {{RGB{255, 0, 0}, RGB{0, 255, 0}}});
  // Without compression, 16 bits mean 5-5-5: 0x7c00 is all red bits and 0x03e0 is all green bits.
  // With bit fields 5-6-5, 0xf800 is full red. 0x0010 is blue 16 of 31, scaled with rounding as
  // (16 * 255 + 15) / 31 = 132.
  expectPicture(decode(bmp(40, 2, 1, 16, 3, {}, {0x00, 0xf8, 0x10, 0x00}, {0xf800, 0x07e0, 0x001f}),
                       PictureFormat::Bmp),
                {{RGB{255, 0, 0}, RGB{0, 0, (16 * 255 + 15) / 31}}});
  // 24 bits top-down.
  expectPicture(decode(bmp(40, 1, -2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}), PictureFormat::Bmp),
                {{RGB{3, 2, 1}}, {RGB{6, 5, 4}}});
  // 32 bits with a version 5 header, and with masks in a version 4 header.
  expectPicture(decode(bmp(124, 1, 1, 32, 0, {}, {10, 20, 30, 0}), PictureFormat::Bmp), {{RGB{30, 20, 10}}});
  expectPicture(decode(bmp(108, 1, 1, 32, 3, {}, {1, 2, 3, 0}, {0xff, 0xff00, 0xff0000}), PictureFormat::Bmp),
                {{RGB{1, 2, 3}}});
  // OS/2 1.x (12 bytes, three-byte palette) and OS/2 2.x (64 bytes).
  const DecodeResult os2 = decode(bmp(12, 2, 1, 1, 0, {A, B}, {0x80, 0, 0, 0}), PictureFormat::Bmp);
  // Byte 0x80 gives indexes 1 then 0, that is B A, taken from three-byte palette entries.
  expectPicture(os2, {{B, A}});
  EXPECT_EQ(os2.params.BMP_Version, 0);
  const DecodeResult os22 = decode(bmp(64, 1, 1, 24, 0, {}, {9, 8, 7, 0}), PictureFormat::Bmp);
  expectPicture(os22, {{RGB{7, 8, 9}}});
  EXPECT_EQ(os22.params.BMP_Version, 3);
  // A packed DIB without the file header.
  ByteVector dib = bmp(40, 1, 1, 24, 0, {}, {9, 8, 7, 0});
  // Removing the 14-byte file header also removes the pixel-offset field. The reader must then
  // find the pixels from the info header size and the palette alone.
  dib.erase(dib.begin(), dib.begin() + 14);
  expectPicture(decode(dib, PictureFormat::Bmp), {{RGB{7, 8, 9}}});
}

// Each bottom-up row is decoded from two-byte codes: a nonzero count repeats the next index, 0 0
// ends the line, 0 1 ends the bitmap, 0 2 moves by the next two bytes, and 0 n copies n literal
// indexes padded to an even byte count.
TEST(BmpReader, RunLengthBitmaps) {
  // RLE8, 4 x 3: a run, an absolute stretch with its pad, a delta.
  const ByteVector rle8 = {4, 1, 0, 0,                    // bottom row: four of index 1
                           0, 3, 2, 3, 2, 0, 1, 1, 0, 0,  // middle: 2 3 2, then one 1
                           0, 2, 2, 0, 2, 3, 0, 1};       // top: skip two, two of 3, end
  // Bottom row: four of index 1 (B). Middle row: literal 2 3 2 with one pad byte, then one 1, so C
  // D C B. Top row: a delta of two then two of index 3. The skipped pixels come out as A, the
  // first palette entry.
  const DecodeResult r = decode(bmp(40, 4, 3, 8, 1, {A, B, C, D}, rle8, {}, 4), PictureFormat::Bmp);
  expectPicture(r, {{A, A, D, D}, {C, D, C, B}, {B, B, B, B}});
  // The compression code read from the header is kept in params.
  EXPECT_EQ(r.params.BMP_Compression, 1);
  // RLE4, 5 x 2: alternating nibbles in runs and in an absolute stretch.
  std::vector<RGB> sixteen(16, A);
  // Each of the 16 entries is distinct, so a wrong nibble shows as a wrong colour.
  for (int i = 0; i < 16; ++i) sixteen[i] = RGB{i * 10, 255 - i, i};
  // 5, 0x12 is a run of five that alternates the two nibbles, giving 1 2 1 2 1. 0, 3 is a literal
  // of three nibbles in two bytes (0x34 0x50 → 3 4 5), and two bytes need no pad. 2, 0x66 is two
  // of 6. 0, 1 ends the bitmap.
  const ByteVector rle4 = {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x66, 0, 1};
  const auto s = [&](int i) { return sixteen[i]; };
  // colorsUsed is left at 0 here, so all 16 palette entries count for 4 bits.
  expectPicture(decode(bmp(40, 5, 2, 4, 2, sixteen, rle4), PictureFormat::Bmp),
                {{s(3), s(4), s(5), s(6), s(6)}, {s(1), s(2), s(1), s(2), s(1)}});
  // Runs and stretches past the row are cut at the width, as writers that
  // fill the padded row expect; the next code starts the next row.
  expectPicture(decode(bmp(40, 3, 2, 8, 1, {A, B, C}, {5, 1, 0, 0, 0, 5, 2, 2, 0, 0, 0, 0, 0, 1}, {}, 3),
                       PictureFormat::Bmp),
                {{C, C, A}, {B, B, B}});
  // Deltas past the picture, runs past the last row, a missing end, an index
  // beyond the palette: refused.
  for (const ByteVector& broken :
       {ByteVector{0, 2, 0, 9, 1, 1, 0, 1}, ByteVector{0, 0, 0, 0, 0, 0, 1, 1, 0, 1}, ByteVector{4, 1, 0, 0},
        ByteVector{2, 7, 0, 1}})
    EXPECT_EQ(decode(bmp(40, 4, 3, 8, 1, {A, B}, broken, {}, 2), PictureFormat::Bmp).status,
              DecodeStatus::WrongFormat);
}

// The fixture's rows hold more pixels than the width, and decoding must drop the extra pixel of
// each row instead of refusing the file.
TEST(BmpReader, RunLengthFromImageMagickWithPaddedRows) {
  // `convert src.ppm -type palette -compress RLE` of testing::fewColours(67, 9, 12):
  // a version 5 header and RLE8 rows of 68 pixels for a width of 67.
  const ByteVector file = testing::readAll(QStringLiteral(Q24_FIXTURES "/files/rle8_padded_rows.bmp"));
  // An empty vector means the fixture file could not be read. The ASSERT stops before a misleading
  // decode failure.
  ASSERT_FALSE(file.empty());
  const DecodeResult r = decode(file, PictureFormat::Bmp);
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  // The expected picture comes from the same generator and arguments that produced the fixture's
  // source.
  EXPECT_TRUE(testing::samePixels(r.frames[0].picture, testing::fewColours(67, 9, 12)));
}

TEST(BmpReader, AlphaOverTheBackground) {
  // Composites channel c at alpha a over background channel bg, rounding to nearest. For example,
  // over(200, 128, 1) = (25600 + 127 + 127) / 255 = 101.
  const auto over = [](int c, int a, int bg) { return (c * a + bg * (255 - a) + 127) / 255; };
  // With alpha 128 over Background this gives 101, 51 and 27.
  const RGB half{over(200, 128, 1), over(100, 128, 2), over(50, 128, 3)};
  const RGB opaque{200, 100, 50};
  // Masks for B G R A byte order in a little-endian 32-bit pixel.
  const uint32_t r8 = 0xff0000, g8 = 0xff00, b8 = 0xff, a8 = 0xff000000;
  // One 32-bit case: header size, compression code, masks, the single pixel's four bytes (blue
  // first) and the colour expected after compositing.
  struct Case {
    const char* name;
    int headerSize, compression;
    std::vector<uint32_t> masks;
    ByteVector pixels;
    RGB want;
  };
  // Alpha is applied when an alpha mask is present, whether in a v5 header, a v4 header without
  // bit fields, or compression 6 with a 40-byte header. An alpha channel that is zero everywhere
  // counts as absent, so the pixel stays opaque.
  const Case cases[] = {
      {"v5 bit fields", 124, 3, {r8, g8, b8, a8}, {50, 100, 200, 128}, half},
      {"v4 without bit fields: its alpha mask still counts", 108, 0, {0, 0, 0, a8}, {50, 100, 200, 128}, half},
      {"40-byte header with alpha bit fields", 40, 6, {r8, g8, b8, a8}, {50, 100, 200, 128}, half},
      {"v5 whose alpha is zero everywhere is opaque", 124, 3, {r8, g8, b8, a8}, {50, 100, 200, 0}, opaque},
      {"40-byte header: the fourth byte is unused", 40, 0, {}, {50, 100, 200, 128}, opaque},
      {"v5 with no alpha mask", 124, 3, {r8, g8, b8, 0}, {50, 100, 200, 128}, opaque},
  };
  for (const Case& c : cases) {
    // The case name labels any failing expectation inside the loop.
    SCOPED_TRACE(c.name);
    // First frame only, composited over Background.
    expectPicture(decode(bmp(c.headerSize, 1, 1, 32, c.compression, {}, c.pixels, c.masks), PictureFormat::Bmp,
                         false, Background),
                  {{c.want}});
  }
  // 16 bits, 1-5-5-5 with the top bit as alpha: one pixel shown, one clear.
  expectPicture(decode(bmp(124, 2, 1, 16, 3, {}, {0x00, 0xfc, 0x1f, 0x00}, {0x7c00, 0x03e0, 0x001f, 0x8000}),
                       PictureFormat::Bmp, false, Background),
                {{RGB{255, 0, 0}, RGB{1, 2, 3}}});
}

// Each case is well formed except for one field, and each must give WrongFormat rather than a
// picture or a crash.
TEST(BmpReader, InconsistentHeadersAreRefused) {
  // A palette index beyond the colours used.
  EXPECT_EQ(decode(bmp(40, 1, 1, 8, 0, {A, B}, {7, 0, 0, 0}, {}, 2), PictureFormat::Bmp).status,
            DecodeStatus::WrongFormat);
  // More colours than the depth allows, a depth that does not exist, RLE8 at 24 bits.
  EXPECT_EQ(decode(bmp(40, 1, 1, 1, 0, {A, B, C}, {0, 0, 0, 0}, {}, 3), PictureFormat::Bmp).status,
            DecodeStatus::WrongFormat);
  // 7 bits per pixel is not a BMP depth.
  EXPECT_EQ(decode(bmp(40, 1, 1, 7, 0, {}, {0, 0, 0, 0}), PictureFormat::Bmp).status, DecodeStatus::WrongFormat);
  // Compression 1 (RLE8) is only valid at 8 bits.
  EXPECT_EQ(decode(bmp(40, 1, 1, 24, 1, {}, {0, 0, 0, 0}), PictureFormat::Bmp).status, DecodeStatus::WrongFormat);
  // Pixel offset past the end, zero width, a header size no version has.
  ByteVector b = bmp(40, 1, 1, 24, 0, {}, {0, 0, 0, 0});
  // Byte 10 is the low byte of the pixel-offset field. The file is 14 + 40 + 4 = 58 bytes, so
  // offset 200 points past its end.
  b[10] = 200;
  EXPECT_EQ(decode(b, PictureFormat::Bmp).status, DecodeStatus::WrongFormat);
  // Zero width with no pixel bytes.
  EXPECT_EQ(decode(bmp(40, 0, 1, 24, 0, {}, {}), PictureFormat::Bmp).status, DecodeStatus::WrongFormat);
  b = bmp(40, 1, 1, 24, 0, {}, {0, 0, 0, 0});
  // Byte 14 is the low byte of the info header size, now 41.
  b[14] = 41;
  EXPECT_EQ(decode(b, PictureFormat::Bmp).status, DecodeStatus::WrongFormat);
}

// --- ICO and CUR ------------------------------------------------------------------------------

ByteVector icon(int type, const std::vector<std::pair<std::array<int, 3>, ByteVector>>& entries) {
  // entries: (width, height, bits) and the entry's bytes.
  Bytes b;
  b.u16(0).u16(type).u16(static_cast<int>(entries.size()));
  // Image data starts after the 6-byte header and one 16-byte directory entry per image.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
  for (const auto& [size, data] : entries) {
    // Width and height bytes (0 stands for 256), colour count and reserved byte zero, then 1 and
    // the bit depth, the data size and its offset.
    b.u8(size[0]).u8(size[1]).u8(0).u8(0).u16(1).u16(size[2]).u32(static_cast<uint32_t>(data.size())).u32(offset);
    offset += static_cast<uint32_t>(data.size());
  }
  // Data is laid out in directory order, matching the offsets computed above.
  for (const auto& e : entries) b.v.insert(b.v.end(), e.second.begin(), e.second.end());
  return b.v;
}

// An icon's DIB: doubled height, pixels, then the AND mask.
ByteVector iconDib(int w, int h, int bits, const std::vector<RGB>& palette, const ByteVector& pixels,
                   const ByteVector& mask) {
  // An icon DIB's header height covers both the colour rows and the AND mask rows, so it is twice
  // the picture height.
  ByteVector b = bmp(40, w, 2 * h, bits, 0, palette, pixels);
  // Icon entries hold the info header without the 14-byte file header.
  b.erase(b.begin(), b.begin() + 14);
  // Mask rows are 1 bit per pixel, padded to four bytes and stored bottom-up like the pixels.
  b.insert(b.end(), mask.begin(), mask.end());
  return b;
}

TEST(IconReader, TheLargestEntryWithItsMask) {
  // 1 x 1 4-bit and 2 x 2 24-bit; the AND mask hides the top-left pixel.
  const ByteVector small = iconDib(1, 1, 4, {A, B}, {0x10, 0, 0, 0}, {0, 0, 0, 0});
  // File rows are bottom-up and B G R: the bottom row is (1,1,1), (2,2,2), the top row (3,3,3),
  // (4,4,4). The second mask row 0x80 hides the top-left pixel, so it shows Background as 1, 2, 3.
  const ByteVector large =
      iconDib(2, 2, 24, {}, {1, 1, 1, 2, 2, 2, 0, 0, 3, 3, 3, 4, 4, 4, 0, 0}, {0, 0, 0, 0, 0x80, 0, 0, 0});
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    // The small entry comes first in the directory, so the larger one must be chosen by its size,
    // not by its position.
    const ByteVector file = icon(type, {{{1, 1, 4}, small}, {{2, 2, 24}, large}});
    expectPicture(decode(file, type == 1 ? PictureFormat::Ico : PictureFormat::Cur, false, Background),
                  {{RGB{1, 2, 3}, RGB{4, 4, 4}}, {RGB{1, 1, 1}, RGB{2, 2, 2}}});
  }
}

TEST(IconReader, AlphaAndPngEntries) {
  // 32 bits with alpha 128 over the background; the mask is then ignored.
  const ByteVector alpha = iconDib(1, 1, 32, {}, {0, 0, 255, 128}, {0x80, 0, 0, 0});
  // Red: (255 * 128 + 1 * 127 + 127) / 255 = 128. Green gives (254 + 127) / 255 = 1 and blue (381
  // + 127) / 255 = 1.
  const int blended = (255 * 128 + 1 * 127 + 127) / 255;
  expectPicture(decode(icon(1, {{{1, 1, 32}, alpha}}), PictureFormat::Ico, false, Background),
                {{RGB{blended, (2 * 127 + 127) / 255, (3 * 127 + 127) / 255}}});
  // A PNG-compressed 256 x 256 entry (size byte 0) wins over a small one.
  const Plane24 big = testing::fewColours(256, 256, 3);
  ByteVector png;
  // The PNG bytes come from the project's own encoder, and they are stored whole as the entry's
  // data.
  ASSERT_TRUE(encodePictureBytes(big, FormatParams{}, PictureFormat::Png, png));
  const ByteVector small = iconDib(1, 1, 24, {}, {1, 1, 1, 0}, {0, 0, 0, 0});
  // Size bytes 0, 0 stand for 256 x 256, which is larger than the 1 x 1 entry, so the PNG entry is
  // the one decoded.
  const DecodeResult r = decode(icon(1, {{{1, 1, 24}, small}, {{0, 0, 32}, png}}), PictureFormat::Ico);
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  EXPECT_TRUE(testing::samePixels(r.frames[0].picture, big));
  // No usable entry.
  EXPECT_EQ(decode(icon(1, {}), PictureFormat::Ico).status, DecodeStatus::WrongFormat);
  // Type 3 is neither icon nor cursor.
  EXPECT_EQ(decode(icon(3, {{{1, 1, 24}, small}}), PictureFormat::Ico).status, DecodeStatus::WrongFormat);
}

// --- PCX ------------------------------------------------------------------------------------------

ByteVector pcx(int version, int encoding, int bits, int planes, int w, int h, int bytesPerLine,
               const std::vector<RGB>& headerPalette, const ByteVector& data) {
  Bytes b;
  // Manufacturer byte 10, version, encoding, bits per plane, then a window from 0, 0 to w - 1, h -
  // 1 and the two resolution fields.
  b.u8(10).u8(version).u8(encoding).u8(bits).u16(0).u16(0).u16(w - 1).u16(h - 1).u16(72).u16(72);
  // The 16-entry header palette is always 48 bytes. Unused entries are black.
  for (int i = 0; i < 16; ++i) {
    const RGB c = i < static_cast<int>(headerPalette.size()) ? headerPalette[i] : RGB{0, 0, 0};
    b.u8(c[0]).u8(c[1]).u8(c[2]);
  }
  // Reserved byte, plane count, bytes per line, palette info and 58 bytes of filler complete the
  // 128-byte header.
  b.u8(0).u8(planes).u16(bytesPerLine).u16(1).zeros(58);
  b.v.insert(b.v.end(), data.begin(), data.end());
  return b.v;
}

TEST(PcxReader, EveryLayout) {
  const RGB black{0, 0, 0}, white{255, 255, 255};
  // Monochrome, run-length: literals below 0xc0.
  const DecodeResult mono = decode(pcx(5, 1, 1, 1, 3, 1, 2, {}, {0xa0, 0x00}), PictureFormat::Pcx);
  expectPicture(mono, {{white, black, white}});
  // Version and encoding are reported back through params.
  EXPECT_EQ(mono.params.PCX_Version, 5);
  EXPECT_EQ(mono.params.PCX_Compression, 1);
  // 16 colours in four bit planes, raw.
  std::vector<RGB> ega(16, black);
  ega[5] = C;
  ega[6] = D;
  // Each plane line is 2 bytes, in plane order 0 to 3. Pixel 0 has bits 1 0 1 0, giving 1 + 4 = 5
  // (C). Pixel 1 has 0 1 1 0, giving 2 + 4 = 6 (D).
  const DecodeResult planar = decode(pcx(2, 0, 1, 4, 2, 1, 2, ega, {0x80, 0, 0x40, 0, 0xc0, 0, 0, 0}), PictureFormat::Pcx);
  expectPicture(planar, {{C, D}});
  EXPECT_EQ(planar.params.PCX_Version, 2);
  EXPECT_EQ(planar.params.PCX_Compression, 0);
  // 4 bits in one plane.
  expectPicture(decode(pcx(5, 0, 4, 1, 2, 1, 2, {A, B, C}, {0x12, 0}), PictureFormat::Pcx), {{B, C}});
  // 256 colours from the palette after the pixels.
  Bytes tail;
  // Byte 12 marks the 768-byte palette that follows the pixel data.
  tail.u8(12);
  for (int i = 0; i < 256; ++i) {
    // Only entries 3 and 200 differ from A.
    const RGB c = i == 3 ? D : i == 200 ? C : A;
    tail.u8(c[0]).u8(c[1]).u8(c[2]);
  }
  ByteVector data = {0xc2, 3, 0xc1, 200, 0};  // a run of two, 200 as a run of one, the pad
  data.insert(data.end(), tail.v.begin(), tail.v.end());
  // bytesPerLine 4 gives 3 pixels plus one pad byte. 200 is at least 0xc0, so it cannot be written
  // as a literal and needs the run code 0xc1.
  expectPicture(decode(pcx(5, 1, 8, 1, 3, 1, 4, {}, data), PictureFormat::Pcx), {{D, D, C}});
  // 24 bits in three planes, a run crossing into the next plane's bytes.
  expectPicture(decode(pcx(5, 1, 8, 3, 2, 1, 2, {}, {0xc2, 200, 10, 20, 0xc2, 0xff}), PictureFormat::Pcx),
                {{RGB{200, 10, 255}, RGB{200, 20, 255}}});
  // Too short, a palette marker missing, a line shorter than the width.
  EXPECT_EQ(decode(pcx(5, 1, 8, 3, 2, 1, 2, {}, {0xc2, 200, 10}), PictureFormat::Pcx).status, DecodeStatus::WrongFormat);
  // The data lacks the trailing marker and 768-byte palette an 8-bit single-plane image needs.
  EXPECT_EQ(decode(pcx(5, 1, 8, 1, 3, 1, 4, {}, {0xc2, 3, 200, 0}), PictureFormat::Pcx).status, DecodeStatus::WrongFormat);
  // Width 20 needs 20 bytes per plane line, but the header gives only 2.
  EXPECT_EQ(decode(pcx(5, 1, 8, 3, 20, 1, 2, {}, ByteVector(200, 1)), PictureFormat::Pcx).status, DecodeStatus::WrongFormat);
}

// --- TGA --------------------------------------------------------------------------------------------

ByteVector tga(int mapType, int type, int mapFirst, int mapLength, int mapBits, int w, int h, int depth,
               int descriptor, const ByteVector& rest) {
  Bytes b;
  // ID length 3, map type, image type, first map index, map length, map entry bits, origin 0, 0,
  // width and height.
  b.u8(3).u8(mapType).u8(type).u16(mapFirst).u16(mapLength).u8(mapBits).u16(0).u16(0).u16(w).u16(h);
  // Depth, then the descriptor, followed by the 3-byte ID field the reader must skip. In the
  // descriptor, 0x20 means top origin, 0x10 right origin, and the low four bits give the alpha bit
  // count.
  b.u8(depth).u8(descriptor).text("id!");
  b.v.insert(b.v.end(), rest.begin(), rest.end());
  return b.v;
}

TEST(TgaReader, EveryTypeAndOrigin) {
  // Pixels are stored B G R, so bytes 1, 2, 3 read as p1 = 3, 2, 1.
  const RGB p1{3, 2, 1}, p2{6, 5, 4}, p3{9, 8, 7}, p4{12, 11, 10};
  const ByteVector four = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // True colour, bottom-left, top-left, bottom-right origins.
  expectPicture(decode(tga(0, 2, 0, 0, 0, 2, 2, 24, 0, four), PictureFormat::Tga), {{p3, p4}, {p1, p2}});
  expectPicture(decode(tga(0, 2, 0, 0, 0, 2, 2, 24, 0x20, four), PictureFormat::Tga), {{p1, p2}, {p3, p4}});
  // Right and bottom origin: rows are reversed and each row is read right to left, so the top row
  // is p4 p3.
  expectPicture(decode(tga(0, 2, 0, 0, 0, 2, 2, 24, 0x10, four), PictureFormat::Tga), {{p4, p3}, {p2, p1}});
  // 32 bits with eight alpha bits over the background, unless every alpha
  // is zero or the descriptor gives no alpha bits; then 16 bits.
  const auto over = [](int c, int a, int bg) { return (c * a + bg * (255 - a) + 127) / 255; };
  // Alpha zero in every pixel is treated as no alpha, so both pixels stay opaque.
  expectPicture(decode(tga(0, 2, 0, 0, 0, 2, 1, 32, 0x28, {1, 2, 3, 0, 1, 2, 3, 0}), PictureFormat::Tga,
                       false, Background),
                {{p1, p1}});
  // Here one pixel has alpha, so zero alpha is honoured. The second pixel shows Background
  // exactly.
  expectPicture(decode(tga(0, 2, 0, 0, 0, 2, 1, 32, 0x28, {50, 100, 200, 128, 1, 2, 3, 0}), PictureFormat::Tga,
                       false, Background),
                {{RGB{over(200, 128, 1), over(100, 128, 2), over(50, 128, 3)}, RGB{1, 2, 3}}});
  // Type 10 is run-length true colour. Header byte 0x81 repeats the next four-byte pixel twice.
  expectPicture(decode(tga(0, 10, 0, 0, 0, 2, 1, 32, 0x28, {0x81, 50, 100, 200, 255}), PictureFormat::Tga,
                       false, Background),
                {{RGB{200, 100, 50}, RGB{200, 100, 50}}});
  // Descriptor 0x20 declares no alpha bits, so the fourth byte is ignored.
  expectPicture(decode(tga(0, 2, 0, 0, 0, 1, 1, 32, 0x20, {50, 100, 200, 128}), PictureFormat::Tga, false,
                       Background),
                {{RGB{200, 100, 50}}});
  // 16 bits are 5-5-5 little-endian: 0x7c00 is full red and 0x001f full blue.
  expectPicture(decode(tga(0, 2, 0, 0, 0, 2, 1, 16, 0x20, {0x00, 0x7c, 0x1f, 0x00}), PictureFormat::Tga),
                {{RGB{255, 0, 0}, RGB{0, 0, 255}}});
  // Colour-mapped, the map starting at entry 1; grey.
  const ByteVector map = {30, 20, 10, 60, 50, 40};
  ByteVector mapped = map;
  // The map starts at index 1, so index 2 selects the second entry and index 1 the first.
  mapped.insert(mapped.end(), {2, 1});
  expectPicture(decode(tga(1, 1, 1, 2, 24, 2, 1, 8, 0x20, mapped), PictureFormat::Tga),
                {{RGB{40, 50, 60}, RGB{10, 20, 30}}});
  // Type 3 is uncompressed grey, with the value copied to all three channels.
  expectPicture(decode(tga(0, 3, 0, 0, 0, 2, 1, 8, 0x20, {7, 200}), PictureFormat::Tga),
                {{RGB{7, 7, 7}, RGB{200, 200, 200}}});
  // Run-length: a run of three crossing the row, then a raw packet.
  expectPicture(decode(tga(0, 10, 0, 0, 0, 2, 2, 24, 0x20, {0x82, 1, 2, 3, 0x00, 4, 5, 6}), PictureFormat::Tga),
                {{p1, p1}, {p1, p2}});
  // 0x81, 2 is a run of two of index 2. 0x80, 1 is a raw packet of one index 1.
  ByteVector mappedRle = map;
  mappedRle.insert(mappedRle.end(), {0x81, 2, 0x80, 1});
  expectPicture(decode(tga(1, 9, 1, 2, 24, 3, 1, 8, 0x20, mappedRle), PictureFormat::Tga),
                {{RGB{40, 50, 60}, RGB{40, 50, 60}, RGB{10, 20, 30}}});
  // Type 11 is run-length grey: two pixels of 99.
  expectPicture(decode(tga(0, 11, 0, 0, 0, 2, 1, 8, 0x20, {0x81, 99}), PictureFormat::Tga),
                {{RGB{99, 99, 99}, RGB{99, 99, 99}}});
  // A run past the end, an index outside the map, a type that does not exist.
  EXPECT_EQ(decode(tga(0, 10, 0, 0, 0, 2, 1, 24, 0, {0x82, 1, 2, 3}), PictureFormat::Tga).status,
            DecodeStatus::WrongFormat);
  ByteVector outside = map;
  // Index 0 lies below the first map index 1.
  outside.push_back(0);
  EXPECT_EQ(decode(tga(1, 1, 1, 2, 24, 1, 1, 8, 0, outside), PictureFormat::Tga).status, DecodeStatus::WrongFormat);
  // Type 4 is not a TGA image type.
  EXPECT_EQ(decode(tga(0, 4, 0, 0, 0, 1, 1, 24, 0, {1, 2, 3}), PictureFormat::Tga).status, DecodeStatus::WrongFormat);
}

// --- PNM ------------------------------------------------------------------------------------------

ByteVector text(const std::string& s) { return ByteVector(s.begin(), s.end()); }

TEST(PnmReader, PlainAndRawWithMaxval) {
  const RGB black{0, 0, 0}, white{255, 255, 255};
  // In plain P1, 1 is black and digits need no separators, so "010" is a full row.
  expectPicture(decode(text("P1\n# comment\n3 2\n1 0 1\n010"), PictureFormat::Pbm),
                {{black, white, black}, {white, black, white}});
  // P4 packs each row into whole bytes: 0xa0 = 101 and 0x40 = 010.
  expectPicture(decode(text("P4 3 2\n\xa0\x40"), PictureFormat::Pbm), {{black, white, black}, {white, black, white}});
  // Values scale by 255 / maxval with rounding: 500 / 1000 * 255 = 127.5, which gives 128.
  expectPicture(decode(text("P2 2 1 1000\n0 500\n"), PictureFormat::Pgm),
                {{RGB{0, 0, 0}, RGB{128, 128, 128}}});
  // With maxval 15, 15 gives 255 and 5 gives 85.
  expectPicture(decode(text("P3\n1 1\n15\n15 0 5"), PictureFormat::Ppm), {{RGB{255, 0, 85}}});
  ByteVector p5 = text("P5 2 1 1000\n");
  // A maxval above 255 makes raw samples two bytes, big-endian. 250 / 1000 * 255 = 63.75 → 64.
  p5.insert(p5.end(), {0x03, 0xe8, 0x00, 0xfa});  // 1000, 250
  expectPicture(decode(p5, PictureFormat::Pgm), {{RGB{255, 255, 255}, RGB{64, 64, 64}}});
  ByteVector p6 = text("P6 #c\n2 1 255\n");
  p6.insert(p6.end(), {1, 2, 3, 4, 5, 6});
  // P6 is decoded through the Pxm format as well.
  expectPicture(decode(p6, PictureFormat::Pxm), {{RGB{1, 2, 3}, RGB{4, 5, 6}}});
  // Values above maxval, a missing maxval, a short raster, a bad magic.
  for (const char* bad : {"P2 1 1 10\n11", "P3 1 1\n", "P5 2 2 255\nab", "P7 1 1 255\nx", "P2 0 1 1\n"})
    EXPECT_EQ(decode(text(bad), PictureFormat::Pgm).status, DecodeStatus::WrongFormat) << bad;
}

// --- PNG --------------------------------------------------------------------------------------------

// A PNG of any colour type and depth written by libpng; rows as raw bytes.
ByteVector png(int w, int h, int type, int depth, const std::vector<ByteVector>& rows,
               const std::vector<RGB>& palette = {}, const ByteVector& trns = {}, bool interlaced = false) {
  ByteVector out;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  // libpng reports write errors by longjmp to this point. The helper then frees its structures and
  // returns an empty vector.
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    return {};
  }
  // Output is appended to `out` through the I/O pointer. No flush callback is given.
  png_set_write_fn(
      p, &out,
      [](png_structp s, png_bytep d, png_size_t n) {
        auto* o = static_cast<ByteVector*>(png_get_io_ptr(s));
        o->insert(o->end(), d, d + n);
      },
      nullptr);
  // Caller-chosen colour type, depth and interlace, with default compression and filtering.
  png_set_IHDR(p, info, w, h, depth, type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (const RGB& c : palette)
    colours.push_back(png_color{static_cast<png_byte>(c[0]), static_cast<png_byte>(c[1]), static_cast<png_byte>(c[2])});
  if (!colours.empty()) png_set_PLTE(p, info, colours.data(), static_cast<int>(colours.size()));
  // For palette images, tRNS holds one alpha byte per palette index, starting at index 0.
  if (!trns.empty()) png_set_tRNS(p, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  png_write_info(p, info);
  std::vector<png_bytep> pointers;
  // Rows are raw packed bytes that must already match width, depth and colour type.
  for (const ByteVector& r : rows) pointers.push_back(const_cast<png_bytep>(r.data()));
  png_write_image(p, pointers.data());
  png_write_end(p, nullptr);
  png_destroy_write_struct(&p, &info);
  return out;
}

TEST(PngReader, EveryColourTypeAndDepth) {
  // Grey of 1, 2, 4, 8 and 16 bits.
  expectPicture(decode(png(2, 1, PNG_COLOR_TYPE_GRAY, 1, {{0x40}}), PictureFormat::Png),
                {{RGB{0, 0, 0}, RGB{255, 255, 255}}});
  // 2-bit 0x60 = 01 10 gives levels 1 and 2 of 3, that is 85 and 170.
  expectPicture(decode(png(2, 1, PNG_COLOR_TYPE_GRAY, 2, {{0x60}}), PictureFormat::Png),
                {{RGB{85, 85, 85}, RGB{170, 170, 170}}});
  expectPicture(decode(png(1, 1, PNG_COLOR_TYPE_GRAY, 4, {{0xf0}}), PictureFormat::Png), {{RGB{255, 255, 255}}});
  // 16-bit 0x8080 scales to 32896 / 257 = 128.
  expectPicture(decode(png(1, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x80, 0x80}}), PictureFormat::Png),
                {{RGB{128, 128, 128}}});
  // 16-bit colour: scaled, not cut.
  expectPicture(decode(png(1, 1, PNG_COLOR_TYPE_RGB, 16, {{0xff, 0xff, 0x00, 0x80, 0x01, 0x00}}), PictureFormat::Png),
                {{RGB{255, 0, 1}}});
  // A palette, interlaced.
  const DecodeResult pal =
      decode(png(3, 2, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1, 2}, {2, 1, 0}}, {A, B, C}, {}, true), PictureFormat::Png);
  // Interlacing is undone, so rows come out in normal order.
  expectPicture(pal, {{A, B, C}, {C, B, A}});
  EXPECT_TRUE(pal.params.PNG_Interlaced);
  // Alpha over the background: RGBA, grey + alpha, a palette with tRNS.
  const auto over = [](int c, int a, int bg) { return (c * a + bg * (255 - a) + 127) / 255; };
  // The second pixel has alpha 0 and shows only Background.
  expectPicture(decode(png(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{200, 100, 50, 255, 200, 100, 50, 0}}), PictureFormat::Png,
                       false, Background),
                {{B, RGB{1, 2, 3}}});
  // Grey 100 at alpha 51 gives (5100 + 1 * 204 + 127) / 255 = 21 for red, and the same formula for
  // green and blue.
  expectPicture(decode(png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{100, 51}}), PictureFormat::Png, false, Background),
                {{RGB{over(100, 51, 1), over(100, 51, 2), over(100, 51, 3)}}});
  // tRNS {0} makes palette index 0 fully transparent. Index 1 has no tRNS entry and stays opaque
  // B.
  expectPicture(decode(png(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}}, {A, B}, {0}), PictureFormat::Png, false, Background),
                {{RGB{1, 2, 3}, B}});
  // 16-bit alpha 0x8000 acts as 128 of 255, and 0xffff red as 255.
  expectPicture(decode(png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {{0xff, 0xff, 0, 0, 0, 0, 0x80, 0x00}}),
                       PictureFormat::Png, false, Background),
                {{RGB{over(255, 128, 1), over(0, 128, 2), over(0, 128, 3)}}});
}

// --- GIF ------------------------------------------------------------------------------------------

const RGB Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255};

TEST(GifReader, FramesWithDelaysDisposalAndTransparency) {
  using testing::GifFrame;
  // Frame 1 fills 3 x 2 red; frame 2 puts green at (1, 0) with index 3
  // transparent and is disposed to the background; frame 3 draws blue at (2, 1).
  GifFrame first{0, 0, 3, 2, {0, 0, 0, 0, 0, 0}, 20};
  // Frame 2 covers (1,0) and (2,0). Index 3 at (2,0) is transparent, so red stays. After it is
  // shown, its area is cleared to Background before frame 3 is drawn.
  GifFrame second{1, 0, 2, 1, {1, 3}, 5, DISPOSE_BACKGROUND, 3};
  GifFrame third{2, 1, 1, 1, {2}, 0};
  const ByteVector file = testing::makeGif(3, 2, {first, second, third});
  // All frames, composited over Background.
  const DecodeResult r = decode(file, PictureFormat::Gif, true, Background);
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  ASSERT_EQ(r.frames.size(), 3u);
  EXPECT_EQ(r.frames[0].delayMs, 200);
  EXPECT_EQ(r.frames[1].delayMs, 50);
  // A frame with no stored delay gets 100 ms.
  EXPECT_EQ(r.frames[2].delayMs, 100);  // no delay stored
  const RGB bg{1, 2, 3};
  // Turns a plane into rows so whole frames compare with EXPECT_EQ.
  auto rows = [](const Plane24& p) {
    std::vector<std::vector<RGB>> out(p.height());
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) out[y].push_back(rgbAt(p, x, y));
    return out;
  };
  EXPECT_EQ(rows(r.frames[0].picture), (std::vector<std::vector<RGB>>{{Red, Red, Red}, {Red, Red, Red}}));
  EXPECT_EQ(rows(r.frames[1].picture), (std::vector<std::vector<RGB>>{{Red, Green, Red}, {Red, Red, Red}}));
  // The cleared area of frame 2 shows Background at (1,0) and (2,0), and frame 3 adds blue at
  // (2,1).
  EXPECT_EQ(rows(r.frames[2].picture), (std::vector<std::vector<RGB>>{{Red, bg, bg}, {Red, Red, Blue}}));
  EXPECT_TRUE(r.params.GIF_Transparent);
  EXPECT_EQ(r.params.GIF_Version, QStringLiteral("GIF89a"));
  // The first frame alone.
  const DecodeResult one = decode(file, PictureFormat::Gif, false, Background);
  ASSERT_EQ(one.frames.size(), 1u);
  EXPECT_EQ(rows(one.frames[0].picture), rows(r.frames[0].picture));
}

TEST(GifReader, InterlacedFramesAndCounting) {
  using testing::GifFrame;
  // Nine rows with indexes cycling 0 to 3, written in interlaced pass order.
  GifFrame tall{0, 0, 1, 9, {0, 1, 2, 3, 0, 1, 2, 3, 0}, 0, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, true};
  const ByteVector file = testing::makeGif(1, 9, {tall});
  const DecodeResult r = decode(file, PictureFormat::Gif);
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  EXPECT_TRUE(r.params.GIF_Interlaced);
  const RGB order[4] = {Red, Green, Blue, White};
  // After de-interlacing, row y has index y % 4.
  for (int y = 0; y < 9; ++y) EXPECT_EQ(rgbAt(r.frames[0].picture, 0, y), order[y % 4]) << y;
  QTemporaryDir dir;
  const QString one = dir.filePath(QStringLiteral("one.gif")), two = dir.filePath(QStringLiteral("two.gif"));
  // countFrames takes a path, so both GIFs are written to files first.
  QFile f(one);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size()));
  f.close();
  const ByteVector twoFrames = testing::makeGif(1, 9, {tall, tall});
  QFile g(two);
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.write(reinterpret_cast<const char*>(twoFrames.data()), static_cast<qint64>(twoFrames.size()));
  g.close();
  EXPECT_EQ(countFrames(one), 1);
  EXPECT_EQ(countFrames(two), 2);
}

// --- TIFF, JPEG, AVI, WMF -----------------------------------------------------------------------------

TEST(TiffReader, PagesAndPhotometrics) {
  QTemporaryDir dir;
  const Plane24 a = testing::fewColours(5, 4, 3), b = testing::manyColours(7, 3), c = testing::fewColours(2, 2, 2);
  const QString path = dir.filePath(QStringLiteral("pages.tif"));
  // The three pages have different sizes and colour counts.
  ASSERT_TRUE(testing::writeTiffPages(path, {&a, &b, &c}));
  EXPECT_EQ(countFrames(path), 3);
  const DecodeResult all = decodePictureFile(path, Background, true);
  ASSERT_EQ(all.status, DecodeStatus::Ok);
  ASSERT_EQ(all.frames.size(), 3u);
  EXPECT_TRUE(testing::samePixels(all.frames[0].picture, a));
  EXPECT_TRUE(testing::samePixels(all.frames[1].picture, b));
  EXPECT_TRUE(testing::samePixels(all.frames[2].picture, c));
  // The pages are written with compression 5, LZW, and the reader reports it.
  EXPECT_EQ(all.params.TIFF_Compression, 5);
  // Without the all-frames flag only the first page is returned.
  EXPECT_EQ(decodePictureFile(path, Background, false).frames.size(), 1u);

  // A 4-bit palette page and a 16-bit grey page.
  const QString other = dir.filePath(QStringLiteral("other.tif"));
  TIFF* t = TIFFOpen(QFile::encodeName(other).constData(), "w");
  ASSERT_NE(t, nullptr);
  // 4 bits need a 16-entry colour map of 16-bit values for each channel.
  uint16_t red[16] = {}, green[16] = {}, blue[16] = {};
  red[1] = 0xffff;
  // Index 2 is blue 0x8080, which reduces to 128.
  blue[2] = 0x8080;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 4);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
  TIFFSetField(t, TIFFTAG_COLORMAP, red, green, blue);
  // 0x12 gives indexes 1 then 2: red, then blue 128.
  uint8_t row4[1] = {0x12};
  TIFFWriteScanline(t, row4, 0, 0);
  // Ends the first directory, so the fields set next belong to a second page.
  TIFFWriteDirectory(t);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 1);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  // 16-bit grey 0x8000 reduces to 128.
  uint16_t row16[1] = {0x8000};
  TIFFWriteScanline(t, row16, 0, 0);
  // Closing writes the second directory.
  TIFFClose(t);
  const DecodeResult r = decodePictureFile(other, Background, true);
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  ASSERT_EQ(r.frames.size(), 2u);
  EXPECT_EQ(rgbAt(r.frames[0].picture, 0, 0), (RGB{255, 0, 0}));
  EXPECT_EQ(rgbAt(r.frames[0].picture, 1, 0), (RGB{0, 0, 128}));
  EXPECT_EQ(rgbAt(r.frames[1].picture, 0, 0), (RGB{128, 128, 128}));
}

TEST(TiffReader, EveryOrientationTurnsOrMirrorsToThePicture) {
  // The picture A B C over D E F, as each orientation stores it: 5 to 8 keep
  // its columns as rows.
  const RGB E{90, 91, 92}, F{0, 128, 255};
  // Each entry is the same picture as stored under orientations 1 to 8. For example, orientation 3
  // reverses both rows and columns, giving F E D over C B A. Orientations 5 to 8 are transposed,
  // so they have three stored rows of two.
  const std::vector<std::vector<RGB>> stored[8] = {
      {{A, B, C}, {D, E, F}}, {{C, B, A}, {F, E, D}}, {{F, E, D}, {C, B, A}}, {{D, E, F}, {A, B, C}},
      {{A, D}, {B, E}, {C, F}}, {{C, F}, {B, E}, {A, D}}, {{F, C}, {E, B}, {D, A}}, {{D, A}, {E, B}, {F, C}}};
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const auto& rows = stored[orientation - 1];
    // tiffPage lets the lambda write one page and returns the file's bytes.
    const ByteVector rgb = testing::tiffPage([&](TIFF* t) {
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(rows[0].size()));
      TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rows.size()));
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
      TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
      for (uint32_t y = 0; y < rows.size(); ++y) {
        std::vector<uint8_t> row;
        for (const RGB& c : rows[y]) row.insert(row.end(), c.begin(), c.end());
        TIFFWriteScanline(t, row.data(), y, 0);
      }
    });
    // Every orientation must decode back to A B C over D E F.
    expectPicture(decode(rgb, PictureFormat::Tiff), {{A, B, C}, {D, E, F}});
    // Floating point pages take the same turns.
    const ByteVector real = testing::tiffPage([&](TIFF* t) {
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(rows[0].size()));
      TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rows.size()));
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 32);
      TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
      TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
      for (uint32_t y = 0; y < rows.size(); ++y) {
        std::vector<float> row;
        for (const RGB& c : rows[y])
          for (int v : c) row.push_back(static_cast<float>(v) / 255);
        TIFFWriteScanline(t, row.data(), y, 0);
      }
    });
    expectPicture(decode(real, PictureFormat::Tiff), {{A, B, C}, {D, E, F}});
  }
}

// A 32-bit floating point page of `samples` per pixel (extra ones alpha).
ByteVector floatTiff(uint32_t w, uint32_t h, int samples, const std::vector<float>& values,
                     const std::function<void(TIFF*)>& layout = nullptr) {
  // Writes `values` (row by row, samples interleaved) as one page. The layout callback may switch
  // to tiles, planes or compression.
  return testing::tiffPage([&](TIFF* t) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    // One or two samples are grey, three or four are RGB.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    // The second or fourth sample is declared as unassociated alpha.
    if (samples == 2 || samples == 4) {
      const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
    // Runs after the base fields, so its settings decide the branch below.
    if (layout) layout(t);
    // Tiles are written whole. Parts beyond the picture are zero: a 20 x 17 page in 16 x 16 tiles
    // takes four tiles, and the right-hand ones have 4 valid columns out of 16.
    if (TIFFIsTiled(t)) {
      uint32_t tw = 0, th = 0;
      TIFFGetField(t, TIFFTAG_TILEWIDTH, &tw);
      TIFFGetField(t, TIFFTAG_TILELENGTH, &th);
      std::vector<float> tile(static_cast<size_t>(tw) * th * samples);
      for (uint32_t y0 = 0; y0 < h; y0 += th)
        for (uint32_t x0 = 0; x0 < w; x0 += tw) {
          std::fill(tile.begin(), tile.end(), 0.f);
          for (uint32_t y = y0; y < std::min(h, y0 + th); ++y)
            for (uint32_t x = x0; x < std::min(w, x0 + tw); ++x)
              for (int s = 0; s < samples; ++s)
                tile[((y - y0) * tw + (x - x0)) * samples + s] =
                    values[(static_cast<size_t>(y) * w + x) * samples + s];
          TIFFWriteTile(t, tile.data(), x0, y0, 0, 0);
        }
      // Returning here skips the scanline writes, which do not apply to a tiled page.
      return;
    }
    uint16_t planar = PLANARCONFIG_CONTIG;
    // Gives contiguous samples when the callback set no planar configuration.
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    std::vector<float> row(static_cast<size_t>(w) * samples);
    // Separate planes write every row once per sample, each pass holding only sample s, so row[x]
    // is used instead of row[x * samples + k].
    for (int s = 0; s < (planar == PLANARCONFIG_SEPARATE ? samples : 1); ++s)
      for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x)
          for (int k = 0; k < samples; ++k) {
            const float v = values[(static_cast<size_t>(y) * w + x) * samples + k];
            if (planar == PLANARCONFIG_SEPARATE) {
              if (k == s) row[x] = v;
            } else {
              row[x * samples + k] = v;
            }
          }
        // The last argument selects the plane being written.
        TIFFWriteScanline(t, row.data(), y, static_cast<uint16_t>(s));
      }
  });
}

TEST(TiffReader, FloatSamplesScaleFromZeroToOne) {
  // Not a number must come out as 0, not as undefined garbage.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Grey: 0 to 1 as 0 to 255, rounded; outside clamped; not a number is 0.
  expectPicture(decode(floatTiff(6, 1, 1, {0.f, 0.5f, 1.f, 2.f, -1.f, nan}), PictureFormat::Tiff),
                {{RGB{0, 0, 0}, RGB{128, 128, 128}, RGB{255, 255, 255}, RGB{255, 255, 255}, RGB{0, 0, 0},
                  RGB{0, 0, 0}}});
  // RGB, LZW with the floating point predictor.
  const std::vector<float> rgb = {0.25f, 0.5f, 1.f, nan, 1.5f, -0.1f};
  expectPicture(decode(floatTiff(2, 1, 3, rgb,
                                 [](TIFF* t) {
                                   TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
                                   TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
                                 }),
                       PictureFormat::Tiff),
                {{RGB{64, 128, 255}, RGB{0, 255, 0}}});
  // Alpha over the background, for grey and for RGB.
  const auto over = [](int c, int a, int bg) { return (c * a + bg * (255 - a) + 127) / 255; };
  // Four samples are RGBA. Alpha 0.5 is taken as 128 for the blend, and alpha 0 shows Background.
  expectPicture(decode(floatTiff(2, 1, 4, {1.f, 0.f, 0.f, 0.5f, 0.f, 1.f, 0.f, 0.f}), PictureFormat::Tiff, false,
                       Background),
                {{RGB{over(255, 128, 1), over(0, 128, 2), over(0, 128, 3)}, RGB{1, 2, 3}}});
  // Grey plus alpha, fully opaque white.
  expectPicture(decode(floatTiff(1, 1, 2, {1.f, 1.f}), PictureFormat::Tiff, false, Background),
                {{RGB{255, 255, 255}}});
  // Tiles past the picture's edges, and one plane per sample in strips of two rows.
  std::vector<float> values;
  std::vector<std::vector<RGB>> want(17, std::vector<RGB>(20));
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 20; ++x) {
      // Red and green grow with x and y, and blue alternates like a checkerboard, so a misplaced
      // tile or strip changes the colour.
      const RGB c{x * 12, y * 15, (x + y) % 2 ? 255 : 0};
      want[y][x] = c;
      for (int v : c) values.push_back(static_cast<float>(v) / 255);
    }
  // 16 x 16 tiles over 20 x 17 give four tiles, three of them partly outside the picture.
  expectPicture(decode(floatTiff(20, 17, 3, values,
                                 [](TIFF* t) {
                                   TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
                                   TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
                                 }),
                       PictureFormat::Tiff),
                want);
  // One plane per sample in strips of two rows: 17 rows make nine strips per plane, the last of
  // one row.
  expectPicture(decode(floatTiff(20, 17, 3, values,
                                 [](TIFF* t) {
                                   TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
                                   TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2);
                                 }),
                       PictureFormat::Tiff),
                want);
}

TEST(JpegReader, CmykAdobeInvertedAndProgressive) {
  // Pure colours survive CMYK and YCCK nearly unchanged.
  Plane24 p(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* o = p.pictureRow(y) + 3 * x;
      o[2] = x < 8 ? 255 : 0;
      o[1] = y < 8 ? 200 : 0;
      o[0] = 40;
    }
  // The loop covers the two colour space codes for the four-channel spaces named above. Each is
  // written progressive at quality 95.
  for (int space : {3, 4}) {
    FormatParams f;
    f.JPEG_ColorSpace = space;
    f.JPEG_Quality = 95;
    f.JPEG_Progressive = true;
    ByteVector bytes;
    ASSERT_TRUE(encodePictureBytes(p, f, PictureFormat::Jpeg, bytes));
    // The Adobe marker APP14 is there.
    bool adobe = false;
    // Looks for an APP14 marker (0xff 0xee). Its two-byte length comes next, then the "Adobe"
    // identifier at i + 4.
    for (size_t i = 0; i + 6 < bytes.size() && !adobe; ++i)
      adobe = bytes[i] == 0xff && bytes[i + 1] == 0xee && std::memcmp(&bytes[i + 4], "Adobe", 5) == 0;
    EXPECT_TRUE(adobe);
    const DecodeResult r = decode(bytes, PictureFormat::Jpeg);
    ASSERT_EQ(r.status, DecodeStatus::Ok);
    EXPECT_EQ(r.params.JPEG_ColorSpace, space);
    EXPECT_TRUE(r.params.JPEG_Progressive);
    // The sample points lie inside each quadrant, away from the edges that JPEG blurs. A tolerance
    // of 6 per channel allows for lossy coding.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{12, 2}, std::pair{2, 12}, std::pair{12, 12}}) {
      const RGB want = rgbAt(p, x, y), got = rgbAt(r.frames[0].picture, x, y);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 6) << space << " at " << x << "," << y;
    }
  }
}

TEST(AviReader, FramesAndDelays) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("clip.avi"));
  const Plane24 a = testing::fewColours(8, 6, 3), b = testing::manyColours(8, 6), c = testing::fewColours(8, 6, 5);
  // The rate 10 gives the 100 ms per frame checked below.
  ASSERT_TRUE(testing::writeAvi(path, {&a, &b, &c}, 10)) << "FFmpeg cannot write an AVI here";
  EXPECT_EQ(countFrames(path), 3);
  const DecodeResult r = decodePictureFile(path, Background, true);
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  ASSERT_EQ(r.frames.size(), 3u);
  EXPECT_TRUE(testing::samePixels(r.frames[0].picture, a));
  EXPECT_TRUE(testing::samePixels(r.frames[1].picture, b));
  EXPECT_TRUE(testing::samePixels(r.frames[2].picture, c));
  for (const auto& f : r.frames) EXPECT_EQ(f.delayMs, 100);
  EXPECT_EQ(decodePictureFile(path, Background, false).frames.size(), 1u);
  // Not a video.
  const QString bad = dir.filePath(QStringLiteral("bad.avi"));
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A RIFF AVI signature followed by junk, so it is refused as WrongFormat rather than CannotOpen.
  f.write("RIFF....AVI junk");
  f.close();
  EXPECT_EQ(decodePictureFile(bad, Background, true).status, DecodeStatus::WrongFormat);
  // A file that does not exist gives CannotOpen, not WrongFormat.
  EXPECT_EQ(decodePictureFile(dir.filePath(QStringLiteral("none.avi")), Background, true).status,
            DecodeStatus::CannotOpen);
}

// A metafile: window 100 x 50, a red brush, two rectangles with a gap.
ByteVector wmf() {
  Bytes b;
  // Header: type 1, a header of 9 words, version 0x300, a file size filled in below, one object, a
  // largest record of 7 words, and no parameters.
  b.u16(1).u16(9).u16(0x300).u32(0).u16(1).u32(7).u16(0);
  // Each record is its size in 16-bit words, a function code and parameters. This one sets the
  // window origin to 0, 0.
  b.u32(5).u16(0x020b).u16(0).u16(0);
  // Window extent, height 50 then width 100.
  b.u32(5).u16(0x020c).u16(50).u16(100);
  // Creates a solid brush. The colour is stored red in its low byte, so 0x0000ff is pure red.
  b.u32(7).u16(0x02fc).u16(0).u32(0x0000ff).u16(0);
  // Selects object 0, the brush just created.
  b.u32(4).u16(0x012d).u16(0);
  // Rectangle parameters are bottom, right, top, left: this one runs from (10,10) to (30,40). The
  // next runs from (70,10) to (90,40).
  b.u32(7).u16(0x041b).u16(40).u16(30).u16(10).u16(10);
  b.u32(7).u16(0x041b).u16(40).u16(90).u16(10).u16(70);
  // The end record: 3 words, function 0.
  b.u32(3).u16(0);
  const uint32_t words = static_cast<uint32_t>(b.size() / 2);
  // The size in words goes into the low half of the 32-bit size field at bytes 6 to 9. The high
  // half stays zero.
  b.v[6] = static_cast<uint8_t>(words);
  b.v[7] = static_cast<uint8_t>(words >> 8);
  return b.v;
}

TEST(MetafileReader, WmfRendersAndEmfIsRefused) {
  const DecodeResult r = decode(wmf(), PictureFormat::Wmf);
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  const Plane24& p = r.frames[0].picture;
  ASSERT_GT(p.width(), 20);
  ASSERT_GT(p.height(), 10);
  // Red inside the left rectangle, white in the gap between the two.
  EXPECT_EQ(rgbAt(p, p.width() / 8, p.height() / 2), (RGB{255, 0, 0}));
  EXPECT_EQ(rgbAt(p, p.width() / 2, p.height() / 2), (RGB{255, 255, 255}));
  EXPECT_EQ(rgbAt(p, p.width() * 7 / 8, p.height() / 2), (RGB{255, 0, 0}));
  // Without the end record, or with a record past the end.
  const ByteVector whole = wmf();
  // The last 6 bytes are the end record.
  const ByteVector cut(whole.begin(), whole.end() - 6);
  EXPECT_EQ(decode(cut, PictureFormat::Wmf).status, DecodeStatus::WrongFormat);
  ByteVector longRecord = wmf();
  // Byte 18 follows the 9-word header and is the low byte of the first record's size, which now
  // reaches far past the file's end.
  longRecord[18] = 0xff;
  EXPECT_EQ(decode(longRecord, PictureFormat::Wmf).status, DecodeStatus::WrongFormat);
  // Enhanced metafiles have no renderer here.
  Bytes emf;
  // Type 1 and size 88, then " EMF" at offset 8 + 32 = 40, where the enhanced metafile signature
  // belongs.
  emf.u32(1).u32(88).zeros(32).text(" EMF").zeros(44);
  EXPECT_EQ(decode(emf.v, PictureFormat::Emf).status, DecodeStatus::WrongFormat);
}

// The AVI and metafile readers and scanning live in modules loaded on first
// use. Without a module only its own feature fails, with the loader's reason.
TEST(ReaderModules, AMissingModuleFailsOnlyItsOwnFeature) {
  // `empty` is a folder with no modules in it.
  QTemporaryDir dir, empty;
  const QString clip = dir.filePath(QStringLiteral("clip.avi"));
  const Plane24 a = testing::fewColours(8, 6, 3);
  ASSERT_TRUE(testing::writeAvi(clip, {&a}, 10)) << "FFmpeg cannot write an AVI here";
  ByteVector png;
  ASSERT_TRUE(encodePictureBytes(a, FormatParams{}, PictureFormat::Png, png));

  // Pointing the loader at the empty folder makes every module load fail.
  setModuleFolder(empty.path());
  EXPECT_EQ(decodePictureFile(clip, Background, true).status, DecodeStatus::ReaderMissing);
  // Frame counting reports 0 when the video module cannot load.
  EXPECT_EQ(countFrames(clip), 0);
  EXPECT_EQ(decode(wmf(), PictureFormat::Wmf).status, DecodeStatus::ReaderMissing);
  // Each feature's error must name the module file it looked for, inside the folder given.
  const std::pair<QString, const char*> reasons[] = {
      {readerError(PictureFormat::Avi), "libq24_video.so"},
      {readerError(PictureFormat::Wmf), "libq24_wmf.so"},
      {scanningError(), "libq24_sane.so"},
  };
  for (const auto& [reason, file] : reasons)
    EXPECT_TRUE(reason.contains(empty.path() + QLatin1Char('/') + QLatin1String(file))) << reason.toStdString();
  // PNG is built in and is unaffected by the module folder.
  EXPECT_EQ(decode(png, PictureFormat::Png).status, DecodeStatus::Ok);
  EXPECT_TRUE(readerError(PictureFormat::Png).isEmpty());

  // The program's own folder has them.
  setModuleFolder(QString());
  // After setModuleFolder(QString()), modules load from the program's own folder again, so the
  // features work and their errors are empty. Later tests rely on this reset.
  EXPECT_EQ(decodePictureFile(clip, Background, true).status, DecodeStatus::Ok);
  EXPECT_EQ(decode(wmf(), PictureFormat::Wmf).status, DecodeStatus::Ok);
  EXPECT_TRUE(readerError(PictureFormat::Avi).isEmpty());
  EXPECT_TRUE(readerError(PictureFormat::Wmf).isEmpty());
  EXPECT_TRUE(scanningError().isEmpty());
}

// --- limits and damaged files ----------------------------------------------------------------------

TEST(CodecLimits, HeadersAbove2To28PixelsAreTooLarge) {
  // Each header declares more than 2^28 = 268,435,456 pixels but carries almost no pixel data, so
  // the size must be refused from the header alone.
  std::vector<std::pair<PictureFormat, ByteVector>> huge;
  // 40000 * 10000 = 400,000,000 pixels.
  huge.push_back({PictureFormat::Bmp, bmp(40, 40000, 10000, 24, 0, {}, {0, 0, 0, 0})});
  huge.push_back({PictureFormat::Pcx, pcx(5, 1, 8, 3, 20000, 20000, 20000, {}, {0xc1, 0})});
  // 65535 * 65535 is about 4.29 billion pixels.
  huge.push_back({PictureFormat::Tga, tga(0, 2, 0, 0, 0, 65535, 65535, 24, 0, {1, 2, 3})});
  huge.push_back({PictureFormat::Ppm, text("P6 20000 20000 255\nabc")});
  huge.push_back({PictureFormat::Png, png(1, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3}})});
  // 16384 squared is exactly 2^28, so 16385 x 16385 = 268,468,225 is the smallest square above the
  // limit.
  testing::setPngSize(huge.back().second, 16385, 16385);
  ByteVector gif = testing::makeGif(1, 1, {testing::GifFrame{0, 0, 1, 1, {0}}});
  // Bytes 6 to 9 hold the logical screen width and height.
  gif[6] = gif[7] = gif[8] = gif[9] = 0xff;  // screen 65535 x 65535
  huge.push_back({PictureFormat::Gif, gif});
  for (const auto& [format, bytes] : huge) {
    SCOPED_TRACE(static_cast<int>(format));
    EXPECT_EQ(decode(bytes, format).status, DecodeStatus::TooLarge);
  }
  FormatParams f;
  ByteVector jpeg;
  ASSERT_TRUE(encodePictureBytes(testing::smooth(8, 8), f, PictureFormat::Jpeg, jpeg));
  // Patches the encoded frame size in the same way as the PNG header above.
  testing::setJpegSize(jpeg, 16385, 16385);
  EXPECT_EQ(decode(jpeg, PictureFormat::Jpeg).status, DecodeStatus::TooLarge);
}

// A named, correctly encoded file for the damage tests.
struct Fixture {
  const char* name;
  PictureFormat format;
  ByteVector bytes;
};

// Builds one well-formed file per reader variant, mostly with the project's encoders on a 19 x 13
// picture and otherwise with the builders above.
std::vector<Fixture> damagedFixtures() {
  std::vector<Fixture> f;
  const Plane24 picture = testing::fewColours(19, 13, 12);
  auto encoded = [&](PictureFormat format, std::function<void(FormatParams&)> set = nullptr) {
    FormatParams p;
    if (set) set(p);
    ByteVector b;
    // The encoder's result is not checked here. An empty vector is caught by the ASSERT in
    // TruncatedFilesAreRefused.
    encodePictureBytes(picture, p, format, b);
    return b;
  };
  std::vector<RGB> sixteen(16, A);
  f.push_back({"bmp rle8", PictureFormat::Bmp, encoded(PictureFormat::Bmp, [](FormatParams& p) { p.BMP_Compression = 1; })});
  f.push_back({"bmp os2", PictureFormat::Bmp, encoded(PictureFormat::Bmp, [](FormatParams& p) { p.BMP_Version = 0; })});
  // The same RLE4 file as in RunLengthBitmaps.
  f.push_back({"bmp rle4", PictureFormat::Bmp, bmp(40, 5, 2, 4, 2, sixteen, {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x66, 0, 1})});
  f.push_back({"ico", PictureFormat::Ico,
               icon(1, {{{2, 2, 24}, iconDib(2, 2, 24, {}, {1, 1, 1, 2, 2, 2, 0, 0, 3, 3, 3, 4, 4, 4, 0, 0},
                                             {0, 0, 0, 0, 0x80, 0, 0, 0})}})});
  f.push_back({"pcx rle", PictureFormat::Pcx, encoded(PictureFormat::Pcx, [](FormatParams& p) { p.PCX_Compression = 1; })});
  f.push_back({"pcx raw", PictureFormat::Pcx, encoded(PictureFormat::Pcx)});
  f.push_back({"tga", PictureFormat::Tga, encoded(PictureFormat::Tga)});
  f.push_back({"tga rle", PictureFormat::Tga,
               tga(0, 10, 0, 0, 0, 2, 2, 24, 0x20, {0x82, 1, 2, 3, 0x00, 4, 5, 6})});
  f.push_back({"ppm", PictureFormat::Ppm, encoded(PictureFormat::Ppm)});
  f.push_back({"pbm", PictureFormat::Pbm, encoded(PictureFormat::Pbm)});
  f.push_back({"png", PictureFormat::Png, encoded(PictureFormat::Png, [](FormatParams& p) { p.PNG_Interlaced = true; })});
  f.push_back({"jpeg", PictureFormat::Jpeg, encoded(PictureFormat::Jpeg, [](FormatParams& p) { p.JPEG_Progressive = true; })});
  f.push_back({"gif", PictureFormat::Gif, encoded(PictureFormat::Gif, [](FormatParams& p) { p.GIF_Interlaced = true; })});
  f.push_back({"tiff lzw", PictureFormat::Tiff, encoded(PictureFormat::Tiff, [](FormatParams& p) { p.TIFF_Compression = 5; })});
  f.push_back({"tiff g4", PictureFormat::Tiff, encoded(PictureFormat::Tiff, [](FormatParams& p) { p.TIFF_Compression = 4; })});
  f.push_back({"wmf", PictureFormat::Wmf, wmf()});
  return f;
}

TEST(CodecDamage, TruncatedFilesAreRefused) {
  for (const Fixture& fx : damagedFixtures()) {
    SCOPED_TRACE(fx.name);
    ASSERT_FALSE(fx.bytes.empty());
    // The intact file must decode first, so that a refused cut means damage and not a bad fixture.
    const DecodeResult whole = decode(fx.bytes, fx.format, true);
    ASSERT_EQ(whole.status, DecodeStatus::Ok);
    // About 200 cuts per file past the first 64 bytes. For 20,000 bytes the step is 100. Small
    // files step by 1.
    const size_t step = std::max<size_t>(1, fx.bytes.size() / 200);
    // Every length in the header region is tried, from 0 bytes up.
    for (size_t n = 0; n < fx.bytes.size(); n += (n < 64 ? 1 : step)) {
      const ByteVector cut(fx.bytes.begin(), fx.bytes.begin() + static_cast<ptrdiff_t>(n));
      const DecodeResult r = decode(cut, fx.format, true);
      // Only bytes nothing reads (a trailing pad) may be missing from a good read.
      if (r.status == DecodeStatus::Ok) {
        // A cut that still decodes may only have lost unread trailing bytes, so its frames must
        // match the whole file's.
        ASSERT_EQ(r.frames.size(), whole.frames.size()) << n;
        EXPECT_TRUE(testing::samePixels(r.frames[0].picture, whole.frames[0].picture)) << "cut at " << n;
      } else {
        EXPECT_EQ(r.status, DecodeStatus::WrongFormat) << "cut at " << n;
      }
    }
    const ByteVector half(fx.bytes.begin(), fx.bytes.begin() + static_cast<ptrdiff_t>(fx.bytes.size() / 2));
    // Half a file always drops pixel data, so it must be refused.
    EXPECT_EQ(decode(half, fx.format, true).status, DecodeStatus::WrongFormat);
  }
}

TEST(CodecDamage, CorruptedBytesNeverCrash) {
  for (const Fixture& fx : damagedFixtures()) {
    SCOPED_TRACE(fx.name);
    // Every byte of the first 80 is changed, then about 150 evenly spaced ones.
    const size_t step = std::max<size_t>(1, fx.bytes.size() / 150);
    for (size_t at = 0; at < fx.bytes.size(); at += (at < 80 ? 1 : step))
      for (uint8_t value : {uint8_t{0x00}, uint8_t{0xff}, uint8_t{0x80}, static_cast<uint8_t>(fx.bytes[at] ^ 0x5a)}) {
        ByteVector bad = fx.bytes;
        bad[at] = value;
        const DecodeResult r = decode(bad, fx.format, true);
        if (r.status == DecodeStatus::Ok) {
          ASSERT_FALSE(r.frames.empty());
          for (const DecodedFrame& f : r.frames)
            EXPECT_LE(int64_t{f.picture.width()} * f.picture.height(), MaxPicturePixels);
        } else {
          // A failure must be one of the two refusals and must return no frames.
          EXPECT_TRUE(r.status == DecodeStatus::WrongFormat || r.status == DecodeStatus::TooLarge);
          EXPECT_TRUE(r.frames.empty());
        }
      }
  }
}

}  // namespace
}  // namespace q24
