/*
 * Tests the settings dialogs' workspace functions: commands that open dialogs, the brush form,
 * brush files, restrictions, channels, shadow and the effects controls. They run against a
 * Workspace wired to a FakePort. Each test gets a fresh fixture whose user image folder is a
 * QTemporaryDir, so brush files written in one test never show up in another. Saving goes through
 * saveAs, which answers the UserSave dialog request that the workspace sends to the port.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/fake_port.h"
#include "app/workspace.h"
#include "base/fixed.h"
#include "files/paths.h"
#include "files/user_files.h"
#include "paint/settings_dialogs.h"

namespace q24 {
namespace {

using testing::FakePort;

class SettingsDialogsTest : public ::testing::Test {
 protected:
  // Points ImageUser at the temporary folder and then rebuilds the user-file lists, so brush file
  // indexes and descriptions come from that folder rather than from whatever ImageUser held
  // before.
  SettingsDialogsTest() {
    ws.directories.ImageUser = folder.path();
    ws.RebuildUserFileLists();
  }
  // The save dialog of user files confirmed with this name and description.
  void saveAs(const QString& name, const QString& description) {
    // The handler is installed before openUserSave, so the dialog request immediately triggers
    // SaveUserFile with the given name and description. It is cleared afterwards so later dialogs
    // in the test are only recorded, not answered.
    port.onDialog = [this, name, description](Dialog d) {
      if (d == Dialog::UserSave) ws.SaveUserFile(name, description);
    };
    ws.openUserSave(99);
    port.onDialog = nullptr;
  }

  // Members are constructed in declaration order, so folder and port exist before ws is built from
  // port.
  QTemporaryDir folder;
  FakePort port;
  Workspace ws{port};
};

TEST_F(SettingsDialogsTest, CommandsOpenTheirDialogs) {
  struct Case {
    int tag;
    Dialog dialog;
  };
  // Each case pairs a settings command tag with the single dialog its click must request.
  const Case cases[] = {{21, Dialog::Brush}, {22, Dialog::Restrictions}, {23, Dialog::Channels},
                        {26, Dialog::Shadow}};
  for (const Case& c : cases) {
    EXPECT_TRUE(Workspace::commandBuilt(c.tag));
    EXPECT_TRUE(ws.commandEnabled(c.tag)) << "no picture needed";
    // Cleared before each click so the size check counts only the dialogs this one click asked
    // for.
    port.dialogs.clear();
    ws.SettingsClick(c.tag);
    ASSERT_EQ(port.dialogs.size(), 1u) << c.tag;
    EXPECT_EQ(port.dialogs[0], c.dialog);
  }
}

TEST_F(SettingsDialogsTest, BrushOkAppliesTheForm) {
  // The form round-trips: brushFormOf reads the workspace into controls, and acceptBrushForm
  // writes the edited controls back into the brush and style blocks.
  BrushForm f = brushFormOf(ws);
  f.pressStyle(6);
  f.br6VaryType = 2;
  f.br6FallFact = 35;
  f.setSize(20);
  acceptBrushForm(ws, f);
  EXPECT_EQ(ws.brush.Style, 6);
  EXPECT_EQ(ws.brush.Size, 20);
  EXPECT_EQ(ws.brush.FallFact, 35);
  // The fall factor is written both to the brush block and to the style-6 block.
  EXPECT_EQ(ws.brushTypes.Br6_FallFact, 35);
  // Opened again, the dialog shows the same controls; the scratch track's
  // limit, left behind by the size change, is evaluated on showing.
  f.updateScratchLimit();
  EXPECT_EQ(brushFormOf(ws), f);
}

TEST_F(SettingsDialogsTest, DefaultResetsTheThreeBlocks) {
  ws.brush.Size = 50;
  ws.brush.Style = 4;
  ws.brush.reserved[0] = 9;
  ws.brushTypes.Br3_Density = 5;
  ws.bump.Scale = 3.5f;
  ws.bump.X_offset = 0;
  resetBrushSettings(ws);
  const BrushSettings b;
  const BrushTypeSettings t;
  // memcmp compares whole blocks, reserved bytes included, so the reset must clear reserved[0] as
  // well as the named fields.
  EXPECT_EQ(std::memcmp(&ws.brush, &b, sizeof b), 0);
  EXPECT_EQ(std::memcmp(&ws.brushTypes, &t, sizeof t), 0);
  EXPECT_EQ(ws.bump.Scale, 1.0f);
  EXPECT_EQ(ws.bump.X_offset, 1);
  EXPECT_EQ(ws.bump.Y_offset, -1);
  // The reset also puts the form back on its first page.
  EXPECT_EQ(brushFormOf(ws).page, 1);
}

// Save through the dialog, change everything, load the file back: every
// control and every byte of both blocks, derived fields included, return.
TEST_F(SettingsDialogsTest, BrushFileRoundTrip) {
  BrushForm f = brushFormOf(ws);
  f.pressStyle(3);
  f.setSize(33);
  f.setCapacity(17);
  f.cFade = 5;
  f.setAutoPoints(3, false);
  // Only the two limits are kept from the form; the other four members of the style-3 group are
  // replaced.
  f.br3 = {4, 21, 90, false, f.br3.thicknessLimit, f.br3.pointsLimit};
  f.br3Density = 60;
  f.br1ArithType = 1;
  f.br6VaryType = 2;
  f.br7.thickness = 6;
  f.blur = true;
  f.bkernel = 5;
  f.scratch = 2;
  f.setScrThick(9);
  f.chalk = true;
  f.setLoopEdit(14);
  acceptBrushForm(ws, f);  // the first step of "Save"
  saveAs(QStringLiteral("spray"), QStringLiteral("Spray 33"));
  BrushSettings savedBrush = ws.brush;
  BrushTypeSettings savedTypes = ws.brushTypes;
  EXPECT_EQ(savedBrush.DensityStep, 13);  // round(0.4 * 33)
  // Derived on accept: 33 / 4 is 8 in integer division, so ROItol is 13. It is checked again at
  // its offset in the file below.
  EXPECT_EQ(savedBrush.ROItol, 5 + 33 / 4);

  // On disk: 30 bytes of description, then the two blocks as they are held.
  {
    QFile file(QDir(folder.path()).absoluteFilePath(QStringLiteral("spray.QBR")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 1114 bytes = 30 description bytes + 564 bytes of brush block (30 to 594) + 520 bytes of
    // style block.
    ASSERT_EQ(bytes.size(), 1114);
    // The description is padded with spaces to exactly 30 bytes.
    EXPECT_EQ(bytes.left(30), QByteArray("Spray 33").leftJustified(30, ' '));
    // Fields at their documented offsets, little-endian: the brush block
    // from byte 30, the style block from byte 594.
    const auto int32At = [&bytes](int at) {
      // memcpy reads the 4 bytes in host order, so these comparisons rely on a little-endian host
      // matching the file.
      int32_t v = 0;
      std::memcpy(&v, bytes.constData() + at, 4);
      return v;
    };
    const struct {
      const char* field;
      int offset;
      int32_t value;
    } fields[] = {
        {"Capacity", 30 + 0, 713032},  // round(17 % of 4194304)
        {"Size", 30 + 4, 33},
        {"Style", 30 + 8, 3},
        {"Random", 30 + 28, 2},  // chalk
        {"Thickness", 30 + 44, 4},
        {"PointNumber", 30 + 48, 21},
        {"VaryIntensity", 30 + 52, 90},
        {"Loop", 30 + 64, 11},
        {"DensityStep", 30 + 104, 13},
        {"Bkernel", 30 + 108, 5},
        {"ROItol", 30 + 112, 13},
        {"Scratch", 30 + 136, 2},
        {"ScrThick", 30 + 144, 9},
        {"Br1_ArithType", 594 + 4, 1},
        {"Br3_Thickness", 594 + 12, 4},
        {"Br3_PointNumber", 594 + 16, 21},
        {"Br3_VaryIntensity", 594 + 20, 90},
        {"Br3_Density", 594 + 28, 60},
    };
    // The field name is streamed into each failure so a wrong offset is identified by name.
    for (const auto& field : fields) EXPECT_EQ(int32At(field.offset), field.value) << field.field;
    // Blur is checked as a single byte, not as a 32-bit field.
    EXPECT_EQ(bytes[30 + 116], 1) << "Blur";
    EXPECT_EQ(bytes[594 + 24], 0) << "Br3_AutoPoints";
  }

  // Descriptions come back padded to 30 characters, as stored.
  ASSERT_EQ(brushFileDescriptions(ws), QStringList{QStringLiteral("Spray 33").leftJustified(30)});
  resetBrushSettings(ws);
  // Bump is changed after the reset so the load can be shown to leave it alone while restoring
  // every brush byte.
  ws.bump.Level = 99;
  ASSERT_TRUE(loadBrushFile(ws, 0));
  EXPECT_EQ(std::memcmp(&ws.brush, &savedBrush, sizeof savedBrush), 0);
  EXPECT_EQ(std::memcmp(&ws.brushTypes, &savedTypes, sizeof savedTypes), 0);
  // Bump settings are not in brush files.
  EXPECT_EQ(ws.bump.Level, 99);
  BrushForm loaded = brushFormOf(ws);
  EXPECT_EQ(loaded.loopEdit, 11);  // the file holds what the track applied
  // loopEdit comes back as 11, not the 14 that was set, so it and level are copied from f before
  // the whole-form comparison.
  loaded.level = f.level;
  loaded.loopEdit = f.loopEdit;
  EXPECT_EQ(loaded, f);
}

TEST_F(SettingsDialogsTest, ShortAndMissingBrushFiles) {
  saveAs(QStringLiteral("a"), QStringLiteral("good"));
  {
    QFile shortFile(QDir(folder.path()).absoluteFilePath(QStringLiteral("b.QBR")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // 600 bytes in all, fewer than the 1114 a saved brush file has.
    shortFile.write(QByteArray("short one").leftJustified(30, ' ') + QByteArray(570, '\x05'));
  }
  ws.RebuildUserFileLists();
  EXPECT_EQ(brushFileDescriptions(ws),
            (QStringList{QStringLiteral("good").leftJustified(30), QStringLiteral("0")}));
  ws.brush.Size = 44;
  EXPECT_FALSE(loadBrushFile(ws, 1));
  EXPECT_EQ(ws.brush.Size, 44);  // nothing of a short file is taken
  // Index 2 is past the list and -1 is negative; both fail.
  EXPECT_FALSE(loadBrushFile(ws, 2));
  EXPECT_FALSE(loadBrushFile(ws, -1));
  QFile::remove(QDir(folder.path()).absoluteFilePath(QStringLiteral("a.QBR")));
  EXPECT_FALSE(loadBrushFile(ws, 0));  // listed, then removed: "?"
  EXPECT_EQ(ws.brush.Size, 44);
}

// A new user folder holds the starter brushes and palettes, and each loads
// as a file the user saved would.
TEST_F(SettingsDialogsTest, StarterBrushesAndPalettesLoad) {
  // Switches to the starter folder, so the lists are rebuilt again.
  ws.directories.ImageUser = userFolder(QStringLiteral("userdef"));
  ws.RebuildUserFileLists();
  const QStringList brushes = brushFileDescriptions(ws);
  const struct {
    const char* name;
    int style, size;
  } expected[] = {{"Soft round", 1, 24}, {"Hard round", 2, 12}, {"Pencil", 2, 2},
                  {"Chalk", 3, 16},      {"Bristle", 5, 20},    {"Scratch", 1, 30}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    // Found by padded description, so the test does not depend on the listing order.
    const int index = brushes.indexOf(QString::fromLatin1(e.name).leftJustified(30));
    ASSERT_GE(index, 0);
    // Cleared before each load so the style and size seen can only have come from the file.
    ws.brush = BrushSettings{};
    ASSERT_TRUE(loadBrushFile(ws, index));
    EXPECT_EQ(ws.brush.Style, e.style);
    EXPECT_EQ(ws.brush.Size, e.size);
  }
  ASSERT_TRUE(loadBrushFile(ws, brushes.indexOf(QStringLiteral("Chalk").leftJustified(30))));
  EXPECT_NE(ws.brush.Random, 0);
  ASSERT_TRUE(loadBrushFile(ws, brushes.indexOf(QStringLiteral("Scratch").leftJustified(30))));
  EXPECT_EQ(ws.brush.Scratch, 1);

  const QStringList palettes = ws.userFiles().of(*userFileKindByExtension(QStringLiteral(".QPL")));
  QStringList descriptions;
  // With false, ReadUserFile returns the file's description; with true, as below, it loads the
  // palette into ws.palette.
  for (const QString& path : palettes) descriptions << ws.ReadUserFile(path, false).trimmed();
  EXPECT_EQ(descriptions.size(), 4);
  for (const char* name : {"Rainbow", "Greys", "Warm", "Cold"}) EXPECT_TRUE(descriptions.contains(QLatin1String(name))) << name;
  ws.ReadUserFile(palettes[descriptions.indexOf(QStringLiteral("Greys"))], true);
  EXPECT_EQ(ws.palette.entries[0].value, 0x000000u);
  EXPECT_EQ(ws.palette.entries[255].value, 0xFFFFFFu);
  // Entry 128 of the grey ramp is 0x80 in each channel.
  EXPECT_EQ(ws.palette.entries[128].value, 0x808080u);
}

TEST_F(SettingsDialogsTest, RestrictionOkShowsTheIndex) {
  acceptRestrictions(ws, 3, 10);
  EXPECT_EQ(ws.restrictions.index, 3);
  EXPECT_EQ(ws.restrictions.epsilon, 10);
  EXPECT_EQ(ws.status(4), QStringLiteral("Restrict: 3"));
  // Out of range: 40 is clamped to 16 and -2 to 0.
  acceptRestrictions(ws, 40, -2);
  EXPECT_EQ(ws.restrictions.index, 16);
  EXPECT_EQ(ws.restrictions.epsilon, 0);
  EXPECT_EQ(ws.status(4), QStringLiteral("Restrict: 16"));

  ws.restrictions.low.setRgb(1, 2, 3);
  // Reset changes the fields only; the status panel keeps the last accepted text.
  resetRestrictions(ws);
  EXPECT_EQ(ws.restrictions.index, 0);
  EXPECT_EQ(ws.restrictions.low.value, ColorRecord::colorRef(0, 0, 0));
  EXPECT_EQ(ws.restrictions.high.value, ColorRecord::colorRef(255, 255, 255));
  // Only OK writes the panel.
  EXPECT_EQ(ws.status(4), QStringLiteral("Restrict: 16"));
}

TEST_F(SettingsDialogsTest, ChannelAndShadowValuesStayInRange) {
  ChannelSettings c;
  c.transparency = 150;
  c.pixelVary = -1;
  c.mutation = 40;
  c.green = false;
  // Clamps on store: transparency 150 becomes 100, pixelVary -1 becomes 0, and in-range mutation
  // 40 is kept.
  storeChannels(ws, c);
  EXPECT_EQ(ws.channels.transparency, 100);
  EXPECT_EQ(ws.channels.pixelVary, 0);
  EXPECT_EQ(ws.channels.mutation, 40);
  EXPECT_FALSE(ws.channels.green);
  ws.channelColors[1].setRgb(9, 9, 9);
  resetChannels(ws);
  EXPECT_TRUE(ws.channels.green);
  EXPECT_EQ(ws.channels.mutation, 0);
  EXPECT_EQ(ws.channelColors[1].value, ColorRecord::colorRef(0, 0, 0));

  ShadowSettings s;
  s.type = 2;
  s.xOffset = -120;
  s.yOffset = 100;
  s.kernel = 11;
  s.capacity = 55;
  s.color.setRgb(10, 20, 30);
  // xOffset -120 is clamped to -100 and kernel 11 is stored as 9; the other values are in range
  // and kept.
  acceptShadow(ws, s);
  EXPECT_EQ(ws.shadow.type, 2);
  EXPECT_EQ(ws.shadow.xOffset, -100);
  EXPECT_EQ(ws.shadow.yOffset, 100);
  EXPECT_EQ(ws.shadow.kernel, 9);
  EXPECT_EQ(ws.shadow.capacity, 55);
  // The shadow colour's pixel bytes, blue first.
  EXPECT_EQ(ws.shadow.color.pixel[0], 30);
  EXPECT_EQ(ws.shadow.color.pixel[2], 10);
  resetShadow(ws);
  EXPECT_EQ(ws.shadow.type, 0);
  EXPECT_EQ(ws.shadow.xOffset, 4);
}

TEST_F(SettingsDialogsTest, EffectsControlsStoreThroughTheirDialogs) {
  // Controls are looked up by name. Setting "Rest" updates the status panel just as
  // acceptRestrictions does.
  findEffectsControl("Rest")->set(ws, 7);
  EXPECT_EQ(ws.status(4), QStringLiteral("Restrict: 7"));
  findEffectsControl("TrackEpsi")->set(ws, 12);
  EXPECT_EQ(ws.restrictions.epsilon, 12);
  // Setting epsilon through its own control leaves the index set just before unchanged.
  EXPECT_EQ(ws.restrictions.index, 7);
  findEffectsControl("CBlue")->set(ws, 0);
  EXPECT_FALSE(ws.channels.blue);
  findEffectsControl("Y_track")->set(ws, -30);
  EXPECT_EQ(ws.shadow.yOffset, -30);
  // Each control's min and max must survive set followed by get, so its range agrees with the
  // clamp of the dialog it stores through.
  for (const EffectsControl& c : effectsControls()) {
    c.set(ws, c.max);
    EXPECT_EQ(c.get(ws), c.max) << c.name;
    c.set(ws, c.min);
    EXPECT_EQ(c.get(ws), c.min) << c.name;
  }
  std::vector<ColorRecord*> fields;
  for (const EffectsColor& c : effectsColors()) fields.push_back(&c.field(ws));
  std::sort(fields.begin(), fields.end());
  // After sorting, no two adjacent addresses are equal, so every effects colour points to a
  // distinct ColorRecord in the workspace.
  EXPECT_EQ(std::adjacent_find(fields.begin(), fields.end()), fields.end());
}

}  // namespace
}  // namespace q24
