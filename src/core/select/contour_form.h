#pragma once
// "Contour Setup ..." (TContureForm) without widgets: the three contour
// settings, the preview of the current contour and the edge-detector panel
// it hosts, whose "Apply" makes the contour and whose "Discard" deletes it.
// "Accept" and "Discard" close the dialog. Closing stores the settings,
// closes the hosted panel (which puts the picture back) and writes status
// panel 3.

#include <QRect>
#include <QString>

#include "app/dialog_model.h"
#include "select/contour.h"
#include "select/edge_form.h"

namespace q24 {

class Workspace;

class ContourForm final : public DialogModel {
 public:
  // FormCreate: the hosted panel is made, the settings loaded.
  explicit ContourForm(Workspace& ws);

  ContourSettings values;
  ParamBlock parameters() { return {ContourParameters, &values}; }
  EdgeDetectorForm& edges() { return edges_; }

  // The group box's caption: "Current contour" or "Contour empty".
  QString boxCaption() const;
  // The current document's contour, or nullptr; where the preview shows it.
  const Plane8* contour() const;
  QRect previewRect() const;

  std::span<const ParamDecl> buttons() const override { return edges_.buttons(); }
  DialogEnd click(const ParamDecl& button) override { return edges_.click(button); }
  void close(DialogEnd end) override;

 private:
  Workspace& ws_;
  EdgeDetectorForm edges_;
  bool closed_ = false;
};

}  // namespace q24
