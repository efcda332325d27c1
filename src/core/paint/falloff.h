#pragma once
// The coverage profile of the soft brush (style 1).

namespace q24 {

enum class FalloffArith { Linear = 0, Quadratic = 1, Trigonometric = 2 };

struct FalloffValue {
  int coverage = 0;  // round(value * 255) limited to 0..255
  int raw = 0;       // round(value * 255) before limiting
};

// Coverage of the ring at distance t from the footprint's centre (or from
// the inner edge of an outlined shape), for a footprint radius R (below 1
// counts as 1). The linear profile falls over the width W = R * fallFact /
// 100 (1 when that is not above 0); the other two ignore fallFact. An
// unknown profile number counts as linear.
FalloffValue FalloffProfile(double R, double t, int fallFact, int arithType, int multiply);

}  // namespace q24
