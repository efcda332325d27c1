// The brush, restriction, channel and shadow dialogs from a script: `set`
// changes one control and stores as the dialog would, `command` confirms a
// dialog with the values it shows.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <sstream>

#include "app/workspace.h"
#include "base/fixed.h"
#include "headless.h"
#include "headless_fixture.h"

namespace q24::cli {
namespace {

using HeadlessDialogsTest = HeadlessFixture;

// Each case runs in a new HeadlessDriver, so no setting carries over from an earlier case; the
// predicate reads that driver's Workspace after the script. In the median case the default size of
// 10 gives ROItol 7 + 10 / 4 = 9 by integer division.
TEST_F(HeadlessDialogsTest, SetBrushControlsAppliesTheDialog) {
  struct Case {
    const char* script;
    std::function<bool(const Workspace&)> holds;
  };
  const Case cases[] = {
      {"set Size 30", [](const Workspace& w) { return w.brush.Size == 30; }},
      // Every control change is applied as "OK": the style 1 falloff too.
      {"set Size 30",
       [](const Workspace& w) { return w.brush.FallFact == 100 && w.brush.FallFactor == 1.0; }},
      {"set Capacity 13", [](const Workspace& w) { return w.brush.Capacity == 545260; }},
      {"set Style 3",
       [](const Workspace& w) {
         return w.brush.Style == 3 && w.brush.PointNumber == 5 && w.brush.DensityStep == 2;
       }},
      {"set Style 2\nset Median 1\nset Mkernel 7",
       [](const Workspace& w) {
         return w.brush.FilterOn == 1 && w.brush.ROItol == 7 + 10 / 4 && w.brush.Solid == 1;
       }},
      {"set Style 2\nset Blur 1", [](const Workspace& w) { return w.brush.Solid == 0; }},
      {"set LoopEdit 15", [](const Workspace& w) { return w.brush.Loop == 11; }},
      {"set JitterEdit 60", [](const Workspace& w) { return w.brush.Jitter == 20; }},
      {"set Random 2", [](const Workspace& w) { return w.brush.Random == 2; }},
      {"set Sizevary 25", [](const Workspace& w) { return w.brush.Sizevary == 0.25f; }},
      {"set Scale 1.25", [](const Workspace& w) { return w.bump.Scale == 1.25f; }},
      {"set X_offset -300", [](const Workspace& w) { return w.bump.X_offset == -300; }},
      {"set Size 40\nset Br3_AutoPoints 0\nset Br3_PointNumber 33",
       [](const Workspace& w) { return w.brushTypes.Br3_PointNumber == 33; }},
      {"set Style 6\nset Br6_VaryType 2\nset Br6_FallFact 45",
       [](const Workspace& w) { return w.brush.FallFact == 45 && w.brushTypes.Br6_FallFact == 45; }},
      // A smaller size moves the tracks it limits down.
      {"set Size 50\nset SFade 40\nset Size 20", [](const Workspace& w) { return w.brush.SFade == 20; }},
  };
  for (const Case& c : cases) {
    std::ostringstream o, e;
    HeadlessDriver d(o, e);
    std::istringstream in(c.script);
    ASSERT_EQ(d.run(in), ExitOk) << c.script << e.str();
    EXPECT_TRUE(c.holds(d.workspace())) << c.script;
  }
}

TEST_F(HeadlessDialogsTest, SetRefusesWhatTheControlsRefuse) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"set Size 0", "line 1: Size: 0 is not in 1..100\n"},
      {"set SFade 11", "line 1: SFade: 11 is not in 1..10\n"},
      {"set Size 3\nset Br3_Thickness 2", "line 2: Br3_Thickness: its control is disabled at Size 3\n"},
      {"set Br4_PointNumber 6", "line 1: Br4_PointNumber: its control is disabled at Size 10\n"},
      {"set Capacity 0\nset CFade 2", "line 2: CFade: 2 is not in 0..1\n"},
      {"set Random 1", "line 1: Random: 1 is not 0 or 2\n"},
      {"set Blur 2", "line 1: Blur: 2 is not 0 or 1\n"},
      {"set Scale 1.3", "line 1: Scale: \"1.3\" is not in 0..8 in steps of 0.25\n"},
      {"set Style x", "line 1: Style: \"x\" is not a whole number\n"},
      {"set Size 1 2", "line 1: Size takes one value\n"},
      {"set FallFact 20", "line 1: set: unknown parameter \"FallFact\" (params lists them)\n"},
      {"set Rest 17", "line 1: Rest: 17 is not in 0..16\n"},
      {"set CRed 2", "line 1: CRed: 2 is not in 0|1\n"},
      {"set X_track -101", "line 1: X_track: -101 is not in -100..100\n"},
      {"set Shape3 1 2", "line 1: Shape3 takes three values: R G B\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream o, e;
    HeadlessDriver d(o, e);
    std::istringstream in(c.script);
    EXPECT_EQ(d.run(in), ExitFailedLine) << c.script;
    EXPECT_EQ(e.str(), c.error) << c.script;
  }
}

