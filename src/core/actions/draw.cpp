/*
 * Turns the Draw settings into per-pixel steps for strokes and runs the same painting over a whole
 * picture. binding() freezes the settings, colours, palette, texture and clone source into a
 * DrawBinding, and makeDrawStep picks a step class by scheme. The DrawStep subclasses share one
 * walk that filters covered pixels before the engine's DabBlender paints them. DrawOnWholeImage
 * blends whole rows when no pixel needs its own colour, test or random draw, and loops per pixel
 * otherwise. DrawAction also keeps the clone source and an ellipse marker on the source document's
 * vector layer during a stroke.
 */
#include "actions/draw.h"

#include <algorithm>

#include "app/workspace.h"
#include "paint/blend.h"
#include "paint/blend_modes.h"

namespace q24 {

const ParamDecl DrawParameters[5] = {
    {.name = "Draw_LB1", .control = "Draw_LB1", .kind = ParamKind::List, .caption = "Blend mode",
     .min = -1, .max = DrawBlendModeCount - 1, .field = Q24_FIELD(DrawSettings, blendMode),
     .items = blendModeNames().first(DrawBlendModeCount), .stretch = 3},
    {.name = "Draw_LB2", .control = "Draw_LB2", .kind = ParamKind::List, .caption = "Color scheme",
     .max = DrawSchemeCount - 1, .field = Q24_FIELD(DrawSettings, scheme), .items = DrawSchemeNames,
     .stretch = 2},
    {.name = "Draw_RG1", .control = "Draw_RG1", .kind = ParamKind::Radio, .caption = "Edit style",
     .max = 1, .field = Q24_FIELD(DrawSettings, complement), .items = DrawEditStyles,
     .itemControls = DrawEditStyleControls, .columns = 1},
    {.name = "Draw_ed1", .control = "Draw_ed1", .kind = ParamKind::Spin, .caption = "Bit shifting",
     .min = -DrawBitShiftLimit, .max = DrawBitShiftLimit, .field = Q24_FIELD(DrawSettings, bitShift)},
    {.name = "Draw_chk1", .control = "Draw_chk1", .kind = ParamKind::Check, .caption = "Wrap FH",
     .max = 1, .field = Q24_FIELD(DrawSettings, wrap)},
};

namespace {

// The bytes are read in reverse, the third as red and the first as blue, which matches a
// blue-first pixel layout.
void setColour(ColorRecord& colour, const uint8_t* bgr) { colour.setRgb(bgr[2], bgr[1], bgr[0]); }

// The clone marker's corners: `size` pixels from its top-left corner.
std::vector<QPointF> markerBox(int left, int top, int size) {
  // These are two opposite corners: size 5 at (10, 20) gives (10, 20) and (14, 24), a box exactly
  // 5 pixels across.
  return {QPointF(left, top), QPointF(left + size - 1, top + size - 1)};
}

// The walk shared by the Draw steps: covered pixels not yet applied at this
// coverage whose Backup pixel passes the restriction go to `paint`.
class DrawStep : public PixelStep {
 public:
  explicit DrawStep(const DrawBinding& binding) : b_(binding) {}

