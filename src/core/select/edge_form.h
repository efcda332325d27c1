#pragma once
// "Edge Detectors" (TShenCastanForm) without widgets. Standalone, "Apply"
// previews the edge map in the picture, "Accept" keeps it as one undo step
// and "Discard" puts the picture back. Hosted by the contour dialog,
// "Apply" makes the map the document's contour and "Discard" deletes the
// contour; closing puts the picture back, so the map survives only as the
// contour. Every "Apply" starts again from Backup, the picture before the
// dialog; closing writes every setting back, whichever way it closed.

#include <functional>

#include "app/dialog_model.h"
#include "select/edge_detectors.h"

namespace q24 {

class Workspace;

class EdgeDetectorForm final : public DialogModel {
 public:
  // FormCreate: the controls load the remembered settings; nothing applied.
  EdgeDetectorForm(Workspace& ws, bool hosted);

  EdgeSettings values;
  ParamBlock parameters() { return {EdgeParameters, &values}; }
  // A control changed: the value stored (the two threshold controls are one
  // setting, so they never call each other).
  void setValue(const ParamDecl& p, double value);
  // The page of EdgeBook the row shows: 0, 6, 7 or 8, -1 for an empty one.
  // The threshold group sits on whichever page is shown.
  int page() const;
  bool hosted() const { return hosted_; }
  bool applied() const { return applied_; }

  // "Apply": the current row's detector from Backup into Image; hosted, the
  // map becomes the contour. Nothing without an open image.
  void apply();
  // "Default value": the row's default threshold, with its radio choices.
  void defaultThreshold();
  // Hosted: after the contour was made or deleted.
  std::function<void()> contourChanged;

  // Apply (OK_btn), Accept (Accept_btn), Discard (Cancel_btn) and Default
  // (Thresh_btn, "Default value").
  static std::span<const ParamDecl> buttonTable();
  std::span<const ParamDecl> buttons() const override { return buttonTable(); }
  DialogEnd click(const ParamDecl& button) override;
  void close(DialogEnd end) override;

 private:
  Workspace& ws_;
  bool hosted_;
  bool applied_ = false;
  bool closed_ = false;
};

}  // namespace q24
