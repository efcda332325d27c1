/*
 * Turns a press, mouse moves and a release over one document into brush dabs and brush-drawn
 * shapes, then paints their coverage through the bound PixelStep. BeginStroke binds the document,
 * a clamped copy of the brush, the rasterizer and the blender; ContinueFreeHand lays the dabs of
 * each free-hand segment; EndStroke renders the dragged shape chosen by DragMode, runs the shadow
 * pass and commits. Every shape goes through RenderShape: ComputeDabRect, rasterising into
 * WorkMask, scratches and filters, then strokeWalk into walkRows. The changed rectangles collect
 * in dirty_ and are sent as one repaint per move or release. A text waiting between presses is
 * kept in text_ and textDocument_, apart from the running stroke's document_.
 */
#include "paint/stroke_engine.h"

#include <algorithm>
#include <cstring>
#include <cmath>

#include "paint/linear_gradient.h"
#include "paint/shadow.h"
#include "platform/ipl/detail.h"

namespace q24 {

namespace {

constexpr int MinPoint = -8192, MaxPoint = 24575;
constexpr int MaxBrushSize = 1000;

// Every coordinate the engine receives passes through here before it is stored or drawn.
int held(int v) { return std::clamp(v, MinPoint, MaxPoint); }

// NaN becomes 0 and other values are cut to 0..hi, so sane(-1, 10) gives 0 and sane(12, 10) gives
// 10.
float sane(float v, float hi) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, hi); }

// Bounding box of both rectangles, where an empty one counts as nothing. dirty_ starts empty, so
// its first refresh simply takes that rectangle.
PlaneRect unite(const PlaneRect& a, const PlaneRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.top, b.top), std::max(a.bottom, b.bottom), std::min(a.left, b.left),
          std::max(a.right, b.right)};
}

}  // namespace

BrushSettings drawableBrush(const BrushSettings& in) {
  BrushSettings b = in;
  b.Capacity = std::clamp(b.Capacity, 0, FixedOne);
  b.Size = std::clamp(b.Size, 0, MaxBrushSize);
  // Step, DensityStep and the two kernels have a lower bound of 1, not 0.
  b.Step = std::clamp(b.Step, 1, MaxBrushSize);
  b.FallFact = std::clamp(b.FallFact, 0, 100);
  // NaN is tested first because std::clamp hands a NaN back unchanged, since every comparison with
  // it is false.
  b.FallFactor = std::isnan(b.FallFactor) ? 0.0 : std::clamp(b.FallFactor, 0.0, 1.0);
  b.InvertBias = std::clamp(b.InvertBias, 0, 255);
  b.Thickness = std::clamp(b.Thickness, 0, MaxBrushSize / 5);
  b.PointNumber = std::clamp(b.PointNumber, 0, MaxBrushSize);
  b.VaryIntensity = std::clamp(b.VaryIntensity, 0, 255);
  b.Spacing = std::clamp(b.Spacing, -MaxBrushSize, MaxBrushSize);
  b.Jitter = std::clamp(b.Jitter, 0, 100);
  b.Loop = std::clamp(b.Loop, 0, 20);
  b.SFade = std::clamp(b.SFade, 0, MaxBrushSize);
  b.CFade = std::clamp(b.CFade, 0, FixedOne);
  b.Sizevary = sane(b.Sizevary, 10);
  b.CapVary = sane(b.CapVary, 10);
  b.Colorvary = std::clamp(b.Colorvary, 0, 128);
  b.DensityStep = std::clamp(b.DensityStep, 1, MaxBrushSize);
  b.Bkernel = std::clamp(b.Bkernel, 1, 99);
  b.Mkernel = std::clamp(b.Mkernel, 1, 99);
  b.CloseIterate = std::clamp(b.CloseIterate, 0, 99);
  b.ROItol = std::clamp(b.ROItol, 0, MaxBrushSize);
  b.ScrNumber = std::clamp(b.ScrNumber, 0, 100);
  b.ScrThick = std::clamp(b.ScrThick, 0, MaxBrushSize / 5);
  return b;
}

PaintEngine::PaintEngine(StrokeHost& host, Random& random) : host_(host), random_(random) {}

// Besides the pointer, the size is compared with the one recorded at the press. A document that
// was resized since then fails, and the callers abandon the stroke.
bool PaintEngine::documentStillThere() const {
  return document_ != nullptr && document_->hasImage() && document_->Width == width_ &&
         document_->Height == height_;
}

// DragMode is reset only while the document still passes the check. The pending dirty rectangle is
// dropped without a repaint.
void PaintEngine::abandon() {
  if (documentStillThere()) document_->DragMode = 0;
  document_ = nullptr;
  dirty_ = {};
  if (preview_.kind != PreviewOutline::None) {
    preview_ = {};
    host_.previewChanged();
  }
}

