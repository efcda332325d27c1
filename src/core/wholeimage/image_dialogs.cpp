/*
 * Declares the parameter tables and dialog models for the image menu's resize, rotate, canvas,
 * tiling, palette, dither and zoom dialogs. Each form is an ImageForm, which copies one settings
 * block from the workspace's image menu into `values`, records the current picture's size, and
 * writes `values` back when closed as Accepted. A form's constructor first fills picture-dependent
 * defaults and then loads values set by a script. setValue stores a control's value and then
 * applies the form's coupling. click decides whether the dialog stays open, is accepted or is
 * discarded. makeImageMenuForm builds the form for a Dialog, and imageMenuDecls exposes the
 * tables.
 */
#include "wholeimage/image_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/workspace.h"
#include "wholeimage/image_menu.h"

namespace q24 {

namespace {

// The largest width, height or rotation centre the dialogs accept; the couplings also clamp to it.
constexpr int MaxSide = 20000;

// Buttons default to ParamSameRow; the button that starts each group passes ParamNoFlags.
ParamDecl button(const char* name, const char* control, const char* caption, unsigned flags = ParamSameRow) {
  return {.name = name, .control = control, .kind = ParamKind::Button, .caption = caption, .flags = flags};
}

// Controls and buttons are matched by their exact name strings.
bool named(const ParamDecl& p, const char* name) { return std::strcmp(p.name, name) == 0; }

// Rounds half away from zero, so 2.5 becomes 3.
int whole(double v) { return static_cast<int>(std::lround(v)); }

// --- "Resize image..." ------------------------------------------------------------------------

constexpr const char* InterpolationItems[] = {"Nearest neighbour", "Linear interpolation", "Cubic convolution",
                                              "Super-sampling"};
// These run parallel to InterpolationItems; the chosen index is stored in `interpolation`.
constexpr const char* InterpolationControls[] = {"NearestRB", "LinearRB", "CubicRB", "SuperRB"};

const ParamDecl ResizeDecls[] = {
    {.name = "resizeWidth", .control = "WidthEdit", .kind = ParamKind::Spin, .caption = "Width:", .min = 2,
     .max = MaxSide, .defaultValue = 2, .field = Q24_FIELD(ResizeSettings, width)},
    {.name = "resizeHeight", .control = "HeightEdit", .kind = ParamKind::Spin, .caption = "Height:", .min = 2,
     .max = MaxSide, .defaultValue = 2, .field = Q24_FIELD(ResizeSettings, height), .flags = ParamSameRow},
    {.name = "resizeKeepRatio", .control = "RatioCheck", .kind = ParamKind::Check,
     .caption = "Maintain aspect ratio", .max = 1, .defaultValue = 1, .field = Q24_FIELD(ResizeSettings, keepRatio)},
    {.name = "resizeZoom", .control = "ZoomTrack", .kind = ParamKind::Track, .caption = "Zoom:", .min = 10,
     .max = 500, .defaultValue = 100, .field = Q24_FIELD(ResizeSettings, zoom), .flags = ParamValueLabel},
    button("2->1", "HalfBtn", "2->1", ParamNoFlags),
    button("1:1", "OneBtn", "1:1"),
    button("1->2", "DoubleBtn", "1->2"),
    {.name = "resizeInterpolation", .control = "InterpolationGroup", .kind = ParamKind::Radio,
     .caption = "Interpolation type", .max = 3, .field = Q24_FIELD(ResizeSettings, interpolation),
     .items = InterpolationItems, .itemControls = InterpolationControls, .columns = 2},
    button("OK", "OK_btn", "OK", ParamNoFlags),
    button("Cancel", "Cancel_btn", "Cancel"),
};

// --- "Rotate image..." ------------------------------------------------------------------------

// The dialog lists the interpolations in another order than their numbers.
constexpr const char* RotateListed[] = {"Nearest neighbour", "Cubic convolution", "Linear interpolation"};
// ListedMeaning turns a position in the list into an interpolation, and MeaningListed turns it
// back. The two must stay inverses, or the radio group and the stored value drift apart.
constexpr const char* RotateListedControls[] = {"RotNearestRB", "RotCubicRB", "RotLinearRB"};
constexpr int ListedMeaning[] = {RotateNearest, RotateCubic, RotateLinear};
constexpr int MeaningListed[] = {0, 2, 1};

// `listed` backs the visible radio group and `interpolation` the unpanelled spin.
// RotateForm::setValue copies each one into the other.
const ParamDecl RotateDecls[] = {
    {.name = "rotateAngle", .control = "AngleEdit", .kind = ParamKind::Real, .caption = "Angle:", .min = -360,
     .max = 360, .field = Q24_FIELD(RotateSettings, angle), .step = 0.5, .decimals = 2},
    {.name = "rotateCenterX", .control = "CenterXEdit", .kind = ParamKind::Spin,
     .caption = "X center of rotation:", .max = MaxSide, .field = Q24_FIELD(RotateSettings, centerX)},
    {.name = "rotateCenterY", .control = "CenterYEdit", .kind = ParamKind::Spin,
     .caption = "Y center of rotation:", .max = MaxSide, .field = Q24_FIELD(RotateSettings, centerY)},
    {.name = "RotateInterpolationGroup", .control = "RotateInterpolationGroup", .kind = ParamKind::Radio,
     .caption = "Interpolation type", .max = 2, .field = Q24_FIELD(RotateSettings, listed), .items = RotateListed,
     .itemControls = RotateListedControls, .columns = 1},
    {.name = "rotateInterpolation", .control = "rotateInterpolation", .kind = ParamKind::Spin, .caption = "",
     .max = 2, .field = Q24_FIELD(RotateSettings, interpolation), .flags = ParamNoPanel},
    button("OK", "OK_btn", "OK", ParamNoFlags),
    button("Cancel", "Cancel_btn", "Cancel"),
};

// --- "Canvas actions..." ----------------------------------------------------------------------

constexpr const char* PositionItems[] = {"\u2196", "\u2191", "\u2197", "\u2190", "\u25cf",
                                         "\u2192", "\u2199", "\u2193", "\u2198"};
// A 3x3 grid read row by row, so index 4 is the centre and the default.
constexpr const char* PositionControls[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "LeftCenter", "CenterImage",
                                            "RightCenter", "BottomLeft",  "BottomCenter", "BottomRight"};

// Margin spins go up to 10.
ParamDecl margin(const char* name, const char* control, const char* caption, FieldRef field, unsigned flags) {
  return {.name = name, .control = control, .kind = ParamKind::Spin, .caption = caption, .max = 10, .field = field,
          .flags = flags};
}

// Two groups in one table: enlarging the canvas and cutting margins, each with its own action and
// cancel buttons.
const ParamDecl CanvasDecls[] = {
    {.name = "EnlargeLabel", .control = "EnlargeLabel", .kind = ParamKind::Label,
     .caption = "Enlarge canvas parameters:"},
    {.name = "canvasWidth", .control = "CanvasWidthEdit", .kind = ParamKind::Spin, .caption = "Width:", .min = 1,
     .max = MaxSide, .defaultValue = 1, .field = Q24_FIELD(CanvasSettings, width)},
    {.name = "canvasHeight", .control = "CanvasHeightEdit", .kind = ParamKind::Spin, .caption = "Height:", .min = 1,
     .max = MaxSide, .defaultValue = 1, .field = Q24_FIELD(CanvasSettings, height), .flags = ParamSameRow},
    {.name = "canvasKeepRatio", .control = "CanvasRatioCheck", .kind = ParamKind::Check,
     .caption = "Maintain aspect ratio", .max = 1, .defaultValue = 1, .field = Q24_FIELD(CanvasSettings, keepRatio)},
    button("Canvas1:1", "CanvasOneBtn", "1:1"),
    button("Canvas1->2", "CanvasDoubleBtn", "1->2"),
    {.name = "canvasPosition", .control = "PositionGroup", .kind = ParamKind::Radio, .caption = "Image position",
     .max = 8, .defaultValue = 4, .field = Q24_FIELD(CanvasSettings, position), .items = PositionItems,
     .itemControls = PositionControls, .columns = 3},
    button("Enlarge Canvas", "EnlargeBtn", "Enlarge Canvas", ParamNoFlags),
    button("Cancel", "CancelEnlargeBtn", "Cancel"),
    {.name = "CutLabel", .control = "CutLabel", .kind = ParamKind::Label, .caption = "Cut margins parameters:"},
    margin("marginLeft", "LeftEdit", "Left margin:", Q24_FIELD(CanvasSettings, marginLeft), ParamNoFlags),
    margin("marginRight", "RightEdit", "Right margin:", Q24_FIELD(CanvasSettings, marginRight), ParamSameRow),
    margin("marginTop", "TopEdit", "Top margin:", Q24_FIELD(CanvasSettings, marginTop), ParamNoFlags),
    margin("marginBottom", "BottomEdit", "Bottom margin:", Q24_FIELD(CanvasSettings, marginBottom), ParamSameRow),
    {.name = "marginsProportional", .control = "ProportionalCheck", .kind = ParamKind::Check,
     .caption = "Proportional margins", .max = 1, .field = Q24_FIELD(CanvasSettings, proportional)},
    button("Cut Margins", "CutBtn", "Cut Margins", ParamNoFlags),
    button("CancelCut", "CancelCutBtn", "Cancel"),
};

// --- "Image tilling" --------------------------------------------------------------------------

const ParamDecl TileDecls[] = {
    {.name = "tileCountX", .control = "HorzEdit", .kind = ParamKind::Spin, .caption = "Horizonatal (width) factor:",
     .min = 1, .max = 500, .defaultValue = 2, .field = Q24_FIELD(TileSettings, countX)},
    {.name = "HorzTrack", .control = "HorzTrack", .kind = ParamKind::Track, .caption = "", .min = 1, .max = 500,
     .defaultValue = 2, .field = Q24_FIELD(TileSettings, countX), .flags = ParamSameRow | ParamNoCaption},
    {.name = "tileCountY", .control = "VertEdit", .kind = ParamKind::Spin, .caption = "Vertical (height) factor:",
     .min = 1, .max = 500, .defaultValue = 2, .field = Q24_FIELD(TileSettings, countY)},
    {.name = "VertTrack", .control = "VertTrack", .kind = ParamKind::Track, .caption = "", .min = 1, .max = 500,
     .defaultValue = 2, .field = Q24_FIELD(TileSettings, countY), .flags = ParamSameRow | ParamNoCaption},
    button("OK", "OK_btn", "OK", ParamNoFlags),
    button("Cancel", "Cancel_btn", "Cancel"),
};

// --- "Decrease colors number" -----------------------------------------------------------------

const ParamDecl DecreaseDecls[] = {
    {.name = "paletteColors", .control = "ColorsEdit", .kind = ParamKind::Spin,
     .caption = "Number of palette entries", .max = 256, .defaultValue = 256,
     .field = Q24_FIELD(DecreaseColorsSettings, colors)},
    {.name = "paletteFromSettings", .control = "FromPaletteCheck", .kind = ParamKind::Check,
     .caption = "use colors from palette settings (shift+F2)", .max = 1,
     .field = Q24_FIELD(DecreaseColorsSettings, fromSettings)},
    button("OK", "OK_btn", "OK", ParamNoFlags),
    button("Cancel", "Cancel_btn", "Cancel"),
};

// --- "Reduce Color Bits" ----------------------------------------------------------------------

constexpr const char* DitherItems[] = {"Floyd - Steinberg", "Jarvice - Judice - Ninke", "Stucki", "Bayer"};
constexpr const char* DitherControls[] = {"FloydRB", "JarvisRB", "StuckiRB", "BayerRB"};

const ParamDecl ReduceDecls[] = {
    {.name = "ditherMethod", .control = "DitherGroup", .kind = ParamKind::Radio, .caption = "Type of dithering:",
     .max = 3, .field = Q24_FIELD(ReduceBitsSettings, method), .items = DitherItems, .itemControls = DitherControls,
     .columns = 1},
    {.name = "ditherNoise", .control = "NoiseEdit", .kind = ParamKind::Spin, .caption = "Noise", .max = 100,
     .field = Q24_FIELD(ReduceBitsSettings, noise)},
    {.name = "ditherLevels", .control = "LevelsEdit", .kind = ParamKind::Spin, .caption = "Levels", .min = 2,
     .max = 255, .defaultValue = 2, .field = Q24_FIELD(ReduceBitsSettings, levels), .flags = ParamSameRow},
    button("OK", "OK_btn", "OK", ParamNoFlags),
    button("Cancel", "Cancel_btn", "Cancel"),
};

// --- "Zooming..." -----------------------------------------------------------------------------

const ParamDecl ZoomDecls[] = {
    {.name = "zoomAmount", .control = "ZoomTrack", .kind = ParamKind::Track, .caption = "Zoom amout", .min = 10,
     .max = 500, .defaultValue = 100, .field = Q24_FIELD(ZoomSettings, amount), .flags = ParamValueLabel},
    button("OK", "OK_btn", "OK", ParamNoFlags),
    button("Reset to 1:1", "ResetBtn", "Reset to 1:1"),
};

// A form over a copy of one block of the remembered settings, which OK
// stores back.
template <typename Settings>
class ImageForm : public FormDialogModel {
 public:
  // With no current document the size counts as 1x1. The width and height are at least 1, so the
  // ratio couplings can divide by them.
  ImageForm(Workspace& ws, Settings& stored, std::span<const ParamDecl> decls)
      : FormDialogModel(decls, &values), ws_(ws), stored_(stored), values(stored) {
    const ImageDocument* d = ws.CurrentDocument();
    width_ = d ? std::max(1, d->Width) : 1;
    height_ = d ? std::max(1, d->Height) : 1;
  }
  // Stores the values before calling the `closed` hook, so the hook sees them already saved. Only
  // the first close acts.
  void close(DialogEnd end) override {
    if (closed_) return;
    closed_ = true;
    if (end == DialogEnd::Accepted) stored_ = values;
    closed(end);
  }

