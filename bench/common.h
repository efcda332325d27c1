#pragma once
// Shared fixtures for the benchmarks: every operation registers the pair
// "<Op>/ours" and "<Op>/base" measured on the same memory in the same run.

#include <benchmark/benchmark.h>

#include <cstdint>

#include <memory>
#include <utility>

#include "base/plane.h"
#include "base/random.h"
#include "document/document.h"
#include "document/document_planes.h"
#include "paint/stroke_engine.h"

namespace q24::bench {

inline constexpr int PictureWidth = 4000;
inline constexpr int PictureHeight = 3000;

// A picture (4000 x 3000 unless said) of smooth gradients with noise, so
// that filters and look-ups see varied values.
inline Plane24 makePicture(uint64_t seed = 1, int width = PictureWidth, int height = PictureHeight) {
  Plane24 p(width, height);
  Random rnd(seed);
  for (int r = 0; r < p.height(); ++r) {
    uint8_t* row = p.row(r);
    for (int x = 0; x < p.width(); ++x) {
      const int n = rnd.next() & 31;
      row[3 * x] = static_cast<uint8_t>((x * 255 / width + n) & 255);
      row[3 * x + 1] = static_cast<uint8_t>((r * 255 / height + n) & 255);
      row[3 * x + 2] = static_cast<uint8_t>(((x + r) * 127 / width + 2 * n) & 255);
    }
  }
  return p;
}

// A document of `picture` (by default makePicture()) with its planes and
// drawing contexts.
inline std::unique_ptr<ImageDocument> makePictureDocument(Plane24 picture = makePicture()) {
  auto d = std::make_unique<ImageDocument>();
  buildDocumentPlanes(*d, std::move(picture));
  d->IsFree = false;
  d->setChangedEmpty();
  return d;
}

// A stroke host that asks nothing of a workspace.
class QuietHost : public StrokeHost {
 public:
  void strokeRule() override {}
  void RestoreImage() override {}
  void CommitImage() override {}
  void RefreshView(const PlaneRect&) override {}
  void previewChanged() override {}
};

// Registers fn under "<op>/ours" or "<op>/base", timed in wall-clock time
// (some operations split rows over threads).
#define Q24_BENCH_PAIR(op, oursFn, baseFn)                                               \
  BENCHMARK(oursFn)->Name(op "/ours")->Unit(benchmark::kMillisecond)->UseRealTime();     \
  BENCHMARK(baseFn)->Name(op "/base")->Unit(benchmark::kMillisecond)->UseRealTime()

}  // namespace q24::bench