void PaintEngine::refresh(const PlaneRect& rect) { dirty_ = unite(dirty_, rect); }

// One RefreshView carries the union of everything refreshed since the last flush.
void PaintEngine::flushRefresh() {
  if (!dirty_.empty()) host_.RefreshView(dirty_);
  dirty_ = {};
}

// --- the stroke ------------------------------------------------------------------------

void PaintEngine::BeginStroke(ImageDocument& d, const StrokeSettings& settings, int x, int y) {
  // A document without an image or any missing settings pointer makes the press do nothing.
  if (!d.hasImage() || settings.brush == nullptr || settings.brushTypes == nullptr ||
      settings.bump == nullptr || settings.shadow == nullptr)
    return;
  x = held(x);
  y = held(y);
  // In text mode, a press with no text waiting on this document opens the text dialog instead of a
  // stroke. A press while the text waits falls through and becomes the stroke whose release stamps
  // it.
  if (settings.dragMode == 6 && !(textPending_ && textDocument_ == &d)) {
    beginText(d, x, y);
    return;
  }
  document_ = &d;
  // Recorded for documentStillThere, so a resize during the stroke is noticed.
  width_ = d.Width;
  height_ = d.Height;
  settings_ = settings;
  // Fades, variation and shape modes change brush_, never the caller's settings.
  brush_ = drawableBrush(*settings.brush);
  types_ = *settings.brushTypes;
  jitterHand_ = settings.jitterHand;

  d.StrokeStartX = x;
  d.StrokeStartY = y;
  d.StrokeEndX = x;
  d.StrokeEndY = y;
  raster_.bind(&d.dc[ImageDocument::WorkMaskDc], &d.dc[ImageDocument::MaskDc], &brush_, &types_,
               &random_);
  // The contour clips only when its bitmap has exactly the picture's size.
  const bool contour = settings.clipToContour && d.ContourBitmap &&
                       d.ContourBitmap->width() == d.Width && d.ContourBitmap->height() == d.Height;
  raster_.setContourClip(contour ? &*d.ContourBitmap : nullptr, &d.ContourHit);
  raster_.beginStroke();
  const Plane8* tile =
      settings.tile != nullptr && !settings.tile->empty() ? settings.tile : nullptr;
  // An empty tile is stored as null, so the walks skip the tile cap entirely.
  settings_.tile = tile;
  blender_ = DabBlender(brush_, *settings.bump, effects, &d.WorkMaskBitmap, tile, random_);
  DabRect = {};
  dirty_ = {};

  const int mode = settings.dragMode;
  // Fades are off for mode 22.
  BeginFades(mode != 22);
  host_.strokeRule();
  if (StartNewStroke) d.clearMasks();
  d.DragMode = mode;
  anchorX_ = lastX_ = x;
  anchorY_ = lastY_ = y;
  // The pen width of the preview outline is the brush size at the press.
  penWidth_ = brush_.Size;
  if (mode == 6) {
    // This press takes the waiting text; its release stamps it.
    textPending_ = false;
    setTextPreview(x, y);
  } else {
    preview_ = {};
    host_.previewChanged();
  }
  // The step is rebound on every press, because the document, blender and colour it writes to may
  // differ.
  if (step_) step_->bind(StrokeTargets{&d, &blender_, &actionColour, &random_});
}

void PaintEngine::ContinueFreeHand(int x, int y) {
  if (!documentStillThere()) {
    abandon();
    return;
  }
  ImageDocument& d = *document_;
  // The new point becomes the segment's end; its start is still the previous point, set at the end
  // of the last call.
  x = lastX_ = held(x);
  y = lastY_ = held(y);
  d.StrokeEndX = x;
  d.StrokeEndY = y;
  PlaceDabs(jitterHand_);
  // When either end left the picture, WrapSegment shifted both ends by the picture's extent, and
  // the shifted copy is drawn as well.
  if (WrapSegment()) PlaceDabs(jitterHand_);
  // Fades advance one step per mouse move, however many dabs the segment laid.
  if (sizeFade_.on || capacityFade_.on) FadeStep();
  host_.RecordStrokeFrame();
  flushRefresh();
  // This move's end becomes the next segment's start.
  d.StrokeStartX = x;
  d.StrokeStartY = y;
}

void PaintEngine::MoveOutline(int x, int y) {
  if (!documentStillThere()) {
    abandon();
    return;
  }
  lastX_ = held(x);
  lastY_ = held(y);
  setPreview(lastX_, lastY_);
}

