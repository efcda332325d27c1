// Scanning through SANE's test backend: every frame kind the backend offers
// is compared with the device's own bytes read here directly and decoded by
// plain loops.

#include <gtest/gtest.h>
#include <sane/sane.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/scanner.h"
#include "platform/modules/module_loader.h"
#include "files/sane_test_config.h"

namespace q24 {
namespace {

using testing::saneLines;

// One frame as SANE reports it: its parameters and every byte read for it. Lines are laid out
// bytes_per_line apart, padding included.
struct RawFrame {
  SANE_Parameters p{};
  std::vector<uint8_t> bytes;
};

// Every frame of one scan of `device`, read with SANE's own calls. The
// scanner has started SANE before.
std::vector<RawFrame> rawScan(const char* device) {
  std::vector<RawFrame> frames;
  SANE_Handle h = nullptr;
  // If the device fails to open, no frames come back, and scanAndCompare then reports a failed
  // expectation.
  if (sane_open(device, &h) != SANE_STATUS_GOOD) return frames;
  for (;;) {
    // sane_start begins each frame. A three-pass device gives one frame per colour. The loop ends
    // at the frame marked last_frame, or when starting fails.
    if (sane_start(h) != SANE_STATUS_GOOD) break;
    RawFrame f;
    sane_get_parameters(h, &f.p);
    uint8_t buffer[4096];
    SANE_Int n = 0;
    // Reads until sane_read returns anything but SANE_STATUS_GOOD, and appends the n bytes of each
    // chunk.
    while (sane_read(h, buffer, sizeof buffer, &n) == SANE_STATUS_GOOD)
      f.bytes.insert(f.bytes.end(), buffer, buffer + n);
    frames.push_back(std::move(f));
    if (frames.back().p.last_frame) break;
  }
  // Cancelling after the last frame and then closing releases the device, so a Scanner can open it
  // again.
  sane_cancel(h);
  sane_close(h);
  return frames;
}

// Sample i of a line as 8 bits.
int sampleOf(const SANE_Parameters& p, const uint8_t* line, int i) {
  if (p.depth == 8) return line[i];
  if (p.depth == 16) {
    uint16_t v;
    std::memcpy(&v, line + 2 * i, 2);
    // 16-bit samples are read in host byte order and keep only their high byte, so 0xABCD becomes
    // 0xAB, which is 171.
    return v / 256;
  }
  // 1-bit samples are packed most significant bit first, so sample 10 is bit 5 of byte 1. A set
  // bit becomes 255 and a clear bit becomes 0.
  const int bit = (line[i / 8] >> (7 - i % 8)) & 1;
  return bit ? 255 : 0;
}

// A pixel in blue, green, red order, matching the three bytes pixel() reads from a Plane24 row.
struct Bgr {
  int b, g, r;
  bool operator==(const Bgr&) const = default;
};

// The pixel (x, y) the raw frames describe.
Bgr expected(const std::vector<RawFrame>& frames, int x, int y) {
  // Any channel that no frame sets stays 0.
  Bgr c{0, 0, 0};
  for (const RawFrame& f : frames) {
    // Line y starts y * bytes_per_line bytes into the frame, so padding at the end of each line is
    // stepped over and never read as pixels.
    const uint8_t* line = f.bytes.data() + static_cast<size_t>(y) * f.p.bytes_per_line;
    switch (f.p.format) {
      case SANE_FRAME_GRAY: {
        int v = sampleOf(f.p, line, x);
        // In 1-bit gray a set bit means black, so the 255 from sampleOf is inverted to 0.
        if (f.p.depth == 1) v = 255 - v;
        c = {v, v, v};
        break;
      }
      case SANE_FRAME_RGB:
        // RGB frames hold red, green, blue per pixel. They are stored reversed here so they
        // compare with the picture's blue-first bytes.
        c = {sampleOf(f.p, line, 3 * x + 2), sampleOf(f.p, line, 3 * x + 1),
             sampleOf(f.p, line, 3 * x)};
        break;
      // The single-colour frames of a three-pass scan each fill one channel, so the pixel is
      // complete only after all three frames.
      case SANE_FRAME_RED: c.r = sampleOf(f.p, line, x); break;
      case SANE_FRAME_GREEN: c.g = sampleOf(f.p, line, x); break;
      case SANE_FRAME_BLUE: c.b = sampleOf(f.p, line, x); break;
    }
  }
  return c;
}

Bgr pixel(const Plane24& p, int x, int y) {
  const uint8_t* px = p.pictureRow(y) + 3 * x;
  return {px[0], px[1], px[2]};
}

// Scans test:0 and compares every pixel with the raw frames; the frames are
// returned for further checks.
std::vector<RawFrame> scanAndCompare(int width, int height) {
  Scanner scanner;
  // The test backend as configured here offers two devices.
  EXPECT_EQ(scanner.sources().size(), 2u);
  Plane24 picture;
  EXPECT_EQ(scanner.acquire(QStringLiteral("test:0"), {}, picture), ScanResult::Ok);
  // The comparison relies on a second scan of the same device, read directly, giving the same
  // picture that acquire produced.
  std::vector<RawFrame> frames = rawScan("test:0");
  EXPECT_FALSE(frames.empty());
  EXPECT_EQ(picture.width(), width);
  EXPECT_EQ(picture.height(), height);
  // Comparing at mismatched sizes would index past the frames. The expectations above have already
  // recorded the mismatch.
  if (picture.width() != width || picture.height() != height || frames.empty()) return frames;
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!(pixel(picture, x, y) == expected(frames, x, y)) && differing++ < 3)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs";
  EXPECT_EQ(differing, 0);
  return frames;
}

// Whether a picture holds more than one colour, so a comparison means something.
bool varied(const std::vector<RawFrame>& frames) {
  // Compares every byte of a frame with that frame's first byte. A frame of all-equal bytes counts
  // as a single colour.
  for (const RawFrame& f : frames)
    for (uint8_t b : f.bytes)
      if (b != f.bytes.front()) return true;
  return false;
}

TEST(Scanner, RgbFramesOfEightBits) {
  Q24_USE_SANE("rgb8", saneLines({"mode \"Color\"", "test-picture \"Color pattern\""}));
  // The test pattern is 31 pixels wide and 39 lines high in every case below that passes these
  // sizes.
  const std::vector<RawFrame> frames = scanAndCompare(31, 39);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].p.format, SANE_FRAME_RGB);
  EXPECT_TRUE(varied(frames));
}

