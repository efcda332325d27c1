#pragma once
// Undo rings: per document, the last MaxBuff snapshots of the picture as it
// was before an operation, held as planes or as PNG streams.
//
// PNG snapshots are compressed off the interface thread from one copy of the
// picture, so a push costs about a memcpy; a step that needs a snapshot still
// being compressed waits for it. Memory stays within the rings' snapshots
// plus that one copy.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/plane.h"

namespace q24 {

struct UndoSettings {
  int MaxBuff = 5;      // snapshots kept per document, 1..10
  int MaxStrokes = 10;  // strokes per snapshot, 1..999
  int BufferType = 0;   // 0 plane, 1 PNG level 1, 2 PNG level 4
  // Brings values read from outside into their ranges.
  void clamp();
  int pngLevel() const { return BufferType == 2 ? 4 : 1; }
};

// One PNG snapshot, possibly still being compressed.
class PngSnapshot {
 public:
  // Waits for the compression; the stream, empty when it failed or was
  // cancelled.
  const std::vector<uint8_t>& bytes();
  bool finished();

 private:
  friend class SnapshotCompressor;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::atomic<bool> cancel_{false};
  std::vector<uint8_t> bytes_;
};

// Compresses one snapshot at a time on a worker thread.
class SnapshotCompressor {
 public:
  SnapshotCompressor() = default;
  ~SnapshotCompressor();
  SnapshotCompressor(const SnapshotCompressor&) = delete;
  SnapshotCompressor& operator=(const SnapshotCompressor&) = delete;

  // Copies the picture (after the previous compression has finished) and
  // starts compressing the copy. Returns nullptr when the copy cannot be had.
  std::shared_ptr<PngSnapshot> start(const Plane24& picture, int level);
  // Waits for the running compression, if any.
  void wait();
  // Stops the running compression of `snapshot` early (if it is the running
  // one) and waits until the worker has let go of it.
  void cancel(const std::shared_ptr<PngSnapshot>& snapshot);

 private:
  Plane24 copy_;
  std::thread worker_;
  std::shared_ptr<PngSnapshot> running_;
};

class UndoRing {
 public:
  static constexpr int Positions = 10;

  // PushUndo: the snapshot of `backup` goes to the next position, the
  // oldest being overwritten when the ring is full.
  void push(const Plane24& backup, const UndoSettings& settings, SnapshotCompressor& compressor);
  // The same for a picture the caller lets go of: kept as it is, not copied,
  // when snapshots are planes.
  void push(Plane24&& backup, const UndoSettings& settings, SnapshotCompressor& compressor);
  // The same for a command that then rewrites every pixel of `backup`: when
  // snapshots are planes, the snapshot takes `backup` itself and hands back
  // a plane of its size with undefined pixels (the one the position held,
  // when it fits), and the result is the snapshot. Otherwise the snapshot
  // is taken as by push(), `backup` stays, and the result is nullptr.
  const Plane24* pushReplacing(Plane24& backup, const UndoSettings& settings, SnapshotCompressor& compressor);
  // Whether the newest position holds a usable snapshot (waits for its
  // compression); false also when the ring is empty.
  bool newestUsable();
  int newestWidth() const { return top_ < 0 ? 0 : pos_[top_].width; }
  int newestHeight() const { return top_ < 0 ? 0 : pos_[top_].height; }
  // Restores the newest snapshot into `backup` (of the snapshot's size) and
  // steps back; false when it could not be restored (the caller clears).
  bool restoreNewest(Plane24& backup, const UndoSettings& settings);
  // ClearUndo: every position empty, stroke counter := MaxStrokes.
  void clear(const UndoSettings& settings, SnapshotCompressor& compressor);
  // The stroke rule: true when this stroke must push a snapshot first.
  bool countStroke(const UndoSettings& settings);
  void resetStrokeCounter(const UndoSettings& settings) { strokeCounter_ = settings.MaxStrokes; }
  // Whether a position at or above `maxBuff` holds a snapshot.
  bool usesPositionsFrom(int maxBuff) const;
  // MaxBuff changed: the snapshots move to positions 0.. in their order,
  // the newest ones kept when fewer fit, so that stepping back wraps at
  // the new limit without losing any that fit. Push and restore refit
  // first when their settings' MaxBuff differs.
  void refit(int maxBuff);

  int top() const { return top_; }
  int count() const { return count_; }
  int strokeCounter() const { return strokeCounter_; }
  bool valid(int position) const { return pos_[position].valid; }
  bool storedAsPng(int position) const { return pos_[position].png != nullptr; }

 private:
  struct Position;
  // The next position, emptied and sized for `backup`; nullptr when the
  // snapshot went to the compressor.
  Position* advance(const Plane24& backup, const UndoSettings& settings, SnapshotCompressor& compressor);

  struct Position {
    bool valid = false;
    int width = 0;
    int height = 0;
    Plane24 plane;                     // kept and reused while the size stays
    std::shared_ptr<PngSnapshot> png;  // set when stored as PNG
  };
  std::array<Position, Positions> pos_;
  int top_ = -1;
  int count_ = 0;
  int strokeCounter_ = 10;
  int size_ = 0;  // the MaxBuff the positions follow; 0 before the first push
};

}  // namespace q24
