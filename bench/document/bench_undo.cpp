// Undo snapshots of a 4000 x 3000 picture against a memcpy of the plane, and
// the background PNG encode against a direct libpng encode.
#include <cstring>
#include <vector>

#include "common.h"
#include "document/undo.h"
#include "files/png_stream.h"

namespace q24::bench {
namespace {

Plane24& picture() {
  static Plane24 p = makePicture();
  return p;
}

void memcpyBase(benchmark::State& state) {
  Plane24& src = picture();
  Plane24 dst(src.width(), src.height());
  for (auto _ : state) {
    std::memcpy(dst.bits(), src.bits(), src.byteSize());
    benchmark::ClobberMemory();
  }
}

// Steady state: every position already holds a plane of this size.
void pushPlane(benchmark::State& state) {
  UndoSettings settings;
  SnapshotCompressor compressor;
  UndoRing ring;
  for (int i = 0; i < settings.MaxBuff; ++i) ring.push(picture(), settings, compressor);
  for (auto _ : state) {
    ring.push(picture(), settings, compressor);
    benchmark::ClobberMemory();
  }
}

// Until PushUndo returns; the previous compression is let finish outside the
// timing, as strokes between pushes give it time to.
void pushPng1(benchmark::State& state) {
  UndoSettings settings;
  settings.BufferType = 1;
  SnapshotCompressor compressor;
  UndoRing ring;
  for (auto _ : state) {
    ring.push(picture(), settings, compressor);
    state.PauseTiming();
    compressor.wait();
    state.ResumeTiming();
  }
}

void snapshotPng1(benchmark::State& state) {
  UndoSettings settings;
  settings.BufferType = 1;
  SnapshotCompressor compressor;
  UndoRing ring;
  for (auto _ : state) {
    ring.push(picture(), settings, compressor);
    compressor.wait();
  }
}

void libpngLevel1(benchmark::State& state) {
  std::vector<uint8_t> out;
  for (auto _ : state) {
    encodePng(picture(), 1, PngFilter::Default, out);
    benchmark::DoNotOptimize(out.data());
  }
}

Q24_BENCH_PAIR_CPU("PushUndoPlane", pushPlane, memcpyBase);
Q24_BENCH_PAIR("PushUndoPng1", pushPng1, memcpyBase);
Q24_BENCH_PAIR("PngSnapshot1", snapshotPng1, libpngLevel1);

}  // namespace
}  // namespace q24::bench