TEST(Scanner, RgbFramesOfSixteenBitsKeepTheHighByte) {
  Q24_USE_SANE("rgb16",
               saneLines({"mode \"Color\"", "depth 16", "test-picture \"Color pattern\""}));
  const std::vector<RawFrame> frames = scanAndCompare(31, 39);
  ASSERT_EQ(frames.size(), 1u);
  // A 16-bit frame checks that acquire keeps the high byte, as sampleOf does.
  EXPECT_EQ(frames[0].p.depth, 16);
  EXPECT_TRUE(varied(frames));
}

TEST(Scanner, RgbFramesOfOneBitAreFullIntensityWhereSet) {
  Q24_USE_SANE("rgb1", saneLines({"mode \"Color\"", "depth 1", "test-picture \"Solid white\""}));
  const std::vector<RawFrame> frames = scanAndCompare(31, 39);
  ASSERT_EQ(frames.size(), 1u);
  // With solid white at 1 bit per sample, every bit is set and becomes full intensity in each
  // channel.
  EXPECT_EQ(expected(frames, 0, 0), (Bgr{255, 255, 255}));
}

TEST(Scanner, ThreePassFramesFillTheirChannels) {
  Q24_USE_SANE("threepass",
               saneLines({"mode \"Color\"", "three-pass true", "three-pass-order \"BGR\"",
                          "test-picture \"Color pattern\""}));
  const std::vector<RawFrame> frames = scanAndCompare(31, 39);
  // BGR order makes the frames blue, green, red, which the format checks below confirm at both
  // ends.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].p.format, SANE_FRAME_BLUE);
  EXPECT_EQ(frames[2].p.format, SANE_FRAME_RED);
  EXPECT_TRUE(varied(frames));
}

