/*
 * Runs the whole Shen-Castan pipeline over four W x H buffers that are allocated up front, so a
 * failed allocation leaves dst untouched. The luminance goes into `on`. Row and column recursions
 * smooth it into S, and then `on` is overwritten with the sign test of S - L. Banded window sums
 * give the candidates' marks and strengths, which are then thinned, thresholded from a histogram
 * and grown by hysteresis. dst is written last. Each pass is a separate forRows call and reads
 * only buffers that earlier passes have finished; the shared `largest`, histogram and seed list
 * are merged under one mutex.
 */
#include "select/isef.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/ipl/detail.h"

namespace q24 {

namespace {

constexpr float Eps = 1.0f / 64;

// Bits of a pixel's mark.
enum : uint8_t {
  Candidate = 1,
  Thinned = 2,
  Edge = 4,
  // The two direction bits sit in bits 3 and 4, clear of the flag values 1, 2 and 4.
  DirShift = 3,  // two bits: 0 horizontal, 1 vertical, 2 and 3 the diagonals
};

struct Picture {
  int width = 0, height = 0;
  // Row-major index: with width 10, at(2, 3) is 23.
  size_t at(int row, int column) const { return static_cast<size_t>(row) * width + column; }
};

// The causal and anticausal recursions over N rows of L at once, so their
// dependency chains overlap.
template <int N>
void smoothRows(float* S, const uint8_t* L, int width, int row, float a, float b) {
  // start and beyond are the steady states of the two recursions for a constant input. With b =
  // 0.5 and a constant 90, a = 1/3, c stays at 60 and r at 30, so S = 90 and the picture edges are
  // not darkened.
  const float ab = a * b, start = 1.0f / (1.0f + b), beyond = b / (1.0f + b);
  const uint8_t* x[N];
  float* y[N];
  float c[N], r[N];
  for (int k = 0; k < N; ++k) {
    x[k] = L + static_cast<size_t>(row + k) * width;
    y[k] = S + static_cast<size_t>(row + k) * width;
    c[k] = x[k][0] * start;
    r[k] = x[k][width - 1] * beyond;
  }
  for (int i = 0; i < width; ++i)
    for (int k = 0; k < N; ++k) {
      c[k] = a * x[k][i] + b * c[k];
      y[k][i] = c[k];
    }
  for (int i = width - 1; i >= 0; --i)
    for (int k = 0; k < N; ++k) {
      // r still holds r[i + 1] at this point; it becomes r[i] only on the next line, which gives
      // S[i] = c[i] + r[i + 1]. Swapping the two lines would count x[i] twice.
      y[k][i] += r[k];
      r[k] = ab * x[k][i] + b * r[k];
    }
}

// The same recursions down the columns of S, in place, a strip of columns
// at a time with a copy of the strip's input.
constexpr int Strip = 64;

// Columns are split into strips of 64 and the strips are spread over the cores, each weighted H x
// 64 for the split. The causal pass overwrites S, so both passes read the strip's copy `input`
// instead.
void smoothColumns(float* S, const Picture& p, float a, float b) {
  const float ab = a * b, start = 1.0f / (1.0f + b), beyond = b / (1.0f + b);
  // The strip count rounds up: a width of 130 gives 3 strips, the last one n = 2 columns wide.
  const int strips = (p.width + Strip - 1) / Strip, H = p.height;
  ipl::detail::forRows(strips, int64_t{H} * Strip, [&](int s0, int s1) {
    // Each worker range allocates one copy buffer and reuses it for every strip in that range.
    std::vector<float> input(static_cast<size_t>(H) * Strip);
    for (int s = s0; s < s1; ++s) {
      const int c0 = s * Strip, n = std::min(Strip, p.width - c0);
      for (int r = 0; r < H; ++r)
        std::memcpy(&input[static_cast<size_t>(r) * Strip], S + p.at(r, c0), sizeof(float) * n);
      float c[Strip], q[Strip];
      for (int j = 0; j < n; ++j) {
        c[j] = input[j] * start;
        q[j] = input[static_cast<size_t>(H - 1) * Strip + j] * beyond;
      }
      for (int r = 0; r < H; ++r) {
        const float* x = &input[static_cast<size_t>(r) * Strip];
        float* y = S + p.at(r, c0);
        for (int j = 0; j < n; ++j) {
          c[j] = a * x[j] + b * c[j];
          y[j] = c[j];
        }
      }
      // The anticausal pass reads the original values from `input`, because y already holds c.
      for (int r = H - 1; r >= 0; --r) {
        const float* x = &input[static_cast<size_t>(r) * Strip];
        float* y = S + p.at(r, c0);
        for (int j = 0; j < n; ++j) {
          y[j] += q[j];
          q[j] = ab * x[j] + b * q[j];
        }
      }
    }
  });
}

// The neighbours of a pixel along a gradient direction, as (row, column)
// offsets; the opposite one is the negation.
constexpr std::array<std::array<int, 2>, 4> Across = {{{0, 1}, {1, 0}, {1, 1}, {1, -1}}};

// Direction 0 when |dy| <= tan 22.5 |dx|. For example, dx 10 and dy 3 gives 3 <= 4.14, so 0. dx 10
// and dy 10 fails both tests, and the equal signs give 2. A zero gradient gives 0.
int directionOf(float dx, float dy) {
  constexpr float Tan22 = 0.41421356f;  // tan(22.5 degrees)
  const float ax = std::fabs(dx), ay = std::fabs(dy);
  if (ay <= Tan22 * ax) return 0;
  if (ax <= Tan22 * ay) return 1;
  return (dx > 0) == (dy > 0) ? 2 : 3;
}

// Steps 3 and 4 over the rows [y0, y1): marks and strengths of the
// candidates, with column sums of the window slid down the rows and their
// prefix sums along each row. Returns the largest strength.
float findCandidates(const float* S, const uint8_t* on, float* strength, uint8_t* mark,
                     const Picture& p, int half, int y0, int y1) {
  const int W = p.width, H = p.height;
  // onSum and allSum are per-column sums over the window's rows; the prefix arrays turn them into
  // window sums along the row.
  std::vector<double> onSum(W, 0.0), allSum(W, 0.0), prefixOn(W + 1), prefixAll(W + 1);
  std::vector<int> onCount(W, 0), prefixCount(W + 1);
  int rowsIn = 0;
  auto slide = [&](int r, int sign) {
    const float* s = S + p.at(r, 0);
    const uint8_t* o = on + p.at(r, 0);
    for (int c = 0; c < W; ++c) {
      allSum[c] += sign * static_cast<double>(s[c]);
      if (o[c]) {
        onSum[c] += sign * static_cast<double>(s[c]);
        onCount[c] += sign;
      }
    }
    rowsIn += sign;
  };
  // The window for the first row y0 covers rows y0 - half to y0 + half, cut to the picture.
  for (int r = std::max(0, y0 - half); r < std::min(H, y0 + half + 1); ++r) slide(r, 1);
  float largest = 0;
  for (int r = y0; r < y1; ++r) {
    // Each later row adds the row entering below and drops the one leaving above, keeping rows [r
    // - half, r + half]; rowsIn counts how many lie inside the picture.
    if (r > y0) {
      if (r + half < H) slide(r + half, 1);
      if (r - half - 1 >= 0) slide(r - half - 1, -1);
    }
    const float* s = S + p.at(r, 0);
    // Rows r + 1 and r - 1 are clamped, so at the top and bottom dy becomes a one-sided
    // difference, as dx does through left and right.
    const float* above = S + p.at(std::min(r + 1, H - 1), 0);
    const float* below = S + p.at(std::max(r - 1, 0), 0);
    const uint8_t* o = on + p.at(r, 0);
    const uint8_t* oAbove = on + p.at(std::min(r + 1, H - 1), 0);
    const uint8_t* oBelow = on + p.at(std::max(r - 1, 0), 0);
    float* out = strength + p.at(r, 0);
    uint8_t* m = mark + p.at(r, 0);
    // The prefix sums are built at most once per row, and only when the row has a crossing.
    bool prefixed = false;
    for (int c = 0; c < W; ++c) {
      out[c] = 0;
      m[c] = 0;
      if (!o[c]) continue;
      const int left = std::max(c - 1, 0), right = std::min(c + 1, W - 1);
      const float dx = s[right] - s[left], dy = above[c] - below[c];
      // Each test needs the neighbour to exist and to be off, with S rising toward it by more than
      // Eps.
      const bool crossing = (c + 1 < W && !o[c + 1] && dx > Eps) || (c > 0 && !o[c - 1] && -dx > Eps) ||
                            (r + 1 < H && !oAbove[c] && dy > Eps) || (r > 0 && !oBelow[c] && -dy > Eps);
      if (!crossing) continue;
      if (!prefixed) {
        prefixOn[0] = prefixAll[0] = 0;
        prefixCount[0] = 0;
        for (int k = 0; k < W; ++k) {
          prefixOn[k + 1] = prefixOn[k] + onSum[k];
          prefixAll[k + 1] = prefixAll[k] + allSum[k];
          prefixCount[k + 1] = prefixCount[k] + onCount[k];
        }
        prefixed = true;
      }
      const int from = std::max(c - half, 0), to = std::min(c + half + 1, W);
      const int nOn = prefixCount[to] - prefixCount[from];
      // Off count = window area minus on count. A full 7 x 7 window with 20 on pixels gives nOff =
      // 29.
      const int nOff = rowsIn * (to - from) - nOn;
      if (nOn <= 0 || nOff <= 0) continue;
      const double sumOn = prefixOn[to] - prefixOn[from];
      const double sumOff = prefixAll[to] - prefixAll[from] - sumOn;
      const float g = static_cast<float>(sumOff / nOff - sumOn / nOn);
      // The negated test also drops a NaN strength.
      if (!(g > Eps)) continue;
      out[c] = g;
      m[c] = static_cast<uint8_t>(Candidate | directionOf(dx, dy) << DirShift);
      largest = std::max(largest, g);
    }
  }
  return largest;
}

template <typename T>
std::unique_ptr<T[]> buffer(size_t n) {
  // The contents start uninitialised. Every byte is written before it is read: `on` by the
  // luminance pass, S by the row pass, and strength and mark by findCandidates, which zeroes every
  // pixel of its rows.
  return std::make_unique_for_overwrite<T[]>(n);
}

}  // namespace

bool ShenCastan(Plane24& dst, const Plane24& src, const IsefParams& params) {
  // A size mismatch or an empty source returns false before anything is allocated or written.
  if (src.empty() || dst.width() != src.width() || dst.height() != src.height()) return false;
  const Picture p{src.width(), src.height()};
  const int W = p.width, H = p.height;
  const size_t n = static_cast<size_t>(W) * H;
  std::unique_ptr<uint8_t[]> on, mark;
  std::unique_ptr<float[]> S, strength;
  try {
    on = buffer<uint8_t>(n);
    mark = buffer<uint8_t>(n);
    S = buffer<float>(n);
    strength = buffer<float>(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Smoothing 0 gives a = 1 and S = L. Smoothing 0.9 gives a of about 0.0526.
  const float b = static_cast<float>(std::clamp(params.smoothing, 0.0, 1.0));
  const float a = (1 - b) / (1 + b);

  // The luminance, kept in the bytes that later say on or off.
  ipl::detail::forRows(H, W, [&](int y0, int y1) {
    for (int r = y0; r < y1; ++r) {
      const uint8_t* px = src.row(r);
      uint8_t* L = &on[p.at(r, 0)];
      // The largest value is 99 x 255 / 100 = 252, which fits in a byte.
      for (int c = 0; c < W; ++c, px += 3) L[c] = static_cast<uint8_t>((21 * px[2] + 71 * px[1] + 7 * px[0]) / 100);
    }
  });
  ipl::detail::forRows(H, W, [&](int y0, int y1) {
    int r = y0;
    // Rows go four at a time, and the leftover rows of the band one at a time.
    for (; r + 4 <= y1; r += 4) smoothRows<4>(S.get(), on.get(), W, r, a, b);
    for (; r < y1; ++r) smoothRows<1>(S.get(), on.get(), W, r, a, b);
  });
  smoothColumns(S.get(), p, a, b);
  ipl::detail::forRows(H, W, [&](int y0, int y1) {
    // From here on, `on` holds 1 or 0 and no longer the luminance; later passes need only S and
    // this flag.
    for (size_t i = p.at(y0, 0); i < p.at(y1, 0); ++i) on[i] = S[i] - on[i] > Eps ? 1 : 0;
  });

  std::mutex merge;
  float largest = 0;
  // Window 7 gives half 3, a 7 x 7 square. Window 0 or 1 gives half 0, where the only pixel in the
  // window is the on candidate itself, so nOff is 0.
  const int half = std::clamp(params.window, 0, 100) / 2;
  // Each band starts its window sums afresh: bands of many rows.
  ipl::detail::forRows(
      H, W,
      [&](int y0, int y1) {
        const float g = findCandidates(S.get(), on.get(), strength.get(), mark.get(), p, half, y0, y1);
        const std::lock_guard lock(merge);
        largest = std::max(largest, g);
      },
      std::max(128, 4 * half));

  // Thinning reads only strengths (0 off the candidates) and marks only its
  // own pixel, so the rows can go in any order.
  const int t = std::clamp(params.thinning, 0, 100);
  if (t > 0) {
    // With t = 50, a candidate is dropped when its strength is below half of the larger of its two
    // neighbours across the gradient.
    const float share = t * 0.01f;
    ipl::detail::forRows(H, W, [&](int y0, int y1) {
      for (int r = y0; r < y1; ++r)
        for (int c = 0; c < W; ++c) {
          uint8_t& m = mark[p.at(r, c)];
          if (!(m & Candidate)) continue;
          const auto [dr, dc] = Across[(m >> DirShift) & 3];
          float across = 0;
          for (const int side : {1, -1}) {
            const int rr = r + side * dr, cc = c + side * dc;
            if (rr >= 0 && rr < H && cc >= 0 && cc < W) across = std::max(across, strength[p.at(rr, cc)]);
          }
          // Thinning sets only Thinned and reads strengths, so a candidate that is already thinned
          // still counts as a neighbour with its full strength.
          if (strength[p.at(r, c)] < share * across) m |= Thinned;
        }
    });
  }

  // The thresholds from the histogram of the kept candidates.
  std::array<int64_t, 256> histogram{};
  int64_t candidates = 0;
  if (largest > 0) {
    // Bins span 0 to the largest strength: with largest 40, a strength of 10 goes to bin 64, and
    // 40 itself is clamped into bin 255.
    const float scale = 256.0f / largest;
    ipl::detail::forRows(H, W, [&](int y0, int y1) {
      std::array<int64_t, 256> local{};
      for (size_t i = p.at(y0, 0); i < p.at(y1, 0); ++i)
        if ((mark[i] & (Candidate | Thinned)) == Candidate)
          ++local[std::min(255, static_cast<int>(strength[i] * scale))];
      const std::lock_guard lock(merge);
      for (int k = 0; k < 256; ++k) histogram[k] += local[k];
    });
    for (const int64_t count : histogram) candidates += count;
  }
  std::vector<size_t> seeds;
  if (candidates > 0) {
    const double wanted = std::clamp(params.ratio, 0.0, 1.0) * static_cast<double>(candidates);
    int level = 255;
    // Walks down from bin 255 until at least `wanted` candidates lie at or above `level`. With 100
    // candidates and ratio 252/255, wanted is about 98.8, so it stops once 99 are counted.
    for (int64_t above = histogram[255]; level > 0 && static_cast<double>(above) < wanted;)
      above += histogram[--level];
    // The high threshold is the lower edge of bin `level`.
    const float high = level * largest / 256.0f, low = high / 2;
    ipl::detail::forRows(H, W, [&](int y0, int y1) {
      std::vector<size_t> found;
      for (size_t i = p.at(y0, 0); i < p.at(y1, 0); ++i)
        if ((mark[i] & (Candidate | Thinned)) == Candidate && strength[i] >= high) {
          mark[i] |= Edge;
          found.push_back(i);
        }
      const std::lock_guard lock(merge);
      seeds.insert(seeds.end(), found.begin(), found.end());
    });
    // A depth-first walk with an explicit stack. Edge is set before each push, so every pixel
    // enters the stack at most once, and the result does not depend on the order of the seeds.
    if (params.hysteresis) {
      while (!seeds.empty()) {
        const size_t i = seeds.back();
        seeds.pop_back();
        const int r = static_cast<int>(i / W), c = static_cast<int>(i % W);
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) {
            const int rr = r + dr, cc = c + dc;
            if (rr < 0 || rr >= H || cc < 0 || cc >= W) continue;
            const size_t j = p.at(rr, cc);
            // Thinned candidates and pixels that are already edges never join.
            if ((mark[j] & (Candidate | Thinned | Edge)) == Candidate && strength[j] >= low) {
              mark[j] |= Edge;
              seeds.push_back(j);
            }
          }
      }
    }
  }

  // dst is written only here, after every allocation has succeeded.
  ipl::detail::forRows(H, W, [&](int y0, int y1) {
    for (int r = y0; r < y1; ++r) {
      uint8_t* out = dst.row(r);
      const uint8_t* m = &mark[p.at(r, 0)];
      for (int c = 0; c < W; ++c) {
        const uint8_t v = (m[c] & Edge) ? 255 : 0;
        out[3 * c] = v;
        out[3 * c + 1] = v;
        out[3 * c + 2] = v;
      }
    }
  });
  return true;
}

}  // namespace q24
