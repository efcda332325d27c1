/*
 * Checks the pixel-operation contract and the draw steps against results worked out by hand.
 * StepRig builds a small document and binds a step to a fresh DabBlender over WorkMaskBitmap. It
 * then walks the step the way the stroke walk does: region prepass first, then each row, then the
 * prepass end. Each test compares Image bytes with formulas such as mixOf, the dab blend at full
 * capacity. The whole-image paths (WholeImagePixelPass, BlendResultIntoImage, DrawOnWholeImage)
 * are checked for restriction, stopping, transparency, channel limits and bit noise. Every blend
 * mode's whole-image result must also equal its in-place form, on one thread and on several.
 */
#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include <array>
#include <cstdint>
#include <vector>

#include "base/fixed.h"
#include "actions/pixel_contract.h"
#include "actions/draw.h"
#include "paint/palette.h"
#include "paint/paint_test_util.h"

namespace q24 {
namespace {

using testing::at;
using testing::makeDocument;

// Picture (x, y) of a test pattern: every pixel and channel differs.
std::array<uint8_t, 3> pattern(int x, int y) {
  // The uint8_t casts wrap modulo 256; for example pattern(3, 2) is {23, 19, 195}, and
  // neighbouring pixels always differ in some channel, so a read from the wrong pixel changes the
  // result.
  return {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(x * 3 + y * 5),
          static_cast<uint8_t>(200 - x - y)};
}

// Writes through pictureRow, so y is a picture row; later tests show that picture row y sits at
// plane row MaxY() - y.
void fillPattern(ImageDocument& d) {
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x) {
      const auto p = pattern(x, y);
      std::copy(p.begin(), p.end(), d.ImageBitmap.pictureRow(y) + 3 * x);
    }
  // Backup must equal Image before any step runs, because operations such as InvertOp::inPlace
  // read the backup pixel rather than the current one.
  d.BackupBitmap.copyFrom(d.ImageBitmap);
}

// blendDab at full capacity without effects: the weighted mix.
int mixOf(int coverage, int colour, int base) {
  // The weight maps coverage 0..255 onto (coverage + 1) / 256 of FixedOne, so 255 gives exactly
  // FixedOne and the colour alone. Coverage 100 gives 101/256. Each term is shifted down
  // separately, so the sum truncates twice, matching the code under test bit for bit.
  const int64_t w = (int64_t{coverage + 1} * FixedOne) >> 8;
  return static_cast<int>(((w * colour) >> FixedShift) + (((FixedOne - w) * base) >> FixedShift));
}

// A step walked over the whole document as the stroke walk does.
struct StepRig {
  ImageDocument d;
  Random random{11};
  BrushSettings brush;
  BumpSettings bump;
  CapturedEffects effects;
  ColorRecord colour = ColorRecord::fromRgb(250, 10, 90);
  DabBlender blender;

  // The fill bytes 30, 60, 90 are in memory order; the image-step test reads the same pixel back
  // as colour 90, 60, 30.
  StepRig(int w, int h) { makeDocument(d, w, h, 30, 60, 90); }
  // Bounds are top, bottom, right, left in plane rows and columns, with bottom and right
  // exclusive; a negative bottom or right means the full height or width.
  void walk(PixelStep& step, int top = 0, int bottom = -1, int right = -1, int left = 0) {
    if (bottom < 0) bottom = d.Height;
    if (right < 0) right = d.Width;
    // The blender is rebuilt on every walk, so changes made to brush, bump or effects after
    // construction take effect; WorkMaskBitmap supplies the coverage.
    blender = DabBlender(brush, bump, effects, &d.WorkMaskBitmap, nullptr, random);
    // bind must come before regionPrepass, which needs the document and blender; regionPrepassEnd
    // must follow the last row so the prepass state is released.
    step.bind(StrokeTargets{&d, &blender, &colour, &random});
    step.regionPrepass(top, bottom, right, left);
    for (int r = top; r < bottom; ++r) step.walkRow(r, left, right);
    step.regionPrepassEnd();
  }
  // Coverage growing along the row: 255 in the middle column, 1 at the rim.
  void ringCoverage() {
    const int cx = d.Width / 2, cy = d.Height / 2;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        // Chebyshev distance from the centre, so the rings are squares. On the 9 x 9 rigs r runs
        // 0..4, giving 255, 215, 175, 135 and 95. The floor of 1 only applies from r = 7, where
        // 255 - 280 would go negative.
        const int r = std::max(std::abs(x - cx), std::abs(y - cy));
        d.WorkMaskBitmap.pictureRow(y)[x] = static_cast<uint8_t>(std::max(1, 255 - 40 * r));
      }
  }
};

