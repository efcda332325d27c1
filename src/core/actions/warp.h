#pragma once
// "5. Warp image" (TMenuWarp): eighteen geometric warps. Twelve run from one
// drag on the view, computed on release; the quadrangle, the field warping
// and the two-pass mesh are edited as control geometry on the view's vector
// layer and run by the panel's buttons. The geometry of each document is
// kept in its WarpState until the document closes or changes size.

#include <QPoint>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "actions/action_module.h"
#include "actions/parameters.h"
#include "actions/warp_kernels.h"
#include "document/document.h"

namespace q24 {

struct WarpSettings {
  int mode = 0;  // WarpMode, the row of Warp_LB1
  int antialias = 1;
  // The strength page shows the current mode's kind and value.
  int shownKind = 1;
  int shownStrength = 100;
  int backFilled = 0;
  int viewRectangle = 0;
  int bilinear = 0;
  int maxElements = 1000;
  int used = 0;
  int free = 1000;
  int meshV = 1, meshH = 1;
  int meshLinear = 1;
  int strengthKind[8]{};
  int strength[8]{};
  int quadEditMode = 0;
  int fieldEditMode = 0;
  int meshEditMode = 0;
};

inline constexpr int WarpModeCount = 18;
inline constexpr int WarpMaxPoints = 1000;
// x of a control point slot that holds no point: a break between polylines.
inline constexpr int WarpBreak = 0xFFFFF;
inline constexpr int WarpMaxMesh = 100;

extern const ParamDecl WarpParameters[42];

// The control geometry of one document.
struct WarpState {
  int dragKind = 0;  // 0 line, 1 circle, 2 quadrangle, 3 control lines, 4 mesh
  bool quadDefined = false;
  std::array<QPoint, 4> corners;  // as seen: bottom-left, bottom-right, top-right, top-left
  std::optional<ipl::Roi> source;  // plane coordinates; set while its "use" flag is
  QPoint rectangleStart;           // the press point of the rectangle being drawn
  int count = 0;                   // control point slots used
  std::vector<QPoint> src, dst;    // WarpMaxPoints + 1 slots, x = WarpBreak for none
  int meshV = 0, meshH = 0;        // movable mesh points; 0: no mesh
  MeshGrid srcMesh, dstMesh;       // [column][row], (meshV + 2) x (meshH + 2)
  // The handle under the mouse: a point index, a corner, or column * 1000 +
  // row of a mesh point; -1 for none.
  int hovered = -1;
  WarpState();
  bool isBreak(int i) const { return src[i].x() == WarpBreak; }
};

class WarpAction final : public ActionModule {
 public:
  explicit WarpAction(Workspace& ws);

  WarpSettings settings;
  // Null until the first press or button that needs it.
  const WarpState* state(int slot) const { return states_[slot].get(); }

  ParamBlock parameters() override { return {WarpParameters, &settings}; }
  void reset() override;
  void parameterChanged(const ParamDecl& p) override;
  void buttonClicked(const ParamDecl& p) override;
  bool controlShown(const ParamDecl& p) const override;
  bool controlEnabled(const ParamDecl& p) const override;
  std::optional<PopupMenu> viewPopup() const override;
  void popupClicked(PopupMenu menu, int item) override;
  void selected() override;
  bool mouseDown(ImageDocument& d, KeyState keys, int x, int y) override;
  bool mouseMove(ImageDocument& d, KeyState keys, int x, int y) override;
  bool mouseUp(ImageDocument& d, KeyState keys, int x, int y) override;
  void pictureGone(int slot) override;

  // The scale s of the current mode (strength x factor x 0.01).
  double scale() const;

 private:
  int slotOf(const ImageDocument& d) const;
  WarpState& ensureState(int slot);
  void modeChosen();
  void strengthKindChosen(int m, int kind);
  void showCounts();
  void runWarp(ImageDocument& d);
  void runDragRoutine(ImageDocument& d);
  void apply(int tag);
  void resetGeometry(int tag);
  void newMesh(ImageDocument& d, WarpState& st);
  void addControlPoint(WarpState& st, QPoint p);
  void undoLastPoint(WarpState& st);
  void moveCorner(WarpState& st, int k, QPoint mouse);
  int hoverAt(const ImageDocument& d, const WarpState& st, QPoint p) const;
  WarpTarget target(ImageDocument& d) const;
  std::array<uint8_t, 3> backgroundBytes() const;

  // Drawing the geometry on the document's vector layer.
  void drawDragObject(ImageDocument& d, QPoint to, bool circle);
  void drawQuad(ImageDocument& d, const WarpState& st);
  void drawRectangle(ImageDocument& d, QPoint a, QPoint b, bool shown);
  void drawField(ImageDocument& d, const WarpState& st);
  void drawMesh(ImageDocument& d, const WarpState& st);
  void clearObjects(ImageDocument& d, int id);

  std::array<std::unique_ptr<WarpState>, MaxDocuments> states_;
};

std::unique_ptr<ActionModule> makeWarpAction(Workspace& ws);

}  // namespace q24
