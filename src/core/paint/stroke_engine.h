#pragma once
// The stroke engine: mouse input over a document view becomes brush dabs and
// brush-drawn shapes. Each dab or shape has its coverage rasterised into
// WorkMask over its rectangle (DabRect), and strokeWalk runs the bound
// PixelStep for the covered pixels. Backup holds the picture as it was when
// the stroke began; Mask the largest coverage already applied. At the
// release the shadow pass runs and Image is committed.
//
// Coordinates given to the engine are picture coordinates (x to the right,
// y = 0 at the top); DabRect and the changed box are plane rows and columns.
// Points are held within -8192..24575, which keeps every segment inside the
// line engine's range.

#include <memory>

#include "base/color_record.h"
#include "base/random.h"
#include "document/document.h"
#include "paint/blend.h"
#include "paint/brush_settings.h"
#include "paint/channel_effects.h"
#include "paint/effects_settings.h"
#include "paint/pixel_step.h"
#include "paint/rasterizer.h"

namespace q24 {

// The outline the view draws over the picture while a shape is dragged
// (picture coordinates; nothing is drawn into the picture itself).
// Text is the text tool's bitmap in exclusive-or: (x1, y1) its top-left
// pixel, (x2, y2) one past its bottom-right one.
struct PreviewOutline {
  enum Kind { None, Line, Rectangle, Ellipse, Circle, Text } kind = None;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // press and current point; a circle's centre is (x1, y1)
  int penWidth = 1;
};

// What the engine asks of the workspace around a stroke.
class StrokeHost {
 public:
  virtual ~StrokeHost() = default;
  // The undo stroke rule, at the start of every stroke.
  virtual void strokeRule() = 0;
  virtual void RestoreImage() = 0;
  // Backup takes Image over the box (plane rows and columns) the stroke
  // changed; outside it the two already agree.
  virtual void CommitImage(const PlaneRect& box) = 0;
  // Repaint of a plane rectangle of the stroke's document.
  virtual void RefreshView(const PlaneRect& rect) = 0;
  virtual void previewChanged() = 0;
  // After every free-hand move: an attached sequence may record a frame.
  virtual void RecordStrokeFrame() {}
  // A press in text mode with no text waiting: asks for the text at that
  // picture point and returns its coverage, empty when cancelled or when
  // the text has no extent.
  virtual Plane8 askForText(int /*x*/, int /*y*/) { return {}; }
};

// Read at the press.
struct StrokeSettings {
  const BrushSettings* brush = nullptr;
  const BrushTypeSettings* brushTypes = nullptr;
  const BumpSettings* bump = nullptr;
  const ShadowSettings* shadow = nullptr;
  int dragMode = 22;             // the shape code of the checked PMenu12 item
  bool jitterHand = false;       // "Jitter Hand" is the checked item
  int actionKind = 8;            // CurrentActionKind: Masquerade (2) gets no shadow
  const Plane8* tile = nullptr;  // the active background tile, if any
  bool clipToContour = true;     // "Use as clipping contour"
};

// A walk over an area that is not a stroke: the contour and the mask
// passes, later the selections. The rectangle is in plane rows and columns
// (bottom and right exclusive) and is cut to the picture.
struct AreaWalk {
  PlaneRect rect;
  // The background tile of the settings caps the WorkMask weights, as it
  // caps a stroke's coverage.
  bool tileCap = false;
  // Asked before each row with (row - rect.top, rect rows); true stops the
  // walk, keeping the rows done.
  ProgressFn progress;
};

// A copy of the brush whose fields stay within ranges the engine can draw,
// whatever a brush file held: sizes and counts beyond the dialog's ranges
// are cut, Step is at least 1.
BrushSettings drawableBrush(const BrushSettings& brush);

class PaintEngine {
 public:
  PaintEngine(StrokeHost& host, Random& random);

  // --- what prepareAction binds (valid until the next press) ---------------
  ColorRecord actionColour;
  ColorRecord backgroundColour;  // the outline colour of MixedOutline shapes
  CapturedEffects effects;
  bool StartNewStroke = true;
  bool WrapFreeHand = false;
  bool SampleColour = false;
  void setPixelStep(std::unique_ptr<PixelStep> step) { step_ = std::move(step); }
  // The step of a "Linear Gradient" release when it differs from the
  // stroke's (the two-colour schemes); none: the stroke's step.
  void setGradientPixelStep(std::unique_ptr<PixelStep> step) { gradientStep_ = std::move(step); }
  PixelStep* pixelStep() { return step_.get(); }

