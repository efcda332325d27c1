/*
 * Moves a target pixel toward a source pixel, channel by channel, by splicing the high bits of one
 * with the low bits of the other.
 */
#include "actions/crossover.h"

#include <algorithm>

namespace q24 {

int crossoverWithSplit(const uint8_t* source, uint8_t* target, int s) {
  s &= 7;
  // s = 3 gives low 31 and high 224, which are complementary masks. With s = 0 the children are
  // just b and a.
  const int low = 255 >> s;
  const int high = (255 << (8 - s)) & 255;
  for (int i = 0; i < 3; ++i) {
    const int a = source[i], b = target[i];
    const int child1 = (a & high) | (b & low);
    const int child2 = (b & high) | (a & low);
    const int hi = std::max(child1, child2), lo = std::min(child1, child2);
    if (b >= a) {
      if (a < b && lo < b) target[i] = static_cast<uint8_t>(lo);
    } else if (b < hi) {
      target[i] = static_cast<uint8_t>(hi);
    }
  }
  return target[2];
}

}  // namespace q24