// An operation that inverts the source, to watch the contract's plumbing.
class InvertOp final : public PixelOp {
 public:
  // Reads the source bytes in reverse order for setRgb, so byte 0 of the source becomes the last
  // colour argument.
  void brush(const uint8_t* s, ColorRecord& c, const PixelContext&) override {
    c.setRgb(255 - s[2], 255 - s[1], 255 - s[0]);
  }
  // Inverting the backup rather than the pixel keeps the result the same however often a pixel is
  // revisited.
  void inPlace(uint8_t* pixel, const PixelContext& px) override {
    for (int k = 0; k < 3; ++k) pixel[k] = static_cast<uint8_t>(255 - px.backup[k]);
  }
};

// Pixel (3,2) at coverage 255 becomes the pure inverse. Pixel (4,2) at coverage 100 blends the
// inverse over the original and raises Mask to 100. Pixel (4,3) already has Mask 100, equal to its
// coverage, so it is left alone. Pixels with zero coverage stay untouched.
TEST(PixelContract, DirectStepBlendsTheOperationOfTheBackupPixel) {
  StepRig rig(8, 6);
  fillPattern(rig.d);
  rig.d.WorkMaskBitmap.pictureRow(2)[3] = 255;
  rig.d.WorkMaskBitmap.pictureRow(2)[4] = 100;
  rig.d.WorkMaskBitmap.pictureRow(3)[4] = 100;
  rig.d.MaskBitmap.pictureRow(3)[4] = 100;  // already applied at this coverage
  DirectStep step(std::make_unique<InvertOp>(), RestrictionTest{});
  rig.walk(step);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(at(rig.d.ImageBitmap, 3, 2, k), 255 - pattern(3, 2)[k]);
    EXPECT_EQ(at(rig.d.ImageBitmap, 4, 2, k), mixOf(100, 255 - pattern(4, 2)[k], pattern(4, 2)[k]));
    EXPECT_EQ(at(rig.d.ImageBitmap, 4, 3, k), pattern(4, 3)[k]);
    EXPECT_EQ(at(rig.d.ImageBitmap, 0, 0, k), pattern(0, 0)[k]);
  }
  EXPECT_EQ(at(rig.d.MaskBitmap, 4, 2), 100);
}