  // --- the stroke -------------------------------------------------------------
  void BeginStroke(ImageDocument& document, const StrokeSettings& settings, int x, int y);
  void ContinueFreeHand(int x, int y);
  // The mouse moved while a shape is dragged: the preview outline follows.
  void MoveOutline(int x, int y);
  void EndStroke(int x, int y);
  // Ends the stroke at the last point the mouse reported (a press that
  // arrives before the release of the previous one).
  void finish() { EndStroke(lastX_, lastY_); }
  // Drops a stroke whose document went away or changed size under it.
  void abandon();
  bool active() const { return document_ != nullptr; }
  ImageDocument* document() { return document_; }
  const PreviewOutline& preview() const { return preview_; }

  // --- the text tool (DragMode 6) ----------------------------------------------
  // A press in text mode asks for the text (StrokeHost::askForText); after
  // OK its bitmap waits, shown in exclusive-or centred on the mouse, for the
  // press whose release stamps it. Cancel or an empty text return to idle.
  bool textPending() const { return textPending_; }
  const Plane8& textBitmap() const { return text_; }
  // Changes whenever the text bitmap does, so a view can keep its picture of it.
  int textGeneration() const { return textGeneration_; }
  // The mouse moved while the document's DragMode is 6, button up or down.
  void MoveText(ImageDocument& document, int x, int y);
  // Drops a waiting text (another shape chosen, its document gone).
  void dropText();
  // Drops the text only when it waits on `document`.
  void dropTextOn(const ImageDocument* document);

  // --- the pieces, for the painting parts built on the engine -----------------
  // Lays the dabs of one free-hand segment or one jitter-hand move.
  void PlaceDabs(bool jitter);
  // Rasterises ShapeKind over the stroke points and walks it.
  void RenderShape();
  // DabRect from the stroke points; grows the changed box. False when empty.
  bool ComputeDabRect();
  void strokeWalk(int top, int bottom, int right, int left);
  // Walks an area of `document` with the bound step and WorkMask as the
  // weights: the blender and the step are bound as at a press (the brush,
  // the captured effects, the tile of `settings`), but there are no stroke
  // points, fades or contour stop and nothing is committed. A stroke in
  // progress must have ended. False when the progress stopped it.
  bool areaWalk(ImageDocument& document, const StrokeSettings& settings, const AreaWalk& walk);
  ColorRecord VaryColour(const ColorRecord& colour);
  bool WrapSegment();
  void BeginFades(bool off);
  void FadeStep();
  void EndFades();
  bool LineWithFades();

  // ShapeKind: 0 filled dab, 1 line segment, 2 circle outline, 3 filled
  // rectangle, 4 filled ellipse, 6 text, 7 rectangle outline, 8 ellipse outline.
  int ShapeKind = 1;
  int ShapeRadius = 0;
  PlaneRect DabRect;
  // The brush as the stroke draws with it (fades and variation change it).
  BrushSettings& brush() { return brush_; }
  ShapeRasterizer& rasterizer() { return raster_; }
  DabBlender& blender() { return blender_; }

 private:
  struct Fade {
    bool on = false;
    int type = 0;
    int direction = 1;
    int count = 0;
    int steps = 0;
    int saved = 0;
  };
  struct LineFade {
    int type = 0;
    double value = 0, delta = 0;
    int count = 0, steps = 0;
  };
  bool documentStillThere() const;
  // regionPrepass, every row (capped by `tile` when given, then the step),
  // regionPrepassEnd; rows go to several threads when the step allows it.
  // False when `progress` stopped it.
  bool walkRows(ImageDocument& d, const Plane8* tile, PlaneRect rect, const ProgressFn& progress);
  void refresh(const PlaneRect& rect);
  // Copies Image into Backup over a rectangle of plane rows and columns.
  void commitRect(const PlaneRect& rect);
  void flushRefresh();
  int varied(int value, float vary);
  void setPreview(int x, int y);
  void renderFilled(int mode, int dx, int dy);
  void renderGradient(int x, int y);
  void beginText(ImageDocument& d, int x, int y);
  void setTextPreview(int x, int y);
  void renderText(int x, int y);
  // ORs the text bitmap into WorkMask with its top-left pixel at the stroke start.
  void stampText();
  LineFade lineFade(int type, double full, double end, double L, bool leftToRight);
  static void advance(LineFade& f);

  StrokeHost& host_;
  Random& random_;
  std::unique_ptr<PixelStep> step_;
  std::unique_ptr<PixelStep> gradientStep_;
  ImageDocument* document_ = nullptr;
  int width_ = 0, height_ = 0;
  StrokeSettings settings_;
  BrushSettings brush_;
  BrushTypeSettings types_;
  ShapeRasterizer raster_;
  DabBlender blender_;
  bool jitterHand_ = false;
  Fade sizeFade_, capacityFade_;
  PreviewOutline preview_;
  int anchorX_ = 0, anchorY_ = 0, penWidth_ = 1;
  int lastX_ = 0, lastY_ = 0;
  PlaneRect dirty_;
  Plane8 text_;
  bool textPending_ = false;
  ImageDocument* textDocument_ = nullptr;
  int textGeneration_ = 0;
};

}  // namespace q24
