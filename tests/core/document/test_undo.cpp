/*
 * Tests for UndoRing, a bounded ring of picture snapshots, driven by UndoSettings (MaxBuff slots,
 * the MaxStrokes stroke rule, and BufferType for the snapshot kind) and a SnapshotCompressor
 * passed into every push. The tests fill each pushed plane with a one-byte tag, so the order of
 * restores can be read back from the pictures. undoAll restores the newest snapshot repeatedly
 * until newestUsable turns false. BufferType 0 stores planes, while types 1 and 2 are compared
 * against PNG round trips and pushReplacing's plane handover. The settings clamp and the PNG
 * stream's refusal of broken input are tested alongside.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/plane.h"
#include "document/undo.h"
#include "files/png_stream.h"

namespace q24 {
namespace {

// A picture whose every byte is `tag`, so a restored plane tells which
// snapshot it came from.
Plane24 tagged(int w, int h, uint8_t tag) {
  Plane24 p(w, h);
  p.fill(tag);
  return p;
}

// Every byte of a tagged plane is the tag, so the red byte of the last pixel of stored row maxY is
// enough.
uint8_t tagOf(const Plane24& p) { return p.row(p.maxY())[3 * p.maxX() + 2]; }

// A fresh ring, default settings and a fresh compressor for each test; the defaults give five
// slots.
struct RingFixture {
  UndoSettings settings;
  SnapshotCompressor compressor;
  UndoRing ring;

  // Undo steps until nothing is left; the tags restored in order.
  std::vector<int> undoAll(int w, int h) {
    std::vector<int> tags;
    Plane24 backup(w, h);
    // backup must match each snapshot's size; a mismatch makes restoreNewest fail and the EXPECT
    // reports it.
    while (ring.newestUsable()) {
      EXPECT_TRUE(ring.restoreNewest(backup, settings));
      tags.push_back(tagOf(backup));
    }
    return tags;
  }
};

TEST(UndoRing, SixPushesFiveStepsOnAFiveRing) {
  // Six pushes into five slots drop tag 1 for every snapshot kind; once five restores have run, a
  // further restore returns false and leaves backup holding 99.
  for (int type : {0, 1, 2}) {
    RingFixture f;
    f.settings.BufferType = type;
    for (uint8_t t = 1; t <= 6; ++t) f.ring.push(tagged(7, 5, t), f.settings, f.compressor);
    EXPECT_EQ(f.ring.count(), 5);
    EXPECT_EQ(f.undoAll(7, 5), (std::vector<int>{6, 5, 4, 3, 2})) << "type " << type;
    EXPECT_EQ(f.ring.count(), 0);
    Plane24 backup = tagged(7, 5, 99);
    EXPECT_FALSE(f.ring.restoreNewest(backup, f.settings));  // a sixth step does nothing
    EXPECT_EQ(tagOf(backup), 99);
  }
}

TEST(UndoRing, WrapsAtEveryRingSize) {
  struct Case {
    int maxBuff, pushes;
    std::vector<int> restored;
  };
  // MaxBuff 1 keeps only the last push; 12 pushes into 10 slots keep tags 12 down to 3.
  const Case cases[] = {
      {1, 1, {1}},
      {1, 4, {4}},
      {10, 3, {3, 2, 1}},
      {10, 12, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3}},
  };
  for (const Case& c : cases) {
    RingFixture f;
    f.settings.MaxBuff = c.maxBuff;
    for (int t = 1; t <= c.pushes; ++t) f.ring.push(tagged(3, 3, static_cast<uint8_t>(t)), f.settings, f.compressor);
    EXPECT_EQ(f.undoAll(3, 3), c.restored) << c.maxBuff << " " << c.pushes;
  }
}

TEST(UndoRing, UndoAfterPushesAgainContinuesTheRing) {
  RingFixture f;
  for (uint8_t t = 1; t <= 3; ++t) f.ring.push(tagged(4, 4, t), f.settings, f.compressor);
  Plane24 backup(4, 4);
  ASSERT_TRUE(f.ring.restoreNewest(backup, f.settings));
  EXPECT_EQ(tagOf(backup), 3);
  // The new push takes the place of the undone tag 3, so 3 is gone: undo then yields 7, 2, 1.
  f.ring.push(tagged(4, 4, 7), f.settings, f.compressor);
  EXPECT_EQ(f.undoAll(4, 4), (std::vector<int>{7, 2, 1}));
}

TEST(UndoRing, EachPositionIsRestoredByTheKindItWasStoredWith) {
  RingFixture f;
  f.settings.BufferType = 1;
  f.ring.push(tagged(5, 4, 1), f.settings, f.compressor);
  f.settings.BufferType = 0;
  f.ring.push(tagged(5, 4, 2), f.settings, f.compressor);
  // Each position remembers the kind it was pushed with: position 0 (pushed with type 1) is PNG,
  // position 1 (type 0) is not, and restoring follows that kind.
  EXPECT_FALSE(f.ring.storedAsPng(1));
  EXPECT_TRUE(f.ring.storedAsPng(0));
  EXPECT_EQ(f.undoAll(5, 4), (std::vector<int>{2, 1}));
}

TEST(UndoRing, SnapshotsKeepTheirSize) {
  RingFixture f;
  f.settings.BufferType = 2;
  f.ring.push(tagged(6, 3, 1), f.settings, f.compressor);
  f.ring.push(tagged(2, 9, 2), f.settings, f.compressor);
  ASSERT_TRUE(f.ring.newestUsable());
  EXPECT_EQ(f.ring.newestWidth(), 2);
  EXPECT_EQ(f.ring.newestHeight(), 9);
  Plane24 wrong(6, 3);
  // A size mismatch fails without consuming the snapshot, so the 2 x 9 one is still restorable;
  // after it, the 6 x 3 one is newest.
  EXPECT_FALSE(f.ring.restoreNewest(wrong, f.settings));
  Plane24 right(2, 9);
  ASSERT_TRUE(f.ring.restoreNewest(right, f.settings));
  EXPECT_EQ(f.ring.newestWidth(), 6);
}

TEST(UndoRing, ReplacingPushTakesBackupItselfOnlyForPlaneSnapshots) {
  for (const int type : {0, 1}) {
    RingFixture f;
    f.settings.BufferType = type;
    f.ring.push(tagged(4, 3, 1), f.settings, f.compressor);
    f.ring.push(tagged(4, 3, 2), f.settings, f.compressor);
    Plane24 backup = tagged(4, 3, 3);
    const uint8_t* bits = backup.bits();
    // For type 0 the ring keeps backup's own memory and hands backup a fresh plane of the same
    // size; for type 1 it encodes the picture and returns nullptr. Either way the stored snapshot
    // holds tag 3 after backup is overwritten with 9.
    const Plane24* before = f.ring.pushReplacing(backup, f.settings, f.compressor);
    ASSERT_EQ(backup.width(), 4);
    ASSERT_EQ(backup.height(), 3);
    if (type == 0) {
      // The snapshot is the old plane; Backup got another of its size.
      ASSERT_NE(before, nullptr);
      EXPECT_EQ(before->bits(), bits);
      EXPECT_NE(backup.bits(), bits);
    } else {
      EXPECT_EQ(before, nullptr);
      EXPECT_EQ(tagOf(backup), 3);
    }
    backup.fill(9);  // what the command then writes
    EXPECT_EQ(f.undoAll(4, 3), (std::vector<int>{3, 2, 1})) << type;
  }
}

TEST(UndoRing, PngRoundTripIsExact) {
  Plane24 p(37, 11);
  // Bytes vary by row and column so the PNG filters meet real data; each row is compared over its
  // 37 * 3 picture bytes, leaving out its pad byte.
  for (int r = 0; r < p.height(); ++r)
    for (int x = 0; x < p.width() * 3; ++x) p.row(r)[x] = static_cast<uint8_t>(r * 31 + x * 7);
  for (int type : {1, 2}) {
    RingFixture f;
    f.settings.BufferType = type;
    f.ring.push(p, f.settings, f.compressor);
    Plane24 back(37, 11);
    ASSERT_TRUE(f.ring.restoreNewest(back, f.settings));
    for (int r = 0; r < p.height(); ++r)
      ASSERT_EQ(0, std::memcmp(back.row(r), p.row(r), 37 * 3)) << "row " << r;
  }
}

TEST(UndoRing, StrokeRuleTakesTheFirstAndEveryEleventhStroke) {
  RingFixture f;
  // After the reset, countStroke answers true on stroke 1 and then on every tenth stroke after it
  // (11, 21).
  f.ring.resetStrokeCounter(f.settings);
  std::vector<int> pushedAt;
  for (int stroke = 1; stroke <= 21; ++stroke)
    if (f.ring.countStroke(f.settings)) pushedAt.push_back(stroke);
  EXPECT_EQ(pushedAt, (std::vector<int>{1, 11, 21}));
}

TEST(UndoRing, ClearEmptiesAndCancelsCompression) {
  RingFixture f;
  f.settings.BufferType = 1;
  // After clear, top is -1 and the stroke counter is back at MaxStrokes.
  for (uint8_t t = 1; t <= 3; ++t) f.ring.push(tagged(300, 200, t), f.settings, f.compressor);
  f.ring.clear(f.settings, f.compressor);
  EXPECT_EQ(f.ring.count(), 0);
  EXPECT_EQ(f.ring.top(), -1);
  EXPECT_EQ(f.ring.strokeCounter(), f.settings.MaxStrokes);
  EXPECT_FALSE(f.ring.newestUsable());
}

TEST(UndoRing, PositionsAtOrAboveALowerLimitAreDetected) {
  RingFixture f;
  f.settings.MaxBuff = 8;
  for (uint8_t t = 1; t <= 6; ++t) f.ring.push(tagged(2, 2, t), f.settings, f.compressor);
  // Six pushes into eight slots use positions 0 to 5, so positions from 3 are in use and from 6
  // none are.
  EXPECT_TRUE(f.ring.usesPositionsFrom(3));
  EXPECT_FALSE(f.ring.usesPositionsFrom(6));
}

TEST(UndoSettings, ClampsValuesFromOutside) {
  struct Case {
    UndoSettings in, out;
  };
  // Fields are given in the order MaxBuff, MaxStrokes, BufferType; clamp bounds them to 1..10,
  // 1..999 and 0..2 and leaves in-range values alone.
  const Case cases[] = {
      {{0, 0, -1}, {1, 1, 0}},
      {{11, 1000, 3}, {10, 999, 2}},
      {{5, 10, 1}, {5, 10, 1}},
  };
  for (Case c : cases) {
    c.in.clamp();
    EXPECT_EQ(c.in.MaxBuff, c.out.MaxBuff);
    EXPECT_EQ(c.in.MaxStrokes, c.out.MaxStrokes);
    EXPECT_EQ(c.in.BufferType, c.out.BufferType);
  }
}

TEST(PngStream, RejectsBrokenStreams) {
  Plane24 p(4, 4);
  std::vector<uint8_t> data;
  ASSERT_TRUE(encodePng(p, 1, PngFilter::Default, data));
  // Half of a valid stream, three stray bytes, and a valid stream decoded into a plane of another
  // width all return false.
  std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<long>(data.size() / 2));
  EXPECT_FALSE(decodePng(cut, p));
  EXPECT_FALSE(decodePng({1, 2, 3}, p));
  Plane24 other(5, 4);
  EXPECT_FALSE(decodePng(data, other));
}

}  // namespace
}  // namespace q24
