/*
 * Turns a 4 x 4 colour-twist matrix (rows blue, green, red, fourth; column 3 is the constant term)
 * plus a scaling choice into an ipl::ColorTwist and applies it to a picture. The panel settings
 * are copied into record_ by takeRecord; built-in tables and user files also load into record_ and
 * are pushed back to the panel cells, so the settings and the record agree. prepare builds twist_
 * from record_ and installs a per-region prepass, while applyOnImage runs the twist_ last built by
 * prepare over the whole image. User files store record_ as 16 doubles followed by a 4-byte
 * scaling, read and written through hooks registered in the constructor.
 */
#include "actions/twist.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "app/workspace.h"
#include "base/fixed.h"
#include "files/user_files.h"

namespace q24 {

namespace {

// Matrix cells are kept within the int32 range; entryOf clamps values read from files into it.
constexpr double EntryMin = -2147483648.0, EntryMax = 2147483647.0;
// The Average row therefore sums to 0.9999999, not exactly 1.
constexpr double Third = 0.3333333;

constexpr const char* ScalingNames[] = {"[-1,1]", "(-256,256)", "no scaling"};
constexpr const char* ScalingControls[] = {"Twist_rbt1", "Twist_rbt2", "Twist_rbt3"};
constexpr const char* ListNames[] = {"Twists", "User"};
constexpr const char* ListControls[] = {"Twist_sb1", "Twist_sb2"};

// Rows of TwistParameters; the static_assert ties the first matrix cell to TwistFirstCellRow, so
// cells 0..15 occupy rows 5..20 of the 21 declarations.
enum TwistRow { RowScaling, RowUserMode, RowSave, RowBuiltIn, RowUser, RowFirstCell };
static_assert(RowFirstCell == TwistFirstCellRow);

using Row = std::array<double, 4>;
constexpr Row EB{1, 0, 0, 0}, EG{0, 1, 0, 0}, ER{0, 0, 1, 0}, Zero{0, 0, 0, 0}, E3{0, 0, 0, 1};

struct BuiltInTwist {
  std::array<Row, 4> rows;  // blue, green, red, fourth
  int scaling;
};

// Example: scaled(1.1, -16) gives a blue row of {1.1, 0, 0, -16} and uses scaling 1.
constexpr Row diagonal(int k, double d, double constant) {
  Row r{0, 0, 0, constant};
  r[k] = d;
  return r;
}
constexpr BuiltInTwist scaled(double d, double constant) {
  return {{diagonal(0, d, constant), diagonal(1, d, constant), diagonal(2, d, constant), E3}, 1};
}
// Each channel keeps weight d and takes off from the other two; saturated(1.4, -0.2) gives a blue
// row of {1.4, -0.2, -0.2, 0}, which sums to 1.
constexpr BuiltInTwist saturated(double d, double off) {
  return {{Row{d, off, off, 0}, Row{off, d, off, 0}, Row{off, off, d, 0}, E3}, 1};
}

constexpr Row Average{Third, Third, Third, 0};
constexpr Row BlackWhite{1, 1, 1, -255};

constexpr BuiltInTwist BuiltIns[TwistBuiltInCount] = {
    {{Average, EG, ER, E3}, 0},
    {{EB, Average, ER, E3}, 0},
    {{EB, EG, Average, E3}, 0},
    {{Zero, EG, ER, E3}, 0},
    {{EB, Zero, ER, E3}, 0},
    {{EB, EG, Zero, E3}, 0},
    saturated(1.1, -0.05),
    saturated(1.4, -0.2),
    saturated(255, -127),
    scaled(1.1, 0),
    scaled(0.9, 0),
    {{Row{0.8, 0.1, 0.1, 0}, Row{0.1, 0.8, 0.1, 0}, Row{0.1, 0.1, 0.8, 0}, E3}, 0},
    scaled(1.1, -16),
    scaled(1.4, -64),
    scaled(1.8, -128),
    saturated(-2, 1),
    {{BlackWhite, BlackWhite, BlackWhite, Row{1, 1, 1, 1}}, 1},
};

// The default matrix is the first built-in one.
#define Q24_TWIST_CELL(i)                                                                                  \
  ParamDecl {                                                                                              \
    .name = "TwistMatrix[" #i "]", .control = "Twist_cell" #i, .kind = ParamKind::Real, .caption = "",    \
    .min = EntryMin, .max = EntryMax, .defaultValue = BuiltIns[0].rows[(i) / 4][(i) % 4],                  \
    .field = Q24_FIELD(TwistSettings, matrix[i]), .flags = ParamNoPanel                                    \
  }

// Out-of-range scalings snap to the nearest end, e.g. 7 becomes 2 and -1 becomes 0.
int scalingIndex(int scaling) { return std::clamp(scaling, 0, TwistScalingCount - 1); }

// NaN becomes 0, and infinities clamp to the int32 bounds.
double entryOf(double v) { return std::isnan(v) ? 0 : std::clamp(v, EntryMin, EntryMax); }

}  // namespace

// The 16 cell declarations carry ParamNoPanel, and their defaults come from the first built-in
// table.
const ParamDecl TwistParameters[21] = {
    {.name = "TwistScaling", .control = "Twist_RG1", .kind = ParamKind::Radio, .caption = "Scaling:",
     .max = TwistScalingCount - 1, .field = Q24_FIELD(TwistSettings, scaling), .items = ScalingNames,
     .itemControls = ScalingControls, .columns = 1},
    {.name = "TwistUserMode", .control = "Twist_RG2", .kind = ParamKind::Radio, .caption = "", .max = 1,
     .field = Q24_FIELD(TwistSettings, userMode), .items = ListNames, .itemControls = ListControls,
     .flags = ParamSameRow, .columns = 1},
    {.name = "Twist_save", .control = "Twist_save", .kind = ParamKind::Button, .caption = "Save",
     .flags = ParamSameRow},
    {.name = "TwistBuiltIn", .control = "Twist_LB1", .kind = ParamKind::List, .caption = "Twists",
     .max = TwistBuiltInCount - 1, .field = Q24_FIELD(TwistSettings, builtIn), .items = TwistBuiltInNames,
     .flags = ParamNoCaption, .stretch = 1},
    // Its rows are the descriptions of the user files; the panel hook fills them.
    {.name = "TwistUser", .control = "Twist_LB2", .kind = ParamKind::List, .caption = "User", .max = EntryMax,
     .field = Q24_FIELD(TwistSettings, user), .flags = ParamNoCaption, .stretch = 1},
    Q24_TWIST_CELL(0),  Q24_TWIST_CELL(1),  Q24_TWIST_CELL(2),  Q24_TWIST_CELL(3),
    Q24_TWIST_CELL(4),  Q24_TWIST_CELL(5),  Q24_TWIST_CELL(6),  Q24_TWIST_CELL(7),
    Q24_TWIST_CELL(8),  Q24_TWIST_CELL(9),  Q24_TWIST_CELL(10), Q24_TWIST_CELL(11),
    Q24_TWIST_CELL(12), Q24_TWIST_CELL(13), Q24_TWIST_CELL(14), Q24_TWIST_CELL(15),
};

#undef Q24_TWIST_CELL

// Rows outside the table leave the record untouched; LoadBuiltInTwist(-1) relies on this to push
// the current record to the panel.
void loadBuiltInTwistRecord(TwistRecord& record, int row) {
  if (row < 0 || row >= TwistBuiltInCount) return;
  const BuiltInTwist& t = BuiltIns[row];
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 4; ++c) record.matrix[4 * k + c] = t.rows[k][c];
  record.scaling = t.scaling;
}

