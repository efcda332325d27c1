#pragma once
// The working record of the 3 x 3 filters and the 7 x 7 convolution: sixty
// 32-bit integers, which are also the body of the ".F33" and ".F77" user
// files (little-endian, 240 bytes).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace q24 {

inline constexpr int FilterRecordSize = 60;
inline constexpr int FilterBodySize = 4 * FilterRecordSize;

struct FilterRecord {
  enum Index { Cells = 0, Divisor = 52, Bias = 53, Rule = 54, CellCount = 56, AnchorX = 57, AnchorY = 58, Wrap = 59 };
  std::array<int32_t, FilterRecordSize> v{};

  int32_t& operator[](int i) { return v[i]; }
  int32_t operator[](int i) const { return v[i]; }
  bool wrap() const { return (v[Wrap] & 0xff) != 0; }
};

std::vector<uint8_t> filterFileBody(const FilterRecord& record);
// A short body leaves the fields it does not reach.
void readFilterFileBody(FilterRecord& record, std::span<const uint8_t> body);

}  // namespace q24
