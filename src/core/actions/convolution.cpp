/*
 * Turns the 7 x 7 convolution panel into imaging-layer calls. ConvolutionParameters lays out the
 * 49 cells, then bias, divisor, anchors, the sum button, wrap and the kernel-file lists, in the
 * order the Row enum indexes. Panel edits reach the convolution through takeRecord, which copies
 * settings into record_; showRecord writes a record back into the panel. convolutionKernel
 * converts a record for the layer, and convolveRecord runs it. For brush strokes, prepare freezes
 * a copy of the record in a region prepass that writes into scratch. For the whole image,
 * applyOnImage convolves into the document's Backup and ends with a result blend.
 */
#include "actions/convolution.h"

#include <algorithm>
#include <bit>

#include "actions/convolution_kernels.h"
#include "actions/pixel_contract.h"
#include "app/workspace.h"

namespace q24 {

namespace {

// Spin range of every cell, and the upper bound of the divisor and the user list.
constexpr double CellMin = -1000000, CellMax = 1000000;

constexpr const char* ListNames[] = {"Filters", "User"};
constexpr const char* ListControls[] = {"Conv_sb1", "Conv_sb2"};

// Indices into ConvolutionParameters: cells 0..48, then Bias 49 through User 58, 59 rows in all,
// so the array and this enum must change together.
enum Row {
  RowFirstCell = 0,
  RowBias = 49,
  RowDiv,
  RowAnchorX,
  RowAnchorY,
  RowSum,
  RowWrap,
  RowUserMode,
  RowSave,
  RowBuiltIn,
  RowUser
};

using Kernel = std::array<int, 49>;

// Cell 24 is row 3, column 3, the centre. filled(3, 3) has cells summing to 147 for the blur;
// filled(-1, 49) sums to 1; filled(1, -46) sums to 2, matching its divisor.
constexpr Kernel filled(int v, int centre) {
  Kernel k{};
  for (int& c : k) c = v;
  k[24] = centre;
  return k;
}

struct BuiltIn {
  Kernel kernel;
  // Passed through divisorShift, so 147 acts as 128 and 140 as 128.
  int divisor;
};

// Rows top to bottom as seen.
constexpr BuiltIn BuiltIns[ConvolutionBuiltInCount] = {
    {filled(3, 3), 147},
    {filled(-1, 49), 1},
    {filled(1, -46), 2},
    {{0, 0, 0, 0, 0, 0, 0,     0, -1, -1, -1, -1, -1, 0,  0, -1, -10, -10, -10, -1, 0,
      0, -1, -10, 98, -10, -1, 0, 0, -1, -10, -10, -10, -1, 0, 0, -1, -1, -1, -1, -1, 0,
      0, 0, 0, 0, 0, 0, 0},
     1},
    {{1, 1, 2, 3, 2, 1, 1,      1, 2, 3, 4, 3, 2, 1,      1, 2, 4, 5, 4, 2, 1,      0, 0, 0, 0, 0, 0, 0,
      -1, -2, -4, -5, -4, -2, -1, -1, -2, -3, -4, -3, -2, -1, -1, -1, -2, -3, -2, -1, -1},
     1},
    {{1, 1, 1, 0, -1, -1, -1, 1, 2, 2, 0, -2, -2, -1, 2, 3, 4, 0, -4, -3, -2, 3, 4, 5, 0, -5, -4, -3,
      2, 3, 4, 0, -4, -3, -2, 1, 2, 2, 0, -2, -2, -1, 1, 1, 1, 0, -1, -1, -1},
     1},
    {{1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 4, 2, 2, 1, 2, 2, 4, 8, 4, 2, 2, 2, 4, 8, 16, 8, 4, 2,
      2, 2, 4, 8, 4, 2, 2, 1, 2, 2, 4, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1},
     140},
    {{0, -2, -3, -4, -3, -2, 0,  -2, -4, -3, -1, -3, -4, -2, -3, -3, 6, 13, 6, -3, -3, -4, -1, 13, 24, 13, -1, -4,
      -3, -3, 6, 13, 6, -3, -3, -2, -4, -3, -1, -3, -4, -2, 0, -2, -3, -4, -3, -2, 0},
     1},
    {{0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1,
      1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0},
     36},
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -2, -3, -4, 0, 0, 0, -1, 3, 2, 1, 0, 0, 0, -1, 10, 2, 1, 0,
      0, 0, -1, 3, 2, 1, 0, 0, 0, -1, -2, -3, -4, 0, 0, 0, 0, 0, 0, 0, 0},
     1},
    {Contour7x7Kernel, 1},
};