 protected:
  // What closing does besides storing the values.
  virtual void closed(DialogEnd) {}
  // Loads the values a script set for this dialog, after the dialog's own.
  void loadScripted() { takeScripted(ws_.scriptedValues); }
  // Any button other than OK discards.
  static DialogEnd okOrCancel(const ParamDecl& b) {
    return named(b, "OK") ? DialogEnd::Accepted : DialogEnd::Discarded;
  }

  Workspace& ws_;
  Settings& stored_;
  int width_, height_;  // the picture's

 public:
  Settings values;

 private:
  bool closed_ = false;
};

class ResizeForm final : public ImageForm<ResizeSettings> {
 public:
  // The current zoom is saved and the view is set to 100 while the dialog is open. The default
  // size is the picture's own, and script values may replace it.
  explicit ResizeForm(Workspace& ws) : ImageForm(ws, ws.imageMenu.resize, ResizeDecls), savedZoom_(ws.zoom()) {
    ws.setZoom(100);
    values.width = width_;
    values.height = height_;
    values.zoom = 100;
    loadScripted();
  }
  const char* className() const override { return "TResizeForm"; }
  QString caption() const override { return QStringLiteral("Resize image..."); }
  QString valueText(const ParamDecl&, double v) const override { return QStringLiteral("%1%").arg(whole(v)); }

