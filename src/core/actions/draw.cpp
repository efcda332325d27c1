#include "actions/draw.h"

#include "paint/blend.h"

namespace q24 {

namespace {

constexpr const char* SchemeNames[DrawSchemeCount] = {
    "Foreground",   "Background",      "Mixed",         "SolidMix",      "Palette",
    "SolidPalette", "Texture Aligned", "Texture Fixed", "Image Aligned", "Image Fixed",
};

int wrapped(int v, int n) {
  const int r = v % n;
  return r < 0 ? r + n : r;
}

void setColour(ColorRecord& colour, const uint8_t* bgr) { colour.setRgb(bgr[2], bgr[1], bgr[0]); }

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
      if (work[c] == 0 || mask[c] >= work[c]) continue;
      const uint8_t* source = backup + 3 * c;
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
    if (b_.mode.index() <= 0) {
      walk(row, left, right, [&](const PixelContext& px) {
        blender.blendTwoColours(px, fg.pixel.data(), b_.background.pixel.data(), solid_);
      });
      return;
    }
    walk(row, left, right, [&](const PixelContext& px) {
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
    const bool clone = b_.scheme == SchemeImageAligned || b_.scheme == SchemeImageFixed;
    walk(row, left, right, [&](const PixelContext& px) {
      const uint8_t* from;
      if (clone) {
        from = b_.clone.pixelFor(px.row, px.column, height);
      } else if (fixed) {
        const Plane24& t = *b_.texture;
        from = t.at(wrapped(t.width() / 2 + px.column - b_.pressX, t.width()),
                    wrapped(t.height() / 2 + px.row - pressRow, t.height()));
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
  return scheme >= 0 && scheme < DrawSchemeCount ? SchemeNames[scheme] : "";
}

const uint8_t* CloneSource::pixelFor(int row, int column, int height) const {
  const int h = image->height(), w = image->width();
  return image->at(wrapped(column + x - anchorX, w), wrapped(row + anchorY + h - y - height, h));
}

const uint8_t* textureAligned(const Plane24& texture, int row, int column) {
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
      if (b.texture != nullptr && !b.texture->empty()) return std::make_unique<PictureStep>(b);
      break;
    case SchemeImageAligned:
    case SchemeImageFixed:
      if (!b.clone.isSet()) return std::make_unique<NothingStep>();
      return std::make_unique<PictureStep>(b);
    default:
      break;
  }
  return std::make_unique<PlainColourStep>(b.restriction, b.mode);
}

bool DrawOnWholeImage(ImageDocument& d, DrawBinding& b, const ColorRecord& actionColour,
                      const CapturedEffects& effects, Random& random, const ProgressFn& progress) {
  const bool texture = (b.scheme == SchemeTextureAligned || b.scheme == SchemeTextureFixed) &&
                       b.texture != nullptr && !b.texture->empty();
  const bool clone = (b.scheme == SchemeImageAligned || b.scheme == SchemeImageFixed) && b.clone.isSet();
  const bool restricted = b.restriction.active();
  bool stopped = false;
  for (int r = 0; r < d.Height; ++r) {
    if (progress && progress(r, d.Height)) {
      stopped = true;
      break;
    }
    uint8_t* image = d.ImageBitmap.row(r);
    for (int c = 0; c < d.Width; ++c) {
      uint8_t* pixel = image + 3 * c;
      if (restricted && !b.restriction(pixel)) continue;
      ColorRecord colour = actionColour;
      if (texture)
        setColour(colour, textureAligned(*b.texture, r, c));
      else if (clone)
        setColour(colour, b.clone.pixelFor(r, c, d.Height));
      b.mode.inPlace(pixel, colour, effects, random);
    }
  }
  if (progress) progress(100, 100);
  MixTransparency(d, effects.transparency);
  return !stopped;
}

}  // namespace q24
