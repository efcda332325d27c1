// Every writable format and option written and read back: identical pixels
// for the lossless ones, a PSNR bound for JPEG, the luminance or its
// threshold for the grey and bilevel ones; and the options the reader finds.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include <sys/resource.h>

#include "codec_test_util.h"

namespace q24 {
namespace {

using testing::ByteVector;

// Selects how check() compares the decoded picture: Exact needs identical pixels, Grey and Bilevel
// compare with testing::greyOf of the source (false and true respectively), and Lossy only needs a
// PSNR of at least Case::minPsnr.
enum class Expect { Exact, Grey, Bilevel, Lossy };

// One write-and-read case: the format, an optional setter applied to fresh FormatParams before
// encoding (null keeps the defaults), the comparison to use, and an optional check run on the
// options the reader reports.
struct Case {
  std::string name;
  PictureFormat format;
  std::function<void(FormatParams&)> options;
  Expect expect;
  // Read only when expect is Lossy; the other comparisons ignore it.
  double minPsnr = 0;
  // Passed unchanged to encodePictureBytes; -1 is what nearly every case uses, and 3 is what the
  // OS/2 save filter carries, as CodecTable checks.
  int bmpVersion = -1;
  std::function<void(const FormatParams&)> checkRead;
};

// Encodes the picture, decodes the bytes, then compares the result and the reported options; any
// failed ASSERT returns early, so checkRead never sees a result whose size or frame count was
// wrong.
void check(const Case& c, const Plane24& picture) {
  // Each assertion failure is tagged with the case name, since one test runs dozens of cases
  // through this function.
  SCOPED_TRACE(c.name);
  FormatParams f;
  if (c.options) c.options(f);
  ByteVector bytes;
  ASSERT_TRUE(encodePictureBytes(picture, f, c.format, bytes, c.bmpVersion));
  // The reader starts from other options, so what it reports comes from the file.
  FormatParams other;
  other.BMP_Version = 2;
  other.PCX_Version = 2;
  other.TIFF_Compression = 8;
  other.JPEG_ColorSpace = 4;
  other.GIF_Version = QStringLiteral("GIF87a");
  // The background colour (9,9,9) is passed to the decoder but matches nothing the lossless cases
  // compare, so no expected pixel depends on it.
  const DecodeResult r = decodePictureBytes(bytes, c.format, ColorRecord::fromRgb(9, 9, 9), false, other);
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  // Every format here stores one picture, so a second frame means the decoder misread the file.
  ASSERT_EQ(r.frames.size(), 1u);
  const Plane24& back = r.frames[0].picture;
  ASSERT_EQ(back.width(), picture.width());
  ASSERT_EQ(back.height(), picture.height());
  // Grey and Bilevel derive the expected picture from the source, so a format that stores only
  // luminance, or its threshold, still has an exact target.
  switch (c.expect) {
    case Expect::Exact: EXPECT_TRUE(testing::samePixels(back, picture)); break;
    case Expect::Grey: EXPECT_TRUE(testing::samePixels(back, testing::greyOf(picture, false))); break;
    case Expect::Bilevel: EXPECT_TRUE(testing::samePixels(back, testing::greyOf(picture, true))); break;
    case Expect::Lossy: EXPECT_GE(testing::psnr(back, picture), c.minPsnr); break;
  }
  // Runs after the pixel comparison, so a case can pass on pixels and still fail on what the
  // reader reported.
  if (c.checkRead) c.checkRead(r.params);
}

TEST(CodecRoundTrip, LosslessFormatsAndTheirOptions) {
  // Both pictures share one size, so each case is encoded twice with identical geometry and
  // differs only in its colours.
  const Plane24 many = testing::manyColours(37, 23);
  const Plane24 few = testing::fewColours(37, 23, 200);
  std::vector<Case> cases;
  // 4 versions × 2 run-length settings give 8 BMP cases, all read back exactly.
  for (int version = 0; version < 4; ++version)
    for (int rle = 0; rle < 2; ++rle)
      cases.push_back({"bmp v" + std::to_string(version) + " rle " + std::to_string(rle), PictureFormat::Bmp,
                       [=](FormatParams& f) {
                         f.BMP_Version = version;
                         f.BMP_Compression = rle;
                       },
                       Expect::Exact, 0, -1, [=](const FormatParams& r) {
                         // Both 12-byte headers read as Windows old unless OS/2 1.x was current.
                         EXPECT_EQ(r.BMP_Version, version == 0 ? 2 : version);
                       }});
  // No options are set: the version comes only from the bmpVersion argument, here 3, and the
  // reader must report 3.
  cases.push_back({"bmp version from the OS/2 filter", PictureFormat::Bmp, nullptr, Expect::Exact, 0, 3,
                   [](const FormatParams& r) { EXPECT_EQ(r.BMP_Version, 3); }});
  // 5 versions × 2 settings give 10 PCX cases; unlike BMP, both the version and the compression
  // must be reported back unchanged.
  for (int version = 1; version <= 5; ++version)
    for (int rle = 0; rle < 2; ++rle)
      cases.push_back({"pcx v" + std::to_string(version) + " rle " + std::to_string(rle), PictureFormat::Pcx,
                       [=](FormatParams& f) {
                         f.PCX_Version = version;
                         f.PCX_Compression = rle;
                       },
                       Expect::Exact, 0, -1, [=](const FormatParams& r) {
                         EXPECT_EQ(r.PCX_Version, version);
                         EXPECT_EQ(r.PCX_Compression, rle);
                       }});
  // 3 levels × 3 filters × 2 interlace settings give 18 PNG cases; the reader is checked only for
  // the interlace flag, since level and filter are not compared on read.
  for (int level : {0, 6, 9})
    for (int filter = 0; filter < 3; ++filter)
      for (bool interlaced : {false, true})
        cases.push_back({"png level " + std::to_string(level) + " filter " + std::to_string(filter) +
                             (interlaced ? " interlaced" : ""),
                         PictureFormat::Png,
                         [=](FormatParams& f) {
                           f.PNG_Compression = level;
                           f.PNG_Filter = filter;
                           f.PNG_Interlaced = interlaced;
                         },
                         Expect::Exact, 0, -1,
                         [=](const FormatParams& r) { EXPECT_EQ(r.PNG_Interlaced, interlaced); }});
  // The formats from here to pbm have no options of their own; only their pixels are compared.
  cases.push_back({"tga", PictureFormat::Tga, nullptr, Expect::Exact, 0, -1, nullptr});
  cases.push_back({"pxm", PictureFormat::Pxm, nullptr, Expect::Exact, 0, -1, nullptr});
  cases.push_back({"ppm", PictureFormat::Ppm, nullptr, Expect::Exact, 0, -1, nullptr});
  cases.push_back({"pgm", PictureFormat::Pgm, nullptr, Expect::Grey, 0, -1, nullptr});
  cases.push_back({"pbm", PictureFormat::Pbm, nullptr, Expect::Bilevel, 0, -1, nullptr});
  // These three compression values keep the colour picture exactly and must be reported back as
  // written.
  for (int compression : {0, 5, 8})
    cases.push_back({"tiff " + std::to_string(compression), PictureFormat::Tiff,
                     [=](FormatParams& f) { f.TIFF_Compression = compression; }, Expect::Exact, 0, -1,
                     [=](const FormatParams& r) { EXPECT_EQ(r.TIFF_Compression, compression); }});
  // These four values store a bilevel picture, so the expected pixels are the thresholded
  // luminance, not the source.
  for (int compression : {1, 2, 3, 4})
    cases.push_back({"tiff bilevel " + std::to_string(compression), PictureFormat::Tiff,
                     [=](FormatParams& f) { f.TIFF_Compression = compression; }, Expect::Bilevel, 0, -1,
                     [=](const FormatParams& r) { EXPECT_EQ(r.TIFF_Compression, compression); }});
  // 2 versions × 2 interlace settings give 4 GIF cases; none asks for transparency, so the reader
  // must report it off.
  for (const char* version : {"GIF87a", "GIF89a"})
    for (bool interlaced : {false, true})
      cases.push_back({std::string("gif ") + version + (interlaced ? " interlaced" : ""), PictureFormat::Gif,
                       [=](FormatParams& f) {
                         f.GIF_Version = QString::fromLatin1(version);
                         f.GIF_Interlaced = interlaced;
                       },
                       Expect::Exact, 0, -1, [=](const FormatParams& r) {
                         EXPECT_EQ(r.GIF_Version, QString::fromLatin1(version));
                         EXPECT_EQ(r.GIF_Interlaced, interlaced);
                         EXPECT_FALSE(r.GIF_Transparent);
                       }});
  // In all, 53 cases; each runs on the few-colour picture and every non-GIF case also runs on the
  // many-colour one.
  for (const Case& c : cases) {
    // Pictures of more than 256 colours go through GIF's quantiser and BMP's
    // run-length falls back to 24 bits; both are checked separately.
    if (c.format != PictureFormat::Gif) check(c, many);
    check(c, few);
  }
}

TEST(CodecRoundTrip, PcxVersionOptionWritesAHeaderVersionOtherReadersKnow) {
  // The header's versions are 0 (2.5), 2, 3, 4 and 5: there is no 1.
  const Plane24 picture = testing::fewColours(5, 3, 4);
  // Header[version - 1] is the byte the writer puts at offset 1: option 1 writes 0, option 2
  // writes 2, and options 3 to 5 write themselves.
  constexpr uint8_t Header[5] = {0, 2, 3, 4, 5};
  ByteVector bytes;
  // The same bytes vector is reused, so after the loop it holds the version-5 encoding that is
  // patched below.
  for (int version = 1; version <= 5; ++version) {
    FormatParams f;
    f.PCX_Version = version;
    ASSERT_TRUE(encodePictureBytes(picture, f, PictureFormat::Pcx, bytes));
    // The version is streamed with the failure so it is clear which option wrote the wrong byte.
    EXPECT_EQ(bytes[1], Header[version - 1]) << version;
  }
  // A version byte of 1, as files of older writers carry, still reads as the first entry.
  bytes[1] = 1;
  // Only the version byte differs from a valid version-5 file, so reading it shows how a stored 1
  // maps to the option.
  const DecodeResult r = decodePictureBytes(bytes, PictureFormat::Pcx, ColorRecord{}, false);
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  EXPECT_EQ(r.params.PCX_Version, 1);
}

TEST(CodecRoundTrip, BmpRunLengthIsUsedOnlyWhenAPaletteHoldsThePicture) {
  // Run-length is requested for both pictures; only the palette-sized one may get it.
  FormatParams f;
  f.BMP_Compression = 1;
  ByteVector rle, plain;
  ASSERT_TRUE(encodePictureBytes(testing::fewColours(64, 40, 5), f, PictureFormat::Bmp, rle));
  ASSERT_TRUE(encodePictureBytes(testing::manyColours(64, 40), f, PictureFormat::Bmp, plain));
  // Compression field at 30, bits per pixel at 28.
  EXPECT_EQ(rle[30], 1);
  EXPECT_EQ(rle[28], 8);
  EXPECT_EQ(plain[30], 0);
  EXPECT_EQ(plain[28], 24);
  // The plain file carries 64 × 40 × 3 = 7680 bytes of pixels (192-byte rows need no padding), so
  // the run-length file must stay under about 1920 bytes.
  EXPECT_LT(rle.size(), plain.size() / 4);
  // The 12-byte headers have no compression field: always 24-bit.
  f.BMP_Version = 0;
  ASSERT_TRUE(encodePictureBytes(testing::fewColours(64, 40, 5), f, PictureFormat::Bmp, rle));
  // Offset 14 holds the info header's size, 12 for this version, and in that header bits per pixel
  // sit at 24.
  EXPECT_EQ(rle[14], 12);
  EXPECT_EQ(rle[24], 24);
}

TEST(CodecRoundTrip, JpegEveryOptionWithinItsPsnr) {
  // All JPEG cases share one smooth picture, for which a PSNR bound of 30 at quality 90 is
  // expected to hold.
  const Plane24 picture = testing::smooth(96, 64);
  // 5 colour spaces × 3 DCT methods × 2 Huffman settings × 2 progressive settings give 60 cases.
  for (int space = 0; space < 5; ++space)
    for (int dct = 0; dct < 3; ++dct)
      for (bool huffman : {false, true})
        for (bool progressive : {false, true}) {
          Case c{"jpeg space " + std::to_string(space) + " dct " + std::to_string(dct) +
                     (huffman ? " huffman" : "") + (progressive ? " progressive" : ""),
                 PictureFormat::Jpeg,
                 [=](FormatParams& f) {
                   f.JPEG_ColorSpace = space;
                   f.JPEG_DCTMethod = dct;
                   f.JPEG_OptimalHuffman = huffman;
                   f.JPEG_Progressive = progressive;
                   // Quality is fixed so that the PSNR bound below applies equally to every
                   // combination.
                   f.JPEG_Quality = 90;
                 },
                 space == 1 ? Expect::Grey : Expect::Lossy, 30, -1,
                 [=](const FormatParams& r) {
                   EXPECT_EQ(r.JPEG_ColorSpace, space);
                   EXPECT_EQ(r.JPEG_Progressive, progressive);
                 }};
          // Colour space 1 is decoded outside check(), because the result must be grey and is
          // measured against the luminance rather than the colours.
          if (space == 1) {
            // Grey levels: compared with the luminance, within the same bound.
            c.expect = Expect::Lossy;
            FormatParams f;
            // The case's own setter fills the options, so this branch encodes exactly what check()
            // would.
            c.options(f);
            ByteVector bytes;
            ASSERT_TRUE(encodePictureBytes(picture, f, PictureFormat::Jpeg, bytes));
            const DecodeResult r = testing::decode(bytes, PictureFormat::Jpeg);
            ASSERT_EQ(r.status, DecodeStatus::Ok);
            const Plane24& back = r.frames[0].picture;
            // Every decoded pixel must have equal red, green and blue; one coloured pixel stops
            // the case.
            for (int y = 0; y < back.height(); ++y)
              for (int x = 0; x < back.width(); ++x) {
                const auto px = testing::rgbAt(back, x, y);
                ASSERT_EQ(px[0], px[1]);
                ASSERT_EQ(px[1], px[2]);
              }
            EXPECT_GE(testing::psnr(back, testing::greyOf(picture, false)), 30) << c.name;
            // Only the colour space is checked on this path; the progressive flag is not compared
            // for grey files.
            EXPECT_EQ(r.params.JPEG_ColorSpace, 1);
            continue;
          }
          check(c, picture);
        }
}

TEST(CodecRoundTrip, JpegQualityAndSmoothingChangeTheResult) {
  const Plane24 picture = testing::smooth(96, 64);
  // Encodes the shared picture with only quality and smoothing set, leaving every other JPEG
  // option at its default.
  auto encoded = [&](int quality, int smooth) {
    FormatParams f;
    f.JPEG_Quality = quality;
    f.JPEG_Smooth = smooth;
    ByteVector bytes;
    EXPECT_TRUE(encodePictureBytes(picture, f, PictureFormat::Jpeg, bytes));
    return bytes;
  };
  // low and high differ only in quality, and smoothed and high only in smoothing, so each
  // comparison isolates one option.
  const ByteVector low = encoded(10, 0), high = encoded(95, 0), smoothed = encoded(95, 80);
  EXPECT_LT(low.size(), high.size());
  // Smoothing is required only to change the bytes; nothing bounds which way it moves size or
  // PSNR.
  EXPECT_NE(smoothed, high);
  const double pLow = testing::psnr(testing::decode(low, PictureFormat::Jpeg).frames[0].picture, picture);
  const double pHigh = testing::psnr(testing::decode(high, PictureFormat::Jpeg).frames[0].picture, picture);
  // Lower quality must measurably lose detail, and quality 95 must clear a bound higher than the
  // 30 used elsewhere.
  EXPECT_LT(pLow, pHigh);
  EXPECT_GE(pHigh, 35);
}

TEST(CodecRoundTrip, LossyTiffAndQuantisedGif) {
  const Plane24 picture = testing::smooth(80, 48);
  // Both compression values store the colour picture lossily and are held to the same PSNR bound
  // as plain JPEG.
  for (int compression : {6, 7})
    check(Case{"tiff jpeg " + std::to_string(compression), PictureFormat::Tiff,
               [=](FormatParams& f) {
                 f.TIFF_Compression = compression;
                 f.JPEG_Quality = 90;
               },
               Expect::Lossy, 30, -1,
               // Old JPEG is written as JPEG.
               [](const FormatParams& r) { EXPECT_EQ(r.TIFF_Compression, 7); }},
          picture);
  // A picture with more colours than a palette holds is quantised, so GIF is compared by PSNR,
  // with a bound of 28 for this picture.
  check(Case{"gif quantised", PictureFormat::Gif, nullptr, Expect::Lossy, 28, -1, nullptr}, testing::manyColours(64, 48));
  // The smooth picture quantises better and is held to 30.
  check(Case{"gif quantised smooth", PictureFormat::Gif, nullptr, Expect::Lossy, 30, -1, nullptr}, picture);
}

TEST(CodecRoundTrip, GifTransparencyIsTheBottomLeftColour) {
  Plane24 picture = testing::fewColours(20, 10, 6);
  // The corner at x 0, y 9 is the bottom-left pixel of this 20 × 10 picture; its colour becomes
  // the transparent one.
  const auto corner = testing::rgbAt(picture, 0, 9);
  FormatParams f;
  f.GIF_Transparent = true;
  ByteVector bytes;
  ASSERT_TRUE(encodePictureBytes(picture, f, PictureFormat::Gif, bytes));
  // The background passed to the decoder replaces transparent pixels, so (1,2,3) marks every pixel
  // that was made transparent.
  const ColorRecord background = ColorRecord::fromRgb(1, 2, 3);
  const DecodeResult r = testing::decode(bytes, PictureFormat::Gif, false, background);
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  EXPECT_TRUE(r.params.GIF_Transparent);
  const Plane24& back = r.frames[0].picture;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const auto was = testing::rgbAt(picture, x, y);
      const auto now = testing::rgbAt(back, x, y);
      // Any pixel sharing the corner's colour, anywhere in the picture, is expected to come back
      // as the background; every other pixel must be unchanged.
      const std::array<int, 3> expected = was == corner ? std::array<int, 3>{1, 2, 3} : was;
      EXPECT_EQ(now, expected) << x << "," << y;
    }
  // GIF87a has no transparency: the option is left out.
  f.GIF_Version = QStringLiteral("GIF87a");
  // GIF_Transparent is still true in f, so the writer itself must leave out the option for this
  // version.
  ASSERT_TRUE(encodePictureBytes(picture, f, PictureFormat::Gif, bytes));
  const DecodeResult r87 = testing::decode(bytes, PictureFormat::Gif, false, background);
  EXPECT_FALSE(r87.params.GIF_Transparent);
  // Without transparency nothing is replaced by the background, so every pixel matches the source.
  EXPECT_TRUE(testing::samePixels(r87.frames[0].picture, picture));
}

// --- files ------------------------------------------------------------------------------

class CodecFiles : public ::testing::Test {
 protected:
  // Each test gets its own empty folder, which QTemporaryDir removes with its contents when the
  // fixture is destroyed.
  QTemporaryDir dir;
  // Joins a file name to the temporary folder.
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(CodecFiles, TheExtensionChoosesTheFormat) {
  const Plane24 picture = testing::fewColours(12, 9, 4);
  // One name per writable extension; no format is passed, so the path alone must choose it.
  for (const char* name : {"a.jpg", "b.gif", "c.tif", "d.pcx", "e.png", "f.bmp", "g.tga", "h.pxm", "i.ppm",
                           "j.pgm", "k.pbm"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(encodePictureFile(path(name), picture, FormatParams{}), EncodeStatus::Ok);
    const DecodeResult r = decodePictureFile(path(name), ColorRecord{}, false);
    ASSERT_EQ(r.status, DecodeStatus::Ok);
    EXPECT_EQ(r.frames[0].picture.width(), 12);
    // countFrames reads the saved file and finds the single picture each of these formats holds.
    EXPECT_EQ(countFrames(path(name)), 1);
  }
  QFile png(path("e.png"));
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  // The first four bytes of the PNG signature show that the .png name really produced a PNG.
  EXPECT_TRUE(png.read(4) == QByteArray("\x89PNG", 4));
  // .ico is a known format but not a writable one, so it is refused like an unknown extension.
  EXPECT_EQ(encodePictureFile(path("x.ico"), picture, FormatParams{}), EncodeStatus::Unsupported);
  EXPECT_EQ(encodePictureFile(path("x.txt"), picture, FormatParams{}), EncodeStatus::Unsupported);
  // A refused save must not create the file.
  EXPECT_FALSE(QFile::exists(path("x.ico")));
  // An empty picture is refused even under a writable extension.
  EXPECT_EQ(encodePictureFile(path("y.bmp"), Plane24{}, FormatParams{}), EncodeStatus::Unsupported);
  EXPECT_EQ(decodePictureFile(path("missing.png"), ColorRecord{}, false).status, DecodeStatus::CannotOpen);
  // A folder path fails to open, like a missing file.
  EXPECT_EQ(decodePictureFile(dir.path(), ColorRecord{}, false).status, DecodeStatus::CannotOpen);
  // A file that cannot be opened counts zero frames instead of failing.
  EXPECT_EQ(countFrames(path("missing.gif")), 0);
}

TEST_F(CodecFiles, AFileWithAnotherFormatsSignatureIsReadAsThatFormat) {
  const Plane24 picture = testing::fewColours(8, 8, 3);
  // The format is given explicitly, so a PNG is written under a .bmp name.
  ASSERT_EQ(encodePictureFile(path("really-png.bmp"), picture, FormatParams{}, PictureFormat::Png),
            EncodeStatus::Ok);
  // The reader goes by the file's contents: the PNG is decoded exactly despite the .bmp extension.
  const DecodeResult r = decodePictureFile(path("really-png.bmp"), ColorRecord{}, false);
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  EXPECT_TRUE(testing::samePixels(r.frames[0].picture, picture));
}

// A saved file is written as it is encoded, through a buffer and, for TIFF,
// with seeks back: it must hold exactly the bytes encoded in memory. The
// picture is larger than the write buffer.
TEST_F(CodecFiles, ASavedFileHoldsTheEncodedBytes) {
  // 500 × 300 is 450000 bytes of raw colour, far past any single buffered write.
  const Plane24 picture = testing::manyColours(500, 300);
  // Palette-sized picture used for the run-length cases, which BMP applies only when a palette
  // holds the picture.
  const Plane24 palette = testing::fewColours(500, 300, 40);
  struct FileCase {
    const char* name;
    const Plane24* picture;
    std::function<void(FormatParams&)> options;
    // Passed to both encoders; only the OS/2 case sets it, to 0.
    int bmpVersion = -1;
  };
  const FileCase cases[] = {
      {"plain.bmp", &picture, {}},
      {"rle.bmp", &palette, [](FormatParams& f) { f.BMP_Compression = 1; }},
      {"os2.bmp", &picture, {}, 0},
      {"plain.tif", &picture, [](FormatParams& f) { f.TIFF_Compression = 0; }},
      {"lzw.tif", &picture, [](FormatParams& f) { f.TIFF_Compression = 5; }},
      {"jpeg.tif", &picture, [](FormatParams& f) { f.TIFF_Compression = 6; }},
      {"fax.tif", &picture, [](FormatParams& f) { f.TIFF_Compression = 4; }},
      {"stored.png", &picture, [](FormatParams& f) { f.PNG_Compression = 0; }},
      {"interlaced.png", &picture, [](FormatParams& f) { f.PNG_Interlaced = true; }},
      {"plain.jpg", &picture, {}},
      {"progressive.jpg", &picture, [](FormatParams& f) { f.JPEG_Progressive = true; }},
      {"a.gif", &picture, {}},
      {"plain.pcx", &picture, [](FormatParams& f) { f.PCX_Compression = 0; }},
      {"rle.pcx", &palette, [](FormatParams& f) { f.PCX_Compression = 1; }},
      {"a.tga", &picture, {}},
      {"a.ppm", &picture, {}},
      {"a.pgm", &picture, {}},
      {"a.pbm", &picture, {}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormatParams f;
    if (c.options) c.options(f);
    ByteVector bytes;
    // The in-memory encoding takes its format from the name, as the file writer does when given
    // PictureFormat::Unknown, so both encode the same way.
    const PictureFormat format = formatOfPath(QString::fromLatin1(c.name));
    ASSERT_TRUE(encodePictureBytes(*c.picture, f, format, bytes, c.bmpVersion));
    ASSERT_EQ(encodePictureFile(path(c.name), *c.picture, f, PictureFormat::Unknown, c.bmpVersion),
              EncodeStatus::Ok);
    QFile file(path(c.name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Sizes are compared first, so memcmp never reads past the shorter buffer.
    ASSERT_EQ(static_cast<size_t>(written.size()), bytes.size());
    EXPECT_EQ(std::memcmp(written.constData(), bytes.data(), bytes.size()), 0);
  }
}

TEST_F(CodecFiles, AFailingWriteLeavesTheOldFileIntact) {
  const QString target = path("old.bmp");
  const Plane24 small = testing::fewColours(4, 4, 2);
  // The old file is a valid small picture whose bytes must survive every failed save below.
  ASSERT_EQ(encodePictureFile(target, small, FormatParams{}), EncodeStatus::Ok);
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();

  // Files may not grow past 4 KB: the new picture's write stops half-way,
  // whichever writer streams it.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limit = saved;
  // Only the soft limit is lowered, so the saved limits can be restored without privileges.
  limit.rlim_cur = 4096;
  // 200 × 200 colours take 120000 raw bytes, far beyond 4096, so no format fits under the limit.
  const Plane24 large = testing::manyColours(200, 200);
  for (const PictureFormat format : {PictureFormat::Bmp, PictureFormat::Tiff, PictureFormat::Png,
                                     PictureFormat::Jpeg, PictureFormat::Gif, PictureFormat::Pcx,
                                     PictureFormat::Tga, PictureFormat::Ppm}) {
    SCOPED_TRACE(static_cast<int>(format));
    QString reason;
    // The limit is applied just around the save, so the reads and directory listings below are not
    // limited.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const EncodeStatus st = encodePictureFile(target, large, FormatParams{}, format, -1, &reason);
    // Restored before any expectation runs, so a failed assertion never leaves the process
    // limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(st, EncodeStatus::CannotWrite);
    // The reason reported is the system's text for EFBIG, so the actual cause reaches the caller.
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));

    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.bmp")});
  }
  // A folder that does not exist cannot be written either.
  EXPECT_EQ(encodePictureFile(path("no/such/folder.bmp"), small, FormatParams{}), EncodeStatus::CannotWrite);
}

// --- table --------------------------------------------------------------------------------

TEST(CodecTable, FormatsByExtension) {
  // Upper-case entries show that the extension match ignores case; a bare "png" has no extension,
  // and "dir.png/a" shows the extension is taken only from the last path component.
  const std::pair<const char*, PictureFormat> cases[] = {
      {"a.tif", PictureFormat::Tiff},  {"a.TIFF", PictureFormat::Tiff}, {"a.gif", PictureFormat::Gif},
      {"a.jpg", PictureFormat::Jpeg},  {"a.JPEG", PictureFormat::Jpeg}, {"a.jpe", PictureFormat::Jpeg},
      {"a.pcx", PictureFormat::Pcx},   {"a.bmp", PictureFormat::Bmp},   {"a.dib", PictureFormat::Bmp},
      {"a.rle", PictureFormat::Bmp},   {"a.ico", PictureFormat::Ico},   {"a.cur", PictureFormat::Cur},
      {"a.png", PictureFormat::Png},   {"a.wmf", PictureFormat::Wmf},   {"a.emf", PictureFormat::Emf},
      {"a.tga", PictureFormat::Tga},   {"a.targa", PictureFormat::Tga}, {"a.vda", PictureFormat::Tga},
      {"a.icb", PictureFormat::Tga},   {"a.vst", PictureFormat::Tga},   {"a.pix", PictureFormat::Tga},
      {"a.pxm", PictureFormat::Pxm},   {"a.ppm", PictureFormat::Ppm},   {"a.pgm", PictureFormat::Pgm},
      {"a.pbm", PictureFormat::Pbm},   {"a.avi", PictureFormat::Avi},   {"a.txt", PictureFormat::Unknown},
      {"png", PictureFormat::Unknown}, {"dir.png/a", PictureFormat::Unknown},
  };
  // The name is streamed with a failure to show which entry mismatched.
  for (const auto& [name, format] : cases) EXPECT_EQ(formatOfPath(QString::fromLatin1(name)), format) << name;
}

TEST(CodecTable, DialogFiltersInQtForm) {
  // Qt's form: "caption (patterns)" entries separated by ";;", led by one entry that unites every
  // readable extension.
  EXPECT_EQ(
      openDialogFilter(),
      QStringLiteral(
          "All supported graphics (*.tif *.tiff *.gif *.jpg *.jpeg *.jpe *.pcx *.bmp *.dib *.rle *.ico *.cur "
          "*.png *.wmf *.emf *.tga *.targa *.vda *.icb *.vst *.pix *.pxm *.ppm *.pgm *.pbm *.avi);;"
          "TIFF Bitmap (TIF;TIFF) (*.tif *.tiff);;CompuServe Bitmap (GIF) (*.gif);;"
          "JPEG Bitmap (JPG;JPEG;JPE) (*.jpg *.jpeg *.jpe);;PaintBrush (PCX) (*.pcx);;"
          "Windows Bitmap (BMP;DIB;RLE) (*.bmp *.dib *.rle);;Windows Icon (ICO) (*.ico);;"
          "Windows Cursor (CUR) (*.cur);;Portable Network Graphics (PNG) (*.png);;"
          "Windows Metafile (WMF) (*.wmf);;Enhanced Windows Metafile (EMF) (*.emf);;"
          "Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX) (*.tga *.targa *.vda *.icb *.vst *.pix);;"
          "Portable Pixmap, GreyMap, BitMap (PXM;PPM;PGM;PBM) (*.pxm *.ppm *.pgm *.pbm);;"
          "Video for Windows (AVI) (*.avi)"));
  // The pipe-separated form alternates caption and pattern, and lists only writable formats, .bmp
  // twice.
  EXPECT_EQ(saveFilterText(),
            QStringLiteral("JPEG Bitmap (JPG)|*.jpg|CompuServe Bitmap (GIF)|*.gif|TIFF Bitmap (TIF)|*.tif|"
                           "PaintBrush (PCX)|*.pcx|Portable Network Graphics (PNG)|*.png|"
                           "Windows Bitmap (BMP)|*.bmp|OS/2 Bitmap (BMP)|*.bmp|Targa Bitmap (TGA)|*.tga|"
                           "Portable PixMap (PXM)|*.pxm|Portable PixMap (PPM)|*.ppm|"
                           "Portable GreyMap (PGM)|*.pgm|Portable Bitmap (PBM)|*.pbm"));
  // The same save entries in Qt's form; the two .bmp entries differ only in caption.
  EXPECT_EQ(saveDialogFilter(),
            QStringLiteral("JPEG Bitmap (JPG) (*.jpg);;CompuServe Bitmap (GIF) (*.gif);;"
                           "TIFF Bitmap (TIF) (*.tif);;PaintBrush (PCX) (*.pcx);;"
                           "Portable Network Graphics (PNG) (*.png);;Windows Bitmap (BMP) (*.bmp);;"
                           "OS/2 Bitmap (BMP) (*.bmp);;Targa Bitmap (TGA) (*.tga);;"
                           "Portable PixMap (PXM) (*.pxm);;Portable PixMap (PPM) (*.ppm);;"
                           "Portable GreyMap (PGM) (*.pgm);;Portable Bitmap (PBM) (*.pbm)"));
  // Each filter maps back to itself; the OS/2 entry writes version 3.
  for (const SaveFilter& f : saveFilters()) {
    // The name built from an entry must find that very entry, not a copy or another entry with the
    // same pattern.
    EXPECT_EQ(saveFilterOfName(saveFilterName(f)), &f);
    EXPECT_TRUE(canWrite(f.format));
    // The OS/2 entry is the only one that sets a BMP version, and it sets 3; every other entry
    // leaves -1.
    EXPECT_EQ(f.bmpVersion, QLatin1String(f.caption) == QLatin1String("OS/2 Bitmap (BMP)") ? 3 : -1);
  }
  EXPECT_EQ(saveFilterOfName(QStringLiteral("Nothing (*.x)")), nullptr);
  // Two entries match .bmp; lookup by path yields the Windows one, which comes first in the list.
  EXPECT_EQ(saveFilterOfPath(QStringLiteral("a.bmp"))->caption, std::string("Windows Bitmap (BMP)"));
  // .ico has a format but no save entry, so lookup by path finds none.
  EXPECT_EQ(saveFilterOfPath(QStringLiteral("a.ico")), nullptr);
}

}  // namespace
}  // namespace q24