void PaintEngine::setPreview(int x, int y) {
  PreviewOutline p;
  // Modes without an outline, free-hand among them, leave the preview as it is.
  switch (document_->DragMode) {
    case 1:
    case 2:
      p.kind = PreviewOutline::Line;
      break;
    case 3:
    case 7:
    case 10:
      p.kind = PreviewOutline::Rectangle;
      break;
    case 4:
    case 8:
    case 11:
      p.kind = PreviewOutline::Ellipse;
      break;
    case 5:
    case 9:
    case 12:
      p.kind = PreviewOutline::Circle;
      break;
    default:
      return;
  }
  const int mode = document_->DragMode;
  p.x1 = anchorX_;
  p.y1 = anchorY_;
  p.x2 = x;
  p.y2 = y;
  // The gradient (2) and modes 10 and above are outlined one pixel wide; the others use the brush
  // size.
  p.penWidth = mode == 2 || mode >= 10 ? 1 : penWidth_;
  preview_ = p;
  host_.previewChanged();
}

void PaintEngine::EndStroke(int x, int y) {
  if (!documentStillThere()) {
    abandon();
    return;
  }
  ImageDocument& d = *document_;
  x = held(x);
  y = held(y);
  // The outline lives over the view, not in the picture: it only goes away.
  if (preview_.kind != PreviewOutline::None) {
    preview_ = {};
    host_.previewChanged();
  }
  d.StrokeEndX = x;
  d.StrokeEndY = y;
  // Modes 10 to 12 set Size to 1, and the saved brush is put back after the shadow pass.
  const BrushSettings saved = brush_;
  const int mode = d.DragMode;
  // Mode 22 renders nothing at the release, because its dabs were laid during the moves.
  if (mode != 22) {
    d.DragMode = 0;
    // The image is restored before the final shape is rendered.
    if (StartNewStroke) host_.RestoreImage();
    // StrokeStart is still the press point for shapes, because MoveOutline never changes it. A
    // press at (10,10) and release at (40,30) give dx 30 and dy 20.
    const int dx = x - d.StrokeStartX, dy = y - d.StrokeStartY;
    switch (mode) {
      case 1:
        ShapeKind = 1;
        // A line with a size or capacity fade is drawn dab by dab. Otherwise it is a single
        // segment.
        if (!LineWithFades()) RenderShape();
        break;
      case 7:
      case 8:
        ShapeKind = mode;
        RenderShape();
        break;
      case 10:
      case 11:
        brush_.Size = 1;
        // 10 and 11 are the one-pixel forms of 3 and 4, as 12 is of 5.
        renderFilled(mode == 10 ? 3 : 4, dx, dy);
        break;
      case 3:
      case 4:
        renderFilled(mode, dx, dy);
        break;
      case 12:
        brush_.Size = 1;
        renderFilled(5, dx, dy);
        break;
      case 5:
      case 9:
        renderFilled(mode, dx, dy);
        break;
      case 2:
        renderGradient(x, y);
        break;
      case 6:
        renderText(x, y);
        break;
      default:
        break;
    }
  }
  d.DragMode = 0;
  // Action kind 2 gets neither the shadow nor the commit.
  if (settings_.actionKind != 2) {
    // The box is grown by the shadow's rectangle, so Backup also takes the shadow's pixels.
    PlaneRect box{d.ChangedTop, d.ChangedBottom, d.ChangedLeft, d.ChangedRight};
    const PlaneRect shadow = ShadowPass(d.ImageBitmap, d.MaskBitmap, box, *settings_.shadow);
    refresh(shadow);
    if (!shadow.empty())
      box = {std::min(box.top, shadow.top), std::max(box.bottom, shadow.bottom), std::min(box.left, shadow.left),
             std::max(box.right, shadow.right)};
    host_.CommitImage(box);
  }
  brush_ = saved;
  EndFades();
  flushRefresh();
  // With document_ null, active() is false until the next press.
  document_ = nullptr;
}

// --- text ----------------------------------------------------------------------------

void PaintEngine::beginText(ImageDocument& d, int x, int y) {
  // Any text already waiting, on any document, is dropped first.
  dropText();
  // DragMode stays 0 while the dialog is open and becomes 6 only once a text is accepted.
  d.DragMode = 0;
  Plane8 bitmap = host_.askForText(x, y);
  // Cancel, an empty text, or the picture gone while the dialog was open.
  if (bitmap.empty() || !d.hasImage()) return;
  text_ = std::move(bitmap);
  ++textGeneration_;
  textPending_ = true;
  textDocument_ = &d;
  d.DragMode = 6;
  setTextPreview(x, y);
}

void PaintEngine::setTextPreview(int x, int y) {
  if (text_.empty()) return;
  PreviewOutline p;
  p.kind = PreviewOutline::Text;
  // The bitmap is centred on the mouse. A 41×10 bitmap at (100,50) gives x1 80, y1 45, x2 121, y2
  // 55.
  p.x1 = x - text_.width() / 2;
  p.y1 = y - text_.height() / 2;
  p.x2 = p.x1 + text_.width();
  p.y2 = p.y1 + text_.height();
  preview_ = p;
  host_.previewChanged();
}

