#pragma once
// Scanning through SANE: the scanners of this machine, and one picture read
// from one of them into a 24-bit plane. Only local devices are asked for, so
// SANE's network backends never list anything; which backends SANE loads is
// its own configuration (SANE_CONFIG_DIR or its default folders), which the
// program reads but never writes.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <vector>

#include "base/plane.h"

namespace q24 {

// Largest scan taken, in pixels: the bound the picture readers keep too.
inline constexpr int64_t MaxScanPixels = int64_t{1} << 28;

struct ScanSource {
  QString name;         // what SANE opens, "backend:device"
  QString description;  // vendor, model and kind as the backend reports them
};

enum class ScanResult {
  Ok,
  Cancelled,  // stopped by the user or by the device
  Failed,     // the device could not be opened, or reported an error
  NoPicture,  // the scan ended without a usable picture
};

// Rows read so far and rows expected (0 when the device does not say);
// answers true to stop the scan. The first call has done == 0.
using ScanProgress = std::function<bool(int64_t done, int64_t total)>;

// Why scanning cannot work in this process (the scanning module is
// missing); empty when it can. No source is then ever found.
QString scanningError();

// Ends SANE if it was started. Called by main once no lookup or scan runs,
// before it returns: never from a static destructor, since the backends'
// own statics may be gone by then and their exit routines use them. A
// later lookup starts SANE again.
void endScanning();

class Scanner {
 public:
  Scanner() = default;
  // Waits for a running lookup.
  ~Scanner();
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Looks for sources on a worker thread; `finished` runs on that thread once
  // the list is known. Nothing happens while a lookup runs.
  void startLookup(std::function<void()> finished = {});
  void waitForLookup();
  // Whether a lookup has ended; sources() then answers at once.
  bool lookupDone() const { return done_.load(std::memory_order_acquire); }
  // Whether an ended lookup found a source; never waits.
  bool hasSources() const { return lookupDone() && !sources_.empty(); }
  // The sources found; waits for a running lookup and runs one when none ran.
  const std::vector<ScanSource>& sources();
  // Asks SANE again on the calling thread.
  const std::vector<ScanSource>& lookAgain();

  // Reads every frame of one picture from the device, which must be one of
  // sources(). Gray, RGB and one-colour frames of 1, 8 and 16 bits are
  // taken; pictures above MaxScanPixels are refused before they are allocated.
  ScanResult acquire(const QString& device, const ScanProgress& progress, Plane24& out);

 private:
  std::vector<ScanSource> sources_;
  std::future<void> lookup_;
  std::atomic<bool> done_{false};
};

}  // namespace q24
