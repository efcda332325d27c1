/*
 * Paints noise in three families chosen by kind. The random walks copy colours from Image into
 * Backup along random paths, and the library kinds fill Backup through ipl::noiseImage. The
 * textures sample a periodic random lattice bilinearly over octaves and colour each pixel by v
 * through a scheme. NoiseAction::prepare builds a NoiseStep for strokes: its regionPrepass draws
 * walks and library noise, and its walkRow shades textures pixel by pixel and blends them.
 * applyOnImage covers the whole picture instead. The lattice is cached in lattice_ and rebuilt
 * from the workspace's Random only after reset or a change of kernel size.
 */
#include "actions/noise.h"

#include <algorithm>
#include <cmath>

#include "actions/crossover.h"
#include "actions/pixel_contract.h"
#include "app/workspace.h"

namespace q24 {

namespace {

// In the order of the kind values; isWalk, isLibrary and isTexture test ranges of these values, so
// the grouping walks, library, textures must stay.
constexpr const char* KindNames[NoiseKindCount] = {"Pixels",    "Lines",      "Crossing over", "Uniform", "Gaussian",
                                                   "Linear 2D", "Turbulence", "Marble",        "Skin",    "Woodrings"};
constexpr const char* SchemeNames[] = {"Mixed BF", "Palette", "Intensity", "Save as mask"};
constexpr const char* WalkNames[] = {"Repeat", "Propagate", "Tree"};
constexpr const char* WalkControls[] = {"Noise_rbRepeat", "Noise_rbPropagate", "Noise_rbTree"};

// Positions in NoiseParameters; controlShown tests ranges of rows, so each group of controls must
// stay contiguous.
enum NoiseRow {
  RowType, RowWalkMode, RowDecrease, RowLeaves, RowStep, RowRange, RowIterations, RowLow, RowHigh, RowMean,
  RowStdDev, RowScheme, RowOctaves, RowScale, RowNormalize, RowInvert, RowKernelWidth, RowKernelHeight
};

bool isWalk(int kind) { return kind <= NoiseCrossing; }
bool isLibrary(int kind) { return kind == NoiseUniform || kind == NoiseGaussian; }
bool isTexture(int kind) { return kind >= NoiseLinear2D; }

// A coordinate cut into its lattice cell (modulo the period) and the
// fraction within it.
struct Cut {
  int cell;
  float frac;
};

// Example: v 7.25 with period 4 gives cell 3, frac 0.25. Callers pass the lattice size minus one
// as period, so cell + 1 is still inside the lattice.
Cut cutOf(float v, int period) {
  const float f = std::floor(v);
  return {static_cast<int>(f) % period, v - f};
}

// Bilinear, down the columns first: a whole row of the texture then needs
// the lattice interpolated down once per column (texture rows below), and a
// single pixel gets the very same value.
inline float down(const float* r0, const float* r1, int column, float frac) {
  return r0[column] + (r1[column] - r0[column]) * frac;
}
inline float across(float left, float right, float frac) { return left + (right - left) * frac; }

// Reads rows y.cell and y.cell + 1 and columns x.cell and x.cell + 1. The last row and column copy
// the first, so a cell at the period's end blends back into cell 0 without a seam.
float sampleAt(const NoiseLattice& l, Cut x, Cut y) {
  const float* r0 = l.cells.data() + static_cast<size_t>(y.cell) * l.width;
  const float* r1 = r0 + l.width;
  return across(down(r0, r1, x.cell, y.frac), down(r0, r1, x.cell + 1, y.frac), x.frac);
}

// The octaves' weights: octave o adds N / 0.5^o, an exact power of two.
struct Octaves {
  int count = 1;
  float weight[99] = {};
  float norm = 1;  // n * (the sum of the amplitudes)
};

Octaves octavesOf(const TextureRun& run) {
  Octaves o;
  // Linear 2D always uses one octave; the 99-entry arrays cap every other kind at 99.
  o.count = run.kind == NoiseLinear2D ? 1 : std::clamp(run.octaves, 1, 99);
  float a = 1, sum = 0;
  for (int i = 0; i < o.count; ++i) {
    // Weight is 1 / 0.5^i, so 1, 2, 4, ... Example: three octaves give weights 1, 2, 4, amplitude
    // sum 1.75 and norm 3 * 1.75 = 5.25.
    o.weight[i] = 1 / a;
    sum += a;
    a *= 0.5f;
  }
  o.norm = static_cast<float>(o.count) * sum;
  return o;
}

// v of a pixel from its octave sum.
float finishValue(const TextureRun& run, const Octaves& o, float total, float x, float y) {
  // Linear 2D skips both normalising and the shaping below, so its v is the plain lattice sample.
  if (run.kind == NoiseLinear2D) return total;
  if (run.normalize) total /= o.norm;
  switch (run.kind) {
    case NoiseMarble: return std::abs(std::sin(x + total));
    case NoiseSkin: return std::abs(std::sin(x + total) * std::cos(y + total));
    case NoiseWoodrings: {
      const float twice = 2.0f * static_cast<float>(run.scale);
      // Centre of the rings in scaled coordinates: the picture's centre. Example: width 400 at
      // scale 2 puts it at x 100, the x of column 200.
      const float dx = x - static_cast<float>(run.pictureWidth) / twice;
      const float dy = y - static_cast<float>(run.pictureHeight) / twice;
      return std::abs(std::cos(std::sqrt(dx * dx + dy * dy) + total));
    }
    default: return total;
  }
}

// v of a pixel from the cuts of its coordinates at every octave.
float valueOf(const NoiseLattice& l, const TextureRun& run, const Octaves& o, const Cut* xs, size_t xStride,
              const Cut* ys, float x, float y) {
  float total = 0;
  for (int i = 0; i < o.count; ++i) total += sampleAt(l, xs[i * xStride], ys[i]) * o.weight[i];
  return finishValue(run, o, total, x, y);
}

// The cuts of one coordinate at every octave (the coordinate halved each time).
void cutsOf(float v, int period, const Octaves& o, Cut* out, size_t stride) {
  // Each octave halves the coordinate before cutting, which doubles the feature size octave by
  // octave.
  for (int i = 0; i < o.count; ++i, v *= 0.5f) out[i * stride] = cutOf(v, period);
}

// round half to even (the rounding mode of the FPU), held far inside the
// int range: a value of v beyond any picture's use saturates like any other.
// Adding and taking away 1.5 * 2^23 rounds without a library call.
inline int roundedProduct(float w, int p) {
  constexpr float Magic = 12582912.0f;
  // Example: 0.5 * 5 = 2.5 rounds to 2 and 0.5 * 3 = 1.5 to 2. Below 2^22 in size the magic
  // constant forces rounding at the integer; larger values use nearbyint.
  float r = w * static_cast<float>(p);
  if (std::abs(r) < 4194304.0f)
    r = (r + Magic) - Magic;
  else
    r = std::nearbyint(r);
  // A NaN fails this test as well, giving -1000000000.
  if (!(r > -1e9f)) return -1000000000;
  return r < 1e9f ? static_cast<int>(r) : 1000000000;
}

// Folds v into 0..max, both ends included. Example with max 99: -3 gives 96, 105 gives 6, and 250
// gives 151, then (150 % 99) + 1 = 52. A max of 0 or less gives 0.
int wrapInto(int v, int max) {
  if (max <= 0) return 0;
  if (v < 0) {
    v += max;
    if (v < 0) v = ((v % max) + max) % max;
  } else if (v > max) {
    v -= max;
    if (v > max) v = (v - 1) % max + 1;
  }
  return v;
}

}  // namespace

// One entry per NoiseRow, in that order. The two kernel rows are hidden from the panel, and a
// change to them drops the cached lattice.
const ParamDecl NoiseParameters[18] = {
    {.name = "noiseType", .control = "Noise_LB1", .kind = ParamKind::List, .caption = "Kind", .max = NoiseKindCount - 1,
     .field = Q24_FIELD(NoiseSettings, type), .items = KindNames, .flags = ParamNoCaption, .stretch = 1},
    {.name = "noiseWalkMode", .control = "Noise_RG1", .kind = ParamKind::Radio, .caption = "", .max = 2,
     .field = Q24_FIELD(NoiseSettings, walkMode), .items = WalkNames, .itemControls = WalkControls, .columns = 3},
    {.name = "noiseRangeDecrease", .control = "Noise_cbDecr", .kind = ParamKind::Check, .caption = "Range decr.",
     .max = 1, .field = Q24_FIELD(NoiseSettings, rangeDecrease)},
    {.name = "noiseLeavesOnly", .control = "Noise_cbLeaves", .kind = ParamKind::Check, .caption = "Leaves only",
     .max = 1, .field = Q24_FIELD(NoiseSettings, leavesOnly), .flags = ParamSameRow},
    {.name = "noiseStep", .control = "Noise_SEStep", .kind = ParamKind::Spin, .caption = "Step", .min = 1,
     .max = 99999, .defaultValue = 1, .field = Q24_FIELD(NoiseSettings, step)},
    {.name = "noiseRange", .control = "Noise_SERange", .kind = ParamKind::Spin, .caption = "Range", .min = 1,
     .max = 9999, .defaultValue = 1, .field = Q24_FIELD(NoiseSettings, range)},
    {.name = "noiseIterations", .control = "Noise_SEIter", .kind = ParamKind::Spin, .caption = "Iterations", .min = 1,
     .max = 9999, .defaultValue = 1, .field = Q24_FIELD(NoiseSettings, iterations)},
    {.name = "noiseLow", .control = "Noise_SELow", .kind = ParamKind::Spin, .caption = "Low", .min = -255, .max = 255,
     .defaultValue = -255, .field = Q24_FIELD(NoiseSettings, low)},
    {.name = "noiseHigh", .control = "Noise_SEHigh", .kind = ParamKind::Spin, .caption = "High", .min = -255,
     .max = 255, .defaultValue = 255, .field = Q24_FIELD(NoiseSettings, high), .flags = ParamSameRow},
    {.name = "noiseMean", .control = "Noise_SEMean", .kind = ParamKind::Spin, .caption = "Mean", .min = -255,
     .max = 255, .field = Q24_FIELD(NoiseSettings, mean)},
    {.name = "noiseStdDev", .control = "Noise_SEStdDev", .kind = ParamKind::Spin, .caption = "StDev", .max = 9999,
     .defaultValue = 255, .field = Q24_FIELD(NoiseSettings, stdDev), .flags = ParamSameRow},
    {.name = "noiseColorScheme", .control = "Noise_CB1", .kind = ParamKind::Combo, .caption = "Color scheme",
     .max = 3, .field = Q24_FIELD(NoiseSettings, colorScheme), .items = SchemeNames},
    {.name = "noiseOctaves", .control = "Noise_SEOct", .kind = ParamKind::Spin, .caption = "8va", .min = 1,
     .max = 99, .defaultValue = 1, .field = Q24_FIELD(NoiseSettings, octaves)},
    {.name = "noiseScale", .control = "Noise_SEScale", .kind = ParamKind::Spin, .caption = "Scale", .min = 1,
     .max = 99, .defaultValue = 1, .field = Q24_FIELD(NoiseSettings, scale), .flags = ParamSameRow},
    {.name = "noiseNormalize", .control = "Noise_cbNorm", .kind = ParamKind::Check, .caption = "Normalize", .max = 1,
     .defaultValue = 1, .field = Q24_FIELD(NoiseSettings, normalize)},
    {.name = "noiseInvert", .control = "Noise_cbInv", .kind = ParamKind::Check, .caption = "Invert", .max = 1,
     .field = Q24_FIELD(NoiseSettings, invert), .flags = ParamSameRow},
    // Set by the "Noise kernel..." dialog.
    {.name = "noiseKernelWidth", .control = "Noise_kernelWidth", .kind = ParamKind::Spin, .caption = "Width",
     .min = 3, .max = 200, .defaultValue = 40, .field = Q24_FIELD(NoiseSettings, kernelWidth), .flags = ParamNoPanel},
    {.name = "noiseKernelHeight", .control = "Noise_kernelHeight", .kind = ParamKind::Spin, .caption = "Height",
     .min = 3, .max = 200, .defaultValue = 40, .field = Q24_FIELD(NoiseSettings, kernelHeight), .flags = ParamNoPanel},
};

// Sizes are clamped to 3..200. Interior cells are drawn row by row from random, so the same Random
// state gives the same lattice. The last column and then the last row copy column 0 and row 0,
// which makes the lattice periodic with period width - 1 by height - 1.
NoiseLattice buildNoiseLattice(int width, int height, Random& random) {
  NoiseLattice l;
  l.width = std::clamp(width, 3, 200);
  l.height = std::clamp(height, 3, 200);
  l.cells.assign(static_cast<size_t>(l.width) * l.height, 0.0f);
  for (int y = 0; y < l.height - 1; ++y)
    for (int x = 0; x < l.width - 1; ++x)
      l.cells[static_cast<size_t>(y) * l.width + x] =
          static_cast<float>(random.mod(2147483647)) / 2147483648.0f;
  for (int y = 0; y < l.height; ++y) l.cells[static_cast<size_t>(y) * l.width + l.width - 1] = l.cell(0, y);
  for (int x = 0; x < l.width; ++x) l.cells[static_cast<size_t>(l.height - 1) * l.width + x] = l.cell(x, 0);
  return l;
}

float latticeSample(const NoiseLattice& lattice, float x, float y) {
  // One octave at unscaled coordinates, with none of the octave weighting or shaping of
  // textureValue.
  return sampleAt(lattice, cutOf(x, lattice.width - 1), cutOf(y, lattice.height - 1));
}

// The per-pixel path used by strokes and Save as mask. It repeats the octave setup for every call,
// but its arithmetic matches textureRows, so a pixel gets the same v either way.
float textureValue(const NoiseLattice& lattice, const TextureRun& run, int column, int row) {
  const Octaves o = octavesOf(run);
  const float scale = static_cast<float>(std::max(run.scale, 1));
  const float x = static_cast<float>(column) / scale, y = static_cast<float>(row) / scale;
  Cut xs[99], ys[99];
  cutsOf(x, lattice.width - 1, o, xs, 1);
  cutsOf(y, lattice.height - 1, o, ys, 1);
  return valueOf(lattice, run, o, xs, 1, ys, x, y);
}

namespace {

// The colouring of a pixel by v, its scheme's constants worked out once.
class Shader {
 public:
  // Turbulence without Normalize takes the wrapping path: v scales each channel and the result
  // cycles through the limits instead of being clamped.
  explicit Shader(const TextureRun& run)
      : run_(run), wrap_(run.kind == NoiseTurbulence && !run.normalize) {
    for (int k = 0; k < 3; ++k) {
      fg_[k] = run.foreground[k] / 255.0f;
      bg_[k] = run.background[k] / 255.0f;
    }
  }

