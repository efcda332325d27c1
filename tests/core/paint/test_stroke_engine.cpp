// Strokes from press to release: free hand, jitter hand, lines with fades,
// shapes, the changed box, the shadow and what the engine asks of its host.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "paint/pixel_step.h"
#include "paint/shadow.h"
#include "paint/stroke_engine.h"
#include "paint_test_util.h"

namespace q24 {
namespace {

using testing::at;
using testing::bytesOf;
using testing::isColour;

class StrokeTest : public ::testing::Test, protected testing::EngineRig {
 protected:
  StrokeTest() : EngineRig(99) {
    testing::makeDocument(d, 100, 80);
    engine.actionColour = ColorRecord::fromRgb(0, 0, 0);
    brush.Style = 2;
    brush.Step = 1;
  }
  void press(int x, int y, int mode = 22, bool jitter = false, bool fresh = true) {
    settings.dragMode = mode;
    settings.jitterHand = jitter;
    engine.StartNewStroke = fresh;
    if (fresh) d.setChangedEmpty();
    engine.setPixelStep(std::make_unique<PlainColourStep>(RestrictionTest(), BlendMode()));
    engine.BeginStroke(d, settings, x, y);
  }
  void stroke(int x1, int y1, int x2, int y2, int mode, bool fresh = true) {
    press(x1, y1, mode, false, fresh);
    if (mode == 22) engine.ContinueFreeHand(x2, y2);
    engine.EndStroke(x2, y2);
  }
  int blackInColumn(int x) {
    int n = 0;
    for (int y = 0; y < d.Height; ++y) n += at(d.ImageBitmap, x, y, 0) == 0;
    return n;
  }
  std::vector<uint8_t> white() {
    Plane24 p(d.Width, d.Height);
    fillColor(p, 255, 255, 255);
    return bytesOf(p);
  }
};

TEST_F(StrokeTest, FreeHandPressAndReleasePaintsNothing) {
  brush.Size = 10;
  press(50, 40);
  engine.EndStroke(50, 40);
  EXPECT_EQ(bytesOf(d.ImageBitmap), white());
  EXPECT_EQ(host.strokes, 1);  // the undo stroke rule at every press
  EXPECT_EQ(host.commits, 1);
  EXPECT_FALSE(engine.active());
  EXPECT_EQ(d.DragMode, 0);
}

TEST_F(StrokeTest, FreeHandMovesPaintAndRepaintOnlyTheirBox) {
  brush.Size = 10;  // discs of radius 5; rectangles grow by 5 + 2
  press(20, 40);
  EXPECT_EQ(d.DragMode, 22);
  engine.ContinueFreeHand(30, 40);
  ASSERT_EQ(host.refreshed.size(), 1u);
  const PlaneRect first = host.refreshed[0];
  EXPECT_EQ(first.top, 79 - 40 - 7);
  EXPECT_EQ(first.bottom, 79 - 40 + 7);
  EXPECT_EQ(first.left, 13);
  EXPECT_EQ(first.right, 37);
  EXPECT_TRUE(isColour(d.ImageBitmap, 25, 45, 0, 0, 0));
  EXPECT_TRUE(isColour(d.ImageBitmap, 25, 46, 255, 255, 255));
  EXPECT_TRUE(isColour(d.ImageBitmap, 36, 40, 255, 255, 255));

  engine.ContinueFreeHand(30, 60);
  ASSERT_EQ(host.refreshed.size(), 2u);
  EXPECT_EQ(host.refreshed[1].top, 79 - 60 - 7);
  EXPECT_EQ(host.refreshed[1].left, 23);
  engine.EndStroke(30, 60);
  // The changed box holds both moves.
  EXPECT_EQ(d.ChangedTop, 79 - 60 - 7);
  EXPECT_EQ(d.ChangedBottom, 79 - 40 + 7);
  EXPECT_EQ(d.ChangedLeft, 13);
  EXPECT_EQ(d.ChangedRight, 37);
  // Committed: Backup is the painted picture.
  EXPECT_EQ(bytesOf(d.BackupBitmap), bytesOf(d.ImageBitmap));
}

TEST_F(StrokeTest, JitterDabSitsOnThePreviousPosition) {
  brush.Size = 6;  // radius 3, drawn as a filled dab with Size 1: disc of radius 4
  brush.Jitter = 0;
  press(20, 20, 22, true);
  engine.ContinueFreeHand(50, 20);
  EXPECT_TRUE(isColour(d.ImageBitmap, 20, 20, 0, 0, 0));
  EXPECT_TRUE(isColour(d.ImageBitmap, 24, 20, 0, 0, 0));
  EXPECT_TRUE(isColour(d.ImageBitmap, 25, 20, 255, 255, 255));
  EXPECT_TRUE(isColour(d.ImageBitmap, 50, 20, 255, 255, 255));
  engine.EndStroke(70, 20);
  EXPECT_TRUE(isColour(d.ImageBitmap, 50, 20, 255, 255, 255));
  EXPECT_TRUE(isColour(d.ImageBitmap, 70, 20, 255, 255, 255));

  // With a jitter the repeats scatter within Jitter (moves add up) of it.
  brush.Jitter = 3;
  brush.Loop = 2;
  testing::makeDocument(d, 100, 80);
  press(50, 40, 22, true);
  engine.ContinueFreeHand(60, 40);
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x)
      if (at(d.ImageBitmap, x, y, 0) != 255) {
        EXPECT_LE(std::abs(x - 50), 3 * 3 + 4);
        EXPECT_LE(std::abs(y - 40), 3 * 3 + 4);
      }
}

// Soft jitter dabs at (20, 40) and then (30, 40): at (23, 40) the first dab
// is the stronger. Connected, the weaker second dab is skipped there; not
// connected, the dabs build up: the second darkens what the first painted.
TEST_F(StrokeTest, ConnectKeepsTheStrongerCoverageUnconnectedDabsBuildUp) {
  brush.Style = 1;
  brush.Size = 20;
  brush.FallFact = 100;
  brush.Jitter = 0;
  for (bool connect : {true, false}) {
    SCOPED_TRACE(connect);
    testing::makeDocument(d, 100, 80);
    brush.Connect = connect;
    press(20, 40, 22, true);
    engine.ContinueFreeHand(30, 40);
    engine.ContinueFreeHand(40, 40);
    engine.EndStroke(40, 40);
    const int near = at(d.ImageBitmap, 17, 40, 0);  // 3 from the first dab only
    const int far = at(d.ImageBitmap, 13, 40, 0);   // 7 from the first dab only
    ASSERT_LT(near, far);
    ASSERT_LT(far, 255);
    const int both = at(d.ImageBitmap, 23, 40, 0);
    if (connect) {
      EXPECT_EQ(both, near);
    } else {
      // The second dab's coverage there (that of `far` over white) over `near`.
      EXPECT_NEAR(both, near * far / 255.0, 1.5);
      EXPECT_LT(both, near);
    }
  }
}

// A soft outlined rectangle keeps its outermost rings on every side: the
// dab rectangle reaches them (Size 1, and the trigonometric profile whose
// outer ring is not faint).
TEST_F(StrokeTest, SoftOutlinedShapesKeepTheirOuterRingsOnEverySide) {
  brush.Style = 1;
  brush.FallFact = 100;
  for (const auto& [size, profile] : {std::pair{1, 0}, std::pair{9, 2}, std::pair{6, 1}}) {
    for (int mode : {7, 8}) {  // drag modes of the outlined rectangle and ellipse
      SCOPED_TRACE(::testing::Message() << "size " << size << " profile " << profile << " mode " << mode);
      testing::makeDocument(d, 100, 80);
      brush.Size = size;
      types.Br1_ArithType = profile;
      types.Br1_Multiply = 3;
      stroke(30, 20, 70, 60, mode);
      // Columns and rows painted, as distances outside the shape's bounds.
      int left = 0, right = 0, top = 0, bottom = 0;
      for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x) {
          if (at(d.ImageBitmap, x, y, 0) == 255) continue;
          left = std::max(left, 30 - x);
          right = std::max(right, x - 70);
          top = std::max(top, 20 - y);
          bottom = std::max(bottom, y - 60);
        }
      EXPECT_GT(left, 0);
      EXPECT_EQ(right, left);
      EXPECT_EQ(top, left);
      EXPECT_EQ(bottom, left);
    }
  }
}

