#pragma once
// The colour restriction: whether an action may change a pixel at all. The
// test for the chosen restriction is bound once; callers skip it when the
// index is 0.

#include <array>
#include <cstdint>

#include "base/color_record.h"
#include "base/random.h"
#include "paint/effects_settings.h"

namespace q24 {

inline constexpr int RestrictionCount = 17;

class RestrictionTest {
 public:
  // Index 0: every pixel passes.
  RestrictionTest() = default;
  // The restriction of the settings (an index outside 0..16 counts as 0),
  // with the foreground and background colours of now. Restriction 14 draws
  // from `random`, which must then outlive the test.
  RestrictionTest(const RestrictionSettings& settings, const ColorRecord& foreground,
                  const ColorRecord& background, Random* random);

  int index() const { return index_; }
  bool active() const { return index_ != 0; }
  // The random restriction: the outcome depends on the order of the calls.
  bool drawsRandom() const { return index_ == 14; }
  // True when the pixel (bytes blue, green, red) may be changed.
  bool operator()(const uint8_t* pixel) { return test_(*this, pixel); }

 private:
  using Test = bool (*)(RestrictionTest&, const uint8_t*);
  static Test testFor(int index);

  int index_ = 0;
  int epsilon_ = 0;
  std::array<uint8_t, 3> foreground_{}, background_{}, low_{}, high_{};
  Random* random_ = nullptr;
  Test test_ = testFor(0);
};

}  // namespace q24