  // A zoom change sets both sizes, even with the ratio off; for example, 640x480 at 150 becomes
  // 960x720. With the ratio kept, setting the width to 320 on a 640x480 picture gives a height of
  // 240. Every result is truncated and clamped to 2..MaxSide.
  void setValue(const ParamDecl& p, double v) override {
    parameters().setValue(p, v);
    const int64_t w = width_, h = height_;
    if (named(p, "resizeZoom")) {
      ws_.setZoom(values.zoom);
      values.width = static_cast<int>(std::clamp<int64_t>(w * values.zoom / 100, 2, MaxSide));
      values.height = static_cast<int>(std::clamp<int64_t>(h * values.zoom / 100, 2, MaxSide));
    } else if (values.keepRatio && named(p, "resizeWidth")) {
      values.height = static_cast<int>(std::clamp<int64_t>(values.width * h / w, 2, MaxSide));
    } else if (values.keepRatio && named(p, "resizeHeight")) {
      values.width = static_cast<int>(std::clamp<int64_t>(values.height * w / h, 2, MaxSide));
    }
  }

  DialogEnd click(const ParamDecl& b) override {
    // This relies on the zoom track being entry 3 of ResizeDecls.
    const ParamDecl& zoom = ResizeDecls[3];
    // The zoom buttons go through setValue, so the sizes follow. Halving uses integer division (25
    // becomes 12), and the dialog then stays open.
    if (named(b, "2->1")) setValue(zoom, values.zoom / 2);
    if (named(b, "1:1")) setValue(zoom, 100);
    if (named(b, "1->2")) setValue(zoom, values.zoom * 2);
    if (named(b, "Cancel")) return DialogEnd::Discarded;
    if (!named(b, "OK")) return DialogEnd::Open;
    // Super-sampling is kept only when no side grows; if either side grows it becomes nearest
    // neighbour. An unchanged size discards.
    if (values.interpolation == ResizeSuperSampling && (values.width > width_ || values.height > height_))
      values.interpolation = ResizeNearest;
    if (values.width == width_ && values.height == height_) return DialogEnd::Discarded;
    return DialogEnd::Accepted;
  }

