/*
 * Runs one of the imaging layer's neighbourhood filters over a picture, either on the whole image
 * or region by region during a stroke. The settings pick the filter: indexes below 11 go to the
 * layer's fixed filters, 11 and above to the sized or iterated filters. prepare copies the panel
 * settings into bound_, and both later paths read only that copy, so prepare must run before
 * applyOnImage. parameterChanged moves an anchor back to the centre whenever its size changes.
 */
#include "actions/ipl_filters.h"

#include <algorithm>

#include "actions/pixel_contract.h"
#include "app/workspace.h"

namespace q24 {

namespace {

// Positions in IplFilterParameters, in table order; parameterChanged turns a changed declaration
// into one of these through declRow, so the two must stay in the same order.
enum Row { RowFilter, RowSizeX, RowSizeY, RowAnchorX, RowAnchorY, RowIterations, RowWrap };
// Values of the filter setting, matching positions in IplFilterNames ("Blur" is index 11); smaller
// values go to the layer's fixed filters.
enum Filter { FilterBlur = 11, FilterMedian, FilterMax, FilterMin, FilterErode, FilterDilate, FilterOpen, FilterClose, FilterColorMedian };

// Returns an image like src whose border mode on all sides is Wrap when wrap is set and Constant
// otherwise; src is const, so the caller's own image keeps the mode it came with.
ipl::Image withBorder(const ipl::Image& src, bool wrap) {
  ipl::Image s = src;
  s.setBorderMode(wrap ? ipl::BorderMode::Wrap : ipl::BorderMode::Constant, ipl::AllSides);
  return s;
}

}  // namespace

// One entry per Row value, in that order; the size Y spin has no .min, which is why
// parameterChanged guards sizeY - 1 against going negative.
const ParamDecl IplFilterParameters[7] = {
    {.name = "IplFilter", .control = "FilterB_LB1", .kind = ParamKind::List, .caption = "Filters",
     .max = IplFilterCount - 1, .field = Q24_FIELD(IplFilterSettings, filter), .items = IplFilterNames,
     .flags = ParamNoCaption, .stretch = 1},
    {.name = "IplSizeX", .control = "FilterB_ed1", .kind = ParamKind::Spin, .caption = "X", .min = 3, .max = 15,
     .defaultValue = 3, .field = Q24_FIELD(IplFilterSettings, sizeX)},
    {.name = "IplSizeY", .control = "FilterB_ed2", .kind = ParamKind::Spin, .caption = "Y", .max = 15,
     .defaultValue = 3, .field = Q24_FIELD(IplFilterSettings, sizeY), .flags = ParamSameRow},
    // The panel keeps each anchor below its size; scripts may set any value
    // in 0..14, which the layer then refuses.
    {.name = "IplAnchorX", .control = "FilterB_ed3", .kind = ParamKind::Spin, .caption = "Xc", .max = 14,
     .defaultValue = 1, .field = Q24_FIELD(IplFilterSettings, anchorX)},
    {.name = "IplAnchorY", .control = "FilterB_ed4", .kind = ParamKind::Spin, .caption = "Yc", .max = 14,
     .defaultValue = 1, .field = Q24_FIELD(IplFilterSettings, anchorY), .flags = ParamSameRow},
    {.name = "IplIterations", .control = "FilterB_ed5", .kind = ParamKind::Spin, .caption = "Iterations", .min = 1,
     .max = IplMaxIterations, .defaultValue = 1, .field = Q24_FIELD(IplFilterSettings, iterations)},
    {.name = "IplWrap", .control = "FilterB_chk1", .kind = ParamKind::Check, .caption = "Wrap", .max = 1,
     .field = Q24_FIELD(IplFilterSettings, wrap), .flags = ParamSameRow},
};

ipl::Status applyIplFilter(ipl::Image& dst, const ipl::Image& src, const IplFilterSettings& s) {
  const int nx = s.sizeX, ny = s.sizeY, ax = s.anchorX;
  // Rows as seen from the top: the layer's anchor row is counted from the bottom.
  const int ay = ny - 1 - s.anchorY;
  // Only the four morphological filters read the iteration count; they ignore size and anchor, and
  // the sized filters ignore iterations.
  const int n = std::clamp(s.iterations, 1, IplMaxIterations);
  switch (s.filter) {
    case FilterBlur: return ipl::blur(dst, src, nx, ny, ax, ay);
    case FilterMedian: return ipl::medianFilter(dst, src, nx, ny, ax, ay);
    case FilterMax: return ipl::maxFilter(dst, src, nx, ny, ax, ay);
    case FilterMin: return ipl::minFilter(dst, src, nx, ny, ax, ay);
    case FilterErode: return ipl::erode(dst, src, n);
    case FilterDilate: return ipl::dilate(dst, src, n);
    case FilterOpen: return ipl::open(dst, src, n);
    case FilterClose: return ipl::close(dst, src, n);
    case FilterColorMedian: return ipl::colorMedianFilter(dst, src, nx, ny, ax, ay);
    default:
      // Rejects filter values outside the layer's fixed table before the cast, so a script value
      // out of range returns BadArg rather than reaching fixedFilter.
      if (s.filter < 0 || s.filter >= ipl::FixedFilterCount) return ipl::Status::BadArg;
      return ipl::fixedFilter(dst, src, static_cast<ipl::FixedFilter>(s.filter));
  }
}

bool IplFilterImage(ipl::Image& dst, const ipl::Image& src, const IplFilterSettings& s) {
  // The border mode is set once on the whole source, and every band passed to the lambda is
  // filtered with the same settings.
  return FilterInBands(dst, withBorder(src, s.wrap != 0),
                       [&s](ipl::Image& out, const ipl::Image& in) { return applyIplFilter(out, in, s); });
}

// --- the module ----------------------------------------------------------------------

std::unique_ptr<ActionModule> makeIplFilterAction(Workspace& ws) { return std::make_unique<IplFilterAction>(ws); }

// Re-centres the anchor when a size changes. Example: size X 5 sets Xc to 2, and an even size 4
// sets it to 1.
void IplFilterAction::parameterChanged(const ParamDecl& p) {
  const ParamBlock block = parameters();
  switch (declRow(IplFilterParameters, p)) {
    case RowSizeX: block.setValue(IplFilterParameters[RowAnchorX], (settings.sizeX - 1) / 2); break;
    case RowSizeY: block.setValue(IplFilterParameters[RowAnchorY], std::max(settings.sizeY - 1, 0) / 2); break;
    default: break;
  }
}

bool IplFilterAction::prepare(ImageDocument&, int, int) {
  // Later edits in the panel do not change a stroke or a whole-image run already prepared, because
  // both use bound_.
  bound_ = settings;
  const IplFilterSettings s = bound_;
  // The lambda holds its own copy of the settings. Each region is filtered into the scratch image,
  // and a refused call copies the region into scratch so the pixels stay as they were; with no
  // scratch the region is left untouched.
  RegionPrepass prepass({.needed = true, .scratch = true},
                        [s](ipl::Image& region, ipl::Image* scratch, ipl::Image*, ipl::Image*) {
                          if (!scratch) return;
                          if (applyIplFilter(*scratch, withBorder(region, s.wrap != 0), s) != ipl::Status::Ok)
                            ipl::copy(*scratch, region);
                        });
  ws_.paintEngine().setPixelStep(std::make_unique<PrepassedStep>(std::move(prepass)));
  return true;
}

void IplFilterAction::applyOnImage() {
  ImageDocument* d = ws_.startWholeImage(Workspace::WholeImageOrder::PrepareFirst);
  if (!d) return;
  // Filters Image into Backup with the settings saved by prepare, which PrepareFirst runs before
  // this point; endResultBlend then blends Backup back.
  IplFilterImage(d->Backup, d->Image, bound_);
  ws_.endResultBlend(*d);
}

}  // namespace q24
