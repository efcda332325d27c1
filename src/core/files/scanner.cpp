#include "files/scanner.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/modules/module_loader.h"
#include "platform/modules/sane_api.h"

namespace q24 {

namespace {

// SANE keeps one library state per process: started on first use, ended by
// endScanning(), never entered by two threads at once. The lock is
// recursive because the progress callback of a scan lets events through.
std::recursive_mutex saneMutex;
bool saneStarted = false;
// The table SANE was started through: ending goes through it even when the
// module could no longer be found (the program's files replaced meanwhile).
const SaneApi* startedApi = nullptr;

// SANE's functions from the scanning module; null when it is missing.
const SaneApi* sane() { return static_cast<const SaneApi*>(loadModule(SaneModuleFile, SaneModuleVersion).api); }

bool startSane() {
  if (saneStarted) return true;
  SANE_Int version = 0;
  if (const SaneApi* api = sane(); api && api->init(&version, nullptr) == SANE_STATUS_GOOD) {
    startedApi = api;
    saneStarted = true;
  }
  return saneStarted;
}

QString deviceText(const char* s) { return s ? QString::fromLocal8Bit(s).trimmed() : QString(); }

std::vector<ScanSource> listSources() {
  std::lock_guard lock(saneMutex);
  std::vector<ScanSource> list;
  if (!startSane()) return list;
  const SANE_Device** devices = nullptr;
  // Local devices only: the network backends stay silent.
  if (startedApi->get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices) return list;
  for (int i = 0; devices[i]; ++i) {
    const SANE_Device* d = devices[i];
    if (!d->name || !*d->name) continue;
    QStringList words;
    for (const char* s : {d->vendor, d->model})
      if (const QString w = deviceText(s); !w.isEmpty()) words << w;
    QString description = words.join(QLatin1Char(' '));
    if (const QString type = deviceText(d->type); !type.isEmpty())
      description += (description.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('(') +
                     type + QLatin1Char(')');
    list.push_back({QString::fromLocal8Bit(d->name), description});
  }
  return list;
}

// --- lines of a frame into packed blue-green-red pixels -----------------------

// Writes one scanned line: every channel for gray and RGB frames, the one
// channel (0 blue, 1 green, 2 red) for the frames of a three-pass scan.
using RowDecoder = void (*)(uint8_t* dst, const uint8_t* src, int width, int channel);

// Sample i of a line; 16-bit samples are in host order, and keep their high byte.
template <int Depth>
inline uint8_t sample(const uint8_t* src, int64_t i) {
  if constexpr (Depth == 8) {
    return src[i];
  } else if constexpr (Depth == 16) {
    uint16_t v;
    std::memcpy(&v, src + 2 * i, sizeof v);
    return static_cast<uint8_t>(v >> 8);
  } else {
    return ((src[i >> 3] >> (7 - (i & 7))) & 1) ? 255 : 0;
  }
}

template <int Depth>
void grayRow(uint8_t* dst, const uint8_t* src, int width, int) {
  for (int x = 0; x < width; ++x) {
    uint8_t v = sample<Depth>(src, x);
    // A set bit of a line-art frame is black; in colour frames it is full intensity.
    if constexpr (Depth == 1) v = static_cast<uint8_t>(255 - v);
    dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = v;
  }
}

template <int Depth>
void rgbRow(uint8_t* dst, const uint8_t* src, int width, int) {
  for (int x = 0; x < width; ++x) {
    const int64_t i = 3 * static_cast<int64_t>(x);
    dst[3 * x] = sample<Depth>(src, i + 2);
    dst[3 * x + 1] = sample<Depth>(src, i + 1);
    dst[3 * x + 2] = sample<Depth>(src, i);
  }
}

template <int Depth>
void channelRow(uint8_t* dst, const uint8_t* src, int width, int channel) {
  for (int x = 0; x < width; ++x) dst[3 * x + channel] = sample<Depth>(src, x);
}

template <int Depth>
RowDecoder decoderOfFormat(SANE_Frame format) {
  switch (format) {
    case SANE_FRAME_GRAY: return grayRow<Depth>;
    case SANE_FRAME_RGB: return rgbRow<Depth>;
    case SANE_FRAME_RED:
    case SANE_FRAME_GREEN:
    case SANE_FRAME_BLUE: return channelRow<Depth>;
  }
  return nullptr;
}

RowDecoder decoderOf(const SANE_Parameters& p) {
  switch (p.depth) {
    case 1: return decoderOfFormat<1>(p.format);
    case 8: return decoderOfFormat<8>(p.format);
    case 16: return decoderOfFormat<16>(p.format);
    default: return nullptr;
  }
}

bool oneColourFrame(SANE_Frame format) {
  return format == SANE_FRAME_RED || format == SANE_FRAME_GREEN || format == SANE_FRAME_BLUE;
}

int channelOf(SANE_Frame format) {
  switch (format) {
    case SANE_FRAME_RED: return 2;
    case SANE_FRAME_GREEN: return 1;
    default: return 0;
  }
}

// Bytes of one line without the padding a device may add.
int64_t lineBytes(const SANE_Parameters& p) {
  const int64_t samples =
      static_cast<int64_t>(p.pixels_per_line) * (p.format == SANE_FRAME_RGB ? 3 : 1);
  return p.depth == 1 ? (samples + 7) / 8 : samples * (p.depth / 8);
}

// More padding than this per line is taken for a broken device.
constexpr int64_t MaxLinePadding = 65536;

// The picture being filled: a plane of the announced size, or packed rows
// that grow while a device of unknown length (a hand scanner) sends lines.
class Canvas {
 public:
  bool begin(int width, int lines) {
    width_ = width;
    try {
      if (lines > 0) plane_ = Plane24(width, lines);
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::invalid_argument&) {
      return false;
    }
    return true;
  }
  int width() const { return width_; }
  bool refused() const { return refused_; }

  // Packed row y, or null for a row beyond the announced height, or beyond
  // the size limit (then refused() is true).
  uint8_t* row(int y) {
    if (!plane_.empty()) {
      if (y >= plane_.height()) return nullptr;
      rows_ = std::max(rows_, y + 1);
      return plane_.pictureRow(y);
    }
    const size_t rowBytes = static_cast<size_t>(width_) * 3;
    if (static_cast<size_t>(y) * rowBytes >= packed_.size()) {
      if ((static_cast<int64_t>(y) + 1) * width_ > MaxScanPixels) {
        refused_ = true;
        return nullptr;
      }
      try {
        packed_.resize((static_cast<size_t>(y) + 1) * rowBytes);
      } catch (const std::bad_alloc&) {
        refused_ = true;
        return nullptr;
      }
    }
    rows_ = std::max(rows_, y + 1);
    return packed_.data() + static_cast<size_t>(y) * rowBytes;
  }

  bool finish(Plane24& out) {
    if (rows_ == 0) return false;
    if (!plane_.empty()) {
      out = std::move(plane_);
      return true;
    }
    try {
      Plane24 p(width_, rows_);
      const size_t rowBytes = static_cast<size_t>(width_) * 3;
      for (int y = 0; y < rows_; ++y)
        std::memcpy(p.pictureRow(y), packed_.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
      out = std::move(p);
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::invalid_argument&) {
      return false;
    }
    return true;
  }

 private:
  int width_ = 0;
  int rows_ = 0;
  bool refused_ = false;
  Plane24 plane_;
  std::vector<uint8_t> packed_;
};

// Reads the frames of one picture from an open device.
ScanResult readPicture(SANE_Handle handle, const ScanProgress& progress, Plane24& out) {
  auto stop = [&](int64_t done, int64_t total) { return progress && progress(done, total); };
  Canvas canvas;
  int64_t done = 0;
  int64_t total = 0;
  std::vector<uint8_t> chunk(64 * 1024);
  std::vector<uint8_t> line;
  // A gray or RGB frame is the whole picture; three one-colour frames make one.
  for (int frame = 0; frame < 3; ++frame) {
    SANE_Status status = startedApi->start(handle);
    if (status == SANE_STATUS_CANCELLED) return ScanResult::Cancelled;
    if (status == SANE_STATUS_NO_DOCS) return ScanResult::NoPicture;
    if (status != SANE_STATUS_GOOD) return ScanResult::Failed;
    SANE_Parameters p{};
    if (startedApi->get_parameters(handle, &p) != SANE_STATUS_GOOD) return ScanResult::Failed;
    const RowDecoder decode = decoderOf(p);
    if (!decode || p.pixels_per_line <= 0 || p.pixels_per_line > MaxScanPixels)
      return ScanResult::Failed;
    const int64_t needed = lineBytes(p);
    if (p.bytes_per_line < needed || p.bytes_per_line > needed + MaxLinePadding)
      return ScanResult::Failed;
    if (frame == 0) {
      const int64_t lines = std::max(p.lines, 0);
      if (lines * p.pixels_per_line > MaxScanPixels) return ScanResult::Failed;
      if (!canvas.begin(p.pixels_per_line, static_cast<int>(lines))) return ScanResult::Failed;
      total = lines * (oneColourFrame(p.format) ? 3 : 1);
      if (stop(0, total)) return ScanResult::Cancelled;
    } else if (!oneColourFrame(p.format) || p.pixels_per_line != canvas.width()) {
      return ScanResult::Failed;
    }
    const int channel = channelOf(p.format);
    line.assign(static_cast<size_t>(p.bytes_per_line), 0);
    size_t filled = 0;
    int y = 0;
    for (;;) {
      SANE_Int n = 0;
      status = startedApi->read(handle, chunk.data(), static_cast<SANE_Int>(chunk.size()), &n);
      if (status == SANE_STATUS_EOF) break;
      if (status == SANE_STATUS_CANCELLED) return ScanResult::Cancelled;
      if (status != SANE_STATUS_GOOD || n < 0 || static_cast<size_t>(n) > chunk.size())
        return ScanResult::Failed;
      if (n == 0 && stop(done, total)) return ScanResult::Cancelled;
      const uint8_t* data = chunk.data();
      size_t left = static_cast<size_t>(n);
      while (left > 0) {
        const size_t take = std::min(left, line.size() - filled);
        std::memcpy(line.data() + filled, data, take);
        filled += take;
        data += take;
        left -= take;
        if (filled < line.size()) break;
        filled = 0;
        if (uint8_t* row = canvas.row(y))
          decode(row, line.data(), canvas.width(), channel);
        else if (canvas.refused())
          return ScanResult::Failed;
        ++y;
        if (stop(++done, total)) return ScanResult::Cancelled;
      }
    }
    if (p.last_frame || !oneColourFrame(p.format)) break;
  }
  return canvas.finish(out) ? ScanResult::Ok : ScanResult::NoPicture;
}

}  // namespace

QString scanningError() { return loadModule(SaneModuleFile, SaneModuleVersion).error; }

void endScanning() {
  std::lock_guard lock(saneMutex);
  if (!saneStarted) return;
  startedApi->exit();
  startedApi = nullptr;
  saneStarted = false;
}

Scanner::~Scanner() { waitForLookup(); }

void Scanner::startLookup(std::function<void()> finished) {
  if (lookup_.valid() && !lookupDone()) return;
  waitForLookup();
  done_.store(false, std::memory_order_release);
  auto run = [this, finished = std::move(finished)] {
    sources_ = listSources();
    done_.store(true, std::memory_order_release);
    if (finished) finished();
  };
  try {
    lookup_ = std::async(std::launch::async, run);
  } catch (const std::system_error&) {
    // No thread to be had: look on this one.
    run();
  }
}

void Scanner::waitForLookup() {
  if (lookup_.valid()) lookup_.wait();
}

const std::vector<ScanSource>& Scanner::sources() {
  if (!lookupDone()) {
    if (lookup_.valid())
      lookup_.wait();
    else
      lookAgain();
  }
  return sources_;
}

const std::vector<ScanSource>& Scanner::lookAgain() {
  waitForLookup();
  sources_ = listSources();
  done_.store(true, std::memory_order_release);
  return sources_;
}

ScanResult Scanner::acquire(const QString& device, const ScanProgress& progress, Plane24& out) {
  // SANE would load a backend named in the device even when its configuration
  // lists none: only the devices the configured backends reported are opened.
  const std::vector<ScanSource>& known = sources();
  if (std::none_of(known.begin(), known.end(),
                   [&](const ScanSource& s) { return s.name == device; }))
    return ScanResult::Failed;
  std::lock_guard lock(saneMutex);
  if (!startSane()) return ScanResult::Failed;
  SANE_Handle handle = nullptr;
  const QByteArray name = device.toLocal8Bit();
  if (name.isEmpty() || startedApi->open(name.constData(), &handle) != SANE_STATUS_GOOD || !handle)
    return ScanResult::Failed;
  // However the scan ends, the device is told so before it is closed.
  struct Device {
    SANE_Handle handle;
    ~Device() {
      startedApi->cancel(handle);
      startedApi->close(handle);
    }
  } open{handle};
  return readPicture(handle, progress, out);
}

}  // namespace q24
