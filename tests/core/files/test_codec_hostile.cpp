// Hostile files: headers claiming huge pictures over a few bytes of data,
// progressive JPEGs of endless scans, sequences of many frames, and paths
// that are no regular files. What a decode costs is measured: the pictures
// the readers allocate and, under AddressSanitizer, every heap allocation
// made meanwhile.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <map>

// The sanitizer runtime calls these on every allocation; GCC ships no header for them.
#if defined(__SANITIZE_ADDRESS__)
#define Q24_HEAP_HOOKS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

#include "files/codecs/codec_detail.h"
#include "fixture_builders.h"

namespace q24 {
namespace {

using testing::ByteVector;
using testing::Bytes;

// No file of under a kilobyte may cost more.
constexpr int64_t Budget = int64_t{64} << 20;

// Heap bytes allocated while counting, frees not subtracted: at least the peak.
std::atomic<bool> countingHeap{false};
// Reset to zero by decodeCounting before each decode.
std::atomic<int64_t> heapBytes{0};

#if defined(Q24_HEAP_HOOKS)
// Allocations on any thread count while the flag is set, including threads a decoder starts.
void onMalloc(const volatile void*, size_t size) {
  if (countingHeap.load(std::memory_order_relaxed)) heapBytes.fetch_add(static_cast<int64_t>(size));
}
// Frees are ignored, so the total can only overstate the peak.
void onFree(const volatile void*) {}
// Hooks are installed during static initialisation; a nonzero result means they took.
const bool heapHooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
#else
// Without AddressSanitizer only picture bytes are counted, which the first test reports.
const bool heapHooked = false;
#endif

// What one decode costs: the pictures the readers allocate (large ones are
// mapped, past any heap hook) plus the heap.
struct Cost {
  DecodeResult result;
  int64_t bytes = 0;
};

// The readers add the bytes of each picture they allocate to the registered counter, while the
// heap counter runs only for the decode itself. all = true asks for every frame, so a multi-frame
// file is charged for all of them.
Cost decodeCounting(const ByteVector& bytes, PictureFormat format) {
  std::atomic<int64_t> pictures{0};
  codecs::countPictureBytes(&pictures);
  heapBytes = 0;
  countingHeap = true;
  Cost c;
  c.result = testing::decode(bytes, format, true);
  countingHeap = false;
  codecs::countPictureBytes(nullptr);
  c.bytes = pictures + heapBytes;
  return c;
}

// The encoder's result is not checked; callers assert that the bytes are non-empty where it
// matters.
ByteVector encoded(const Plane24& p, PictureFormat format, const std::function<void(FormatParams&)>& set = nullptr) {
  FormatParams f;
  if (set) set(f);
  ByteVector out;
  encodePictureBytes(p, f, format, out);
  return out;
}

// A TIFF page of w x h whose one strip is `strip`, stored as it is.
ByteVector rawStripTiff(uint32_t w, uint32_t h, int bits, int samples, uint16_t compression, const ByteVector& strip,
                        bool floats = false) {
  // TIFFWriteRawStrip stores the strip bytes as given, without compressing them, so the header can
  // claim a far larger picture than the data holds. A single-sample page is declared min-is-white.
  return testing::tiffPage([&](TIFF* t) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    if (floats) TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    TIFFWriteRawStrip(t, 0, const_cast<uint8_t*>(strip.data()), static_cast<tmsize_t>(strip.size()));
  });
}

struct Hostile {
  std::string name;
  PictureFormat format;
  ByteVector bytes;
};

std::vector<Hostile> hostileFiles() {
  std::vector<Hostile> h;
  const std::vector<std::array<int, 3>> two = {{10, 20, 30}, {40, 50, 60}};
  // A BMP made of a 14-byte file header, a 40-byte info header (width, rows, 1 plane, 8 bits,
  // compression 1, two colours used), the two palette entries as blue, green, red, 0, and then the
  // RLE codes.
  auto rle8 = [&](int w, int rows, const ByteVector& codes) {
    Bytes b;
    b.text("BM").u32(14 + 40 + 8 + static_cast<uint32_t>(codes.size())).u32(0).u32(14 + 40 + 8);
    b.u32(40).u32(static_cast<uint32_t>(w)).u32(static_cast<uint32_t>(rows)).u16(1).u16(8).u32(1);
    b.u32(static_cast<uint32_t>(codes.size())).u32(0).u32(0).u32(2).u32(0);
    for (const auto& c : two) b.u8(c[2]).u8(c[1]).u8(c[0]).u8(0);
    b.v.insert(b.v.end(), codes.begin(), codes.end());
    return b.v;
  };
  // Codes 0, 1 end the bitmap at once, so a 16383-square picture comes with no pixel data.
  h.push_back({"bmp rle8 16383 x 16383 of an end only", PictureFormat::Bmp, rle8(16383, 16383, {0, 1})});
  ByteVector runs;
  // Each pair 12, 1 is a run of 12 pixels of colour 1, one full row at width 12: 470 rows are
  // given against a claimed 16777225.
  for (int i = 0; i < 470; ++i) runs.insert(runs.end(), {12, 1});
  runs.insert(runs.end(), {0, 1});
  h.push_back({"bmp rle8 12 x 16777225", PictureFormat::Bmp, rle8(12, 16777225, runs)});

  // A reader that allocated the whole screen would spend 16383 * 16383 * 3 bytes on a 1 x 1 frame.
  ByteVector gif = testing::makeGif(16383, 16383, {testing::GifFrame{0, 0, 1, 1, {0}}});
  h.push_back({"gif 1 x 1 on a 16383 x 16383 screen", PictureFormat::Gif, gif});
  // Composing every frame on the full screen would cost 40 * 2048 * 2048 * 3 = 503316480 bytes,
  // well over the 64 MiB budget.
  std::vector<testing::GifFrame> dots(40, testing::GifFrame{0, 0, 1, 1, {1}});
  h.push_back({"gif of 40 frames on a 2048 x 2048 screen", PictureFormat::Gif, testing::makeGif(2048, 2048, dots)});

  for (bool progressive : {true, false}) {
    ByteVector jpeg = encoded(testing::smooth(16, 16), PictureFormat::Jpeg, [&](FormatParams& f) {
      f.JPEG_Progressive = progressive;
      f.JPEG_OptimalHuffman = true;
    });
    // A real 16 x 16 JPEG, baseline and progressive, whose frame header now claims 16000 x 16000.
    testing::setJpegSize(jpeg, 16000, 16000);
    h.push_back({progressive ? "progressive jpeg claiming 16000 x 16000" : "jpeg claiming 16000 x 16000",
                 PictureFormat::Jpeg, jpeg});
  }

  ByteVector png =
      encoded(testing::fewColours(4, 4, 2), PictureFormat::Png, [](FormatParams& f) { f.PNG_Compression = 9; });
  // setPngSize recomputes the header chunk's CRC, so the file passes the chunk checks and only the
  // size is false.
  testing::setPngSize(png, 16000, 16000);
  h.push_back({"png claiming 16000 x 16000", PictureFormat::Png, png});
  // An icon whose PNG entry claims 2^32 - 1 pixels each way.
  ByteVector huge = png;
  testing::setPngSize(huge, 0xffffffff, 0xffffffff);
  Bytes ico;
  // Icon directory: reserved 0, type 1, one entry; the entry gives width and height bytes 0, no
  // palette, 1 plane, 32 bits, the PNG's length, and offset 22 (6 + 16).
  ico.u16(0).u16(1).u16(1).u8(0).u8(0).u8(0).u8(0).u16(1).u16(32).u32(static_cast<uint32_t>(huge.size())).u32(22);
  ico.v.insert(ico.v.end(), huge.begin(), huge.end());
  h.push_back({"icon of a png claiming 2^32 - 1 each way", PictureFormat::Ico, ico.v});

  const ByteVector sixteen(16, 0x55);
  struct Tiff {
    const char* name;
    int bits, samples;
    uint16_t compression;
    bool floats;
  };
  // Each compression gets a 16383-square page over the same 16-byte strip; the fax kinds are
  // 1-bit, single-sample.
  for (const Tiff& t : {Tiff{"none", 8, 3, COMPRESSION_NONE, false}, Tiff{"lzw", 8, 3, COMPRESSION_LZW, false},
                        Tiff{"deflate", 8, 3, COMPRESSION_ADOBE_DEFLATE, false},
                        Tiff{"packbits", 8, 3, COMPRESSION_PACKBITS, false},
                        Tiff{"jpeg", 8, 3, COMPRESSION_JPEG, false},
                        Tiff{"fax g4", 1, 1, COMPRESSION_CCITTFAX4, false},
                        Tiff{"fax g3", 1, 1, COMPRESSION_CCITTFAX3, false},
                        Tiff{"float", 32, 3, COMPRESSION_LZW, true}})
    h.push_back({std::string("tiff 16383 x 16383 in a 16-byte ") + t.name + " strip", PictureFormat::Tiff,
                 rawStripTiff(16383, 16383, t.bits, t.samples, t.compression, sixteen, t.floats)});

  Bytes pcx;
  // A 128-byte PCX header: manufacturer 10, version 5, RLE encoding, 8 bits, a window of 0..15999
  // each way, 72 dpi, and a 48-byte palette; then 3 planes of 16000 bytes a line and 58 filler
  // bytes. The data that follows is two runs of 63 zero bytes.
  pcx.u8(10).u8(5).u8(1).u8(8).u16(0).u16(0).u16(15999).u16(15999).u16(72).u16(72).zeros(48);
  pcx.u8(0).u8(3).u16(16000).u16(1).zeros(58).bytes({0xff, 0, 0xff, 0});
  h.push_back({"pcx claiming 16000 x 16000", PictureFormat::Pcx, pcx.v});
  Bytes tga;
  // TGA type 10 (RLE true colour) of 16000 x 16000 at 24 bits, followed by a single packet: 0xff
  // is a run of 128 pixels of the next three bytes.
  tga.u8(0).u8(0).u8(10).u16(0).u16(0).u8(0).u16(0).u16(0).u16(16000).u16(16000).u8(24).u8(0).bytes({0xff, 1, 2, 3});
  h.push_back({"tga claiming 16000 x 16000", PictureFormat::Tga, tga.v});
  // A binary PBM header followed by just two data bytes.
  const std::string pbm = "P4 16000 16000\n\x01\x02";
  h.push_back({"pbm claiming 16000 x 16000", PictureFormat::Pbm, ByteVector(pbm.begin(), pbm.end())});
  return h;
}

// Each file is under a kilobyte; decoding it must fail and cost at most Budget.
TEST(HostileFiles, SmallFilesClaimingHugePicturesAreRefusedCheaply) {
  if (!heapHooked) std::cout << "no heap hooks in this build: only pictures are counted\n";
  for (const Hostile& h : hostileFiles()) {
    SCOPED_TRACE(h.name);
    ASSERT_FALSE(h.bytes.empty());
    ASSERT_LT(h.bytes.size(), 1024u);
    const Cost c = decodeCounting(h.bytes, h.format);
    EXPECT_NE(c.result.status, DecodeStatus::Ok);
    EXPECT_LE(c.bytes, Budget);
  }
}

// Only the cost is checked, not the status; seen > 0 confirms that the seed folders were found at
// all.
TEST(HostileFiles, NoSeedUnderAKilobyteCostsMoreThanTheBudget) {
  // Every input that ever made a reader fail is kept among the fuzzers' seeds.
  const std::map<QString, PictureFormat> formats = {
      {QStringLiteral("bmp"), PictureFormat::Bmp},   {QStringLiteral("ico"), PictureFormat::Ico},
      {QStringLiteral("pcx"), PictureFormat::Pcx},   {QStringLiteral("tga"), PictureFormat::Tga},
      {QStringLiteral("pnm"), PictureFormat::Ppm},   {QStringLiteral("png"), PictureFormat::Png},
      {QStringLiteral("jpeg"), PictureFormat::Jpeg}, {QStringLiteral("gif"), PictureFormat::Gif},
      {QStringLiteral("tiff"), PictureFormat::Tiff}};
  int seen = 0;
  for (const auto& [folder, format] : formats) {
    QDirIterator it(QStringLiteral(Q24_FUZZ_SEEDS "/") + folder, QDir::Files);
    while (it.hasNext()) {
      const QString path = it.next();
      const ByteVector bytes = testing::readAll(path);
      if (bytes.size() >= 1024) continue;
      SCOPED_TRACE(path.toStdString());
      ++seen;
      EXPECT_LE(decodeCounting(bytes, format).bytes, Budget);
    }
  }
  EXPECT_GT(seen, 0);
}

// These legitimately large pictures check that the readers' limits still let genuine large files
// through; the far corner's pixel checks that the whole picture was decoded.
TEST(HostileFiles, LargePicturesOfOurWritersStillOpen) {
  // Blank pictures compress the most, so each file is near its format's
  // highest ratio.
  Plane24 blank(6000, 4000);
  fillColor(blank, 255, 255, 255);
  struct Case {
    const char* name;
    PictureFormat format;
    std::function<void(FormatParams&)> set;
  };
  const Case cases[] = {
      {"png", PictureFormat::Png, [](FormatParams& f) { f.PNG_Compression = 9; }},
      {"jpeg", PictureFormat::Jpeg, [](FormatParams& f) { f.JPEG_OptimalHuffman = true; }},
      {"progressive jpeg", PictureFormat::Jpeg, [](FormatParams& f) { f.JPEG_Progressive = true; }},
      {"gif", PictureFormat::Gif, nullptr},
      {"tiff lzw", PictureFormat::Tiff, [](FormatParams& f) { f.TIFF_Compression = 5; }},
      {"tiff packbits", PictureFormat::Tiff, [](FormatParams& f) { f.TIFF_Compression = 8; }},
      {"tiff g4", PictureFormat::Tiff, [](FormatParams& f) { f.TIFF_Compression = 4; }},
      {"bmp rle8", PictureFormat::Bmp, [](FormatParams& f) { f.BMP_Compression = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVector bytes = encoded(blank, c.format, c.set);
    ASSERT_FALSE(bytes.empty());
    const DecodeResult r = testing::decode(bytes, c.format);
    ASSERT_EQ(r.status, DecodeStatus::Ok);
    EXPECT_EQ(r.frames[0].picture.width(), 6000);
    EXPECT_EQ(r.frames[0].picture.height(), 4000);
    EXPECT_EQ(testing::rgbAt(r.frames[0].picture, 5999, 3999), (std::array<int, 3>{255, 255, 255}));
  }
}

// A 64 x 64 G4 TIFF is written, its raw strip 0 is read back through libtiff and rewrapped by
// rawStripTiff: the whole strip decodes Ok, while half of it must give WrongFormat instead of a
// picture padded with white.
TEST(HostileFiles, FaxStripsEndingBeforeTheirRowsAreRefused) {
  // libtiff fills the rows a fax strip misses with white and only warns.
  const ByteVector whole = encoded(testing::smooth(64, 64), PictureFormat::Tiff,
                                   [](FormatParams& f) { f.TIFF_Compression = 4; });
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("g4.tif"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(whole.data()), static_cast<qint64>(whole.size()));
  file.close();
  TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
  ASSERT_NE(t, nullptr);
  ByteVector strip(static_cast<size_t>(TIFFRawStripSize(t, 0)));
  ASSERT_EQ(TIFFReadRawStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size())),
            static_cast<tmsize_t>(strip.size()));
  TIFFClose(t);
  ASSERT_EQ(testing::decode(rawStripTiff(64, 64, 1, 1, COMPRESSION_CCITTFAX4, strip), PictureFormat::Tiff).status,
            DecodeStatus::Ok);
  strip.resize(strip.size() / 2);
  EXPECT_EQ(testing::decode(rawStripTiff(64, 64, 1, 1, COMPRESSION_CCITTFAX4, strip), PictureFormat::Tiff).status,
            DecodeStatus::WrongFormat);
}

// The byte offsets of the markers of a JPEG, skipping entropy-coded data.
std::vector<size_t> scanStarts(const ByteVector& jpeg) {
  // Entropy-coded data follows each 0xff with 0x00 or a restart code, so 0xff 0xda there marks the
  // start of a scan.
  std::vector<size_t> starts;
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda) starts.push_back(i);
  return starts;
}

