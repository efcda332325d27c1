#pragma once
// The Draw action: a colour scheme says where the colour of each covered
// pixel comes from, a blend mode how it combines with the pixel underneath.
// Its steps are bound once per stroke; the whole-image form paints the
// prepared colour (or the texture or clone-source colour) over every pixel.

#include <array>
#include <memory>

#include "actions/action_module.h"
#include "actions/parameters.h"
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
  int blendMode = 0;   // "Normal" .. "Intensity"; -1 or beyond: the source copy
  int scheme = 0;      // the colour scheme
  int complement = 0;  // "Edit style": 0 "Normal", 1 "Complement"
  int bitShift = 0;    // "Bit shifting"
  int wrap = 0;        // "Wrap FH"
};

inline constexpr int DrawBlendModeCount = 21;  // the list shows "Normal" .. "Intensity"
inline constexpr int DrawBitShiftLimit = 7;
inline constexpr int DrawSchemeCount = 10;

inline constexpr const char* DrawSchemeNames[DrawSchemeCount] = {
    "Foreground",   "Background",      "Mixed",         "SolidMix",      "Palette",
    "SolidPalette", "Texture Aligned", "Texture Fixed", "Image Aligned", "Image Fixed",
};
inline constexpr const char* DrawEditStyles[] = {"Normal", "Complement"};
inline constexpr const char* DrawEditStyleControls[] = {"Draw_rb1", "Draw_rb2"};

extern const ParamDecl DrawParameters[5];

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
// "Foreground" .. "Image Fixed"; empty outside them.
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

// The module: its settings, the clone source with its marker, and the
// Ctrl+Shift press that sets the source whatever the current action.
class DrawAction final : public ActionModule {
 public:
  explicit DrawAction(Workspace& ws) : ActionModule(ws) {}

  DrawSettings settings;
  const CloneSource& cloneSource() const { return clone_; }

  ParamBlock parameters() override { return {DrawParameters, &settings}; }
  void reset() override;
  bool prepare(ImageDocument& d, int x, int y) override;
  void applyOnImage() override;
  bool mouseDown(ImageDocument& d, KeyState keys, int x, int y) override;
  bool mouseMove(ImageDocument& d, KeyState keys, int x, int y) override;
  bool mouseUp(ImageDocument& d, KeyState keys, int x, int y) override;
  bool modifierPress(int slot, KeyState keys, int x, int y) override;
  void deselected() override { removeCloneMarker(); }
  void pictureGone(int slot) override;

 private:
  int clampedScheme() const;
  DrawBinding binding(int pressX, int pressY);
  void cloneMarkerPress(int x, int y);
  void moveCloneMarker(int x, int y);
  void removeCloneMarker();

  CloneSource clone_;
  // The marker object on the source view's vector layer.
  int markerSlot_ = -1;
  int marker_ = -1;
  int markerSize_ = 0;
};

// The identifier of the clone marker on a vector layer.
inline constexpr int CloneMarkerId = 888;

std::unique_ptr<ActionModule> makeDrawAction(Workspace& ws);

}  // namespace q24
