/*
 * Binds the panel settings into a ShiftBinding and runs the shift pixelOp with it, either under
 * the brush or over the whole picture. binding() fixes the offsets, the zero-gradient choice, the
 * blend mode and the restriction. ShiftOp asks ShiftedSource for the Backup pixel that each
 * position combines with: the pixel at the wrapped offset or, when both offsets are 0, the
 * neighbour PickNeighbour chooses. prepare wraps the op in a DirectStep for the stroke walk, and
 * applyOnImage hands it to WholeImagePixelPass through ShiftWholeImage. The op keeps a reference
 * to the Backup plane, which must outlive it and must hold the old picture while Image is written.
 */
#include "actions/shift.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/workspace.h"

namespace q24 {

namespace {

// A double so that the ParamDecl bounds can be written with it; -AnyInt - 1 gives INT_MIN, so the
// offset and bit fields accept the whole int range.
constexpr double AnyInt = INT_MAX;
// Item 0 is "Highest" and item 1 is "Lowest", matching settings.lowest 0 and 1; the controls pair
// with the names by index.
constexpr const char* ZeroGradientNames[] = {"Highest", "Lowest"};
constexpr const char* ZeroGradientControls[] = {"Shift_rbt2", "Shift_rbt1"};

// Positions in ShiftParameters: the mode list is row 0 and the nine direction buttons are rows
// 1..9, so declRow minus RowFirstDirection gives the button Tag 0..8.
enum ShiftRow { RowMode, RowFirstDirection, RowLastDirection = RowFirstDirection + 8 };

// The nine direction buttons in their 3 x 3 grid, by Tag: the change of
// (ShiftOffsetLR, ShiftOffsetUD); the centre sets both to 0.
constexpr int DirectionLR[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
// The top row of buttons has positive UD because plane rows count upward: NW (Tag 0) adds -1 to
// offsetLR and +1 to offsetUD.
constexpr int DirectionUD[9] = {1, 1, 1, 0, 0, 0, -1, -1, -1};
constexpr int CentreTag = 4;

}  // namespace

// The order of the entries is fixed by ShiftRow, so rows 1..9 must stay the direction buttons in
// Tag order. The label defaults -1 and 1 equal the ShiftSettings defaults.
const ParamDecl ShiftParameters[16] = {
    {.name = "ShiftMode", .control = "Shift_LB1", .kind = ParamKind::List, .caption = "Blend mode",
     .max = BlendModeCount - 1, .field = Q24_FIELD(ShiftSettings, mode), .items = blendModeNames(),
     .flags = ParamNoCaption, .stretch = 1},
    {.name = "ShiftNW", .control = "ShiftNW", .kind = ParamKind::Button, .caption = "\u2196"},
    {.name = "ShiftN", .control = "ShiftN", .kind = ParamKind::Button, .caption = "\u2191", .flags = ParamSameRow},
    {.name = "ShiftNE", .control = "ShiftNE", .kind = ParamKind::Button, .caption = "\u2197", .flags = ParamSameRow},
    {.name = "ShiftW", .control = "ShiftW", .kind = ParamKind::Button, .caption = "\u2190"},
    {.name = "Shift00", .control = "Shift00", .kind = ParamKind::Button, .caption = "0", .flags = ParamSameRow},
    {.name = "ShiftE", .control = "ShiftE", .kind = ParamKind::Button, .caption = "\u2192", .flags = ParamSameRow},
    {.name = "ShiftSW", .control = "ShiftSW", .kind = ParamKind::Button, .caption = "\u2199"},
    {.name = "ShiftS", .control = "ShiftS", .kind = ParamKind::Button, .caption = "\u2193", .flags = ParamSameRow},
    {.name = "ShiftSE", .control = "ShiftSE", .kind = ParamKind::Button, .caption = "\u2198", .flags = ParamSameRow},
    {.name = "ShiftOffsetUD", .control = "ShiftUD", .kind = ParamKind::Label, .caption = "", .min = -AnyInt - 1,
     .max = AnyInt, .defaultValue = -1, .field = Q24_FIELD(ShiftSettings, offsetUD)},
    {.name = "ShiftOffsetLR", .control = "ShiftLR", .kind = ParamKind::Label, .caption = "", .min = -AnyInt - 1,
     .max = AnyInt, .defaultValue = 1, .field = Q24_FIELD(ShiftSettings, offsetLR), .flags = ParamSameRow},
    {.name = "ShiftLowest", .control = "Shift_RG1", .kind = ParamKind::Radio, .caption = "Zero gradient", .max = 1,
     .field = Q24_FIELD(ShiftSettings, lowest), .items = ZeroGradientNames, .itemControls = ZeroGradientControls,
     .columns = 1},
    {.name = "ShiftComplement", .control = "Shift_chk1", .kind = ParamKind::Check, .caption = "Complement",
     .max = 1, .field = Q24_FIELD(ShiftSettings, complement)},
    {.name = "ShiftBits", .control = "Shift_ed1", .kind = ParamKind::Spin, .caption = "Bit shifting",
     .min = -AnyInt - 1, .max = AnyInt, .field = Q24_FIELD(ShiftSettings, bits)},
    {.name = "ShiftBumpScale", .control = "Shift_ed2", .kind = ParamKind::Real, .caption = "Bump scale", .max = 4,
     .defaultValue = 1, .field = Q24_FIELD(ShiftSettings, bumpScale), .flags = ParamTruncate, .step = 0.25},
};

namespace {

// Ranges over 0..765; PickNeighbour compares pixels by it.
int byteSum(const uint8_t* p) { return p[0] + p[1] + p[2]; }

// A row of "Normal" without effects: the source row moved by the offset, in
// two copies around the wrap.
void copyShiftedRow(uint8_t* out, const uint8_t* source, int width, int from) {
  // from is the source column that lands in column 0, in 0..width-1. For example, width 5 and
  // offsetLR 1 give from 4, so out gets source pixel 4 and then pixels 0..3. With from 0 the
  // second copy is empty. out and source must be different rows, as memcpy requires.
  const size_t tail = 3 * static_cast<size_t>(width - from);
  std::memcpy(out, source + 3 * static_cast<size_t>(from), tail);
  std::memcpy(out + tail, source, 3 * static_cast<size_t>(from));
}

// The pixelOp of pixel shifting: the shifted source of the context's column
// and row, through the blend mode with the pixel itself (the Backup pixel
// under the brush, where "Normal" takes the source as it is; the Image pixel
// in place).
class ShiftOp final : public PixelOp {
 public:
  // copyRows_ is fixed here: the row copy serves only "Normal" with real offsets and neutral
  // effects, where each pixel's result is its shifted source.
  ShiftOp(const ShiftBinding& b, const Plane24& backup, const CapturedEffects& effects, Random& random)
      : b_(b),
        backup_(backup),
        effects_(effects),
        random_(random),
        copyRows_(b.mode.isNormal() && b.zeroGradient == ZeroGradientOff && effects.neutral()) {}
  // The shifted source becomes the colour. For mode index 0 it stays as it is; any other mode then
  // combines it with `source`, the Backup pixel under the brush.
  void brush(const uint8_t* source, ColorRecord& colour, const PixelContext& px) override {
    const uint8_t* c = ShiftedSource(backup_, b_, px.column, px.row);
    for (int k = 0; k < 3; ++k) colour.pixel[k] = c[k];
    if (b_.mode.index() > 0) b_.mode.brush(source, colour);
  }
  // The mode combines the Image pixel with its shifted source and finishes each channel through
  // the effects and the random generator.
  void inPlace(uint8_t* pixel, const PixelContext& px) override {
    b_.mode.inPlace(pixel, ShiftedSource(backup_, b_, px.column, px.row), effects_, random_);
  }
  // Rows may run in any order only when neither the mode nor jitter nor bit noise draws at random;
  // sources come from Backup, so no row reads another row's result.
  bool orderFree() const override {
    return !b_.mode.drawsRandom() && effects_.jitter == 0 && effects_.bitNoise == 0;
  }
  // The fast path copies whole rows. The source row is wrapIndex(row - offsetUD): with offsetUD
  // -1, row 10 reads row 11, so the picture moves down one row. The 64-bit arithmetic keeps
  // offsets near INT_MIN from overflowing on subtraction or negation.
  void inPlaceRow(ImageDocument& d, int row, RestrictionTest* restriction) override {
    if (!copyRows_ || restriction) {
      PixelOp::inPlaceRow(d, row, restriction);
      return;
    }
    const int width = backup_.width();
    copyShiftedRow(d.ImageBitmap.row(row), backup_.row(wrapIndex(int64_t{row} - b_.offsetUD, backup_.height())),
                   width, wrapIndex(-int64_t{b_.offsetLR}, width));
  }