  [[gnu::always_inline]] void operator()(uint8_t* p, float v) const {
    if (wrap_) {
      // Multiplies the pixel's own channel by v; a product past the limit wraps round rather than
      // stopping at it.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(run_.limits.cyc(roundedProduct(v, p[k]), k));
      return;
    }
    float f[3];
    if (run_.scheme == NoiseMixed) {
      for (int k = 0; k < 3; ++k) f[k] = v * fg_[k] + (1 - v) * bg_[k];
    } else if (run_.scheme == NoisePalette) {
      // v picks a palette entry: v * 255 rounded and clamped to 0..255.
      const int d = std::clamp(roundedProduct(v, 255), 0, 255);
      for (int k = 0; k < 3; ++k) f[k] = run_.palette[d][k] / 255.0f;
    } else {
      // Every other scheme, Save as mask among them when it reaches here through a stroke,
      // multiplies all three channels by v, or by 1 - v with Invert.
      f[0] = f[1] = f[2] = run_.invert ? 1 - v : v;
    }
    // The factor multiplies the pixel already in Backup, and the result is clamped to the
    // per-channel limits.
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(run_.limits.clamp(roundedProduct(f[k], p[k]), k));
  }

 private:
  // Held by reference, so a Shader must not outlive the TextureRun it was built from.
  const TextureRun& run_;
  bool wrap_;
  float fg_[3], bg_[3];
};

}  // namespace

// Builds the scheme constants again on every call; walkRow calls it once per covered pixel.
void applyTextureValue(uint8_t* p, float v, const TextureRun& run) {
  const Shader shade(run);
  shade(p, v);
}

// Shades rows first to last - 1 in place.
void textureRows(Plane24& plane, const NoiseLattice& lattice, const TextureRun& run, int first, int last) {
  const Octaves o = octavesOf(run);
  const Shader shade(run);
  const int width = plane.width(), lw = lattice.width;
  const float scale = static_cast<float>(std::max(run.scale, 1));
  // Every column's cut at every octave, once for all rows: octave i of
  // column j at [i * width + j].
  std::vector<Cut> xs(static_cast<size_t>(o.count) * width);
  std::vector<float> xv(width);
  for (int j = 0; j < width; ++j) {
    xv[j] = static_cast<float>(j) / scale;
    cutsOf(xv[j], lw - 1, o, xs.data() + j, width);
  }
  std::vector<int> cells(xs.size());
  std::vector<float> fracs(xs.size());
  for (size_t k = 0; k < xs.size(); ++k) {
    cells[k] = xs[k].cell;
    fracs[k] = xs[k].frac;
  }
  // line holds one lattice row interpolated down at every lattice column: work proportional to
  // lattice width per octave and row, instead of one down step per pixel.
  std::vector<float> line(lw), total(width);
  Cut ys[99];
  for (int r = first; r < last; ++r) {
    const float y = static_cast<float>(r) / scale;
    cutsOf(y, lattice.height - 1, o, ys, 1);
    std::fill(total.begin(), total.end(), 0.0f);
    for (int i = 0; i < o.count; ++i) {
      // This row of octave i, down every lattice column; then across.
      const float* r0 = lattice.cells.data() + static_cast<size_t>(ys[i].cell) * lw;
      const float* r1 = r0 + lw;
      for (int c = 0; c < lw; ++c) line[c] = down(r0, r1, c, ys[i].frac);
      const int* cell = cells.data() + static_cast<size_t>(i) * width;
      const float* frac = fracs.data() + static_cast<size_t>(i) * width;
      const float weight = o.weight[i];
      // cell[j] is at most lw - 2, so cell[j] + 1 stays inside line.
      for (int j = 0; j < width; ++j) total[j] += across(line[cell[j]], line[cell[j] + 1], frac[j]) * weight;
    }
    uint8_t* p = plane.row(r);
    // The shaping uses the unwrapped scaled coordinates xv[j] and y, not the lattice cuts.
    for (int j = 0; j < width; ++j, p += 3) shade(p, finishValue(run, o, total[j], xv[j], y));
  }
}

// Clips the rectangle to Backup, reads start colours from Image and writes only Backup. It returns
// false when progress asks to stop.
bool randomWalkNoise(ImageDocument& d, const WalkRun& run, Random& random, int y0, int y1, int x0, int x1,
                     const ProgressFn& progress) {
  Plane24& backup = d.BackupBitmap;
  const Plane24& image = d.ImageBitmap;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, backup.width());
  y1 = std::min(y1, backup.height());
  const int maxX = backup.maxX(), maxY = backup.maxY();
  // Every write goes through this clip, so a stroke's region prepass never touches pixels outside
  // its rectangle.
  auto plot = [&](int x, int y, const uint8_t* c) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return;
    uint8_t* p = backup.at(x, y);
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
  };
  // Integer line from (xa, ya) to (xb, yb) including both ends, each point clipped by plot.
  auto line = [&](int xa, int ya, int xb, int yb, const uint8_t* c) {
    const int dx = std::abs(xb - xa), dy = -std::abs(yb - ya);
    const int sx = xa < xb ? 1 : -1, sy = ya < yb ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      plot(xa, ya, c);
      if (xa == xb && ya == yb) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        xa += sx;
      }
      if (e2 <= dx) {
        err += dx;
        ya += sy;
      }
    }
  };
  const int step = std::max(run.step, 1);
  bool stopped = false;
  for (int ry = y0; ry < y1 && !stopped; ry += step) {
    // A true return from progress stops the whole run after the rows already done.
    if (progress && progress(ry, y1)) {
      stopped = true;
      break;
    }
    for (int rx = x0; rx < x1; rx += step) {
      // The step grid sets only how many walks start, not where. Example: a 100 by 50 rectangle
      // with step 10 runs 10 * 5 = 50 walks, each from a random point in the rectangle. An empty
      // rectangle skips the loops, so mod never sees 0.
      int y = y0 + random.mod(y1 - y0);
      int x = x0 + random.mod(x1 - x0);
      const int range0 = std::max(run.range, 1);
      // The signs of the offsets are drawn once per walk, each from a value in -range..range;
      // later steps take their signs from the step before.
      bool negY = random.mod(2 * range0 + 1) - range0 < 0;
      bool negX = random.mod(2 * range0 + 1) - range0 < 0;
      uint8_t c1[3];
      std::copy_n(image.at(x, y), 3, c1);
      int range = range0;
      for (int count = std::max(run.iterations, 1);; --count) {
        // Offsets are drawn from 0..range and then given the walk's signs. With Range decr. the
        // range shrinks by one each step, down to 1.
        int dy = random.mod(range + 1), dx = random.mod(range + 1);
        if (negY) dy = -dy;
        if (negX) dx = -dx;
        if (run.rangeDecrease && range > 1) --range;
        // With Leaves only, only the last step (count 1) draws.
        if (count == 1 || !run.leavesOnly) {
          if (run.kind == NoisePixels) {
            plot(x + dx, y + dy, c1);
          } else if (run.kind == NoiseLines) {
            line(x, y, x + dx, y + dy, c1);
          } else {
            // The partner pixel is wrapped into 0..maxX and 0..maxY, and its colour comes from
            // Backup, so earlier walks in this run affect it.
            const int nx = wrapInto(x + dx, maxX), ny = wrapInto(y + dy, maxY);
            uint8_t c2[3];
            std::copy_n(backup.at(nx, ny), 3, c2);
            GeneticCrossover(c1, c2, random);
            plot(x, y, c1);
            plot(nx, ny, c2);
          }
        }
        // Repeat ends after its first step. Propagate keeps the start point and carries the signs
        // on, and Tree also moves the point to the step's end.
        if (count == 1 || run.mode == WalkRepeat) break;
        negX = dx < 0;
        negY = dy < 0;
        if (run.mode == WalkTree) {
          x += dx;
          y += dy;
        }
      }
    }
  }
  // Reports completion only when the run was not stopped, since a stop breaks out of the loop
  // earlier.
  if (progress) progress(100, 100);
  return !stopped;
}

