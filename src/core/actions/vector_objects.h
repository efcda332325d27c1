#pragma once
// "16. Vectorial objects": the user draws editable objects on the current
// document's vector layer, restyles them, keeps them in object files and
// finally renders them into the picture. The panel owns the objects of
// identifier 999; objects of other tools on the same layer (the clone
// marker, warp handles) are never rendered, saved or deleted by it.

#include <memory>

#include "actions/action_module.h"
#include "actions/parameters.h"
#include "base/color_record.h"
#include "vector/vector_layer.h"

namespace q24 {

inline constexpr int PanelObjectId = 999;

// What the panel sets (TMenuVect). Style, shape, unit and alignment
// settings hold the row of their list.
struct VectSettings {
  int kind = 0;  // VectKind: "Line", "Polyline", "Rectangle", "Ellipse", "Ruler", "Text"
  int mode = 0;  // VectMode: 0 add object, 1 select object(s)
  ColorRecord linePen, lineBrush;
  int lineWidth = 1, linePenStyle = 0, lineBrushStyle = 1, lineBegin = 0, lineEnd = 0;
  ColorRecord polyPen;
  int polyWidth = 1, polyPenStyle = 0;
  ColorRecord boxPen, boxBrush;
  int boxWidth = 1, boxPenStyle = 0, boxBrushStyle = 1;
  ColorRecord ellipsePen, ellipseBrush;
  int ellipseWidth = 1, ellipsePenStyle = 0, ellipseBrushStyle = 1;
  ColorRecord rulerPen;
  int rulerWidth = 1, rulerUnit = 0;
  double rulerScale = 1.0;
  int rulerDigits = 2, rulerPrecision = 15;
  ColorRecord textPen, textBrush;
  int textWidth = 1, textPenStyle = 0, textBrushStyle = 1, textAngle = 0, textAlign = 0;
  // "Stretch": panel state, unchecked whenever the panel is made.
  int stretch = 0;
};

enum VectKindRow { VectLine, VectPolyline, VectRectangle, VectEllipse, VectRuler, VectText, VectKindCount };

extern const ParamDecl VectParameters[42];

// The brush-style list ("Solid", "Clear", "BDiagonal", "FDiagonal",
// "Cross", "DiagCross", "Horizontal", "Vertical") in the layer's numbering.
vect::BrushStyle vectBrushStyle(int listRow);
// The layer kind of a VectKind row.
vect::Kind vectLayerKind(int row);

class VectAction final : public ActionModule {
 public:
  explicit VectAction(Workspace& ws) : ActionModule(ws) {}

  VectSettings settings;
  // The panel's font (its font dialog's), and the height chosen last in
  // that dialog.
  const vect::Font& font() const { return font_; }
  int storedFontHeight() const { return storedFontHeight_; }
  // The look the current row gives: its settings, fixed values for what the
  // kind does not take.
  vect::Look look() const;

  ParamBlock parameters() override { return {VectParameters, &settings}; }
  void reset() override;
  void parameterChanged(const ParamDecl& p) override;
  void buttonClicked(const ParamDecl& p) override;
  bool controlShown(const ParamDecl& p) const override;
  void selected() override;
  bool mouseDown(ImageDocument& d, KeyState keys, int x, int y) override;
  bool mouseMove(ImageDocument& d, KeyState keys, int x, int y) override;
  bool mouseUp(ImageDocument& d, KeyState keys, int x, int y) override;
  void pictureGone(int slot) override;

 private:
  bool current() const;
  int slotOf(const ImageDocument& d) const;
  // What the panel's creation does on a document: the panel's objects
  // become editable, the others stay out of the mouse's reach.
  void takeObjects(int slot);
  void applySettings();
  void applySettings(int slot);
  void render();
  void load();
  void save();
  void deleteSelected();
  void deleteAll();
  void chooseFont();

  vect::Font font_;
  int storedFontHeight_ = 0;
  // The document the panel's objects were made editable on.
  int shownOn_ = -1;
};

std::unique_ptr<ActionModule> makeVectAction(Workspace& ws);

}  // namespace q24