void PaintEngine::MoveText(ImageDocument& d, int x, int y) {
  if (text_.empty() || textDocument_ != &d) return;
  lastX_ = held(x);
  lastY_ = held(y);
  setTextPreview(lastX_, lastY_);
}

void PaintEngine::dropText() {
  const bool had = !text_.empty();
  text_ = {};
  textPending_ = false;
  // The running stroke's document is left alone, because its own EndStroke resets DragMode.
  if (textDocument_ && textDocument_->DragMode == 6 && textDocument_ != document_)
    textDocument_->DragMode = 0;
  textDocument_ = nullptr;
  // The generation moves only when there was a bitmap to drop.
  if (had) ++textGeneration_;
  if (preview_.kind == PreviewOutline::Text) {
    preview_ = {};
    host_.previewChanged();
  }
}

void PaintEngine::dropTextOn(const ImageDocument* document) {
  if (textDocument_ == document) dropText();
}

void PaintEngine::renderText(int x, int y) {
  ImageDocument& d = *document_;
  // A release on another document, or with no text, stamps nothing.
  if (text_.empty() || textDocument_ != &d) return;
  // This is the same centring as setTextPreview, so the stamp lands where the outline was shown.
  d.StrokeStartX = x - text_.width() / 2;
  d.StrokeStartY = y - text_.height() / 2;
  d.StrokeEndX = d.StrokeStartX + text_.width();
  d.StrokeEndY = d.StrokeStartY + text_.height();
  ShapeKind = 6;
  ShapeRadius = 0;
  RenderShape();
  text_ = {};
  ++textGeneration_;
  textDocument_ = nullptr;
}

void PaintEngine::stampText() {
  ImageDocument& d = *document_;
  const int x0 = d.StrokeStartX, y0 = d.StrokeStartY;
  // Columns are cut to the picture. With x0 -5, a 20-wide text and a 10-wide picture, tx runs
  // 5..14 and writes picture columns 0..9.
  const int left = std::max(0, -x0), right = std::min(text_.width(), d.Width - x0);
  if (left >= right) return;
  // Rows are cut the same way, in picture rows counted from the top. OR merges the text with
  // coverage already in WorkMask.
  for (int ty = std::max(0, -y0); ty < text_.height() && y0 + ty < d.Height; ++ty) {
    const uint8_t* src = text_.pictureRow(ty);
    uint8_t* dst = d.WorkMaskBitmap.pictureRow(y0 + ty) + x0;
    for (int tx = left; tx < right; ++tx) dst[tx] |= src[tx];
  }
}

void PaintEngine::renderGradient(int x, int y) {
  ImageDocument& d = *document_;
  // A drag of zero length draws no gradient.
  if (x == d.StrokeStartX && y == d.StrokeStartY) return;
  mgl::Context& work = d.dc[ImageDocument::WorkMaskDc];
  RasteriseLinearGradient(work, d.StrokeStartX, d.StrokeStartY, x, y);
  d.masksTouched();
  work.setColorCI(255);
  // The gradient weights the whole picture, so the changed box is all of it.
  d.ChangedTop = 0;
  d.ChangedBottom = d.Height;
  d.ChangedLeft = 0;
  d.ChangedRight = d.Width;
  // The gradient's own step is swapped in only for this walk and swapped back after it, so step_
  // keeps the stroke's step.
  if (gradientStep_) {
    gradientStep_->bind(StrokeTargets{&d, &blender_, &actionColour, &random_});
    std::swap(step_, gradientStep_);
  }
  blender_.setCapacity(brush_.Capacity);
  // strokeWalk takes right before left, so this walks rows 0..Height and columns 0..Width.
  strokeWalk(0, d.Height, d.Width, 0);
  if (gradientStep_) std::swap(step_, gradientStep_);
  refresh({0, d.Height, 0, d.Width});
}