// --- the module ----------------------------------------------------------------------

namespace {

// The step of a noise stroke: the walks and the library noise draw into
// Backup's rectangle before each walk of the stroke engine; the textures
// colour each covered Backup pixel; then Backup is blended onto Image.
class NoiseStep final : public PixelStep {
 public:
  // The lattice is shared, so a stroke keeps its lattice even if the action drops lattice_
  // meanwhile. random_ is the workspace's generator, so strokes advance the same sequence as
  // everything else.
  NoiseStep(int kind, const WalkRun& walk, const ipl::NoiseParam& noise, std::shared_ptr<const NoiseLattice> lattice,
            const TextureRun& texture, const RestrictionTest& restriction, Random& random)
      : kind_(kind),
        walk_(walk),
        noise_(noise),
        lattice_(std::move(lattice)),
        texture_(texture),
        restriction_(restriction),
        random_(random) {}

  // The engine passes (top, bottom, right, left), while randomWalkNoise takes rows then columns.
  // Textures draw nothing here and are coloured in walkRow.
  void regionPrepass(int top, int bottom, int right, int left) override {
    ImageDocument& d = *targets_.document;
    if (isWalk(kind_)) {
      randomWalkNoise(d, walk_, random_, top, bottom, left, right, nullptr);
    } else if (isLibrary(kind_) && right > left && bottom > top) {
      d.Backup.setRoi({0, left, top, right - left, bottom - top});
      ipl::noiseImage(d.Backup, noise_);
      d.Backup.deleteRoi();
    }
  }