TEST(Scanner, GrayFramesGoToAllThreeChannels) {
  Q24_USE_SANE("gray8", saneLines({"mode \"Gray\"", "test-picture \"Grid\""}));
  const std::vector<RawFrame> frames = scanAndCompare(31, 39);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(varied(frames));
}

TEST(Scanner, LineArtSetBitsAreBlack) {
  Q24_USE_SANE("gray1", saneLines({"mode \"Gray\"", "depth 1", "test-picture \"Grid\""}));
  const std::vector<RawFrame> frames = scanAndCompare(31, 39);
  ASSERT_EQ(frames.size(), 1u);
  // A 1-bit gray frame, where expected() inverts the bits, so set bits must come out black in the
  // picture too.
  EXPECT_EQ(frames[0].p.depth, 1);
  EXPECT_TRUE(varied(frames));
}

TEST(Scanner, LinePaddingIsLeftOut) {
  Q24_USE_SANE("padded",
               saneLines({"mode \"Color\"", "ppl-loss 5", "test-picture \"Color pattern\""}));
  Scanner scanner;
  // Calling sources() starts SANE, which rawScan needs before it calls sane_open itself.
  scanner.sources();
  const std::vector<RawFrame> frames = rawScan("test:0");
  ASSERT_EQ(frames.size(), 1u);
  // ppl-loss makes each line longer than its pixels need. The comparison at pixels_per_line width
  // shows that the padding never appears as pixels.
  ASSERT_GT(frames[0].p.bytes_per_line, frames[0].p.pixels_per_line * 3);
  scanAndCompare(frames[0].p.pixels_per_line, 39);
}

TEST(Scanner, UnknownLengthGrowsUntilTheEnd) {
  Q24_USE_SANE("hand", saneLines({"mode \"Gray\"", "hand-scanner true", "test-picture \"Grid\""}));
  Scanner scanner;
  scanner.sources();
  const std::vector<RawFrame> frames = rawScan("test:0");
  ASSERT_EQ(frames.size(), 1u);
  // A line count of -1 means the length is unknown until the frame ends.
  ASSERT_EQ(frames[0].p.lines, -1);
  // The height comes from the bytes actually read; for example, 3900 bytes at 100 bytes per line
  // gives 39 lines.
  const int lines = static_cast<int>(frames[0].bytes.size() / frames[0].p.bytes_per_line);
  ASSERT_GT(lines, 1);
  scanAndCompare(frames[0].p.pixels_per_line, lines);
}

TEST(Scanner, ProgressCountsRowsAndCanStop) {
  Q24_USE_SANE("rgb8", saneLines({"mode \"Color\"", "test-picture \"Color pattern\""}));
  Scanner scanner;
  std::vector<std::pair<int64_t, int64_t>> calls;
  Plane24 picture;
  EXPECT_EQ(scanner.acquire(
                QStringLiteral("test:0"),
                [&](int64_t done, int64_t total) {
                  calls.emplace_back(done, total);
                  return false;
                },
                picture),
            ScanResult::Ok);
  // Each of the 39 rows adds one call to the first call at 0, giving 40 calls.
  ASSERT_EQ(calls.size(), 40u);  // the start and every row
  EXPECT_EQ(calls.front(), (std::pair<int64_t, int64_t>{0, 39}));
  EXPECT_EQ(calls.back(), (std::pair<int64_t, int64_t>{39, 39}));

  calls.clear();
  Plane24 stopped;
  EXPECT_EQ(scanner.acquire(
                QStringLiteral("test:0"),
                [&](int64_t done, int64_t total) {
                  calls.emplace_back(done, total);
                  // Returning true asks for the scan to stop. After the call at row 5 the scan
                  // ends, giving 6 calls (rows 0 to 5) and an empty picture.
                  return done == 5;
                },
                stopped),
            ScanResult::Cancelled);
  EXPECT_EQ(calls.size(), 6u);
  EXPECT_TRUE(stopped.empty());
  // The device is free again afterwards.
  EXPECT_EQ(scanner.acquire(QStringLiteral("test:0"), {}, stopped), ScanResult::Ok);
}