// The prepass filter must run once over exactly the walked rectangle: x = left 3, y = top 2, width
// 9 - 3 = 6, height 7 - 2 = 5. The step must then read the scratch at its own pixel, since the
// scratch holds a copy of the backup that reproduces the picture exactly.
TEST(PixelContract, PrepassedStepReadsTheScratchAtItsOwnPixel) {
  StepRig rig(12, 10);
  fillPattern(rig.d);
  rig.d.WorkMaskBitmap.fill(255);
  int calls = 0;
  ipl::Roi seen;
  bool hadMaps = false;
  // The filter copies the Backup region, so any misplaced read shows.
  RegionPrepass prepass({true, true, true}, [&](ipl::Image& region, ipl::Image* scratch,
                                                 ipl::Image* xMap, ipl::Image* yMap) {
    ++calls;
    seen = region.area();
    hadMaps = xMap != nullptr && yMap != nullptr;
    // A failed ASSERT inside the lambda returns only from the lambda, so the later expectations
    // still run.
    ASSERT_NE(scratch, nullptr);
    // Scratch row r and column 0 hold the region at (seen.x, seen.y + r), so the scratch is
    // indexed relative to the rectangle and not the plane.
    for (int r = 0; r < seen.height; ++r)
      std::copy_n(region.row(seen.y + r) + 3 * seen.x, 3 * seen.width, scratch->row(r));
  });
  PrepassedStep step(std::move(prepass));
  // Plane rows 2..7, columns 3..9.
  rig.walk(step, 2, 7, 9, 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen.x, 3);
  EXPECT_EQ(seen.y, 2);
  EXPECT_EQ(seen.width, 6);
  EXPECT_EQ(seen.height, 5);
  EXPECT_TRUE(hadMaps);
  // regionPrepassEnd must clear the Backup region set during the prepass.
  EXPECT_FALSE(rig.d.Backup.roi.has_value());
  // Copying Backup back paints the picture unchanged; outside the
  // rectangle nothing was walked at all.
  const int maxY = rig.d.MaxY();
  for (int y = 0; y < rig.d.Height; ++y)
    for (int x = 0; x < rig.d.Width; ++x) {
      // Converts picture y to a plane row so the rectangle test uses the walk's coordinates.
      const int row = maxY - y;
      const bool inside = row >= 2 && row < 7 && x >= 3 && x < 9;
      // WorkMask is 255 everywhere, so Mask 255 inside and 0 outside shows the walk touched only
      // the rectangle.
      ASSERT_EQ(at(rig.d.MaskBitmap, x, y), inside ? 255 : 0) << x << "," << y;
      for (int k = 0; k < 3; ++k) ASSERT_EQ(at(rig.d.ImageBitmap, x, y, k), pattern(x, y)[k]);
    }
}

// With the first flag false no scratch is made and no Backup region is set. With all flags on but
// top equal to bottom (3, 3), neither scratch nor displacement exists, the filter never runs and
// end leaves no region behind.
TEST(PixelContract, PrepassDoesNothingUnlessNeededOrForAnEmptyRectangle) {
  ImageDocument d;
  makeDocument(d, 6, 6);
  int calls = 0;
  auto filter = [&](ipl::Image&, ipl::Image*, ipl::Image*, ipl::Image*) { ++calls; };
  RegionPrepass idle({false, true, false}, filter);
  idle.begin(d, 0, 6, 6, 0);
  EXPECT_FALSE(idle.hasScratch());
  EXPECT_FALSE(d.Backup.roi.has_value());
  RegionPrepass empty({true, true, true}, filter);
  empty.begin(d, 3, 3, 6, 0);
  EXPECT_FALSE(empty.hasScratch());
  EXPECT_FALSE(empty.hasDisplacement());
  empty.end(d);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(d.Backup.roi.has_value());
}

// The callback gets the current plane row and the row count; returning true stops the pass, and
// the pass then returns false. Counting only the calls with row below rows gives 4, the document
// height.
TEST(PixelContract, WholeImagePassFollowsRestrictionAndStops) {
  ImageDocument d;
  makeDocument(d, 5, 4);
  fillPattern(d);
  InvertOp op;
  RestrictionTest none;
  int rowsSeen = 0;
  EXPECT_TRUE(WholeImagePixelPass(d, op, none, [&](int row, int rows) {
    if (row < rows) ++rowsSeen;
    return false;
  }));
  EXPECT_EQ(rowsSeen, 4);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(at(d.ImageBitmap, 2, 1, k), 255 - pattern(2, 1)[k]);

  // Stopped before the third row: two rows (memory order) done.
  makeDocument(d, 5, 4);
  fillPattern(d);
  // Stops when row 2 of 4 is reported, so plane rows 0 and 1 are inverted and the rest keep the
  // pattern; with MaxY 3, plane row 0 is picture y 3.
  EXPECT_FALSE(WholeImagePixelPass(d, op, none, [](int row, int rows) { return row == 2 && rows == 4; }));
  EXPECT_NE(at(d.ImageBitmap, 0, 3, 0), pattern(0, 3)[0]);  // plane row 0
  EXPECT_EQ(at(d.ImageBitmap, 0, 1, 0), pattern(0, 1)[0]);  // plane row 2
}

struct ResultBlendCase {
  const char* name;
  // Converted to fixed point as percent * 0.01 * FixedOne, truncated, so 50 gives half of
  // FixedOne.
  int transparency;  // percent
  std::array<bool, 3> enabled;
  // Per-channel upper limits applied after the blend; 255 leaves a channel uncapped.
  std::array<uint8_t, 3> high;
};