TEST_F(StrokeTest, ShiftStrokeNeverExceedsEarlierCoverage) {
  brush.Style = 1;
  brush.Size = 16;
  brush.FallFact = 100;
  brush.Capacity = FixedOne / 2;
  stroke(20, 40, 80, 40, 22);
  const std::vector<uint8_t> once = bytesOf(d.ImageBitmap);
  EXPECT_NE(once, white());

  stroke(20, 40, 80, 40, 22, false);  // Shift: Mask keeps the first stroke's coverage
  EXPECT_EQ(bytesOf(d.ImageBitmap), once);

  stroke(20, 40, 80, 40, 22);  // a fresh stroke paints over it again
  EXPECT_LT(at(d.ImageBitmap, 50, 40, 0), once[3 * (100 * (79 - 40) + 50)]);
}

TEST_F(StrokeTest, FadeInLinesAreThinOnTheLeftWhicheverWayDrawn) {
  brush.Size = 11;
  brush.SFade = 1;
  brush.SFadeType = 2;
  for (bool leftToRight : {true, false}) {
    SCOPED_TRACE(leftToRight);
    testing::makeDocument(d, 100, 80);
    if (leftToRight)
      stroke(10, 40, 90, 40, 1);
    else
      stroke(90, 40, 10, 40, 1);
    EXPECT_LT(blackInColumn(15), blackInColumn(85));
    // Near the thin end the dabs are discs of radius 2, near the thick end 6.
    EXPECT_EQ(blackInColumn(12), 5);
    EXPECT_EQ(blackInColumn(85), 13);
    EXPECT_EQ(engine.brush().Size, 11);  // the brush block is put back
  }
}