// Each cell is multiplied by the chosen scale's multiplier and truncated to an integer, and the
// scale's shift is carried as the twist's scale.
ipl::ColorTwist colorTwistOf(const TwistRecord& record) {
  const TwistScale& scale = TwistScales[scalingIndex(record.scaling)];
  ipl::ColorTwist twist;
  for (int i = 0; i < 16; ++i) twist.data[i] = truncate(record.matrix[i] * scale.multiplier);
  twist.scale = scale.shift;
  twist.roundNearest = true;
  return twist;
}

// Layout: each of the 16 cells as the 8 little-endian bytes of its double bit pattern, then the
// scaling as 4 bytes at offset 128.
std::vector<uint8_t> twistFileBody(const TwistRecord& record) {
  std::vector<uint8_t> body;
  body.reserve(TwistBodySize);
  auto put = [&body](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) body.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (double v : record.matrix) put(std::bit_cast<uint64_t>(v), 8);
  put(static_cast<uint32_t>(record.scaling), 4);
  return body;
}

// Short bodies load only the whole doubles present; the scaling is read only from a full-size
// body, and anything not read keeps its previous value.
void readTwistFileBody(TwistRecord& record, std::span<const uint8_t> body) {
  auto get = [&body](size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{body[at + i]} << (8 * i);
    return v;
  };
  for (size_t i = 0; i < 16 && 8 * i + 8 <= body.size(); ++i)
    record.matrix[i] = entryOf(std::bit_cast<double>(get(8 * i, 8)));
  if (body.size() >= TwistBodySize)
    record.scaling = scalingIndex(static_cast<int32_t>(static_cast<uint32_t>(get(128, 4))));
}

