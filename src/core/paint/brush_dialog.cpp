/*
 * Keeps the brush dialog's state as plain values and converts it to and from the brush, brush-type
 * and bump settings blocks. The Controls table gives each named control its range, getter, setter
 * and optional limit, and inRange takes those ranges when load clamps stored values. load fills
 * every field first and evaluates the size-dependent limits last, because they may lower positions
 * it just read. apply writes the fields back and then derives the style-specific and filter fields
 * from what it wrote. Setters that touch other tracks call updateLimits or updateScratchLimit so
 * limits and positions stay consistent.
 */
#include "paint/brush_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/fixed.h"

namespace q24 {

int fixedToPercent(int32_t value) {
  return truncate(std::ceil((value - 0.5) / FixedOne * 100.0));
}

int fractionToPercent(float value) {
  // The float 0.3f lies slightly above 0.3, so 0.3f * 100 exceeds 30 and a plain ceiling would
  // show 31; subtracting 1e-4 brings it back to 30.
  return truncate(std::ceil(static_cast<double>(value) * 100.0 - 1e-4));
}

namespace {

using Unit = BrushControl::Unit;

// A field set by its control with no change handler of its own.
#define Q24_FORM_FIELD(name, unit, min, max, member)                    \
  {name, unit, min, max, [](const BrushForm& f) { return static_cast<int>(f.member); }, \
   [](BrushForm& f, int v) { f.member = v; }}

// Four controls per dot-style page n: thickness and points carry limit getters, and AutoPoints
// goes through setAutoPoints so the points limit is evaluated again.
#define Q24_DOT_PAGE(n)                                                                      \
  {"Br" #n "_Thickness", Unit::Number, 1, 50, [](const BrushForm& f) { return f.br##n.thickness; }, \
   [](BrushForm& f, int v) { f.br##n.thickness = v; },                                       \
   [](const BrushForm& f) { return f.br##n.thicknessLimit; }},                               \
  {"Br" #n "_PointNumber", Unit::Number, 1, 100, [](const BrushForm& f) { return f.br##n.points; }, \
   [](BrushForm& f, int v) { f.br##n.points = v; },                                          \
   [](const BrushForm& f) { return f.br##n.pointsLimit; }},                                  \
  Q24_FORM_FIELD("Br" #n "_VaryIntensity", Unit::Number, 0, 255, br##n.vary),                     \
  {"Br" #n "_AutoPoints", Unit::Flag, 0, 1,                                                 \
   [](const BrushForm& f) { return static_cast<int>(f.br##n.autoPoints); },                 \
   [](BrushForm& f, int v) { f.setAutoPoints(n, v != 0); }}

// findBrushControl scans this table in order and inRange takes its min and max, so a range changed
// here also changes how load clamps the stored value. Random reads back as 2 or 0 and sets chalk
// from any nonzero value.
const BrushControl Controls[] = {
    {"Capacity", Unit::Percent, 0, 100, [](const BrushForm& f) { return f.capacity; },
     [](BrushForm& f, int v) { f.setCapacity(v); }},
    {"Size", Unit::Number, 1, 100, [](const BrushForm& f) { return f.size; },
     [](BrushForm& f, int v) { f.setSize(v); }},
    {"Style", Unit::Number, 1, 7, [](const BrushForm& f) { return f.style; },
     [](BrushForm& f, int v) { f.pressStyle(v); }},
    Q24_FORM_FIELD("CircularFootprint", Unit::Flag, 0, 1, circle),
    {"Random", Unit::Chalk, 0, 2, [](const BrushForm& f) { return f.chalk ? 2 : 0; },
     [](BrushForm& f, int v) { f.chalk = v != 0; }},
    Q24_FORM_FIELD("Invert", Unit::Flag, 0, 1, invert),
    Q24_FORM_FIELD("InvertBias", Unit::Number, 0, 255, invertBias),
    {"Jitter", Unit::Number, 0, 20, [](const BrushForm& f) { return f.jitterTrack; },
     [](BrushForm& f, int v) { f.setJitterTrack(v); }},
    {"Loop", Unit::Number, 0, 11, [](const BrushForm& f) { return f.loopTrack; },
     [](BrushForm& f, int v) { f.setLoopTrack(v); }},
    {"SFade", Unit::Number, 1, 100, [](const BrushForm& f) { return f.sFade; },
     [](BrushForm& f, int v) { f.sFade = v; }, [](const BrushForm& f) { return f.sFadeLimit; }},
    Q24_FORM_FIELD("SFadeType", Unit::Number, 0, 4, sFadeType),
    {"CFade", Unit::Percent, 0, 100, [](const BrushForm& f) { return f.cFade; },
     [](BrushForm& f, int v) { f.cFade = v; }, [](const BrushForm& f) { return f.cFadeLimit; }},
    Q24_FORM_FIELD("CFadeType", Unit::Number, 0, 4, cFadeType),
    Q24_FORM_FIELD("Connect", Unit::Flag, 0, 1, connect),
    Q24_FORM_FIELD("Sizevary", Unit::Percent, 0, 100, sizeVary),
    Q24_FORM_FIELD("CapVary", Unit::Percent, 0, 100, capVary),
    Q24_FORM_FIELD("Colorvary", Unit::Number, 0, 128, colorVary),
    Q24_FORM_FIELD("Step", Unit::Number, 1, 100, step),
    Q24_FORM_FIELD("Bkernel", Unit::Number, 3, 9, bkernel),
    Q24_FORM_FIELD("Blur", Unit::Flag, 0, 1, blur),
    Q24_FORM_FIELD("Median", Unit::Flag, 0, 1, median),
    Q24_FORM_FIELD("Mkernel", Unit::Number, 3, 9, mkernel),
    Q24_FORM_FIELD("Close", Unit::Flag, 0, 1, close),
    Q24_FORM_FIELD("CloseIterate", Unit::Number, 1, 9, closeIterate),
    Q24_FORM_FIELD("Bump", Unit::Flag, 0, 1, bump),
    Q24_FORM_FIELD("Scratch", Unit::Number, 0, 5, scratch),
    {"ScrNumber", Unit::Number, 0, 100, [](const BrushForm& f) { return f.scrNumber; },
     [](BrushForm& f, int v) { f.setScrNumber(v); }},
    {"ScrThick", Unit::Number, 1, 50, [](const BrushForm& f) { return f.scrThick; },
     [](BrushForm& f, int v) { f.setScrThick(v); },
     [](const BrushForm& f) { return f.scrThickLimit; }},
    Q24_FORM_FIELD("Br1_FallFact", Unit::Number, 0, 100, br1FallFact),
    Q24_FORM_FIELD("Br1_ArithType", Unit::Number, 0, 2, br1ArithType),
    Q24_FORM_FIELD("Br1_Multiply", Unit::Number, 1, 100, br1Multiply),
    Q24_DOT_PAGE(3),
    Q24_FORM_FIELD("Br3_Density", Unit::Number, 0, 100, br3Density),
    Q24_DOT_PAGE(4),
    Q24_DOT_PAGE(5),
    {"Br6_Thickness", Unit::Number, 1, 50, [](const BrushForm& f) { return f.br6Thickness; },
     [](BrushForm& f, int v) { f.br6Thickness = v; },
     [](const BrushForm& f) { return f.br6ThicknessLimit; }},
    Q24_FORM_FIELD("Br6_VaryIntensity", Unit::Number, 0, 255, br6Vary),
    Q24_FORM_FIELD("Br6_FallFact", Unit::Number, 0, 100, br6FallFact),
    {"Br6_Spacing", Unit::Number, 1, 50, [](const BrushForm& f) { return f.br6Spacing; },
     [](BrushForm& f, int v) { f.br6Spacing = v; },
     [](const BrushForm& f) { return f.br6SpacingLimit; }},
    Q24_FORM_FIELD("Br6_VaryType", Unit::Number, 1, 2, br6VaryType),
    Q24_DOT_PAGE(7),
    Q24_FORM_FIELD("Scale", Unit::Quarters, 0, 32, scale),
    Q24_FORM_FIELD("Level", Unit::Number, 0, 255, level),
    Q24_FORM_FIELD("Rough", Unit::Number, 0, 255, rough),
    Q24_FORM_FIELD("X_offset", Unit::Free, INT_MIN, INT_MAX, xOffset),
    Q24_FORM_FIELD("Y_offset", Unit::Free, INT_MIN, INT_MAX, yOffset),
    {"JitterEdit", Unit::Number, 0, 100, [](const BrushForm& f) { return f.jitterEdit; },
     [](BrushForm& f, int v) { f.setJitterEdit(v); }},
    {"LoopEdit", Unit::Number, 0, 20, [](const BrushForm& f) { return f.loopEdit; },
     [](BrushForm& f, int v) { f.setLoopEdit(v); }},
};

#undef Q24_DOT_PAGE
#undef Q24_FORM_FIELD

// A value brought into the range of the named control, as the control
// takes it.
int inRange(std::string_view control, int value) {
  // A name not in the table returns the value unclamped.
  const BrushControl* c = findBrushControl(control);
  return c ? std::clamp(value, c->min, c->max) : value;
}

DotStylePage loadDotPage(int style, int thickness, int points, int vary, uint8_t autoPoints) {
  // Builds names such as "Br3_Thickness", so each page is clamped by the ranges Q24_DOT_PAGE
  // registered for that style.
  const std::string prefix = "Br" + std::to_string(style);
  DotStylePage p;
  p.thickness = inRange(prefix + "_Thickness", thickness);
  p.points = inRange(prefix + "_PointNumber", points);
  p.vary = inRange(prefix + "_VaryIntensity", vary);
  p.autoPoints = autoPoints != 0;
  return p;
}

}  // namespace

std::span<const BrushControl> brushControls() { return Controls; }

const BrushControl* findBrushControl(std::string_view name) {
  // Linear search comparing the view with each C string; the first match wins.
  for (const BrushControl& c : Controls)
    if (name == c.name) return &c;
  return nullptr;
}

// --- load and apply ------------------------------------------------------------

BrushForm BrushForm::load(const BrushSettings& b, const BrushTypeSettings& t, const BumpSettings& u) {
  BrushForm f;
  // Clamped here rather than through inRange, since the Style control starts at 1 and 0 must
  // survive as no button pressed; page then falls back to 1.
  f.style = std::clamp(b.Style, 0, 7);
  f.page = f.style == 0 ? 1 : f.style;
  f.size = inRange("Size", b.Size);
  f.capacity = inRange("Capacity", fixedToPercent(b.Capacity));
  f.circle = b.CircularFootprint != 0;
  // Jitter and Loop each feed two controls with different ranges: a stored Jitter of 50 gives
  // track 20 and edit 50.
  f.jitterTrack = inRange("Jitter", b.Jitter);
  f.jitterEdit = inRange("JitterEdit", b.Jitter);
  f.loopTrack = inRange("Loop", b.Loop);
  f.loopEdit = inRange("LoopEdit", b.Loop);
  f.sFade = inRange("SFade", b.SFade);
  f.sFadeType = inRange("SFadeType", b.SFadeType);
  f.cFade = inRange("CFade", fixedToPercent(b.CFade));
  f.cFadeType = inRange("CFadeType", b.CFadeType);
  f.sizeVary = inRange("Sizevary", fractionToPercent(b.Sizevary));
  f.capVary = inRange("CapVary", fractionToPercent(b.CapVary));
  f.colorVary = inRange("Colorvary", b.Colorvary);
  f.step = inRange("Step", b.Step);
  f.connect = b.Connect != 0;
  f.chalk = b.Random != 0;

  f.invert = b.Invert != 0;
  f.invertBias = inRange("InvertBias", b.InvertBias);
  f.median = b.Median != 0;
  f.mkernel = inRange("Mkernel", b.Mkernel);
  f.close = b.Close != 0;
  f.closeIterate = inRange("CloseIterate", b.CloseIterate);
  f.blur = b.Blur != 0;
  f.bkernel = inRange("Bkernel", b.Bkernel);
  f.bump = b.Bump != 0;
  // Scale is stored as a float and shown in quarters: 1.25 becomes 5, and 9.0 becomes 36, clamped
  // to 32.
  f.scale = inRange("Scale", roundEven(static_cast<double>(u.Scale) * 4.0));
  f.level = inRange("Level", u.Level);
  f.rough = inRange("Rough", u.Rough);
  // The offsets have the Free range, so they are copied without clamping.
  f.xOffset = u.X_offset;
  f.yOffset = u.Y_offset;
  f.scratch = inRange("Scratch", b.Scratch);
  f.scrThick = inRange("ScrThick", b.ScrThick);
  f.scrNumber = inRange("ScrNumber", b.ScrNumber);

  f.br1FallFact = inRange("Br1_FallFact", t.Br1_FallFact);
  f.br1ArithType = inRange("Br1_ArithType", t.Br1_ArithType);
  f.br1Multiply = inRange("Br1_Multiply", t.Br1_Multiply);
  f.br3 = loadDotPage(3, t.Br3_Thickness, t.Br3_PointNumber, t.Br3_VaryIntensity, t.Br3_AutoPoints);
  f.br3Density = inRange("Br3_Density", t.Br3_Density);
  f.br4 = loadDotPage(4, t.Br4_Thickness, t.Br4_PointNumber, t.Br4_VaryIntensity, t.Br4_AutoPoints);
  f.br5 = loadDotPage(5, t.Br5_Thickness, t.Br5_PointNumber, t.Br5_VaryIntensity, t.Br5_AutoPoints);
  f.br6Thickness = inRange("Br6_Thickness", t.Br6_Thickness);
  f.br6Spacing = inRange("Br6_Spacing", t.Br6_Spacing);
  f.br6Vary = inRange("Br6_VaryIntensity", t.Br6_VaryIntensity);
  f.br6FallFact = inRange("Br6_FallFact", t.Br6_FallFact);
  f.br6VaryType = inRange("Br6_VaryType", t.Br6_VaryType);
  f.br7 = loadDotPage(7, t.Br7_Thickness, t.Br7_PointNumber, t.Br7_VaryIntensity, t.Br7_AutoPoints);

  // Last, since the limits depend on size and capacity and may pull the loaded fade, thickness,
  // points and spacing positions down.
  f.updateLimits();
  f.updateScratchLimit();
  return f;
}

void BrushForm::apply(BrushSettings& b, BrushTypeSettings& t, BumpSettings& u) const {
  b.Style = style;
  b.Random = chalk ? 2 : 0;
  b.Invert = invert;
  b.InvertBias = invertBias;
  b.Bkernel = bkernel;
  b.Blur = blur;
  b.Median = median;
  b.Mkernel = mkernel;
  b.Close = close;
  b.CloseIterate = closeIterate;
  // Derived from the filter fields just written, so this order matters: median with Mkernel 5,
  // Bkernel 3 and size 10 gives ROItol 5 + 10 / 4 = 7.
  b.FilterOn = (b.Blur || b.Median || b.Close) ? 1 : 0;
  b.ROItol = b.FilterOn ? std::max(b.Mkernel, b.Bkernel) + size / 4 : 0;

  b.Size = size;
  b.CircularFootprint = circle;
  b.Capacity = percentToFixed(capacity);
  // "Repeat" and "Jitter shapes" apply what their tracks show.
  b.Jitter = jitterTrack;
  b.Loop = loopTrack;
  b.SFade = sFade;
  b.CFade = percentToFixed(cFade);
  b.SFadeType = sFadeType;
  b.CFadeType = cFadeType;
  b.Sizevary = static_cast<float>(sizeVary * 0.01);
  b.CapVary = static_cast<float>(capVary * 0.01);
  b.Colorvary = colorVary;
  b.Step = step;
  b.Connect = connect;
  b.Bump = bump;
  u.Scale = static_cast<float>(scale * 0.25);
  u.Level = level;
  u.Rough = rough;
  u.X_offset = xOffset;
  u.Y_offset = yOffset;

  // Both are reset here and only the style switch below sets them, so a style without a case
  // stores 0 for each.
  b.FallFact = 0;
  b.VaryIntensity = 0;
  b.Scratch = scratch;
  b.ScrThick = scrThick;
  b.ScrNumber = scrNumber;
  t.Br1_FallFact = br1FallFact;
  t.Br1_ArithType = br1ArithType;
  t.Br1_Multiply = br1Multiply;
  auto storeDot = [](const DotStylePage& p, int32_t& thickness, int32_t& points, int32_t& vary,
                     uint8_t& autoPoints) {
    thickness = p.thickness;
    points = p.points;
    vary = p.vary;
    autoPoints = p.autoPoints;
  };
  storeDot(br3, t.Br3_Thickness, t.Br3_PointNumber, t.Br3_VaryIntensity, t.Br3_AutoPoints);
  t.Br3_Density = br3Density;
  storeDot(br4, t.Br4_Thickness, t.Br4_PointNumber, t.Br4_VaryIntensity, t.Br4_AutoPoints);
  storeDot(br5, t.Br5_Thickness, t.Br5_PointNumber, t.Br5_VaryIntensity, t.Br5_AutoPoints);
  t.Br6_Thickness = br6Thickness;
  t.Br6_Spacing = br6Spacing;
  t.Br6_VaryIntensity = br6Vary;
  t.Br6_FallFact = br6FallFact;
  t.Br6_VaryType = br6VaryType;
  storeDot(br7, t.Br7_Thickness, t.Br7_PointNumber, t.Br7_VaryIntensity, t.Br7_AutoPoints);

  // Reads the type block after it was written above, so it sees the form's values.
  switch (style) {
    case 1:
      b.FallFact = t.Br1_FallFact;
      break;
    case 3: case 4: case 5: case 7: {
      const DotStylePage& p = *dotPage(style);
      b.Thickness = p.thickness;
      b.VaryIntensity = p.vary;
      b.PointNumber = p.points;
      if (style == 3) {
        // Density 80 and size 10 give (100 - 80) * 0.01 * 10 = 2; density 100 gives 0, which
        // becomes 1 so the step is never zero.
        const int densityStep = roundEven((100 - t.Br3_Density) * 0.01 * size);
        b.DensityStep = densityStep == 0 ? 1 : densityStep;
      }
      break;
    }
    case 6:
      b.Thickness = t.Br6_Thickness;
      b.Spacing = t.Br6_Spacing;
      // Only one of the two is set: type 2 gives a falloff, any other type an intensity variation.
      if (t.Br6_VaryType == 2)
        b.FallFact = t.Br6_FallFact;
      else
        b.VaryIntensity = t.Br6_VaryIntensity;
      break;
    default:
      break;
  }

  // Percent to factor: FallFact 100 gives 1.0.
  b.FallFactor = b.FallFact * 0.01;
  // Evaluated last so isSolidBrush sees every field written above.
  b.Solid = isSolidBrush(b);
}

DotStylePage* BrushForm::dotPage(int s) {
  switch (s) {
    case 3: return &br3;
    case 4: return &br4;
    case 5: return &br5;
    case 7: return &br7;
    default: return nullptr;
  }
}

// The const overload reuses the switch; the non-const one only returns an address and changes
// nothing.
const DotStylePage* BrushForm::dotPage(int s) const { return const_cast<BrushForm*>(this)->dotPage(s); }

// --- change handlers -------------------------------------------------------------

namespace {

// A track's new limit; a position beyond the new maximum moves down to it.
void limitTrack(int& position, TrackLimit& limit, TrackLimit to) {
  // Only lowers: a position under the new maximum is kept, and no minimum is enforced here.
  limit = to;
  position = std::min(position, to.max);
}

// The bump offsets have no bounds, but stop short of overflowing.
void moveOffset(int& offset, int by) {
  if ((by > 0 && offset < INT_MAX) || (by < 0 && offset > INT_MIN)) offset += by;
}

}  // namespace

void BrushForm::updateLimits() {
  // Half the size rounded up: 10 gives 5, 7 gives 4. Sizes up to 3 disable the thickness, points
  // and spacing tracks.
  const int half = (size + 1) / 2;
  const bool small = size <= 3;
  // A pen of size 1 or less has no fade range, so the track is disabled at 1.
  if (size <= 1) {
    sFadeLimit = {1, false};
    sFade = 1;
  } else {
    limitTrack(sFade, sFadeLimit, {size, true});
  }
  // Zero capacity leaves nothing to fade: the track stays enabled with maximum 1 and its value
  // becomes 0.
  if (capacity == 0) {
    cFadeLimit = {1, true};
    cFade = 0;
  } else {
    limitTrack(cFade, cFadeLimit, {capacity, true});
  }
  for (DotStylePage* p : {&br3, &br4, &br5, &br7}) {
    limitTrack(p->thickness, p->thicknessLimit, {half, !small});
    // The points track is also disabled while automatic points is on, and the count then follows
    // the size: size 10 gives 5.
    limitTrack(p->points, p->pointsLimit, {size, !small && !p->autoPoints});
    if (p->autoPoints) p->points = half;
    // After the automatic count, so a small pen forces both to 1 even with automatic points on.
    if (small) p->thickness = p->points = 1;
  }
  limitTrack(br6Thickness, br6ThicknessLimit, {half, !small});
  limitTrack(br6Spacing, br6SpacingLimit, {half, !small});
  if (small) br6Thickness = br6Spacing = 1;
}

void BrushForm::updateScratchLimit() {
  const bool small = size <= 3;
  // Same half-size rule as updateLimits; it depends only on size, though it runs when a scratch
  // track moves.
  limitTrack(scrThick, scrThickLimit, {(size + 1) / 2, !small});
  if (small) scrThick = 1;
}

void BrushForm::setSize(int value) {
  size = value;
  updateLimits();
}

void BrushForm::setCapacity(int value) {
  capacity = value;
  updateLimits();
}

void BrushForm::setAutoPoints(int s, bool on) {
  if (DotStylePage* p = dotPage(s)) {
    p->autoPoints = on;
    updateLimits();
  }
}

void BrushForm::setJitterTrack(int value) {
  jitterTrack = value;
  // The track's range 0..20 lies inside the edit's 0..100, so the edit takes the value unchanged.
  jitterEdit = value;
}

void BrushForm::setJitterEdit(int value) {
  jitterEdit = value;
  // This direction clamps: an edit value of 50 puts the track at 20, and for Loop an edit of 15
  // puts it at 11.
  jitterTrack = inRange("Jitter", value);
}

void BrushForm::setLoopTrack(int value) {
  loopTrack = value;
  loopEdit = value;
}

void BrushForm::setLoopEdit(int value) {
  loopEdit = value;
  loopTrack = inRange("Loop", value);
}

void BrushForm::setScrThick(int value) {
  scrThick = value;
  updateScratchLimit();
}

void BrushForm::setScrNumber(int value) {
  scrNumber = value;
  updateScratchLimit();
}

void BrushForm::pressStyle(int tag) {
  // Tags outside 1..7 are ignored; a valid one sets both the style and the page shown.
  if (tag < 1 || tag > 7) return;
  style = tag;
  page = tag;
}

void BrushForm::arrowPad(int tag) {
  // NW, N, NE, W, centre, E, SW, S, SE: x to the right, y upward.
  static constexpr std::array<int, 9> dx = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
  static constexpr std::array<int, 9> dy = {1, 1, 1, 0, 0, 0, -1, -1, -1};
  // Any tag outside 0..8 is ignored.
  if (tag < 0 || tag > 8) return;
  // The centre resets both offsets instead of moving them; any other tag moves each by its table
  // entry, e.g. tag 2 (NE) adds 1 to both.
  if (tag == 4) {
    xOffset = yOffset = 0;
    return;
  }
  moveOffset(xOffset, dx[tag]);
  moveOffset(yOffset, dy[tag]);
}

}  // namespace q24
