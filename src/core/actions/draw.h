#pragma once
// The Draw action: a colour scheme says where the colour of each covered
// pixel comes from, a blend mode how it combines with the pixel underneath.
// Its steps are bound once per stroke; the whole-image form paints the
// prepared colour (or the texture or clone-source colour) over every pixel.

#include <array>
#include <memory>

#include "actions/action_table.h"
#include "actions/pixel_contract.h"
#include "base/color_record.h"
#include "base/plane.h"
#include "base/random.h"
#include "document/document.h"
#include "paint/blend_modes.h"
#include "paint/pixel_step.h"
#include "paint/restrictions.h"

namespace q24 {

// What the panel sets (TMenuDraw), read at every prepareAction.
struct DrawSettings {
  int blendMode = 0;   // Draw_LB1: "Normal" .. "Intensity"; -1 or beyond: the source copy
  int scheme = 0;      // Draw_LB2
  int complement = 0;  // Draw_RG1 "Edit style": 0 "Normal", 1 "Complement"
  int bitShift = 0;    // Draw_ed1 "Bit shifting"
  int wrap = 0;        // Draw_chk1 "Wrap FH"
};

inline constexpr int DrawBlendModeCount = 21;  // the list shows "Normal" .. "Intensity"
inline constexpr int DrawBitShiftLimit = 7;
inline constexpr int DrawSchemeCount = 10;

inline constexpr ActionParameter<DrawSettings> DrawParameters[] = {
    {"Draw_LB1", -1, DrawBlendModeCount - 1, 0, &DrawSettings::blendMode},
    {"Draw_LB2", 0, DrawSchemeCount - 1, 0, &DrawSettings::scheme},
    {"Draw_RG1", 0, 1, 0, &DrawSettings::complement},
    {"Draw_ed1", -DrawBitShiftLimit, DrawBitShiftLimit, 0, &DrawSettings::bitShift},
    {"Draw_chk1", 0, 1, 0, &DrawSettings::wrap},
};

enum DrawScheme {
  SchemeForeground = 0,
  SchemeBackground,
  SchemeMixed,
  SchemeSolidMix,
  SchemePalette,
  SchemeSolidPalette,
  SchemeTextureAligned,
  SchemeTextureFixed,
  SchemeImageAligned,
  SchemeImageFixed,
};
// "Foreground" .. "Image Fixed".
const char* drawSchemeName(int scheme);

// The clone source: one for the whole program. It refers to the Backup of
// the document clicked; the workspace unsets it when that picture goes.
struct CloneSource {
  int x = -1, y = -1;             // source point
  int anchorX = 0, anchorY = 0;   // where the current stroke was pressed
  int slot = -1;                  // the document it reads
  const Plane24* image = nullptr; // that document's Backup
  bool used = false;
  bool isSet() const { return image != nullptr && !image->empty() && x >= 0 && y >= 0; }
  void unset() { *this = CloneSource{}; }
  // The source plane's pixel for a destination plane row and column of a
  // document `height` rows high, wrapped around the source picture.
  const uint8_t* pixelFor(int row, int column, int height) const;
};

// What the Draw steps read, fixed at prepareAction.
struct DrawBinding {
  int scheme = 0;
  BlendMode mode;
  RestrictionTest restriction;
  ColorRecord background;
  const std::array<ColorRecord, 256>* palette = nullptr;
  const Plane24* texture = nullptr;  // null or empty: none loaded
  int pressX = 0, pressY = 0;        // the stroke's press point ("Texture Fixed")
  CloneSource clone;
};

// The step of a scheme. With a Solid brush "Mixed" and "SolidMix" take the
// plain colour step (their shapes get a background outline instead);
// `forceTwoColour` makes them mix all the same (the linear gradient).
std::unique_ptr<PixelStep> makeDrawStep(const DrawBinding& binding, bool solidBrush,
                                        bool forceTwoColour = false);
// Whether makeDrawStep gives the plain step with an outline for this scheme.
inline bool drawMixedOutline(int scheme, bool solidBrush) {
  return solidBrush && (scheme == SchemeMixed || scheme == SchemeSolidMix);
}

// The texture pixel for a plane row and column, tiled from the origin.
const uint8_t* textureAligned(const Plane24& texture, int row, int column);

// Draw on the whole image, without the undo step and the commit: every pixel
// that passes the restriction is replaced in place by the blend mode with
// the scheme's colour, then the transparency mixes Backup back in. False
// when stopped (the rows done stay).
bool DrawOnWholeImage(ImageDocument& d, DrawBinding& binding, const ColorRecord& actionColour,
                      const CapturedEffects& effects, Random& random, const ProgressFn& progress);

}  // namespace q24
