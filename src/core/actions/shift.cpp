#include "actions/shift.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/workspace.h"

namespace q24 {

namespace {

constexpr double AnyInt = INT_MAX;
constexpr const char* ZeroGradientNames[] = {"Highest", "Lowest"};
constexpr const char* ZeroGradientControls[] = {"Shift_rbt2", "Shift_rbt1"};

enum ShiftRow { RowMode, RowFirstDirection, RowLastDirection = RowFirstDirection + 8 };

// The nine direction buttons in their 3 x 3 grid, by Tag: the change of
// (ShiftOffsetLR, ShiftOffsetUD); the centre sets both to 0.
constexpr int DirectionLR[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr int DirectionUD[9] = {1, 1, 1, 0, 0, 0, -1, -1, -1};
constexpr int CentreTag = 4;

}  // namespace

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

// v mod n in 0..n-1, for any v.
int wrapped(int64_t v, int n) { return static_cast<int>(((v % n) + n) % n); }

int byteSum(const uint8_t* p) { return p[0] + p[1] + p[2]; }

class ShiftStep final : public PixelStep {
 public:
  explicit ShiftStep(const ShiftBinding& b) : b_(b) {}
  void walkRow(int row, int left, int right) override {
    ImageDocument& d = *targets_.document;
    DabBlender& blender = *targets_.blender;
    ColorRecord& colour = *targets_.actionColour;
    uint8_t* image = d.ImageBitmap.row(row);
    const uint8_t* backup = d.BackupBitmap.row(row);
    uint8_t* work = d.WorkMaskBitmap.row(row);
    uint8_t* mask = d.MaskBitmap.row(row);
    const bool restricted = b_.restriction.active();
    const bool withMode = b_.mode.index() > 0;
    for (int c = left; c < right; ++c) {
      if (work[c] == 0 || mask[c] >= work[c]) continue;
      const uint8_t* source = ShiftedSource(d.BackupBitmap, b_, c, row);
      const uint8_t* under = backup + 3 * c;
      if (restricted && !b_.restriction(under)) continue;
      for (int k = 0; k < 3; ++k) colour.pixel[k] = source[k];
      if (withMode) b_.mode.brush(under, colour);
      blender.blendDab(PixelContext{image + 3 * c, under, work + c, mask + c, row, c}, colour.pixel.data());
    }
  }

 private:
  ShiftBinding b_;
};

// A row of "Normal" without effects: the source row moved by the offset, in
// two copies around the wrap.
void copyShiftedRow(uint8_t* out, const uint8_t* source, int width, int from) {
  const size_t tail = 3 * static_cast<size_t>(width - from);
  std::memcpy(out, source + 3 * static_cast<size_t>(from), tail);
  std::memcpy(out + tail, source, 3 * static_cast<size_t>(from));
}

}  // namespace

PlanePoint PickNeighbour(const Plane24& backup, int x, int w, int mode) {
  const int width = backup.width(), height = backup.height();
  const int columns[3] = {wrapped(int64_t{x} - 1, width), x, wrapped(int64_t{x} + 1, width)};
  const int rows[3] = {wrapped(int64_t{w} + 1, height), w, wrapped(int64_t{w} - 1, height)};
  const int centre = byteSum(backup.at(x, w));
  PlanePoint best{x, w};
  int bestDistance = mode == ZeroGradientLowest ? 0 : INT_MAX;
  for (int j = 0; j < 9; ++j) {
    if (j == 4) continue;
    const PlanePoint cell{columns[j % 3], rows[j / 3]};
    const int d = std::abs(byteSum(backup.at(cell.column, cell.row)) - centre);
    if (mode == ZeroGradientLowest ? d > bestDistance : d < bestDistance) {
      bestDistance = d;
      best = cell;
    }
  }
  return best;
}

const uint8_t* ShiftedSource(const Plane24& backup, const ShiftBinding& b, int x, int w) {
  if (b.zeroGradient != ZeroGradientOff) {
    const PlanePoint p = PickNeighbour(backup, x, w, b.zeroGradient);
    return backup.at(p.column, p.row);
  }
  return backup.at(wrapped(int64_t{x} - b.offsetLR, backup.width()),
                   wrapped(int64_t{w} - b.offsetUD, backup.height()));
}

std::unique_ptr<PixelStep> makeShiftStep(const ShiftBinding& b) { return std::make_unique<ShiftStep>(b); }

bool ShiftWholeImage(ImageDocument& d, const ShiftBinding& b, const CapturedEffects& effects, Random& random,
                     const ProgressFn& progress) {
  const Plane24& backup = d.BackupBitmap;
  const int width = d.Width, height = d.Height;
  const bool restricted = b.restriction.active();
  const bool orderFree = !b.mode.drawsRandom() && !b.restriction.drawsRandom() && effects.jitter == 0 &&
                         effects.bitNoise == 0;
  const bool neutral = orderFree && effects.allEnabled() && effects.limits.open();
  const bool copyRows = neutral && !restricted && b.mode.isNormal() && b.zeroGradient == ZeroGradientOff;
  const int from = wrapped(-int64_t{b.offsetLR}, width);
  return passRows(height, width, orderFree, progress, [&](int r0, int r1) {
    RestrictionTest test = b.restriction;
    for (int w = r0; w < r1; ++w) {
      uint8_t* image = d.ImageBitmap.row(w);
      if (copyRows) {
        copyShiftedRow(image, backup.row(wrapped(int64_t{w} - b.offsetUD, height)), width, from);
        continue;
      }
      for (int x = 0; x < width; ++x) {
        uint8_t* pixel = image + 3 * x;
        if (restricted && !test(pixel)) continue;
        b.mode.inPlace(pixel, ShiftedSource(backup, b, x, w), effects, random);
      }
    }
  });
}

// --- the module ----------------------------------------------------------------------

std::unique_ptr<ActionModule> makeShiftAction(Workspace& ws) { return std::make_unique<ShiftAction>(ws); }

void ShiftAction::buttonClicked(const ParamDecl& p) {
  const int tag = declRow(ShiftParameters, p) - RowFirstDirection;
  if (tag < 0 || tag > 8) return;
  if (tag == CentreTag) {
    settings.offsetLR = settings.offsetUD = 0;
    return;
  }
  // Presses add up without limit; at the end of the int range they stop.
  const auto add = [](int v, int step) { return static_cast<int>(std::clamp<int64_t>(int64_t{v} + step, INT_MIN, INT_MAX)); };
  settings.offsetLR = add(settings.offsetLR, DirectionLR[tag]);
  settings.offsetUD = add(settings.offsetUD, DirectionUD[tag]);
}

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

bool ShiftAction::prepare(ImageDocument&, int, int) {
  ws_.BumpScale = settings.bumpScale;
  ws_.paintEngine().setPixelStep(makeShiftStep(binding()));
  return true;
}

void ShiftAction::applyOnImage() {
  ImageDocument* d = ws_.CurrentDocument();
  if (!d || !d->hasImage()) return;
  ws_.paintEngine().StartNewStroke = true;
  ws_.prepareAction(*d, 0, 0);
  ws_.PushUndo();
  ShiftWholeImage(*d, binding(), ws_.paintEngine().effects, ws_.random, ws_.passProgress());
  ws_.endPixelPattern(*d);
}

}  // namespace q24
