/*
 * Tests for the base layer: the pseudo-random generator, rounding and truncation of doubles to
 * int, fixed-point percentages and blends, the colour record's byte views, and padded pixel planes
 * stored bottom-up together with their backing memory. Each test builds its own objects. The
 * PlaneMemory cases are the exception: they share one pool of kept blocks, so they call trimKept
 * first to start from an empty pool. The expected values are literal numbers, so any change to the
 * arithmetic, to the row layout or to how kept blocks are reused shows up as a mismatch here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "base/color_record.h"
#include "base/fixed.h"
#include "base/plane.h"
#include "base/random.h"

namespace q24 {
namespace {

// The four values fix the multiplier, the increment and which bits of the state a draw returns;
// changing any of these changes all four.
TEST(Random, FirstDrawsFromZeroState) {
  // Values computed independently from state := state * 1486058704437 + 1.
  Random r(0);
  EXPECT_EQ(r.next(), 0);
  EXPECT_EQ(r.next(), 346);
  EXPECT_EQ(r.next(), 13854878);
  EXPECT_EQ(r.next(), 1621890440);
}

// After seeding, both the first draw and the 64-bit state it leaves are fixed; the 10000 draws
// then check that no result is negative, that is, the top bit of each 32-bit draw is cleared.
TEST(Random, SeededStateAndTopBitCleared) {
  Random r;
  r.seed(1234567);
  EXPECT_EQ(r.next(), 427160187);
  EXPECT_EQ(r.state(), 1834639036560673780ULL);
  for (int i = 0; i < 10000; ++i) ASSERT_GE(r.next(), 0);
}

TEST(Random, ModuloRules) {
  Random a(99), b(99);
  EXPECT_EQ(a.mod(0), 0);
  // b is the twin of a, seeded alike, and takes one plain draw; equal states afterwards prove that
  // mod(0) advanced a by exactly one draw even though it returned 0.
  b.next();  // mod(0) still consumes a draw
  EXPECT_EQ(a.state(), b.state());
  for (int i = 0; i < 1000; ++i) {
    const int32_t m = a.mod(7);
    ASSERT_GE(m, 0);
    ASSERT_LT(m, 7);
    // A negative divisor still gives 0..6, because the draw is never negative and truncating %
    // takes the sign of the dividend.
    const int32_t n = a.mod(-7);  // truncating division keeps the dividend's sign
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 7);
  }
}

TEST(Random, ClockSeedKeepsHighHalfZero) {
  Random r;
  r.seedFromClock();
  // The clock seed fills only the low 32 bits of the state.
  EXPECT_EQ(r.state() >> 32, 0u);
  EXPECT_NE(r.state(), 0u);
}

// roundEven rounds halves to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2) and truncate
// drops the fraction toward zero (-1.7 to -1); values outside int range saturate at INT_MAX or
// INT_MIN.
TEST(Rounding, HalvesToEvenAndTruncation) {
  struct Case {
    double v;
    int rounded;
    int truncated;
  };
  const Case cases[] = {
      {0.5, 0, 0},    {1.5, 2, 1},    {2.5, 2, 2},     {3.5, 4, 3},    {-0.5, 0, 0},
      {-1.5, -2, -1}, {-2.5, -2, -2}, {2.4999, 2, 2},  {2.5001, 3, 2}, {-1.7, -2, -1},
      {1.7, 2, 1},    {0.0, 0, 0},    {-0.2, 0, 0},    {1e12, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
      {-1e12, std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundEven(c.v), c.rounded) << c.v;
    EXPECT_EQ(truncate(c.v), c.truncated) << c.v;
  }
  // NaN maps to 0 for both rather than to an undefined conversion.
  EXPECT_EQ(roundEven(std::nan("")), 0);
  EXPECT_EQ(truncate(std::nan("")), 0);
}

// FixedOne is 2^22. percentToFixed(p) is p * FixedOne / 100 rounded down: 33 gives 1384120.32, so
// 1384120. fixedBlend(w, a, b) weighs a by w / FixedOne and b by the rest, rounding down: a
// quarter weight of 0 against 255 gives 0.75 * 255 = 191.25, so 191.
TEST(FixedPoint, PercentagesAndBlend) {
  EXPECT_EQ(FixedOne, 4194304);
  EXPECT_EQ(percentToFixed(100), 4194304);
  EXPECT_EQ(percentToFixed(50), 2097152);
  EXPECT_EQ(percentToFixed(33), 1384120);  // 1384120.32
  EXPECT_EQ(percentToFixed(0), 0);
  EXPECT_EQ(fixedBlend(FixedOne, 200, 10), 200);
  EXPECT_EQ(fixedBlend(0, 200, 10), 10);
  EXPECT_EQ(fixedBlend(FixedOne / 2, 201, 0), 100);  // 100.5 shifted down
  EXPECT_EQ(fixedBlend(FixedOne / 4, 0, 255), 191);  // 191.25
}

TEST(ColorRecord, ExchangedFormKeepsTopByteAndThirdMember) {
  ColorRecord c;
  c.pixel[3] = 0x7f;
  c.extra = -5;
  c.set(0x00112233);  // red 0x33, green 0x22, blue 0x11
  EXPECT_EQ(c.value, 0x00112233u);
  EXPECT_EQ(c.blue(), 0x11);
  EXPECT_EQ(c.green(), 0x22);
  EXPECT_EQ(c.red(), 0x33);
  // exchanged() puts red, green and blue in high-to-low order (0x332211) under a top byte of 0x7f,
  // the value written to pixel[3] before set(); set() leaves extra untouched.
  EXPECT_EQ(c.exchanged(), 0x7f332211u);
  EXPECT_EQ(c.extra, -5);
  EXPECT_EQ(ColorRecord::fromRgb(255, 0, 0).value, 0x000000ffu);
  EXPECT_EQ(ColorRecord::fromRgb(255, 0, 0).channel(2), 255);
}

// imageStride rounds 3 * width up to a multiple of 4 (width 5: 15 becomes 16), and maskStride
// rounds width up the same way (5 becomes 8). The row pad is their difference from the packed
// size: width 7 gives 24 - 21 = 3.
TEST(Plane, StridesPadRowsToFourBytes) {
  struct Case {
    int width, image, mask;
  };
  const Case cases[] = {{1, 4, 4}, {2, 8, 4}, {3, 12, 4}, {4, 12, 4}, {5, 16, 8}, {7, 24, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(imageStride(c.width), c.image) << c.width;
    EXPECT_EQ(maskStride(c.width), c.mask) << c.width;
    EXPECT_EQ(imageRowPad(c.width), c.image - 3 * c.width);
    Plane24 p(c.width, 2);
    EXPECT_EQ(p.stride(), c.image);
    EXPECT_EQ(p.rowPad(), imageRowPad(c.width));
    Plane8 m(c.width, 2);
    EXPECT_EQ(m.stride(), c.mask);
  }
}

// pictureRow(y) is the stored row(maxY - y), so picture row 0 is the last stored row, and planeRow
// is its own inverse (1 maps to 2 and back to 1 for maxY 3). at(x, r) addresses stored rows.
TEST(Plane, PictureRowsAreStoredBottomUp) {
  Plane24 p(3, 4);
  EXPECT_EQ(p.maxY(), 3);
  EXPECT_EQ(p.pictureRow(0), p.row(3));
  EXPECT_EQ(p.pictureRow(3), p.row(0));
  EXPECT_EQ(p.row(0), p.bits());
  EXPECT_EQ(planeRow(planeRow(1, 3), 3), 1);
  // Pixel (x, r) is at base + r * stride + 3x, bytes blue, green, red.
  fillColor(p, 1, 2, 3);
  // fillColor(p, 1, 2, 3) writes blue 1, green 2, red 3 into every pixel; pixel 2 of stored row 1
  // lies one stride plus 3 * 2 bytes past the base.
  EXPECT_EQ(p.at(2, 1), p.bits() + p.stride() + 6);
  EXPECT_EQ(p.at(2, 1)[0], 1);
  EXPECT_EQ(p.at(2, 1)[2], 3);
  // With width 3 the stride is 12 and bytes 9 to 11 are pad, which fillColor leaves alone.
  EXPECT_EQ(p.row(1)[9], 0);  // pad bytes stay zero
}

TEST(Plane, FreshPlanesAreZeroAndLargeOnesHugePageAligned) {
  Plane24 small(10, 10);
  for (size_t i = 0; i < small.byteSize(); ++i) ASSERT_EQ(small.bits()[i], 0);
  Plane24 large(2000, 1000);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(large.bits()) % PlaneMemory::HugePage, 0u);
  // Every 4093rd byte samples the large block; writing its last byte checks that all of byteSize
  // is mapped.
  for (size_t i = 0; i < large.byteSize(); i += 4093) ASSERT_EQ(large.bits()[i], 0);
  large.bits()[large.byteSize() - 1] = 9;  // whole block writable
}

// trimKept clears the shared pool first. A large block freed by a Content::Undefined owner stays
// in the pool. A plane that must start zeroed does not take it. An Undefined request of nearly the
// same size does take it, and the pointer is still aligned to HugePage. A 1000-byte block is never
// pooled.
TEST(Plane, KeptBlocksServeOnlyPlanesThatAreOverwritten) {
  PlaneMemory::trimKept();
  const size_t bytes = PlaneMemory::HugePage * 3;
  {
    PlaneMemory dirty(bytes, PlaneMemory::Content::Undefined);
    std::memset(dirty.data(), 0xab, bytes);
  }
  EXPECT_EQ(PlaneMemory::keptBytes(), bytes);
  // A plane that must start clear never gets the dirty block.
  PlaneMemory clear(bytes);
  for (size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(clear.data()[i], 0) << i;
  EXPECT_EQ(PlaneMemory::keptBytes(), bytes);
  // One that is overwritten whole does, aligned as a fresh one.
  PlaneMemory reused(bytes - 100, PlaneMemory::Content::Undefined);
  EXPECT_EQ(PlaneMemory::keptBytes(), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(reused.data()) % PlaneMemory::HugePage, 0u);
  reused.data()[bytes - 101] = 1;
  // Small blocks are the heap's.
  { PlaneMemory small(1000, PlaneMemory::Content::Undefined); }
  EXPECT_EQ(PlaneMemory::keptBytes(), 0u);
}

TEST(Plane, UninitializedPlanesKeepTheirRowPadsZero) {
  PlaneMemory::trimKept();
  {
    // Width 1001 gives 3003 picture bytes a row and a stride of 3004; 3004 * 700 is just over 2
    // MiB, so the block freed here is pooled with every byte set to 0xcd.
    Plane24 dirty(1001, 700);  // odd width: one pad byte a row, over 2 MiB
    dirty.fill(0xcd);
  }
  const Plane24 p = Plane24::uninitialized(1001, 700);
  ASSERT_EQ(p.rowPad(), 1);
  // Byte 3003 of each row is the pad, which must read zero even though the block was reused dirty.
  for (int r = 0; r < p.height(); ++r) ASSERT_EQ(p.row(r)[3 * 1001], 0) << r;
  // uninitialized checks sizes as the constructor does.
  EXPECT_THROW(Plane24::uninitialized(0, 3), std::invalid_argument);
}

TEST(Plane, CloneIsIndependentAndCopyNeedsSameSize) {
  Plane8 a(5, 3);
  a.fill(7);
  Plane8 b = a.clone();
  b.row(0)[0] = 1;
  EXPECT_EQ(a.row(0)[0], 7);
  Plane8 c(5, 3);
  // copyFrom copies only between planes of equal width and height; on a mismatch it returns false
  // and leaves the target as it was.
  EXPECT_TRUE(c.copyFrom(a));
  EXPECT_EQ(c.row(2)[4], 7);
  Plane8 d(4, 3);
  EXPECT_FALSE(d.copyFrom(a));
  EXPECT_EQ(d.row(0)[0], 0);
}

TEST(Plane, RejectsBadSizes) {
  EXPECT_THROW(Plane24(0, 5), std::invalid_argument);
  EXPECT_THROW(Plane24(5, -1), std::invalid_argument);
  // 100000 * 100000 pixels is refused as too large, just as zero or negative sizes are.
  EXPECT_THROW(Plane24(100000, 100000), std::invalid_argument);
  EXPECT_TRUE(Plane8().empty());
}

TEST(GrayPalette, EntryIsGreyLevel) {
  // Entry i holds i in each of its three low bytes.
  EXPECT_EQ(GrayPalette[0], 0u);
  EXPECT_EQ(GrayPalette[1], 0x010101u);
  EXPECT_EQ(GrayPalette[255], 0xffffffu);
}

}  // namespace
}  // namespace q24