 protected:
  template <typename Paint>
  void walk(int row, int left, int right, Paint paint) {
    ImageDocument& d = *targets_.document;
    uint8_t* image = d.ImageBitmap.row(row);
    const uint8_t* backup = d.BackupBitmap.row(row);
    uint8_t* work = d.WorkMaskBitmap.row(row);
    uint8_t* mask = d.MaskBitmap.row(row);
    const bool restricted = b_.restriction.active();
    for (int c = left; c < right; ++c) {
      // A pixel is skipped when the work mask does not cover it, or when the mask already holds
      // that coverage or more. Work 200 over mask 120 passes; work 120 over mask 200 does not.
      if (work[c] == 0 || mask[c] >= work[c]) continue;
      const uint8_t* source = backup + 3 * c;
      // The restriction judges the Backup pixel rather than the image pixel being painted.
      if (restricted && !b_.restriction(source)) continue;
      paint(PixelContext{image + 3 * c, source, work + c, mask + c, row, c});
    }
  }
  DrawBinding b_;
};

class TwoColourStep final : public DrawStep {
 public:
  TwoColourStep(const DrawBinding& binding, bool solid) : DrawStep(binding), solid_(solid) {}
  void walkRow(int row, int left, int right) override {
    DabBlender& blender = *targets_.blender;
    const ColorRecord& fg = *targets_.actionColour;
    // A mode index of zero or below passes the bound foreground and background to the blender
    // unchanged. Any higher mode brushes each colour against the Backup pixel first.
    if (b_.mode.index() <= 0) {
      walk(row, left, right, [&](const PixelContext& px) {
        blender.blendTwoColours(px, fg.pixel.data(), b_.background.pixel.data(), solid_);
      });
      return;
    }
    walk(row, left, right, [&](const PixelContext& px) {
      // Fresh copies are made per pixel because brush changes the colour it is given, and each
      // pixel must start from the bound colours.
      ColorRecord f = fg, g = b_.background;
      b_.mode.brush(px.backup, f);
      b_.mode.brush(px.backup, g);
      blender.blendTwoColours(px, f.pixel.data(), g.pixel.data(), solid_);
    });
  }

 private:
  bool solid_;
};

class PaletteStep final : public DrawStep {
 public:
  PaletteStep(const DrawBinding& binding, bool solid) : DrawStep(binding), solid_(solid) {}
  void walkRow(int row, int left, int right) override {
    if (b_.palette == nullptr) return;
    DabBlender& blender = *targets_.blender;
    // Normal reaches blendPalette as a null mode pointer; any other mode is passed by address.
    const BlendMode* op = b_.mode.isNormal() ? nullptr : &b_.mode;
    walk(row, left, right,
         [&](const PixelContext& px) { blender.blendPalette(px, *b_.palette, op, solid_); });
  }

