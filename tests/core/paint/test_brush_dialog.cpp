/*
 * Tests the brush dialog's form and the two settings blocks it reads and writes: the fixed byte
 * layout of those blocks, the conversion between stored fixed-point fractions and shown
 * percentages, and BrushForm's behaviour. A form is built with BrushForm::load, changed through
 * its setters or by assigning fields, and written back with apply. Setters such as setSize,
 * setCapacity and the scratch setters recompute the TrackLimit of the tracks they bound and clamp
 * the held values. The control table ties each named control to a getter and setter on the same
 * form, and its test checks that each touches only its own value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/fixed.h"
#include "paint/brush_dialog.h"

namespace q24 {
namespace {

// Brush files hold the two blocks byte for byte: every field at its place.
#define Q24_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #field)
// The layout is pinned by offsets, so inserting, removing or resizing a field fails these asserts
// at compile time instead of silently shifting every later field in stored brush files.
Q24_AT(BrushSettings, Capacity, 0);
Q24_AT(BrushSettings, Size, 4);
Q24_AT(BrushSettings, Style, 8);
Q24_AT(BrushSettings, CircularFootprint, 12);
// FallFactor takes eight bytes, 16 to 24, and apply stores it as FallFact / 100 in a double.
Q24_AT(BrushSettings, FallFactor, 16);
Q24_AT(BrushSettings, FallFact, 24);
Q24_AT(BrushSettings, Random, 28);
Q24_AT(BrushSettings, Invert, 32);
Q24_AT(BrushSettings, InvertBias, 36);
Q24_AT(BrushSettings, Solid, 40);
Q24_AT(BrushSettings, Thickness, 44);
Q24_AT(BrushSettings, PointNumber, 48);
Q24_AT(BrushSettings, VaryIntensity, 52);
Q24_AT(BrushSettings, Spacing, 56);
Q24_AT(BrushSettings, Jitter, 60);
Q24_AT(BrushSettings, Loop, 64);
Q24_AT(BrushSettings, SFade, 68);
Q24_AT(BrushSettings, SFadeType, 72);
Q24_AT(BrushSettings, CFade, 76);
Q24_AT(BrushSettings, CFadeType, 80);
Q24_AT(BrushSettings, Connect, 84);
Q24_AT(BrushSettings, Sizevary, 88);
Q24_AT(BrushSettings, CapVary, 92);
Q24_AT(BrushSettings, Colorvary, 96);
Q24_AT(BrushSettings, Step, 100);
Q24_AT(BrushSettings, DensityStep, 104);
Q24_AT(BrushSettings, Bkernel, 108);
Q24_AT(BrushSettings, ROItol, 112);
Q24_AT(BrushSettings, Blur, 116);
// Blur and Median are single bytes, followed by padding up to Mkernel at 120.
Q24_AT(BrushSettings, Median, 117);
Q24_AT(BrushSettings, Mkernel, 120);
Q24_AT(BrushSettings, Close, 124);
Q24_AT(BrushSettings, CloseIterate, 128);
// FilterOn and Bump are single bytes as well, padded up to Scratch at 136.
Q24_AT(BrushSettings, FilterOn, 132);
Q24_AT(BrushSettings, Bump, 133);
Q24_AT(BrushSettings, Scratch, 136);
Q24_AT(BrushSettings, ScrNumber, 140);
Q24_AT(BrushSettings, ScrThick, 144);
// reserved runs from 148 to the end, 416 bytes, and apply must leave it as it was.
Q24_AT(BrushSettings, reserved, 148);
static_assert(sizeof(BrushSettings) == 564);
Q24_AT(BrushTypeSettings, Br1_FallFact, 0);
Q24_AT(BrushTypeSettings, Br1_ArithType, 4);
Q24_AT(BrushTypeSettings, Br1_Multiply, 8);
Q24_AT(BrushTypeSettings, Br3_Thickness, 12);
Q24_AT(BrushTypeSettings, Br3_PointNumber, 16);
Q24_AT(BrushTypeSettings, Br3_VaryIntensity, 20);
Q24_AT(BrushTypeSettings, Br3_AutoPoints, 24);
Q24_AT(BrushTypeSettings, Br3_Density, 28);
Q24_AT(BrushTypeSettings, Br4_Thickness, 32);
Q24_AT(BrushTypeSettings, Br4_PointNumber, 36);
Q24_AT(BrushTypeSettings, Br4_VaryIntensity, 40);
Q24_AT(BrushTypeSettings, Br4_AutoPoints, 44);
Q24_AT(BrushTypeSettings, Br5_Thickness, 48);
Q24_AT(BrushTypeSettings, Br5_PointNumber, 52);
Q24_AT(BrushTypeSettings, Br5_VaryIntensity, 56);
Q24_AT(BrushTypeSettings, Br5_AutoPoints, 60);
Q24_AT(BrushTypeSettings, Br6_Thickness, 64);
// The Br6 block has no point count; its slot is reserved68, which apply must not write.
Q24_AT(BrushTypeSettings, reserved68, 68);
Q24_AT(BrushTypeSettings, Br6_VaryIntensity, 72);
Q24_AT(BrushTypeSettings, Br6_FallFact, 76);
Q24_AT(BrushTypeSettings, Br6_Spacing, 80);
Q24_AT(BrushTypeSettings, Br6_VaryType, 84);
Q24_AT(BrushTypeSettings, Br7_Thickness, 88);
Q24_AT(BrushTypeSettings, Br7_PointNumber, 92);
Q24_AT(BrushTypeSettings, Br7_VaryIntensity, 96);
// Br7_AutoPoints is one byte, so reserved starts at 101 and runs 419 bytes up to 520.
Q24_AT(BrushTypeSettings, Br7_AutoPoints, 100);
Q24_AT(BrushTypeSettings, reserved, 101);
static_assert(sizeof(BrushTypeSettings) == 520);
#undef Q24_AT


// Loading value-initialised blocks must give the same form as BrushForm's own member initialisers,
// which the first test checks.
BrushForm defaultForm() { return BrushForm::load(BrushSettings{}, BrushTypeSettings{}, BumpSettings{}); }

// Every track that the pen size limits, at the top of its fixed range.
BrushForm formAtMaxima(bool autoPoints) {
  BrushForm f = defaultForm();
  // The size is raised first so that the automatic point counts set by setAutoPoints come from
  // size 100, that is 50.
  f.setSize(100);
  for (int s : {3, 4, 5, 7}) {
    f.setAutoPoints(s, autoPoints);
    // Assigning fields directly goes past the limits, so every dependent track starts at its
    // maximum for size 100 and the later setSize has to clamp it.
    f.dotPage(s)->thickness = 50;
    if (!autoPoints) f.dotPage(s)->points = 100;
  }
  f.br6Thickness = f.br6Spacing = 50;
  f.sFade = 100;
  return f;
}

TEST(BrushDialog, FormInitialisersAreTheLoadedDefaults) {
  EXPECT_EQ(defaultForm(), BrushForm{});
}

TEST(BrushDialog, PercentagesShowAsCeilingOfTheStoredFraction) {
  struct Case {
    int32_t value;
    int percent;
  };
  // fixedToPercent rounds up: 41943 is just under one percent of FixedOne and shows 1, while 41944
  // is just over and shows 2.
  const Case cases[] = {{0, 0},
                        {1, 1},
                        {FixedOne / 2, 50},
                        {FixedOne / 2 + 1000, 51},
                        {FixedOne - 1, 100},
                        {FixedOne, 100},
                        {41943, 1},
                        {41944, 2}};
  for (const Case& c : cases) EXPECT_EQ(fixedToPercent(c.value), c.percent) << c.value;
  // What the dialog stores for p shows p again, also where the stored value
  // was rounded up (13 % is 545259.52, stored as 545260).
  for (int p = 0; p <= 100; ++p) EXPECT_EQ(fixedToPercent(percentToFixed(p)), p) << p;
  EXPECT_EQ(percentToFixed(13), 545260);

  EXPECT_EQ(fractionToPercent(0.25f), 25);
  EXPECT_EQ(fractionToPercent(0.251f), 26);
  EXPECT_EQ(fractionToPercent(0.0f), 0);
  // The float p * 0.01 may be a hair off p / 100, and the ceiling must still give p back.
  for (int p = 0; p <= 100; ++p) EXPECT_EQ(fractionToPercent(static_cast<float>(p * 0.01)), p) << p;
}

TEST(BrushDialog, PenSizeLimitsTheDependentTracks) {
  struct Case {
    int size;
    bool autoPoints;
    TrackLimit sFade;
    int sFadeValue;
    TrackLimit thickness;
    int thicknessValue;
    TrackLimit points;
    int pointsValue;
  };
  // Size 10 gives sFade a maximum of 10, thickness 5 (half the size rounded up, so size 3 gives 2)
  // and points 10. At sizes 1 and 3 the thickness and point tracks are disabled and held at 1;
  // from 4 on they are enabled. sFade is disabled at size 1 but not at 3. Automatic points disable
  // the points track and hold half the size rounded up.
  const Case cases[] = {
      {1, false, {1, false}, 1, {1, false}, 1, {1, false}, 1},
      {1, true, {1, false}, 1, {1, false}, 1, {1, false}, 1},
      {3, false, {3, true}, 3, {2, false}, 1, {3, false}, 1},
      {3, true, {3, true}, 3, {2, false}, 1, {3, false}, 1},
      {4, false, {4, true}, 4, {2, true}, 2, {4, true}, 4},
      {4, true, {4, true}, 4, {2, true}, 2, {4, false}, 2},
      {10, false, {10, true}, 10, {5, true}, 5, {10, true}, 10},
      {10, true, {10, true}, 10, {5, true}, 5, {10, false}, 5},
      {100, false, {100, true}, 100, {50, true}, 50, {100, true}, 100},
      {100, true, {100, true}, 100, {50, true}, 50, {100, false}, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Size " + std::to_string(c.size) + (c.autoPoints ? " auto" : ""));
    BrushForm f = formAtMaxima(c.autoPoints);
    f.setSize(c.size);
    EXPECT_EQ(f.sFadeLimit, c.sFade);
    EXPECT_EQ(f.sFade, c.sFadeValue);
    for (int s : {3, 4, 5, 7}) {
      const DotStylePage& p = *f.dotPage(s);
      EXPECT_EQ(p.thicknessLimit, c.thickness) << s;
      EXPECT_EQ(p.thickness, c.thicknessValue) << s;
      EXPECT_EQ(p.pointsLimit, c.points) << s;
      EXPECT_EQ(p.points, c.pointsValue) << s;
    }
    // The comb's thickness and spacing follow the thickness rule.
    EXPECT_EQ(f.br6ThicknessLimit, c.thickness);
    EXPECT_EQ(f.br6SpacingLimit, c.thickness);
    EXPECT_EQ(f.br6Thickness, c.thicknessValue);
    EXPECT_EQ(f.br6Spacing, c.thicknessValue);
  }
}

TEST(BrushDialog, PositionsUnderTheNewMaximumStay) {
  BrushForm f = defaultForm();
  f.setAutoPoints(4, false);
  f.br4.thickness = 2;
  f.br4.points = 3;
  f.sFade = 4;
  // Lowering the maximum to 60 clamps nothing that already lies below it.
  f.setSize(60);
  EXPECT_EQ(f.br4.thickness, 2);
  EXPECT_EQ(f.br4.points, 3);
  EXPECT_EQ(f.sFade, 4);
  // Growing from a small size enables the tracks again at the values they
  // were held at.
  f.setSize(2);
  f.setSize(20);
  EXPECT_EQ(f.br4.thicknessLimit, (TrackLimit{10, true}));
  EXPECT_EQ(f.br4.thickness, 1);
  EXPECT_EQ(f.sFadeLimit, (TrackLimit{20, true}));
  EXPECT_EQ(f.sFade, 2);
}

TEST(BrushDialog, AutomaticPointsFollowHalfTheSize) {
  BrushForm f = defaultForm();
  f.setSize(9);
  f.setAutoPoints(7, false);
  f.br7.points = 8;
  // updateLimits re-evaluates the tracks without changing a manual count that still fits.
  f.updateLimits();
  EXPECT_EQ(f.br7.points, 8);
  EXPECT_TRUE(f.br7.pointsLimit.enabled);
  f.setAutoPoints(7, true);
  // Switching to automatic replaces the manual 8 with ceil(9 / 2) = 5 and disables the track.
  EXPECT_EQ(f.br7.points, 5);
  EXPECT_FALSE(f.br7.pointsLimit.enabled);
  EXPECT_EQ(f.br3.points, 5);  // the other pages keep their own box
}

TEST(BrushDialog, CapacityFadeIsLimitedByTheCapacity) {
  struct Case {
    int capacity, cFade;
    TrackLimit limit;
    int after;
  };
  // The fade maximum is the capacity percent but never below 1, and the held fade is clamped to
  // the capacity: 60 at capacity 40 becomes 40, and any fade at capacity 0 becomes 0.
  const Case cases[] = {{0, 30, {1, true}, 0}, {40, 60, {40, true}, 40}, {80, 30, {80, true}, 30},
                        {100, 100, {100, true}, 100}};
  for (const Case& c : cases) {
    BrushForm f = defaultForm();
    f.cFade = c.cFade;
    f.setCapacity(c.capacity);
    EXPECT_EQ(f.cFadeLimit, c.limit) << c.capacity;
    EXPECT_EQ(f.cFade, c.after) << c.capacity;
  }
  // A size change evaluates it as well.
  BrushForm f = defaultForm();
  f.capacity = 0;
  f.cFade = 50;
  // Assigning capacity directly skips setCapacity, so only the size change brings the fade down.
  f.setSize(12);
  EXPECT_EQ(f.cFade, 0);
  EXPECT_EQ(f.cFadeLimit, (TrackLimit{1, true}));
}

TEST(BrushDialog, ScratchThicknessIsLimitedWhenAScratchTrackMoves) {
  BrushForm f = defaultForm();
  // setSize does not touch the scratch thickness limit; it is recomputed as half the size only
  // when scrThick or scrNumber is set, so size 2 takes effect at setScrNumber (maximum 1,
  // disabled) and size 40 at setScrThick (30 clamped to 20).
  f.setScrThick(5);
  f.setSize(2);
  // The size alone leaves it.
  EXPECT_EQ(f.scrThick, 5);
  EXPECT_EQ(f.scrThickLimit, (TrackLimit{5, true}));
  f.setScrNumber(20);
  EXPECT_EQ(f.scrThick, 1);
  EXPECT_EQ(f.scrThickLimit, (TrackLimit{1, false}));
  f.setSize(40);
  f.setScrThick(30);
  EXPECT_EQ(f.scrThick, 20);
  EXPECT_EQ(f.scrThickLimit, (TrackLimit{20, true}));
}

TEST(BrushDialog, RepeatAndJitterApplyTheirTracks) {
  BrushSettings b;
  BrushTypeSettings t;
  BumpSettings u;
  BrushForm f = defaultForm();
  // The edit boxes accept more than the tracks: 15 shows on the loop track as 11 and 50 on the
  // jitter track as 20, and apply stores the track values.
  f.setLoopEdit(15);
  EXPECT_EQ(f.loopTrack, 11);
  EXPECT_EQ(f.loopEdit, 15);
  f.setJitterEdit(50);
  EXPECT_EQ(f.jitterTrack, 20);
  f.apply(b, t, u);
  EXPECT_EQ(b.Loop, 11);
  EXPECT_EQ(b.Jitter, 20);

  f.setLoopEdit(6);
  f.setJitterEdit(0);
  f.apply(b, t, u);
  EXPECT_EQ(b.Loop, 6);
  EXPECT_EQ(b.Jitter, 0);

  // Moving a track copies its value into the edit box.
  f.setLoopTrack(4);
  f.setJitterTrack(17);
  EXPECT_EQ(f.loopEdit, 4);
  EXPECT_EQ(f.jitterEdit, 17);
}

TEST(BrushDialog, ArrowPadMovesTheBumpOffset) {
  struct Case {
    int tag, x, y;
  };
  // From (2, 3): x grows to the right, y upward; the centre resets.
  const Case cases[] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 1, 3}, {4, 0, 0},
                        {5, 3, 3}, {6, 1, 2}, {7, 2, 2}, {8, 3, 2}, {-1, 2, 3}, {9, 2, 3}};
  // Tags 0 to 8 form a three-by-three pad read row by row from the top: 0 is up-left (x - 1, y +
  // 1), 4 is the centre and resets to (0, 0), and 8 is down-right. Tags outside 0 to 8 change
  // nothing.
  for (const Case& c : cases) {
    BrushForm f = defaultForm();
    f.xOffset = 2;
    f.yOffset = 3;
    f.arrowPad(c.tag);
    EXPECT_EQ(f.xOffset, c.x) << c.tag;
    EXPECT_EQ(f.yOffset, c.y) << c.tag;
  }
  BrushForm f = defaultForm();
  for (int i = 0; i < 30; ++i) f.arrowPad(3);
  EXPECT_EQ(f.xOffset, -29);  // not bounded
  f.xOffset = INT_MAX;
  f.yOffset = INT_MIN;
  // At INT_MAX and INT_MIN a further step leaves the offsets where they are instead of wrapping.
  f.arrowPad(8);
  EXPECT_EQ(f.xOffset, INT_MAX);
  EXPECT_EQ(f.yOffset, INT_MIN);
}

// The derived fields of "OK", by style and filters.
TEST(BrushDialog, ApplyDerivesTheStyleFields) {
  struct Case {
    const char* name;
    void (*controls)(BrushForm&);
    int fallFact, vary, thickness, points, spacing, densityStep, roiTol;
    bool filterOn, solid;
  };
  // Fields not set by a style keep their earlier values: 9 below.
  const Case cases[] = {
      {"hard", [](BrushForm& f) { f.pressStyle(2); }, 0, 0, 9, 9, 9, 9, 0, false, true},
      {"hard, median alone",
       [](BrushForm& f) {
         f.pressStyle(2);
         f.median = true;
         // With a filter on, ROItol is the kernel plus a quarter of the size, so kernel 5 at the
         // default size 10 gives 5 + 2 = 7. Median alone keeps the brush solid; blur and close do
         // not, and close counts as kernel 3.
         f.mkernel = 5;
       },
       0, 0, 9, 9, 9, 9, 5 + 10 / 4, true, true},
      {"hard, blur",
       [](BrushForm& f) {
         f.pressStyle(2);
         f.blur = true;
         f.bkernel = 7;
         f.setSize(30);
       },
       0, 0, 9, 9, 9, 9, 7 + 30 / 4, true, false},
      {"hard, close",
       [](BrushForm& f) {
         f.pressStyle(2);
         f.close = true;
       },
       0, 0, 9, 9, 9, 9, 3 + 10 / 4, true, false},
      {"hard, bump",
       [](BrushForm& f) {
         f.pressStyle(2);
         // A bump, or any capacity below 100 %, also makes the brush not solid.
         f.bump = true;
       },
       0, 0, 9, 9, 9, 9, 0, false, false},
      {"hard, 99 %",
       [](BrushForm& f) {
         f.pressStyle(2);
         f.setCapacity(99);
       },
       0, 0, 9, 9, 9, 9, 0, false, false},
      {"soft", [](BrushForm& f) { f.br1FallFact = 40; }, 40, 0, 9, 9, 9, 9, 0, false, false},
      {"soft without falloff", [](BrushForm& f) { f.br1FallFact = 0; }, 0, 0, 9, 9, 9, 9, 0, false,
       true},
      {"spray",
       [](BrushForm& f) {
         f.pressStyle(3);
         f.setAutoPoints(3, false);
         f.br3 = {2, 7, 12, false, f.br3.thicknessLimit, f.br3.pointsLimit};
       },
       0, 12, 2, 7, 9, 2, 0, false, false},
      {"spray, density 100",
       [](BrushForm& f) {
         f.pressStyle(3);
         f.br3Density = 100;
       },
       0, 0, 1, 5, 9, 1, 0, false, true},
      {"spray, density 75 at 10 rounds half to even",
       [](BrushForm& f) {
         f.pressStyle(3);
         // The density step is size * (100 - density) / 100 rounded half to even: 2.5 at size 10
         // gives 2 and 3.5 at size 14 gives 4, while density 100 stores 1.
         f.br3Density = 75;
       },
       0, 0, 1, 5, 9, 2, 0, false, true},
      {"spray, density 75 at 14",
       [](BrushForm& f) {
         f.pressStyle(3);
         f.br3Density = 75;
         f.setSize(14);
       },
       0, 0, 1, 7, 9, 4, 0, false, true},
      {"chords",
       [](BrushForm& f) {
         f.pressStyle(4);
         f.br4.thickness = 3;
         f.br4.vary = 1;
       },
       0, 1, 3, 5, 9, 9, 0, false, false},
      {"bristles",
       [](BrushForm& f) {
         f.pressStyle(5);
         f.br5.thickness = 4;
       },
       0, 0, 4, 5, 9, 9, 0, false, true},
      {"scribble",
       [](BrushForm& f) {
         f.pressStyle(7);
         f.setAutoPoints(7, false);
         f.br7.points = 8;
       },
       0, 0, 1, 8, 9, 9, 0, false, true},
      {"comb, vary intensity",
       [](BrushForm& f) {
         f.pressStyle(6);
         f.br6Thickness = 2;
         f.br6Spacing = 3;
         f.br6Vary = 30;
         f.br6FallFact = 60;
       },
       0, 30, 2, 9, 3, 9, 0, false, false},
      {"comb, falloff",
       [](BrushForm& f) {
         f.pressStyle(6);
         // The comb's vary type decides which of its two values is stored: type 2 stores
         // br6FallFact as FallFact with no vary, while the default type stores br6Vary as
         // VaryIntensity with FallFact 0.
         f.br6VaryType = 2;
         f.br6Vary = 30;
         f.br6FallFact = 60;
       },
       60, 0, 1, 9, 1, 9, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrushSettings b;
    // The 9 and 77 sentinels show which fields each style writes. Every case expects FallFact and
    // VaryIntensity to be rewritten, while thickness, points, spacing and density step keep 9
    // unless the style sets them.
    b.Thickness = b.PointNumber = b.Spacing = b.DensityStep = 9;
    b.VaryIntensity = 77;
    b.FallFact = 77;
    // The reserved bytes must come through apply untouched.
    b.reserved[5] = 42;
    BrushTypeSettings t;
    t.reserved68 = 11;
    t.reserved[3] = 43;
    BumpSettings u;
    BrushForm f = defaultForm();
    c.controls(f);
    f.apply(b, t, u);
    EXPECT_EQ(b.FallFact, c.fallFact);
    EXPECT_DOUBLE_EQ(b.FallFactor, c.fallFact * 0.01);
    EXPECT_EQ(b.VaryIntensity, c.vary);
    EXPECT_EQ(b.Thickness, c.thickness);
    EXPECT_EQ(b.PointNumber, c.points);
    EXPECT_EQ(b.Spacing, c.spacing);
    EXPECT_EQ(b.DensityStep, c.densityStep);
    EXPECT_EQ(b.ROItol, c.roiTol);
    EXPECT_EQ(b.FilterOn, c.filterOn);
    EXPECT_EQ(b.Solid, c.solid);
    EXPECT_EQ(b.Style, f.style);
    EXPECT_EQ(b.reserved[5], 42);
    EXPECT_EQ(t.reserved68, 11);
    EXPECT_EQ(t.reserved[3], 43);
  }
}

TEST(BrushDialog, ApplyStoresEveryControl) {
  BrushForm f = defaultForm();
  f.setSize(24);
  f.setCapacity(13);
  f.circle = false;
  f.sFade = 7;
  f.sFadeType = 3;
  f.cFade = 9;
  f.cFadeType = 4;
  f.sizeVary = 25;
  f.capVary = 7;
  f.colorVary = 100;
  f.step = 12;
  f.connect = false;
  // Chalk stores Random as 2, and loading Random 1 also shows chalk.
  f.chalk = true;
  f.invert = true;
  f.invertBias = 200;
  // The bump scale control counts quarters, so 5 is stored as 1.25.
  f.scale = 5;
  f.level = 17;
  f.rough = 18;
  f.xOffset = -4;
  f.yOffset = 6;
  f.scratch = 5;
  f.setScrThick(4);
  // Setting the count after the thickness must keep the thickness at 4, which fits within half of
  // size 24.
  f.setScrNumber(0);
  f.br1ArithType = 2;
  f.br1Multiply = 33;
  f.br3Density = 10;
  f.setAutoPoints(5, false);
  f.br5.points = 20;
  BrushSettings b;
  BrushTypeSettings t;
  BumpSettings u;
  f.apply(b, t, u);
  EXPECT_EQ(b.Size, 24);
  EXPECT_EQ(b.Capacity, 545260);
  EXPECT_EQ(b.CircularFootprint, 0);
  EXPECT_EQ(b.SFade, 7);
  EXPECT_EQ(b.SFadeType, 3);
  EXPECT_EQ(b.CFade, percentToFixed(9));
  EXPECT_EQ(b.CFadeType, 4);
  EXPECT_FLOAT_EQ(b.Sizevary, 0.25f);
  EXPECT_FLOAT_EQ(b.CapVary, 0.07f);
  EXPECT_EQ(b.Colorvary, 100);
  EXPECT_EQ(b.Step, 12);
  EXPECT_EQ(b.Connect, 0);
  EXPECT_EQ(b.Random, 2);
  EXPECT_EQ(b.Invert, 1);
  EXPECT_EQ(b.InvertBias, 200);
  EXPECT_FLOAT_EQ(u.Scale, 1.25f);
  EXPECT_EQ(u.Level, 17);
  EXPECT_EQ(u.Rough, 18);
  EXPECT_EQ(u.X_offset, -4);
  EXPECT_EQ(u.Y_offset, 6);
  EXPECT_EQ(b.Scratch, 5);
  EXPECT_EQ(b.ScrThick, 4);
  EXPECT_EQ(b.ScrNumber, 0);
  EXPECT_EQ(t.Br1_ArithType, 2);
  EXPECT_EQ(t.Br1_Multiply, 33);
  EXPECT_EQ(t.Br3_Density, 10);
  EXPECT_EQ(t.Br3_AutoPoints, 1);
  EXPECT_EQ(t.Br3_PointNumber, 12);  // automatic: ceil(24 / 2)
  EXPECT_EQ(t.Br5_AutoPoints, 0);
  EXPECT_EQ(t.Br5_PointNumber, 20);
  // Applying what the controls show again changes nothing.
  EXPECT_EQ(BrushForm::load(b, t, u), f);
}

TEST(BrushDialog, LoadBringsValuesIntoTheControlRanges) {
  BrushSettings b;
  b.Style = 9;
  b.Size = 0;
  b.Capacity = 2 * FixedOne;
  b.Loop = 15;
  b.Jitter = 40;
  b.Sizevary = 3.0f;
  b.Mkernel = 1;
  b.Random = 1;
  BrushTypeSettings t;
  t.Br6_VaryType = 0;
  t.Br1_ArithType = -3;
  BumpSettings u;
  u.Scale = 100.0f;
  u.X_offset = 500;
  // Out-of-range stored values are brought into the controls' ranges on load: style 9 to 7, size 0
  // to 1, capacity 200 % to 100, median kernel 1 to 3, vary type 0 to 1, arithmetic type -3 to 0
  // and scale 100 to 32. The offset has no range and stays at 500.
  const BrushForm f = BrushForm::load(b, t, u);
  EXPECT_EQ(f.style, 7);
  EXPECT_EQ(f.page, 7);
  EXPECT_EQ(f.size, 1);
  EXPECT_EQ(f.capacity, 100);
  // Loop and jitter keep the stored value in the edit box and clamp only the track.
  EXPECT_EQ(f.loopTrack, 11);
  EXPECT_EQ(f.loopEdit, 15);
  EXPECT_EQ(f.jitterTrack, 20);
  EXPECT_EQ(f.jitterEdit, 40);
  EXPECT_EQ(f.sizeVary, 100);
  EXPECT_EQ(f.mkernel, 3);
  EXPECT_TRUE(f.chalk);
  EXPECT_EQ(f.br6VaryType, 1);
  EXPECT_EQ(f.br1ArithType, 0);
  EXPECT_EQ(f.scale, 32);
  EXPECT_EQ(f.xOffset, 500);
  // Size 1 holds the limited tracks at 1.
  EXPECT_EQ(f.br3.thickness, 1);
  EXPECT_FALSE(f.sFadeLimit.enabled);

  // Style 0 is kept as the style but opens page 1.
  b.Style = 0;
  EXPECT_EQ(BrushForm::load(b, t, u).style, 0);
  EXPECT_EQ(BrushForm::load(b, t, u).page, 1);
}

// Each named control sets and shows its own value and no other, except the
// two halves of the jitter and repeat pairs.
TEST(BrushDialog, ControlTableBindsEachControlToItsValue) {
  const BrushForm base = formAtMaxima(false);
  std::vector<std::string> names;
  for (const BrushControl& c : brushControls()) {
    SCOPED_TRACE(c.name);
    names.emplace_back(c.name);
    EXPECT_EQ(findBrushControl(c.name), &c);
    // The test value always differs from the current one. Free-unit controls get 7 more. Bounded
    // ones go to their effective maximum, the smaller of the table maximum and the form's
    // TrackLimit, or to their minimum when they are already there, which is common because the
    // base form sits at its maxima.
    const int current = c.get(base);
    const int max = c.limit ? std::min(c.max, c.limit(base).max) : c.max;
    const int value = c.unit == BrushControl::Unit::Free ? current + 7
                      : current == max                    ? c.min
                                                          : max;
    BrushForm f = base;
    c.set(f, value);
    EXPECT_EQ(c.get(f), value);
    for (const BrushControl& other : brushControls()) {
      const std::string pair = std::string(c.name) + "/" + other.name;
      if (&other == &c || pair == "Jitter/JitterEdit" || pair == "JitterEdit/Jitter" ||
          pair == "Loop/LoopEdit" || pair == "LoopEdit/Loop")
        continue;
      // The size, the capacity and the automatic points boxes move the
      // tracks they limit.
      const std::string name = c.name, otherName = other.name;
      // substr(0, 4) takes the style prefix, so Br3_AutoPoints may move Br3_PointNumber and
      // nothing else.
      if ((name == "Size" && other.limit) || (name == "Capacity" && otherName == "CFade") ||
          (name.ends_with("_AutoPoints") && otherName == name.substr(0, 4) + "PointNumber"))
        continue;
      EXPECT_EQ(other.get(f), other.get(base)) << other.name;
    }
  }
  // Sorting and then finding no equal neighbours proves the names unique. FallFactor is written by
  // apply but is not a control.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_EQ(findBrushControl("FallFactor"), nullptr);
}

}  // namespace
}  // namespace q24