 private:
  // The saved zoom is put back however the dialog ended.
  void closed(DialogEnd) override { ws_.setZoom(savedZoom_); }
  double savedZoom_;
};

class RotateForm final : public ImageForm<RotateSettings> {
 public:
  // The centre defaults to the middle pixel: (640 - 1) / 2 = 319. `listed` is derived from the
  // stored interpolation, clamped to 0..2.
  explicit RotateForm(Workspace& ws) : ImageForm(ws, ws.imageMenu.rotate, RotateDecls) {
    values.centerX = (width_ - 1) / 2;
    values.centerY = (height_ - 1) / 2;
    values.listed = MeaningListed[std::clamp(values.interpolation, 0, 2)];
    loadScripted();
  }
  const char* className() const override { return "TRotateForm"; }
  QString caption() const override { return QStringLiteral("Rotate image..."); }

  // After any change the centre is limited to the last pixel on each axis, and whichever
  // interpolation control changed is copied into the other.
  void setValue(const ParamDecl& p, double v) override {
    parameters().setValue(p, v);
    values.centerX = std::min(values.centerX, width_ - 1);
    values.centerY = std::min(values.centerY, height_ - 1);
    if (named(p, "rotateInterpolation")) values.listed = MeaningListed[values.interpolation];
    if (named(p, "RotateInterpolationGroup")) values.interpolation = ListedMeaning[values.listed];
  }

