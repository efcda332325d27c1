// The 3 x 3 filters, the library filters and the 7 x 7 convolution in the
// workspace: the brush against the whole image, the panels' rules and the
// user kernel files.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdint>
#include <vector>

#include "action_workspace_fixture.h"
#include "actions/convolution.h"
#include "actions/ipl_filters.h"
#include "actions/simple_filters.h"
#include "files/user_files.h"

namespace q24 {
namespace {

using Rgb = std::array<int, 3>;

// Row indices passed to selectAction for the three filter actions.
enum Row { Filter3x3Row = 6, IplRow = 8, ConvolutionRow = 9 };

class FilterActionsTest : public testing::ActionWorkspaceTest {
 protected:
  // Reverses the stored bytes into red, green, blue order at picture row y.
  Rgb rgb(int slot, int x, int y) {
    const uint8_t* p = doc(slot).ImageBitmap.pictureRow(y) + 3 * x;
    return {p[2], p[1], p[0]};
  }
  // The control name must exist, because the result of find is dereferenced without a check.
  void click(const char* control) {
    ActionModule* m = ws.currentModule();
    ws.clickActionButton(*m, *m->parameters().find(control));
  }
  double get(const char* name) {
    ActionModule* m = ws.currentModule();
    return m->parameters().value(*m->parameters().find(name));
  }
};

struct Setting {
  const char* name;
  double value;
};

// Under the brush at full coverage a pixel becomes what the whole-image pass
// makes of it, at the picture's edges too.
TEST_F(FilterActionsTest, TheBrushGivesTheWholeImageResult) {
  // Each case resets the action and applies its settings. It then runs the whole-image pass on one
  // new picture, paints a second new picture everywhere with the brush, and compares every
  // full-coverage pixel. The corner checks show the edges were covered, and the last check
  // requires the whole pass to change the picture.
  const struct {
    int row;
    std::vector<Setting> settings;
  } cases[] = {
      {Filter3x3Row, {{"Flt3BuiltIn", 1}}},
      {Filter3x3Row, {{"Flt3BuiltIn", 4}, {"Flt3Wrap", 1}}},
      {Filter3x3Row, {{"Flt3BuiltIn", 21}}},
      {Filter3x3Row, {{"Flt3BuiltIn", 22}}},
      {Filter3x3Row, {{"Flt3BuiltIn", 13}, {"Flt3Div", 3}}},
      {Filter3x3Row, {{"Flt3BuiltIn", 27}}},
      {Filter3x3Row, {{"Flt3BuiltIn", 28}, {"Flt3Wrap", 1}}},
      {ConvolutionRow, {{"Conv7BuiltIn", 4}}},
      {ConvolutionRow, {{"Conv7BuiltIn", 6}, {"Conv7Wrap", 1}, {"Conv7Bias", 20}}},
      {IplRow, {{"IplFilter", 3}}},
      {IplRow, {{"IplFilter", 12}, {"IplSizeX", 5}, {"IplAnchorY", 0}}},
      {IplRow, {{"IplFilter", 13}, {"IplWrap", 1}, {"IplSizeY", 4}}},
      {IplRow, {{"IplFilter", 17}, {"IplIterations", 2}}},
  };
  for (const auto& c : cases) {
    ws.selectAction(c.row);
    // Reset first so settings from the previous case do not carry over.
    ws.currentModule()->reset();
    for (const Setting& s : c.settings) set(s.name, s.value);
    const int whole = newPicture();
    const Plane24 original = doc(whole).ImageBitmap.clone();
    ws.SettingsClick(15);
    const int brushed = newPicture();
    paintAll(brushed);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) {
        if (doc(brushed).WorkMaskBitmap.pictureRow(y)[x] != 255) continue;
        ASSERT_EQ(rgb(brushed, x, y), rgb(whole, x, y))
            << c.row << " " << c.settings[0].value << " at " << x << "," << y;
      }
    EXPECT_EQ(doc(brushed).WorkMaskBitmap.pictureRow(0)[0], 255);
    EXPECT_EQ(doc(brushed).WorkMaskBitmap.pictureRow(19)[29], 255);
    EXPECT_FALSE(std::equal(original.bits(), original.bits() + original.byteSize(), doc(whole).ImageBitmap.bits()))
        << c.row << " " << c.settings[0].value;
    ws.CloseDocument(whole, true);
    ws.CloseDocument(brushed, true);
  }
}

// "Emboss horizontal" weighs the row above as seen with -1: a picture dark
// above and bright below embosses to 128 + the step.
TEST_F(FilterActionsTest, EmbossHorizontalWeighsTheRowAboveAsSeenNegatively) {
  // Rows 0 and 1 hold 10 and rows 2 and 3 hold 40. At y 1 the result is 128 + 90, three times the
  // step of 30. At y 0 the missing row above repeats row 0, so above and below are both 10 and the
  // result stays 128.
  ws.selectAction(Filter3x3Row);
  set("Flt3BuiltIn", 4);
  const int slot = newPicture(4, 4);
  ImageDocument& d = doc(slot);
  // 12 bytes is one full row of four 3-byte pixels.
  for (int y = 0; y < 4; ++y) std::memset(d.ImageBitmap.pictureRow(y), y < 2 ? 10 : 40, 12);
  d.BackupBitmap.copyFrom(d.ImageBitmap);
  ws.SettingsClick(15);
  EXPECT_EQ(rgb(slot, 1, 1), (Rgb{128 + 90, 128 + 90, 128 + 90}));  // 10 10 10 above, 40 40 40 below
  EXPECT_EQ(rgb(slot, 1, 0), (Rgb{128, 128, 128}));                 // the top row repeats
}

// Choosing a built-in kernel loads its cells, divisor and type. Switching to user mode with an
// empty list changes only the mode and which list box is shown. Back in built-in mode the kernel
// reloads with bias 0. A divisor of 0 stays 0 in the panel but reaches the record as 1 once
// applied.
TEST_F(FilterActionsTest, Filter3x3ListsLoadTheirKernels) {
  ws.selectAction(Filter3x3Row);
  auto& action = *ws.findAction<Filter3x3Action>();
  EXPECT_EQ(get("Flt3Div"), 17);
  EXPECT_EQ(get("Flt3Kernel[4]"), 9);
  set("Flt3BuiltIn", 22);  // "Pencil scratch"
  EXPECT_EQ(get("Flt3Kernel[0]"), 5);
  EXPECT_EQ(get("Flt3Kernel[4]"), 2);
  EXPECT_EQ(get("Flt3Div"), 1);
  EXPECT_EQ(get("Flt3Type"), 4);
  set("Flt3Bias", 9);
  set("Flt3UserMode", 1);
  EXPECT_EQ(get("Flt3Bias"), 9);  // an empty user list changes only the mode
  EXPECT_FALSE(action.controlShown(*action.parameters().find("FilterA_LB1")));
  EXPECT_TRUE(action.controlShown(*action.parameters().find("FilterA_LB2")));
  set("Flt3UserMode", 0);
  EXPECT_EQ(get("Flt3Bias"), 0);
  // Div 0 is stored as typed and used as 1.
  newPicture(5, 5);
  set("Flt3Div", 0);
  ws.SettingsClick(15);
  EXPECT_EQ(get("Flt3Div"), 0);
  EXPECT_EQ(action.record()[FilterRecord::Divisor], 1);
}

// Each kind saves a kernel under "mine", then changes the built-in list and the wrap flag and
// loads user entry 0. The cells, bias, divisor and type or anchor come back from the file, while
// wrap keeps the panel's value.
TEST_F(FilterActionsTest, UserKernelsAreSavedAndReadBack) {
  const struct {
    int row;
    const char* builtIn;
    const char* cell;
    const char* bias;
    const char* divisor;
    const char* wrap;
    const char* save;
    const char* user;
    const char* suffix;
  } kinds[] = {
      {Filter3x3Row, "Flt3BuiltIn", "Flt3Kernel[2]", "Flt3Bias", "Flt3Div", "Flt3Wrap", "FilterA_save", "Flt3User", "F33"},
      {ConvolutionRow, "Conv7BuiltIn", "Conv7Kernel[47]", "Conv7Bias", "Conv7Div", "Conv7Wrap", "Conv_save", "Conv7User", "F77"},
  };
  for (const auto& k : kinds) {
    ws.selectAction(k.row);
    newPicture(4, 4);
    set(k.builtIn, 7);
    set(k.cell, -33);
    set(k.bias, 12);
    set(k.divisor, 5);
    set(k.wrap, 1);
    if (k.row == Filter3x3Row) set("Flt3Type", 3);
    if (k.row == ConvolutionRow) set("Conv7AnchorY", 5);
    saveName = QStringLiteral("mine");
    click(k.save);
    const QString path = user.filePath(QStringLiteral("mine.") + k.suffix);
    // 270 bytes: a 30-byte description, as the foreign file below is written, followed by the
    // filter body.
    ASSERT_EQ(QFileInfo(path).size(), 270) << k.suffix;
    EXPECT_EQ(ws.ReadUserFile(path, false), saveDescription.leftJustified(30));

    set(k.builtIn, 0);
    set(k.wrap, 0);
    set(k.user, 0);
    EXPECT_EQ(get(k.cell), -33) << k.suffix;
    EXPECT_EQ(get(k.bias), 12) << k.suffix;
    EXPECT_EQ(get(k.divisor), 5) << k.suffix;
    EXPECT_EQ(get(k.wrap), 0) << k.suffix;  // Wrap keeps the panel's state
    if (k.row == Filter3x3Row) {
      EXPECT_EQ(get("Flt3Type"), 3);
    } else {
      EXPECT_EQ(get("Conv7AnchorY"), 5);
    }
  }
}

// A foreign file with a rule or anchors out of range is brought into range.
TEST_F(FilterActionsTest, OutOfRangeFilesAreClamped) {
  // A rule of 9 is brought to 5, anchors -3 and 40 to 0 and 6, and a divisor of 0 to 1 once the
  // file is selected.
  FilterRecord r;
  r[FilterRecord::Rule] = 9;
  r[FilterRecord::AnchorX] = -3;
  r[FilterRecord::AnchorY] = 40;
  r[FilterRecord::Divisor] = 0;
  for (const char* suffix : {"F33", "F77"}) {
    QFile f(user.filePath(QStringLiteral("odd.") + suffix));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const std::vector<uint8_t> body = filterFileBody(r);
    f.write(QByteArray(30, ' '));
    f.write(reinterpret_cast<const char*>(body.data()), static_cast<qint64>(body.size()));
  }
  // The lists are rebuilt so the files just written appear as user entry 0.
  ws.RebuildUserFileLists();
  ws.selectAction(Filter3x3Row);
  set("Flt3User", 0);
  EXPECT_EQ(get("Flt3Type"), 5);
  ws.selectAction(ConvolutionRow);
  set("Conv7User", 0);
  EXPECT_EQ(get("Conv7AnchorX"), 0);
  EXPECT_EQ(get("Conv7AnchorY"), 6);
  EXPECT_EQ(get("Conv7Div"), 1);
}

// The caption shows the kernel's sum: Sharpen+ gives 48 * -1 + 49 = 1. The button zeroes every
// cell, including centre cell 24 at row 3, column 3 of the 7 x 7 grid.
TEST_F(FilterActionsTest, ConvolutionSumButtonClearsTheCells) {
  ws.selectAction(ConvolutionRow);
  auto& action = *ws.findAction<ConvolutionAction>();
  const ParamDecl& sum = *action.parameters().find("Conv_sum");
  EXPECT_STREQ(action.caption(sum), "Sum: 147");
  set("Conv7BuiltIn", 1);  // "Sharpen+ 7x7": 48 times -1 and 49
  EXPECT_STREQ(action.caption(sum), "Sum: 1");
  click("Conv_sum");
  EXPECT_STREQ(action.caption(sum), "Sum: 0");
  EXPECT_EQ(get("Conv7Kernel[24]"), 0);
}

// Each anchor follows (size - 1) / 2 in integer division: 5 gives 2, 8 gives 3, and 0 gives 0
// because -1 / 2 truncates to 0. The iteration count is capped at IplMaxIterations.
TEST_F(FilterActionsTest, IplSizesSetTheirAnchors) {
  ws.selectAction(IplRow);
  set("IplSizeX", 5);
  EXPECT_EQ(get("IplAnchorX"), 2);
  set("IplSizeY", 8);
  EXPECT_EQ(get("IplAnchorY"), 3);
  set("IplSizeY", 0);
  EXPECT_EQ(get("IplAnchorY"), 0);
  set("IplIterations", 100000);
  EXPECT_EQ(get("IplIterations"), IplMaxIterations);
}

// A size or anchor the library refuses leaves the picture, under the brush
// and on the whole image; it never paints black.
TEST_F(FilterActionsTest, RefusedLibraryFiltersLeaveThePicture) {
  // A height of 0, and an anchor of 9 outside a width of 3: both the whole pass and the brush must
  // leave every byte as it was.
  ws.selectAction(IplRow);
  const std::vector<Setting> refused[] = {
      {{"IplFilter", 11}, {"IplSizeY", 0}},
      {{"IplFilter", 13}, {"IplSizeX", 3}, {"IplAnchorX", 9}},
  };
  for (const auto& settings : refused) {
    ws.currentModule()->reset();
    for (const Setting& s : settings) set(s.name, s.value);
    const int slot = newPicture();
    const Plane24 original = doc(slot).ImageBitmap.clone();
    ws.SettingsClick(15);
    EXPECT_TRUE(std::equal(original.bits(), original.bits() + original.byteSize(), doc(slot).ImageBitmap.bits()));
    paintAll(slot);
    EXPECT_TRUE(std::equal(original.bits(), original.bits() + original.byteSize(), doc(slot).ImageBitmap.bits()));
    ws.CloseDocument(slot, true);
  }
}

}  // namespace
}  // namespace q24
