/*
 * Counts per-channel histograms and turns them, a user table or a predefined curve into lookup
 * records applied through the region pipeline. selectLutOperation fills the common table, and
 * records() snapshots the counts and that table into ipl records that either equalise or stretch
 * contrast. prepare binds such a snapshot into a prepass step for strokes, and applyOnImage runs
 * it over the whole picture. LutEditor edits the user table as 256 points drawn between screen
 * positions, copied back by takePoints.
 */
#include "actions/histogram.h"

#include <algorithm>
#include <cmath>

#include "actions/pixel_contract.h"
#include "app/workspace.h"
#include "files/user_files.h"

namespace q24 {

namespace {

constexpr const char* ModeNames[] = {"Predefined", "User defined"};
constexpr const char* ModeControls[] = {"Histo_sbPredefined", "Histo_sbUser"};

enum HistoRow { RowRed, RowGreen, RowBlue, RowLuminance, RowUserMode, RowPredefined, RowUser, RowGrouping };
// Ties the local row numbers to the header's, so parameterChanged and controlShown keep addressing
// the right rows of HistoParameters.
static_assert(RowUserMode == HistoUserModeRow && RowUser == HistoUserListRow);

using Extended = long double;
// The build stops where long double is no wider than double.
static_assert(sizeof(Extended) > sizeof(double), "the tables need x87 extended precision");

// trunc(term * constant + addend), the product and the sum in extended precision.
int extendedTrunc(int64_t term, double constant, int addend = 0) {
  // The addend joins the extended product before truncation toward zero, so -2.7 becomes -2, not
  // -3.
  return static_cast<int>(static_cast<Extended>(term) * static_cast<Extended>(constant) + addend);
}

// Each curve row maps a level k from 0 to 255. Row 3 scales k squared by 1/255, so k = 16 gives
// 256/255, truncated to 1, and k = 255 gives 255.
int tableValue(int row, int k, int grouping) {
  constexpr double Below = -0.007936015872031745;  // -128/16129
  constexpr double Slope = 0.007874015748031496;   // 1/127
  constexpr double Hump = 0.01581003162006324;     // 255/16129
  const int64_t kk = int64_t{k} * k;
  const int64_t k1 = int64_t{k - 1} * (k - 1);
  switch (row) {
    case 3: return static_cast<int>(static_cast<Extended>(kk) * (1.0L / 255.0L));
    case 4: return extendedTrunc(kk - 510 * k, -0.00392156862745098);
    case 5: {
      // The product is stored as a double before the division.
      const double scaled = static_cast<double>(std::log(static_cast<Extended>(k + 1)) * 256);
      // For row 5 at k = 0 the logarithm is 0 and ceil gives 0; the minus one makes -1, which the
      // max lifts back to 0.
      const int v = static_cast<int>(std::ceil(scaled / std::log(256.0L))) - 1;
      return std::max(v, 0);
    }
    // Row 6 meets itself at the middle. k = 127 gives -16129 times Below, which is 128; k = 128
    // gives -16129 times Slope, -127, plus 255, also 128; k = 255 ends at 255.
    case 6: return k < 128 ? extendedTrunc(kk - 254 * k, Below) : extendedTrunc(k1 - (254 * k - 254), Slope, 255);
    case 7:
      return k < 128 ? extendedTrunc(kk, Slope)
                     : extendedTrunc(int64_t{k - 128} * (k - 128) - (254 * k - 32512), -Slope, 128);
    case 8: return k < 128 ? extendedTrunc(kk - 254 * k, -Hump) : extendedTrunc(k1 - (254 * k - 254), -Hump);
    case 9:
      return k < 128 ? extendedTrunc(kk - 254 * k, Hump, 255) : extendedTrunc(k1 - (254 * k - 254), Hump, 255);
    case 10: {
      const int n = std::max(grouping, 1);
      // Row 10 rounds down to a multiple of the grouping: interval 4 maps 7 to 4, and an interval
      // of 0 acts as 1.
      return k - k % n;
    }
    default: return k;
  }
}

ipl::Lut makeRecord(bool withFactor) {
  ipl::Lut lut;
  // There are 257 keys, 0 through 256, with 256 values; only the common record gets the factor
  // array.
  lut.num = 257;
  lut.key.resize(257);
  for (int i = 0; i < 257; ++i) lut.key[i] = i;
  lut.value.assign(256, 0);
  if (withFactor) lut.factor.assign(256, 0);
  return lut;
}

void setValues(ipl::Lut& lut, const LutTable& t) { std::copy(t.begin(), t.end(), lut.value.begin()); }

}  // namespace

LutTable predefinedLut(int row, int grouping) {
  LutTable t;
  // Rows outside 3..10, including the count-based 0 to 2, give the identity.
  for (int k = 0; k < 256; ++k) t[k] = row >= 3 && row <= 10 ? tableValue(row, k, grouping) : k;
  return t;
}

std::vector<uint8_t> lutFileBody(const LutTable& lut) {
  std::vector<uint8_t> body;
  body.reserve(LutBodySize);
  for (int v : lut)
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  return body;
}

void readLutFileBody(LutTable& lut, std::span<const uint8_t> body) {
  for (size_t i = 0; i < lut.size() && 4 * i + 4 <= body.size(); ++i) {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v |= uint32_t{body[4 * i + b]} << (8 * b);
    lut[i] = static_cast<int32_t>(v);
  }
}

HistogramCounts countHistogram(const Plane24& plane) {
  HistogramCounts c;
  if (plane.empty()) return c;
  ipl::Lut blue = makeRecord(false), green = makeRecord(false), red = makeRecord(false);
  Plane24& source = const_cast<Plane24&>(plane);  // the header is only read
  const ipl::Image image = ipl::header(source);
  ipl::computeHisto(image, {&blue, &green, &red});
  for (int i = 0; i < 256; ++i) {
    c.blue[i] = blue.value[i];
    c.green[i] = green.value[i];
    c.red[i] = red.value[i];
    const int hi = std::max({c.red[i], c.green[i], c.blue[i]});
    const int lo = std::min({c.red[i], c.green[i], c.blue[i]});
    // Luminance is the midpoint of the largest and smallest channel count at each level: counts
    // 10, 40 and 25 give 25.
    c.luminance[i] = static_cast<int>((int64_t{hi} + lo) / 2);
  }
  return c;
}

const ParamDecl HistoParameters[8] = {
    {.name = "histoSeriesShown[0]", .control = "Histo_cbR", .kind = ParamKind::Check, .caption = "R", .max = 1,
     .defaultValue = 1, .field = Q24_FIELD(HistoSettings, seriesShown[0])},
    {.name = "histoSeriesShown[1]", .control = "Histo_cbG", .kind = ParamKind::Check, .caption = "G", .max = 1,
     .defaultValue = 1, .field = Q24_FIELD(HistoSettings, seriesShown[1]), .flags = ParamSameRow},
    {.name = "histoSeriesShown[2]", .control = "Histo_cbB", .kind = ParamKind::Check, .caption = "B", .max = 1,
     .defaultValue = 1, .field = Q24_FIELD(HistoSettings, seriesShown[2]), .flags = ParamSameRow},
    {.name = "histoSeriesShown[3]", .control = "Histo_cbL", .kind = ParamKind::Check, .caption = "Luminance",
     .max = 1, .defaultValue = 1, .field = Q24_FIELD(HistoSettings, seriesShown[3]), .flags = ParamSameRow},
    {.name = "histoUserMode", .control = "Histo_RG1", .kind = ParamKind::Radio, .caption = "", .max = 1,
     .field = Q24_FIELD(HistoSettings, userMode), .items = ModeNames, .itemControls = ModeControls,
     .columns = 1},  // one above the other: side by side the panel cuts their texts
    {.name = "histoPredefinedIndex", .control = "Histo_LB1", .kind = ParamKind::List, .caption = "Predefined",
     .max = HistoPredefinedCount - 1, .field = Q24_FIELD(HistoSettings, predefinedIndex),
     .items = HistoPredefinedNames, .flags = ParamNoCaption, .stretch = 1},
    // Its rows are the descriptions of the ".LUT" files; the panel hook fills them.
    {.name = "histoUserIndex", .control = "Histo_LB2", .kind = ParamKind::List, .caption = "User defined",
     .max = 2147483647, .field = Q24_FIELD(HistoSettings, userIndex), .flags = ParamNoCaption, .stretch = 1},
    {.name = "histoGroupingInterval", .control = "Histo_SE1", .kind = ParamKind::Spin,
     .caption = "Grouping interval", .max = 128, .defaultValue = 2, .field = Q24_FIELD(HistoSettings, groupingInterval)},
};

// --- the module ----------------------------------------------------------------------

// The channel triple as a region pass uses it: copies, so that a stroke
// keeps the tables it was pressed with.
struct HistogramAction::Records {
  ipl::Lut blue = makeRecord(false), green = makeRecord(false), red = makeRecord(false);
  ipl::Lut common = makeRecord(true);
  bool equalize = false;
  bool perChannel = false;

