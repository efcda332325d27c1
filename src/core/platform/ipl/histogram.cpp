// Histograms, look-ups and equalisation through the caller's Lut records.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/ipl/detail.h"
#include "platform/ipl/ipl.h"
#include "platform/ipl/values.h"

namespace q24::ipl {

namespace {

using detail::fail;
using detail::saturate8;
using detail::ValueView;

using Table = std::array<uint8_t, 256>;

bool validLut(const Lut* lut) {
  if (lut == nullptr || lut->num < 2) return false;
  const size_t num = static_cast<size_t>(lut->num);
  if (lut->key.size() < num || lut->value.size() < num - 1) return false;
  if (lut->interpolateType != 0 && lut->interpolateType != 1) return false;
  return std::is_sorted(lut->key.begin(), lut->key.begin() + lut->num);
}

// The record of each value the view takes: one per channel, by the channel's
// position in the pixel.
Status recordsFor(const ValueView& v, const LutTriple& luts, std::array<Lut*, 3>& used) {
  for (int c = 0; c < v.values; ++c) {
    used[c] = luts[v.channel + c];
    if (!validLut(used[c])) return Status::BadArg;
  }
  return Status::Ok;
}

// bin[v] = i with key[i] <= v < key[i+1], or -1 when v lies outside the keys.
std::array<int, 256> binsOf(const Lut& lut) {
  std::array<int, 256> bin;
  bin.fill(-1);
  for (int i = 0; i + 1 < lut.num; ++i) {
    const int lo = std::clamp(lut.key[i], 0, 256);
    const int hi = std::clamp(lut.key[i + 1], 0, 256);
    for (int v = lo; v < hi; ++v) bin[v] = i;
  }
  return bin;
}

int64_t floorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// round(n / d) with halves rounded up, for d > 0.
int64_t roundDiv(int64_t n, int64_t d) { return floorDiv(2 * n + d, 2 * d); }

Table stretchTable(const Lut& lut) {
  const std::array<int, 256> bin = binsOf(lut);
  const int last = lut.num - 2;
  Table table;
  for (int v = 0; v < 256; ++v) {
    const int i = bin[v];
    if (i < 0) {
      table[v] = static_cast<uint8_t>(v);
    } else if (lut.interpolateType == 0 || i == last) {
      table[v] = saturate8(lut.value[i]);
    } else {
      const int64_t span = int64_t{lut.key[i + 1]} - lut.key[i];
      const int64_t rise = int64_t{lut.value[i + 1]} - lut.value[i];
      table[v] = saturate8(lut.value[i] + roundDiv(rise * (v - lut.key[i]), span));
    }
  }
  return table;
}

// Bin i maps to round(255 * (counts of bins 0..i) / (all counts)); without
// counts the record maps every value to itself.
Table equalizeTable(const Lut& lut) {
  const std::array<int, 256> bin = binsOf(lut);
  std::vector<int64_t> cumulative(static_cast<size_t>(lut.num - 1));
  int64_t total = 0;
  for (int i = 0; i + 1 < lut.num; ++i) cumulative[i] = total += lut.value[i];
  Table table;
  for (int v = 0; v < 256; ++v) {
    const int i = bin[v];
    table[v] = i < 0 || total <= 0 ? static_cast<uint8_t>(v)
                                   : saturate8(roundDiv(255 * cumulative[i], total));
  }
  return table;
}

// Packed blue, green, red rows through three tables, four pixels at a time,
// storing three 32-bit words instead of twelve bytes.
void mapPixelRow(const uint8_t* s, uint8_t* d, int width, const Table& t0, const Table& t1,
                 const Table& t2) {
  const uint8_t* a = t0.data();
  const uint8_t* b = t1.data();
  const uint8_t* c = t2.data();
  // Words stored one by one: gathered in an array, they would be copied
  // through the stack.
  auto store = [](uint8_t* to, uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3) {
    const uint32_t word = v0 | v1 << 8 | v2 << 16 | v3 << 24;
    std::memcpy(to, &word, 4);
  };
  int x = 0;
  for (; x + 4 <= width; x += 4, s += 12, d += 12) {
    store(d, a[s[0]], b[s[1]], c[s[2]], a[s[3]]);
    store(d + 4, b[s[4]], c[s[5]], a[s[6]], b[s[7]]);
    store(d + 8, c[s[8]], a[s[9]], b[s[10]], c[s[11]]);
  }
  for (; x < width; ++x, s += 3, d += 3) {
    const uint8_t vb = a[s[0]], vg = b[s[1]], vr = c[s[2]];
    d[0] = vb;
    d[1] = vg;
    d[2] = vr;
  }
}

// dst := table of the value's channel [src].
void mapThroughTables(const ValueView& d, const ValueView& s, const std::array<Table, 3>& tables) {
  detail::forRows(d.height, static_cast<int64_t>(d.width) * d.values, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uint8_t* sp = s.row(y);
      uint8_t* dp = d.row(y);
      if (d.values == 3 && d.packed() && s.packed()) {
        mapPixelRow(sp, dp, d.width, tables[0], tables[1], tables[2]);
        continue;
      }
      for (int x = 0; x < d.width; ++x, sp += s.pixelStep, dp += d.pixelStep)
        for (int c = 0; c < d.values; ++c) dp[c] = tables[c][sp[c]];
    }
  });
}

