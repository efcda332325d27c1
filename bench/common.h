#pragma once
// Shared fixtures for the benchmarks: every operation registers the pair
// "<Op>/ours" and "<Op>/base" measured on the same memory in the same run,
// in alternating rounds.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include <memory>
#include <string>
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
  void CommitImage(const PlaneRect&) override {}
  void RefreshView(const PlaneRect&) override {}
  void previewChanged() override {}
};

// The clock a pair is judged by: the process's CPU time for work on one
// thread, wall time for work split over threads (their CPU time adds up).
enum class PairClock { Cpu, Wall };

// How many rounds each pair runs: Q24_BENCH_ROUNDS, else 5.
inline int pairRounds() {
  const char* v = std::getenv("Q24_BENCH_ROUNDS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 5;
}

// Registers the rounds of a pair as "<op>/ours/<clock>/round:<i>" and
// "<op>/base/<clock>/round:<i>", ours and base alternating, so that a change
// of the machine's load falls on both sides; bench/ratios.py takes the median
// of the rounds' ratios.
template <class Ours, class Base>
int registerPair(const char* op, Ours ours, Base base, PairClock clock) {
  const char* clockName = clock == PairClock::Cpu ? "cpu" : "wall";
  const auto add = [&](const char* side, auto fn, int round) {
    const std::string name = std::string(op) + "/" + side + "/" + clockName + "/round:" + std::to_string(round);
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), fn);
    b->Unit(benchmark::kMillisecond);
    if (clock == PairClock::Wall)
      b->UseRealTime();
    else
      b->MeasureProcessCPUTime();
  };
  const int rounds = pairRounds();
  for (int i = 0; i < rounds; ++i) {
    add("ours", ours, i);
    add("base", base, i);
  }
  return rounds;
}

#define Q24_BENCH_CONCAT_(a, b) a##b
#define Q24_BENCH_CONCAT(a, b) Q24_BENCH_CONCAT_(a, b)

// A pair judged by wall time: either side may split its rows over threads.
#define Q24_BENCH_PAIR(op, oursFn, baseFn)                                   \
  [[maybe_unused]] const int Q24_BENCH_CONCAT(q24BenchPair, __LINE__) = \
      ::q24::bench::registerPair(op, oursFn, baseFn, ::q24::bench::PairClock::Wall)

// A pair judged by CPU time: both sides work on the calling thread.
#define Q24_BENCH_PAIR_CPU(op, oursFn, baseFn)                               \
  [[maybe_unused]] const int Q24_BENCH_CONCAT(q24BenchPair, __LINE__) = \
      ::q24::bench::registerPair(op, oursFn, baseFn, ::q24::bench::PairClock::Cpu)

}  // namespace q24::bench
