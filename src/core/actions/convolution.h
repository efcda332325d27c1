#pragma once
// "10. Convolution 7x7": a 7 x 7 integer kernel through the imaging layer's
// convolution. The kernel's rows are listed top to bottom as seen; the
// layer counts rows from the bottom row of the picture, so the rows are
// handed over in reverse and the anchor's row mirrored. The divisor becomes
// the largest power of two not above it (a shift); the bias is added after
// the convolution's saturation. Eleven kernels are built in; user kernels
// live in ".F77" files.

#include <array>
#include <string>

#include "actions/action_module.h"
#include "actions/filter_record.h"
#include "actions/parameters.h"
#include "platform/ipl/ipl.h"

namespace q24 {

inline constexpr int ConvolutionBuiltInCount = 11;
inline constexpr int ConvolutionUserFileKind = 77;

// What the panel sets (TMenuConv).
struct ConvolutionSettings {
  int kernel[49] = {};
  int bias = 0;
  int divisor = 147;
  int anchorX = 3;
  int anchorY = 3;
  int wrap = 0;
  int userMode = 0;
  int builtIn = 0;
  int user = 0;
};

extern const ParamDecl ConvolutionParameters[59];
inline constexpr const char* ConvolutionBuiltInNames[ConvolutionBuiltInCount] = {
    "Blur 7x7", "Sharpen+ 7x7", "Grease 7x7", "Litograph 5x5", "Structure horizontal 7x7",
    "Structure vertical 7x7", "Gaussian 7x7", "Top hat 7x7", "Variance 7x7", "Psychidelic distilation 5x5",
    "Contour 7x7",
};

// Kernel, divisor, bias 0 and anchor (3, 3) of a built-in row; other rows
// leave the record.
void loadBuiltInConvolution(FilterRecord& record, int row);

// floor(log2 D) for D at least 1 (smaller divisors count as 1).
int divisorShift(int divisor);

// The imaging layer's kernel of a record: rows reversed, anchor row
// mirrored, anchors brought into 0..6.
ipl::ConvKernel convolutionKernel(const FilterRecord& record);

// dst := the convolution of src with the record's kernel and bias, src read
// with the record's border mode. When the layer fails, dst takes src
// unchanged (never a black area).
void convolveRecord(ipl::Image& dst, const ipl::Image& src, const FilterRecord& record);

class ConvolutionAction final : public KernelFileAction {
 public:
  explicit ConvolutionAction(Workspace& ws) : KernelFileAction(ws, ConvolutionUserFileKind) {}

  ConvolutionSettings settings;

  ParamBlock parameters() override { return {ConvolutionParameters, &settings}; }
  void buttonClicked(const ParamDecl& p) override;
  const char* caption(const ParamDecl& p) const override;
  bool prepare(ImageDocument& d, int x, int y) override;
  void applyOnImage() override;

  // The sum of the 49 cells.
  int64_t kernelSum() const;

 private:
  Lists lists() override;
  void takeRecord() override;
  void showRecord() override;
  void loadBuiltIn(int row) override { loadBuiltInConvolution(record_, row); }

  mutable std::string sumText_;
};

std::unique_ptr<ActionModule> makeConvolutionAction(Workspace& ws);

}  // namespace q24