template <class MakeTable>
Status mapImage(Image& dst, const Image& src, const LutTriple& luts, MakeTable makeTable) {
  ValueView d, s;
  std::vector<uint8_t> keep;
  if (Status st = detail::unaryViews(dst, src, d, s, keep); st != Status::Ok) return fail(st);
  // The records follow the source's channels.
  std::array<Lut*, 3> used{};
  if (Status st = recordsFor(s, luts, used); st != Status::Ok) return fail(st);
  if (d.empty()) return detail::ok();
  std::array<Table, 3> tables{};
  for (int c = 0; c < s.values; ++c) tables[c] = makeTable(*used[c]);
  mapThroughTables(d, s, tables);
  return detail::ok();
}

}  // namespace

// A record shared by several channels receives the sum of their counts.
Status computeHisto(const Image& src, const LutTriple& luts) {
  if (Status st = detail::checkU8(src); st != Status::Ok) return fail(st);
  const Roi a = src.area();
  const ValueView s = detail::valueView(src, a, {a.width, a.height});
  std::array<Lut*, 3> used{};
  if (Status st = recordsFor(s, luts, used); st != Status::Ok) return fail(st);

  std::array<std::array<int64_t, 256>, 3> counts{};
  std::mutex merge;
  detail::forRows(s.height, static_cast<int64_t>(s.width) * s.values, [&](int y0, int y1) {
    // Four pixels in a row count into four tables, so that runs of equal
    // values do not wait on the increment before.
    constexpr int Tables = 4;
    std::vector<uint32_t> part(Tables * 3 * 256, 0);
    uint32_t* t0 = part.data();
    uint32_t* t1 = t0 + 3 * 256;
    uint32_t* t2 = t1 + 3 * 256;
    uint32_t* t3 = t2 + 3 * 256;
    const int width = s.width, step = s.pixelStep;
    for (int y = y0; y < y1; ++y) {
      const uint8_t* sp = s.row(y);
      if (s.values == 1) {
        int x = 0;
        for (; x + 2 <= width; x += 2, sp += 2 * step) {
          ++t0[sp[0]];
          ++t1[sp[step]];
        }
        if (x < width) ++t0[*sp];
        continue;
      }
      int x = 0;
      for (; x + 4 <= width; x += 4, sp += 12) {
        ++t0[sp[0]];
        ++t0[256 + sp[1]];
        ++t0[512 + sp[2]];
        ++t1[sp[3]];
        ++t1[256 + sp[4]];
        ++t1[512 + sp[5]];
        ++t2[sp[6]];
        ++t2[256 + sp[7]];
        ++t2[512 + sp[8]];
        ++t3[sp[9]];
        ++t3[256 + sp[10]];
        ++t3[512 + sp[11]];
      }
      for (; x < width; ++x, sp += 3) {
        ++t0[sp[0]];
        ++t0[256 + sp[1]];
        ++t0[512 + sp[2]];
      }
    }
    const std::lock_guard<std::mutex> lock(merge);
    for (int c = 0; c < s.values; ++c)
      for (int v = 0; v < 256; ++v)
        counts[c][v] += int64_t{t0[c * 256 + v]} + t1[c * 256 + v] + t2[c * 256 + v] + t3[c * 256 + v];
  });

  for (int c = 0; c < s.values; ++c) std::fill_n(used[c]->value.begin(), used[c]->num - 1, 0);
  for (int c = 0; c < s.values; ++c) {
    Lut& lut = *used[c];
    const std::array<int, 256> bin = binsOf(lut);
    for (int v = 0; v < 256; ++v) {
      if (bin[v] < 0) continue;
      int& slot = lut.value[bin[v]];
      slot = static_cast<int>(std::min<int64_t>(slot + counts[c][v], INT_MAX));
    }
  }
  return detail::ok();
}

Status contrastStretch(Image& dst, const Image& src, const LutTriple& luts) {
  return mapImage(dst, src, luts, stretchTable);
}

Status histoEqualize(Image& dst, const Image& src, const LutTriple& luts) {
  return mapImage(dst, src, luts, equalizeTable);
}

}  // namespace q24::ipl