  void walkRow(int row, int left, int right) override {
    ImageDocument& d = *targets_.document;
    DabBlender& blender = *targets_.blender;
    uint8_t* image = d.ImageBitmap.row(row);
    uint8_t* backup = d.BackupBitmap.row(row);
    uint8_t* work = d.WorkMaskBitmap.row(row);
    uint8_t* mask = d.MaskBitmap.row(row);
    const bool restricted = restriction_.active();
    const bool texture = isTexture(kind_) && lattice_;
    for (int c = left; c < right; ++c) {
      // Skips pixels the current dab does not cover, and those whose mask already reaches the
      // dab's coverage.
      if (work[c] == 0 || mask[c] >= work[c]) continue;
      uint8_t* b = backup + 3 * c;
      // The restriction tests the Backup pixel before any texture shading is applied.
      if (restricted && !restriction_(b)) continue;
      if (texture) applyTextureValue(b, textureValue(*lattice_, texture_, c, row), texture_);
      blender.blendSource(PixelContext{image + 3 * c, b, work + c, mask + c, row, c});
    }
  }

 private:
  int kind_;
  WalkRun walk_;
  ipl::NoiseParam noise_;
  std::shared_ptr<const NoiseLattice> lattice_;
  TextureRun texture_;
  RestrictionTest restriction_;
  Random& random_;
};

ipl::NoiseParam libraryNoise(const NoiseSettings& s) {
  // A negative StDev is clamped to 0; the seed is NoiseLibrarySeed, not the workspace's Random.
  return s.type == NoiseGaussian ? ipl::noiseGaussianInit(NoiseLibrarySeed, s.mean, std::max(s.stdDev, 0))
                                 : ipl::noiseUniformInit(NoiseLibrarySeed, s.low, s.high);
}

}  // namespace