TEST(Scanner, ThreePassProgressCountsEveryFrame) {
  Q24_USE_SANE("threepass",
               saneLines({"mode \"Color\"", "three-pass true", "three-pass-order \"BGR\"",
                          "test-picture \"Color pattern\""}));
  Scanner scanner;
  int64_t last = 0, total = 0;
  Plane24 picture;
  EXPECT_EQ(scanner.acquire(
                QStringLiteral("test:1"),
                [&](int64_t d, int64_t t) {
                  last = d;
                  total = t;
                  return false;
                },
                picture),
            ScanResult::Ok);
  // Progress spans all three frames, 39 rows each, so the total is 3 * 39 = 117, and the last call
  // reaches it.
  EXPECT_EQ(total, 3 * 39);
  EXPECT_EQ(last, 3 * 39);
}

// A status for the test backend to report while reading, and the ScanResult acquire must turn it
// into.
struct StatusCase {
  const char* name;
  const char* code;
  ScanResult result;
};

class ScannerDeviceStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ScannerDeviceStatus, IsTheResult) {
  const StatusCase& c = GetParam();
  Q24_USE_SANE(c.name, saneLines({std::string("read-status-code \"") + c.code + "\""}));
  Scanner scanner;
  Plane24 picture;
  EXPECT_EQ(scanner.acquire(QStringLiteral("test:0"), {}, picture), c.result);
  // No case here yields a picture; EOF before any data counts as NoPicture, not as an empty
  // success.
  EXPECT_TRUE(picture.empty());
}

// Each case's name field serves both as the configuration name and as the test's name suffix.
INSTANTIATE_TEST_SUITE_P(
    Codes, ScannerDeviceStatus,
    ::testing::Values(StatusCase{"cancelled", "SANE_STATUS_CANCELLED", ScanResult::Cancelled},
                      StatusCase{"ioerror", "SANE_STATUS_IO_ERROR", ScanResult::Failed},
                      StatusCase{"jammed", "SANE_STATUS_JAMMED", ScanResult::Failed},
                      StatusCase{"eof", "SANE_STATUS_EOF", ScanResult::NoPicture}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST(Scanner, RefusesPicturesAboveTheLimitBeforeReading) {
  // 1000 x 1000 mm at 1200 dpi: about 2.2e9 pixels.
  Q24_USE_SANE("huge", {"number_of_devices 1", "resolution_max 1200.0", "resolution 1200.0",
                        "geometry_max 1000.0", "br_x 1000.0", "br_y 1000.0"});
  Scanner scanner;
  int calls = 0;
  Plane24 picture;
  // The oversized picture is refused from its parameters before any row is read, so progress is
  // never called.
  EXPECT_EQ(scanner.acquire(
                QStringLiteral("test:0"),
                [&](int64_t, int64_t) {
                  ++calls;
                  return false;
                },
                picture),
            ScanResult::Failed);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(picture.empty());
}

TEST(Scanner, UnknownDevicesFail) {
  Q24_USE_SANE("rgb8", saneLines({"mode \"Color\"", "test-picture \"Color pattern\""}));
  Scanner scanner;
  Plane24 picture;
  // A device index the backend lacks, an empty name and an unknown backend each give Failed.
  EXPECT_EQ(scanner.acquire(QStringLiteral("test:7"), {}, picture), ScanResult::Failed);
  EXPECT_EQ(scanner.acquire(QString(), {}, picture), ScanResult::Failed);
  EXPECT_EQ(scanner.acquire(QStringLiteral("nosuchbackend:0"), {}, picture), ScanResult::Failed);
  EXPECT_TRUE(picture.empty());
}

TEST(Scanner, OnlyTheTestBackendIsAsked) {
  Q24_USE_SANE("rgb8", saneLines({"mode \"Color\"", "test-picture \"Color pattern\""}));
  const char* dir = std::getenv("SANE_CONFIG_DIR");
  const char* tmp = std::getenv("Q24_TEST_TMP");
  ASSERT_TRUE(dir && tmp);
  // rfind(tmp, 0) == 0 holds only when SANE's configuration folder starts with the test's
  // temporary folder.
  EXPECT_EQ(std::string(dir).rfind(tmp, 0), 0u) << "SANE reads " << dir;
  Scanner scanner;
  const std::vector<ScanSource>& sources = scanner.sources();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].name, QStringLiteral("test:0"));
  EXPECT_EQ(sources[1].name, QStringLiteral("test:1"));
  EXPECT_EQ(sources[0].description, QStringLiteral("Noname frontend-tester (virtual device)"));
}