class ResultBlend : public ::testing::TestWithParam<ResultBlendCase> {};

// Here Backup holds the new result and Image the old picture. Each enabled channel becomes
// ((FixedOne - t) * new + t * old) >> FixedShift, capped by high; a disabled channel keeps the old
// byte. In the "limited" case t is 0, so channel 0 of pixel 0 takes new 250, capped to 100.
TEST_P(ResultBlend, MixesNewIntoOldPerEnabledChannel) {
  const ResultBlendCase& c = GetParam();
  ImageDocument d;
  makeDocument(d, 6, 3);
  fillPattern(d);  // old picture in Image
  for (int r = 0; r < d.Height; ++r)
    for (int i = 0; i < 3 * d.Width; ++i) d.BackupBitmap.row(r)[i] = static_cast<uint8_t>(250 - i);
  CapturedEffects e;
  e.transparency = static_cast<int32_t>(c.transparency * 0.01 * FixedOne);
  e.enabled = c.enabled;
  e.limits.high = c.high;
  Random random(3);
  RestrictionTest none;
  ASSERT_TRUE(BlendResultIntoImage(d, e.transparency, e, none, random, nullptr));
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x)
      for (int k = 0; k < 3; ++k) {
        const int old = pattern(x, y)[k];
        const int fresh = 250 - (3 * x + k);
        int want = old;
        if (c.enabled[k]) {
          const int64_t t = e.transparency;
          want = static_cast<int>(((FixedOne - t) * fresh + t * old) >> FixedShift);
          want = std::min(want, static_cast<int>(c.high[k]));
        }
        ASSERT_EQ(at(d.ImageBitmap, x, y, k), want) << c.name << " " << x << "," << y << "," << k;
      }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultBlend,
    ::testing::Values(ResultBlendCase{"none", 0, {true, true, true}, {255, 255, 255}},
                      ResultBlendCase{"half", 50, {true, true, true}, {255, 255, 255}},
                      ResultBlendCase{"red off", 30, {true, true, false}, {255, 255, 255}},
                      ResultBlendCase{"limited", 0, {true, true, true}, {100, 255, 120}}),
    [](const auto& info) {
      // Parameter names may hold only letters, digits and underscores, so "red off" becomes
      // "red_off".
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// --- Draw steps -----------------------------------------------------------------------------

DrawBinding bindingFor(int scheme, const std::array<ColorRecord, 256>* palette = nullptr) {
  DrawBinding b;
  b.scheme = scheme;
  // A fixed background that the mix schemes blend toward at low coverage.
  b.background = ColorRecord::fromRgb(0, 40, 200);
  b.palette = palette;
  return b;
}

// SolidMix replaces the picture with foreground mixed into background by coverage weight, so bases
// 0 and 255 give the same bytes. Mixed then dab-blends that mixture over the base at the same
// coverage. At the centre, coverage 255 makes the weight FixedOne, so both schemes give the
// foreground exactly.
TEST(DrawSteps, SolidMixHidesTheOldPictureAndMixedBlendsWithIt) {
  for (const int scheme : {SchemeSolidMix, SchemeMixed}) {
    for (const int base : {0, 255}) {
      StepRig rig(9, 9);
      fillColor(rig.d.BackupBitmap, base, base, base);
      rig.d.ImageBitmap.copyFrom(rig.d.BackupBitmap);
      rig.ringCoverage();
      const DrawBinding b = bindingFor(scheme);
      auto step = makeDrawStep(b, false);
      rig.walk(*step);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
          const int cov = at(rig.d.WorkMaskBitmap, x, y);
          const int64_t w1 = (int64_t{cov + 1} * FixedOne) >> 8;
          for (int k = 0; k < 3; ++k) {
            const int fg = rig.colour.pixel[k], bg = b.background.pixel[k];
            // The foreground and background terms are shifted separately, the same truncation
            // mixOf uses.
            const int m = static_cast<int>(((fg * w1) >> FixedShift) + ((bg * (FixedOne - w1)) >> FixedShift));
            const int want = scheme == SchemeSolidMix ? m : mixOf(cov, m, base);
            ASSERT_EQ(at(rig.d.ImageBitmap, x, y, k), want) << scheme << " " << x << "," << y;
          }
        }
      // Centre: the foreground; rim: mostly the background.
      EXPECT_TRUE(testing::isColour(rig.d.ImageBitmap, 4, 4, 250, 10, 90));
    }
  }
}

