// The rasteriser against plain memory fills of the same rows.
#include <cstring>

#include "common.h"
#include "platform/mgl/mgl.h"

namespace q24::bench {
namespace {

constexpr int DiscX = 2000, DiscY = 1500, DiscRadius = 50;

// A dab: one filled disc of radius 50 into an 8-bit picture-sized plane.
void fillDisc50Ours(benchmark::State& state) {
  Plane8 plane(PictureWidth, PictureHeight);
  mgl::Context dc(plane);
  mgl::Context* previous = mgl::makeCurrentDC(&dc);
  int colour = 0;
  for (auto _ : state) {
    mgl::setColorCI(++colour & 255);
    mgl::fillEllipseCoord(DiscX, DiscY, DiscRadius, DiscRadius);
    benchmark::ClobberMemory();
  }
  mgl::makeCurrentDC(previous);
}

// The floor: memset of the disc's bounding box rows, 101 rows of 101 bytes.
void fillDisc50Base(benchmark::State& state) {
  Plane8 plane(PictureWidth, PictureHeight);
  constexpr int side = 2 * DiscRadius + 1;
  benchmark::DoNotOptimize(plane.bits());
  int colour = 0;
  for (auto _ : state) {
    const int value = ++colour & 255;
    for (int r = DiscY - DiscRadius; r < DiscY - DiscRadius + side; ++r)
      std::memset(plane.row(r) + DiscX - DiscRadius, value, side);
    benchmark::ClobberMemory();
  }
}

Q24_BENCH_PAIR_CPU("FillDisc50", fillDisc50Ours, fillDisc50Base);

}  // namespace
}  // namespace q24::bench