  DialogEnd click(const ParamDecl& b) override {
    // OK with a zero angle discards, since the rotation would change nothing.
    if (named(b, "OK") && values.angle == 0) return DialogEnd::Discarded;
    return okOrCancel(b);
  }
};

class CanvasForm final : public ImageForm<CanvasSettings> {
 public:
  // The canvas starts at the picture's size.
  explicit CanvasForm(Workspace& ws) : ImageForm(ws, ws.imageMenu.canvas, CanvasDecls) {
    values.width = width_;
    values.height = height_;
    loadScripted();
  }
  const char* className() const override { return "TCanvasForm"; }
  const ParamDecl* defaultButton() const override { return findButton("Enlarge Canvas"); }
  QString caption() const override { return QStringLiteral("Canvas actions..."); }

  // With the ratio kept, changing the width to 800 on a 640x480 picture gives a height of 600.
  // Neither coupled side is allowed below the picture's.
  void setValue(const ParamDecl& p, double v) override {
    parameters().setValue(p, v);
    const int64_t w = width_, h = height_;
    if (values.keepRatio && named(p, "canvasWidth"))
      values.height = static_cast<int>(std::clamp<int64_t>(values.width * h / w, h, MaxSide));
    if (values.keepRatio && named(p, "canvasHeight"))
      values.width = static_cast<int>(std::clamp<int64_t>(values.height * w / h, w, MaxSide));
    // The canvas never shrinks below the picture.
    values.width = std::max(values.width, width_);
    values.height = std::max(values.height, height_);
    const bool marginChanged = named(p, "marginLeft") || named(p, "marginRight") || named(p, "marginTop") ||
                               named(p, "marginBottom");
    // With proportional margins, the value of whichever margin changed is copied to all four.
    if (values.proportional && marginChanged) {
      const int m = whole(parameters().value(p));
      values.marginLeft = values.marginRight = values.marginTop = values.marginBottom = m;
    }
  }

  // 1:1 and 1->2 only adjust the size (doubling is capped at MaxSide) and leave the dialog open.
  // Enlarging to the same size discards. Otherwise the picture's offset inside the new canvas
  // comes from the chosen position and how much each side grows. Cut Margins is accepted with no
  // further checks.
  DialogEnd click(const ParamDecl& b) override {
    if (named(b, "Canvas1:1")) {
      values.width = width_;
      values.height = height_;
    } else if (named(b, "Canvas1->2")) {
      values.width = std::min(values.width * 2, MaxSide);
      values.height = std::min(values.height * 2, MaxSide);
    } else if (named(b, "Enlarge Canvas")) {
      if (values.width == width_ && values.height == height_) return DialogEnd::Discarded;
      values.mode = CanvasEnlarge;
      values.offsetX = canvasOffset(values.position, values.width - width_, false);
      values.offsetY = canvasOffset(values.position, values.height - height_, true);
      return DialogEnd::Accepted;
    } else if (named(b, "Cut Margins")) {
      values.mode = CanvasCut;
      return DialogEnd::Accepted;
    } else if (named(b, "Cancel") || named(b, "CancelCut")) {
      return DialogEnd::Discarded;
    }
    return DialogEnd::Open;
  }
};

class TileForm final : public ImageForm<TileSettings> {
 public:
  explicit TileForm(Workspace& ws) : ImageForm(ws, ws.imageMenu.tile, TileDecls) { loadScripted(); }
  const char* className() const override { return "TTileForm"; }
  QString caption() const override { return QStringLiteral("Image tilling"); }