  void process(ipl::Image& dst, const ipl::Image& src) {
    // equalize picks histoEqualize over contrastStretch. perChannel gives each channel its own
    // record instead of the common one.
    const ipl::LutTriple triple =
        perChannel ? ipl::LutTriple{&blue, &green, &red} : ipl::LutTriple{&common, &common, &common};
    if (equalize)
      ipl::histoEqualize(dst, src, triple);
    else
      ipl::contrastStretch(dst, src, triple);
  }
};

std::unique_ptr<ActionModule> makeHistogramAction(Workspace& ws) {
  return std::make_unique<HistogramAction>(ws);
}

HistogramAction::HistogramAction(Workspace& ws) : ActionModule(ws) {
  // The user table starts as the identity. The registered reader and writer move it to and from
  // ".LUT" bodies, and files with other than one block are ignored.
  for (int i = 0; i < 256; ++i) userLut[i] = i;
  ws.userFileBodies[userFileKindIndex(*userFileKindByCode(LutUserFileKind))] = {
      [this] { return std::vector<std::vector<uint8_t>>{lutFileBody(userLut)}; },
      [this](const std::vector<std::vector<uint8_t>>& blocks) {
        if (blocks.size() == 1) readLutFileBody(userLut, blocks[0]);
      }};
}

void HistogramAction::reset() {
  parameters().reset();
  for (int i = 0; i < 256; ++i) userLut[i] = i;
  counts_ = {};
  operation_ = 0;
}

QStringList HistogramAction::userFiles() const { return ws_.userFiles().of(*userFileKindByCode(LutUserFileKind)); }

void HistogramAction::selectLutOperation(int op) {
  switch (op) {
    // Operation 0 takes the luminance counts. Operation 1 leaves common as it is, because
    // records() then uses each channel's own counts. Operation 2 averages the three: 10, 20 and 31
    // give 20.
    case 0: common_ = counts_.luminance; break;
    case 1: break;
    case 2:
      for (int k = 0; k < 256; ++k)
        common_[k] = static_cast<int>((int64_t{counts_.red[k]} + counts_.green[k] + counts_.blue[k]) / 3);
      break;
    case HistoUserOperation: common_ = userLut; break;
    // Any other operation is a predefined curve, built with the current grouping interval.
    default: common_ = predefinedLut(op, settings.groupingInterval); break;
  }
  operation_ = op;
}

std::shared_ptr<HistogramAction::Records> HistogramAction::records() const {
  // Each call builds new records from the current counts and common table.
  auto r = std::make_shared<Records>();
  setValues(r->blue, counts_.blue);
  setValues(r->green, counts_.green);
  setValues(r->red, counts_.red);
  setValues(r->common, common_);
  std::fill(r->common.factor.begin(), r->common.factor.end(), 1);
  // Operations 0 to 2 equalise; the user table and the curves stretch through the common record.
  r->equalize = operation_ >= 0 && operation_ < 3;
  r->perChannel = operation_ == 1;
  return r;
}

void HistogramAction::processRegion(ipl::Image& dst, const ipl::Image& src) const {
  records()->process(dst, src);
}

void HistogramAction::parameterChanged(const ParamDecl& p) {
  switch (declRow(HistoParameters, p)) {
    // Choosing from either list turns the mode switch to that list.
    case RowPredefined: settings.userMode = 0; break;
    case RowUser: settings.userMode = 1; break;
    default: break;
  }
}

bool HistogramAction::controlShown(const ParamDecl& p) const {
  switch (declRow(HistoParameters, p)) {
    case RowPredefined: return settings.userMode == 0;
    case RowUser: return settings.userMode != 0;
    default: return true;
  }
}

bool HistogramAction::prepare(ImageDocument&, int, int) {
  if (!settings.userMode) {
    // The predefined index is the operation itself: 0 to 2 use the counts and higher rows use
    // curves.
    selectLutOperation(settings.predefinedIndex);
  } else if (const QStringList files = userFiles(); !files.isEmpty()) {
    // A file gone since the list was made reads as "?" and leaves the table.
    if (settings.userIndex >= 0 && settings.userIndex < files.size()) ws_.ReadUserFile(files[settings.userIndex], true);
    selectLutOperation(HistoUserOperation);
  }
  // With no user file the operation prepared last stays.
  RegionPrepass prepass({.needed = true, .scratch = true},
                        [r = records()](ipl::Image& backupRegion, ipl::Image* scratch, ipl::Image*, ipl::Image*) {
                          // The lambda owns the records taken at prepare and writes only when a
                          // scratch image is supplied, from the Backup region into it.
                          if (scratch) r->process(*scratch, backupRegion);
                        });
  ws_.paintEngine().setPixelStep(std::make_unique<PrepassedStep>(std::move(prepass)));
  return true;
}

void HistogramAction::applyOnImage() {
  // Equalising the whole picture counts it first: the chart's count may
  // still be on its way.
  if (!settings.userMode && settings.predefinedIndex < 3) refreshHistogram();
  ImageDocument* d = ws_.startWholeImage(Workspace::WholeImageOrder::PrepareFirst);
  if (!d) return;
  processRegion(d->Backup, d->Image);
  ws_.endResultBlend(*d);
}

void HistogramAction::selected() { refreshHistogram(); }

void HistogramAction::refreshHistogram() {
  const ImageDocument* d = ws_.CurrentDocument();
  if (!d || !d->hasImage()) return;
  // The Backup plane is counted, not the image being painted.
  takeHistogram(countHistogram(d->BackupBitmap));
}

void HistogramAction::takeHistogram(const HistogramCounts& counts) { counts_ = counts; }

// --- the LUT editor ------------------------------------------------------------------

double LutEditor::Axes::xValue(int column) const {
  // A screen column maps linearly: left gives xMin and left + width - 1 gives xMax; a width of 1
  // or less divides by 1.
  return xMin + (column - left) * (xMax - xMin) / std::max(width - 1, 1);
}

double LutEditor::Axes::yValue(int row) const {
  return yMax - (row - top) * (yMax - yMin) / std::max(height - 1, 1);
}

LutEditor::LutEditor(HistogramAction& action) : action_(action) {
  // Opening the editor resets both the user table and the points to the identity.
  for (int i = 0; i < 256; ++i) {
    action_.userLut[i] = i;
    points[i] = i;
  }
}

QString LutEditor::chooseFile(int row) {
  const QStringList files = action_.userFiles();
  if (row < 0 || row >= files.size()) return {};
  const QString description = action_.workspace().ReadUserFile(files[row], true);
  // The points take the user table as it stands after the read.
  for (int i = 0; i < 256; ++i) points[i] = action_.userLut[i];
  return description;
}

void LutEditor::drawLine(int sx, int sy, int ex, int ey) {
  // A vertical move has no slope and changes no point.
  if (ex == sx) return;
  const double slope = static_cast<double>(ey - sy) / (ex - sx);
  // The walk starts from the left end whichever way the mouse moved: from (10, 50) to (4, 80) it
  // starts at (4, 80) with slope -5.
  const int xl = sx < ex ? sx : ex, yl = sx < ex ? sy : ey;
  const int n = std::abs(ex - sx);
  for (int i = 0; i <= n; ++i) {
    const double cx = axes.xValue(xl + i);
    // Each step adds floor(i * slope) screen rows to the left end's row, then reads that row's
    // value clamped to 0..255.
    const double y = std::clamp(axes.yValue(static_cast<int>(std::floor(i * slope) + yl)), 0.0, 255.0);
    // Entry 0 is never drawn; the comparison also keeps NaN and huge values out.
    if (cx >= 1 && cx < 256) points[static_cast<int>(cx)] = y;
  }
}

void LutEditor::press(Button b) {
  for (int i = 0; i < 256; ++i) {
    switch (b) {
      case Default: points[i] = i; break;
      case ClearAll: points[i] = 0; break;
      case ClearLeft: if (i < 128) points[i] = 0; break;
      case ClearRight: if (i >= 128) points[i] = 0; break;
      // Invert mirrors the current points, so pressing it twice restores them.
      case Invert: points[i] = 255 - points[i]; break;
    }
  }
}

void LutEditor::takePoints() {
  for (int i = 0; i < 256; ++i) action_.userLut[i] = static_cast<int>(points[i]);
}

}  // namespace q24