// With the solid-brush flag set, Mixed falls back to the plain step. At coverage 128, byte 2 mixes
// the colour's 250 over the base 90 with no background involved. A third argument of true forces
// the mixed step, and SolidMix at full coverage then paints the foreground.
TEST(DrawSteps, MixedWithASolidBrushIsThePlainStepUnlessForced) {
  StepRig rig(3, 1);
  rig.d.WorkMaskBitmap.fill(128);
  auto plain = makeDrawStep(bindingFor(SchemeMixed), true);
  rig.walk(*plain);
  EXPECT_EQ(at(rig.d.ImageBitmap, 1, 0, 2), mixOf(128, 250, 90));
  EXPECT_TRUE(drawMixedOutline(SchemeMixed, true));
  EXPECT_TRUE(drawMixedOutline(SchemeSolidMix, true));
  EXPECT_FALSE(drawMixedOutline(SchemeMixed, false));
  EXPECT_FALSE(drawMixedOutline(SchemePalette, true));

  StepRig forced(3, 1);
  forced.d.WorkMaskBitmap.fill(255);
  auto mixed = makeDrawStep(bindingFor(SchemeSolidMix), true, true);
  forced.walk(*mixed);
  EXPECT_TRUE(testing::isColour(forced.d.ImageBitmap, 1, 0, 250, 10, 90));
}

// The palette entry is chosen by coverage, so the rings take successive entries. SolidPalette
// writes the entry outright, while Palette dab-blends it over the backup at that coverage.
TEST(DrawSteps, PalettePaintsRingsByCoverage) {
  GradientPalette palette;
  palette.setDefaults();
  for (const int scheme : {SchemeSolidPalette, SchemePalette}) {
    StepRig rig(9, 9);
    rig.ringCoverage();
    auto step = makeDrawStep(bindingFor(scheme, &palette.entries), false);
    rig.walk(*step);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) {
        const int cov = at(rig.d.WorkMaskBitmap, x, y);
        const ColorRecord& entry = palette.entries[cov];
        for (int k = 0; k < 3; ++k) {
          const int base = at(rig.d.BackupBitmap, x, y, k);
          const int want = scheme == SchemeSolidPalette ? entry.pixel[k] : mixOf(cov, entry.pixel[k], base);
          ASSERT_EQ(at(rig.d.ImageBitmap, x, y, k), want) << x << "," << y;
        }
      }
    // The centre takes the top entry.
    const ColorRecord& top = palette.entries[255];
    EXPECT_TRUE(testing::isColour(rig.d.ImageBitmap, 4, 4, top.red(), top.green(), top.blue()));
  }
}

// TextureAligned tiles from plane (0, 0), so the cell is row % 3, column % 4. TextureFixed puts
// the texture's middle cell (1, 2) at the press point, picture y 2 being plane row 5 of 8. For row
// 0, (1 + 0 - 5) % 3 is -1, and the extra + 3 and % 3 turn that into 2.
TEST(DrawSteps, TextureAlignedTilesFromTheOriginAndFixedFromThePress) {
  Plane24 texture(4, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      uint8_t* p = texture.at(c, r);
      p[0] = static_cast<uint8_t>(10 * c);
      p[1] = static_cast<uint8_t>(10 * r);
      p[2] = 7;
    }
  for (const int scheme : {SchemeTextureAligned, SchemeTextureFixed}) {
    StepRig rig(10, 8);
    rig.d.WorkMaskBitmap.fill(255);
    DrawBinding b = bindingFor(scheme);
    b.texture = &texture;
    b.pressX = 5;
    b.pressY = 2;  // plane row 5
    auto step = makeDrawStep(b, false);
    rig.walk(*step);
    for (int row = 0; row < 8; ++row)
      for (int c = 0; c < 10; ++c) {
        int tr = row % 3, tc = c % 4;
        if (scheme == SchemeTextureFixed) {
          tr = ((3 / 2 + row - 5) % 3 + 3) % 3;
          tc = ((4 / 2 + c - 5) % 4 + 4) % 4;
        }
        // at() takes plane coordinates, unlike pictureRow.
        const uint8_t* got = rig.d.ImageBitmap.at(c, row);
        ASSERT_EQ(got[0], 10 * tc) << scheme << " " << row << "," << c;
        ASSERT_EQ(got[1], 10 * tr) << scheme << " " << row << "," << c;
      }
  }
  // Without a texture the texture schemes paint the colour.
  StepRig rig(2, 2);
  rig.d.WorkMaskBitmap.fill(255);
  auto step = makeDrawStep(bindingFor(SchemeTextureFixed), false);
  rig.walk(*step);
  EXPECT_TRUE(testing::isColour(rig.d.ImageBitmap, 1, 1, 250, 10, 90));
}