std::unique_ptr<ActionModule> makeNoiseAction(Workspace& ws) { return std::make_unique<NoiseAction>(ws); }

NoiseAction::NoiseAction(Workspace& ws) : ActionModule(ws) {}

void NoiseAction::reset() {
  parameters().reset();
  // The next texture then draws a new lattice from ws_.random.
  lattice_.reset();
}

void NoiseAction::parameterChanged(const ParamDecl& p) {
  const int row = declRow(NoiseParameters, p);
  // Only the kernel size forces a new lattice; other changes reuse it, so the texture's pattern
  // stays the same.
  if (row == RowKernelWidth || row == RowKernelHeight) lattice_.reset();
}

bool NoiseAction::controlShown(const ParamDecl& p) const {
  const int row = declRow(NoiseParameters, p);
  const int kind = settings.type;
  if (row >= RowWalkMode && row <= RowIterations) return isWalk(kind);
  if (row == RowLow || row == RowHigh) return kind == NoiseUniform;
  if (row == RowMean || row == RowStdDev) return kind == NoiseGaussian;
  if (row >= RowScheme && row <= RowInvert) return isTexture(kind);
  return true;
}

// Built lazily from the current kernel size and cached until reset or a kernel size change.
const NoiseLattice& NoiseAction::lattice() {
  if (!lattice_) lattice_ = std::make_shared<NoiseLattice>(buildNoiseLattice(settings.kernelWidth, settings.kernelHeight, ws_.random));
  return *lattice_;
}

