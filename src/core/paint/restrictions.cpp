/*
 * Binds each restriction index to a plain function that judges one blue-green-red pixel, so each
 * pixel costs one indirect call and no switch. The constructor copies the epsilon and the channel
 * bytes of the foreground, background, low and high colours into small arrays that the tests read.
 * Index 14 draws one bit from the random source instead, and without a source it passes every
 * pixel. The rank tests order the three bytes, and a tie goes to the lower channel index.
 */
#include "paint/restrictions.h"

#include <cstdlib>

namespace q24 {

namespace {

enum { Blue = 0, Green = 1, Red = 2 };

// Channel ranks: the first channel wins a tie, and all-equal pixels give
// imax = imin = 0 with no middle channel.
struct Ranks {
  int imax = 0, imin = 0, imid = -1;
};

// Example: pixel (blue 10, green 50, red 50). Green takes the maximum because red only ties it.
// Blue stays the minimum, and the middle channel is 3 - 1 - 0 = 2, which is red.
Ranks ranks(const uint8_t* p) {
  Ranks r;
  for (int k = 1; k < 3; ++k) {
    if (p[k] > p[r.imax]) r.imax = k;
    if (p[k] < p[r.imin]) r.imin = k;
  }
  // The three indices add up to 3, so the middle one is what remains once max and min differ. Max
  // and min are equal only when all three bytes are equal.
  if (r.imax != r.imin) r.imid = 3 - r.imax - r.imin;
  return r;
}

int diff(const uint8_t* p, int a, int b) { return std::abs(p[a] - p[b]); }

bool within(const uint8_t* p, const std::array<uint8_t, 3>& c, int e) {
  return std::abs(c[0] - p[0]) <= e && std::abs(c[1] - p[1]) <= e && std::abs(c[2] - p[2]) <= e;
}

// Restrictions 5..13: channel `k` holds rank `rank` (0 max, 1 mid, 2 min)
// and differs from both others by more than epsilon.
template <int K, int Rank>
bool channelRank(int e, const uint8_t* p) {
  const Ranks r = ranks(p);
  // With all bytes equal the middle rank is -1, which matches no channel, so every rank-1 test
  // fails for grey pixels.
  const int at = Rank == 0 ? r.imax : Rank == 1 ? r.imid : r.imin;
  constexpr int o1 = (K + 1) % 3, o2 = (K + 2) % 3;
  // Example: red at rank 0 with epsilon 20 on (blue 100, green 130, red 160) passes. Red is the
  // maximum and differs from green by 30 and from blue by 60.
  return at == K && diff(p, K, o1) > e && diff(p, K, o2) > e;
}

}  // namespace

// test_ is declared after index_, so it is built from the index already held to 0..16.
RestrictionTest::RestrictionTest(const RestrictionSettings& s, const ColorRecord& foreground,
                                 const ColorRecord& background, Random* random)
    : index_(s.index >= 0 && s.index < RestrictionCount ? s.index : 0),
      epsilon_(s.epsilon),
      random_(random),
      test_(testFor(index_)) {
  for (int k = 0; k < 3; ++k) {
    foreground_[k] = foreground.channel(k);
    background_[k] = background.channel(k);
    low_[k] = s.low.channel(k);
    high_[k] = s.high.channel(k);
  }
  // Without a random source, restriction 14 passes every pixel, but index() and drawsRandom()
  // still report 14.
  if (index_ == 14 && random_ == nullptr) test_ = testFor(0);
}

RestrictionTest::Test RestrictionTest::testFor(int index) {
  switch (index) {
    case 1:
      // Case 1 asks that the brightest byte lie above epsilon, and case 2 that the darkest lie
      // below it.
      return [](RestrictionTest& t, const uint8_t* p) { return p[ranks(p).imax] > t.epsilon_; };
    case 2:
      return [](RestrictionTest& t, const uint8_t* p) { return p[ranks(p).imin] < t.epsilon_; };
    case 3:
      return
          [](RestrictionTest& t, const uint8_t* p) { return within(p, t.foreground_, t.epsilon_); };
    case 4:
      return [](RestrictionTest& t, const uint8_t* p) {
        const int e = t.epsilon_;
        return diff(p, Blue, Green) <= e && diff(p, Blue, Red) <= e && diff(p, Green, Red) <= e;
      };
    case 5:
      return
          [](RestrictionTest& t, const uint8_t* p) { return channelRank<Red, 0>(t.epsilon_, p); };
    case 6:
      return
          [](RestrictionTest& t, const uint8_t* p) { return channelRank<Red, 1>(t.epsilon_, p); };
    case 7:
      return
          [](RestrictionTest& t, const uint8_t* p) { return channelRank<Red, 2>(t.epsilon_, p); };
    case 8:
      return
          [](RestrictionTest& t, const uint8_t* p) { return channelRank<Green, 0>(t.epsilon_, p); };
    case 9:
      return
          [](RestrictionTest& t, const uint8_t* p) { return channelRank<Green, 1>(t.epsilon_, p); };
    case 10:
      return
          [](RestrictionTest& t, const uint8_t* p) { return channelRank<Green, 2>(t.epsilon_, p); };
    case 11:
      return
          [](RestrictionTest& t, const uint8_t* p) { return channelRank<Blue, 0>(t.epsilon_, p); };
    case 12:
      return
          [](RestrictionTest& t, const uint8_t* p) { return channelRank<Blue, 1>(t.epsilon_, p); };
    case 13:
      return
          [](RestrictionTest& t, const uint8_t* p) { return channelRank<Blue, 2>(t.epsilon_, p); };
    case 14:
      // Each call takes one value from the shared source, so a pixel's result depends on how many
      // tests ran before it.
      return [](RestrictionTest& t, const uint8_t*) { return (t.random_->next() & 1) != 0; };
    case 15:
      return
          [](RestrictionTest& t, const uint8_t* p) { return within(p, t.background_, t.epsilon_); };
    case 16:
      return [](RestrictionTest& t, const uint8_t* p) {
        // Each channel must lie in its inclusive low..high range. If low is above high for any
        // channel, every pixel fails.
        for (int k = 0; k < 3; ++k)
          if (p[k] < t.low_[k] || p[k] > t.high_[k]) return false;
        return true;
      };
    default:
      // Index 0 passes every pixel.
      return [](RestrictionTest&, const uint8_t*) { return true; };
  }
}

}  // namespace q24