void PaintEngine::renderFilled(int mode, int dx, int dy) {
  ImageDocument& d = *document_;
  const ColorRecord colour = actionColour;
  if (mode == 3 || mode == 4) {
    // The rounding radius is half the shorter side. dx 30 and dy 20 give 10, and a flat drag of 0
    // draws nothing.
    ShapeRadius = std::min(std::abs(dx), std::abs(dy)) / 2;
    if (ShapeRadius == 0) return;
    // MixedOutline draws the outline first in the background colour, then the filled shape in the
    // action colour over it.
    if (d.MixedOutline) {
      actionColour = backgroundColour;
      ShapeKind = mode == 3 ? 7 : 8;
      RenderShape();
      actionColour = colour;
      raster_.beginShapeColour();
    }
    ShapeKind = mode;
    RenderShape();
    return;
  }
  // Circles: centred on the press point.
  ShapeRadius = std::max(std::abs(dx), std::abs(dy));
  if (ShapeRadius == 0) return;
  const int cx = d.StrokeStartX, cy = d.StrokeStartY;
  d.StrokeStartX = cx - ShapeRadius - 2;
  d.StrokeStartY = cy - ShapeRadius - 2;
  d.StrokeEndX = cx + ShapeRadius + 2;
  d.StrokeEndY = cy + ShapeRadius + 2;
  // Mode 9 is the outline only; 5 and 12 draw a filled dab.
  if (mode == 9) {
    ShapeKind = 2;
    RenderShape();
    return;
  }
  if (d.MixedOutline) {
    actionColour = backgroundColour;
    ShapeKind = 2;
    RenderShape();
    actionColour = colour;
    raster_.beginShapeColour();
  }
  ShapeKind = 0;
  RenderShape();
}

// --- dabs ------------------------------------------------------------------------------

