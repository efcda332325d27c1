// The whole-image passes of the colour actions, pixel shifting and the
// colour twist, each against a memcpy of the picture. No effects are on, so
// the passes split their rows over the cores.
#include <cstring>
#include <memory>

#include "actions/adjust.h"
#include "actions/colors.h"
#include "actions/shift.h"
#include "actions/twist.h"
#include "common.h"

namespace q24::bench {
namespace {

// The base of every pair: the picture's bytes copied once.
void pictureCopy(benchmark::State& state) {
  auto d = makePictureDocument();
  for (auto _ : state) {
    std::memcpy(d->ImageBitmap.bits(), d->BackupBitmap.bits(), d->ImageBitmap.byteSize());
    benchmark::ClobberMemory();
  }
}

void pointPass(benchmark::State& state, PixelOp& op) {
  auto d = makePictureDocument();
  RestrictionTest none;
  for (auto _ : state) {
    WholeImagePixelPass(*d, op, none, nullptr);
    benchmark::ClobberMemory();
  }
}

void adjustBrightnessOurs(benchmark::State& state) {
  AdjustSettings s;
  s.value[0] = s.value[1] = s.value[2] = 30;
  Random random(1);
  const std::unique_ptr<PixelOp> op = makeAdjustOp(adjustWorking(s), {}, random);
  pointPass(state, *op);
}

void colorsExchangeOurs(benchmark::State& state) {
  Random random(1);
  const std::unique_ptr<PixelOp> op = makeColorsOp(colorsWorking(ColorsSettings{}, {}, {}), {}, random);
  pointPass(state, *op);
}

void shiftNormalOurs(benchmark::State& state) {
  auto d = makePictureDocument();
  ShiftBinding b;  // "Normal" by (1, -1)
  Random random(1);
  for (auto _ : state) {
    ShiftWholeImage(*d, b, {}, random, nullptr);
    benchmark::ClobberMemory();
  }
}

// The whole command without undo: the twist of Image into Backup, then
// Backup copied back as the new picture.
void twistImageOurs(benchmark::State& state) {
  auto d = makePictureDocument();
  TwistRecord record;
  loadBuiltInTwistRecord(record, 11);  // "Go to gray", scaling "[-1,1]"
  const ipl::ColorTwist twist = colorTwistOf(record);
  for (auto _ : state) {
    if (ipl::applyColorTwist(d->Backup, d->Image, twist) != ipl::Status::Ok) state.SkipWithError("twist failed");
    d->ImageBitmap.copyFrom(d->BackupBitmap);
    benchmark::ClobberMemory();
  }
}

Q24_BENCH_PAIR("AdjustBrightnessImage", adjustBrightnessOurs, pictureCopy);
Q24_BENCH_PAIR("ColorsExchangeImage", colorsExchangeOurs, pictureCopy);
Q24_BENCH_PAIR("ShiftNormalImage", shiftNormalOurs, pictureCopy);
Q24_BENCH_PAIR("TwistImage", twistImageOurs, pictureCopy);

}  // namespace
}  // namespace q24::bench
