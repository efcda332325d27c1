// Draw with "ADD" on the whole picture as the command runs it (undo
// snapshot, pass, commit) against the floor of that work: a saturating add
// of the same colour into another picture by OpenCV.
#include <opencv2/core.hpp>

#include <ctime>

#include <cstdlib>
#include <memory>

#include "actions/draw.h"
#include "app/workspace.h"
#include "common.h"
#include "quiet_port.h"

namespace q24::bench {
namespace {

constexpr int DrawWidth = 4000, DrawHeight = 3200;
constexpr int AddModeIndex = 4;

struct DrawSetup : PictureWorkspace {
  DrawSetup() : PictureWorkspace(makePicture(1, DrawWidth, DrawHeight)) {
    ws->selectAction(0);
    auto* draw = dynamic_cast<DrawAction*>(ws->currentModule());
    if (!draw) std::abort();
    draw->settings.blendMode = AddModeIndex;
    ws->foreground = ColorRecord::fromRgb(30, 20, 10);
    // Every undo position holds a picture-sized plane already, as after the
    // first few commands on a picture: the first snapshot into a position
    // also pays the page faults of fresh memory.
    for (int i = 0; i < ws->undo.MaxBuff; ++i) ws->SettingsClick(15);
  }
};

// The pair is judged by wall time (ours splits rows over the cores); the
// process's CPU time per run is reported beside it as "cpu_ms".
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

template <class Body>
void withCpuCounter(benchmark::State& state, Body&& body) {
  const double start = processCpuMs();
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  if (state.iterations() > 0) state.counters["cpu_ms"] = (processCpuMs() - start) / static_cast<double>(state.iterations());
}

void drawImageAddOurs(benchmark::State& state) {
  DrawSetup s;
  withCpuCounter(state, [&] { s.ws->SettingsClick(15); });
}

void drawImageAddBase(benchmark::State& state) {
  const Plane24 picture = makePicture(1, DrawWidth, DrawHeight);
  Plane24 out(DrawWidth, DrawHeight);
  const cv::Mat in(DrawHeight, DrawWidth, CV_8UC3, const_cast<uint8_t*>(picture.row(0)), picture.stride());
  cv::Mat to(DrawHeight, DrawWidth, CV_8UC3, out.row(0), out.stride());
  withCpuCounter(state, [&] { cv::add(in, cv::Scalar(10, 20, 30), to); });
}

Q24_BENCH_PAIR("DrawImageAdd", drawImageAddOurs, drawImageAddBase);

}  // namespace
}  // namespace q24::bench