// The program's files may be replaced while it runs (an upgrade): SANE
// still ends, and the devices still list, through the module it started with.
TEST(Scanner, EndsThroughTheModuleItStartedWithWhenTheModuleIsGone) {
  Q24_USE_SANE("rgb8", saneLines({"mode \"Color\"", "test-picture \"Color pattern\""}));
  Scanner scanner;
  ASSERT_EQ(scanner.sources().size(), 2u);
  QTemporaryDir empty;
  // An empty module folder stands for the program's files being replaced. lookAgain still lists
  // devices through the module already loaded.
  setModuleFolder(empty.path());
  EXPECT_EQ(scanner.lookAgain().size(), 2u);
  endScanning();
  // With the folder restored, the next lookAgain starts SANE afresh after endScanning.
  setModuleFolder(QString());
  EXPECT_EQ(scanner.lookAgain().size(), 2u);
  endScanning();
}

TEST(Scanner, NoBackendMeansNoSources) {
  Q24_USE_SANE("none", {}, false);
  Scanner scanner;
  bool finished = false;
  // The callback runs once the background lookup finishes, and waitForLookup blocks until then, so
  // finished is set before the checks.
  scanner.startLookup([&] { finished = true; });
  scanner.waitForLookup();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(scanner.lookupDone());
  EXPECT_FALSE(scanner.hasSources());
  EXPECT_TRUE(scanner.sources().empty());
  Plane24 picture;
  // With no sources, any device name fails instead of scanning.
  EXPECT_EQ(scanner.acquire(QStringLiteral("test:0"), {}, picture), ScanResult::Failed);
}

TEST(Scanner, LookupRunsOnItsOwnAndOnDemand) {
  Q24_USE_SANE("rgb8", saneLines({"mode \"Color\"", "test-picture \"Color pattern\""}));
  Scanner waiting;
  // Constructing a Scanner runs no lookup, so neither flag is set yet.
  EXPECT_FALSE(waiting.lookupDone());
  EXPECT_FALSE(waiting.hasSources());
  // Without a lookup started, asking runs one.
  EXPECT_EQ(waiting.sources().size(), 2u);
  EXPECT_TRUE(waiting.hasSources());

  Scanner background;
  background.startLookup();
  background.waitForLookup();
  EXPECT_TRUE(background.hasSources());
  // lookAgain repeats the lookup and returns the new list, again with both devices.
  EXPECT_EQ(background.lookAgain().size(), 2u);
}

}  // namespace
}  // namespace q24