TEST_F(StrokeTest, FreeHandFadesStepPerMove) {
  struct Case {
    int type;
    std::vector<int> sizes;  // after each move
  };
  const Case cases[] = {
      {1, {9, 8, 7, 7, 7}},
      {2, {8, 9, 10, 10, 10}},
      {3, {9, 8, 7, 8, 9, 10, 9, 8}},  // swings for as long as the stroke lasts
      {4, {8, 9, 10, 9, 8, 7, 8}},
  };
  brush.Size = 10;
  brush.SFade = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    brush.SFadeType = c.type;
    press(10, 10);
    EXPECT_EQ(engine.brush().Size, c.type == 2 || c.type == 4 ? 7 : 10);  // fading in starts small
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      engine.ContinueFreeHand(10 + static_cast<int>(i), 10);
      EXPECT_EQ(engine.brush().Size, c.sizes[i]) << i;
    }
    engine.EndStroke(20, 10);
    EXPECT_EQ(engine.brush().Size, 10);
  }
  // Shapes never fade.
  brush.SFadeType = 3;
  press(10, 10, 7);
  EXPECT_EQ(engine.brush().Size, 10);
  engine.EndStroke(10, 10);
}

TEST_F(StrokeTest, CirclesAreCentredOnThePressPoint) {
  struct Case {
    int mode, size, drawn;  // disc radius drawn for the drag (6, 2): r = 6
  };
  const Case cases[] = {{12, 10, 7}, {5, 4, 8}, {5, 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    testing::makeDocument(d, 100, 80);
    brush.Size = c.size;
    stroke(50, 40, 56, 42, c.mode);
    Plane8 disc(d.Width, d.Height);
    mgl::Context dc(disc);
    dc.setColorCI(255);
    dc.fillEllipseCoord(50, 79 - 40, c.drawn, c.drawn);
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x)
        ASSERT_EQ(at(d.ImageBitmap, x, y, 1), 255 - at(disc, x, y)) << x << "," << y;
  }
}

TEST_F(StrokeTest, ThinRectanglesAndEllipsesDrawNothing) {
  brush.Size = 4;
  for (int mode : {3, 4, 10, 11}) {
    SCOPED_TRACE(mode);
    stroke(20, 20, 21, 60, mode);
    stroke(20, 20, 60, 21, mode);
    EXPECT_EQ(bytesOf(d.ImageBitmap), white());
  }
  stroke(20, 20, 40, 50, 3);
  EXPECT_TRUE(isColour(d.ImageBitmap, 30, 35, 0, 0, 0));
  EXPECT_TRUE(isColour(d.ImageBitmap, 18, 18, 0, 0, 0));  // grown by Size div 2
  EXPECT_TRUE(isColour(d.ImageBitmap, 17, 35, 255, 255, 255));
}