 private:
  bool solid_;
};

// Texture and clone-source steps: the colour of the pixel comes from a
// picture, through the blend mode when it is above "Normal".
class PictureStep final : public DrawStep {
 public:
  using DrawStep::DrawStep;
  void walkRow(int row, int left, int right) override {
    DabBlender& blender = *targets_.blender;
    ColorRecord& colour = *targets_.actionColour;
    const bool withMode = b_.mode.index() > 0;
    const int height = targets_.document->Height;
    const int pressRow = targets_.document->MaxY() - b_.pressY;
    const bool fixed = b_.scheme == SchemeTextureFixed;
    // Image Aligned and Image Fixed read pixels the same way. They differ only in how
    // cloneMarkerPress moves the source point between strokes.
    const bool clone = b_.scheme == SchemeImageAligned || b_.scheme == SchemeImageFixed;
    walk(row, left, right, [&](const PixelContext& px) {
      const uint8_t* from;
      if (clone) {
        from = b_.clone.pixelFor(px.row, px.column, height);
      } else if (fixed) {
        const Plane24& t = *b_.texture;
        // Texture Fixed centres the texture on the press point. For a texture 100 wide pressed at
        // x 40, column 45 reads texture column 50 + 45 - 40 = 55, wrapped past either edge.
        from = t.at(wrapIndex(t.width() / 2 + px.column - b_.pressX, t.width()),
                    wrapIndex(t.height() / 2 + px.row - pressRow, t.height()));
      } else {
        from = textureAligned(*b_.texture, px.row, px.column);
      }
      setColour(colour, from);
      if (withMode) b_.mode.brush(px.backup, colour);
      blender.blendDab(px, colour.pixel.data());
    });
  }
};

// An image step without a clone source paints nothing.
class NothingStep final : public PixelStep {
 public:
  void walkRow(int, int, int) override {}
};

}  // namespace

const char* drawSchemeName(int scheme) {
  return scheme >= 0 && scheme < DrawSchemeCount ? DrawSchemeNames[scheme] : "";
}

const uint8_t* CloneSource::pixelFor(int row, int column, int height) const {
  const int h = image->height(), w = image->width();
  // The destination's offset from the stroke's anchor is added to the source point, with the row
  // counted the other way through both heights, and both are wrapped into the source picture. With
  // x 10 and anchorX 50, destination column 55 reads source column 15.
  return image->at(wrapIndex(column + x - anchorX, w), wrapIndex(row + anchorY + h - y - height, h));
}

const uint8_t* textureAligned(const Plane24& texture, int row, int column) {
  // The texture tiles from the origin: on a texture 64 wide, column 130 reads column 2.
  return texture.at(column % texture.width(), row % texture.height());
}

std::unique_ptr<PixelStep> makeDrawStep(const DrawBinding& b, bool solidBrush, bool forceTwoColour) {
  switch (b.scheme) {
    case SchemeMixed:
    case SchemeSolidMix:
      if (forceTwoColour || !solidBrush)
        return std::make_unique<TwoColourStep>(b, b.scheme == SchemeSolidMix);
      break;
    case SchemePalette:
    case SchemeSolidPalette:
      return std::make_unique<PaletteStep>(b, b.scheme == SchemeSolidPalette);
    case SchemeTextureAligned:
    case SchemeTextureFixed:
      // A texture scheme without a loaded texture falls back to the plain colour step.
      if (b.texture != nullptr && !b.texture->empty()) return std::make_unique<PictureStep>(b);
      break;
    case SchemeImageAligned:
    case SchemeImageFixed:
      // An image scheme without a clone source paints nothing instead of falling back.
      if (!b.clone.isSet()) return std::make_unique<NothingStep>();
      return std::make_unique<PictureStep>(b);
    default:
      break;
  }
  return std::make_unique<PlainColourStep>(b.restriction, b.mode);
}

bool DrawOnWholeImage(ImageDocument& d, DrawBinding& b, const ColorRecord& actionColour,
                      const CapturedEffects& effects, Random& random, const ProgressFn& progress) {
  // These are the same conditions as makeDrawStep: a texture scheme needs a loaded texture and an
  // image scheme needs a set clone source; otherwise the action colour is used.
  const bool texture = (b.scheme == SchemeTextureAligned || b.scheme == SchemeTextureFixed) &&
                       b.texture != nullptr && !b.texture->empty();
  const bool clone = (b.scheme == SchemeImageAligned || b.scheme == SchemeImageFixed) && b.clone.isSet();
  const bool restricted = b.restriction.active();
  const bool randomMode = b.mode.index() == BlendMode::RandomModeIndex;
  bool done;
  // The row path runs only when every pixel gets the same colour, no restriction is tested, the
  // mode draws no random numbers and the effects are neutral.
  if (!texture && !clone && !restricted && !randomMode && effects.neutral()) {
    const BlendModeRow row(b.mode, actionColour.pixel.data());
    done = passRows(d.Height, d.Width, true, progress, [&](int r0, int r1) {
      for (int r = r0; r < r1; ++r) row(d.ImageBitmap.row(r), d.Width);
    });
  } else {
    // Rows are split only when the visiting order cannot change the result. A random mode,
    // order-dependent effects or a restriction that draws random numbers keep a single pass.
    const bool split = !randomMode && effects.orderFree() && !b.restriction.drawsRandom();
    done = passRows(d.Height, d.Width, split, progress, [&](int r0, int r1) {
      RestrictionTest test = b.restriction;  // each thread its own
      for (int r = r0; r < r1; ++r) {
        uint8_t* image = d.ImageBitmap.row(r);
        for (int c = 0; c < d.Width; ++c) {
          uint8_t* pixel = image + 3 * c;
          if (restricted && !test(pixel)) continue;
          ColorRecord colour = actionColour;
          // Both texture schemes read aligned here, because the whole-image pass has no press
          // point. A fresh colour copy is taken per pixel since setColour overwrites it.
          if (texture)
            setColour(colour, textureAligned(*b.texture, r, c));
          else if (clone)
            setColour(colour, b.clone.pixelFor(r, c, d.Height));
          b.mode.inPlace(pixel, colour, effects, random);
        }
      }
    });
  }
  MixTransparency(d, effects.transparency);
  return done;
}

// --- the module ----------------------------------------------------------------------

std::unique_ptr<ActionModule> makeDrawAction(Workspace& ws) { return std::make_unique<DrawAction>(ws); }

void DrawAction::reset() {
  parameters().reset();
  clone_.unset();
  removeCloneMarker();
}

int DrawAction::clampedScheme() const { return std::clamp(settings.scheme, 0, DrawSchemeCount - 1); }

bool DrawAction::prepare(ImageDocument& d, int x, int y) {
  PaintEngine& e = ws_.paintEngine();
  const int scheme = clampedScheme();
  // The Background scheme swaps the engine's action colour for the workspace background before the
  // steps are built; other schemes leave it as it is.
  if (scheme == SchemeBackground) e.actionColour = ws_.background;
  e.WrapFreeHand = settings.wrap != 0;
  const DrawBinding b = binding(x, y);
  const bool solid = isSolidBrush(ws_.brush);
  d.MixedOutline = drawMixedOutline(scheme, solid);
  e.setPixelStep(makeDrawStep(b, solid));
  // The gradient gets a second step only in the outline case, forced to mix the two colours;
  // otherwise it gets none.
  e.setGradientPixelStep(d.MixedOutline ? makeDrawStep(b, solid, true) : nullptr);
  return true;
}

DrawBinding DrawAction::binding(int pressX, int pressY) {
  DrawBinding b;
  b.scheme = clampedScheme();
  b.mode = BlendMode(ws_.blendModeParams(settings.blendMode, settings.complement != 0, settings.bitShift));
  const ColorRecord& background = ws_.background;
  b.restriction = ws_.restrictionTest();
  b.background = background;
  // The binding points at the workspace palette and texture, but the clone source is copied as a
  // value, so a source set mid-stroke does not change the bound one.
  b.palette = &ws_.palette.entries;
  b.texture = ws_.TextureImage.empty() ? nullptr : &ws_.TextureImage;
  b.pressX = pressX;
  b.pressY = pressY;
  b.clone = clone_;
  return b;
}

void DrawAction::applyOnImage() {
  ImageDocument* d = ws_.startWholeImage(Workspace::WholeImageOrder::PrepareFirst);
  if (!d) return;
  // The press point is unused here, since DrawOnWholeImage reads both texture schemes aligned.
  DrawBinding b = binding(0, 0);
  // Only the Background scheme paints the background colour; every other scheme starts from the
  // foreground.
  const ColorRecord colour = clampedScheme() == SchemeBackground ? ws_.background : ws_.foreground;
  DrawOnWholeImage(*d, b, colour, ws_.paintEngine().effects, ws_.random, ws_.passProgress());
  ws_.CommitImage();
  ws_.RefreshView();
}

// --- the clone source and its marker ----------------------------------------------------

bool DrawAction::modifierPress(int slot, KeyState, int x, int y) {
  // A new source point clears any marker and becomes its own anchor. Setting used to false makes
  // the next image-scheme press keep this exact point.
  removeCloneMarker();
  clone_.x = clone_.anchorX = x;
  clone_.y = clone_.anchorY = y;
  clone_.slot = slot;
  clone_.image = &ws_.document(slot).BackupBitmap;
  clone_.used = false;
  return true;
}

bool DrawAction::mouseDown(ImageDocument&, KeyState, int x, int y) {
  if (settings.scheme == SchemeImageAligned || settings.scheme == SchemeImageFixed) cloneMarkerPress(x, y);
  return false;
}

bool DrawAction::mouseMove(ImageDocument& d, KeyState, int x, int y) {
  PaintEngine& engine = ws_.paintEngine();
  if (d.DragMode == 22 && engine.active() && engine.document() == &d) moveCloneMarker(x, y);
  return false;
}

bool DrawAction::mouseUp(ImageDocument&, KeyState, int, int) {
  removeCloneMarker();
  return false;
}

void DrawAction::pictureGone(int slot) {
  // The marker and the source can live on different documents, so each is checked against the gone
  // slot separately.
  if (markerSlot_ == slot) removeCloneMarker();
  if (clone_.slot == slot) clone_.unset();
}

void DrawAction::cloneMarkerPress(int x, int y) {
  if (!clone_.isSet()) {
    // Without a source, the press only shows a message, and the stroke's step paints nothing.
    ws_.ShowMessageBox(13);
    return;
  }
  // Image Aligned moves the source by the distance between presses, keeping the source-to-brush
  // offset: source (100, 50), last anchor (200, 200) and a press at (230, 210) give (130, 60).
  // Image Fixed restarts at the same point every stroke.
  if (settings.scheme == SchemeImageAligned && clone_.used) {
    clone_.x += x - clone_.anchorX;
    clone_.y += y - clone_.anchorY;
  }
  clone_.anchorX = x;
  clone_.anchorY = y;
  const int w = clone_.image->width(), h = clone_.image->height();
  if (clone_.x < 0) clone_.x += w;
  if (clone_.y < 0) clone_.y += h;
  // Wrapped once; a source still outside the picture is brought into it.
  clone_.x = wrapIndex(clone_.x, w);
  clone_.y = wrapIndex(clone_.y, h);
  clone_.used = true;
  removeCloneMarker();
  const int size = std::max(ws_.brush.Size, 1);
  // An ellipse with a white outline and a red diagonal-cross fill.
  vect::Object marker;
  marker.kind = vect::Kind::Ellipse;
  marker.id = CloneMarkerId;
  marker.style = vect::Visible;
  marker.look.penColor = ColorRecord::colorRef(255, 255, 255);
  marker.look.brushColor = ColorRecord::colorRef(255, 0, 0);
  marker.look.brushStyle = vect::BrushStyle::DiagCross;
  // The marker is centred on the source: size 9 at (50, 50) spans (46, 46) to (54, 54).
  marker.points = markerBox(clone_.x - size / 2, clone_.y - size / 2, size);
  QRectF changed;
  // add returns the identifier that moveCloneMarker and removeCloneMarker use, and reports the
  // area to redraw through changed.
  marker_ = ws_.document(clone_.slot).vectors.add(std::move(marker), &changed);
  markerSlot_ = clone_.slot;
  markerSize_ = size;
  ws_.layerChanged(markerSlot_, changed);
}

void DrawAction::moveCloneMarker(int x, int y) {
  if (markerSlot_ < 0 || !clone_.isSet()) return;
  const int w = clone_.image->width(), h = clone_.image->height();
  // This wraps by one width only: in a picture 100 wide, -10 gives 90 and 120 gives 20, while 100
  // itself stays.
  const auto once = [](int v, int n) { return v < 0 ? v + n : v > n ? v - n : v; };
  // The marker follows the same anchor offset that pixelFor applies to the source column, centred
  // on that point.
  const int left = once(clone_.x + x - clone_.anchorX - markerSize_ / 2, w);
  const int top = once(clone_.y + y - clone_.anchorY - markerSize_ / 2, h);
  ws_.layerChanged(markerSlot_, ws_.document(markerSlot_).vectors.setPoints(marker_, markerBox(left, top, markerSize_)));
}

void DrawAction::removeCloneMarker() {
  if (markerSlot_ < 0) return;
  ws_.layerChanged(markerSlot_, ws_.document(markerSlot_).vectors.remove(marker_));
  markerSlot_ = marker_ = -1;
}

}  // namespace q24
