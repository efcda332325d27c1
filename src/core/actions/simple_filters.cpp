/*
 * Binds and runs the 3x3 filter action. The panel fills a FilterRecord through takeRecord, or
 * loadBuiltInFilter3x3 fills it from a built-in row, and bindFilter3x3 turns the record into the
 * Filter3x3Binding that every path reads. filter3x3Pixel is the general path: neighbours gathers
 * nine Backup pixels by the border rule, and ruleValue applies the rule per channel. Filter3x3Op
 * serves the brush and in-place forms and, with neutral effects, swaps in row routines over Backup
 * rows that are written for vectorising. The Dislocate rule instead builds displacement maps from
 * the kernel and remaps the picture, in bands over the whole image or through a RegionPrepass
 * under the brush.
 */
#include "actions/simple_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/workspace.h"
#include "platform/ipl/detail.h"

namespace q24 {

namespace {

// Bounds of the cell, bias and divisor fields.
constexpr double CellMin = -1000000, CellMax = 1000000;

// List index i stands for rule i + 1; takeRecord and showRecord convert between the two.
constexpr const char* RuleNames[Filter3x3RuleCount] = {"Linear", "Cl. color", "Difference",
                                                       "MinMax", "ArithBool", "Dislocate"};
constexpr const char* ListNames[] = {"Filters", "User"};
constexpr const char* ListControls[] = {"FilterA_sb1", "FilterA_sb2"};

// Indices into Filter3x3Parameters. lists() and showRecord address entries by them, so the table
// must follow this enum: 9 cells, then entries 9..16.
enum Row { RowFirstCell = 0, RowBias = 9, RowDiv, RowWrap, RowType, RowUserMode, RowSave, RowBuiltIn, RowUser };

// One built-in filter: nine cells in reading order, a divisor, a bias and a rule number 1..6.
struct BuiltIn {
  std::array<int, 9> kernel;
  int divisor, bias, rule;
};

constexpr std::array<int, 9> all(int v) { return {v, v, v, v, v, v, v, v, v}; }

// Row i of the built-in list; loadBuiltInFilter3x3 copies a row into a record. Entry 0 also
// supplies the cell defaults, and its divisor 17 matches the Div default.
constexpr BuiltIn BuiltIns[Filter3x3BuiltInCount] = {
    {{1, 1, 1, 1, 9, 1, 1, 1, 1}, 17, 0, 1},
    {all(1), 9, 0, 1},
    {{-1, -1, -1, -1, 12, -1, -1, -1, -1}, 4, 0, 1},
    {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1, 0, 1},
    {{-1, -1, -1, 0, 0, 0, 1, 1, 1}, 1, 128, 1},
    {{-1, 0, 1, -1, 0, 1, -1, 0, 1}, 1, 128, 1},
    {{-1, -2, -1, 0, 0, 0, 1, 2, 1}, 1, 0, 1},
    {{-1, 0, 1, -2, 0, 2, -1, 0, 1}, 1, 0, 1},
    {{-1, -2, -1, -2, 12, -2, -1, -2, -1}, 1, 0, 1},
    {{1, 1, 1, 1, -7, 1, 1, 1, 1}, 1, 0, 1},
    {all(1), 9, 0, 2},
    {{-1, 1, -1, 1, 1, 1, -1, 1, -1}, 1, 0, 2},
    {{1, -1, 1, -1, 1, -1, 1, -1, 1}, 1, 0, 2},
    {all(2), 1, 128, 3},
    {all(-2), 1, 128, 3},
    {{2, 2, 2, -2, 1, -2, 2, 2, 2}, 1, 128, 3},
    {{2, -2, 2, 2, 1, 2, 2, -2, 2}, 1, 128, 3},
    {all(1), 1, 0, 4},
    {all(-1), 1, 0, 3},
    {{1, 1, 1, 0, 0, 0, -1, -1, -1}, 1, 0, 2},
    {{1, 0, -1, 1, 0, -1, 1, 0, -1}, 1, 0, 2},
    {{3, -3, 3, -3, 4, -3, 3, -3, 3}, 1, 0, 4},
    {{5, 5, 5, 5, 2, 5, 5, 5, 5}, 1, 0, 5},
    {all(10), 1, 0, 5},
    {all(7), 1, 0, 5},
    {{1, 1, 1, 1, 90, 1, 1, 1, 1}, 1, 0, 6},
    {{0, -1, 2, -1, 4, -1, 2, -1, 0}, 1, 0, 6},
    {{0, -5, 10, -5, 10, -5, 10, -5, 0}, 1, 0, 6},
    {{-10, 0, 10, 0, 0, 0, 10, 0, -10}, 1, 0, 6},
};

// One Spin declaration per cell, with the index pasted into the name and the control.
#define Q24_F3_CELL(i)                                                                                   \
  ParamDecl {                                                                                            \
    .name = "Flt3Kernel[" #i "]", .control = "FilterA_k" #i, .kind = ParamKind::Spin, .caption = "",     \
    .min = CellMin, .max = CellMax, .defaultValue = BuiltIns[0].kernel[i],                               \
    .field = Q24_FIELD(Filter3x3Settings, kernel[i]), .flags = ParamNoPanel                              \
  }

// --- the rules -------------------------------------------------------------------------

// The neighbour indices of one axis: below 0 and above n - 1 the border
// repeats, or with wrap the opposite edge.
inline int edge(int i, int n, bool wrap) {
  // Indices in range return at once. Outside the range, with n 10: i -1 gives 9 with wrap and 0
  // without, and i 10 gives 0 with wrap and 9 without.
  if (i >= 0 && i < n) return i;
  return wrap ? wrapIndex(i, n) : std::clamp(i, 0, n - 1);
}

// C++ division truncates toward zero, so -7 / 2 is -3. Every divisor that reaches it is non-zero,
// since bindFilter3x3 turns 0 into 1.
inline int64_t truncDiv(int64_t s, int64_t d) { return s / d; }

// combine() of ArithBool for channel c.
int combine(const Filter3x3Binding& b, int a, int v, int op, int c) {
  // A negative op works on the complement of v with the op's magnitude: op -4 with v 200 adds 55.
  // INT_MIN cannot be negated, so it becomes INT_MAX, which falls to the default.
  if (op < 0) {
    v = 255 - v;
    op = op == INT_MIN ? INT_MAX : -op;
  }
  const ChannelLimits& l = b.limits;
  // Ops 1..3 are bitwise and not clamped; 4..9 go through the channel limits in the three ways
  // ChannelLimits offers; 10 scales by the channel's divisor; 11 takes the remainder; any other
  // op, 0 included, keeps a.
  switch (op) {
    case 1: return a ^ v;
    case 2: return a & v;
    case 3: return a | v;
    case 4: return l.clamp(a + v, c);
    case 5: return l.clamp(std::abs(a - v), c);
    case 6: return l.cyc(a + v, c);
    case 7: return l.cyc(a - v, c);
    case 8: return l.sat(a + v, c);
    case 9: return l.sat(a - v, c);
    case 10: {
      // A zero channel divisor counts as 1, so the division always has a non-zero divisor.
      const int d = b.scale[c] ? b.scale[c] : 1;
      return l.clamp(a * v / d, c);
    }
    // v 0 would divide by zero, so a stays as it is.
    case 11: return v != 0 ? l.clamp(a % v, c) : a;
    default: return a;
  }
}

// The result of rules 1..5 for one channel before the clamp, from the nine
// cells of that channel (64-bit sums).
int64_t ruleValue(const Filter3x3Binding& b, const int v[9], int c) {
  // The result is not clamped here; filter3x3Pixel does that.
  const auto& k = b.kernel;
  switch (b.rule) {
    // The weighted sum, divided and made non-negative, is a target value. The cell nearest the
    // target wins, the first among ties, and its own value plus bias is the result. For example,
    // all weights 1, divisor 9 and cells 0, 10, ..., 80 give sum 360 and target 40, so cell 4 wins
    // and the result is 40 + bias.
    case RuleClosest: {
      int64_t s = 0;
      for (int j = 0; j < 9; ++j) s += int64_t{k[j]} * v[j];
      s = std::abs(truncDiv(s, b.divisor));
      int best = 0;
      int64_t bestDistance = std::abs(v[0] - s);
      for (int j = 1; j < 9; ++j)
        if (const int64_t d = std::abs(v[j] - s); d < bestDistance) {
          bestDistance = d;
          best = j;
        }
      return int64_t{b.bias} + v[best];
    }
    // m is the centre's product. best changes when the magnitude of |k v| - |m| for a cell exceeds
    // |best|, and it then takes m - k v, so later cells compare against that stored value. For
    // example, k4 9 and v4 10 give m 90; cell 0 with k -1 and v 20 gives d -70 and best 110; cell
    // 1 with k -1 and v 10 gives d -80, which does not exceed 110. Cells whose products match m in
    // magnitude never move best from 0.
    case RuleDifference: {
      const int64_t m = int64_t{k[4]} * v[4];
      int64_t best = 0;
      for (int j = 0; j < 9; ++j) {
        if (j == 4) continue;
        const int64_t kv = int64_t{k[j]} * v[j];
        const int64_t d = std::abs(kv) - std::abs(m);
        if (std::abs(best) < std::abs(d)) best = m - kv;
      }
      return truncDiv(best, b.divisor) + b.bias;
    }
    // The lowest and highest cells, each with the weight of the first cell that reached it, are
    // taken out of the weighted sum. h is the weighted mean of the rest, or s1 itself when their
    // weights sum to 0. The result is the extreme farther from h, or lo on a tie. For example,
    // weights 1 and cells all 10 except v0 0 and v8 50 give s 120 and s1 70 over 7, so h is 10; h
    // is nearer lo, so the result is 50 / divisor + bias.
    case RuleMinMax: {
      int64_t s = 0, kSum = 0;
      // Sentinels outside the byte range, so cell 0 sets both extremes.
      int lo = 99999, hi = -99999, kLo = 0, kHi = 0;
      for (int j = 0; j < 9; ++j) {
        s += int64_t{k[j]} * v[j];
        kSum += k[j];
        if (v[j] < lo) lo = v[j], kLo = k[j];
        if (v[j] > hi) hi = v[j], kHi = k[j];
      }
      const int64_t s1 = s - int64_t{hi} * kHi - int64_t{lo} * kLo;
      const int64_t k1 = kSum - kHi - kLo;
      const int64_t h = k1 != 0 ? s1 / k1 : s1;
      const int r = h - lo < hi - h ? hi : lo;
      return truncDiv(r, b.divisor) + b.bias;
    }
    // a starts as the action colour's channel and is combined first with the centre, using the
    // centre weight as the op, then with the other eight cells in reading order. Here the weights
    // are op codes, not factors.
    case RuleArithBool: {
      int a = combine(b, b.foreground[c], v[4], k[4], c);
      for (int j = 0; j < 9; ++j)
        if (j != 4) a = combine(b, a, v[j], k[j], c);
      return truncDiv(a, b.divisor) + b.bias;
    }
    // Linear, and any rule not handled above: the weighted sum over the divisor, plus bias.
    default: {
      int64_t s = 0;
      for (int j = 0; j < 9; ++j) s += int64_t{k[j]} * v[j];
      return truncDiv(s, b.divisor) + b.bias;
    }
  }
}

// The nine neighbour pixels of (x, w) in reading order as seen.
void neighbours(const Filter3x3Binding& b, const Plane24& backup, int x, int w, const uint8_t* cells[9]) {
  // Rows w + 1, w and w - 1 give the view's top, middle and bottom, since plane rows count upward.
  // The pointers point into Backup; x and w themselves are used unchanged and must lie inside the
  // plane.
  const int width = backup.width(), height = backup.height();
  const int cols[3] = {edge(x - 1, width, b.wrap), x, edge(x + 1, width, b.wrap)};
  const int rows[3] = {edge(w + 1, height, b.wrap), w, edge(w - 1, height, b.wrap)};
  for (int r = 0; r < 3; ++r) {
    const uint8_t* line = backup.row(rows[r]);
    for (int q = 0; q < 3; ++q) cells[3 * r + q] = line + 3 * cols[q];
  }
}

// --- the row routines of neutral passes ---------------------------------------------------

// Sums stay below 2^24 here, so a float quotient truncates exactly as the
// integer division does (the distance of a non-integer quotient to the next
// integer, 1 / D, exceeds the rounding error |s| / D * 2^-24).
constexpr int64_t ExactFloatLimit = int64_t{1} << 24;

// The divisor as a functor, so each row routine is instantiated once with no division (divisor 1)
// and once with a float division.
struct DivOne {
  int operator()(int s) const { return s; }
};
// The cast truncates toward zero like truncDiv, and the result is exact below ExactFloatLimit.
struct DivFloat {
  float d;
  int operator()(int s) const { return static_cast<int>(static_cast<float>(s) / d); }
};

inline uint8_t byteClamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Bytes i of the three padded rows (up = the row above as seen); neighbours
// of a byte are 3 bytes away, whatever its channel.
#define Q24_F3_CELLS                                                                                     \
  const int v0 = up[i - 3], v1 = up[i], v2 = up[i + 3], v3 = mid[i - 3], v4 = mid[i], v5 = mid[i + 3], \
            v6 = dn[i - 3], v7 = dn[i], v8 = dn[i + 3]

// What the row routines share; the divisor travels separately as a float.
struct RowKernel {
  std::array<int, 9> k;
  int bias;
};

// n counts bytes, not pixels: each channel is filtered on its own, with its neighbours 3 bytes
// away. rowRoutine keeps |s| below 2^24, so the int sum cannot overflow. __restrict promises that
// the output row overlaps no input row.
template <class Div>
void linearRow(const RowKernel& rk, Div div, uint8_t* __restrict out, const uint8_t* __restrict up,
               const uint8_t* __restrict mid, const uint8_t* __restrict dn, int n) {
  const auto& k = rk.k;
  const int k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6], k7 = k[7], k8 = k[8];
  const int bias = rk.bias;
  for (int i = 0; i < n; ++i) {
    Q24_F3_CELLS;
    const int s = k0 * v0 + k1 * v1 + k2 * v2 + k3 * v3 + k4 * v4 + k5 * v5 + k6 * v6 + k7 * v7 + k8 * v8;
    out[i] = byteClamp(div(s) + bias);
  }
}

// Makes the same choice as ruleValue's Closest, but keeps the winner's value by selects instead of
// an index; ties still keep the first cell.
template <class Div>
void closestRow(const RowKernel& rk, Div div, uint8_t* out, const uint8_t* up, const uint8_t* mid,
                const uint8_t* dn, int n) {
  const auto& k = rk.k;
  for (int i = 0; i < n; ++i) {
    Q24_F3_CELLS;
    const int v[9] = {v0, v1, v2, v3, v4, v5, v6, v7, v8};
    int s = 0;
    for (int j = 0; j < 9; ++j) s += k[j] * v[j];
    s = std::abs(div(s));
    int best = v[0], bestDistance = std::abs(v[0] - s);
    for (int j = 1; j < 9; ++j) {
      const int d = std::abs(v[j] - s);
      best = d < bestDistance ? v[j] : best;
      bestDistance = std::min(d, bestDistance);
    }
    out[i] = byteClamp(rk.bias + best);
  }
}

// Uses the same replacement rule as ruleValue's Difference, in 32 bits, which the sum limit
// allows.
template <class Div>
void differenceRow(const RowKernel& rk, Div div, uint8_t* out, const uint8_t* up, const uint8_t* mid,
                   const uint8_t* dn, int n) {
  const auto& k = rk.k;
  for (int i = 0; i < n; ++i) {
    Q24_F3_CELLS;
    const int v[9] = {v0, v1, v2, v3, v4, v5, v6, v7, v8};
    const int m = k[4] * v4, am = std::abs(m);
    int best = 0;
    for (int j = 0; j < 9; ++j) {
      if (j == 4) continue;
      const int kv = k[j] * v[j];
      best = std::abs(best) < std::abs(std::abs(kv) - am) ? m - kv : best;
    }
    out[i] = byteClamp(div(best) + rk.bias);
  }
}

// Linear with every sum and the result below 2^15 in magnitude: 16-bit
// lanes, twice as many per vector, and the division a multiplication by a
// magic number checked over the whole range of sums (magic 0: no division).
struct Magic16 {
  // The multiplier, at most 65535, and the shift applied after the first 16.
  uint32_t multiplier = 0;
  int shift = 0;
};

// Tries shifts 16..31 with m the rounded-up quotient 2^shift / |divisor|, stops once m no longer
// fits 16 bits, and checks m against plain division for every magnitude 0..maxAbs. For example,
// divisor 4 at shift 16 gives m 16384, and (a * 16384) >> 16 equals a / 4 for every a, so the
// result is {16384, 0}. Returns {} when no shift fits; the caller applies the sign.
Magic16 magicFor(int64_t divisor, int maxAbs) {
  const int64_t d = std::abs(divisor);
  for (int shift = 16; shift < 32; ++shift) {
    const int64_t m = ((int64_t{1} << shift) + d - 1) / d;
    if (m > 65535) break;
    bool exact = true;
    for (int64_t a = 0; a <= maxAbs && exact; ++a) exact = ((a * m) >> shift) == a / d;
    if (exact) return {static_cast<uint32_t>(m), shift - 16};
  }
  return {};
}

// The constructor allows this only when maxAbs + |bias| < 32768, so the sum and s + b fit int16
// exactly. The division works on the magnitude and restores the sign, truncating toward zero like
// truncDiv; negate brings in the divisor's sign. For example, s -10 with divisor -4 gives a 10, q
// 2, then s -2 and finally 2, as -10 / -4 does.
template <bool Divide>
void linearRow16(const std::array<int, 9>& kernel, Magic16 magic, bool negate, int bias, uint8_t* __restrict out,
                 const uint8_t* __restrict up, const uint8_t* __restrict mid, const uint8_t* __restrict dn, int n) {
  const int16_t k0 = static_cast<int16_t>(kernel[0]), k1 = static_cast<int16_t>(kernel[1]),
                k2 = static_cast<int16_t>(kernel[2]), k3 = static_cast<int16_t>(kernel[3]),
                k4 = static_cast<int16_t>(kernel[4]), k5 = static_cast<int16_t>(kernel[5]),
                k6 = static_cast<int16_t>(kernel[6]), k7 = static_cast<int16_t>(kernel[7]),
                k8 = static_cast<int16_t>(kernel[8]);
  const uint16_t m = static_cast<uint16_t>(magic.multiplier);
  const int shift = magic.shift;
  const int16_t b = static_cast<int16_t>(bias);
  const int16_t sign = negate ? -1 : 1;
  for (int i = 0; i < n; ++i) {
    const int16_t v0 = up[i - 3], v1 = up[i], v2 = up[i + 3], v3 = mid[i - 3], v4 = mid[i], v5 = mid[i + 3],
                  v6 = dn[i - 3], v7 = dn[i], v8 = dn[i + 3];
    int16_t s = static_cast<int16_t>(k0 * v0 + k1 * v1 + k2 * v2 + k3 * v3 + k4 * v4 + k5 * v5 + k6 * v6 +
                                     k7 * v7 + k8 * v8);
    if constexpr (Divide) {
      const uint16_t a = static_cast<uint16_t>(s < 0 ? -s : s);
      const uint16_t q = static_cast<uint16_t>(static_cast<uint16_t>((uint32_t{a} * m) >> 16) >> shift);
      s = static_cast<int16_t>((s < 0 ? -q : q) * sign);
    }
    const int16_t r = static_cast<int16_t>(s + b);
    out[i] = static_cast<uint8_t>(std::min<int16_t>(std::max<int16_t>(r, 0), 255));
  }
}

// Branch-free so that the compiler runs it over vectors: lo and hi keep the
// weight of their first cell.
template <class Div>
void minMaxRow(const RowKernel& rk, Div div, uint8_t* __restrict out, const uint8_t* __restrict up,
               const uint8_t* __restrict mid, const uint8_t* __restrict dn, int n) {
  const auto& k = rk.k;
  const int k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6], k7 = k[7], k8 = k[8];
  const int kSum = k0 + k1 + k2 + k3 + k4 + k5 + k6 + k7 + k8;
  const int bias = rk.bias;
  for (int i = 0; i < n; ++i) {
    Q24_F3_CELLS;
    const int s = k0 * v0 + k1 * v1 + k2 * v2 + k3 * v3 + k4 * v4 + k5 * v5 + k6 * v6 + k7 * v7 + k8 * v8;
    // Cell 0 starts both extremes, as the sentinels do in ruleValue. A mask -(cond) is all ones
    // when cond holds, and the strict comparisons keep the weight of the first cell to reach each
    // extreme.
    int lo = v0, hi = v0, kLo = k0, kHi = k0;
    // Selections as masks: the compiler keeps ternaries here as branches.
#define Q24_MM_STEP(j)                          \
  {                                             \
    const int below = -(v##j < lo);             \
    const int above = -(v##j > hi);             \
    kLo = (k##j & below) | (kLo & ~below);      \
    kHi = (k##j & above) | (kHi & ~above);      \
    lo = std::min(lo, v##j);                    \
    hi = std::max(hi, v##j);                    \
  }
    Q24_MM_STEP(1) Q24_MM_STEP(2) Q24_MM_STEP(3) Q24_MM_STEP(4) Q24_MM_STEP(5) Q24_MM_STEP(6) Q24_MM_STEP(7)
    Q24_MM_STEP(8)
#undef Q24_MM_STEP
    const int s1 = s - hi * kHi - lo * kLo, kRest = kSum - kHi - kLo;
    // When the rest has no weight, the divisor becomes 1 instead of 0 and h takes s1, as in
    // ruleValue; the float quotient is exact below 2^24.
    const int none = -(kRest == 0);
    const int q = static_cast<int>(static_cast<float>(s1) / static_cast<float>(kRest - none));
    const int h = (s1 & none) | (q & ~none);
    // Picks hi when h lies nearer lo, and lo otherwise: the same extreme ruleValue picks.
    const int nearHigh = -(h - lo < hi - h);
    const int r = (hi & nearHigh) | (lo & ~nearHigh);
    out[i] = static_cast<uint8_t>(std::min(std::max(div(r) + bias, 0), 255));
  }
}

#undef Q24_F3_CELLS

using RowFn = void (*)(const RowKernel&, float, uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int);

// Chooses between the two instantiations once per row, at run time, from the float divisor.
template <void (*One)(const RowKernel&, DivOne, uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int),
          void (*Float)(const RowKernel&, DivFloat, uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int)>
void rowByDivisor(const RowKernel& rk, float d, uint8_t* out, const uint8_t* up, const uint8_t* mid,
                  const uint8_t* dn, int n) {
  if (d == 1.0f)
    One(rk, DivOne{}, out, up, mid, dn, n);
  else
    Float(rk, DivFloat{d}, out, up, mid, dn, n);
}

// The row routine of a binding, or null when the rule or the size of its
// sums needs the general path.
RowFn rowRoutine(const Filter3x3Binding& b) {
  // The largest sum in magnitude is the sum of |weights| times 255. With that sum, the divisor and
  // the bias all under 2^24, the int sums and the float quotient match the general path; nine
  // weights of 10, for example, reach 22950. ArithBool and Dislocate have no row routine.
  int64_t reach = 0;
  for (int k : b.kernel) reach += std::abs(int64_t{k});
  if (reach * 255 >= ExactFloatLimit || std::abs(b.divisor) >= ExactFloatLimit ||
      std::abs(int64_t{b.bias}) >= ExactFloatLimit)
    return nullptr;
  switch (b.rule) {
    case RuleLinear: return &rowByDivisor<&linearRow<DivOne>, &linearRow<DivFloat>>;
    case RuleClosest: return &rowByDivisor<&closestRow<DivOne>, &closestRow<DivFloat>>;
    case RuleDifference: return &rowByDivisor<&differenceRow<DivOne>, &differenceRow<DivFloat>>;
    case RuleMinMax: return &rowByDivisor<&minMaxRow<DivOne>, &minMaxRow<DivFloat>>;
    default: return nullptr;
  }
}

// Columns from..from+count-1 of a plane row with one pixel more on each
// side, taken by the border rule.
void padSpan(uint8_t* out, const uint8_t* row, int width, int from, int count, bool wrap) {
  // The real pixels go to out + 3, then one border pixel on each side by edge: from 0 with count
  // width and no wrap repeats pixel 0 on the left and pixel width - 1 on the right. out needs 3 *
  // (count + 2) bytes.
  std::memcpy(out + 3, row + 3 * static_cast<size_t>(from), 3 * static_cast<size_t>(count));
  std::memcpy(out, row + 3 * edge(from - 1, width, wrap), 3);
  std::memcpy(out + 3 * (static_cast<size_t>(count) + 1), row + 3 * edge(from + count, width, wrap), 3);
}

// The three padded rows around plane row w (the row above as seen first),
// in a buffer of the calling thread.
struct PaddedRows {
  // Each pointer points at the first real pixel, so index -3 reaches the left pad.
  const uint8_t* line[3];
};
// The buffer is thread_local and reused, so the pointers hold only until the calling thread's next
// padRows.
PaddedRows padRows(const Plane24& backup, int w, int from, int count, bool wrap) {
  const size_t padded = 3 * (static_cast<size_t>(count) + 2);
  thread_local std::vector<uint8_t> rows;
  rows.resize(3 * padded);
  const int height = backup.height();
  const int sources[3] = {edge(w + 1, height, wrap), w, edge(w - 1, height, wrap)};
  PaddedRows p;
  for (int r = 0; r < 3; ++r) {
    uint8_t* line = rows.data() + r * padded;
    padSpan(line, backup.row(sources[r]), backup.width(), from, count, wrap);
    p.line[r] = line + 3;
  }
  return p;
}

// Holds the binding and picks the row paths once, in the constructor.
class Filter3x3Op final : public PixelOp {
 public:
  Filter3x3Op(const Filter3x3Binding& b, const Plane24& backup, const CapturedEffects& effects, Random& random)
      : b_(b), backup_(backup), effects_(effects), random_(random) {
    // With effects that are not neutral, every row goes through the per-pixel path.
    if (!effects.neutral()) return;
    row_ = rowRoutine(b);
    int64_t reach = 0;
    for (int k : b.kernel) reach += std::abs(int64_t{k});
    const int64_t maxAbs = reach * 255;
    // 16-bit lanes are used only for Linear with every sum plus the bias below 2^15. These
    // bindings also pass rowRoutine's limits, so row_ is set whenever lanes16_ is. Divisor -1, and
    // a divisor without a magic number, keep the 32-bit row routine.
    if (b.rule != RuleLinear || maxAbs + std::abs(int64_t{b.bias}) >= 32768) return;
    if (b.divisor == 1) {
      lanes16_ = Lanes16::Plain;
    } else if (b.divisor != -1) {
      magic_ = magicFor(b.divisor, static_cast<int>(maxAbs));
      if (magic_.multiplier != 0) lanes16_ = Lanes16::Divided;
    }
  }
  // Ignores the source pixel: the colour is the filter of Backup's neighbourhood, already clamped
  // by filter3x3Pixel.
  void brush(const uint8_t*, ColorRecord& colour, const PixelContext& px) override {
    filter3x3Pixel(b_, backup_, px.column, px.row, colour.pixel.data());
  }
  // One jitter value per pixel, shared by its three channels; disabled channels keep their byte.
  void inPlace(uint8_t* pixel, const PixelContext& px) override {
    const int j = jitterValue(random_, effects_.jitter);
    uint8_t out[3];
    filter3x3Pixel(b_, backup_, px.column, px.row, out);
    for (int k = 0; k < 3; ++k)
      if (effects_.enabled[k]) pixel[k] = static_cast<uint8_t>(finishChannel(out[k], j, k, effects_, random_));
  }
  bool orderFree() const override { return effects_.orderFree(); }
  // Writes only Image and reads only Backup, so rows on different threads never see each other's
  // results.
  void inPlaceRow(ImageDocument& d, int row, RestrictionTest* restriction) override {
    if (!row_ || restriction) {
      PixelOp::inPlaceRow(d, row, restriction);
      return;
    }
    // The inner pixels straight from Backup's rows, the two edge pixels by
    // the general path.
    const int width = backup_.width(), height = backup_.height();
    uint8_t* out = d.ImageBitmap.row(row);
    // The row above as seen is row + 1. Each pointer starts at column 1, and n covers the bytes of
    // columns 1..width-2, so reads 3 bytes to either side stay inside the row.
    const uint8_t* up = backup_.row(edge(row + 1, height, b_.wrap)) + 3;
    const uint8_t* mid = backup_.row(row) + 3;
    const uint8_t* dn = backup_.row(edge(row - 1, height, b_.wrap)) + 3;
    const int n = 3 * (width - 2);
    // Widths 1 and 2 leave no inner pixels.
    if (n > 0) {
      if (lanes16_ == Lanes16::Plain)
        linearRow16<false>(b_.kernel, {}, false, b_.bias, out + 3, up, mid, dn, n);
      else if (lanes16_ == Lanes16::Divided)
        linearRow16<true>(b_.kernel, magic_, b_.divisor < 0, b_.bias, out + 3, up, mid, dn, n);
      else
        row_(RowKernel{b_.kernel, b_.bias}, static_cast<float>(b_.divisor), out + 3, up, mid, dn, n);
    }
    // The edge columns take the border rule through filter3x3Pixel; with width 1 there is only
    // column 0.
    filter3x3Pixel(b_, backup_, 0, row, out);
    if (width > 1) filter3x3Pixel(b_, backup_, width - 1, row, out + 3 * (width - 1));
  }

 private:
  Filter3x3Binding b_;
  const Plane24& backup_;
  CapturedEffects effects_;
  Random& random_;
  // Null when the rule or the size of the sums needs the per-pixel path.
  RowFn row_ = nullptr;
  enum class Lanes16 { No, Plain, Divided } lanes16_ = Lanes16::No;
  Magic16 magic_;
};

// Luminance weights blue, green, red with divisor 1, else equal thirds.
std::array<float, 3> channelWeights(int64_t divisor) {
  // dislocationMaps weights each byte's gradients by its channel's entry before the three channels
  // are summed.
  if (divisor == 1) return {0.11f, 0.59f, 0.3f};
  return {0.33333f, 0.33333f, 0.33333f};
}

}  // namespace

// Entries in Row order; Div defaults to 17, like built-in 0.
const ParamDecl Filter3x3Parameters[17] = {
    Q24_F3_CELL(0), Q24_F3_CELL(1), Q24_F3_CELL(2), Q24_F3_CELL(3), Q24_F3_CELL(4),
    Q24_F3_CELL(5), Q24_F3_CELL(6), Q24_F3_CELL(7), Q24_F3_CELL(8),
    {.name = "Flt3Bias", .control = "FilterA_ed1", .kind = ParamKind::Spin, .caption = "Bias", .min = CellMin,
     .max = CellMax, .field = Q24_FIELD(Filter3x3Settings, bias)},
    {.name = "Flt3Div", .control = "FilterA_ed2", .kind = ParamKind::Spin, .caption = "Div", .min = CellMin,
     .max = CellMax, .defaultValue = 17, .field = Q24_FIELD(Filter3x3Settings, divisor), .flags = ParamSameRow},
    {.name = "Flt3Wrap", .control = "FilterA_chk1", .kind = ParamKind::Check, .caption = "Wrap", .max = 1,
     .field = Q24_FIELD(Filter3x3Settings, wrap), .flags = ParamSameRow},
    {.name = "Flt3Type", .control = "FilterA_LB3", .kind = ParamKind::List, .caption = "Rule",
     .max = Filter3x3RuleCount - 1, .field = Q24_FIELD(Filter3x3Settings, type), .items = RuleNames,
     .flags = ParamNoCaption},
    {.name = "Flt3UserMode", .control = "FilterA_RG1", .kind = ParamKind::Radio, .caption = "", .max = 1,
     .field = Q24_FIELD(Filter3x3Settings, userMode), .items = ListNames, .itemControls = ListControls},
    {.name = "FilterA_save", .control = "FilterA_save", .kind = ParamKind::Button, .caption = "Save",
     .flags = ParamSameRow},
    {.name = "Flt3BuiltIn", .control = "FilterA_LB1", .kind = ParamKind::List, .caption = "Filters",
     .max = Filter3x3BuiltInCount - 1, .field = Q24_FIELD(Filter3x3Settings, builtIn),
     .items = Filter3x3BuiltInNames, .flags = ParamNoCaption, .stretch = 1},
    // Its rows are the descriptions of the user files; the panel hook fills them.
    {.name = "Flt3User", .control = "FilterA_LB2", .kind = ParamKind::List, .caption = "User", .max = CellMax,
     .field = Q24_FIELD(Filter3x3Settings, user), .flags = ParamNoCaption, .stretch = 1},
};

#undef Q24_F3_CELL

// Rows outside the list leave the record as it was; the cell count and wrap are not touched.
void loadBuiltInFilter3x3(FilterRecord& record, int row) {
  if (row < 0 || row >= Filter3x3BuiltInCount) return;
  const BuiltIn& f = BuiltIns[row];
  for (int i = 0; i < 9; ++i) record[FilterRecord::Cells + i] = f.kernel[i];
  record[FilterRecord::Divisor] = f.divisor;
  record[FilterRecord::Bias] = f.bias;
  record[FilterRecord::Rule] = f.rule;
}

// A zero divisor becomes 1 and the rule is clamped into RuleLinear..RuleDislocate, so a foreign
// record still selects a rule. The foreground channels serve ArithBool only; the limits and
// per-channel divisors for combine come from the effects captured now.
Filter3x3Binding bindFilter3x3(const FilterRecord& record, const std::array<uint8_t, 3>& foreground,
                               const CapturedEffects& effects) {
  Filter3x3Binding b;
  for (int i = 0; i < 9; ++i) b.kernel[i] = record[FilterRecord::Cells + i];
  b.divisor = record[FilterRecord::Divisor] != 0 ? record[FilterRecord::Divisor] : 1;
  b.bias = record[FilterRecord::Bias];
  b.rule = std::clamp<int>(record[FilterRecord::Rule], RuleLinear, RuleDislocate);
  b.wrap = record.wrap();
  b.foreground = foreground;
  b.limits = effects.limits;
  b.scale = effects.divisor;
  return b;
}

// The 64-bit rule value is squeezed into -1..256 before the int conversion. It then fits an int
// and still lies outside 0..255 on the same side, so limits.clamp handles it as it would the wider
// value.
void filter3x3Pixel(const Filter3x3Binding& b, const Plane24& backup, int x, int w, uint8_t out[3]) {
  const uint8_t* cells[9];
  neighbours(b, backup, x, w, cells);
  for (int c = 0; c < 3; ++c) {
    int v[9];
    for (int j = 0; j < 9; ++j) v[j] = cells[j][c];
    const int64_t r = std::clamp<int64_t>(ruleValue(b, v, c), -1, 256);
    out[c] = static_cast<uint8_t>(b.limits.clamp(static_cast<int>(r), c));
  }
}

std::unique_ptr<PixelOp> makeFilter3x3Op(const Filter3x3Binding& b, const Plane24& backup,
                                         const CapturedEffects& effects, Random& random) {
  return std::make_unique<Filter3x3Op>(b, backup, effects, random);
}

// For each pixel of the rectangle starting at column left and plane row top, the maps get absolute
// source coordinates: the column plus the x gradient, and the plane row plus the y gradient. The
// gradients are differences of opposite weighted cells, scaled by the weighted centre and the
// channel weight, then summed over the channels. Weights are divided by 255, so byte values become
// fractions. An all-zero kernel gives zero gradients and so the identity map.
void dislocationMaps(const Filter3x3Binding& b, const Plane24& backup, int left, int top, ipl::Image& xMap,
                     ipl::Image& yMap) {
  // Only what lies inside the picture.
  const int width = std::min({xMap.width, yMap.width, backup.width() - left});
  const int height = std::min({xMap.height, yMap.height, backup.height() - top});
  // A negative origin or an empty clipped area leaves the maps untouched.
  if (left < 0 || top < 0 || width < 1 || height < 1) return;
  const std::array<float, 3> weight = channelWeights(b.divisor);
  std::array<float, 9> k;
  for (int j = 0; j < 9; ++j) k[j] = static_cast<float>(b.kernel[j]) / 255.0f;
  // Bands of rows run on several threads, and each thread keeps its own buffers.
  ipl::detail::forRows(height, width, [&](int r0, int r1) {
    // Per byte first (the compiler runs that over vectors), then the three
    // channels of each pixel summed.
    const size_t bytes = 3 * static_cast<size_t>(width);
    thread_local std::vector<float> gx, gy, channelWeight;
    gx.resize(bytes);
    gy.resize(bytes);
    channelWeight.resize(bytes);
    for (size_t i = 0; i < bytes; ++i) channelWeight[i] = weight[i % 3];
    for (int r = r0; r < r1; ++r) {
      const int w = top + r;
      // The padded rows span the rectangle's columns plus a border pixel on each side, so the ±3
      // reads stay valid at both ends.
      const PaddedRows p = padRows(backup, w, left, width, b.wrap);
      const uint8_t* __restrict up = p.line[0];
      const uint8_t* __restrict mid = p.line[1];
      const uint8_t* __restrict dn = p.line[2];
      float* __restrict gxs = gx.data();
      float* __restrict gys = gy.data();
      const float* __restrict cw = channelWeight.data();
      const int n = static_cast<int>(bytes);
      const float k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6], k7 = k[7], k8 = k[8];
      for (int i = 0; i < n; ++i) {
        const float w0 = k0 * up[i - 3], w1 = k1 * up[i], w2 = k2 * up[i + 3];
        const float w3 = k3 * mid[i - 3], w4 = k4 * mid[i], w5 = k5 * mid[i + 3];
        const float w6 = k6 * dn[i - 3], w7 = k7 * dn[i], w8 = k8 * dn[i + 3];
        // w4, or 1 where w4 is 0.
        const float scale = cw[i] * (w4 + static_cast<float>(w4 == 0));
        gxs[i] = scale * ((w0 - w8) - (w2 - w6) + (w3 - w5));
        gys[i] = scale * (-(w0 - w8) - (w1 - w7) - (w2 - w6));
      }
      // Single-channel float maps: map row r belongs to plane row top + r.
      auto* xs = reinterpret_cast<float*>(xMap.row(r));
      auto* ys = reinterpret_cast<float*>(yMap.row(r));
      for (int c = 0; c < width; ++c) {
        xs[c] = static_cast<float>(left + c) + (gxs[3 * c] + gxs[3 * c + 1] + gxs[3 * c + 2]);
        ys[c] = static_cast<float>(w) + (gys[3 * c] + gys[3 * c + 1] + gys[3 * c + 2]);
      }
    }
  });
}

bool Filter3x3WholeImage(ImageDocument& d, const Filter3x3Binding& b, const CapturedEffects& effects,
                         RestrictionTest& restriction, Random& random, const ProgressFn& progress) {
  // Every rule except Dislocate runs as a pixelOp pass, with the restriction and progress.
  if (b.rule != RuleDislocate) {
    Filter3x3Op op(b, d.BackupBitmap, effects, random);
    return WholeImagePixelPass(d, op, restriction, progress);
  }
  // Band by band with maps of a band, kept by each thread: whole-picture
  // maps would cost more in fresh pages than the remap itself.
  const int width = d.Width;
  // For Dislocate the maps are built from Image, and remap writes each band of Backup from the
  // whole of Image. Afterwards Image still holds the old picture and Backup the new one, as
  // endResultBlend expects. The restriction is not consulted here.
  ipl::detail::forRows(d.Height, width, [&](int r0, int r1) {
    const int rows = r1 - r0;
    thread_local std::vector<float> xs, ys;
    xs.resize(static_cast<size_t>(width) * rows);
    ys.resize(xs.size());
    // Headers over the thread's buffers, width floats per row (4 * width bytes).
    ipl::Image xMap = ipl::createImageHeader(1, ipl::Depth::F32, width, rows, xs.data(), 4 * width);
    ipl::Image yMap = ipl::createImageHeader(1, ipl::Depth::F32, width, rows, ys.data(), 4 * width);
    dislocationMaps(b, d.ImageBitmap, 0, r0, xMap, yMap);
    ipl::Image band = d.Backup.withRoi(0, 0, r0, width, rows);
    // A refused band keeps Backup's rows, which hold the picture.
    ipl::remap(band, d.Image, xMap, yMap, ipl::Linear);
  });
  // Progress is reported once, at the end, and this pass always reports success.
  if (progress) progress(100, 100);
  return true;
}

// --- the module ----------------------------------------------------------------------

std::unique_ptr<ActionModule> makeFilter3x3Action(Workspace& ws) { return std::make_unique<Filter3x3Action>(ws); }

// Hands the base class's file-list logic its four declarations and the three settings it reads.
KernelFileAction::Lists Filter3x3Action::lists() {
  return {&Filter3x3Parameters[RowBuiltIn], &Filter3x3Parameters[RowUser], &Filter3x3Parameters[RowUserMode],
          &Filter3x3Parameters[RowSave],    settings.userMode,             settings.builtIn,
          settings.user};
}

// Copies the panel into record_: a divisor of 0 is stored as 1, and list index type is stored as
// rule type + 1.
void Filter3x3Action::takeRecord() {
  for (int i = 0; i < 9; ++i) record_[FilterRecord::Cells + i] = settings.kernel[i];
  record_[FilterRecord::Divisor] = settings.divisor != 0 ? settings.divisor : 1;
  record_[FilterRecord::Bias] = settings.bias;
  record_[FilterRecord::Rule] = settings.type + 1;
  record_[FilterRecord::CellCount] = 9;
  record_[FilterRecord::Wrap] = settings.wrap ? 1 : 0;
}

// The reverse of takeRecord for the cells, bias, divisor and rule.
void Filter3x3Action::showRecord() {
  const ParamBlock block = parameters();
  for (int i = 0; i < 9; ++i) block.setValue(Filter3x3Parameters[RowFirstCell + i], record_[FilterRecord::Cells + i]);
  block.setValue(Filter3x3Parameters[RowBias], record_[FilterRecord::Bias]);
  block.setValue(Filter3x3Parameters[RowDiv], record_[FilterRecord::Divisor]);
  // A rule outside 1..6 from a foreign file is brought into the list.
  block.setValue(Filter3x3Parameters[RowType], std::clamp<int>(record_[FilterRecord::Rule], 1, 6) - 1);
}

// takeRecord runs first so the binding reflects the panel. binding_ is kept for applyOnImage, and
// the foreground is the action colour at this moment.
bool Filter3x3Action::prepare(ImageDocument& d, int, int) {
  takeRecord();
  PaintEngine& engine = ws_.paintEngine();
  const auto& fg = engine.actionColour.pixel;
  binding_ = bindFilter3x3(record_, {fg[0], fg[1], fg[2]}, engine.effects);
  if (binding_.rule != RuleDislocate) {
    engine.setPixelStep(std::make_unique<DirectStep>(makeFilter3x3Op(binding_, d.BackupBitmap, engine.effects, ws_.random),
                                                     ws_.restrictionTest()));
    return true;
  }
  // The filter captures a copy of the binding and a pointer to the Backup plane, so it must not
  // run after the document is gone.
  const Filter3x3Binding b = binding_;
  const Plane24* backup = &d.BackupBitmap;
  // Sources anywhere in Backup, not only in the rectangle; sources outside
  // the picture keep Backup's pixel.
  RegionPrepass prepass({.needed = true, .scratch = true, .displacement = true},
                        [b, backup](ipl::Image& region, ipl::Image* scratch, ipl::Image* xMap, ipl::Image* yMap) {
                          // scratch takes the region's pixels first, so when the maps are absent
                          // or remap changes nothing it still holds Backup's pixels.
                          if (!scratch) return;
                          ipl::copy(*scratch, region);
                          if (!xMap || !yMap) return;
                          // The region's area gives the rectangle's origin, which makes the maps
                          // absolute plane coordinates.
                          const ipl::Roi area = region.area();
                          dislocationMaps(b, *backup, area.x, area.y, *xMap, *yMap);
                          ipl::Image whole = region;
                          whole.deleteRoi();
                          ipl::remap(*scratch, whole, *xMap, *yMap, ipl::Linear);
                        });
  engine.setPixelStep(std::make_unique<PrepassedStep>(std::move(prepass)));
  return true;
}

// Runs with the binding_ that prepare stored. Dislocate leaves the new picture in Backup, so it
// ends with endResultBlend; the other rules end with endPixelPattern.
void Filter3x3Action::applyOnImage() {
  ImageDocument* d = ws_.startWholeImage(Workspace::WholeImageOrder::PrepareFirst);
  if (!d) return;
  PaintEngine& engine = ws_.paintEngine();
  RestrictionTest restriction = ws_.restrictionTest();
  Filter3x3WholeImage(*d, binding_, engine.effects, restriction, ws_.random, ws_.passProgress());
  if (binding_.rule == RuleDislocate)
    ws_.endResultBlend(*d);
  else
    ws_.endPixelPattern(*d);
}

}  // namespace q24
