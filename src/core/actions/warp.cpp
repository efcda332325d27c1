/*
 * Implements the warp action. A table of panel settings drives it, mouse handlers record drag
 * strokes or edit control geometry for each picture, and the warp routines are then called to
 * rewrite the picture. Each open picture gets its own WarpState in states_, created lazily and
 * indexed by the picture's slot in the workspace's document array; it holds field polylines, a
 * quadrangle, a mesh and the current drag kind. A press sets DragMode to 100 and moves redraw
 * vector overlays tagged with four object ids. The release either runs a drag warp at once or
 * finishes geometry that a panel button applies later. Every pixel-changing path pushes undo
 * first, then commits the image and refreshes the view.
 */
#include "actions/warp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "app/workspace.h"
#include "vector/vector_layer.h"

namespace q24 {

namespace {

// Indexed by settings.mode, so the mode numbers tested below follow this order: 1 Smear, 6 to 8
// Splash to Blub, 12 Field warping, 13 Quadrangle, 14 to 16 Explode to Waves, 17 Mesh 2-pass.
constexpr const char* ModeNames[WarpModeCount] = {
    "Move",         "Smear",         "Ripples",    "Long ripple",   "Balloon", "Double balloon",
    "Splash",       "Blob",          "Blub",       "Inside twirl",  "Outside twirl", "Full twirl",
    "Field warping", "Quadrangle",   "Explode",    "Motion",        "Waves",   "Mesh 2-pass"};
// Kinds 0 to 2 are presets that strengthKindChosen writes into a slot; kind 3 keeps whatever value
// was typed.
constexpr const char* StrengthNames[] = {"Strong", "Medium", "Week", "Custom"};
constexpr const char* StrengthControls[] = {"Warp_rbt1", "Warp_rbt2", "Warp_rbt3", "Warp_rbt4"};
constexpr const char* QuadKinds[] = {"Perspective", "Bilinear"};
constexpr const char* QuadKindControls[] = {"Warp_rbt21", "Warp_rbt22"};
constexpr const char* SplineNames[] = {"Catmull-Rom", "Linear"};
constexpr const char* SplineControls[] = {"WarpMesh_rbt2", "WarpMesh_rbt1"};
// Bounds for the custom strength spins, in both signs.
constexpr double AnyStrength = 1000000;

// Each enumerator is the index of its entry in WarpParameters. The per-slot kind and strength rows
// take eight entries each, so RowQuadEdit is 39 and RowCount is 42.
enum Row {
  RowMode, RowAntialias, RowKind, RowStrength, RowBackFilled, RowViewRect, RowBilinear, RowQuadClear,
  RowCorners, RowRect2Quad, RowQuad2Rect, RowFullHouse, RowMax, RowUsed, RowFree, RowUndoLast, RowLinesClear,
  RowFieldWarp, RowMeshV, RowMeshH, RowNewMesh, RowSpline, RowMeshWarp, RowKinds, RowStrengths = RowKinds + 8,
  RowQuadEdit = RowStrengths + 8, RowFieldEdit, RowMeshEdit, RowCount
};

// pageOf picks the panel page for a mode, and controlShown hides the rows of every other page.
enum Page { PageStrength, PageQuad, PageBackFilled, PageField, PageMesh };

#define WF(member) Q24_FIELD(WarpSettings, member)
// One hidden row per strength slot; slot k belongs to mode k + 1.
#define KIND_ROW(k)                                                                                              \
  {.name = "WarpStrengthKind[" #k "]", .control = "WarpStrengthKind[" #k "]", .kind = ParamKind::Spin,        \
   .caption = "", .max = 3, .defaultValue = 1, .field = WF(strengthKind[k]), .flags = ParamNoPanel}
#define STRENGTH_ROW(k)                                                                                          \
  {.name = "WarpStrength[" #k "]", .control = "WarpStrength[" #k "]", .kind = ParamKind::Spin, .caption = "",  \
   .min = -AnyStrength, .max = AnyStrength, .defaultValue = 100, .field = WF(strength[k]), .flags = ParamNoPanel}

// Vector objects of the warp: their own identifiers, apart from the clone
// marker's and the vector panel's.
constexpr int DragObjectId = 701;
// Every quad overlay piece (rectangle, edges, corner handles) shares this id, so one clearObjects
// call erases them together.
constexpr int QuadObjectId = 702;
constexpr int FieldObjectId = 703;
constexpr int MeshObjectId = 704;

constexpr uint32_t Red = 0x0000FF, White = 0xFFFFFF, Blue = 0xFF0000, Yellow = 0x00FFFF, Green = 0x008000;
// A handle counts as hovered when the pointer is within 9 pixels of it on both axes, a 19 by 19
// square.
constexpr int HoverReach = 9;

// Modes 1 to 8 use strength slots; modes 0, 9 to 11 and 14 to 16 fall to the back-filled page.
int pageOf(int mode) {
  if (mode >= 1 && mode <= 8) return PageStrength;
  switch (mode) {
    case 12: return PageField;
    case 13: return PageQuad;
    case 17: return PageMesh;
    default: return PageBackFilled;
  }
}

}  // namespace

// Handlers compare declRow's result against the Row values, so the entries must stay in the enum's
// order.
const ParamDecl WarpParameters[42] = {
    {.name = "WarpMode", .control = "Warp_LB1", .kind = ParamKind::List, .caption = "Warp", .max = WarpModeCount - 1,
     .field = WF(mode), .items = ModeNames, .flags = ParamNoCaption, .stretch = 1},
    {.name = "WarpAntialias", .control = "Warp_chk1", .kind = ParamKind::Check, .caption = "Antialias", .max = 1,
     .defaultValue = 1, .field = WF(antialias)},
    {.name = "Warp_rbts", .control = "Warp_rbts", .kind = ParamKind::Radio, .caption = "Strength", .max = 3,
     .defaultValue = 1, .field = WF(shownKind), .items = StrengthNames, .itemControls = StrengthControls,
     .columns = 2},
    {.name = "Warp_ed1", .control = "Warp_ed1", .kind = ParamKind::Spin, .caption = "Custom", .min = -AnyStrength,
     .max = AnyStrength, .defaultValue = 100, .field = WF(shownStrength)},
    {.name = "WarpBackFilled", .control = "Warp_chk2", .kind = ParamKind::Check, .caption = "BackFilled", .max = 1,
     .field = WF(backFilled)},
    {.name = "WarpViewRectangle", .control = "Warp_chk3", .kind = ParamKind::Check, .caption = "View rectangle",
     .max = 1, .field = WF(viewRectangle)},
    {.name = "WarpBilinear", .control = "Warp_RG2", .kind = ParamKind::Radio, .caption = "", .max = 1,
     .field = WF(bilinear), .items = QuadKinds, .itemControls = QuadKindControls, .flags = ParamNoCaption,
     .columns = 2},
    {.name = "Warp_Clear", .control = "Warp_Clear", .kind = ParamKind::Button, .caption = "Clear"},
    {.name = "Warp_Corners", .control = "Warp_Corners", .kind = ParamKind::Button, .caption = "Corners",
     .flags = ParamSameRow},
    {.name = "Warp_Rect2Quad", .control = "Warp_Rect2Quad", .kind = ParamKind::Button, .caption = "Rect2Quad"},
    {.name = "Warp_Quad2Rect", .control = "Warp_Quad2Rect", .kind = ParamKind::Button, .caption = "Quad2Rect",
     .flags = ParamSameRow},
    {.name = "Warp_FullHouse", .control = "Warp_FullHouse", .kind = ParamKind::Button, .caption = "Full House",
     .flags = ParamSameRow},
    {.name = "Warp_max", .control = "Warp_max", .kind = ParamKind::Label, .caption = "Max:", .max = WarpMaxPoints,
     .defaultValue = WarpMaxPoints, .field = WF(maxElements)},
    {.name = "Warp_used", .control = "Warp_used", .kind = ParamKind::Label, .caption = "Used:", .max = WarpMaxPoints,
     .field = WF(used), .flags = ParamSameRow},
    {.name = "Warp_free", .control = "Warp_free", .kind = ParamKind::Label, .caption = "Free:", .max = WarpMaxPoints,
     .defaultValue = WarpMaxPoints, .field = WF(free), .flags = ParamSameRow},
    {.name = "Warp_UndoLast", .control = "Warp_UndoLast", .kind = ParamKind::Button, .caption = "Undo last"},
    {.name = "Warp_ClearLines", .control = "Warp_ClearLines", .kind = ParamKind::Button, .caption = "Clear",
     .flags = ParamSameRow},
    {.name = "Warp_FieldWarp", .control = "Warp_FieldWarp", .kind = ParamKind::Button, .caption = "Warp It!",
     .flags = ParamSameRow},
    {.name = "WarpMesh_ed1", .control = "WarpMesh_ed1", .kind = ParamKind::Spin, .caption = "V:", .min = 1,
     .max = WarpMaxMesh, .defaultValue = 1, .field = WF(meshV)},
    {.name = "WarpMesh_ed2", .control = "WarpMesh_ed2", .kind = ParamKind::Spin, .caption = "H:", .min = 1,
     .max = WarpMaxMesh, .defaultValue = 1, .field = WF(meshH), .flags = ParamSameRow},
    {.name = "WarpMesh_New", .control = "WarpMesh_New", .kind = ParamKind::Button, .caption = "New mesh"},
    {.name = "MeshLinear", .control = "WarpMesh_RG", .kind = ParamKind::Radio, .caption = "Spline", .max = 1,
     .defaultValue = 1, .field = WF(meshLinear), .items = SplineNames, .itemControls = SplineControls,
     .columns = 2},
    {.name = "WarpMesh_Warp", .control = "WarpMesh_Warp", .kind = ParamKind::Button, .caption = "Warp It!"},
    KIND_ROW(0), KIND_ROW(1), KIND_ROW(2), KIND_ROW(3), KIND_ROW(4), KIND_ROW(5), KIND_ROW(6), KIND_ROW(7),
    STRENGTH_ROW(0), STRENGTH_ROW(1), STRENGTH_ROW(2), STRENGTH_ROW(3), STRENGTH_ROW(4), STRENGTH_ROW(5),
    STRENGTH_ROW(6), STRENGTH_ROW(7),
    {.name = "QuadEditMode", .control = "QuadEditMode", .kind = ParamKind::Spin, .caption = "", .max = 7,
     .field = WF(quadEditMode), .flags = ParamNoPanel},
    {.name = "FieldEditMode", .control = "FieldEditMode", .kind = ParamKind::Spin, .caption = "", .max = 3,
     .field = WF(fieldEditMode), .flags = ParamNoPanel},
    {.name = "MeshEditMode", .control = "MeshEditMode", .kind = ParamKind::Spin, .caption = "", .max = 2,
     .field = WF(meshEditMode), .flags = ParamNoPanel},
};
// Checks only the entry count; it does not catch rows that are out of order.
static_assert(RowCount == 42);

#undef WF
#undef KIND_ROW
#undef STRENGTH_ROW

std::unique_ptr<ActionModule> makeWarpAction(Workspace& ws) { return std::make_unique<WarpAction>(ws); }

// One slot more than WarpMaxPoints, so the slot after the last point always exists and starts as a
// break marker; popupClicked takes that slot into count.
WarpState::WarpState()
    : src(WarpMaxPoints + 1, QPoint(WarpBreak, 0)), dst(WarpMaxPoints + 1, QPoint(WarpBreak, 0)) {}

WarpAction::WarpAction(Workspace& ws) : ActionModule(ws) {}

// --- settings and the panel --------------------------------------------------------------

void WarpAction::reset() { parameters().reset(); }

// Example: mode 1 with strength[0] at 200 gives 2.0. Modes 2 to 8 also apply factor, so strength
// 100 there gives about 0.318. Modes 14 to 16 always give 4.0, and any other mode gives 1.0.
double WarpAction::scale() const {
  const int mode = settings.mode;
  double strength = 100, factor = 1;
  if (mode == 1) {
    strength = settings.strength[0];
  } else if (mode >= 2 && mode <= 8) {
    strength = settings.strength[mode - 1];
    factor = 0.3183098861837907;
  } else if (mode >= 14 && mode <= 16) {
    strength = 400;
  }
  return strength * factor * 0.01;
}

// m is a strength slot from 0 to 7, belonging to mode m + 1. Example: kind 1 sets slot 0 (Smear)
// to 200 and slot 3 to 100; kind 3 leaves the stored custom value alone.
void WarpAction::strengthKindChosen(int m, int kind) {
  settings.strengthKind[m] = kind;
  if (kind != 3) {
    static constexpr int Presets[3] = {200, 100, 50};
    static constexpr int SmearPresets[3] = {400, 200, 110};
    settings.strength[m] = m == 0 ? SmearPresets[kind] : Presets[kind];
  }
  // The shared Strength radio and Custom spin only mirror the slot of the current mode.
  if (settings.mode == m + 1) {
    settings.shownKind = kind;
    settings.shownStrength = settings.strength[m];
  }
}

void WarpAction::modeChosen() {
  const int mode = settings.mode;
  // Re-choosing the slot's own kind copies its kind and strength into the shown fields for the new
  // mode.
  if (mode >= 1 && mode <= 8) strengthKindChosen(mode - 1, settings.strengthKind[mode - 1]);
  ImageDocument* d = ws_.CurrentDocument();
  if (mode == 17 && d && d->hasImage()) {
    // Starts the mesh at half the densest grid newMesh allows. Example: Width 400 gives 400 / 20 =
    // 20, halved to 10 if WarpMaxMesh is at least 20. Width 30 gives 1 / 2 = 0, which the clamp
    // raises to 1.
    settings.meshV = std::clamp(std::min(WarpMaxMesh, d->Width / 20) / 2, 1, WarpMaxMesh);
    settings.meshH = std::clamp(std::min(WarpMaxMesh, d->Height / 20) / 2, 1, WarpMaxMesh);
  }
  showCounts();
  if (ws_.currentModule() == this) ws_.refreshViewPopup();
}

void WarpAction::showCounts() {
  // Counts come from the current picture; used includes break slots, since count does.
  const WarpState* st = ws_.hasImage() ? states_[ws_.CurrentIndex()].get() : nullptr;
  settings.used = st ? st->count : 0;
  settings.free = WarpMaxPoints - settings.used;
}

void WarpAction::selected() { modeChosen(); }

// Keeps the shown kind and strength and the hidden per-slot rows in step, whichever side the
// change came from.
void WarpAction::parameterChanged(const ParamDecl& p) {
  const int row = declRow(WarpParameters, p);
  const int m = settings.mode - 1;
  if (row == RowMode) {
    modeChosen();
  } else if (row == RowKind) {
    if (m >= 0 && m < 8) strengthKindChosen(m, settings.shownKind);
  } else if (row == RowStrength) {
    // Typing in the Custom spin stores the value into the current mode's slot only.
    if (m >= 0 && m < 8) settings.strength[m] = settings.shownStrength;
  } else if (row >= RowKinds && row < RowKinds + 8) {
    // A hidden kind row set by a script applies its preset, whether or not its mode is current.
    strengthKindChosen(row - RowKinds, settings.strengthKind[row - RowKinds]);
  } else if (row >= RowStrengths && row < RowStrengths + 8) {
    // A hidden strength row updates the shown spin only when it belongs to the current mode.
    if (m == row - RowStrengths) settings.shownStrength = settings.strength[m];
  } else if (row == RowViewRect) {
    if (ws_.hasImage())
      if (const WarpState* st = states_[ws_.CurrentIndex()].get(); st && st->quadDefined)
        drawQuad(*ws_.CurrentDocument(), *st);
  } else if (row == RowQuadEdit || row == RowFieldEdit || row == RowMeshEdit) {
    // Set by a script: check the popup's item as its click does.
    const PopupMenu menu = row == RowQuadEdit    ? PopupMenu::PMenu16
                           : row == RowFieldEdit ? PopupMenu::WarpFields_pop
                                                 : PopupMenu::WarpMesh_pop;
    // Picks the popup item whose tag equals the stored value. With duplicate tags the last match
    // wins, and with no match item 0 is clicked.
    const int tag = row == RowQuadEdit ? settings.quadEditMode
                    : row == RowFieldEdit ? settings.fieldEditMode
                                          : settings.meshEditMode;
    const auto items = popupMenu(menu).items;
    int item = 0;
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
      if (items[i].tag == tag) item = i;
    ws_.popupClick(menu, item);
  }
}

bool WarpAction::controlShown(const ParamDecl& p) const {
  const int row = declRow(WarpParameters, p);
  const int page = pageOf(settings.mode);
  // The back-filled check also shows on the quad page, since apply honours backFilled for quad
  // warps.
  if (row == RowKind || row == RowStrength) return page == PageStrength;
  if (row == RowBackFilled) return page == PageQuad || page == PageBackFilled;
  // These ranges rely on Row order: ViewRect to FullHouse are the quad controls, Max to FieldWarp
  // the field ones, MeshV to MeshWarp the mesh ones. Every other row, hidden ones included,
  // reports shown.
  if (row >= RowViewRect && row <= RowFullHouse) return page == PageQuad;
  if (row >= RowMax && row <= RowFieldWarp) return page == PageField;
  if (row >= RowMeshV && row <= RowMeshWarp) return page == PageMesh;
  return true;
}

bool WarpAction::controlEnabled(const ParamDecl& p) const {
  // The Custom spin is editable only while kind 3 (Custom) is chosen.
  if (declRow(WarpParameters, p) == RowStrength) return settings.shownKind == 3;
  return true;
}

// Only field, quadrangle, waves and mesh modes have an edit popup.
std::optional<PopupMenu> WarpAction::viewPopup() const {
  switch (settings.mode) {
    case 12: return PopupMenu::WarpFields_pop;
    case 13: return PopupMenu::PMenu16;
    case 16: return PopupMenu::PMenu13;
    case 17: return PopupMenu::WarpMesh_pop;
    default: return std::nullopt;
  }
}

void WarpAction::popupClicked(PopupMenu menu, int item) {
  // item must be a valid index into the menu's items.
  const int tag = popupMenu(menu).items[item].tag;
  ImageDocument* d = ws_.CurrentDocument();
  WarpState* st = d && d->hasImage() ? states_[ws_.CurrentIndex()].get() : nullptr;
  switch (menu) {
    case PopupMenu::PMenu16: settings.quadEditMode = tag; break;
    case PopupMenu::WarpFields_pop:
      // Without geometry there is nothing to move: adding stays checked.
      if (!st) {
        // Forcing mode 0 and re-clicking item 0 makes the popup's checked item agree with the
        // stored mode.
        settings.fieldEditMode = 0;
        if (item != 0) ws_.popupClick(menu, 0);
        break;
      }
      settings.fieldEditMode = tag;
      // With no points there is nothing to close off or redraw.
      if (st->count == 0) break;
      // Going back to adding closes the current polyline. Example: points at slots 0 and 1 with
      // count 2: slot 2 holds a break, count becomes 3, and the next press starts a new polyline
      // at slot 3.
      if (tag == 0) {
        st->hovered = -1;
        // The empty slot after the last point stays a break: the next
        // press starts a new polyline.
        if (!st->isBreak(st->count - 1) && st->count < WarpMaxPoints) ++st->count;
        showCounts();
      }
      drawField(*d, *st);
      break;
    case PopupMenu::WarpMesh_pop:
      settings.meshEditMode = tag;
      // A positive meshV means newMesh has built both grids.
      if (st && st->meshV > 0) drawMesh(*d, *st);
      break;
    default: break;
  }
  emit ws_.actionParametersChanged();
}

// --- the mouse ------------------------------------------------------------------------------

int WarpAction::slotOf(const ImageDocument& d) const { return static_cast<int>(&d - ws_.documents().data()); }

// States are created only by a press or by New mesh; other handlers treat a null state as having
// no geometry.
WarpState& WarpAction::ensureState(int slot) {
  if (!states_[slot]) states_[slot] = std::make_unique<WarpState>();
  return *states_[slot];
}

bool WarpAction::mouseDown(ImageDocument& d, KeyState, int x, int y) {
  const int slot = slotOf(d);
  d.StrokeStartX = x;
  d.StrokeStartY = y;
  ws_.prepareAction(d, x, y);
  // Marks a drag begun here; mouseMove and mouseUp ignore any other DragMode.
  d.DragMode = 100;
  WarpState& st = ensureState(slot);
  const QPoint p(x, y);
  switch (settings.mode) {
    // Splash, Blob and Blub preview as a circle; the other drag modes preview as a line.
    case 6: case 7: case 8:
      st.dragKind = 1;
      drawDragObject(d, p, true);
      break;
    case 12:
      st.dragKind = 3;
      // In adding mode a press places a point (two for a new polyline), and mouseMove then drags
      // the newest one out.
      if (settings.fieldEditMode == 0) {
        addControlPoint(st, p);
        drawField(d, st);
      }
      break;
    case 13:
      st.dragKind = 2;
      // Without a quadrangle the press starts a rectangle; once one exists, moves edit the hovered
      // corner instead.
      if (!st.quadDefined) {
        st.rectangleStart = p;
        drawRectangle(d, p, p, true);
      }
      break;
    // A mesh press only starts dragging whichever point hoverAt picked.
    case 17: st.dragKind = 4; break;
    default:
      st.dragKind = 0;
      drawDragObject(d, p, false);
      break;
  }
  showCounts();
  emit ws_.actionParametersChanged();
  return true;
}

bool WarpAction::mouseMove(ImageDocument& d, KeyState, int x, int y) {
  const int slot = slotOf(d);
  WarpState* st = states_[slot].get();
  const QPoint p(x, y);
  // Outside a drag, moves only update hovered, which the next drag then uses.
  if (d.DragMode != 100) {
    // Hovering picks the handle a drag will move.
    if (st) st->hovered = hoverAt(d, *st, p);
    return true;
  }
  if (!st) return true;
  switch (st->dragKind) {
    case 0: drawDragObject(d, p, false); break;
    case 1: drawDragObject(d, p, true); break;
    case 2:
      if (st->quadDefined) {
        if (st->hovered >= 0 && st->hovered < 4) {
          moveCorner(*st, st->hovered, p);
          drawQuad(d, *st);
        }
      } else {
        drawRectangle(d, st->rectangleStart, p, true);
      }
      break;
    case 3:
      // While adding, the newest point moves in both src and dst, so a new line starts
      // undistorted. Edit mode 3 moves destination points, and the other edit modes move source
      // points.
      if (settings.fieldEditMode == 0) {
        if (st->count > 0 && !st->isBreak(st->count - 1)) st->src[st->count - 1] = st->dst[st->count - 1] = p;
      } else if (st->hovered >= 0 && st->hovered < st->count && !st->isBreak(st->hovered)) {
        (settings.fieldEditMode == 3 ? st->dst : st->src)[st->hovered] = p;
      }
      drawField(d, *st);
      break;
    case 4:
      if (st->meshV > 0 && st->hovered >= 0) {
        // Decodes hoverAt's value c * 1000 + r; for example, 3005 is column 3, row 5.
        const int c = st->hovered / 1000, r = st->hovered % 1000;
        // Mesh points stay inside the picture: the resampler's maps do too.
        const QPoint q(std::clamp(x, 0, d.Width - 1), std::clamp(y, 0, d.Height - 1));
        // meshEditMode 0 moves the point in both grids, 1 only in the source grid, 2 only in the
        // destination grid.
        if (settings.meshEditMode != 2) st->srcMesh[c][r] = q;
        if (settings.meshEditMode != 1) st->dstMesh[c][r] = q;
        drawMesh(d, *st);
      }
      break;
    default: break;
  }
  return true;
}

bool WarpAction::mouseUp(ImageDocument& d, KeyState, int x, int y) {
  // Releases of drags not begun by mouseDown are ignored.
  if (d.DragMode != 100) return true;
  d.DragMode = 0;
  d.StrokeEndX = x;
  d.StrokeEndY = y;
  WarpState* st = states_[slotOf(d)].get();
  if (!st) return true;
  switch (st->dragKind) {
    case 2:
      if (!st->quadDefined) {
        // Example: Height 100, drag from (10, 20) to (50, 60). The corners run (10, 60), (50, 60),
        // (50, 20), (10, 20), and source gets x 10, y 99 - 60 = 39, and a 41 by 41 size, with rows
        // counted from the bottom.
        const int maxX = d.Width - 1, maxY = d.Height - 1;
        const int left = std::clamp(std::min(st->rectangleStart.x(), x), 0, maxX);
        const int right = std::clamp(std::max(st->rectangleStart.x(), x), 0, maxX);
        const int top = std::clamp(std::min(st->rectangleStart.y(), y), 0, maxY);
        const int bottom = std::clamp(std::max(st->rectangleStart.y(), y), 0, maxY);
        // Corner order is bottom-left, bottom-right, top-right, top-left in screen rows;
        // moveCorner's partner tables depend on this order.
        st->corners = {QPoint(left, bottom), QPoint(right, bottom), QPoint(right, top), QPoint(left, top)};
        // The rectangle's corners are pixel centres: it spans right - left + 1 columns.
        st->source = ipl::Roi{0, left, maxY - bottom, right - left + 1, bottom - top + 1};
        st->quadDefined = true;
        drawQuad(d, *st);
      }
      break;
    case 3: drawField(d, *st); break;
    case 0:
    case 1:
      // Drag modes warp immediately on release, using the stroke recorded in d.
      clearObjects(d, DragObjectId);
      runWarp(d);
      break;
    default: break;
  }
  return true;
}

// Returns the handle under p for the current mode, or -1: a point slot, a corner 0 to 3, or an
// encoded mesh point.
int WarpAction::hoverAt(const ImageDocument& d, const WarpState& st, QPoint p) const {
  const auto near = [p](QPoint q) {
    return std::abs(q.x() - p.x()) <= HoverReach && std::abs(q.y() - p.y()) <= HoverReach;
  };
  switch (settings.mode) {
    case 12:
      if (settings.fieldEditMode == 0) return -1;
      // Scans newest first, so the latest of several overlapping points wins.
      for (int i = st.count - 1; i >= 0; --i)
        if (!st.isBreak(i) && near((settings.fieldEditMode == 3 ? st.dst : st.src)[i])) return i;
      return -1;
    case 13:
      if (!st.quadDefined) return -1;
      for (int k = 0; k < 4; ++k)
        if (near(st.corners[k])) return k;
      return -1;
    case 17: {
      if (st.meshV <= 0) return -1;
      const MeshGrid& mesh = settings.meshEditMode == 2 ? st.dstMesh : st.srcMesh;
      for (int c = 1; c <= st.meshV; ++c)
        for (int r = 1; r <= st.meshH; ++r)
          if (near(mesh[c][r])) return c * 1000 + r;
      return -1;
    }
    default: (void)d; return -1;
  }
}

// Drops the picture's warp state and all four kinds of overlay; the layer is reported only if
// something was removed.
void WarpAction::pictureGone(int slot) {
  states_[slot].reset();
  ImageDocument& d = ws_.document(slot);
  const QRectF changed = d.vectors.removeIf([](const vect::Object& o) {
    return o.id == DragObjectId || o.id == QuadObjectId || o.id == FieldObjectId || o.id == MeshObjectId;
  });
  if (!changed.isEmpty()) ws_.layerChanged(slot, changed);
}

// --- control geometry ------------------------------------------------------------------------

void WarpAction::addControlPoint(WarpState& st, QPoint p) {
  // Example: with count 0, a press at p fills slots 0 and 1 with p and leaves count 2; a press
  // that continues a polyline adds one slot. The press is ignored when the slots needed would pass
  // WarpMaxPoints.
  const int n = st.count;
  const bool starts = n == 0 || st.isBreak(n - 1);
  // A new polyline takes two slots: its first point and the end dragged out.
  if (n + (starts ? 2 : 1) > WarpMaxPoints) return;
  st.src[n] = st.dst[n] = p;
  ++st.count;
  if (starts) {
    st.src[n + 1] = st.dst[n + 1] = p;
    ++st.count;
  }
}

// Example: points A, B, a break, C, D in slots 0 to 4. One undo clears D, then finds C left alone
// after the break and clears it too, leaving count 3. The next undo only drops the break.
void WarpAction::undoLastPoint(WarpState& st) {
  if (st.count < 2) return;
  const int last = st.count - 1;
  if (st.isBreak(last)) {
    --st.count;
    return;
  }
  st.src[last] = st.dst[last] = QPoint(WarpBreak, 0);
  --st.count;
  if (st.count == 1 || st.isBreak(st.count - 2)) {
    st.src[st.count - 1] = st.dst[st.count - 1] = QPoint(WarpBreak, 0);
    --st.count;
  }
}

// Moves corner k onto the mouse and moves its partners according to quadEditMode. Corner order
// comes from mouseUp: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left.
void WarpAction::moveCorner(WarpState& st, int k, QPoint mouse) {
  static constexpr int Horizontal[4] = {1, 0, 3, 2};  // the partner on k's horizontal edge
  static constexpr int Vertical[4] = {3, 2, 1, 0};    // on its vertical edge
  static constexpr int Opposite[4] = {2, 3, 0, 1};
  // The offset is measured from the corner's current place, so corner k lands exactly on the
  // mouse.
  const int dx = mouse.x() - st.corners[k].x(), dy = mouse.y() - st.corners[k].y();
  std::array<QPoint, 4> move{};
  switch (settings.quadEditMode) {
    case 0: move[k] = {dx, dy}; break;
    case 1: move[k] = move[Horizontal[k]] = {dx, dy}; break;
    case 2: move[k] = move[Vertical[k]] = {dx, dy}; break;
    // Modes 3 to 5 move one partner mirrored: the horizontal-edge partner in x, the vertical-edge
    // partner in y, or the opposite corner in both.
    case 3:
      move[k] = {dx, dy};
      move[Horizontal[k]] = {-dx, dy};
      break;
    case 4:
      move[k] = {dx, dy};
      move[Vertical[k]] = {dx, -dy};
      break;
    case 5:
      move[k] = {dx, dy};
      move[Opposite[k]] = {-dx, -dy};
      break;
    case 6: move.fill({dx, dy}); break;
    // Corners on k's vertical edge move by dx and the others by -dx; corners on its horizontal
    // edge move by dy and the others by -dy, so the shape grows or shrinks about its centre.
    // Example: dragging corner 2 by (5, -3) moves corner 0 by (-5, 3).
    case 7:
      for (int i = 0; i < 4; ++i) {
        const bool sameVertical = i == k || i == Vertical[k];
        const bool sameHorizontal = i == k || i == Horizontal[k];
        move[i] = {sameVertical ? dx : -dx, sameHorizontal ? dy : -dy};
      }
      break;
    default: break;
  }
  for (int i = 0; i < 4; ++i) st.corners[i] += move[i];
}

void WarpAction::newMesh(ImageDocument& d, WarpState& st) {
  // Each axis needs at least 20 pixels per line, so a picture under 20 pixels on either axis gets
  // no mesh.
  const int maxV = std::min(WarpMaxMesh, d.Width / 20), maxH = std::min(WarpMaxMesh, d.Height / 20);
  if (maxV < 1 || maxH < 1) {
    ws_.setStatus(0, QStringLiteral("The picture is too small for a mesh"));
    return;
  }
  const int V = std::clamp(settings.meshV, 1, maxV), H = std::clamp(settings.meshH, 1, maxH);
  settings.meshV = V;
  settings.meshH = H;
  st.meshV = V;
  st.meshH = H;
  const int maxX = d.Width - 1, maxY = d.Height - 1;
  // Example: Width 100 and V 3 give dx = 103 / 4 = 25, so columns sit at 0, 25, 50, 75 and border
  // column 4 is pinned to 99.
  const int dx = (d.Width + V) / (V + 1), dy = (d.Height + H) / (H + 1);  // ceil
  // The grids are (V + 2) by (H + 2), border lines included. The destination starts as a copy, so
  // an unedited mesh maps the picture to itself.
  st.srcMesh.assign(V + 2, std::vector<QPoint>(H + 2));
  for (int i = 0; i <= V + 1; ++i)
    for (int j = 0; j <= H + 1; ++j)
      st.srcMesh[i][j] = QPoint(i <= V ? std::min(i * dx, maxX) : maxX, j <= H ? std::min(j * dy, maxY) : maxY);
  st.dstMesh = st.srcMesh;
  st.hovered = -1;
  // Returns the mesh popup to its first item.
  ws_.popupClick(PopupMenu::WarpMesh_pop, 0);
  drawMesh(d, st);
}

// --- buttons -------------------------------------------------------------------------------------

void WarpAction::buttonClicked(const ParamDecl& p) {
  // resetGeometry tags: 0 clear quad, 1 corners, 2 clear lines, 3 undo last, 4 new mesh. apply
  // tags: 0 Rect2Quad, 1 Quad2Rect, 2 Full House, 3 field, 4 mesh.
  switch (declRow(WarpParameters, p)) {
    case RowQuadClear: resetGeometry(0); break;
    case RowCorners: resetGeometry(1); break;
    case RowLinesClear: resetGeometry(2); break;
    case RowUndoLast: resetGeometry(3); break;
    case RowNewMesh: resetGeometry(4); break;
    case RowRect2Quad: apply(0); break;
    case RowQuad2Rect: apply(1); break;
    case RowFullHouse: apply(2); break;
    case RowFieldWarp: apply(3); break;
    case RowMeshWarp: apply(4); break;
    default: break;
  }
}

void WarpAction::resetGeometry(int tag) {
  if (!ws_.hasImage()) return;
  const int slot = ws_.CurrentIndex();
  ImageDocument& d = ws_.document(slot);
  WarpState* st = states_[slot].get();
  switch (tag) {
    case 0:
      if (st) st->quadDefined = false;
      clearObjects(d, QuadObjectId);
      break;
    case 1:
      if (st && st->quadDefined) {
        const int maxX = d.Width - 1, maxY = d.Height - 1;
        // The quadrangle covers the whole picture, and dropping source makes drawQuad show the
        // whole picture as the source rectangle.
        st->corners = {QPoint(0, maxY), QPoint(maxX, maxY), QPoint(maxX, 0), QPoint(0, 0)};
        st->source.reset();
        d.StrokeEndX = d.StrokeEndY = 0;
        drawQuad(d, *st);
      }
      break;
    case 2:
      if (st && st->count > 0) {
        st->count = 0;
        // Refills every slot with the break marker, as the constructor does, so later adds start
        // clean.
        std::fill(st->src.begin(), st->src.end(), QPoint(WarpBreak, 0));
        std::fill(st->dst.begin(), st->dst.end(), QPoint(WarpBreak, 0));
        st->hovered = -1;
        clearObjects(d, FieldObjectId);
      }
      break;
    case 3:
      if (st) {
        undoLastPoint(*st);
        st->hovered = -1;
        drawField(d, *st);
      }
      break;
    case 4: newMesh(d, ensureState(slot)); break;
    default: break;
  }
  showCounts();
}

std::array<uint8_t, 3> WarpAction::backgroundBytes() const {
  return {ws_.background.pixel[0], ws_.background.pixel[1], ws_.background.pixel[2]};
}

WarpTarget WarpAction::target(ImageDocument& d) const {
  const CapturedEffects& e = ws_.paintEngine().effects;
  return {&d.ImageBitmap, &d.BackupBitmap, settings.antialias != 0, e.transparency, e.enabled, e.limits};
}

void WarpAction::apply(int tag) {
  if (!ws_.hasImage()) return;
  const int slot = ws_.CurrentIndex();
  ImageDocument& d = ws_.document(slot);
  WarpState* st = states_[slot].get();
  if (!st) return;
  // Each tag needs its own geometry; without it the picture and undo ring are left untouched.
  if (tag <= 2 && !st->quadDefined) return;
  if (tag == 3 && st->count < 1) return;
  if (tag == 4 && st->meshV <= 0) return;
  ws_.RestoreImage();
  ws_.prepareAction(d, 0, 0);
  if (tag <= 2) {
    QuadJob job;
    job.corners = st->corners;
    job.source = st->source;
    job.direction = tag == 1 ? ipl::WarpDirection::QuadToRect : ipl::WarpDirection::RectToQuad;
    job.fullHouse = tag == 2;
    job.bilinear = settings.bilinear != 0;
    job.antialias = settings.antialias != 0;
    // Every quadrangle is checked first, so a refused warp leaves the
    // picture and the undo ring as they were.
    for (const ipl::Quad& q : QuadPieces(job, d.Width, d.Height))
      if (!QuadIsConvex(q)) {
        ws_.ShowMessageBox(11);
        return;
      }
    // Busy is raised only after all checks, so a refused quad warp returns with no busy signal.
    emit ws_.busyChanged(true);
    ws_.PushUndo();
    std::optional<std::array<uint8_t, 3>> background;
    // Back-filling passes the workspace background colour; without it no fill colour is passed.
    if (settings.backFilled) background = backgroundBytes();
    QuadWarp(d.ImageBitmap, d.BackupBitmap, job, background);
  } else {
    emit ws_.busyChanged(true);
    ws_.PushUndo();
    if (tag == 3) {
      std::vector<FieldLine> lines;
      // Each pair of neighbouring non-break slots is one field line, so breaks split polylines.
      // Example: A, B, break, C, D give lines A-B and C-D.
      for (int i = 0; i + 1 < st->count; ++i)
        if (!st->isBreak(i) && !st->isBreak(i + 1))
          lines.push_back({st->src[i], st->src[i + 1], st->dst[i], st->dst[i + 1]});
      FieldWarp(target(d), lines, ws_.passProgress());
    } else {
      MeshWarp(d.ImageBitmap, d.BackupBitmap, st->srcMesh, st->dstMesh, settings.meshLinear != 0,
               ws_.passProgress());
    }
  }
  ws_.CommitImage();
  ws_.RefreshView();
  emit ws_.busyChanged(false);
}

// --- the drag warps -------------------------------------------------------------------------------

void WarpAction::runWarp(ImageDocument& d) {
  emit ws_.busyChanged(true);
  ws_.PushUndo();
  runDragRoutine(d);
  ws_.CommitImage();
  ws_.RefreshView();
  emit ws_.busyChanged(false);
}

// Converts stroke ends to bottom-up rows (maxY - y) for the plane routines, while twirls get the
// screen points as they are. Modes 0 to 1 drag, 2 to 5 trig (index 0 to 3), 6 to 8 radial, 9 to 11
// twirl, 14 to 16 remap; 12, 13 and 17 do nothing here.
void WarpAction::runDragRoutine(ImageDocument& d) {
  const int maxY = d.Height - 1;
  const QPoint start(d.StrokeStartX, d.StrokeStartY), end(d.StrokeEndX, d.StrokeEndY);
  const PlaneDrag drag{start.x(), maxY - start.y(), end.x(), maxY - end.y()};
  const WarpTarget t = target(d);
  const double s = scale();
  const int mode = settings.mode;
  if (mode <= 1) {
    DragWarp(t, drag, mode == 1, s);
  } else if (mode <= 5) {
    TrigWarp(t, drag, mode - 2, s);
  } else if (mode <= 8) {
    RadialWarp(t, drag, mode - 6, s);
  } else if (mode <= 11) {
    TwirlWarp(t, start, end, mode - 9);
  } else if (mode >= 14 && mode <= 16) {
    RemapKind kind = RemapKind::Explode;
    if (mode == 15) kind = RemapKind::Motion;
    // Waves take their direction from PMenu13's checked item: item 0 is vertical, any other is
    // horizontal.
    if (mode == 16)
      kind = ws_.popupChecked(PopupMenu::PMenu13) == 0 ? RemapKind::WavesVertical : RemapKind::WavesHorizontal;
    std::optional<std::array<uint8_t, 3>> background;
    if (settings.backFilled) background = backgroundBytes();
    RemapWarp(d.ImageBitmap, d.BackupBitmap, ws_.paintEngine().effects.enabled, start, end, kind, ws_.random,
              background);
  }
}

// --- drawing -------------------------------------------------------------------------------------

namespace {

// A one-pixel line in the red pen, used for drag strokes, quad edges and field lines.
vect::Object lineObject(int id, QPointF a, QPointF b) {
  vect::Object o;
  o.kind = vect::Kind::Line;
  o.id = id;
  o.style = vect::Visible;
  o.look.penColor = Red;
  o.look.penWidth = 1;
  o.points = {a, b};
  return o;
}

// A square handle from c - 5 to c + 4, ten pixels a side. Destination handles use the other colour
// pair, so the two point sets can be told apart.
vect::Object handleObject(int id, QPoint c, bool destination) {
  vect::Object o;
  o.kind = vect::Kind::Box;
  o.id = id;
  o.style = vect::Visible;
  o.look.penColor = destination ? Yellow : White;
  o.look.brushColor = destination ? Green : Blue;
  o.look.brushStyle = vect::BrushStyle::Solid;
  o.points = {QPointF(c.x() - 5, c.y() - 5), QPointF(c.x() + 4, c.y() + 4)};
  return o;
}

}  // namespace

// Reports the union of the removed objects' areas as the changed part of the layer.
void WarpAction::clearObjects(ImageDocument& d, int id) {
  ws_.layerChanged(slotOf(d), d.vectors.removeIf([id](const vect::Object& o) { return o.id == id; }));
}

// Replaces the drag overlay. Circle mode draws a circle of radius max(|dx|, |dy|) around the
// press; otherwise it draws a line with a handle at the pointer. A handle at the press is drawn in
// both cases.
void WarpAction::drawDragObject(ImageDocument& d, QPoint to, bool circle) {
  clearObjects(d, DragObjectId);
  const QPoint from(d.StrokeStartX, d.StrokeStartY);
  QRectF changed, added;
  if (circle) {
    // Example: a press at (10, 10) with the pointer at (14, 3) gives r = 7.
    const int r = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    vect::Object o;
    o.kind = vect::Kind::Ellipse;
    o.id = DragObjectId;
    o.style = vect::Visible;
    o.look.penColor = Red;
    o.look.brushStyle = vect::BrushStyle::Clear;
    o.points = {QPointF(from.x() - r, from.y() - r), QPointF(from.x() + r, from.y() + r)};
    d.vectors.add(std::move(o), &added);
    changed |= added;
  } else {
    d.vectors.add(lineObject(DragObjectId, from, to), &added);
    changed |= added;
    d.vectors.add(handleObject(DragObjectId, to, false), &added);
    changed |= added;
  }
  d.vectors.add(handleObject(DragObjectId, from, false), &added);
  changed |= added;
  ws_.layerChanged(slotOf(d), changed);
}

// Clears every QuadObjectId object before adding, so callers must draw this rectangle before the
// other quad overlays.
void WarpAction::drawRectangle(ImageDocument& d, QPoint a, QPoint b, bool shown) {
  vect::Object o;
  o.kind = vect::Kind::Box;
  o.id = QuadObjectId;
  // With viewRectangle off, the rectangle is still added, with style 0 instead of Visible.
  o.style = shown ? vect::Visible : 0;
  o.look.penColor = White;
  o.look.brushColor = Blue;
  o.look.brushStyle = vect::BrushStyle::DiagCross;
  o.points = {QPointF(a), QPointF(b)};
  clearObjects(d, QuadObjectId);
  QRectF added;
  d.vectors.add(std::move(o), &added);
  ws_.layerChanged(slotOf(d), added);
}

// Rebuilds the whole quad overlay: the rectangle first, because it clears the old overlay, then
// the four edges and the corner handles.
void WarpAction::drawQuad(ImageDocument& d, const WarpState& st) {
  const int maxY = d.Height - 1;
  if (st.source) {
    const ipl::Roi& r = *st.source;
    // Turns the bottom-up Roi back into screen corners; the mouseUp example gives (10, 60) and
    // (50, 20).
    drawRectangle(d, QPoint(r.x, maxY - r.y), QPoint(r.x + r.width - 1, maxY - r.y - r.height + 1),
                  settings.viewRectangle != 0);
  } else {
    // With no source rectangle the whole picture is outlined.
    drawRectangle(d, QPoint(0, 0), QPoint(d.Width - 1, maxY), settings.viewRectangle != 0);
  }
  QRectF changed, added;
  for (int k = 0; k < 4; ++k) {
    d.vectors.add(lineObject(QuadObjectId, st.corners[k], st.corners[(k + 1) % 4]), &added);
    changed |= added;
  }
  for (int k = 0; k < 4; ++k) {
    d.vectors.add(handleObject(QuadObjectId, st.corners[k], false), &added);
    changed |= added;
  }
  ws_.layerChanged(slotOf(d), changed);
}

// Shows source or destination points (destination when fieldEditMode is 3), joining only
// neighbours with no break between them.
void WarpAction::drawField(ImageDocument& d, const WarpState& st) {
  clearObjects(d, FieldObjectId);
  const bool destination = settings.fieldEditMode == 3;
  const std::vector<QPoint>& pts = destination ? st.dst : st.src;
  QRectF changed, added;
  for (int i = 0; i + 1 < st.count; ++i)
    if (!st.isBreak(i) && !st.isBreak(i + 1)) {
      d.vectors.add(lineObject(FieldObjectId, pts[i], pts[i + 1]), &added);
      changed |= added;
    }
  for (int i = 0; i < st.count; ++i)
    if (!st.isBreak(i)) {
      d.vectors.add(handleObject(FieldObjectId, pts[i], destination), &added);
      changed |= added;
    }
  ws_.layerChanged(slotOf(d), changed);
}

// Each interior column and row becomes a polyline that runs through the border points at both
// ends. Handles go only on interior points, the ones hoverAt can pick.
void WarpAction::drawMesh(ImageDocument& d, const WarpState& st) {
  clearObjects(d, MeshObjectId);
  const bool destination = settings.meshEditMode == 2;
  const MeshGrid& mesh = destination ? st.dstMesh : st.srcMesh;
  QRectF changed, added;
  const auto polyline = [&](std::vector<QPointF> points) {
    vect::Object o;
    o.kind = vect::Kind::PolyLine;
    o.id = MeshObjectId;
    o.style = vect::Visible;
    o.look.penColor = Red;
    o.points = std::move(points);
    d.vectors.add(std::move(o), &added);
    changed |= added;
  };
  for (int c = 1; c <= st.meshV; ++c) {
    std::vector<QPointF> points;
    for (int r = 0; r <= st.meshH + 1; ++r) points.emplace_back(mesh[c][r]);
    polyline(std::move(points));
  }
  for (int r = 1; r <= st.meshH; ++r) {
    std::vector<QPointF> points;
    for (int c = 0; c <= st.meshV + 1; ++c) points.emplace_back(mesh[c][r]);
    polyline(std::move(points));
  }
  for (int c = 1; c <= st.meshV; ++c)
    for (int r = 1; r <= st.meshH; ++r) {
      d.vectors.add(handleObject(MeshObjectId, mesh[c][r], destination), &added);
      changed |= added;
    }
  ws_.layerChanged(slotOf(d), changed);
}

}  // namespace q24
