// The painting engine: soft dabs, free-hand moves and the stroke walk.
#include <cstring>
#include <memory>

#include "common.h"
#include "document/document.h"
#include "paint/pixel_step.h"
#include "paint/rasterizer.h"
#include "paint/stroke_engine.h"
#include "platform/ipl/ipl.h"

namespace q24::bench {
namespace {


// A dab of Size 100 at the middle of a picture-sized WorkMask.
void softDab(benchmark::State& state, int style) {
  Plane8 work(PictureWidth, PictureHeight), mask(PictureWidth, PictureHeight);
  mgl::Context workDc(work), maskDc(mask);
  BrushSettings brush;
  brush.Style = style;
  brush.Size = 100;
  brush.Step = 1;
  brush.FallFact = 100;
  BrushTypeSettings types;
  Random random(1);
  ShapeRasterizer raster;
  raster.bind(&workDc, &maskDc, &brush, &types, &random);
  raster.beginStroke();
  for (auto _ : state) {
    raster.segment(2000, 1500, 2000, 1500);
    benchmark::ClobberMemory();
  }
}

void softDab100Ours(benchmark::State& state) { softDab(state, 1); }
void softDab100Base(benchmark::State& state) { softDab(state, 2); }

Q24_BENCH_PAIR_CPU("SoftDab100", softDab100Ours, softDab100Base);

// Free-hand moves of 10 pixels with a Size 50 hard brush at Step 2, each on
// fresh picture so every covered pixel is blended.
constexpr int MoveLength = 10, MoveSize = 50;

// The paint engine with a hard brush of `size` at `step` painting one colour.
struct HardBrushEngine {
  BrushSettings brush;
  BrushTypeSettings types;
  BumpSettings bump;
  ShadowSettings shadow;
  StrokeSettings settings{&brush, &types, &bump, &shadow};
  Random random{1};
  PaintEngine engine;

  HardBrushEngine(StrokeHost& host, int size, int step) : engine(host, random) {
    brush.Style = 2;
    brush.Size = size;
    brush.Step = step;
    engine.actionColour = ColorRecord::fromRgb(200, 40, 90);
    engine.setPixelStep(std::make_unique<PlainColourStep>(RestrictionTest(), BlendMode()));
  }
};

void freeHandMove50Ours(benchmark::State& state) {
  auto d = makePictureDocument();
  QuietHost host;
  HardBrushEngine hard(host, MoveSize, 2);
  PaintEngine& engine = hard.engine;
  const StrokeSettings& settings = hard.settings;
  int x = 100, y = 100;
  engine.BeginStroke(*d, settings, x, y);
  for (auto _ : state) {
    x += MoveLength;
    if (x > PictureWidth - 100) {
      x = 100;
      y += MoveSize + 10;
      if (y > PictureHeight - 100) y = 100;
      state.PauseTiming();
      engine.EndStroke(x, y);
      d->MaskBitmap.fill(0);
      engine.BeginStroke(*d, settings, x, y);
      state.ResumeTiming();
    }
    engine.ContinueFreeHand(x, y);
    benchmark::ClobberMemory();
  }
  engine.EndStroke(x, y);
}

// The floor: copying the move's changed box, 10 + 50 + 4 columns by 50 + 4 rows.
void freeHandMove50Base(benchmark::State& state) {
  Plane24 image = makePicture();
  Plane24 backup = image.clone();
  constexpr int width = MoveLength + MoveSize + 4, height = MoveSize + 4;
  int x = 100, y = 100;
  for (auto _ : state) {
    x += MoveLength;
    if (x > PictureWidth - 100) {
      x = 100;
      y += MoveSize + 10;
      if (y > PictureHeight - 100) y = 100;
    }
    for (int r = y; r < y + height; ++r)
      std::memcpy(backup.row(r) + 3 * (x - 32), image.row(r) + 3 * (x - 32), 3 * width);
    benchmark::ClobberMemory();
  }
}

Q24_BENCH_PAIR_CPU("FreeHandMove50", freeHandMove50Ours, freeHandMove50Base);

// A short stroke, press, one move of 10 pixels and release, with a Size 20
// hard brush on a 24-megapixel picture, the release committing into Backup
// (no undo snapshot is due). Every press clears what the last stroke left
// in the masks.
constexpr int LargeWidth = 6000, LargeHeight = 4000, ShortSize = 20;

// Commits as the workspace does: Backup takes Image over the box.
class CommittingHost : public QuietHost {
 public:
  explicit CommittingHost(ImageDocument& d) : d_(d) {}
  void CommitImage(const PlaneRect& box) override {
    d_.BackupBitmap.copyBox(d_.ImageBitmap, box.top, box.bottom, box.left, box.right);
  }

