// The colour, shift and twist actions in the workspace: parameters as their
// controls set them, the whole-image routines, the brush, undo and Esc.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "actions/adjust.h"
#include "actions/colors.h"
#include "actions/shift.h"
#include "actions/twist.h"
#include "action_workspace_fixture.h"
#include "app/fake_port.h"
#include "app/workspace.h"
#include "base/fixed.h"
#include "files/settings_store.h"

namespace q24 {
namespace {

using testing::FakePort;
using Button = Workspace::MouseButton;
using Keys = Workspace::KeyState;
using Rgb = std::array<int, 3>;

enum Row { AdjustRow = 1, ColorsRow = 2, ShiftRow = 5, TwistRow = 10 };

class ColourActionsTest : public testing::ActionWorkspaceTest {
 protected:
  // Pixels are stored as three bytes in blue, green, red order, so reversing the bytes at 3 * x of
  // picture row y gives red, green, blue.
  Rgb rgb(int slot, int x, int y) {
    const uint8_t* p = doc(slot).ImageBitmap.pictureRow(y) + 3 * x;
    return {p[2], p[1], p[0]};
  }
  // Reads the current module's parameter by name; the result of find is dereferenced without a
  // check, so the name must be one the module declares.
  double get(const char* name) {
    ActionModule* m = ws.currentModule();
    return m->parameters().value(*m->parameters().find(name));
  }
  // Presses a named control of the current module through the workspace, as a click on the panel
  // would.
  void click(const char* control) {
    ActionModule* m = ws.currentModule();
    ws.clickActionButton(*m, *m->parameters().find(control));
  }
};

// --- the brush against the whole image -----------------------------------------------------

TEST_F(ColourActionsTest, BrushAtFullCoverageEqualsTheWholeImagePass) {
  // A parameter name and the value handed to set() for it.
  struct Setting {
    const char* name;
    double value;
  };
  struct Case {
    int row;
    std::vector<Setting> settings;
  };
  // Each case names an action row and the settings applied on top of that module's reset state.
  const Case cases[] = {
      {AdjustRow, {{"AdjustMode", AdjustColorStretch}, {"AdjustValue[1]", 40}, {"AdjustValue[2]", -30}}},
      {AdjustRow, {{"AdjustMode", AdjustHsv}, {"AdjustMaxPercent", 1}, {"AdjustValue[2]", 20}}},
      {AdjustRow, {{"AdjustMode", AdjustMinMedMax}, {"AdjustValue[0]", 70}, {"AdjustValue[2]", -70}}},
      {ColorsRow, {{"ColorsMode", ColorsCircular}}},
      {ColorsRow, {{"ColorsMode", ColorsThreshold}}},
      {ShiftRow, {{"ShiftMode", 5}}},
      {ShiftRow, {{"ShiftMode", 0}, {"ShiftOffsetLR", -4}, {"ShiftOffsetUD", 7}}},
      {ShiftRow, {{"ShiftMode", 10}, {"ShiftOffsetLR", 0}, {"ShiftOffsetUD", 0}, {"ShiftLowest", 1}}},
      {ShiftRow, {{"ShiftMode", 22}, {"ShiftBumpScale", 2}, {"ShiftComplement", 1}}},
      {TwistRow, {{"TwistBuiltIn", 7}}},
      {TwistRow, {{"TwistBuiltIn", 0}}},
  };
  // Each case filters one picture as a whole and brushes a second one, then compares the two pixel
  // by pixel, so both pictures must start alike.
  for (const Case& c : cases) {
    ws.selectAction(c.row);
    // Resetting first keeps the previous case's settings from leaking into this one.
    ws.currentModule()->reset();
    for (const Setting& s : c.settings) set(s.name, s.value);
    const int whole = newPicture();
    // SettingsClick(15) runs the action over the whole picture, as the undo test below also relies
    // on.
    ws.SettingsClick(15);
    const int brushed = newPicture();
    // The unfiltered bytes, kept so the check after the loop can prove the whole-image pass
    // changed something.
    const Plane24 original = doc(brushed).ImageBitmap.clone();
    paintAll(brushed);
    int covered = 0;
    // Only pixels whose work-mask byte is 255 are compared; pixels at partial coverage mix the old
    // picture back in and would differ from the whole pass.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) {
        if (doc(brushed).WorkMaskBitmap.pictureRow(y)[x] != 255) continue;
        ++covered;
        ASSERT_EQ(rgb(brushed, x, y), rgb(whole, x, y)) << c.row << " " << c.settings[0].value << " at " << x << "," << y;
      }
    // The picture is 30 by 20, or 600 pixels, so more than 500 must be fully covered for the
    // comparison to mean anything.
    EXPECT_GT(covered, 500) << c.row;
    // And the action did something.
    EXPECT_FALSE(std::equal(original.bits(), original.bits() + original.byteSize(), doc(whole).ImageBitmap.bits()))
        << c.row;
    ws.CloseDocument(whole, true);
    ws.CloseDocument(brushed, true);
  }
}

// --- whole-image routines -------------------------------------------------------------------

TEST_F(ColourActionsTest, ApplyOnImagePushesOneUndoStepAndCommits) {
  // The same check runs for each of the four actions, each on its own fresh picture.
  for (const int row : {AdjustRow, ColorsRow, ShiftRow, TwistRow}) {
    ws.selectAction(row);
    const int slot = newPicture();
    const Rgb before = rgb(slot, 4, 5);
    const int undo = ws.undoRing(slot).count();
    // Adjust with all values at zero leaves every pixel as it is, so one value is raised to make
    // the pass visible.
    if (row == AdjustRow) set("AdjustValue[0]", 50);
    ws.SettingsClick(15);
    EXPECT_EQ(ws.undoRing(slot).count(), undo + 1) << row;
    EXPECT_NE(rgb(slot, 4, 5), before) << row;
    // After the pass, the image and its backup hold the same bytes: the result is committed.
    EXPECT_TRUE(std::equal(doc(slot).ImageBitmap.bits(), doc(slot).ImageBitmap.bits() + doc(slot).ImageBitmap.byteSize(),
                           doc(slot).BackupBitmap.bits()));
    ws.SettingsClick(11);  // Undo
    EXPECT_EQ(rgb(slot, 4, 5), before) << row;
    ws.CloseDocument(slot, true);
  }
}

// Esc in the middle of a whole-image pass keeps the rows already filtered and commits them.
TEST_F(ColourActionsTest, EscKeepsTheRowsDoneAndCommitsThem) {
  ws.selectAction(ColorsRow);  // red and green exchanged
  const int slot = newPicture(30, 20);
  ImageDocument& d = doc(slot);
  // A copy of the bytes before the pass, since the backup is overwritten when the result is
  // committed.
  std::vector<uint8_t> old(d.BackupBitmap.bits(), d.BackupBitmap.bits() + d.BackupBitmap.byteSize());
  // ReportProgress asks once at row 0 to forget an old Esc, then once per row.
  port.escapeAfter = 1 + 7;
  // With escapeAfter at 8, the first answer clears any earlier Esc and rows 0 to 6 get their
  // answers before Esc arrives at row 7.
  ws.SettingsClick(15);
  for (int r = 0; r < 20; ++r) {
    const uint8_t* now = d.ImageBitmap.row(r);
    const uint8_t* was = old.data() + r * d.ImageBitmap.stride();
    // Byte 1 is green and byte 2 is red, so done rows hold the old red in green; row 7 and later
    // keep the old green.
    EXPECT_EQ(now[1], r < 7 ? was[2] : was[1]) << r;
  }
  // The partial result is committed as well: backup and image agree.
  EXPECT_TRUE(std::equal(d.ImageBitmap.bits(), d.ImageBitmap.bits() + d.ImageBitmap.byteSize(), d.BackupBitmap.bits()));
}

TEST_F(ColourActionsTest, TransparencyMixesTheOldPictureBackIn) {
  ws.channels.transparency = 50;
  // a = trunc(0.5 * 4194304) * 255 >> 22 = 127: new * 128 / 255 + old * 127 / 255.
  const auto mix = [](int fresh, int old) { return (fresh * 128 + old * 127) / 255; };
  ws.selectAction(ColorsRow);
  int slot = newPicture();
  Rgb before = rgb(slot, 3, 2);
  ws.SettingsClick(15);
  // Red and green are exchanged, so the new red is the old green mixed with the old red, the new
  // green the reverse; blue is untouched.
  EXPECT_EQ(rgb(slot, 3, 2), (Rgb{mix(before[1], before[0]), mix(before[0], before[1]), before[2]}));
  // The twist goes through the result blend: ((one - t) * new + t * old) >> 22.
  ws.selectAction(TwistRow);
  set("TwistBuiltIn", 3);  // "Kill blue channel"
  slot = newPicture();
  before = rgb(slot, 3, 2);
  ws.SettingsClick(15);
  // Killing blue makes the new blue 0, so only t * old remains; red and green come out as they
  // were.
  EXPECT_EQ(rgb(slot, 3, 2), (Rgb{before[0], before[1], (FixedOne / 2 * before[2]) >> FixedShift}));
}

TEST_F(ColourActionsTest, TwistWithoutEffectsIsExactlyTheTwist) {
  ws.selectAction(TwistRow);
  set("TwistBuiltIn", 5);  // "Kill red channel"
  const int slot = newPicture();
  std::vector<Rgb> before;
  for (int x = 0; x < 30; ++x) before.push_back(rgb(slot, x, 7));
  ws.SettingsClick(15);
  for (int x = 0; x < 30; ++x) EXPECT_EQ(rgb(slot, x, 7), (Rgb{0, before[x][1], before[x][2]})) << x;
  // A disabled channel takes the blend: green keeps its bytes.
  ws.channels.green = false;
  set("TwistBuiltIn", 1);  // "Average green channel"
  // Taken after the first twist, so the comparison covers only the second pass.
  const Rgb now = rgb(slot, 9, 7);
  ws.SettingsClick(15);
  EXPECT_EQ(rgb(slot, 9, 7), now);
}

// --- Adjust colors panel logic ----------------------------------------------------------------

TEST_F(ColourActionsTest, AdjustLockButtonsCaptionsAndGammaLabel) {
  ws.selectAction(AdjustRow);
  auto& adjust = *ws.findAction<AdjustAction>();
  set("Adjust_trk2", 30);
  EXPECT_EQ(adjust.settings.value[1], 30);
  EXPECT_EQ(adjust.settings.value[2], 0);
  set("AdjustLock", 1);
  set("Adjust_trk3", -45);  // with Lock all three follow
  EXPECT_EQ((std::array<int, 3>{adjust.settings.value[0], adjust.settings.value[1], adjust.settings.value[2]}),
            (std::array<int, 3>{-45, -45, -45}));
  click("Adjust_btn2");  // with Lock: all three back to 0
  EXPECT_EQ(adjust.settings.value[0], 0);
  EXPECT_EQ(adjust.settings.value[2], 0);
  set("AdjustLock", 0);
  set("AdjustValue[0]", 10);
  set("AdjustValue[2]", 20);
  click("Adjust_btn1");  // without Lock: only its own slider, the one of index 2
  EXPECT_EQ(adjust.settings.value[2], 0);
  EXPECT_EQ(adjust.settings.value[0], 10);

  const ParamBlock block = adjust.parameters();
  const ParamDecl& button3 = *block.find("Adjust_btn3");
  const ParamDecl& percent = *block.find("AdjustMaxPercent");
  const ParamDecl& track = *block.find("Adjust_trk3");
  // The third button's caption for each mode, indexed by mode; AdjustModeCount is 6 here.
  const char* thirds[AdjustModeCount] = {"B", "B", "Ma", "V", "H", "B"};
  for (int mode = 0; mode < AdjustModeCount; ++mode) {
    set("AdjustMode", mode);
    EXPECT_STREQ(adjust.caption(button3), thirds[mode]);
    // The percent choice is hidden only in Gamma mode.
    EXPECT_EQ(adjust.controlShown(percent), mode != AdjustGamma);
  }
  // In Gamma the labels show 0.2 + 0.025 * (value + 100).
  EXPECT_EQ(adjust.valueText(track, 10), "2.95");
  EXPECT_EQ(adjust.valueText(track, -100), "0.20");
  set("AdjustMode", AdjustBrightness);
  // Outside Gamma, the label is the plain integer value.
  EXPECT_EQ(adjust.valueText(track, -7), "-7");
}

TEST_F(ColourActionsTest, ColorsShowsThePageOfItsMode) {
  ws.selectAction(ColorsRow);
  auto& colors = *ws.findAction<ColorsAction>();
  const ParamBlock block = colors.parameters();
  const auto shown = [&](const char* control) { return colors.controlShown(*block.find(control)); };
  struct Case {
    int mode;
    bool tolerance, swatches, upperValue;
    const char* third;
  };
  // Only modes 13 and 14 show the tolerance edit, modes 15 and 16 show the swatches, and only mode
  // 16 shows the upper value and renames the third swatch.
  const Case cases[] = {
      {0, false, false, false, "Casting color:"},  {13, true, false, false, "Casting color:"},
      {14, true, false, false, "Casting color:"},  {15, false, true, false, "Casting color:"},
      {16, false, true, true, "Lower value:"},
  };
  for (const Case& c : cases) {
    set("ColorsMode", c.mode);
    EXPECT_EQ(shown("Colors_ed2"), c.tolerance) << c.mode;
    EXPECT_EQ(shown("Colors_shp20"), c.swatches) << c.mode;
    EXPECT_EQ(shown("Colors_shp22"), c.swatches) << c.mode;
    EXPECT_EQ(shown("Colors_shp23"), c.upperValue) << c.mode;
    EXPECT_STREQ(colors.caption(*block.find("Colors_shp22")), c.third) << c.mode;
  }
  // The exchange reads the colours of the moment.
  set("ColorsMode", ColorsExchangeColours);
  // The colours are set after the mode is chosen but before the pass, so the op reads the colours
  // current when it runs.
  ws.foreground = ColorRecord::fromRgb(1, 2, 3);
  ws.background = ColorRecord::fromRgb(4, 5, 6);
  const int slot = newPicture(4, 4);
  uint8_t* p = doc(slot).ImageBitmap.pictureRow(0);
  // Bytes 3, 2, 1 in blue, green, red order make red 1, green 2, blue 3: exactly the foreground.
  p[0] = 3, p[1] = 2, p[2] = 1;
  // The backup is brought in line with the edited image before the pass.
  doc(slot).BackupBitmap.copyFrom(doc(slot).ImageBitmap);
  ws.SettingsClick(15);
  // A pixel equal to the foreground turns into the background.
  EXPECT_EQ(rgb(slot, 0, 0), (Rgb{4, 5, 6}));
}

// --- Pixels shifting ---------------------------------------------------------------------------

TEST_F(ColourActionsTest, DirectionButtonsAddUpAndTheCentreClears) {
  ws.selectAction(ShiftRow);
  auto& shift = *ws.findAction<ShiftAction>();
  // The defaults before any press are one to the right and one down in these units.
  EXPECT_EQ(shift.settings.offsetLR, 1);
  EXPECT_EQ(shift.settings.offsetUD, -1);
  struct Press {
    const char* button;
    int lr, ud;
  };
  // Each press adds to the running offsets: N adds 1 to UD, S subtracts 1, E adds 1 to LR, W
  // subtracts 1, the diagonals do both, and Shift00 sets both to 0.
  const Press presses[] = {
      {"Shift00", 0, 0},  {"ShiftNW", -1, 1}, {"ShiftN", -1, 2},  {"ShiftNE", 0, 3}, {"ShiftW", -1, 3},
      {"ShiftE", 0, 3},   {"ShiftSW", -1, 2}, {"ShiftS", -1, 1},  {"ShiftSE", 0, 0}, {"ShiftE", 1, 0},
  };
  for (const Press& p : presses) {
    click(p.button);
    EXPECT_EQ(shift.settings.offsetLR, p.lr) << p.button;
    EXPECT_EQ(shift.settings.offsetUD, p.ud) << p.button;
  }
  // Far offsets from a script; presses stop at the end of the range.
  set("ShiftOffsetLR", INT_MAX);
  set("ShiftOffsetUD", INT_MIN);
  // SE would push LR above INT_MAX and UD below INT_MIN, so both stay where they are.
  click("ShiftSE");
  EXPECT_EQ(shift.settings.offsetLR, INT_MAX);
  EXPECT_EQ(shift.settings.offsetUD, INT_MIN);
  // The opposite press moves both offsets one step back inside the range.
  click("ShiftNW");
  EXPECT_EQ(shift.settings.offsetLR, INT_MAX - 1);
  EXPECT_EQ(shift.settings.offsetUD, INT_MIN + 1);
}

TEST_F(ColourActionsTest, BumpScaleIsAWholeNumberSharedWithTheBlendModes) {
  ws.selectAction(ShiftRow);
  set("ShiftBumpScale", 1.75);
  // Fractions are cut off, not rounded: 1.75 becomes 1 and 3.99 becomes 3.
  EXPECT_EQ(get("ShiftBumpScale"), 1);
  set("ShiftBumpScale", 3.99);
  EXPECT_EQ(get("ShiftBumpScale"), 3);
  EXPECT_EQ(ws.BumpScale, 1.0);  // taken over only by prepareAction
  // "Bump" against the upper-left neighbour: bg + g * max(s) - g * max(c), bg black.
  set("ShiftMode", 21);
  const int slot = newPicture();
  const Rgb own = rgb(slot, 6, 6), upperLeft = rgb(slot, 5, 5);
  ws.SettingsClick(15);
  // The pass takes the panel's scale into the workspace value.
  EXPECT_EQ(ws.BumpScale, 3.0);
  // Worked: with g = 3 and a black background, the grey is 3 * max(own) - 3 * max(upper-left),
  // clamped to 0..255 and written to all three channels.
  const int relief = std::clamp(3 * *std::max_element(own.begin(), own.end()) -
                                    3 * *std::max_element(upperLeft.begin(), upperLeft.end()),
                                0, 255);
  EXPECT_EQ(rgb(slot, 6, 6), (Rgb{relief, relief, relief}));
  // g = 0 leaves the picture as it is, "Bump color" too.
  set("ShiftBumpScale", 0.5);
  for (const int mode : {21, 22}) {
    set("ShiftMode", mode);
    const Rgb now = rgb(slot, 6, 6);
    ws.SettingsClick(15);
    EXPECT_EQ(rgb(slot, 6, 6), now);
  }
  EXPECT_EQ(ws.BumpScale, 0.0);
}

// --- Color twisting -----------------------------------------------------------------------------

TEST_F(ColourActionsTest, BuiltInRowsLoadTheMatrixAndTheListsReloadTheirRow) {
  ws.selectAction(TwistRow);
  auto& twist = *ws.findAction<TwistAction>();
  // The first built-in row's defaults as the panel starts.
  EXPECT_EQ(twist.settings.matrix[0], 0.3333333);
  EXPECT_EQ(twist.settings.matrix[15], 1);
  set("TwistBuiltIn", 14);  // "Cast colors maximal"
  EXPECT_EQ(twist.settings.matrix[0], 1.8);
  EXPECT_EQ(twist.settings.matrix[11], -128);
  EXPECT_EQ(twist.settings.scaling, 1);
  set("TwistMatrix[0]", 0.5);
  set("TwistScaling", 2);
  // "Twists" again loads the chosen row again, over the edits.
  set("TwistUserMode", 1);
  // Only the mode changes; the matrix keeps the edit.
  EXPECT_EQ(twist.settings.userMode, 1);
  EXPECT_EQ(twist.settings.matrix[0], 0.5);  // an empty user list changes only the mode
  set("TwistUserMode", 0);
  // Returning to the built-in list reloads row 14, undoing both edits.
  EXPECT_EQ(twist.settings.matrix[0], 1.8);
  EXPECT_EQ(twist.settings.scaling, 1);
  // With userMode 0, the built-in list is shown and the user list is hidden.
  EXPECT_TRUE(twist.controlShown(*twist.parameters().find("Twist_LB1")));
  EXPECT_FALSE(twist.controlShown(*twist.parameters().find("Twist_LB2")));
}

TEST_F(ColourActionsTest, UserMatricesAreSavedAndReadBack) {
  ws.selectAction(TwistRow);
  auto& twist = *ws.findAction<TwistAction>();
  newPicture(4, 4);  // the port now plays the save dialog
  set("TwistBuiltIn", 6);
  set("TwistMatrix[3]", -12.5);
  set("TwistScaling", 2);
  click("Twist_save");
  // The save went through the user-save dialog that the port plays.
  ASSERT_EQ(port.dialogs.back(), Dialog::UserSave);
  const QString path = user.filePath(QStringLiteral("mine.C44"));
  // Worked: 30 description bytes + 16 doubles * 8 + a 4-byte scaling = 162 bytes.
  EXPECT_EQ(QFileInfo(path).size(), 162);
  ASSERT_EQ(twist.userFiles(), QStringList{path});
  // The description reads back padded with spaces to its 30 bytes.
  EXPECT_EQ(ws.ReadUserFile(path, false), QStringLiteral("my twist").leftJustified(30));

  set("TwistBuiltIn", 0);
  set("TwistUser", 0);
  // Picking entry 0 of the user list loads the saved record: built-in row 6's first entry (1.1),
  // the edited -12.5, and scaling 2.
  EXPECT_EQ(twist.settings.userMode, 1);
  EXPECT_EQ(twist.settings.matrix[0], 1.1);
  EXPECT_EQ(twist.settings.matrix[3], -12.5);
  EXPECT_EQ(twist.settings.scaling, 2);

  // A file gone since the list was made is not read: the record stays, and
  // the panel's matrix is set back to it.
  set("TwistBuiltIn", 9);
  set("TwistMatrix[0]", 7);
  QFile::remove(path);
  set("TwistUser", 0);
  // With the file gone, the stored record is kept, and the matrix returns to its 1.1 instead of
  // the edit to 7.
  EXPECT_EQ(twist.settings.matrix[0], 1.1);
  EXPECT_EQ(twist.record().matrix[0], 1.1);
}

TEST_F(ColourActionsTest, BrokenUserFilesDoNotCrash) {
  ws.selectAction(TwistRow);
  auto& twist = *ws.findAction<TwistAction>();
  // A description, NaN and infinite entries, a scaling far outside 0..2.
  QByteArray bytes(30, ' ');
  for (int i = 0; i < 16; ++i) {
    // The layout matches a saved file: 30 description bytes, 16 doubles, then an int32 scaling.
    const double v = i == 0 ? std::nan("") : i == 1 ? -INFINITY : i == 5 ? 1.0 : 0.25;
    bytes.append(reinterpret_cast<const char*>(&v), 8);
  }
  const int32_t scaling = 1000;
  bytes.append(reinterpret_cast<const char*>(&scaling), 4);
  QFile file(user.filePath(QStringLiteral("broken.C44")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  // The lists are rebuilt so the new file becomes user entry 0.
  ws.RebuildUserFileLists();
  set("TwistUser", 0);
  // As read back, NaN gives 0, minus infinity gives -2147483648, and scaling 1000 is clamped to 2.
  EXPECT_EQ(twist.settings.matrix[0], 0);
  EXPECT_EQ(twist.settings.matrix[1], -2147483648.0);
  EXPECT_EQ(twist.settings.scaling, 2);
  const int slot = newPicture();
  const Rgb before = rgb(slot, 3, 2);
  ws.SettingsClick(15);
  // "no scaling" truncates 0.25 to 0: green alone keeps its byte.
  EXPECT_EQ(rgb(slot, 3, 2), (Rgb{0, before[1], 0}));
}

}  // namespace
}  // namespace q24