// --- the module ----------------------------------------------------------------------

std::unique_ptr<ActionModule> makeTwistAction(Workspace& ws) { return std::make_unique<TwistAction>(ws); }

// The read hook accepts exactly one block; any other block count leaves record_ unchanged.
TwistAction::TwistAction(Workspace& ws) : ActionModule(ws) {
  ws.userFileBodies[userFileKindIndex(*userFileKindByCode(TwistUserFileKind))] = {
      [this] { return std::vector<std::vector<uint8_t>>{twistFileBody(record_)}; },
      [this](const std::vector<std::vector<uint8_t>>& blocks) {
        if (blocks.size() == 1) readTwistFileBody(record_, blocks[0]);
      }};
}

// Parameters return to their defaults first, so the record then holds the first built-in table and
// any previously built twist is cleared.
void TwistAction::reset() {
  parameters().reset();
  takeRecord();
  twist_ = {};
}

QStringList TwistAction::userFiles() const {
  return ws_.userFiles().of(*userFileKindByCode(TwistUserFileKind));
}

// The values are copied as they are, without entryOf or scalingIndex; colorTwistOf clamps the
// scaling later.
void TwistAction::takeRecord() {
  std::copy(std::begin(settings.matrix), std::end(settings.matrix), record_.matrix.begin());
  record_.scaling = settings.scaling;
}

// After loading, the record is written back into the 16 hidden cells and the scaling control.
void TwistAction::LoadBuiltInTwist(int row) {
  loadBuiltInTwistRecord(record_, row);
  const ParamBlock block = parameters();
  for (int i = 0; i < 16; ++i) block.setValue(TwistParameters[RowFirstCell + i], record_.matrix[i]);
  block.setValue(TwistParameters[RowScaling], record_.scaling);
}

void TwistAction::chooseBuiltIn() {
  LoadBuiltInTwist(settings.builtIn);
  settings.userMode = 0;
}

// With an empty list, userMode stays 1 and nothing is loaded. ReadUserFile fills record_ through
// the read hook, and LoadBuiltInTwist(-1) only copies that record to the panel.
void TwistAction::chooseUserFile() {
  settings.userMode = 1;
  const QStringList files = userFiles();
  if (files.isEmpty()) return;
  // A file gone since the list was made reads as "?" and leaves the record.
  if (settings.user >= 0 && settings.user < files.size()) ws_.ReadUserFile(files[settings.user], true);
  LoadBuiltInTwist(-1);
}

// Switching the mode reloads from whichever list it selects.
void TwistAction::parameterChanged(const ParamDecl& p) {
  switch (declRow(TwistParameters, p)) {
    case RowBuiltIn: chooseBuiltIn(); break;
    case RowUser: chooseUserFile(); break;
    case RowUserMode: settings.userMode ? chooseUserFile() : chooseBuiltIn(); break;
    default: break;
  }
}

void TwistAction::buttonClicked(const ParamDecl& p) {
  // Taking the record first makes the saved body, built from record_ by the hook, match the
  // current panel values.
  if (declRow(TwistParameters, p) != RowSave) return;
  takeRecord();
  ws_.openUserSave(TwistUserFileKind);
}

bool TwistAction::controlShown(const ParamDecl& p) const {
  switch (declRow(TwistParameters, p)) {
    case RowBuiltIn: return settings.userMode == 0;
    case RowUser: return settings.userMode != 0;
    default: return true;
  }
}

// The twist is captured by value, so a later change to twist_ does not alter the installed
// prepass. Without a scratch image the prepass does nothing.
bool TwistAction::prepare(ImageDocument&, int, int) {
  takeRecord();
  twist_ = colorTwistOf(record_);
  const ipl::ColorTwist twist = twist_;
  RegionPrepass prepass({.needed = true, .scratch = true},
                        [twist](ipl::Image& backupRegion, ipl::Image* scratch, ipl::Image*, ipl::Image*) {
                          if (scratch) ipl::applyColorTwist(*scratch, backupRegion, twist);
                        });
  ws_.paintEngine().setPixelStep(std::make_unique<PrepassedStep>(std::move(prepass)));
  return true;
}

void TwistAction::applyOnImage() {
  // A null document means no whole-image pass runs, and the result blend is skipped.
  ImageDocument* d = ws_.startWholeImage(Workspace::WholeImageOrder::PrepareFirst);
  if (!d) return;
  ipl::applyColorTwist(d->Backup, d->Image, twist_);
  ws_.endResultBlend(*d);
}

}  // namespace q24