 private:
  // A copy, so later changes to the settings do not reach an op already built.
  ShiftBinding b_;
  // Read for every source; this op never writes through it.
  const Plane24& backup_;
  CapturedEffects effects_;
  Random& random_;
  bool copyRows_;
};

}  // namespace

// The three columns run left to right and the rows w+1, w, w-1 run top to bottom as seen, because
// plane rows count upward; together they number the cells 0..8 in reading order. For example,
// Highest with a centre sum of 300, a sum of 310 at cell 0 and 295 at cell 1 keeps cell 1
// (distance 5) unless a later cell is closer.
PlanePoint PickNeighbour(const Plane24& backup, int x, int w, int mode) {
  const int width = backup.width(), height = backup.height();
  const int columns[3] = {wrapIndex(int64_t{x} - 1, width), x, wrapIndex(int64_t{x} + 1, width)};
  const int rows[3] = {wrapIndex(int64_t{w} + 1, height), w, wrapIndex(int64_t{w} - 1, height)};
  const int centre = byteSum(backup.at(x, w));
  PlanePoint best{x, w};
  // Lowest starts at 0, so only a strictly larger distance replaces the centre; Highest starts
  // above the largest possible distance, 765, so it always picks a neighbour.
  int bestDistance = mode == ZeroGradientLowest ? 0 : INT_MAX;
  for (int j = 0; j < 9; ++j) {
    if (j == 4) continue;
    const PlanePoint cell{columns[j % 3], rows[j / 3]};
    const int d = std::abs(byteSum(backup.at(cell.column, cell.row)) - centre);
    // The strict comparisons keep the first cell among equal distances.
    if (mode == ZeroGradientLowest ? d > bestDistance : d < bestDistance) {
      bestDistance = d;
      best = cell;
    }
  }
  return best;
}

// The subtraction runs in 64 bits and wrapIndex takes a true modulo, so any offset works: with
// width 100, x 0 and offsetLR 1 it reads column 99. The pointer points into Backup and stays valid
// while the plane does.
const uint8_t* ShiftedSource(const Plane24& backup, const ShiftBinding& b, int x, int w) {
  if (b.zeroGradient != ZeroGradientOff) {
    const PlanePoint p = PickNeighbour(backup, x, w, b.zeroGradient);
    return backup.at(p.column, p.row);
  }
  return backup.at(wrapIndex(int64_t{x} - b.offsetLR, backup.width()),
                   wrapIndex(int64_t{w} - b.offsetUD, backup.height()));
}

std::unique_ptr<PixelOp> makeShiftOp(const ShiftBinding& b, const Plane24& backup, const CapturedEffects& effects,
                                     Random& random) {
  return std::make_unique<ShiftOp>(b, backup, effects, random);
}

// The op reads from BackupBitmap while the pass writes Image, so every source is the old picture
// even after its own pixel has changed. The restriction is copied because WholeImagePixelPass
// takes it by non-const reference.
bool ShiftWholeImage(ImageDocument& d, const ShiftBinding& b, const CapturedEffects& effects, Random& random,
                     const ProgressFn& progress) {
  ShiftOp op(b, d.BackupBitmap, effects, random);
  RestrictionTest restriction = b.restriction;
  return WholeImagePixelPass(d, op, restriction, progress);
}

// --- the module ----------------------------------------------------------------------

std::unique_ptr<ActionModule> makeShiftAction(Workspace& ws) { return std::make_unique<ShiftAction>(ws); }

// Rows outside the nine buttons (the mode list gives -1) are ignored; the centre button sets both
// offsets to 0.
void ShiftAction::buttonClicked(const ParamDecl& p) {
  const int tag = declRow(ShiftParameters, p) - RowFirstDirection;
  if (tag < 0 || tag > 8) return;
  if (tag == CentreTag) {
    settings.offsetLR = settings.offsetUD = 0;
    return;
  }
  // Presses add up without limit; at the end of the int range they stop.
  const auto add = [](int v, int step) { return static_cast<int>(std::clamp<int64_t>(int64_t{v} + step, INT_MIN, INT_MAX)); };
  // For example, offsetLR at INT_MAX stays there after another press of E.
  settings.offsetLR = add(settings.offsetLR, DirectionLR[tag]);
  settings.offsetUD = add(settings.offsetUD, DirectionUD[tag]);
}

// The zero-gradient choice applies only when both offsets are 0: offsets (0, 0) with lowest 1 give
// ZeroGradientLowest, and any non-zero offset gives ZeroGradientOff. The restriction is fetched
// anew on each call.
ShiftBinding ShiftAction::binding() {
  ShiftBinding b;
  b.offsetLR = settings.offsetLR;
  b.offsetUD = settings.offsetUD;
  b.zeroGradient = settings.offsetLR != 0 || settings.offsetUD != 0 ? ZeroGradientOff
                   : settings.lowest != 0                         ? ZeroGradientLowest
                                                                  : ZeroGradientHighest;
  b.mode = BlendMode(ws_.blendModeParams(settings.mode, settings.complement != 0, settings.bits));
  b.restriction = ws_.restrictionTest();
  return b;
}

// BumpScale is stored before binding() builds the blend mode. The op is bound to this document's
// Backup and to the engine's effects as they are now; the method always succeeds.
bool ShiftAction::prepare(ImageDocument& d, int, int) {
  ws_.BumpScale = settings.bumpScale;
  const ShiftBinding b = binding();
  PaintEngine& engine = ws_.paintEngine();
  engine.setPixelStep(
      std::make_unique<DirectStep>(makeShiftOp(b, d.BackupBitmap, engine.effects, ws_.random), b.restriction));
  return true;
}

// Nothing happens when startWholeImage gives no document; endPixelPattern follows whether the pass
// was stopped or not.
void ShiftAction::applyOnImage() {
  ImageDocument* d = ws_.startWholeImage(Workspace::WholeImageOrder::PrepareFirst);
  if (!d) return;
  ShiftWholeImage(*d, binding(), ws_.paintEngine().effects, ws_.random, ws_.passProgress());
  ws_.endPixelPattern(*d);
}

}  // namespace q24
