#pragma once
// "7. Simple 3x3 filters": a 3 x 3 kernel over each pixel's neighbourhood in
// Backup, combined by one of six rules. Cell 0 is the upper-left neighbour
// as seen, which is plane row w + 1 (plane rows count upward). Without Wrap
// the border pixels repeat beyond the picture, with Wrap the opposite edge
// is read. 29 kernels are built in; user kernels live in ".F33" files.

#include <array>
#include <cstdint>
#include <memory>

#include "actions/action_module.h"
#include "actions/filter_record.h"
#include "actions/parameters.h"
#include "actions/pixel_contract.h"

namespace q24 {

inline constexpr int Filter3x3BuiltInCount = 29;
inline constexpr int Filter3x3RuleCount = 6;
inline constexpr int Filter3x3UserFileKind = 33;

enum Filter3x3Rule { RuleLinear = 1, RuleClosest, RuleDifference, RuleMinMax, RuleArithBool, RuleDislocate };

// What the panel sets (TMenuFilterA).
struct Filter3x3Settings {
  int kernel[9] = {};
  int bias = 0;
  int divisor = 0;
  int type = 0;  // rule - 1
  int wrap = 0;
  int userMode = 0;
  int builtIn = 0;
  int user = 0;
};

extern const ParamDecl Filter3x3Parameters[17];
inline constexpr const char* Filter3x3BuiltInNames[Filter3x3BuiltInCount] = {
    "Soften", "Blur", "Sharpen", "Sharpen +", "Emboss horizontal", "Emboss vertical",
    "Sobel edges horizontal", "Sobel edges vertical", "Top hat", "Grease", "Closest color", "Focus",
    "Unfocus", "Graver up", "Graver down", "Durer horizontal", "Durer vertical", "MinMax",
    "Contour difference", "Bevel horizontal", "Bevel vertical", "Nylon raster", "Pencil scratch",
    "Full multiply", "Metal plate", "Glassy effect", "Soft diagonal smudge", "Hard diagonal smudge",
    "Diagonal disorder",
};

// Kernel cells, divisor, bias and rule of a built-in row into a record;
// other rows leave it.
void loadBuiltInFilter3x3(FilterRecord& record, int row);

// A record bound for one operation.
struct Filter3x3Binding {
  std::array<int, 9> kernel{};
  int64_t divisor = 1;  // never 0
  int bias = 0;
  int rule = RuleLinear;  // 1..6
  bool wrap = false;
  // ArithBool reads the foreground, the channel limits and the scaling colour.
  std::array<uint8_t, 3> foreground{255, 255, 255};
  ChannelLimits limits;
  std::array<uint8_t, 3> scale{255, 255, 255};
};
// A rule outside 1..6 is brought into it, divisor 0 becomes 1.
Filter3x3Binding bindFilter3x3(const FilterRecord& record, const std::array<uint8_t, 3>& foreground,
                               const CapturedEffects& effects);

// Rules 1..5 for the pixel at column x of plane row w: each channel's result
// after the channel clamp.
void filter3x3Pixel(const Filter3x3Binding& b, const Plane24& backup, int x, int w, uint8_t out[3]);

// The pixelOp of rules 1..5, reading neighbours from `backup`.
std::unique_ptr<PixelOp> makeFilter3x3Op(const Filter3x3Binding& b, const Plane24& backup,
                                         const CapturedEffects& effects, Random& random);

// Dislocate: the source position of every pixel of the rectangle (plane
// rows top..top+height, columns left..left+width) into the two float maps,
// in plane coordinates of the whole picture.
void dislocationMaps(const Filter3x3Binding& b, const Plane24& backup, int left, int top, ipl::Image& xMap,
                     ipl::Image& yMap);

// The whole-image pass of rules 1..5 into Image (Backup holds the picture),
// or of Dislocate into Backup (Image holds the picture). False when stopped.
bool Filter3x3WholeImage(ImageDocument& d, const Filter3x3Binding& b, const CapturedEffects& effects,
                         RestrictionTest& restriction, Random& random, const ProgressFn& progress);

class Filter3x3Action final : public KernelFileAction {
 public:
  explicit Filter3x3Action(Workspace& ws) : KernelFileAction(ws, Filter3x3UserFileKind) {}

  Filter3x3Settings settings;

  ParamBlock parameters() override { return {Filter3x3Parameters, &settings}; }
  bool prepare(ImageDocument& d, int x, int y) override;
  void applyOnImage() override;

 private:
  Lists lists() override;
  void takeRecord() override;
  void showRecord() override;
  void loadBuiltIn(int row) override { loadBuiltInFilter3x3(record_, row); }

  Filter3x3Binding binding_;
};

std::unique_ptr<ActionModule> makeFilter3x3Action(Workspace& ws);

}  // namespace q24
