#pragma once
// "6. Pixels shifting": every pixel combined through a blend mode with the
// Backup pixel at a fixed offset from it, or, with both offsets 0, with its
// most similar or most different neighbour. "SUB" and "Bump" emboss,
// "Normal" moves the picture, "XOR" and "Mean" echo it.
//
// Positions are plane columns and plane rows (rows counted upward from the
// bottom of the picture). Offsets may have any size: sources wrap around the
// picture with a true modulo.

#include <climits>
#include <cstdint>
#include <memory>

#include "actions/action_module.h"
#include "actions/parameters.h"
#include "actions/pixel_contract.h"
#include "base/plane.h"
#include "paint/blend_modes.h"
#include "paint/restrictions.h"

namespace q24 {

// What the panel sets (TMenuShift).
struct ShiftSettings {
  int mode = 0;        // blend mode 0..22
  int complement = 0;  // edit style
  int bits = 0;        // bit shift of the source byte
  int bumpScale = 1;   // g, a whole number
  int lowest = 0;      // 0 "Highest" (most similar neighbour), 1 "Lowest" (most different)
  int offsetLR = 1;    // positive moves the picture to the right
  int offsetUD = -1;   // positive moves the picture up
};

extern const ParamDecl ShiftParameters[16];

enum ZeroGradientMode { ZeroGradientOff = 0, ZeroGradientHighest = 1, ZeroGradientLowest = 2 };

// The working values of prepareAction.
struct ShiftBinding {
  int offsetLR = 1, offsetUD = -1;
  int zeroGradient = ZeroGradientOff;
  BlendMode mode;
  RestrictionTest restriction;
};

// The cell PickNeighbour chose.
struct PlanePoint {
  int column = 0, row = 0;
};
// Of the eight neighbours of (x, w), numbered 0..8 in reading order of the
// view with 4 the centre and wrapping at the borders: the one whose byte sum
// is nearest the centre's (ZeroGradientHighest) or farthest from it
// (ZeroGradientLowest, the centre itself when all are equal); the first in
// the order among equals.
PlanePoint PickNeighbour(const Plane24& backup, int x, int w, int mode);
// The Backup pixel that column x, plane row w combines with.
const uint8_t* ShiftedSource(const Plane24& backup, const ShiftBinding& b, int x, int w);

// The pixelOp: the shifted source through the blend mode. Under the brush
// (the direct standard step) the colour is the source, combined with the
// Backup pixel unless the mode is "Normal"; in place the mode combines the
// Image pixel with the source. Bound to the document's Backup.
std::unique_ptr<PixelOp> makeShiftOp(const ShiftBinding& b, const Plane24& backup, const CapturedEffects& effects,
                                     Random& random);

// The shift pass over the whole picture, without undo step, transparency
// and commit: each pixel that passes the restriction takes the blend mode of
// itself and its shifted source, in place through finishChannel. Rows are
// split over threads unless something draws at random. False when stopped.
bool ShiftWholeImage(ImageDocument& d, const ShiftBinding& b, const CapturedEffects& effects, Random& random,
                     const ProgressFn& progress);

class ShiftAction final : public ActionModule {
 public:
  explicit ShiftAction(Workspace& ws) : ActionModule(ws) {}

  ShiftSettings settings;

  ParamBlock parameters() override { return {ShiftParameters, &settings}; }
  void buttonClicked(const ParamDecl& p) override;
  bool prepare(ImageDocument& d, int x, int y) override;
  void applyOnImage() override;

 private:
  ShiftBinding binding();
};

std::unique_ptr<ActionModule> makeShiftAction(Workspace& ws);

}  // namespace q24
