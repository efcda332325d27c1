#pragma once
// 7 x 7 kernels that more than one part names: the convolution list offers
// them and the edge detectors reuse them. Cells row by row, anchor (3, 3).

#include <array>

namespace q24 {

// "Contour 7x7": +1 on the outer ring of the square (24 cells), -1 on the
// inner 5 x 5 square with the centre (25 cells); the sum is -1, divisor 1.
inline constexpr std::array<int, 49> Contour7x7Kernel = [] {
  std::array<int, 49> k{};
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) k[7 * r + c] = (r == 0 || r == 6 || c == 0 || c == 6) ? 1 : -1;
  return k;
}();

}  // namespace q24