TEST(HostileFiles, JpegsOfEndlessScansOrEndingEarlyAreRefused) {
  const ByteVector jpeg =
      encoded(testing::smooth(64, 64), PictureFormat::Jpeg, [](FormatParams& f) { f.JPEG_Progressive = true; });
  ASSERT_EQ(testing::decode(jpeg, PictureFormat::Jpeg).status, DecodeStatus::Ok);
  const std::vector<size_t> scans = scanStarts(jpeg);
  ASSERT_GT(scans.size(), 2u);
  // The last scan, a refinement, repeated until the file has 600 of them.
  const ByteVector last(jpeg.begin() + static_cast<ptrdiff_t>(scans.back()), jpeg.end() - 2);
  ByteVector endless(jpeg.begin(), jpeg.end() - 2);
  // n starts at the real scan count, so the file ends up with 600 scans before its end marker.
  for (size_t n = scans.size(); n < 600; ++n) endless.insert(endless.end(), last.begin(), last.end());
  endless.insert(endless.end(), {0xff, 0xd9});
  EXPECT_EQ(testing::decode(endless, PictureFormat::Jpeg).status, DecodeStatus::WrongFormat);
  // Scans cut short and closed by an end marker: a truncated file, not a grey one.
  const ByteVector baseline = encoded(testing::smooth(64, 64), PictureFormat::Jpeg);
  // Three cuts: 100 bytes into the baseline's last scan, 40 bytes into the progressive file's
  // second scan, and 10 bytes before its last scan begins.
  for (const auto& [file, cut] : {std::pair{&baseline, scanStarts(baseline).back() + 100},
                                  std::pair{&jpeg, scans[1] + 40}, std::pair{&jpeg, scans.back() - 10}}) {
    ByteVector early(file->begin(), file->begin() + static_cast<ptrdiff_t>(cut));
    early.insert(early.end(), {0xff, 0xd9});
    EXPECT_EQ(testing::decode(early, PictureFormat::Jpeg).status, DecodeStatus::WrongFormat) << cut;
  }
}