// A name matches as a prefix: "Br3_" lists every Br3_ control, and "Rest" also lists RestColorLow
// and RestColorHigh. A disabled control still shows its value and range. The last script line has
// no newline and still runs.
TEST_F(HeadlessDialogsTest, ParamsShowTheControlsAsTheyShowNow) {
  ASSERT_EQ(run("set Capacity 13\nset Size 3\nparams Capacity\nparams Br3_\nparams Scale\n"
                "params Random\nparams X_offset\nparams Rest\nparams Shape3"),
            ExitOk);
  EXPECT_EQ(output(),
            "Capacity 13 (0..100)\n"
            "Br3_Thickness 1 (1..2, disabled)\n"
            "Br3_PointNumber 1 (1..3, disabled)\n"
            "Br3_VaryIntensity 0 (0..255)\n"
            "Br3_AutoPoints 1 (0|1)\n"
            "Br3_Density 80 (0..100)\n"
            "Scale 1 (0..8 in steps of 0.25)\n"
            "Random 0 (0|2)\n"
            "X_offset 1 (integer)\n"
            "Rest 0 (0..16)\n"
            "RestColorLow 0 0 0 (0..255 each)\n"
            "RestColorHigh 255 255 255 (0..255 each)\n"
            "Shape3 0 0 0 (0..255 each)\n");
}

// A cancelled command 21 keeps the start-up values. Confirming it applies the values the dialog
// shows, including the falloff and the Br3 point number. Capacity is stored again from its shown
// percentage: the value written directly is shown as 51, and percentToFixed(51) is what remains.
TEST_F(HeadlessDialogsTest, BrushCommandConfirmsTheShownValues) {
  ASSERT_EQ(run("answer cancel\ncommand 21"), ExitOk);
  EXPECT_EQ(ws().brush.FallFact, 0);  // the start-up default, not applied
  EXPECT_EQ(ws().brush.Solid, 0);
  ASSERT_EQ(run("command 21"), ExitOk);
  EXPECT_EQ(ws().brush.FallFact, 100);
  EXPECT_EQ(ws().brush.FallFactor, 1.0);
  EXPECT_EQ(ws().brushTypes.Br3_PointNumber, 5);
  ws().brush.Capacity = FixedOne / 2 + 1000;  // shown as 51 %
  ASSERT_EQ(run("command 21"), ExitOk);
  EXPECT_EQ(ws().brush.Capacity, percentToFixed(51));
}

