#pragma once
// "9. Fast IPL filters": twenty neighbourhood filters of the imaging layer
// with a size, an anchor and iterations, the picture's edges read as 0 or
// wrapped. The anchor (Xc, Yc) is counted from the top-left cell as seen;
// the layer counts rows from the bottom, so the anchor's row is mirrored.
// A size or anchor the layer refuses leaves the pixels as they were.

#include <memory>

#include "actions/action_module.h"
#include "actions/parameters.h"
#include "platform/ipl/ipl.h"

namespace q24 {

inline constexpr int IplFilterCount = 20;
inline constexpr int IplMaxIterations = 100;

struct IplFilterSettings {
  int filter = 0;
  int sizeX = 3;
  int sizeY = 3;
  int anchorX = 1;
  int anchorY = 1;
  int iterations = 1;
  int wrap = 0;
};

extern const ParamDecl IplFilterParameters[7];
inline constexpr const char* IplFilterNames[IplFilterCount] = {
    "Prewitt 3x3V", "Prewitt 3x3H", "Sobel 3x3V", "Sobel 3x3H", "Laplace 3x3", "Laplace 5x5", "Gauss 3x3",
    "Gauss 5x5", "Highpass 3x3", "Highpass 5x5", "Sharpen 3x3", "Blur", "Median", "Maximum", "Minimum",
    "Erode", "Dilate", "Open", "Close", "Color Median",
};

// One filter from src into dst (both with their regions and border modes as
// given).
ipl::Status applyIplFilter(ipl::Image& dst, const ipl::Image& src, const IplFilterSettings& s);

// dst := the filter of src with the settings' border mode, split into bands
// of rows; a failing call leaves src's pixels in dst. False on failure.
bool IplFilterImage(ipl::Image& dst, const ipl::Image& src, const IplFilterSettings& s);

class IplFilterAction final : public ActionModule {
 public:
  using ActionModule::ActionModule;

  IplFilterSettings settings;

  ParamBlock parameters() override { return {IplFilterParameters, &settings}; }
  void parameterChanged(const ParamDecl& p) override;
  bool prepare(ImageDocument& d, int x, int y) override;
  void applyOnImage() override;

 private:
  IplFilterSettings bound_;
};

std::unique_ptr<ActionModule> makeIplFilterAction(Workspace& ws);

}  // namespace q24