// Without a source the image scheme leaves the fill colour and records no coverage in Mask.
TEST(DrawSteps, ImageStepWithoutASourcePaintsNothing) {
  StepRig rig(4, 4);
  rig.d.WorkMaskBitmap.fill(255);
  auto step = makeDrawStep(bindingFor(SchemeImageFixed), false);
  rig.walk(*step);
  EXPECT_TRUE(testing::isColour(rig.d.ImageBitmap, 2, 2, 90, 60, 30));
  EXPECT_EQ(at(rig.d.MaskBitmap, 2, 2), 0);
}

TEST(DrawOnImage, TransparencyMixesTheOldPictureBackIn) {
  ImageDocument d;
  makeDocument(d, 6, 4);
  fillPattern(d);
  DrawBinding b = bindingFor(SchemeForeground);
  CapturedEffects e;
  e.transparency = static_cast<int32_t>(40 * 0.01 * FixedOne);
  const ColorRecord colour = ColorRecord::fromRgb(220, 120, 20);
  Random random(1);
  ASSERT_TRUE(DrawOnWholeImage(d, b, colour, e, random, nullptr));
  // 40% of FixedOne scaled to 0..255 is 101, so each channel keeps 101/255 of the old byte. A
  // channel with colour 220 over an old 0 becomes 220 * 154 / 255 = 132.
  const int a = static_cast<int>((int64_t{e.transparency} * 255) >> FixedShift);
  ASSERT_EQ(a, 101);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(at(d.ImageBitmap, x, y, k), (colour.pixel[k] * (255 - a) + pattern(x, y)[k] * a) / 255);
}