int PaintEngine::varied(int value, float vary) {
  // The result is value + round(vary·value) − random_.mod(spread). Value 20 with vary 0.5 gives 30
  // − mod(20). The spread is held within int32 and a negative one becomes 0.
  const int64_t spread = roundEven(2.0 * vary * value);
  const int64_t v = int64_t{value} + roundEven(static_cast<double>(vary) * value) -
                    random_.mod(static_cast<int32_t>(std::clamp<int64_t>(spread, 0, INT32_MAX)));
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void PaintEngine::PlaceDabs(bool jitter) {
  ImageDocument& d = *document_;
  // The stroke points, size, step, capacity and colour are restored at the end, so variation and
  // jitter affect only this call.
  const int sx = d.StrokeStartX, sy = d.StrokeStartY, ex = d.StrokeEndX, ey = d.StrokeEndY;
  const int size = brush_.Size, step = brush_.Step, capacity = brush_.Capacity;
  const ColorRecord colour = actionColour;
  auto varyCapacity = [&] {
    if (brush_.CapVary > 0)
      brush_.Capacity = std::clamp(varied(brush_.Capacity, brush_.CapVary), 0, FixedOne);
  };
  if (!jitter) {
    actionColour = VaryColour(actionColour);
    ShapeKind = 1;
    if (brush_.Sizevary > 0)
      brush_.Size = std::clamp(varied(brush_.Size, brush_.Sizevary), 0, MaxBrushSize);
    varyCapacity();
    RenderShape();
  } else {
    // The earlier dabs are copied from Image into Backup over the last DabRect, and the rasterizer
    // clears that rectangle.
    if (!brush_.Connect) {
      // Unconnected dabs build up: the next one blends over what the earlier
      // ones painted, not over the picture as the stroke found it.
      commitRect(DabRect);
      raster_.clearDabRect(DabRect);
    }
    brush_.Step = 1;
    // The footprint is a filled dab, or a filled square when it is not circular.
    ShapeKind = brush_.CircularFootprint ? 0 : 3;
    // The radius is half the size, at least 1. Size 9 gives 4.
    ShapeRadius = brush_.Size <= 1 ? 1 : brush_.Size / 2;
    if (brush_.Sizevary > 0)
      ShapeRadius = std::clamp(varied(ShapeRadius, brush_.Sizevary), 0, MaxBrushSize);
    varyCapacity();
    const int r = ShapeRadius;
    // The bounds sit r + 2 around the start point, the layout RenderShape expects for a dab's
    // centre.
    d.StrokeStartX = sx - r - 2;
    d.StrokeStartY = sy - r - 2;
    d.StrokeEndX = sx + r + 2;
    d.StrokeEndY = sy + r + 2;
    brush_.Size = 1;
    if (brush_.Jitter <= 0) {
      RenderShape();
    } else {
      const int J = brush_.Jitter;
      // Loop + 1 dabs are laid. Each offset adds to the last, so the dabs wander from the start
      // rather than scatter around it.
      for (int i = 0; i <= brush_.Loop; ++i) {
        const int dx = J - random_.mod(2 * J);
        const int dy = J - random_.mod(2 * J);
        d.StrokeStartX += dx;
        d.StrokeStartY += dy;
        d.StrokeEndX += dx;
        d.StrokeEndY += dy;
        // The sampled colour is Backup's pixel at the dab's corner, cut into the picture, read
        // with the bytes in blue, green, red order.
        if (SampleColour) {
          const int px = std::clamp(d.StrokeStartX, 0, d.Width - 1);
          const int py = std::clamp(d.StrokeStartY, 0, d.Height - 1);
          const uint8_t* p = d.BackupBitmap.pictureRow(py) + 3 * px;
          actionColour = VaryColour(ColorRecord::fromRgb(p[2], p[1], p[0]));
        } else {
          actionColour = VaryColour(colour);
        }
        RenderShape();
      }
    }
  }
  d.StrokeStartX = sx;
  d.StrokeStartY = sy;
  d.StrokeEndX = ex;
  d.StrokeEndY = ey;
  brush_.Size = size;
  brush_.Step = step;
  brush_.Capacity = capacity;
  actionColour = colour;
}

ColorRecord PaintEngine::VaryColour(const ColorRecord& colour) {
  const int v = brush_.Colorvary;
  if (v <= 0) return colour;
  // One offset is added to all three channels, so the colour moves in brightness, each channel cut
  // to 0..255.
  const int offset = v - random_.mod(2 * v);
  ColorRecord c = colour;
  c.setRgb(std::clamp(colour.red() + offset, 0, 255), std::clamp(colour.green() + offset, 0, 255),
           std::clamp(colour.blue() + offset, 0, 255));
  return c;
}

bool PaintEngine::WrapSegment() {
  if (!WrapFreeHand) return false;
  ImageDocument& d = *document_;
  bool moved = false;
  // Both ends move together, at most once per axis per call. With MaxX 499, a segment from -3 to 5
  // becomes 496 to 504.
  auto wrapAxis = [&moved](int& a, int& b, int max) {
    if (a < 0 || b < 0) {
      a += max;
      b += max;
      moved = true;
    } else if (a > max || b > max) {
      a -= max;
      b -= max;
      moved = true;
    }
  };
  wrapAxis(d.StrokeStartX, d.StrokeEndX, d.MaxX());
  wrapAxis(d.StrokeStartY, d.StrokeEndY, d.MaxY());
  return moved;
}

void PaintEngine::commitRect(const PlaneRect& rect) {
  ImageDocument& d = *document_;
  d.BackupBitmap.copyBox(d.ImageBitmap, rect.top, rect.bottom, rect.left, rect.right);
}

bool PaintEngine::ComputeDabRect() {
  ImageDocument& d = *document_;
  // The margin is the shape's reach, plus the ROI tolerance, plus 2.
  const int extra = raster_.shapeReach(ShapeKind, ShapeRadius) + brush_.ROItol + 2;
  // Picture y becomes a plane row as MaxY() − y, so y 10 in a picture with MaxY 99 is row 89.
  const int r1 = d.MaxY() - d.StrokeStartY, r2 = d.MaxY() - d.StrokeEndY;
  // The edges are cut to the planes; a shape wholly off the picture yields an empty DabRect and
  // nothing is drawn.
  DabRect.top = std::clamp(std::min(r1, r2) - extra, 0, d.Height);
  DabRect.bottom = std::clamp(std::max(r1, r2) + extra, 0, d.Height);
  DabRect.left = std::clamp(std::min(d.StrokeStartX, d.StrokeEndX) - extra, 0, d.Width);
  DabRect.right = std::clamp(std::max(d.StrokeStartX, d.StrokeEndX) + extra, 0, d.Width);
  if (DabRect.empty()) return false;
  // The changed box only ever grows during a stroke.
  d.ChangedTop = std::min(d.ChangedTop, DabRect.top);
  d.ChangedBottom = std::max(d.ChangedBottom, DabRect.bottom);
  d.ChangedLeft = std::min(d.ChangedLeft, DabRect.left);
  d.ChangedRight = std::max(d.ChangedRight, DabRect.right);
  d.extendMasks(DabRect.top, DabRect.bottom, DabRect.left, DabRect.right);
  return true;
}

void PaintEngine::RenderShape() {
  if (!ComputeDabRect()) return;
  ImageDocument& d = *document_;
  // The contour hit is reset for each shape.
  d.ContourHit = false;
  const int sx = d.StrokeStartX, sy = d.StrokeStartY, ex = d.StrokeEndX, ey = d.StrokeEndY;
  const int r = ShapeRadius;
  // The shape's own rectangle, inclusive plane bounds, for the scratches.
  PlaneRect shape{std::min(d.MaxY() - sy, d.MaxY() - ey), std::max(d.MaxY() - sy, d.MaxY() - ey),
                  std::min(sx, ex), std::max(sx, ex)};
  switch (ShapeKind) {
    case 0:
    case 2: {
      // The dab's centre is recovered from the bounds set r + 2 around it, by PlaceDabs and
      // renderFilled.
      const int cx = sx + r + 2, cy = sy + r + 2;
      raster_.dab(cx, cy, r, ShapeKind == 2);
      shape = {d.MaxY() - cy - r, d.MaxY() - cy + r, cx - r, cx + r};
      break;
    }
    case 1:
      raster_.segment(sx, sy, ex, ey);
      break;
    case 3:
    case 7:
      raster_.rectangle(sx, sy, ex, ey, r, ShapeKind == 7);
      break;
    case 4:
    case 8:
      raster_.ellipse(sx, sy, ex, ey, r, ShapeKind == 8);
      break;
    case 6:
      stampText();
      break;
    default:
      break;
  }
  // Scratches run only when the brush has some. The filters always run, and the capacity is reset
  // per shape because fades and variation change it between shapes.
  if (brush_.Scratch > 0) raster_.scratches(shape, DabRect);
  raster_.filters(DabRect);
  blender_.setCapacity(brush_.Capacity);
  strokeWalk(DabRect.top, DabRect.bottom, DabRect.right, DabRect.left);
  refresh(DabRect);
}

void PaintEngine::strokeWalk(int top, int bottom, int right, int left) {
  // With no step bound or the document gone, the walk does nothing.
  if (!step_ || !documentStillThere()) return;
  walkRows(*document_, settings_.tile, {top, bottom, left, right}, nullptr);
}

bool PaintEngine::areaWalk(ImageDocument& d, const StrokeSettings& settings, const AreaWalk& walk) {
  // Nothing to walk counts as not stopped.
  if (!step_ || !d.hasImage() || settings.brush == nullptr || settings.bump == nullptr) return true;
  const Plane8* tile =
      settings.tile != nullptr && !settings.tile->empty() ? settings.tile : nullptr;
  const BrushSettings brush = drawableBrush(*settings.brush);
  // No stroke is running, so its blender is free.
  blender_ = DabBlender(brush, *settings.bump, effects, &d.WorkMaskBitmap, tile, random_);
  step_->bind(StrokeTargets{&d, &blender_, &actionColour, &random_});
  return walkRows(d, walk.tileCap ? tile : nullptr, walk.rect, walk.progress);
}

bool PaintEngine::walkRows(ImageDocument& d, const Plane8* tile, PlaneRect r,
                           const ProgressFn& progress) {
  // The rectangle is cut to the picture first.
  r = {std::max(r.top, 0), std::min(r.bottom, d.Height), std::max(r.left, 0),
       std::min(r.right, d.Width)};
  if (r.empty()) return true;
  PixelStep& step = *step_;
  step.regionPrepass(r.top, r.bottom, r.right, r.left);
  auto walkRow = [&](int row) {
    if (tile) {
      uint8_t* work = d.WorkMaskBitmap.row(row);
      // The tile repeats over the picture by row and column modulo its size. It lowers non-zero
      // weights to its value, and zero weights stay zero.
      const uint8_t* cap = tile->row(row % tile->height());
      for (int c = r.left; c < r.right; ++c)
        if (work[c] != 0) work[c] = std::min(work[c], cap[c % tile->width()]);
    }
    step.walkRow(row, r.left, r.right);
  };
  const int rows = r.height();
  // The rows asked about before they are walked: an Esc keeps the rows
  // before the one it came at.
  auto asked = [&](int from, int to) {
    if (!progress) return to;
    for (int row = from; row < to; ++row)
      if (progress(row - r.top, rows)) return row;
    return to;
  };
  bool stopped = false;
  // Rows that depend on each other are walked one at a time, in order.
  if (!step.rowsIndependent()) {
    for (int row = r.top; row < r.bottom && !stopped; ++row) {
      stopped = asked(row, row + 1) == row;
      if (!stopped) walkRow(row);
    }
  } else {
    // Bands between the progress reports, each large enough to be split
    // over the threads.
    const int band = progress ? std::max(128, (1 << 18) / r.width() + 1) : rows;
    for (int from = r.top; from < r.bottom && !stopped; from += band) {
      const int to = std::min(from + band, r.bottom);
      const int until = asked(from, to);
      // Rows before the stopping row in this band are still walked.
      stopped = until < to;
      ipl::detail::forRows(until - from, r.width(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) walkRow(from + y);
      });
    }
  }
  // The prepass end runs even after a stop.
  step.regionPrepassEnd();
  return !stopped;
}

