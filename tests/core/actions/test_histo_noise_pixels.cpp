// The histogram's look-up tables, ".LUT" bodies and counts, and the LUT
// editor's drawing rules, against values computed independently.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "actions/histogram.h"
#include "paint/paint_test_util.h"

namespace q24 {
namespace {

using Int128 = __int128;

int bitLength(Int128 v) {
  int n = 0;
  for (unsigned __int128 u = v < 0 ? -v : v; u; u >>= 1) ++n;
  return n;
}

// n * 2^e rounded to 64 significant bits, half to even: the x87 extended
// rounding done with integers. Returns the new mantissa; e is updated.
Int128 roundTo64Bits(Int128 n, int& e) {
  const int excess = bitLength(n) - 64;
  if (excess <= 0) return n;
  const bool negative = n < 0;
  unsigned __int128 u = negative ? -n : n;
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (excess - 1);
  const unsigned __int128 rest = u & ((half << 1) - 1);
  u >>= excess;
  if (rest > half || (rest == half && (u & 1))) ++u;
  e += excess;
  return negative ? -static_cast<Int128>(u) : static_cast<Int128>(u);
}

// trunc(term * constant + addend) with the product and the sum each rounded
// to 64 significant bits, computed from the constant's exact binary value.
int exactTrunc(int64_t term, double constant, int addend = 0) {
  int e = 0;
  const double m = std::frexp(constant, &e);  // constant = m * 2^e, 0.5 <= |m| < 1
  const auto mantissa = static_cast<int64_t>(std::ldexp(m, 53));
  e -= 53;
  Int128 n = roundTo64Bits(Int128{term} * mantissa, e);
  if (addend != 0) {
    // Both terms over 2^e; e is negative for every constant here.
    n = roundTo64Bits(n + (Int128{addend} << -e), e);
  }
  // Toward zero.
  const Int128 denominator = Int128{1} << -e;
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
    case 4: return exactTrunc(kk - 510 * k, -0.00392156862745098);
    case 5: {
      // ceil(32 log2(k + 1)) - 1: exact for powers of two, and the other
      // values lie far enough from an integer for double precision.
      const int n = k + 1;
      if (std::has_single_bit(static_cast<unsigned>(n)))
        return std::max(32 * std::countr_zero(static_cast<unsigned>(n)) - 1, 0);
      const double v = 32 * std::log2(static_cast<double>(n));
      EXPECT_GT(std::abs(v - std::round(v)), 1e-9) << k;
      return std::max(static_cast<int>(std::ceil(v)) - 1, 0);
    }
    case 6: return k < 128 ? exactTrunc(kk - 254 * k, below) : exactTrunc(k1 - (254 * k - 254), slope, 255);
    case 7:
      return k < 128 ? exactTrunc(kk, slope) : exactTrunc(int64_t{k - 128} * (k - 128) - (254 * k - 32512), -slope, 128);
    case 8: return k < 128 ? exactTrunc(kk - 254 * k, -hump) : exactTrunc(k1 - (254 * k - 254), -hump);
    case 9: return k < 128 ? exactTrunc(kk - 254 * k, hump, 255) : exactTrunc(k1 - (254 * k - 254), hump, 255);
    default: return -1;
  }
}

TEST(HistogramTables, EveryInputMatchesTheExactEvaluation) {
  for (int row = 3; row <= 9; ++row) {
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
  EXPECT_EQ(static_cast<int>(term * constant), 255);
  EXPECT_EQ(predefinedLut(4, 2)[255], 254);
}

TEST(HistogramTables, GroupColorsRunsStartAtMultiplesOfTheInterval) {
  struct Case {
    int interval, input, output;
  };
  const Case cases[] = {{1, 77, 77}, {0, 77, 77}, {2, 77, 76}, {128, 127, 0}, {128, 200, 128}, {128, 255, 128}, {3, 5, 3}};
  for (const Case& c : cases) EXPECT_EQ(predefinedLut(10, c.interval)[c.input], c.output) << c.interval << " " << c.input;
  for (int row : {-1, 0, 1, 2, 11, 999}) EXPECT_EQ(predefinedLut(row, 2)[200], 200) << row;
}

TEST(HistogramTables, LutBodyRoundTripsAndAShortBodyKeepsTheRest) {
  LutTable t;
  for (int i = 0; i < 256; ++i) t[i] = 255 - i;
  t[7] = -5;
  t[8] = 100000;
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
  EXPECT_EQ(c.luminance[0], 22);
  EXPECT_EQ(c.luminance[60], 1);
}

}  // namespace
}  // namespace q24
