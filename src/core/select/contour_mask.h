#pragma once
// The workspace's contour and mask commands: the current action applied
// through the contour or the mask ("Apply action on contour", "Apply action
// through mask"), the mask filled from the background tile or from the
// picture's weighted brightness, and what the contour, edge-detector and
// grey-scale dialogs remember. The dialogs themselves are ContourForm,
// EdgeDetectorForm and GrayScaleForm, opened through the Port.

#include <functional>
#include <vector>

#include "actions/parameters.h"
#include "app/dialog_model.h"
#include "select/contour.h"
#include "select/edge_detectors.h"
#include "wholeimage/gray_scale.h"

namespace q24 {

class Workspace;

class ContourMaskHost {
 public:
  ContourSettings contourSettings;
  EdgeSettings edgeSettings;
  GraySettings graySettings;
  // The contour, edge-detector and grey-scale dialogs' values.
  std::vector<DialogValues> dialogValues();

  // ApplyThroughArea: with an area action and an image, one undo step,
  // prepareAction, the pass through the contour (Tag 16) or the mask (any
  // other sender), the shadow pass, the commit. Tag 16 without a contour
  // still takes the undo step and commits the unchanged picture.
  void ApplyThroughArea(int tag);
  // "Mask image with background tile": the action through a full mask
  // weighted by the tile, over the whole picture; Mask and the changed box
  // are put back.
  void MaskWithTile();
  // "Auto mask image": the grey-scale dialog for the mask, then the action
  // through a mask of the picture's weighted brightness over the whole
  // picture; Mask and the changed box are put back.
  void AutoMask();

 protected:
  void resetSelectionSettings();

 private:
  Workspace& ws();
  // ApplyThroughArea(tag) with the changed box the whole picture and Mask
  // made by `fill`; both are put back after.
  void throughWholeMask(int tag, const std::function<void(Plane8&)>& fill);
};

}  // namespace q24