// --- fades ------------------------------------------------------------------------------

void PaintEngine::BeginFades(bool off) {
  auto begin = [off](Fade& f, int type, int& value, int end, int steps) {
    f = {};
    f.saved = value;
    f.steps = steps;
    f.type = type;
    // A fade is on only for types 1..4 with steps of 0 or more, and never when `off`.
    f.on = type >= 1 && type <= 4 && !off && steps >= 0;
    if (!f.on) return;
    // Types 1 and 3 start at the current value and fall. Types 2 and 4 start at the end value and
    // rise.
    f.direction = type == 1 || type == 3 ? -1 : 1;
    if (f.direction > 0) value = end;
  };
  // Size steps are in size units: Size 20 with SFade 5 gives 15 steps.
  begin(sizeFade_, brush_.SFadeType, brush_.Size, brush_.SFade, brush_.Size - brush_.SFade);
  // Capacity steps are in percent of FixedOne. Full capacity fading to half gives 50 steps.
  begin(capacityFade_, brush_.CFadeType, brush_.Capacity, brush_.CFade,
        roundEven(static_cast<double>(brush_.Capacity - brush_.CFade) / FixedOne * 100));
}

void PaintEngine::FadeStep() {
  auto step = [](Fade& f, int& value, int unit, int lo, int hi) {
    if (!f.on) return;
    // Once `steps` moves are done, types 1 and 2 stay put, while 3 and 4 reverse and run again.
    if (f.count != f.steps) {
      value = std::clamp(value + f.direction * unit, lo, hi);
      ++f.count;
    }
    if (f.count == f.steps && (f.type == 3 || f.type == 4)) {
      f.count = 0;
      f.direction = -f.direction;
    }
  };
  step(sizeFade_, brush_.Size, 1, 0, MaxBrushSize);
  step(capacityFade_, brush_.Capacity, FixedOne / 100, 0, FixedOne);
}