// Colours, palette and limits are copied from the workspace now, so later changes there do not
// affect a run already prepared.
TextureRun NoiseAction::textureRun(const ImageDocument& d) const {
  TextureRun t;
  t.kind = settings.type;
  t.scheme = settings.colorScheme;
  t.octaves = settings.octaves;
  t.scale = std::max(settings.scale, 1);
  t.normalize = settings.normalize != 0;
  t.invert = settings.invert != 0;
  t.pictureWidth = d.Width;
  t.pictureHeight = d.Height;
  for (int k = 0; k < 3; ++k) {
    t.foreground[k] = ws_.foreground.pixel[k];
    t.background[k] = ws_.background.pixel[k];
  }
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) t.palette[i][k] = ws_.palette.entries[i].pixel[k];
  t.limits = ws_.paintEngine().effects.limits;
  return t;
}

WalkRun NoiseAction::walkRun() const {
  return {.kind = settings.type, .step = settings.step, .range = settings.range, .iterations = settings.iterations,
          .mode = settings.walkMode, .rangeDecrease = settings.rangeDecrease != 0, .leavesOnly = settings.leavesOnly != 0};
}

bool NoiseAction::prepare(ImageDocument& d, int, int) {
  std::shared_ptr<const NoiseLattice> lattice;
  if (isTexture(settings.type)) {
    // Builds or reuses the cache so the step can share lattice_ instead of copying it.
    this->lattice();
    lattice = lattice_;
  }
  ws_.paintEngine().setPixelStep(std::make_unique<NoiseStep>(settings.type, walkRun(), libraryNoise(settings),
                                                             std::move(lattice), textureRun(d), ws_.restrictionTest(),
                                                             ws_.random));
  return true;
}