// Each cell row defaults to the blur kernel's cell, 3, and allows the full ±1000000 range.
#define Q24_C7_CELL(i)                                                                                   \
  ParamDecl {                                                                                            \
    .name = "Conv7Kernel[" #i "]", .control = "Conv_k" #i, .kind = ParamKind::Spin, .caption = "",      \
    .min = CellMin, .max = CellMax, .defaultValue = BuiltIns[0].kernel[i],                               \
    .field = Q24_FIELD(ConvolutionSettings, kernel[i]), .flags = ParamNoPanel                            \
  }

// Anchors are stored as entered and brought into 0..6 only where they are used or shown.
int anchorOf(int v) { return std::clamp(v, 0, 6); }

}  // namespace

const ParamDecl ConvolutionParameters[59] = {
    Q24_C7_CELL(0), Q24_C7_CELL(1), Q24_C7_CELL(2), Q24_C7_CELL(3), Q24_C7_CELL(4), Q24_C7_CELL(5), Q24_C7_CELL(6),
    Q24_C7_CELL(7), Q24_C7_CELL(8), Q24_C7_CELL(9), Q24_C7_CELL(10), Q24_C7_CELL(11), Q24_C7_CELL(12), Q24_C7_CELL(13),
    Q24_C7_CELL(14), Q24_C7_CELL(15), Q24_C7_CELL(16), Q24_C7_CELL(17), Q24_C7_CELL(18), Q24_C7_CELL(19), Q24_C7_CELL(20),
    Q24_C7_CELL(21), Q24_C7_CELL(22), Q24_C7_CELL(23), Q24_C7_CELL(24), Q24_C7_CELL(25), Q24_C7_CELL(26), Q24_C7_CELL(27),
    Q24_C7_CELL(28), Q24_C7_CELL(29), Q24_C7_CELL(30), Q24_C7_CELL(31), Q24_C7_CELL(32), Q24_C7_CELL(33), Q24_C7_CELL(34),
    Q24_C7_CELL(35), Q24_C7_CELL(36), Q24_C7_CELL(37), Q24_C7_CELL(38), Q24_C7_CELL(39), Q24_C7_CELL(40), Q24_C7_CELL(41),
    Q24_C7_CELL(42), Q24_C7_CELL(43), Q24_C7_CELL(44), Q24_C7_CELL(45), Q24_C7_CELL(46), Q24_C7_CELL(47), Q24_C7_CELL(48),
    {.name = "Conv7Bias", .control = "Conv_ed1", .kind = ParamKind::Spin, .caption = "Bias", .min = -255,
     .max = 255, .field = Q24_FIELD(ConvolutionSettings, bias)},
    {.name = "Conv7Div", .control = "Conv_ed2", .kind = ParamKind::Spin, .caption = "Div", .min = 1,
     .max = CellMax, .defaultValue = 147, .field = Q24_FIELD(ConvolutionSettings, divisor), .flags = ParamSameRow},
    {.name = "Conv7AnchorX", .control = "Conv_ed3", .kind = ParamKind::Spin, .caption = "Xcent", .max = 6,
     .defaultValue = 3, .field = Q24_FIELD(ConvolutionSettings, anchorX), .flags = ParamSameRow},
    {.name = "Conv7AnchorY", .control = "Conv_ed4", .kind = ParamKind::Spin, .caption = "Ycent", .max = 6,
     .defaultValue = 3, .field = Q24_FIELD(ConvolutionSettings, anchorY), .flags = ParamSameRow},
    // Its caption is the sum of the cells; pressing it sets every cell to 0.
    {.name = "Conv_sum", .control = "Conv_sum", .kind = ParamKind::Button, .caption = "Sum:"},
    {.name = "Conv7Wrap", .control = "Conv_chk1", .kind = ParamKind::Check, .caption = "Wrap", .max = 1,
     .field = Q24_FIELD(ConvolutionSettings, wrap), .flags = ParamSameRow},
    {.name = "Conv7UserMode", .control = "Conv_RG1", .kind = ParamKind::Radio, .caption = "", .max = 1,
     .field = Q24_FIELD(ConvolutionSettings, userMode), .items = ListNames, .itemControls = ListControls},
    {.name = "Conv_save", .control = "Conv_save", .kind = ParamKind::Button, .caption = "Save",
     .flags = ParamSameRow},
    {.name = "Conv7BuiltIn", .control = "Conv_LB1", .kind = ParamKind::List, .caption = "Filters",
     .max = ConvolutionBuiltInCount - 1, .field = Q24_FIELD(ConvolutionSettings, builtIn),
     .items = ConvolutionBuiltInNames, .flags = ParamNoCaption, .stretch = 1},
    {.name = "Conv7User", .control = "Conv_LB2", .kind = ParamKind::List, .caption = "User", .max = CellMax,
     .field = Q24_FIELD(ConvolutionSettings, user), .flags = ParamNoCaption, .stretch = 1},
};