TEST(NonRegularFiles, AreRefusedWithoutWaiting) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("pipe.png")), gifFifo = dir.filePath(QStringLiteral("pipe.gif"));
  const QString device = dir.filePath(QStringLiteral("zero.png"));
  const QString folder = dir.filePath(QStringLiteral("folder.png"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_EQ(mkfifo(QFile::encodeName(gifFifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
  // Two FIFOs, a link to /dev/zero and a folder, all with picture names; both decodePictureFile
  // and countFrames must give CannotOpen and 0 frames.
  for (const QString& path : {fifo, gifFifo, device, folder}) {
    SCOPED_TRACE(path.toStdString());
    // A reader that waited for the pipe's writer would never return: it runs
    // aside, and a writer opened afterwards lets such a wait end.
    auto read = std::async(std::launch::async, [&path] {
      return std::pair{decodePictureFile(path, ColorRecord{}, false).status, countFrames(path)};
    });
    // After 60 seconds the test fails, then keeps opening a non-blocking writer every 10 ms;
    // opening a FIFO's write end without a reader fails, so the loop retries until the blocked
    // reader is released and get() can return.
    if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "still waiting for a writer";
      while (read.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
      }
    }
    const auto [status, frames] = read.get();
    EXPECT_EQ(status, DecodeStatus::CannotOpen);
    EXPECT_EQ(frames, 0);
  }
}

}  // namespace
}  // namespace q24