// The Load && Save page and "Default" from a script: a file saved, the
// settings changed, the file loaded back.
TEST_F(HeadlessDialogsTest, BrushFilesSaveLoadAndDefault) {
  QTemporaryDir folder;
  ws().directories.ImageUser = folder.path();
  ws().RebuildUserFileLists();
  ASSERT_EQ(run("brush files"), ExitOk);
  EXPECT_EQ(output(), "");
  ASSERT_EQ(run("set Style 5\nset Size 24\nset Br5_AutoPoints 0\nset Br5_PointNumber 17\n"
                "set Capacity 40\nbrush save \"  dots \" \"Five, 24\"\nbrush files"),
            ExitOk);
  EXPECT_EQ(output(), "0: Five, 24                      \n");
  EXPECT_TRUE(QFile::exists(QDir(folder.path()).absoluteFilePath(QStringLiteral("dots.QBR"))));
  const BrushSettings saved = ws().brush;
  const BrushTypeSettings savedTypes = ws().brushTypes;
  EXPECT_EQ(saved.PointNumber, 17);

  ASSERT_EQ(run("brush default"), ExitOk);
  EXPECT_EQ(ws().brush.Style, 1);
  EXPECT_EQ(ws().brush.Size, 10);
  EXPECT_EQ(ws().brushTypes.Br5_AutoPoints, 1);
  ASSERT_EQ(run("brush load 0"), ExitOk);
  EXPECT_EQ(std::memcmp(&ws().brush, &saved, sizeof saved), 0);
  EXPECT_EQ(std::memcmp(&ws().brushTypes, &savedTypes, sizeof savedTypes), 0);
  ASSERT_EQ(run("params Br5_PointNumber"), ExitOk);
  EXPECT_EQ(output(), "Br5_PointNumber 17 (1..24)\n");

  // A name with a path part is refused before anything is written, and the reason names the path
  // it would have had.
  struct Case {
    const char* script;
    std::string error;
  };
  const Case cases[] = {
      {"brush load 1", "line 1: brush load: index 1 is not in 0..0\n"},
      {"brush load x", "line 1: brush load: index \"x\" is not a whole number\n"},
      {"brush load", "line 1: brush load takes 1 value\n"},
      {"brush save a", "line 1: brush save takes 2 values\n"},
      {"brush save \"../up\" d", "line 1: brush save: Save error: " + folder.path().toStdString() +
                                     "/../up.QBR could not be written: not a plain file name\n"},
      {"brush files 2", "line 1: brush files takes 0 values\n"},
      {"brush open", "line 1: brush: \"open\" is not files, load, save or default\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.script), ExitFailedLine) << c.script;
    EXPECT_EQ(error(), c.error) << c.script;
  }
  // A file shorter than its blocks is listed as "0" and gives nothing.
  {
    QFile shortFile(QDir(folder.path()).absoluteFilePath(QStringLiteral("short.QBR")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(600, ' '));
  }
  ws().RebuildUserFileLists();
  ASSERT_EQ(run("brush files"), ExitOk);
  std::istringstream listed(output());
  std::string line, index;
  int lines = 0;
  for (; std::getline(listed, line); ++lines)
    if (line.ends_with(": 0")) index = line.substr(0, line.find(':'));
  EXPECT_EQ(lines, 2);
  ASSERT_FALSE(index.empty());
  EXPECT_EQ(run("brush load " + index), ExitFailedLine);
  EXPECT_EQ(error(), "line 1: brush load: file " + index + " gave no settings\n");
  EXPECT_EQ(std::memcmp(&ws().brush, &saved, sizeof saved), 0);

  // With a folder that holds no brush files, even index 0 is refused with its own reason.
  QTemporaryDir empty;
  ws().directories.ImageUser = empty.path();
  ws().RebuildUserFileLists();
  EXPECT_EQ(run("brush load 0"), ExitFailedLine);
  EXPECT_EQ(error(), "line 1: brush load: there are no brush files\n");
}

// `set Rest` writes the panel at once, but assigning restrictions.index directly does not. A
// cancelled command 22 leaves the panel at 3; a confirmed one takes the 5 the dialog shows.
TEST_F(HeadlessDialogsTest, RestrictionsOkWritesThePanel) {
  ASSERT_EQ(run("set Rest 3\nstatus"), ExitOk);
  EXPECT_NE(output().find("panel 4: Restrict: 3\n"), std::string::npos);
  ws().restrictions.index = 5;
  ASSERT_EQ(run("answer cancel\ncommand 22\nstatus"), ExitOk);
  EXPECT_NE(output().find("panel 4: Restrict: 3\n"), std::string::npos);
  ASSERT_EQ(run("command 22\nstatus"), ExitOk);
  EXPECT_NE(output().find("panel 4: Restrict: 5\n"), std::string::npos);
  ASSERT_EQ(run("set TrackEpsi 10\nset RestColorLow 1 2 3"), ExitOk);
  EXPECT_EQ(ws().restrictions.epsilon, 10);
  EXPECT_EQ(ws().restrictions.low.value, ColorRecord::colorRef(1, 2, 3));
}

// Both dialogs are confirmed after all the sets. CGreen 0 clears green only, with red kept.
// ColorDiv, ColorLow and ColorHigh fill channelColors 0, 1 and 2 in that order.
TEST_F(HeadlessDialogsTest, ChannelAndShadowValues) {
  ASSERT_EQ(run("set TrackTrans 40\nset TrackPixelVary 7\nset TrackMutate 100\nset CGreen 0\n"
                "set ColorDiv 10 20 30\nset ColorLow 1 1 1\nset ColorHigh 200 200 200\n"
                "set ShadowType 1\nset X_track -100\nset Y_track 100\nset BlurChk 1\n"
                "set Blur_track 5\nset Qpct_track 60\nset Shape3 9 8 7\ncommand 23\ncommand 26"),
            ExitOk);
  const Workspace& w = ws();
  EXPECT_EQ(w.channels.transparency, 40);
  EXPECT_EQ(w.channels.pixelVary, 7);
  EXPECT_EQ(w.channels.mutation, 100);
  EXPECT_FALSE(w.channels.green);
  EXPECT_TRUE(w.channels.red);
  EXPECT_EQ(w.channelColors[0].value, ColorRecord::colorRef(10, 20, 30));
  EXPECT_EQ(w.channelColors[1].value, ColorRecord::colorRef(1, 1, 1));
  EXPECT_EQ(w.channelColors[2].value, ColorRecord::colorRef(200, 200, 200));
  EXPECT_EQ(w.shadow.type, 1);
  EXPECT_EQ(w.shadow.xOffset, -100);
  EXPECT_EQ(w.shadow.yOffset, 100);
  EXPECT_TRUE(w.shadow.blur);
  EXPECT_EQ(w.shadow.kernel, 5);
  EXPECT_EQ(w.shadow.capacity, 60);
  EXPECT_EQ(w.shadow.color.value, ColorRecord::colorRef(9, 8, 7));
}

}  // namespace
}  // namespace q24::cli
