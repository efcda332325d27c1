#pragma once
// Shape rasterising: the coverage (0 untouched .. 255 full) of one dab or one
// brush-drawn shape, drawn into WorkMask for each of the seven brush styles;
// the scratches (drawn into Mask), the coverage filters and the clearing of
// a dab rectangle.
//
// Routines take picture points (x to the right, y = 0 at the top) and draw in
// plane coordinates (row = maxY - y). Later primitives overwrite earlier
// ones, which is how soft footprints are built: outer rings first, inner
// rings over them. Everything is clipped to the plane.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/plane.h"
#include "base/random.h"
#include "paint/brush_settings.h"
#include "platform/mgl/mgl.h"

namespace q24 {

// Plane rows and columns; bottom and right exclusive.
struct PlaneRect {
  int top = 0, bottom = 0, left = 0, right = 0;
  bool empty() const { return top >= bottom || left >= right; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

class ShapeRasterizer {
 public:
  // The bristles of styles 5 and 6 live in a table of this size; bristles a
  // pattern asks for beyond it are not made.
  static constexpr int BristleTableSize = 100;
  struct Bristle {
    int dx = 0, dy = 0;  // offset in plane columns and rows
    int coverage = 255;
  };

  // The planes of one stroke (WorkMask, Mask) and the settings it reads;
  // all must outlive the strokes drawn. `contour` (null for none) makes the
  // dab points stop at the first non-zero contour pixel, latched in
  // `contourHit`.
  void bind(mgl::Context* workMask, mgl::Context* mask, const BrushSettings* brush,
            const BrushTypeSettings* types, Random* random);
  void setContourClip(const Plane8* contour, bool* contourHit);

  // At the press: StepCounter := Step + 1, no bristles, the footprint flag
  // from the brush, WorkMask current with colour index 255.
  void beginStroke();

  // ShapeKind 1: the segment from (x1, y1) to (x2, y2); clears ContourHit first.
  void segment(int x1, int y1, int x2, int y2);
  // ShapeKind 0 (filled) and 2 (outline): dab or circle of radius r, ring
  // width Size.
  void dab(int cx, int cy, int r, bool outline);
  // ShapeKind 3, 7 and 4, 8 over the rectangle with corners (x1, y1), (x2,
  // y2); r is ShapeRadius.
  void rectangle(int x1, int y1, int x2, int y2, int r, bool outline);
  // How many pixels beyond a shape's own bounds its coverage reaches: the
  // outermost ring of a soft rectangle or ellipse (kinds 3 and 4 filled, 7
  // and 8 outlined) lies further out than half the brush.
  int shapeReach(int shapeKind, int r) const;
  void ellipse(int x1, int y1, int x2, int y2, int r, bool outline);

  // Scratches into Mask over `shape` (inclusive plane bounds) expanded by
  // Size div 2; their number follows the size of `dabRect`.
  void scratches(const PlaneRect& shape, const PlaneRect& dabRect);
  // Median, close and blur of WorkMask inside the rectangle, as the brush
  // asks.
  void filters(const PlaneRect& dabRect);
  // The rectangle expanded by Size div 2 := 0 in Mask and WorkMask.
  void clearDabRect(const PlaneRect& rect);

  // WorkMask's colour index back to full coverage (after an outline in
  // another colour).
  void beginShapeColour() { setColour(255); }

  int stepCounter() const { return stepCounter_; }
  void setStepCounter(int v) { stepCounter_ = v; }
  // The step gate of one dab point at plane (x, row): false when the point
  // is skipped (contour, or fewer than Step points since the last dab).
  bool gate(int x, int row);
  int bristleCount() const { return bristleCount_; }
  const std::array<Bristle, BristleTableSize>& bristles() const { return bristles_; }
  bool footprintCircular() const { return circular_; }

 private:
  const BrushSettings& brush() const { return *brush_; }
  int maxY() const { return work_->height() - 1; }
  void setColour(int index) { work_->setColorCI(index); }
  // A filled disc or square of the radius at plane (x, row).
  void stamp(mgl::Context& dc, int x, int row, int radius, bool disc);
  // Calls fn(x, row) for every point of the plane line.
  template <typename Fn>
  void walk(int x1, int r1, int x2, int r2, Fn&& fn);
  // A line of disc or square stamps without the step gate.
  void stampedLine(mgl::Context& dc, int x1, int r1, int x2, int r2, int radius, bool disc);
  // A footprint sample of diameter D: offsets from the centre.
  std::pair<int, int> sample(int D);
  void varyIntensity(int v);
  bool contourStop(int x, int row);

  void softSegment(int x1, int r1, int x2, int r2);
  void makeStamp(int R);
  void hardSegment(int x1, int r1, int x2, int r2);
  // Styles 3..7 at one point (gated by the caller).
  void patternPoint(int style, int x, int row);
  // Style 3 passes over the gated points of a segment or of one point.
  void sprayPasses(int x1, int r1, int x2, int r2, int firstDiameter);
  void makeBristles(int count, int diameter);
  void makeComb(int x1, int y1, int x2, int y2);
  void invertPrefill(int x1, int r1, int x2, int r2, int diameter);
  // Discs of consecutive radii from values.size() - 1 + first down to
  // `first`, each drawn with its value, in one pass over the pixels.
  void radialRings(int cx, int row, int first, const std::vector<uint8_t>& values);
  void softDab(int cx, int row, int r);
  void softRing(int cx, int row, int r);
  // Nested rectangles or ellipses: rings[i] is (expansion, value) from the
  // outside in; each is `base` expanded by its amount.
  void nestedShapes(const PlaneRect& base, const std::vector<std::pair<int, int>>& rings,
                    bool ellipse);

  mgl::Context* work_ = nullptr;
  mgl::Context* mask_ = nullptr;
  const BrushSettings* brush_ = nullptr;
  const BrushTypeSettings* types_ = nullptr;
  Random* random_ = nullptr;
  const Plane8* contour_ = nullptr;
  bool* contourHit_ = nullptr;

  int stepCounter_ = 3;
  bool circular_ = true;
  int dotRadius_ = 0;
  int pointCount_ = 0;
  int sampleDiameter_ = 0;
  std::array<Bristle, BristleTableSize> bristles_{};
  int bristleCount_ = 0;
  std::vector<std::pair<int, int>> points_;  // gated points of the current soft segment
  std::vector<uint16_t> nearest_;  // per pixel, the smallest ring reaching it
  std::vector<uint16_t> ringOf_;   // per offset, the smallest stamp covering it
  int ringRadius_ = -1;            // ringOf_ was made for this radius and shape
  bool ringCircular_ = true;
  std::vector<uint8_t> lut_;       // soft segment coverage by nearest ring
  std::array<int, 4> lutKey_{-1, -1, -1, -1};  // R, FallFact, profile, multiplier of lut_
  // The one-point soft footprint from the current ringOf_ and lut_: per
  // row of the (2R + 1)-square, the covered columns [first, last) and their
  // values.
  std::vector<uint8_t> stampValues_;
  std::vector<std::pair<int, int>> stampSpans_;
  bool stampValid_ = false;
};

}  // namespace q24