// Every blend mode on the whole image, bound to a row routine under neutral
// effects and per pixel otherwise, leaves what its in-place form leaves
// pixel by pixel, on one thread and split over several.
TEST(DrawOnImage, EveryModeMatchesItsInPlaceFormSplitOrNot) {
  ImageDocument d;
  // 725 * 3 = 2175 = 45 * 48 + 15, so every row ends with a 15-byte tail that the block path
  // cannot cover.
  makeDocument(d, 725, 480);  // rows of 2175 bytes: a tail after the 48-byte blocks
  Random noise(5);
  for (int r = 0; r < d.Height; ++r)
    for (int i = 0; i < 3 * d.Width; ++i) d.ImageBitmap.row(r)[i] = static_cast<uint8_t>(noise.next() >> 7);
  d.BackupBitmap.copyFrom(d.ImageBitmap);
  const ColorRecord colour = ColorRecord::fromRgb(200, 7, 96);

  CapturedEffects neutral;
  CapturedEffects limited;
  limited.limits.low = {20, 0, 40};
  limited.limits.high = {230, 255, 180};
  CapturedEffects oneOff;
  oneOff.enabled = {true, false, true};
  struct Case {
    int mode;
    bool complement;
    int bitShift;
    CapturedEffects effects;
  };
  std::vector<Case> cases;
  // Mode -1 joins the neutral cases; the random mode index is skipped.
  for (int mode = -1; mode < BlendModeCount; ++mode)
    if (mode != BlendMode::RandomModeIndex) cases.push_back({mode, false, 0, neutral});
  // Complement and positive or negative bit shifts are tried on a subset of modes. Channel limits
  // and a disabled channel are tried on another, exercising the per-pixel path.
  for (const int mode : {0, 4, 5, 8, 10, 17}) {
    cases.push_back({mode, true, 0, neutral});
    cases.push_back({mode, false, 2, neutral});
    cases.push_back({mode, false, -3, neutral});
  }
  for (const int mode : {1, 4, 6, 15, 19, 21}) {
    cases.push_back({mode, false, 0, limited});
    cases.push_back({mode, false, 0, oneOff});
  }
  Random random(1);
  for (const Case& c : cases) {
    BlendModeParams params;
    params.index = c.mode;
    params.complement = c.complement;
    params.bitShift = c.bitShift;
    params.bumpScale = 1.5;
    params.background = {10, 120, 250};
    params.divisor = {255, 128, 60};
    params.limits = c.effects.limits;
    params.random = &random;
    DrawBinding b = bindingFor(SchemeForeground);
    b.mode = BlendMode(params);

    Plane24 want = d.BackupBitmap.clone();
    for (int r = 0; r < d.Height; ++r)
      for (int x = 0; x < d.Width; ++x) b.mode.inPlace(want.row(r) + 3 * x, colour, c.effects, random);
    // Every real mode must change the noise picture, so a pass that does nothing cannot match;
    // mode -1 is exempt.
    if (c.mode >= 0) {
      ASSERT_NE(testing::bytesOf(want), testing::bytesOf(d.BackupBitmap)) << c.mode;
    }

    // One thread and OpenCV's default count; the split over row ranges must give the same bytes as
    // one thread.
    for (const int threads : {1, -1}) {
      cv::setNumThreads(threads);
      d.ImageBitmap.copyFrom(d.BackupBitmap);
      ASSERT_TRUE(DrawOnWholeImage(d, b, colour, c.effects, random, nullptr));
      EXPECT_EQ(testing::bytesOf(d.ImageBitmap), testing::bytesOf(want))
          << "mode " << c.mode << " complement " << c.complement << " shift " << c.bitShift << " threads " << threads;
      // The blend mode as an action's pixelOp over the whole image.
      d.ImageBitmap.copyFrom(d.BackupBitmap);
      BlendModeOp op(b.mode, colour, c.effects, random);
      RestrictionTest none;
      ASSERT_TRUE(WholeImagePixelPass(d, op, none, nullptr));
      EXPECT_EQ(testing::bytesOf(d.ImageBitmap), testing::bytesOf(want)) << "pixelOp, mode " << c.mode;
    }
  }
  // Restores the default thread count for the tests that follow.
  cv::setNumThreads(-1);
}

// Level 8 on 0x55 painted with 0x55: each of the 90 * 100 * 3 = 27000 channels either stays or
// flips exactly one bit, and about one in nine stays, roughly 3000 within 250.
TEST(DrawOnImage, BitNoiseLevelEightLeavesOneChannelInNine) {
  ImageDocument d;
  makeDocument(d, 90, 100, 0x55, 0x55, 0x55);
  DrawBinding b = bindingFor(SchemeForeground);
  CapturedEffects e;
  e.bitNoise = 8;
  Random random(2024);
  ASSERT_TRUE(DrawOnWholeImage(d, b, ColorRecord::fromRgb(0x55, 0x55, 0x55), e, random, nullptr));
  int unchanged = 0, oneBit = 0;
  for (int r = 0; r < d.Height; ++r)
    for (int i = 0; i < 3 * d.Width; ++i) {
      const int diff = d.ImageBitmap.row(r)[i] ^ 0x55;
      unchanged += diff == 0;
      // diff & (diff - 1) is zero only for a power of two, that is, a single flipped bit.
      oneBit += diff != 0 && (diff & (diff - 1)) == 0;
    }
  // 27000 channels: every one flipped in exactly one bit or left alone.
  EXPECT_EQ(unchanged + oneBit, 27000);
  EXPECT_NEAR(unchanged, 3000, 250);
}

}  // namespace
}  // namespace q24