#undef Q24_C7_CELL

// Wrap is not touched, so a built-in load keeps the current border mode.
void loadBuiltInConvolution(FilterRecord& record, int row) {
  if (row < 0 || row >= ConvolutionBuiltInCount) return;
  const BuiltIn& f = BuiltIns[row];
  for (int i = 0; i < 49; ++i) record[FilterRecord::Cells + i] = f.kernel[i];
  record[FilterRecord::Divisor] = f.divisor;
  record[FilterRecord::Bias] = 0;
  record[FilterRecord::AnchorX] = 3;
  record[FilterRecord::AnchorY] = 3;
}

int divisorShift(int divisor) {
  // bit_width gives the bits needed, so 147 (8 bits) yields 7, a divide by 128; 2 yields 1, and 1
  // or less yields 0.
  return divisor <= 1 ? 0 : std::bit_width(static_cast<unsigned>(divisor)) - 1;
}

ipl::ConvKernel convolutionKernel(const FilterRecord& record) {
  ipl::ConvKernel k;
  k.nCols = k.nRows = 7;
  k.anchorX = anchorOf(record[FilterRecord::AnchorX]);
  // The layer counts rows from the bottom, so a record anchor in row 1 from the top becomes layer
  // row 5.
  k.anchorY = 6 - anchorOf(record[FilterRecord::AnchorY]);
  k.values.resize(49);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) k.values[7 * r + c] = record[FilterRecord::Cells + 7 * (6 - r) + c];
  k.shiftR = divisorShift(record[FilterRecord::Divisor]);
  return k;
}

void convolveRecord(ipl::Image& dst, const ipl::Image& src, const FilterRecord& record) {
  ipl::Image source = src;
  // The border mode is set on the local image, so src, which is const, keeps its own mode.
  source.setBorderMode(record.wrap() ? ipl::BorderMode::Wrap : ipl::BorderMode::Constant, ipl::AllSides);
  if (ipl::convolve2D(dst, source, convolutionKernel(record)) != ipl::Status::Ok) {
    // On any non-Ok status dst gets the source pixels unchanged, so a failed stroke leaves the
    // area as it was.
    ipl::copy(dst, src);
    return;
  }
  // Applied to dst after the convolution, so the bias shifts already-saturated results; a bias of
  // 0 skips the pass.
  if (const int bias = record[FilterRecord::Bias]; bias != 0) ipl::addS(dst, dst, bias);
}

// --- the module ----------------------------------------------------------------------