 private:
  ImageDocument& d_;
};

// Each stroke on fresh picture, left to right, row after row.
void nextShortStroke(int& x, int& y) {
  x += 3 * ShortSize;
  if (x > LargeWidth - 100) {
    x = 100;
    y = y > LargeHeight - 200 ? 100 : y + 2 * ShortSize;
  }
}

void shortStroke24MOurs(benchmark::State& state) {
  auto d = makePictureDocument(makePicture(1, LargeWidth, LargeHeight));
  CommittingHost host(*d);
  HardBrushEngine hard(host, ShortSize, 2);
  PaintEngine& engine = hard.engine;
  const StrokeSettings& settings = hard.settings;
  int x = 100, y = 100;
  for (auto _ : state) {
    nextShortStroke(x, y);
    d->setChangedEmpty();
    engine.BeginStroke(*d, settings, x, y);
    engine.ContinueFreeHand(x + 10, y);
    engine.EndStroke(x + 10, y);
    benchmark::ClobberMemory();
  }
}

// The floor: clearing both masks and committing the stroke's box, 10 + 20 + 4
// columns by 20 + 4 rows.
void shortStroke24MBase(benchmark::State& state) {
  Plane24 image = makePicture(1, LargeWidth, LargeHeight);
  Plane24 backup = image.clone();
  Plane8 mask(LargeWidth, LargeHeight), work(LargeWidth, LargeHeight);
  constexpr int width = 10 + ShortSize + 4, height = ShortSize + 4;
  int x = 100, y = 100;
  for (auto _ : state) {
    nextShortStroke(x, y);
    mask.fillBox(0, y, y + height, x - 12, x - 12 + width);
    work.fillBox(0, y, y + height, x - 12, x - 12 + width);
    backup.copyBox(image, y, y + height, x - 12, x - 12 + width);
    benchmark::ClobberMemory();
  }
}

Q24_BENCH_PAIR_CPU("ShortStroke24M", shortStroke24MOurs, shortStroke24MBase);

// strokeWalk over a 200 x 200 dab of varied coverage with the plain colour
// step. The Mask of the rectangle is cleared every time so that each pixel
// is blended (the clearing is timed too).
constexpr int WalkSide = 200, WalkTop = 1400, WalkLeft = 1900;

void strokeWalk200Ours(benchmark::State& state) {
  auto d = makePictureDocument();
  QuietHost host;
  Random random(1);
  PaintEngine engine(host, random);
  BrushSettings brush;
  BrushTypeSettings types;
  BumpSettings bump;
  ShadowSettings shadow;
  StrokeSettings settings{&brush, &types, &bump, &shadow};
  engine.actionColour = ColorRecord::fromRgb(200, 40, 90);
  engine.setPixelStep(std::make_unique<PlainColourStep>(RestrictionTest(), BlendMode()));
  engine.BeginStroke(*d, settings, 2000, 1500);
  for (int r = WalkTop; r < WalkTop + WalkSide; ++r)
    for (int c = WalkLeft; c < WalkLeft + WalkSide; ++c)
      d->WorkMaskBitmap.row(r)[c] = static_cast<uint8_t>(1 + (r + c) % 255);
  for (auto _ : state) {
    for (int r = WalkTop; r < WalkTop + WalkSide; ++r)
      std::memset(d->MaskBitmap.row(r) + WalkLeft, 0, WalkSide);
    engine.strokeWalk(WalkTop, WalkTop + WalkSide, WalkLeft + WalkSide, WalkLeft);
    benchmark::ClobberMemory();
  }
}

void strokeWalk200Base(benchmark::State& state) {
  Plane24 image = makePicture();
  Plane24 backup = image.clone();
  for (auto _ : state) {
    for (int r = WalkTop; r < WalkTop + WalkSide; ++r)
      std::memcpy(image.row(r) + 3 * WalkLeft, backup.row(r) + 3 * WalkLeft, 3 * WalkSide);
    benchmark::ClobberMemory();
  }
}

Q24_BENCH_PAIR_CPU("StrokeWalk200", strokeWalk200Ours, strokeWalk200Base);

}  // namespace
}  // namespace q24::bench