  DialogEnd click(const ParamDecl& b) override {
    if (!named(b, "OK")) return okOrCancel(b);
    // The products are 64-bit because the factors (up to 500) times the picture's sides can exceed
    // 32 bits once multiplied together. Results over 2,000,000 pixels need confirmation; for
    // example, 1000x1000 tiled 2x2 is 4,000,000 and asks.
    const int64_t w = int64_t{width_} * values.countX, h = int64_t{height_} * values.countY;
    if (!ws_.resultSizeAccepted(w, h)) return DialogEnd::Discarded;
    if (w * h > 2000000 && !ws_.ShowMessageBox(14, static_cast<int>(w), static_cast<int>(h)))
      return DialogEnd::Discarded;
    return DialogEnd::Accepted;
  }
};

class DecreaseColorsForm final : public ImageForm<DecreaseColorsSettings> {
 public:
  explicit DecreaseColorsForm(Workspace& ws) : ImageForm(ws, ws.imageMenu.decreaseColors, DecreaseDecls) {
    loadScripted();
  }
  const char* className() const override { return "TDecreaseColorsForm"; }
  QString caption() const override { return QStringLiteral("Decrease colors number"); }
  DialogEnd click(const ParamDecl& b) override { return okOrCancel(b); }
};

class ReduceBitsForm final : public ImageForm<ReduceBitsSettings> {
 public:
  explicit ReduceBitsForm(Workspace& ws) : ImageForm(ws, ws.imageMenu.reduceBits, ReduceDecls) { loadScripted(); }
  const char* className() const override { return "TReduceBitsForm"; }
  QString caption() const override { return QStringLiteral("Reduce Color Bits"); }
  DialogEnd click(const ParamDecl& b) override { return okOrCancel(b); }
};

class ZoomForm final : public ImageForm<ZoomSettings> {
 public:
  explicit ZoomForm(Workspace& ws) : ImageForm(ws, ws.imageMenu.zoom, ZoomDecls), kept_(ws.zoom()) {
    // kept_ starts as the current zoom, and the track starts there too, clamped to 10..500.
    values.amount = std::clamp(static_cast<int>(ws.zoom()), 10, 500);
    loadScripted();
  }
  const char* className() const override { return "TZoomForm"; }
  QString caption() const override { return QStringLiteral("Zooming..."); }
  QString valueText(const ParamDecl&, double v) const override { return QStringLiteral("%1%").arg(whole(v)); }

  void setValue(const ParamDecl& p, double v) override {
    parameters().setValue(p, v);
    // Each move of the track is applied to the view at once.
    ws_.setZoom(values.amount);
  }
  DialogEnd click(const ParamDecl& b) override {
    // Every button accepts. OK keeps the chosen amount; Reset stores and applies 100.
    kept_ = named(b, "OK") ? values.amount : 100;
    values.amount = static_cast<int>(kept_);
    return DialogEnd::Accepted;
  }

 private:
  void closed(DialogEnd) override {
    // The kept zoom is applied and the view origin returns to 0, 0. If no button was clicked, this
    // is the zoom the dialog opened with.
    ws_.setZoom(kept_);
    ws_.setViewOrigin(0, 0);
  }
  double kept_;
};

}  // namespace

// Dialogs not listed here have no form and get nullptr.
std::unique_ptr<FormDialogModel> makeImageMenuForm(Workspace& ws, Dialog dialog) {
  switch (dialog) {
    case Dialog::Resize: return std::make_unique<ResizeForm>(ws);
    case Dialog::Rotate: return std::make_unique<RotateForm>(ws);
    case Dialog::Canvas: return std::make_unique<CanvasForm>(ws);
    case Dialog::Tile: return std::make_unique<TileForm>(ws);
    case Dialog::DecreaseColors: return std::make_unique<DecreaseColorsForm>(ws);
    case Dialog::ReduceBits: return std::make_unique<ReduceBitsForm>(ws);
    case Dialog::FloatZoom: return std::make_unique<ZoomForm>(ws);
    default: return nullptr;
  }
}

ImageMenuDecls imageMenuDecls() {
  return {ResizeDecls, RotateDecls, CanvasDecls, TileDecls, DecreaseDecls, ReduceDecls, ZoomDecls};
}

}  // namespace q24