std::unique_ptr<ActionModule> makeConvolutionAction(Workspace& ws) {
  return std::make_unique<ConvolutionAction>(ws);
}

KernelFileAction::Lists ConvolutionAction::lists() {
  // The rows and settings fields the kernel-file base uses to drive its built-in list, user list,
  // mode radio and save button.
  return {&ConvolutionParameters[RowBuiltIn], &ConvolutionParameters[RowUser], &ConvolutionParameters[RowUserMode],
          &ConvolutionParameters[RowSave],    settings.userMode,               settings.builtIn,
          settings.user};
}

int64_t ConvolutionAction::kernelSum() const {
  int64_t s = 0;
  // Sums the panel cells, not record_, so the sum button's caption follows edits before any
  // prepare.
  for (int v : settings.kernel) s += v;
  return s;
}

void ConvolutionAction::takeRecord() {
  for (int i = 0; i < 49; ++i) record_[FilterRecord::Cells + i] = settings.kernel[i];
  // A divisor below 1 is stored as 1; anchors are kept as entered and clamped by
  // convolutionKernel.
  record_[FilterRecord::Divisor] = std::max(settings.divisor, 1);
  record_[FilterRecord::Bias] = settings.bias;
  record_[FilterRecord::AnchorX] = settings.anchorX;
  record_[FilterRecord::AnchorY] = settings.anchorY;
  record_[FilterRecord::Wrap] = settings.wrap ? 1 : 0;
}

void ConvolutionAction::showRecord() {
  const ParamBlock block = parameters();
  for (int i = 0; i < 49; ++i)
    block.setValue(ConvolutionParameters[RowFirstCell + i], record_[FilterRecord::Cells + i]);
  block.setValue(ConvolutionParameters[RowBias], record_[FilterRecord::Bias]);
  block.setValue(ConvolutionParameters[RowDiv], record_[FilterRecord::Divisor]);
  block.setValue(ConvolutionParameters[RowAnchorX], anchorOf(record_[FilterRecord::AnchorX]));
  block.setValue(ConvolutionParameters[RowAnchorY], anchorOf(record_[FilterRecord::AnchorY]));
}

void ConvolutionAction::buttonClicked(const ParamDecl& p) {
  // The Sum button clears the 49 cells; Save and every other button go to the kernel-file base.
  if (declRow(ConvolutionParameters, p) == RowSum)
    std::fill(std::begin(settings.kernel), std::end(settings.kernel), 0);
  else
    KernelFileAction::buttonClicked(p);
}

const char* ConvolutionAction::caption(const ParamDecl& p) const {
  if (declRow(ConvolutionParameters, p) != RowSum) return p.caption;
  // Kept in a mutable member so the returned pointer stays valid until the next call; the blur
  // kernel shows "Sum: 147".
  sumText_ = "Sum: " + std::to_string(kernelSum());
  return sumText_.c_str();
}

bool ConvolutionAction::prepare(ImageDocument&, int, int) {
  takeRecord();
  // The lambda holds its own copy, so panel edits during a stroke do not change the kernel in use.
  const FilterRecord record = record_;
  RegionPrepass prepass({.needed = true, .scratch = true},
                        [record](ipl::Image& region, ipl::Image* scratch, ipl::Image*, ipl::Image*) {
                          // With no scratch image supplied, the prepass does nothing.
                          if (scratch) convolveRecord(*scratch, region, record);
                        });
  ws_.paintEngine().setPixelStep(std::make_unique<PrepassedStep>(std::move(prepass)));
  return true;
}

void ConvolutionAction::applyOnImage() {
  ImageDocument* d = ws_.startWholeImage(Workspace::WholeImageOrder::PrepareFirst);
  if (!d) return;
  // Uses record_ as it stands; in this class only prepare refreshes it through takeRecord. The
  // result goes to Backup, then endResultBlend finishes the document.
  convolveRecord(d->Backup, d->Image, record_);
  ws_.endResultBlend(*d);
}

}  // namespace q24