void NoiseAction::applyOnImage() {
  ImageDocument* d = ws_.startWholeImage(Workspace::WholeImageOrder::PrepareFirst);
  if (!d) return;
  const int kind = settings.type;
  if (isWalk(kind)) {
    randomWalkNoise(*d, walkRun(), ws_.random, 0, d->Height, 0, d->Width, ws_.passProgress());
  } else if (isLibrary(kind)) {
    ipl::NoiseParam noise = libraryNoise(settings);
    ipl::noiseImage(d->Backup, noise);
  } else if (settings.colorScheme == NoiseSaveAsMask) {
    // The texture becomes the mask; the picture's blend with itself leaves it.
    const TextureRun run = textureRun(*d);
    const NoiseLattice& l = lattice();
    for (int r = 0; r < d->Height; ++r) {
      uint8_t* work = d->WorkMaskBitmap.row(r);
      uint8_t* mask = d->MaskBitmap.row(r);
      for (int c = 0; c < d->Width; ++c) {
        const float v = textureValue(l, run, c, r);
        const float w = run.invert ? 1 - v : v;
        // The mask value uses channel 0's limits for its clamp.
        work[c] = static_cast<uint8_t>(run.limits.clamp(roundedProduct(w, 255), 0));
        mask[c] = work[c];
      }
    }
    d->masksTouched();
  } else {
    const TextureRun run = textureRun(*d);
    const NoiseLattice& l = lattice();
    // Rows are split into bands, and each band shades its Backup rows in place with the same
    // lattice and run.
    passRows(d->Height, d->Width, splitTextureRows, ws_.passProgress(),
             [&](int r0, int r1) { textureRows(d->BackupBitmap, l, run, r0, r1); });
  }
  ws_.endResultBlend(*d);
}

}  // namespace q24