TEST_F(StrokeTest, ShapeDragsShowAnOutlineAndDrawAtRelease) {
  brush.Size = 6;
  struct Case {
    int mode;
    PreviewOutline::Kind kind;
    int pen;
  };
  const Case cases[] = {{1, PreviewOutline::Line, 6},       {7, PreviewOutline::Rectangle, 6},
                        {10, PreviewOutline::Rectangle, 1}, {8, PreviewOutline::Ellipse, 6},
                        {9, PreviewOutline::Circle, 6},     {12, PreviewOutline::Circle, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    testing::makeDocument(d, 100, 80);
    press(20, 20, c.mode);
    engine.MoveOutline(40, 30);
    EXPECT_EQ(engine.preview().kind, c.kind);
    EXPECT_EQ(engine.preview().x1, 20);
    EXPECT_EQ(engine.preview().y2, 30);
    EXPECT_EQ(engine.preview().penWidth, c.pen);
    EXPECT_EQ(bytesOf(d.ImageBitmap), white());  // the outline is not in the picture
    engine.EndStroke(40, 30);
    EXPECT_EQ(engine.preview().kind, PreviewOutline::None);
    EXPECT_NE(bytesOf(d.ImageBitmap), white());
  }
}

TEST_F(StrokeTest, LinearGradientWalksTheWholePicture) {
  stroke(30, 40, 30, 40, 2);  // no drag, no gradient
  EXPECT_EQ(bytesOf(d.ImageBitmap), white());
  stroke(10, 40, 90, 40, 2);
  EXPECT_TRUE(isColour(d.ImageBitmap, 5, 10, 255, 255, 255));  // behind the press point
  EXPECT_TRUE(isColour(d.ImageBitmap, 95, 70, 0, 0, 0));       // beyond the release point
  const int middle = at(d.ImageBitmap, 50, 40, 0);
  EXPECT_GT(middle, 100);
  EXPECT_LT(middle, 155);
  EXPECT_EQ(at(d.ImageBitmap, 50, 0, 0), middle);  // a ramp along the drag only
  EXPECT_EQ(d.ChangedLeft, 0);
  EXPECT_EQ(d.ChangedRight, 100);
  EXPECT_EQ(d.ChangedBottom, 80);
}

TEST_F(StrokeTest, WrapPaintsTheSegmentAgainShiftedByMaxX) {
  brush.Size = 4;
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    testing::makeDocument(d, 100, 80);
    engine.WrapFreeHand = wrap;
    press(90, 40);
    engine.ContinueFreeHand(105, 40);
    engine.EndStroke(105, 40);
    EXPECT_TRUE(isColour(d.ImageBitmap, 95, 40, 0, 0, 0));
    // Shifted by MaxX = 99: the segment from -9 to 6.
    EXPECT_EQ(isColour(d.ImageBitmap, 6, 40, 0, 0, 0), wrap);
    EXPECT_TRUE(isColour(d.ImageBitmap, 9, 40, 255, 255, 255));
  }
  engine.WrapFreeHand = false;
}

TEST_F(StrokeTest, DabsWhollyOutsideThePictureAreSkipped) {
  brush.Size = 4;
  stroke(-50, -50, -30, -60, 22);
  EXPECT_EQ(bytesOf(d.ImageBitmap), white());
  EXPECT_TRUE(host.refreshed.empty());
}

TEST_F(StrokeTest, VaryColourMovesAllChannelsByOneOffset) {
  brush.Colorvary = 20;
  press(10, 10);
  for (int i = 0; i < 50; ++i) {
    const ColorRecord c = engine.VaryColour(ColorRecord::fromRgb(100, 5, 250));
    const int offset = c.red() - 100;
    EXPECT_GE(offset, -19);
    EXPECT_LE(offset, 20);
    EXPECT_EQ(c.green(), std::clamp(5 + offset, 0, 255));
    EXPECT_EQ(c.blue(), std::clamp(250 + offset, 0, 255));
    EXPECT_EQ(c.pixel[2], c.red());
  }
  engine.EndStroke(10, 10);
}

