#pragma once
// The genetic colour crossover: a target pixel moves toward a source pixel
// by taking a child that mixes the high bits of one with the low bits of the
// other. The colour actions define it; the noise action uses it.

#include <cstdint>

#include "base/random.h"

namespace q24 {

// With the split `s` (0..7): per channel the children (a & high) | (b & low)
// and (b & high) | (a & low), high being the top s bits and low the rest;
// the target takes the smaller child when it lies above the source and that
// child is below it, the larger one when it lies below and that child is
// above it, and otherwise stays. Returns the last channel's final byte.
int crossoverWithSplit(const uint8_t* source, uint8_t* target, int s);

// The crossover with s drawn from the generator (rand mod 8).
inline int GeneticCrossover(const uint8_t* source, uint8_t* target, Random& random) {
  return crossoverWithSplit(source, target, random.mod(8));
}

}  // namespace q24
