/*
 * Drives the vector-object panel: the parameter table binds each panel control to a VectSettings
 * field, and VectAction turns those settings into a vect::Look that it applies to the current
 * document's vector layer. Objects the panel owns carry PanelObjectId. takeObjects makes them
 * editable on one document and records that slot in shownOn_. applySettings then sets the layer's
 * mouse interaction, stamps the look on the next object and on matching selected objects, and
 * updates the ruler format. Mouse events go straight to the layer, the buttons render, load, save
 * or delete only the panel's objects, and every layer change reports its changed rectangle through
 * ws_.layerChanged.
 */
#include "actions/vector_objects.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "app/workspace.h"
#include "vector/vector_file.h"
#include "vector/vector_paint.h"

namespace q24 {

namespace {

using vect::Interaction;
using vect::Kind;

// The order of each list is the row number VectSettings stores, so KindNames must stay in step
// with LayerKinds, PutItems and PageStart.
constexpr const char* KindNames[] = {"Line", "Polyline", "Rectangle", "Ellipse", "Ruler", "Text"};
constexpr const char* ModeNames[] = {"add object", "select object(s)"};
constexpr const char* ModeControls[] = {"Vect_add", "Vect_select"};
// Seven texts give rows 0..6, matching the ".max = 6" of every pen-style combo; look() still
// clamps a row to the layer's PenStyleCount.
constexpr const char* PenStyles[] = {"Solid", "Dash", "Dot", "DashDot", "DashDotDot", "Clear", "InsideFrame"};
// This order is the one BrushStyleOfRow translates, row for row.
constexpr const char* BrushStyles[] = {"Solid",     "Clear",      "BDiagonal", "FDiagonal",
                                       "Cross",     "DiagCross",  "Horizontal", "Vertical"};
constexpr const char* Shapes[] = {"None", "IN-arrow", "OUT-arrow"};
constexpr const char* Units[] = {"Pixels", "Inches", "km", "m", "cm", "mm", "microns", "nanometers"};
constexpr const char* Alignments[] = {"LeftJustify", "RightJustify", "Center"};

// The list rows of the brush styles in the layer's numbering.
constexpr std::array<vect::BrushStyle, 8> BrushStyleOfRow = {
    vect::BrushStyle::Solid,     vect::BrushStyle::Clear,     vect::BrushStyle::BDiagonal,  vect::BrushStyle::FDiagonal,
    vect::BrushStyle::Cross,     vect::BrushStyle::DiagCross, vect::BrushStyle::Horizontal, vect::BrushStyle::Vertical};

// Both tables are indexed by VectKindRow: the layer kind of a row, and the interaction that places
// a new object of that kind.
constexpr Kind LayerKinds[VectKindCount] = {Kind::Line, Kind::PolyLine, Kind::Box, Kind::Ellipse, Kind::Ruler, Kind::Text};
constexpr Interaction PutItems[VectKindCount] = {Interaction::PutLine,    Interaction::PutPolyLine, Interaction::PutBox,
                                                 Interaction::PutEllipse, Interaction::PutRuler,    Interaction::PutText};

// Every Width spin tops out at the layer's largest pen width.
constexpr int MaxWidth = vect::MaxPenWidth;

// VF names a VectSettings member for a declaration's .field; it is undefined again right after the
// table.
#define VF(member) Q24_FIELD(VectSettings, member)

// The controls of the notebook pages follow one another: the first
// declaration of each page, then where the buttons below them start.
constexpr int PageStart[VectKindCount + 1] = {2, 9, 12, 17, 22, 28, 37};

}  // namespace

// Entries 0 and 1 come before the pages, each page's entries lie between two consecutive PageStart
// values, and the five speed buttons fill 37..41. Inserting or removing a declaration shifts every
// later index, so PageStart and the array size must change with it.
const ParamDecl VectParameters[42] = {
    {.name = "VectKind", .control = "Vect_LB1", .kind = ParamKind::List, .caption = "Objects", .max = VectKindCount - 1,
     .field = VF(kind), .items = KindNames, .stretch = 1},
    {.name = "VectMode", .control = "Vect_mode", .kind = ParamKind::Radio, .caption = "Mouse", .max = 1,
     .field = VF(mode), .items = ModeNames, .itemControls = ModeControls},
    // Line
    {.name = "Line_pen", .control = "Line_pen", .kind = ParamKind::Colour, .caption = "Pen", .field = VF(linePen)},
    {.name = "Line_pwidth", .control = "Line_pwidth", .kind = ParamKind::Spin, .caption = "Width", .min = 1,
     .max = MaxWidth, .defaultValue = 1, .field = VF(lineWidth), .flags = ParamSameRow},
    {.name = "Line_pstyle", .control = "Line_pstyle", .kind = ParamKind::Combo, .caption = "Pen style", .max = 6,
     .field = VF(linePenStyle), .items = PenStyles},
    {.name = "Line_brush", .control = "Line_brush", .kind = ParamKind::Colour, .caption = "Brush", .field = VF(lineBrush)},
    {.name = "Line_bstyle", .control = "Line_bstyle", .kind = ParamKind::Combo, .caption = "Brush style", .max = 7,
     .defaultValue = 1, .field = VF(lineBrushStyle), .items = BrushStyles, .flags = ParamSameRow},
    {.name = "Line_begin", .control = "Line_begin", .kind = ParamKind::Combo, .caption = "Begin", .max = 2,
     .field = VF(lineBegin), .items = Shapes},
    {.name = "Line_end", .control = "Line_end", .kind = ParamKind::Combo, .caption = "End", .max = 2,
     .field = VF(lineEnd), .items = Shapes, .flags = ParamSameRow},
    // Polyline
    {.name = "Poly_pen", .control = "Poly_pen", .kind = ParamKind::Colour, .caption = "Pen", .field = VF(polyPen)},
    {.name = "Poly_pwidth", .control = "Poly_pwidth", .kind = ParamKind::Spin, .caption = "Width", .min = 1,
     .max = MaxWidth, .defaultValue = 1, .field = VF(polyWidth), .flags = ParamSameRow},
    {.name = "Poly_pstyle", .control = "Poly_pstyle", .kind = ParamKind::Combo, .caption = "Pen style", .max = 6,
     .field = VF(polyPenStyle), .items = PenStyles},
    // Rectangle
    {.name = "Box_pen", .control = "Box_pen", .kind = ParamKind::Colour, .caption = "Pen", .field = VF(boxPen)},
    {.name = "Box_pwidth", .control = "Box_pwidth", .kind = ParamKind::Spin, .caption = "Width", .min = 1,
     .max = MaxWidth, .defaultValue = 1, .field = VF(boxWidth), .flags = ParamSameRow},
    {.name = "Box_pstyle", .control = "Box_pstyle", .kind = ParamKind::Combo, .caption = "Pen style", .max = 6,
     .field = VF(boxPenStyle), .items = PenStyles},
    {.name = "Box_brush", .control = "Box_brush", .kind = ParamKind::Colour, .caption = "Brush", .field = VF(boxBrush)},
    {.name = "Box_bstyle", .control = "Box_bstyle", .kind = ParamKind::Combo, .caption = "Brush style", .max = 7,
     .defaultValue = 1, .field = VF(boxBrushStyle), .items = BrushStyles, .flags = ParamSameRow},
    // Ellipse
    {.name = "Ellipse_pen", .control = "Ellipse_pen", .kind = ParamKind::Colour, .caption = "Pen",
     .field = VF(ellipsePen)},
    {.name = "Ellipse_pwidth", .control = "Ellipse_pwidth", .kind = ParamKind::Spin, .caption = "Width", .min = 1,
     .max = MaxWidth, .defaultValue = 1, .field = VF(ellipseWidth), .flags = ParamSameRow},
    {.name = "Ellipse_pstyle", .control = "Ellipse_pstyle", .kind = ParamKind::Combo, .caption = "Pen style",
     .max = 6, .field = VF(ellipsePenStyle), .items = PenStyles},
    {.name = "Ellipse_brush", .control = "Ellipse_brush", .kind = ParamKind::Colour, .caption = "Brush",
     .field = VF(ellipseBrush)},
    {.name = "Ellipse_bstyle", .control = "Ellipse_bstyle", .kind = ParamKind::Combo, .caption = "Brush style",
     .max = 7, .defaultValue = 1, .field = VF(ellipseBrushStyle), .items = BrushStyles, .flags = ParamSameRow},
    // Ruler
    {.name = "Ruler_pen", .control = "Ruler_pen", .kind = ParamKind::Colour, .caption = "Pen", .field = VF(rulerPen)},
    {.name = "Ruler_pwidth", .control = "Ruler_pwidth", .kind = ParamKind::Spin, .caption = "Width", .min = 1,
     .max = MaxWidth, .defaultValue = 1, .field = VF(rulerWidth), .flags = ParamSameRow},
    {.name = "Ruler_unit", .control = "Ruler_unit", .kind = ParamKind::Combo, .caption = "Units", .max = 7,
     .field = VF(rulerUnit), .items = Units},
    {.name = "Ruler_scale", .control = "Ruler_scale", .kind = ParamKind::Real, .caption = "Scale", .min = 0.01,
     .max = 100000, .defaultValue = 1.0, .field = VF(rulerScale), .step = 0.5, .decimals = 2},
    {.name = "Ruler_digits", .control = "Ruler_digits", .kind = ParamKind::Spin, .caption = "Decimals", .min = 1,
     .max = 100, .defaultValue = 2, .field = VF(rulerDigits)},
    {.name = "Ruler_precision", .control = "Ruler_precision", .kind = ParamKind::Spin, .caption = "Precision",
     .min = 1, .max = 100, .defaultValue = 15, .field = VF(rulerPrecision), .flags = ParamSameRow},
    // Text
    {.name = "Text_pen", .control = "Text_pen", .kind = ParamKind::Colour, .caption = "Pen", .field = VF(textPen)},
    {.name = "Text_pwidth", .control = "Text_pwidth", .kind = ParamKind::Spin, .caption = "Width", .min = 1,
     .max = MaxWidth, .defaultValue = 1, .field = VF(textWidth), .flags = ParamSameRow},
    {.name = "Text_pstyle", .control = "Text_pstyle", .kind = ParamKind::Combo, .caption = "Pen style", .max = 6,
     .field = VF(textPenStyle), .items = PenStyles},
    {.name = "Text_brush", .control = "Text_brush", .kind = ParamKind::Colour, .caption = "Brush", .field = VF(textBrush)},
    {.name = "Text_bstyle", .control = "Text_bstyle", .kind = ParamKind::Combo, .caption = "Brush style", .max = 7,
     .defaultValue = 1, .field = VF(textBrushStyle), .items = BrushStyles, .flags = ParamSameRow},
    {.name = "Text_angle", .control = "Text_angle", .kind = ParamKind::Spin, .caption = "Angle", .min = -360,
     .max = 360, .field = VF(textAngle)},
    {.name = "Text_align", .control = "Text_align", .kind = ParamKind::Combo, .caption = "Alignment", .max = 2,
     .field = VF(textAlign), .items = Alignments, .flags = ParamSameRow},
    {.name = "Text_stretch", .control = "Text_stretch", .kind = ParamKind::Check, .caption = "Stretch", .max = 1,
     .field = VF(stretch)},
    {.name = "Text_font", .control = "Text_font", .kind = ParamKind::Button, .caption = "Font...",
     .flags = ParamSameRow},
    // The speed buttons
    {.name = "Vect_render", .control = "Vect_render", .kind = ParamKind::Button, .caption = "Render"},
    {.name = "Vect_load", .control = "Vect_load", .kind = ParamKind::Button, .caption = "Load", .flags = ParamSameRow},
    {.name = "Vect_save", .control = "Vect_save", .kind = ParamKind::Button, .caption = "Save", .flags = ParamSameRow},
    {.name = "Vect_delete", .control = "Vect_delete", .kind = ParamKind::Button, .caption = "Delete"},
    {.name = "Vect_delall", .control = "Vect_delall", .kind = ParamKind::Button, .caption = "Delete all",
     .flags = ParamSameRow},
};

#undef VF

// Row 1 gives Clear, the default of every brush-style combo; a negative row or one of 8 and above
// falls back to Solid instead of reading past the table.
vect::BrushStyle vectBrushStyle(int row) {
  return row >= 0 && row < static_cast<int>(BrushStyleOfRow.size()) ? BrushStyleOfRow[row] : vect::BrushStyle::Solid;
}

// Rows outside 0..5 give Kind::None.
vect::Kind vectLayerKind(int row) { return row >= 0 && row < VectKindCount ? LayerKinds[row] : Kind::None; }

std::unique_ptr<ActionModule> makeVectAction(Workspace& ws) { return std::make_unique<VectAction>(ws); }

// --- settings --------------------------------------------------------------------------

void VectAction::reset() {
  parameters().reset();
  // Every pen takes the workspace foreground and every brush its background colour; the polyline
  // and ruler have no brush to set.
  for (ColorRecord* pen : {&settings.linePen, &settings.polyPen, &settings.boxPen, &settings.ellipsePen,
                           &settings.rulerPen, &settings.textPen})
    *pen = ws_.foreground;
  for (ColorRecord* brush : {&settings.lineBrush, &settings.boxBrush, &settings.ellipseBrush, &settings.textBrush})
    *brush = ws_.background;
  // storedFontHeight_ mirrors the default so that unchecking Stretch can restore it, and shownOn_
  // of -1 makes the next mouseDown take up the objects of whatever document it lands on.
  font_ = vect::Font{QStringLiteral("MS Sans Serif"), 11};
  storedFontHeight_ = font_.height;
  shownOn_ = -1;
}

// Each case fills only what its kind uses; other fields keep vect::Look's defaults. Enum rows are
// clamped to each enum's count, so a script value such as pen style 9 becomes PenStyleCount - 1.
// The ruler always uses pen style 0, and a kind outside 0..5 gets only the font.
vect::Look VectAction::look() const {
  const VectSettings& s = settings;
  vect::Look l;
  const auto pen = [&l](const ColorRecord& colour, int width, int style) {
    l.penColor = colour.value;
    l.penWidth = width;
    l.penStyle = static_cast<vect::PenStyle>(std::clamp(style, 0, vect::PenStyleCount - 1));
  };
  const auto brush = [&l](const ColorRecord& colour, int row) {
    l.brushColor = colour.value;
    l.brushStyle = vectBrushStyle(row);
  };
  switch (s.kind) {
    case VectLine:
      pen(s.linePen, s.lineWidth, s.linePenStyle);
      brush(s.lineBrush, s.lineBrushStyle);
      l.beginShape = static_cast<vect::Shape>(std::clamp(s.lineBegin, 0, vect::ShapeCount - 1));
      l.endShape = static_cast<vect::Shape>(std::clamp(s.lineEnd, 0, vect::ShapeCount - 1));
      break;
    case VectPolyline: pen(s.polyPen, s.polyWidth, s.polyPenStyle); break;
    case VectRectangle:
      pen(s.boxPen, s.boxWidth, s.boxPenStyle);
      brush(s.boxBrush, s.boxBrushStyle);
      break;
    case VectEllipse:
      pen(s.ellipsePen, s.ellipseWidth, s.ellipsePenStyle);
      brush(s.ellipseBrush, s.ellipseBrushStyle);
      break;
    case VectRuler:
      pen(s.rulerPen, s.rulerWidth, 0);
      l.units = static_cast<vect::Units>(std::clamp(s.rulerUnit, 0, vect::UnitsCount - 1));
      break;
    case VectText:
      pen(s.textPen, s.textWidth, s.textPenStyle);
      brush(s.textBrush, s.textBrushStyle);
      l.fontAngle = s.textAngle;
      l.align = static_cast<vect::Align>(std::clamp(s.textAlign, 0, vect::AlignCount - 1));
      break;
    default: break;
  }
  l.font = font_;
  return l;
}

// Example: with kind 1 (Polyline), index 10 (Poly_pwidth) lies in [9, 12) and shows, while index 3
// (Line_pwidth) is hidden; indexes 0, 1 and 37..41 lie outside [2, 37) and always show. p must be
// an element of VectParameters for the pointer difference to be its index.
bool VectAction::controlShown(const ParamDecl& p) const {
  const int index = static_cast<int>(&p - VectParameters);
  if (index < PageStart[0] || index >= PageStart[VectKindCount]) return true;
  return index >= PageStart[settings.kind] && index < PageStart[settings.kind + 1];
}

// True only while this module is the workspace's current one.
bool VectAction::current() const { return ws_.currentModule() == this; }

int VectAction::slotOf(const ImageDocument& d) const {
  // The slot is d's position in the workspace's document array, so d must be an element of that
  // array and not a copy.
  return static_cast<int>(&d - ws_.documents().data());
}

void VectAction::parameterChanged(const ParamDecl& p) {
  // Without the panel a script only stores the value.
  if (!current()) return;
  // With Stretch checked the applied font height is 0; unchecking it puts back the height last
  // chosen in the font dialog.
  if (std::strcmp(p.control, "Text_stretch") == 0) font_.height = settings.stretch ? 0 : storedFontHeight_;
  applySettings();
}

void VectAction::selected() {
  // Making the panel resets the font and unchecks Stretch, then takes up the current document's
  // objects so a later mouseDown on that same document does not repeat it.
  font_ = vect::Font{QStringLiteral("MS Sans Serif"), 11};
  storedFontHeight_ = font_.height;
  settings.stretch = 0;
  shownOn_ = -1;
  if (ws_.hasImage()) takeObjects(ws_.CurrentIndex());
  applySettings();
}

void VectAction::takeObjects(int slot) {
  vect::VectorLayer& layer = ws_.document(slot).vectors;
  // Every object is locked first, then only the panel's own get FullStyle back, so other tools'
  // objects stay out of the mouse's reach; the changed rectangles are merged by union.
  QRectF changed = layer.lockAll();
  for (int i = 0; i < layer.count(); ++i)
    if (layer.at(i).id == PanelObjectId) changed |= layer.setStyle(layer.handleAt(i), vect::FullStyle);
  shownOn_ = slot;
  ws_.layerChanged(slot, changed);
}

void VectAction::applySettings() {
  if (ws_.hasImage()) applySettings(ws_.CurrentIndex());
}

void VectAction::applySettings(int slot) {
  vect::VectorLayer& layer = ws_.document(slot).vectors;
  // The clamp keeps a bad kind from indexing past PutItems and LayerKinds.
  const int row = std::clamp(settings.kind, 0, VectKindCount - 1);
  QRectF changed;
  // "add object" puts objects of the row's kind, "select object(s)" selects.
  changed |= layer.setInteraction(settings.mode == 0 ? PutItems[row] : Interaction::ObjectSelect);
  const vect::Look l = look();
  // NextObject comes first so the object placed next takes the look; selected objects follow only
  // when they are of the row's kind, so with the Ellipse row active a selected line keeps its
  // look. Each target is also given PanelObjectId, which makes a selected object of that kind the
  // panel's.
  std::vector<int> targets = {vect::VectorLayer::NextObject};
  for (const int h : layer.selection())
    if (layer.object(h)->kind == LayerKinds[row]) targets.push_back(h);
  for (const int h : targets) {
    changed |= layer.setId(h, PanelObjectId);
    changed |= layer.setLook(h, l);
  }
  // Only digits, precision and scale are overwritten; the rest of the ruler format is kept, and
  // this runs whatever row is active.
  vect::RulerFormat ruler = layer.ruler();
  ruler.digits = settings.rulerDigits;
  ruler.precision = settings.rulerPrecision;
  ruler.scale = settings.rulerScale;
  changed |= layer.setRuler(ruler);
  ws_.layerChanged(slot, changed);
}

// --- the mouse ----------------------------------------------------------------------------

bool VectAction::mouseDown(ImageDocument& d, KeyState keys, int x, int y) {
  const int slot = slotOf(d);
  // The panel was made over another document: this one's objects are taken
  // up as its creation would have.
  if (shownOn_ != slot) {
    // Taking the objects also sets shownOn_, so later presses on this document skip the step until
    // pictureGone or selected clears it.
    takeObjects(slot);
    applySettings(slot);
  }
  // A few screen pixels reach an object or a grip at any zoom.
  const double scale = std::isfinite(d.zoom) && d.zoom > 0 ? d.zoom / 100.0 : 1.0;
  const double tolerance = std::max(4.0 / scale, 0.5);
  ws_.layerChanged(slot, d.vectors.press(QPointF(x, y), tolerance, keys.shift));
  return true;
}

bool VectAction::mouseMove(ImageDocument& d, KeyState, int x, int y) {
  // Moves reach the layer only while it reports a drag, so moving without a press changes nothing.
  if (d.vectors.dragging()) ws_.layerChanged(slotOf(d), d.vectors.move(QPointF(x, y)));
  return true;
}

bool VectAction::mouseUp(ImageDocument& d, KeyState, int x, int y) {
  // Release is always passed on, whatever the layer's state.
  ws_.layerChanged(slotOf(d), d.vectors.release(QPointF(x, y)));
  return true;
}

void VectAction::pictureGone(int slot) {
  // A closed document's slot is forgotten so that a document later found in that slot has its
  // objects taken up again.
  if (shownOn_ == slot) shownOn_ = -1;
}

// --- the buttons ------------------------------------------------------------------------------

void VectAction::buttonClicked(const ParamDecl& p) {
  // Every button, the font one included, needs an open image.
  if (!ws_.hasImage()) return;
  const std::string_view control = p.control;
  if (control == "Vect_render")
    render();
  else if (control == "Vect_load")
    load();
  else if (control == "Vect_save")
    save();
  else if (control == "Vect_delete")
    deleteSelected();
  else if (control == "Vect_delall")
    deleteAll();
  else if (control == "Text_font")
    chooseFont();
}

void VectAction::render() {
  // A declined confirmation leaves everything unchanged.
  if (!ws_.ShowMessageBox(24)) return;
  const int slot = ws_.CurrentIndex();
  ImageDocument& d = ws_.document(slot);
  ws_.PushUndo();
  // Undo is pushed before drawing; renderObjects draws only the panel's objects into the bitmap
  // and returns the area drawn, or nothing when it fails.
  const std::optional<QRect> drawn = vect::renderObjects(d.ImageBitmap, d.vectors, PanelObjectId);
  if (!drawn) {
    // No memory for the copy: the picture and the objects stay.
    ws_.setStatus(0, QStringLiteral("Render error: not enough memory for the objects' area"));
    return;
  }
  // The rendered objects leave the layer, so they exist in the picture only once, and the picture
  // is committed after that.
  ws_.layerChanged(slot, d.vectors.removeIf([](const vect::Object& o) { return o.id == PanelObjectId; }));
  ws_.CommitImage();
  if (!drawn->isEmpty()) {
    // RefreshView takes plane rows, counted from the bottom.
    const QRect plane(drawn->left(), d.MaxY() - drawn->bottom(), drawn->width(), drawn->height());
    ws_.RefreshView(plane);
  }
}

namespace {

// Both cases so the dialog lists upper-case file names too.
const QString ObjectFilter = QStringLiteral("Vectorial objects (*.iev *.IEV)");

}  // namespace

void VectAction::load() {
  FileRequest request{false, QStringLiteral("Load vectorial objects"), ObjectFilter, ws_.directories.ImageUser};
  const QString path = ws_.port().chooseFile(request);
  if (path.isEmpty()) return;
  QString reason;
  // Read whole before the layer changes: a bad file changes nothing.
  const std::optional<std::vector<vect::Object>> objects = vect::loadObjectFile(path, &reason);
  if (!objects) {
    ws_.setStatus(0, QStringLiteral("Load error: %1: %2").arg(path, reason));
    return;
  }
  const int slot = ws_.CurrentIndex();
  vect::VectorLayer& layer = ws_.document(slot).vectors;
  // Loading replaces: the panel's current objects go first, other tools' objects stay. Each loaded
  // object becomes fully editable and the panel's, whatever identifier and style the file held.
  QRectF changed = layer.removeIf([](const vect::Object& o) { return o.id == PanelObjectId; });
  for (vect::Object o : *objects) {
    o.style = vect::FullStyle;
    o.id = PanelObjectId;
    QRectF added;
    layer.add(std::move(o), &added);
    changed |= added;
  }
  ws_.layerChanged(slot, changed);
}

void VectAction::save() {
  FileRequest request{true, QStringLiteral("Save vectorial objects"), ObjectFilter, ws_.directories.ImageUser};
  QString path = ws_.port().chooseFile(request);
  if (path.isEmpty()) return;
  // Only a name with no suffix gets ".iev"; any other suffix is kept as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".iev");
  const vect::VectorLayer& layer = ws_.CurrentDocument()->vectors;
  std::vector<vect::Object> objects;
  // Only the panel's objects are written, in layer order; with none, saveObjectFile is still
  // called with an empty list.
  for (int i = 0; i < layer.count(); ++i)
    if (layer.at(i).id == PanelObjectId) objects.push_back(layer.at(i));
  const WriteStatus written = vect::saveObjectFile(path, objects);
  // Success is silent; only a failure sets the status line.
  if (!written) ws_.setStatus(0, saveErrorText(path, written));
}

void VectAction::deleteSelected() {
  if (!ws_.ShowMessageBox(25)) return;
  const int slot = ws_.CurrentIndex();
  vect::VectorLayer& layer = ws_.document(slot).vectors;
  QRectF changed;
  // The loop takes the front each time, so it needs remove and unselect to each take h out of the
  // selection; other tools' objects are only unselected, never deleted.
  while (!layer.selection().empty()) {
    const int h = layer.selection().front();
    changed |= layer.object(h)->id == PanelObjectId ? layer.remove(h) : layer.unselect(h);
  }
  ws_.layerChanged(slot, changed);
}

void VectAction::deleteAll() {
  if (!ws_.ShowMessageBox(26)) return;
  const int slot = ws_.CurrentIndex();
  // Only the panel's objects are removed; other tools' objects and the selection state of the rest
  // stay as they were.
  ws_.layerChanged(slot, ws_.document(slot).vectors.removeIf(
                             [](const vect::Object& o) { return o.id == PanelObjectId; }));
}

void VectAction::chooseFont() {
  vect::Font shown = font_;
  // The dialog opens with the remembered height rather than the 0 that Stretch applies.
  shown.height = storedFontHeight_;
  const std::optional<vect::Font> chosen = ws_.port().chooseFont(shown);
  if (!chosen) return;
  font_ = *chosen;
  // The chosen height is held within 1..MaxFontHeight and remembered, while with Stretch on the
  // applied height stays 0.
  font_.height = std::clamp(font_.height, 1, vect::MaxFontHeight);
  storedFontHeight_ = font_.height;
  if (settings.stretch) font_.height = 0;
  applySettings();
}

}  // namespace q24