TEST_F(StrokeTest, ShadowAndCommitAtReleaseExceptForMasquerade) {
  shadow.type = 1;
  shadow.xOffset = 4;
  shadow.yOffset = 4;
  shadow.color = ColorRecord::fromRgb(255, 0, 0);
  brush.Size = 10;
  press(30, 30, 12);
  engine.EndStroke(35, 30);  // a filled circle of radius 5 + 1 at (30, 30)
  EXPECT_TRUE(isColour(d.ImageBitmap, 30, 30, 0, 0, 0));
  EXPECT_TRUE(isColour(d.ImageBitmap, 39, 34, 255, 0, 0));  // in the shadow, outside the shape
  EXPECT_TRUE(isColour(d.ImageBitmap, 30, 20, 255, 255, 255));
  EXPECT_EQ(host.commits, 1);

  settings.actionKind = 2;
  testing::makeDocument(d, 100, 80);
  press(30, 30, 12);
  engine.EndStroke(35, 30);
  EXPECT_TRUE(isColour(d.ImageBitmap, 39, 34, 255, 255, 255));
  EXPECT_EQ(host.commits, 1);
}

// A press clears only what the last stroke left in the masks and a release
// commits only its box: a stroke on the far side after one of each kind
// finds both masks empty, leaves none of the first stroke in them, and
// Backup is the picture after every release.
TEST_F(StrokeTest, StrokesStartFromEmptyMasksAndCommitWhatTheyChanged) {
  struct Case {
    const char* name;
    int mode;
    int shadowType;
  };
  const Case cases[] = {
      {"free hand", 22, 0},
      {"free hand with its shadow", 22, 1},
      {"filled circle", 12, 0},
      {"linear gradient", 2, 0},
  };
  brush.Size = 8;
  shadow.xOffset = 5;
  shadow.yOffset = 5;
  shadow.color = ColorRecord::fromRgb(255, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::makeDocument(d, 100, 80);
    shadow.type = c.shadowType;
    stroke(10, 20, 25, 30, c.mode);
    ASSERT_NE(bytesOf(d.ImageBitmap), white());
    EXPECT_EQ(bytesOf(d.BackupBitmap), bytesOf(d.ImageBitmap));
    ASSERT_GT(testing::countSet(d.WorkMaskBitmap), 0);

    shadow.type = 0;
    press(80, 60);
    EXPECT_EQ(testing::countSet(d.MaskBitmap), 0);
    EXPECT_EQ(testing::countSet(d.WorkMaskBitmap), 0);
    engine.ContinueFreeHand(85, 65);
    engine.EndStroke(85, 65);
    EXPECT_EQ(bytesOf(d.BackupBitmap), bytesOf(d.ImageBitmap));
    int left = 0;  // mask bytes left of the second stroke
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < 60; ++x) left += at(d.MaskBitmap, x, y) != 0 || at(d.WorkMaskBitmap, x, y) != 0;
    EXPECT_EQ(left, 0);
    EXPECT_GT(testing::countSet(d.WorkMaskBitmap), 0);
  }
}

TEST_F(StrokeTest, HostileBrushValuesStillDraw) {
  BrushSettings hostile;
  hostile.Size = -5;
  hostile.Step = 0;
  hostile.Thickness = -3;
  hostile.PointNumber = -1;
  hostile.Scratch = 99;
  hostile.ScrNumber = 1000;
  hostile.Capacity = -7;
  hostile.Jitter = -1;
  hostile.DensityStep = 0;
  const BrushSettings held = drawableBrush(hostile);
  EXPECT_EQ(held.Size, 0);
  EXPECT_EQ(held.Step, 1);
  EXPECT_EQ(held.Capacity, 0);
  EXPECT_EQ(held.ScrNumber, 100);
  EXPECT_EQ(held.DensityStep, 1);
  for (int style : {0, 1, 2, 3, 4, 5, 6, 7, 42}) {
    brush = hostile;
    brush.Style = style;
    for (int mode : {22, 1, 3, 4, 5, 7, 8, 9, 2, 6, 99}) {
      stroke(10, 10, 30, 20, mode);
      EXPECT_FALSE(engine.active());
    }
  }
}

