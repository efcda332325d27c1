// The histogram's look-up tables, ".LUT" bodies and counts, and the LUT
// editor's drawing rules, against values computed independently.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "actions/histogram.h"
#include "actions/noise.h"
#include "paint/paint_test_util.h"

namespace q24 {
namespace {

using Int128 = __int128;

// Counts the bits of |v|: 0 gives 0 and 5 gives 3.
int bitLength(Int128 v) {
  int n = 0;
  for (unsigned __int128 u = v < 0 ? -v : v; u; u >>= 1) ++n;
  return n;
}

// n * 2^e rounded to 64 significant bits, half to even: the x87 extended
// rounding done with integers. Returns the new mantissa; e is updated.
Int128 roundTo64Bits(Int128 n, int& e) {
  // A value of at most 64 bits is returned unchanged.
  const int excess = bitLength(n) - 64;
  if (excess <= 0) return n;
  const bool negative = n < 0;
  unsigned __int128 u = negative ? -n : n;
  // half is the weight of the highest dropped bit and rest holds all the dropped bits. With excess
  // 2, rest 2 is an exact half, and u rounds up only if odd.
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (excess - 1);
  const unsigned __int128 rest = u & ((half << 1) - 1);
  u >>= excess;
  if (rest > half || (rest == half && (u & 1))) ++u;
  // Dropping excess bits from the mantissa moves the same amount into the exponent, so n × 2^e
  // keeps its value up to rounding.
  e += excess;
  return negative ? -static_cast<Int128>(u) : static_cast<Int128>(u);
}

// trunc(term * constant + addend) with the product and the sum each rounded
// to 64 significant bits, computed from the constant's exact binary value.
int exactTrunc(int64_t term, double constant, int addend = 0) {
  int e = 0;
  const double m = std::frexp(constant, &e);  // constant = m * 2^e, 0.5 <= |m| < 1
  // m × 2^53 is an exact integer, so constant = mantissa × 2^(e - 53) with no rounding yet.
  const auto mantissa = static_cast<int64_t>(std::ldexp(m, 53));
  e -= 53;
  Int128 n = roundTo64Bits(Int128{term} * mantissa, e);
  if (addend != 0) {
    // Both terms over 2^e; e is negative for every constant here.
    n = roundTo64Bits(n + (Int128{addend} << -e), e);
  }
  // Toward zero.
  const Int128 denominator = Int128{1} << -e;
  // e is negative here, so this divides by 2^-e. Integer division in C++ truncates toward zero for
  // negative n as well.
  return static_cast<int>(n / denominator);
}

int independentValue(int row, int k) {
  const int64_t kk = int64_t{k} * k, k1 = int64_t{k - 1} * (k - 1);
  const double below = -0.007936015872031745, slope = 0.007874015748031496, hump = 0.01581003162006324;
  switch (row) {
    case 3: {
      // k*k * (1/255 in extended): the factor is itself rounded to 64 bits.
      const long double f = 1.0L / 255.0L;
      int e = 0;
      const long double m = std::frexp(f, &e);
      const auto mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
      int e2 = e - 64;
      Int128 n = roundTo64Bits(Int128{kk} * mantissa, e2);
      return static_cast<int>(n / (Int128{1} << -e2));
    }
    // For k = 1, (1 - 510) × -0.0039215… = 1.996…, which truncates to 1.
    case 4: return exactTrunc(kk - 510 * k, -0.00392156862745098);
    case 5: {
      // ceil(32 log2(k + 1)) - 1: exact for powers of two, and the other
      // values lie far enough from an integer for double precision.
      const int n = k + 1;
      // k + 1 a power of two gives 32 × log2 exactly, minus 1: k = 1 gives 31 and k = 255 gives
      // 255. k = 0 gives -1, which max turns into 0. For k = 2, 32 log2 3 = 50.72, whose ceiling
      // is 51, minus 1 = 50.
      if (std::has_single_bit(static_cast<unsigned>(n)))
        return std::max(32 * std::countr_zero(static_cast<unsigned>(n)) - 1, 0);
      const double v = 32 * std::log2(static_cast<double>(n));
      EXPECT_GT(std::abs(v - std::round(v)), 1e-9) << k;
      return std::max(static_cast<int>(std::ceil(v)) - 1, 0);
    }
    // Rows 6 to 9 use one formula below 128 and another from 128 on, each with the constants
    // declared above.
    case 6: return k < 128 ? exactTrunc(kk - 254 * k, below) : exactTrunc(k1 - (254 * k - 254), slope, 255);
    case 7:
      return k < 128 ? exactTrunc(kk, slope) : exactTrunc(int64_t{k - 128} * (k - 128) - (254 * k - 32512), -slope, 128);
    case 8: return k < 128 ? exactTrunc(kk - 254 * k, -hump) : exactTrunc(k1 - (254 * k - 254), -hump);
    case 9: return k < 128 ? exactTrunc(kk - 254 * k, hump, 255) : exactTrunc(k1 - (254 * k - 254), hump, 255);
    // Rows outside 3 to 9 are not evaluated here.
    default: return -1;
  }
}

TEST(HistogramTables, EveryInputMatchesTheExactEvaluation) {
  for (int row = 3; row <= 9; ++row) {
    // Interval 2 is passed throughout; it matters only for the Group colors row, which is not
    // among rows 3 to 9.
    const LutTable t = predefinedLut(row, 2);
    for (int k = 0; k < 256; ++k) ASSERT_EQ(t[k], independentValue(row, k)) << "row " << row << " input " << k;
  }
}

TEST(HistogramTables, CheckValuesOfTheRows) {
  struct Check {
    int row, input, output;
  };
  const Check checks[] = {
      {3, 16, 1},    {3, 255, 255}, {4, 1, 1},     {4, 255, 254},   {5, 0, 0},     {5, 1, 31},
      {5, 2, 50},    {5, 255, 255}, {6, 127, 128}, {6, 128, 128},   {6, 255, 255}, {7, 128, 128},
      {7, 255, 254}, {8, 127, 254}, {8, 128, 254}, {8, 0, 0},       {9, 0, 255},
  };
  for (const Check& c : checks) EXPECT_EQ(predefinedLut(c.row, 2)[c.input], c.output) << c.row << " " << c.input;
}

TEST(HistogramTables, PlainDoubleArithmeticWouldDifferSomewhere) {
  // The reason for the extended evaluation: with doubles "High +" maps 255
  // to 255, one more than the table.
  volatile double term = -65025, constant = -0.00392156862745098;
  // volatile keeps the product in a plain double at run time. In double precision the product
  // rounds to exactly 255, while the table holds 254, the truncation of the extended product.
  EXPECT_EQ(static_cast<int>(term * constant), 255);
  EXPECT_EQ(predefinedLut(4, 2)[255], 254);
}

TEST(HistogramTables, GroupColorsRunsStartAtMultiplesOfTheInterval) {
  struct Case {
    int interval, input, output;
  };
  // Each input is rounded down to a multiple of the interval: 77 by 2 gives 76, 5 by 3 gives 3,
  // and 127 by 128 gives 0. Intervals 0 and 1 give the identity.
  const Case cases[] = {{1, 77, 77}, {0, 77, 77}, {2, 77, 76}, {128, 127, 0}, {128, 200, 128}, {128, 255, 128}, {3, 5, 3}};
  for (const Case& c : cases) EXPECT_EQ(predefinedLut(10, c.interval)[c.input], c.output) << c.interval << " " << c.input;
  // The rows listed are expected to give the identity from predefinedLut.
  for (int row : {-1, 0, 1, 2, 11, 999}) EXPECT_EQ(predefinedLut(row, 2)[200], 200) << row;
}

TEST(HistogramTables, LutBodyRoundTripsAndAShortBodyKeepsTheRest) {
  LutTable t;
  for (int i = 0; i < 256; ++i) t[i] = 255 - i;
  t[7] = -5;
  t[8] = 100000;
  // 256 entries at four bytes each. -5 is written in two's complement and 100000 keeps all its
  // bits, so both survive the round trip.
  const std::vector<uint8_t> body = lutFileBody(t);
  ASSERT_EQ(body.size(), 1024u);
  EXPECT_EQ(body[4 * 7], 0xfb);
  EXPECT_EQ(body[4 * 7 + 3], 0xff);
  LutTable back{};
  readLutFileBody(back, body);
  EXPECT_EQ(back, t);
  LutTable partial;
  partial.fill(9);
  // Ten entries and two stray bytes.
  readLutFileBody(partial, std::span(body).first(42));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(partial[i], i < 10 ? t[i] : 9) << i;
}

TEST(HistogramCounts, ChannelsAndTheMidpointCurve) {
  ImageDocument d;
  testing::makeDocument(d, 5, 3, 10, 20, 30);  // blue 10, green 20, red 30
  d.BackupBitmap.pictureRow(0)[0] = 20;       // one blue pixel at 20
  HistogramCounts c = countHistogram(d.BackupBitmap);
  // Fifteen pixels, one of whose blue values was moved from 10 to 20.
  EXPECT_EQ(c.blue[10], 14);
  EXPECT_EQ(c.blue[20], 1);
  EXPECT_EQ(c.green[20], 15);
  EXPECT_EQ(c.red[30], 15);
  // Bin 20: red 0, green 15, blue 1: midpoint of 15 and 0.
  EXPECT_EQ(c.luminance[20], 7);
  EXPECT_EQ(c.luminance[10], 7);
  EXPECT_EQ(c.luminance[30], 7);
  EXPECT_EQ(c.luminance[0], 0);

  // Equal channels: the curve is that channel's histogram.
  testing::makeDocument(d, 7, 4, 0, 0, 0);
  for (int x = 0; x < 7; ++x)
    for (int k = 0; k < 3; ++k) d.BackupBitmap.pictureRow(1)[3 * x + k] = static_cast<uint8_t>(x * 30);
  c = countHistogram(d.BackupBitmap);
  EXPECT_EQ(c.luminance, c.red);
  // 28 pixels: the three all-zero rows give 21 and the first pixel of row 1 adds 1.
  EXPECT_EQ(c.luminance[0], 22);
  EXPECT_EQ(c.luminance[60], 1);
}

// --- noise --------------------------------------------------------------------------------

NoiseLattice lattice(int w = 7, int h = 5, uint64_t seed = 11) {
  Random random(seed);
  return buildNoiseLattice(w, h, random);
}

TEST(NoiseLattice, TilesAndComesFromTheGenerator) {
  const NoiseLattice l = lattice();
  ASSERT_EQ(l.cells.size(), 35u);
  // The last column and row repeat the first, so the lattice tiles without a seam.
  for (int y = 0; y < 5; ++y) EXPECT_EQ(l.cell(6, y), l.cell(0, y)) << y;
  for (int x = 0; x < 7; ++x) EXPECT_EQ(l.cell(x, 4), l.cell(x, 0)) << x;
  Random random(11);
  // Only the inner 6 × 4 cells are drawn from the generator, in row order, one value per cell.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      ASSERT_EQ(l.cell(x, y), static_cast<float>(random.mod(2147483647)) / 2147483648.0f) << x << "," << y;
  EXPECT_EQ(lattice().cells, l.cells);
  EXPECT_NE(lattice(7, 5, 12).cells, l.cells);
  // Sizes outside 3..200 are brought into it.
  EXPECT_EQ(lattice(1, 500).width, 3);
  EXPECT_EQ(lattice(1, 500).height, 200);
}

TEST(NoiseTexture, LinearTwoDSamplesCellsAndRepeatsEveryPeriod) {
  const NoiseLattice l = lattice();
  TextureRun run;
  run.kind = NoiseLinear2D;
  run.scale = 1;
  for (int r = 0; r < 12; ++r)
    for (int j = 0; j < 20; ++j) {
      // With scale 1 each pixel lands on a cell, and the pattern repeats every 6 columns and 4
      // rows, one less than the lattice size.
      ASSERT_EQ(textureValue(l, run, j, r), l.cell(j % 6, r % 4)) << j << "," << r;
      ASSERT_EQ(textureValue(l, run, j + 6, r), textureValue(l, run, j, r));
      ASSERT_EQ(textureValue(l, run, j, r + 4), textureValue(l, run, j, r));
    }
  // Between cells: the bilinear mix.
  const float a = l.cell(1, 2), d = l.cell(2, 2), b = l.cell(1, 3), c = l.cell(2, 3);
  const float top = a + (d - a) * 0.5f, bottom = b + (c - b) * 0.5f;
  // Halfway between cells, the value mixes horizontally first, then vertically.
  EXPECT_EQ(latticeSample(l, 1.5f, 2.5f), top + (bottom - top) * 0.5f);
}

TEST(NoiseTexture, RowsEqualThePixelByPixelValues) {
  const NoiseLattice l = lattice(9, 6);
  for (int kind = NoiseLinear2D; kind <= NoiseWoodrings; ++kind)
    for (int scheme = NoiseMixed; scheme <= NoiseSaveAsMask; ++scheme)
      for (const bool normalize : {true, false}) {
        TextureRun run;
        run.kind = kind;
        run.scheme = scheme;
        run.octaves = 4;
        run.scale = 3;
        run.normalize = normalize;
        // Invert is switched on only for Intensity, so the rows routine and the per-pixel routine
        // also agree on an inverted case.
        run.invert = scheme == NoiseIntensity;
        run.pictureWidth = 23;
        run.pictureHeight = 9;
        run.foreground = {200, 10, 90};
        run.background = {5, 250, 30};
        for (int i = 0; i < 256; ++i) run.palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
        ImageDocument d;
        testing::makeDocument(d, 23, 9, 180, 90, 250);
        Plane24 expected = d.BackupBitmap.clone();
        for (int r = 0; r < 9; ++r)
          for (int j = 0; j < 23; ++j) applyTextureValue(expected.at(j, r), textureValue(l, run, j, r), run);
        // Rows 0 to 9 cover the whole picture, so the two routines must agree on every byte.
        textureRows(d.BackupBitmap, l, run, 0, 9);
        ASSERT_EQ(testing::bytesOf(d.BackupBitmap), testing::bytesOf(expected)) << kind << " " << scheme;
      }
}

TEST(NoiseTexture, SchemesInvertAndLimits) {
  TextureRun run;
  run.kind = NoiseMarble;
  run.foreground = {255, 0, 100};
  run.background = {0, 255, 100};
  for (int i = 0; i < 256; ++i) run.palette[i] = {uint8_t(i), 0, 255};
  // Every call starts from the same pixel (200, 100, 50), so the results can be compared directly.
  auto applied = [&](float v, int scheme, bool invert) {
    run.scheme = scheme;
    run.invert = invert;
    std::array<uint8_t, 3> p{200, 100, 50};
    applyTextureValue(p.data(), v, run);
    return p;
  };
  using Px = std::array<uint8_t, 3>;
  // Mixed: w = (v fg + (1 - v) bg) / 255, rounded half to even.
  EXPECT_EQ(applied(0.25f, NoiseMixed, false), (Px{50, 75, 20}));
  // Palette entry round(0.25 * 255) = 64 (63.75): w = (64, 0, 255) / 255.
  EXPECT_EQ(applied(0.25f, NoisePalette, false), (Px{50, 0, 50}));
  // Intensity multiplies each channel by v: 200 × 0.25 = 50, 100 × 0.25 = 25, and 12.5 rounds to
  // the even 12.
  EXPECT_EQ(applied(0.25f, NoiseIntensity, false), (Px{50, 25, 12}));  // 12.5 rounds to 12
  // Invert changes Intensity and Save as mask only.
  EXPECT_EQ(applied(0.25f, NoiseIntensity, true), (Px{150, 75, 38}));  // 37.5 rounds to 38
  // Save as mask changes the pixel the same way inverted Intensity does.
  EXPECT_EQ(applied(0.25f, NoiseSaveAsMask, true), (Px{150, 75, 38}));
  EXPECT_EQ(applied(0.25f, NoiseMixed, true), applied(0.25f, NoiseMixed, false));
  EXPECT_EQ(applied(0.25f, NoisePalette, true), applied(0.25f, NoisePalette, false));
  // The limit colours clamp.
  run.limits.low = {60, 0, 0};
  // Channel 0 is raised from 50 to 60, channel 1 is lowered from 25 to 20, and channel 2 stays 12.
  run.limits.high = {255, 20, 255};
  EXPECT_EQ(applied(0.25f, NoiseIntensity, false), (Px{60, 20, 12}));
  run.limits = {};
  // Turbulence without normalising ignores scheme and invert and wraps.
  run.kind = NoiseTurbulence;
  run.normalize = false;
  EXPECT_EQ(applied(3.0f, NoiseMixed, true), (Px{90, 45, 150}));  // 600 -> 0 + 345 % 255
}

TEST(NoiseTexture, NeverBrightensWithOpenLimits) {
  const NoiseLattice l = lattice(11, 8);
  for (int kind = NoiseLinear2D; kind <= NoiseWoodrings; ++kind)
    for (int octaves : {1, 2}) {
      TextureRun run;
      run.kind = kind;
      run.scheme = NoiseIntensity;
      run.octaves = octaves;
      run.pictureWidth = 40;
      run.pictureHeight = 30;
      for (int r = 0; r < 30; ++r)
        for (int j = 0; j < 40; ++j) {
          // With open limits, Intensity multiplies by a value no greater than 1, so no channel can
          // rise above its start.
          uint8_t p[3] = {255, 128, 7};
          applyTextureValue(p, textureValue(l, run, j, r), run);
          ASSERT_TRUE(p[0] <= 255 && p[1] <= 128 && p[2] <= 7) << kind << " " << j << "," << r;
        }
    }
}

// A picture whose colour says where it was: blue = x, green = plane row, red 77.
void fillWhere(ImageDocument& d) {
  // Writes by plane row, so green holds the plane row rather than the row as seen. The sizes used
  // stay below 256, so no value wraps.
  for (int r = 0; r < d.Height; ++r)
    for (int x = 0; x < d.Width; ++x) {
      uint8_t* p = d.ImageBitmap.at(x, r);
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(r);
      p[2] = 77;
    }
  d.BackupBitmap.copyFrom(d.ImageBitmap);
}

// Each drawn pixel of a walk against its seed, found by its colour.
int farthestStep(const ImageDocument& d) {
  // The walks copy colours, so a drawn pixel carries the position it came from. The largest gap in
  // either axis is the farthest step, and untouched pixels give 0.
  int far = 0;
  for (int r = 0; r < d.Height; ++r)
    for (int x = 0; x < d.Width; ++x) {
      const uint8_t* p = d.BackupBitmap.at(x, r);
      far = std::max({far, std::abs(p[0] - x), std::abs(p[1] - r)});
    }
  return far;
}

TEST(NoiseWalks, ModesReachAsFarAsTheyMay) {
  struct Case {
    int mode, range, iterations, far;  // far: the largest allowed distance from a seed
  };
  // Tree's bound is range times iterations, 2 × 6 = 12. Propagate is expected to stay within its
  // range of 1 even after 60 iterations.
  const Case cases[] = {{WalkRepeat, 3, 1, 3}, {WalkPropagate, 1, 60, 1}, {WalkTree, 2, 6, 12}};
  for (const Case& c : cases) {
    ImageDocument d;
    testing::makeDocument(d, 60, 50);
    fillWhere(d);
    Random random(4);
    const WalkRun run{.kind = NoisePixels, .step = 5, .range = c.range, .iterations = c.iterations, .mode = c.mode};
    ASSERT_TRUE(randomWalkNoise(d, run, random, 0, 50, 0, 60, nullptr));
    EXPECT_LE(farthestStep(d), c.far) << c.mode;
    EXPECT_GT(farthestStep(d), 0) << c.mode;
  }
}

TEST(NoiseWalks, LeavesOnlyWithRepeatDrawsNothingAndOneIterationOneStep) {
  ImageDocument d;
  testing::makeDocument(d, 40, 30);
  fillWhere(d);
  const std::vector<uint8_t> before = testing::bytesOf(d.BackupBitmap);
  Random random(9);
  // Leaves only with Repeat is expected to draw nothing at all.
  WalkRun run{.kind = NoisePixels, .step = 4, .range = 5, .iterations = 3, .mode = WalkRepeat, .leavesOnly = true};
  randomWalkNoise(d, run, random, 0, 30, 0, 40, nullptr);
  EXPECT_EQ(testing::bytesOf(d.BackupBitmap), before);
  // One iteration: at most one pixel per seed (10 x 8 seeds).
  run.iterations = 1;
  randomWalkNoise(d, run, random, 0, 30, 0, 40, nullptr);
  const std::vector<uint8_t> after = testing::bytesOf(d.BackupBitmap);
  // With step 4, the 40 × 30 picture gives 10 × 8 seeds, hence at most 80 changed pixels.
  int changed = 0;
  for (size_t i = 0; i < after.size(); i += 3) changed += !std::equal(&after[i], &after[i] + 3, &before[i]);
  EXPECT_GT(changed, 10);
  EXPECT_LE(changed, 80);
}

TEST(NoiseWalks, StayInsideThePictureAndTheRectangleWhateverTheRange) {
  struct Case {
    int width, height, range, y0, y1, x0, x1;
  };
  // Huge ranges, a one-pixel picture, and rectangles inside and reaching outside the picture, for
  // every kind and mode.
  const Case cases[] = {{1, 9, 9999, 0, 9, 0, 1}, {1, 1, 50, 0, 1, 0, 1}, {7, 3, 9999, 0, 3, 0, 7},
                        {30, 20, 1000, 5, 9, 10, 14}, {30, 20, 3, -10, 40, -5, 60}};
  for (const Case& c : cases)
    for (int kind = NoisePixels; kind <= NoiseCrossing; ++kind)
      for (int mode = WalkRepeat; mode <= WalkTree; ++mode) {
        ImageDocument d;
        testing::makeDocument(d, c.width, c.height);
        fillWhere(d);
        // Image is filled with 3 while the backup keeps the position colours, so any pixel a walk
        // draws differs from its position colour.
        d.ImageBitmap.fill(3);  // the walks copy colours of Image
        const std::vector<uint8_t> before = testing::bytesOf(d.BackupBitmap);
        Random random(kind * 7 + mode);
        const WalkRun run{.kind = kind, .step = 1, .range = c.range, .iterations = 20, .mode = mode, .rangeDecrease = mode == 1};
        randomWalkNoise(d, run, random, c.y0, c.y1, c.x0, c.x1, nullptr);
        const std::vector<uint8_t> after = testing::bytesOf(d.BackupBitmap);
        for (int r = 0; r < c.height; ++r)
          for (int x = 0; x < c.width; ++x) {
            const bool inside = r >= c.y0 && r < c.y1 && x >= c.x0 && x < c.x1;
            const size_t i = 3 * (static_cast<size_t>(r) * c.width + x);
            // Only pixels outside both the picture rectangle and the given rectangle are checked,
            // and they must keep their bytes.
            if (!inside) {
              ASSERT_TRUE(std::equal(&after[i], &after[i] + 3, &before[i])) << kind << " " << x << "," << r;
            }
          }
      }
}

TEST(NoiseWalks, CrossingLeavesEqualColoursAndASeedRepeatsTheWalk) {
  ImageDocument d;
  testing::makeDocument(d, 25, 15, 40, 90, 160);
  Random random(3);
  const WalkRun crossing{.kind = NoiseCrossing, .step = 1, .range = 4, .iterations = 5, .mode = WalkTree};
  // On a uniform picture every colour a crossing walk copies is the one already there, so the
  // picture stays uniform.
  randomWalkNoise(d, crossing, random, 0, 15, 0, 25, nullptr);
  for (int r = 0; r < 15; ++r)
    for (int x = 0; x < 25; ++x) ASSERT_TRUE(testing::isColour(d.BackupBitmap, x, r, 160, 90, 40));

  auto walked = [](uint64_t seed, int kind) {
    ImageDocument e;
    testing::makeDocument(e, 25, 15);
    fillWhere(e);
    Random r(seed);
    const WalkRun run{.kind = kind, .step = 2, .range = 6, .iterations = 4, .mode = WalkTree};
    randomWalkNoise(e, run, r, 0, 15, 0, 25, nullptr);
    return testing::bytesOf(e.BackupBitmap);
  };
  for (int kind = NoisePixels; kind <= NoiseCrossing; ++kind) {
    EXPECT_EQ(walked(8, kind), walked(8, kind)) << kind;
    EXPECT_NE(walked(8, kind), walked(9, kind)) << kind;
  }
  // A rectangle without rows or columns gets no seeds and draws nothing.
  Random quiet(5);
  // Rows 4 to 4 hold no rows, so there are no seeds. The generator must not be advanced, which is
  // why its state equals a fresh Random(5).
  randomWalkNoise(d, crossing, quiet, 4, 4, 0, 25, nullptr);
  EXPECT_EQ(quiet.state(), Random(5).state());
}

}  // namespace
}  // namespace q24
