// The histogram's count and its look-up command, and the noise kinds on the
// whole picture, against the floor of that work.
#include <opencv2/core.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "actions/histogram.h"
#include "actions/noise.h"
#include "app/workspace.h"
#include "common.h"
#include "quiet_port.h"

namespace q24::bench {
namespace {

constexpr int HistogramRow = 11, NoiseRow = 12;

// A workspace with the picture open and an action selected; every undo
// position already holds a picture-sized plane.
struct ActionSetup : PictureWorkspace {
  explicit ActionSetup(int row) : PictureWorkspace(makePicture()) { ws->selectAction(row); }
  void set(const char* name, double value) {
    ActionModule* m = ws->currentModule();
    ws->setActionParameter(*m, *m->parameters().find(name), value);
  }
  void warmUndo() {
    for (int i = 0; i < ws->undo.MaxBuff; ++i) ws->SettingsClick(15);
  }
};

void pictureCopy(benchmark::State& state) {
  auto d = makePictureDocument();
  for (auto _ : state) {
    std::memcpy(d->ImageBitmap.bits(), d->BackupBitmap.bits(), d->ImageBitmap.byteSize());
    benchmark::ClobberMemory();
  }
}

void histogramRefreshOurs(benchmark::State& state) {
  auto d = makePictureDocument();
  for (auto _ : state) {
    const HistogramCounts c = countHistogram(d->BackupBitmap);
    benchmark::DoNotOptimize(c.red[0]);
  }
}

// "Low +" through the whole command: undo snapshot, look-up, commit.
void lutStretchImageOurs(benchmark::State& state) {
  ActionSetup s(HistogramRow);
  s.set("histoPredefinedIndex", 3);
  s.warmUndo();
  for (auto _ : state) {
    s.ws->SettingsClick(15);
    benchmark::ClobberMemory();
  }
}

void lutStretchImageBase(benchmark::State& state) {
  const Plane24 picture = makePicture();
  Plane24 out(PictureWidth, PictureHeight);
  const cv::Mat in(PictureHeight, PictureWidth, CV_8UC3, const_cast<uint8_t*>(picture.row(0)), picture.stride());
  cv::Mat to(PictureHeight, PictureWidth, CV_8UC3, out.row(0), out.stride());
  const LutTable t = predefinedLut(3, 2);
  cv::Mat table(1, 256, CV_8UC1);
  for (int i = 0; i < 256; ++i) table.at<uint8_t>(i) = static_cast<uint8_t>(t[i]);
  for (auto _ : state) {
    cv::LUT(in, table, to);
    benchmark::ClobberMemory();
  }
}

// The noise commands as the user runs them: undo snapshot, noise, commit.
void noiseImage(benchmark::State& state, int kind, int octaves) {
  ActionSetup s(NoiseRow);
  s.set("noiseType", kind);
  s.set("noiseOctaves", octaves);
  s.set("noiseScale", 9);
  s.warmUndo();
  for (auto _ : state) {
    s.ws->SettingsClick(15);
    benchmark::ClobberMemory();
  }
}

void noiseUniformImageOurs(benchmark::State& state) { noiseImage(state, NoiseUniform, 1); }
void noiseTurbulenceImageOurs(benchmark::State& state) { noiseImage(state, NoiseTurbulence, 4); }

Q24_BENCH_PAIR("HistogramRefresh", histogramRefreshOurs, pictureCopy);
Q24_BENCH_PAIR("NoiseUniformImage", noiseUniformImageOurs, pictureCopy);
Q24_BENCH_PAIR("NoiseTurbulenceImage", noiseTurbulenceImageOurs, pictureCopy);
Q24_BENCH_PAIR("LutStretchImage", lutStretchImageOurs, lutStretchImageBase);

}  // namespace
}  // namespace q24::bench