void PaintEngine::EndFades() {
  if (sizeFade_.on) brush_.Size = sizeFade_.saved;
  if (capacityFade_.on) brush_.Capacity = capacityFade_.saved;
}

// The change per step takes the value from `full` to `end` over the line. Full 20, end 4, step 2
// and L 100 give 0.32 over 50 steps. Types 3 and 4 go twice as fast over half the steps, out and
// back.
PaintEngine::LineFade PaintEngine::lineFade(int type, double full, double end, double L,
                                            bool leftToRight) {
  LineFade f;
  f.type = type >= 1 && type <= 4 ? type : 0;
  f.value = full;
  if (f.type == 0) return f;
  const int step = brush_.Step;
  double delta = (full - end) * step / L;
  if (type == 3 || type == 4) {
    delta *= 2;
    f.steps = roundEven(L / (2.0 * step));
  } else {
    f.steps = roundEven(L / step);
  }
  // Shrinking starts at the full value, growing at the end value.
  bool shrink = type == 3;
  if (type == 1) shrink = leftToRight;
  if (type == 2) shrink = !leftToRight;
  f.value = shrink ? full : end;
  f.delta = shrink ? -delta : delta;
  return f;
}

void PaintEngine::advance(LineFade& f) {
  if (f.type == 0) return;
  if (f.count < f.steps) {
    f.value += f.delta;
    ++f.count;
  }
  if (f.count >= f.steps && (f.type == 3 || f.type == 4)) {
    f.count = 0;
    f.delta = -f.delta;
  }
}

bool PaintEngine::LineWithFades() {
  ImageDocument& d = *document_;
  const int sx = d.StrokeStartX, sy = d.StrokeStartY, ex = d.StrokeEndX, ey = d.StrokeEndY;
  const double L = std::hypot(ex - sx, ey - sy);
  // A zero-length line, or one with no fade, returns false so the caller draws a plain segment.
  if (L == 0 || (brush_.SFadeType == 0 && brush_.CFadeType == 0)) return false;
  const bool leftToRight = ex >= sx;
  LineFade size = lineFade(brush_.SFadeType, brush_.Size, brush_.SFade, L, leftToRight);
  LineFade capacity = lineFade(brush_.CFadeType, brush_.Capacity, brush_.CFade, L, leftToRight);
  const int jitter = brush_.Jitter;
  // Jitter is off so that each line point gets exactly one dab.
  brush_.Jitter = 0;
  d.ContourHit = false;
  std::vector<std::pair<int, int>> points;
  mgl::lineEngine(mgl::toFixed(sx), mgl::toFixed(sy), mgl::toFixed(ex), mgl::toFixed(ey),
                  [&](int x, int y) { points.emplace_back(x, y); });
  for (const auto& [x, y] : points) {
    // Points refused by the gate get no dab and do not advance the fades.
    if (!raster_.gate(x, d.MaxY() - y)) continue;
    d.StrokeStartX = x;
    d.StrokeStartY = y;
    brush_.Size = std::clamp(roundEven(size.value), 0, MaxBrushSize);
    advance(size);
    brush_.Capacity = std::clamp(roundEven(capacity.value), 0, FixedOne);
    advance(capacity);
    PlaceDabs(true);
  }
  brush_.Jitter = jitter;
  // Only the start is put back; the end is still the release point.
  d.StrokeStartX = sx;
  d.StrokeStartY = sy;
  return true;
}

}  // namespace q24