// The plain step blends whole rows at once; every span of a row must give
// what blendDabPlain gives pixel by pixel.
TEST_F(StrokeTest, PlainStepRowsEqualThePerPixelBlend) {
  testing::makeDocument(d, 37, 3);
  brush.Capacity = FixedOne * 3 / 4;
  engine.actionColour = ColorRecord::fromRgb(250, 7, 128);
  press(0, 0);  // clears Mask and WorkMask: the planes are filled afterwards
  Random fill(3);
  for (int r = 0; r < d.Height; ++r)
    for (int x = 0; x < d.Width; ++x) {
      for (int k = 0; k < 3; ++k) {
        d.ImageBitmap.row(r)[3 * x + k] = static_cast<uint8_t>(fill.mod(256));
        d.BackupBitmap.row(r)[3 * x + k] = static_cast<uint8_t>(fill.mod(256));
      }
      d.WorkMaskBitmap.row(r)[x] = static_cast<uint8_t>(fill.mod(4) == 0 ? 0 : fill.mod(256));
      d.MaskBitmap.row(r)[x] = static_cast<uint8_t>(fill.mod(3) == 0 ? 0 : fill.mod(256));
    }
  for (int left = 0; left < 6; ++left)
    for (int right = left; right <= d.Width; ++right) {
      Plane24 image = d.ImageBitmap.clone();
      Plane8 mask = d.MaskBitmap.clone();
      for (int x = left; x < right; ++x)
        if (d.WorkMaskBitmap.row(1)[x] != 0)
          DabBlender::blendDabPlain(image.row(1) + 3 * x, d.BackupBitmap.row(1) + 3 * x,
                                    mask.row(1) + x, d.WorkMaskBitmap.row(1)[x], brush.Capacity,
                                    engine.actionColour.pixel.data());
      Plane24 savedImage = d.ImageBitmap.clone();
      Plane8 savedMask = d.MaskBitmap.clone();
      engine.pixelStep()->walkRow(1, left, right);
      ASSERT_EQ(bytesOf(d.ImageBitmap), bytesOf(image)) << left << ".." << right;
      ASSERT_EQ(bytesOf(d.MaskBitmap), bytesOf(mask)) << left << ".." << right;
      d.ImageBitmap.copyFrom(savedImage);
      d.MaskBitmap.copyFrom(savedMask);
    }
  engine.EndStroke(0, 0);
}

// Every coverage against every Backup byte in each channel, for capacities
// at the edges of the weight arithmetic (no weight, tiny, full, just below
// full, and values that split differently into 256ths). The rows are 256 +
// 21 pixels so the long blocks and the tails both run.
TEST_F(StrokeTest, PlainStepRowsBlendEveryCoverageAndByteExactly) {
  constexpr int width = 256 + 21, height = 256;
  const int32_t capacities[] = {0,     1,     255,           256,          257,
                                16383, 16384, FixedOne / 3,  FixedOne / 2 + 1,
                                FixedOne * 3 / 4 + 77,       FixedOne - 1, FixedOne};
  for (const int32_t capacity : capacities) {
    SCOPED_TRACE(::testing::Message() << "capacity " << capacity);
    testing::makeDocument(d, width, height);
    brush.Capacity = capacity;
    engine.actionColour = ColorRecord::fromRgb(255, 1, 128);
    press(0, 0);
    for (int r = 0; r < height; ++r)
      for (int x = 0; x < width; ++x) {
        for (int k = 0; k < 3; ++k) {
          d.BackupBitmap.row(r)[3 * x + k] = static_cast<uint8_t>(r + 37 * k);
          d.ImageBitmap.row(r)[3 * x + k] = static_cast<uint8_t>(x + r + k);
        }
        d.WorkMaskBitmap.row(r)[x] = static_cast<uint8_t>(x);
        d.MaskBitmap.row(r)[x] = static_cast<uint8_t>(x >= 256 ? 250 : 0);
      }
    Plane24 image = d.ImageBitmap.clone();
    Plane8 mask = d.MaskBitmap.clone();
    for (int r = 0; r < height; ++r)
      for (int x = 0; x < width; ++x)
        if (d.WorkMaskBitmap.row(r)[x] != 0)
          DabBlender::blendDabPlain(image.row(r) + 3 * x, d.BackupBitmap.row(r) + 3 * x,
                                    mask.row(r) + x, d.WorkMaskBitmap.row(r)[x], capacity,
                                    engine.actionColour.pixel.data());
    for (int r = 0; r < height; ++r) engine.pixelStep()->walkRow(r, 0, width);
    ASSERT_EQ(bytesOf(d.ImageBitmap), bytesOf(image));
    ASSERT_EQ(bytesOf(d.MaskBitmap), bytesOf(mask));
    engine.EndStroke(0, 0);
  }
}

TEST(BrushSettings, SolidRule) {
  BrushSettings hard;
  hard.Style = 2;
  EXPECT_TRUE(isSolidBrush(hard));
  BrushSettings median = hard;
  median.Median = 1;
  EXPECT_TRUE(isSolidBrush(median));
  struct Soften {
    const char* name;
    void (*apply)(BrushSettings&);
  };
  const Soften cases[] = {
      {"falloff", [](BrushSettings& b) { b.FallFact = 1; }},
      {"blur", [](BrushSettings& b) { b.Blur = 1; }},
      {"close", [](BrushSettings& b) { b.Close = 1; }},
      {"bump", [](BrushSettings& b) { b.Bump = 1; }},
      {"vary intensity", [](BrushSettings& b) { b.VaryIntensity = 1; }},
      {"capacity", [](BrushSettings& b) { b.Capacity = FixedOne - 1; }},
  };
  for (const Soften& c : cases) {
    BrushSettings b = hard;
    c.apply(b);
    EXPECT_FALSE(isSolidBrush(b)) << c.name;
  }
}

// --- the shadow pass ---------------------------------------------------------------------

// A white picture with a black disc of radius 5 at plane (30, 30), its
// coverage 255 in the mask; the shadow colour is red.
struct ShadowScene {
  ShadowScene() : image(60, 60), mask(60, 60) {
    fillColor(image, 255, 255, 255);
    mgl::Context dc(mask);
    dc.setColorCI(255);
    dc.fillEllipseCoord(30, 30, 5, 5);
    for (int r = 0; r < 60; ++r)
      for (int x = 0; x < 60; ++x)
        if (mask.row(r)[x]) std::fill_n(image.at(x, r), 3, 0);
    settings.type = 1;
    settings.color = ColorRecord::fromRgb(255, 0, 0);  // bytes 0, 0, 255
  }
  Plane24 image;
  Plane8 mask;
  ShadowSettings settings;
  const PlaneRect box{24, 37, 24, 37};
};

class ShadowTest : public ::testing::Test, public ShadowScene {};

TEST_F(ShadowTest, NoneAndEmptyBoxesDoNothing) {
  const std::vector<uint8_t> before = bytesOf(image);
  settings.type = 0;
  EXPECT_TRUE(ShadowPass(image, mask, box, settings).empty());
  settings.type = 1;
  EXPECT_TRUE(ShadowPass(image, mask, PlaneRect{30, 30, 10, 40}, settings).empty());
  EXPECT_EQ(bytesOf(image), before);
}

TEST_F(ShadowTest, DropShadowLiesOutsideTheShape) {
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    ShadowScene fresh;
    fresh.settings.type = type;
    fresh.settings.xOffset = 3;
    fresh.settings.yOffset = -2;  // up the picture: plane rows grow
    const PlaneRect changed = ShadowPass(fresh.image, fresh.mask, box, fresh.settings);
    EXPECT_EQ(changed.right, 37 + 3);
    EXPECT_EQ(changed.bottom, 37 + 2);
    // The shape keeps its own colour, the shadow shows right of it.
    EXPECT_EQ(fresh.image.at(30, 30)[0], 0);
    EXPECT_EQ(fresh.image.at(30, 30)[2], 0);
    const uint8_t* shadowed = fresh.image.at(38, 32);  // 8, 2 from the shape's centre
    EXPECT_EQ(shadowed[0], 0);
    EXPECT_EQ(shadowed[2], 255);
    EXPECT_EQ(fresh.image.at(20, 30)[0], 255);
  }
}

TEST_F(ShadowTest, OffsetsZeroWithBlurGiveAHalo) {
  settings.xOffset = settings.yOffset = 0;
  const std::vector<uint8_t> before = bytesOf(image);
  ShadowPass(image, mask, box, settings);
  EXPECT_EQ(bytesOf(image), before);  // the shape covers its unblurred shadow

  settings.blur = true;
  settings.kernel = 5;
  const PlaneRect changed = ShadowPass(image, mask, box, settings);
  EXPECT_EQ(changed.top, 24 - 5);
  const uint8_t* rim = image.at(36, 30);  // one outside the disc
  EXPECT_LT(rim[0], 255);
  EXPECT_EQ(rim[2], 255);
  EXPECT_EQ(image.at(30, 30)[2], 0);  // the shape itself
  EXPECT_EQ(image.at(45, 30)[0], 255);
  // Round about the centre.
  EXPECT_EQ(image.at(24, 30)[0], rim[0]);
  EXPECT_EQ(image.at(30, 36)[0], rim[0]);
}

}  // namespace
}  // namespace q24
