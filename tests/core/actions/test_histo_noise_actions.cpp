// The histogram and noise actions in the workspace: the whole-image
// routines against the brush, ".LUT" files, the LUT editor's rules, and the
// noise kinds with their seeds.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "actions/histogram.h"
#include "actions/noise.h"
#include "action_workspace_fixture.h"
#include "app/fake_port.h"
#include "app/workspace.h"
#include "base/fixed.h"
#include "files/settings_store.h"

namespace q24 {
namespace {


// The rows passed to selectAction to pick the histogram action and the noise action.
enum Row { HistoRow = 11, NoiseRow = 12 };

class HistoNoiseTest : public testing::ActionWorkspaceTest {
 protected:
  void SetUp() override {
    ActionWorkspaceTest::SetUp();
    // The save dialog uses this description, and the user-table test reads it back from the saved
    // file.
    saveDescription = QStringLiteral("my table");
  }
  // Copies only the 3 × width bytes of each row, so any row padding in the plane stays out of the
  // comparisons.
  std::vector<uint8_t> pixels(int slot) {
    const Plane24& p = doc(slot).ImageBitmap;
    std::vector<uint8_t> v;
    for (int r = 0; r < p.height(); ++r) v.insert(v.end(), p.row(r), p.row(r) + 3 * p.width());
    return v;
  }
  // The pixels the brush covered fully equal those of the whole-image pass;
  // how many there were.
  int compareCovered(int brushed, int whole, int tag) {
    int covered = 0;
    for (int y = 0; y < doc(brushed).Height; ++y)
      for (int x = 0; x < doc(brushed).Width; ++x) {
        if (doc(brushed).WorkMaskBitmap.pictureRow(y)[x] != 255) continue;
        ++covered;
        for (int k = 0; k < 3; ++k)
          if (doc(brushed).ImageBitmap.pictureRow(y)[3 * x + k] != doc(whole).ImageBitmap.pictureRow(y)[3 * x + k]) {
            ADD_FAILURE() << tag << " at " << x << "," << y;
            return covered;
          }
      }
    return covered;
  }
  // Dereferences the action found in the workspace, so the histogram action has to be there.
  HistogramAction& histo() { return *ws.findAction<HistogramAction>(); }
};

// --- histogram ----------------------------------------------------------------------------

TEST_F(HistoNoiseTest, HistogramBrushAtFullCoverageEqualsTheWholeImagePass) {
  // "Eq. channels", "Eq. average", "Logarithm", "Group colors" by 7.
  for (const int row : {1, 2, 5, 10}) {
    ws.selectAction(HistoRow);
    // Resetting the module before each row keeps earlier settings from leaking into the next case.
    ws.currentModule()->reset();
    set("histoPredefinedIndex", row);
    set("histoGroupingInterval", 7);
    const int whole = newPicture();
    // The counts are taken again for each new picture, so the equalising rows work from that
    // picture's own histogram.
    histo().refreshHistogram();
    ws.SettingsClick(15);
    const int brushed = newPicture();
    histo().refreshHistogram();
    const std::vector<uint8_t> original = pixels(brushed);
    paintAll(brushed);
    EXPECT_GT(compareCovered(brushed, whole, row), 500) << row;
    // Requires the whole-image pass to change the picture. Otherwise the covered-pixel comparison
    // could pass with both pictures simply unchanged.
    EXPECT_NE(pixels(whole), original) << row;
    ws.CloseDocument(whole, true);
    ws.CloseDocument(brushed, true);
  }
}

TEST_F(HistoNoiseTest, HistogramTablesMapEveryChannelAndTheResultIsCommitted) {
  ws.selectAction(HistoRow);
  struct Case {
    int row, interval;
  };
  // Row 10 is tried with intervals 1, 128 and 0, so the identity cases and the two-level case are
  // all covered.
  for (const Case c : {Case{3, 2}, Case{9, 2}, Case{10, 1}, Case{10, 128}, Case{10, 0}}) {
    set("histoPredefinedIndex", c.row);
    set("histoGroupingInterval", c.interval);
    const int slot = newPicture();
    const std::vector<uint8_t> before = pixels(slot);
    const int undo = ws.undoRing(slot).count();
    ws.SettingsClick(15);
    const LutTable t = predefinedLut(c.row, c.interval);
    const std::vector<uint8_t> after = pixels(slot);
    // Every byte, whatever its channel, must go through the same table entry.
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i], t[before[i]]) << c.row << " " << c.interval;
    if (c.row == 10 && c.interval == 128) {
      for (uint8_t v : after) ASSERT_TRUE(v == 0 || v == 128);
    }
    if (c.row == 10 && c.interval <= 1) {
      EXPECT_EQ(after, before);
    }
    // Each application adds exactly one undo step, and afterwards the image equals its backup, so
    // the result is committed rather than left as a preview.
    EXPECT_EQ(ws.undoRing(slot).count(), undo + 1);
    const Plane24& d = doc(slot).ImageBitmap;
    EXPECT_TRUE(std::equal(d.bits(), d.bits() + d.byteSize(), doc(slot).BackupBitmap.bits()));
    ws.CloseDocument(slot, true);
  }
}

TEST_F(HistoNoiseTest, EqualisingByLuminanceUsesTheLastCountNotALookUpTable) {
  ws.selectAction(HistoRow);
  const int slot = newPicture();
  // A table prepared last must not be taken for the luminance curve.
  set("histoPredefinedIndex", 3);
  // Prepares the table for operation 3, then switches the list back to index 0. The equalisation
  // below must not use that prepared table.
  histo().selectLutOperation(3);
  set("histoPredefinedIndex", 0);
  const std::vector<uint8_t> before = pixels(slot);
  const HistogramCounts counts = countHistogram(doc(slot).BackupBitmap);
  ws.SettingsClick(15);
  // Input v maps to round(255 * (curve up to v) / (whole curve)).
  int64_t total = 0;
  // The expected value rounds half up. With total = 100 and below = 50, (25500 + 100) / 200 = 128,
  // the rounding of 127.5.
  for (int v : counts.luminance) total += v;
  const std::vector<uint8_t> after = pixels(slot);
  for (size_t i = 0; i < before.size(); i += 97) {
    int64_t below = 0;
    for (int v = 0; v <= before[i]; ++v) below += counts.luminance[v];
    // Only every 97th byte is checked, to keep the loop short on a full picture.
    EXPECT_EQ(after[i], (2 * 255 * below + total) / (2 * total)) << i;
  }
}

TEST_F(HistoNoiseTest, UserTablesAreSavedReadBackAndAShortFileReadsAsFarAsItGoes) {
  ws.selectAction(HistoRow);
  HistogramAction& h = histo();
  // User mode without any file keeps the operation prepared last.
  set("histoPredefinedIndex", 3);
  set("histoUserMode", 1);
  // Choosing user mode with no file on disk keeps the operation prepared last, operation 3. The
  // test expects the picture to follow predefinedLut(3, 2).
  EXPECT_EQ(h.settings.userMode, 1);
  int slot = newPicture();
  std::vector<uint8_t> before = pixels(slot);
  h.selectLutOperation(3);
  ws.SettingsClick(15);
  const LutTable low = predefinedLut(3, 2);
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(pixels(slot)[i], low[before[i]]);

  // A drawn table, inverted, saved from the editor.
  LutEditor editor(h);
  editor.press(LutEditor::Invert);
  editor.takePoints();
  // Saves the inverted table as the first and only user file.
  ws.openUserSave(LutUserFileKind);
  ASSERT_EQ(h.userFiles().size(), 1);
  EXPECT_EQ(ws.ReadUserFile(h.userFiles()[0], false).trimmed(), QStringLiteral("my table"));
  // A 256-entry table takes 1024 bytes at four bytes each; the remaining 30 bytes come before the
  // table, as the 70-byte cut below relies on.
  EXPECT_EQ(QFileInfo(h.userFiles()[0]).size(), 1054);

  // userLut is set to the identity first, so an inverted result can only come from reading the
  // file.
  for (int i = 0; i < 256; ++i) h.userLut[i] = i;
  set("histoUserIndex", 0);
  slot = newPicture();
  before = pixels(slot);
  ws.SettingsClick(15);
  EXPECT_EQ(h.operation(), HistoUserOperation);
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(pixels(slot)[i], 255 - before[i]);

  // Cut to 30 + 40 bytes: ten entries are read, the rest stays.
  QFile f(h.userFiles()[0]);
  // 70 bytes leave the 30 bytes before the table plus 40 bytes of table, which is ten entries. The
  // fill with 7 marks every entry the short read leaves alone.
  ASSERT_TRUE(f.resize(70));
  h.userLut.fill(7);
  ws.ReadUserFile(h.userFiles()[0], true);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(h.userLut[i], i < 10 ? 255 - i : 7) << i;

  // The editor opens on the identity and loads the chosen file.
  LutEditor again(h);
  EXPECT_EQ(again.points[200], 200);
  EXPECT_EQ(again.chooseFile(0).trimmed(), QStringLiteral("my table"));
  // Entry 3 of the inverted table is 255 - 3 = 252, and it lies within the ten entries that
  // survived the cut.
  EXPECT_EQ(again.points[3], 252);
  // Index 5 has no file, so the test expects an empty description.
  EXPECT_EQ(again.chooseFile(5), QString());
}

TEST_F(HistoNoiseTest, ListsSwitchTheModeAndTheRadioSwitchesWithoutAListClick) {
  ws.selectAction(HistoRow);
  HistogramAction& h = histo();
  set("histoUserIndex", 0);
  // Picking from the user list switches to user mode, and picking from the predefined list
  // switches back.
  EXPECT_EQ(h.settings.userMode, 1);
  set("histoPredefinedIndex", 4);
  EXPECT_EQ(h.settings.userMode, 0);
  set("histoUserMode", 1);
  // Switching only the radio button keeps the predefined index. In user mode the test expects the
  // predefined list hidden and the user list shown.
  EXPECT_EQ(h.settings.predefinedIndex, 4);
  const ParamBlock b = h.parameters();
  EXPECT_FALSE(h.controlShown(*b.find("Histo_LB1")));
  EXPECT_TRUE(h.controlShown(*b.find("Histo_LB2")));
}

TEST_F(HistoNoiseTest, EditorDrawingFollowsTheMouseRules) {
  ws.selectAction(HistoRow);
  HistogramAction& h = histo();
  LutEditor e(h);
  // One screen pixel per value: column c is x = c - 10, row r is y = 265 - r.
  e.axes = {.left = 10, .top = 10, .width = 256, .height = 256};
  // Clears all points, draws one line and returns a copy of the points, so each call starts from
  // zeros.
  auto drawn = [&](int sx, int sy, int ex, int ey) {
    e.press(LutEditor::ClearAll);
    e.drawLine(sx, sy, ex, ey);
    return e.points;
  };
  // A rising line from x 0 to 100 at y 50 to 150; entry 0 stays.
  const std::array<double, 256> forward = drawn(10, 215, 110, 115);
  EXPECT_EQ(forward[0], 0);
  EXPECT_EQ(forward[1], 51);  // row floor(1 * -1) + 215
  EXPECT_EQ(forward[100], 150);
  EXPECT_EQ(forward[101], 0);
  // The reversed drag fills the same points.
  EXPECT_EQ(drawn(110, 115, 10, 215), forward);
  // A vertical drag changes nothing.
  e.press(LutEditor::Default);
  // Screen x 50 is column 40 for the whole drag, so the drag has no width in x and no entry is
  // set.
  e.drawLine(50, 20, 50, 200);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(e.points[i], i);
  // Values are clamped to 0..255, columns beyond 255 are left.
  e.drawLine(200, -100, 400, -100);
  EXPECT_EQ(e.points[189], 189);
  EXPECT_EQ(e.points[190], 255);
  EXPECT_EQ(e.points[255], 255);
  // The buttons, "Invert" included, change entry 0.
  e.press(LutEditor::Invert);
  EXPECT_EQ(e.points[0], 255);
  // ClearLeft zeroes entries up to 127 and ClearRight zeroes from 128 on; 128 keeps its inverted
  // 255 - 128 until ClearRight.
  e.press(LutEditor::ClearLeft);
  EXPECT_EQ(e.points[127], 0);
  EXPECT_EQ(e.points[128], 255 - 128);
  e.press(LutEditor::ClearRight);
  EXPECT_EQ(e.points[128], 0);
  // takePoints truncates toward zero, so 12.75 becomes 12.
  e.points[9] = 12.75;
  e.takePoints();
  EXPECT_EQ(h.userLut[9], 12);
}

// --- noise --------------------------------------------------------------------------------

TEST_F(HistoNoiseTest, LibraryNoiseWithItsFixedSeedAndZeroBounds) {
  ws.selectAction(NoiseRow);
  for (const int kind : {NoiseUniform, NoiseGaussian}) {
    set("noiseType", kind);
    // The noise is applied first to b, the picture opened last, then to a after selecting it.
    // Equal results show the same seed is used for every application.
    const int a = newPicture(), b = newPicture();
    const std::vector<uint8_t> before = pixels(a);
    ws.SettingsClick(15);
    ws.pageSelected(a);
    ws.SettingsClick(15);
    EXPECT_EQ(pixels(a), pixels(b)) << kind;
    EXPECT_NE(pixels(a), before) << kind;
    ws.CloseDocument(a, true);
    ws.CloseDocument(b, true);
  }
  // Low = High = 0 and a Gaussian of mean 0 and deviation 0 add nothing.
  set("noiseType", NoiseUniform);
  set("noiseLow", 0);
  set("noiseHigh", 0);
  // With low = high = 0, uniform noise adds nothing; the Gaussian run then uses deviation 0 with
  // its mean left at 0, per the comment above.
  int slot = newPicture();
  std::vector<uint8_t> before = pixels(slot);
  ws.SettingsClick(15);
  EXPECT_EQ(pixels(slot), before);
  set("noiseType", NoiseGaussian);
  set("noiseStdDev", 0);
  ws.SettingsClick(15);
  EXPECT_EQ(pixels(slot), before);
}

TEST_F(HistoNoiseTest, NoiseBrushAtFullCoverageEqualsTheWholeImagePass) {
  struct Case {
    int kind, scheme, octaves, scale;
  };
  const Case cases[] = {{NoiseLinear2D, NoiseMixed, 1, 3},      {NoiseTurbulence, NoiseIntensity, 4, 2},
                        {NoiseMarble, NoisePalette, 2, 5},      {NoiseSkin, NoiseIntensity, 3, 1},
                        {NoiseWoodrings, NoiseMixed, 2, 4},     {NoiseUniform, 0, 1, 1}};
  for (const Case& c : cases) {
    // Selecting and resetting for each case keeps one kind's settings from carrying into the next.
    ws.selectAction(NoiseRow);
    ws.currentModule()->reset();
    set("noiseType", c.kind);
    set("noiseColorScheme", c.scheme);
    set("noiseOctaves", c.octaves);
    set("noiseScale", c.scale);
    const int whole = newPicture();
    ws.SettingsClick(15);
    const int brushed = newPicture();
    const std::vector<uint8_t> original = pixels(brushed);
    paintAll(brushed);
    EXPECT_NE(pixels(whole), original) << c.kind;
    // Uniform noise is drawn per dab rectangle, so covered pixels are not compared with the
    // whole-image pass. The test only requires the brush to change something.
    if (c.kind == NoiseUniform) {
      // The brush draws the noise over each dab's rectangle: not the same
      // sequence as the whole picture, but as much of it.
      EXPECT_NE(pixels(brushed), original);
    } else {
      EXPECT_GT(compareCovered(brushed, whole, c.kind), 500) << c.kind;
    }
    ws.CloseDocument(whole, true);
    ws.CloseDocument(brushed, true);
  }
}

TEST_F(HistoNoiseTest, TurbulenceSplitOverTheCoresEqualsOneThread) {
  ws.selectAction(NoiseRow);
  auto& noise = *ws.findAction<NoiseAction>();
  set("noiseType", NoiseTurbulence);
  set("noiseOctaves", 4);
  set("noiseScale", 7);
  set("noiseColorScheme", NoiseMixed);
  // Large enough for several bands of rows.
  const int split = newPicture(1500, 1400);
  ws.SettingsClick(15);
  // Turning splitting off only for the second picture gives a single-thread reference for the
  // first.
  noise.splitTextureRows = false;
  const int single = newPicture(1500, 1400);
  ws.SettingsClick(15);
  EXPECT_EQ(pixels(split), pixels(single));
}

TEST_F(HistoNoiseTest, SeedDecidesTheLatticeAndTheWalks) {
  ws.selectAction(NoiseRow);
  auto run = [&](int kind, uint64_t seed) {
    ws.currentModule()->reset();
    set("noiseType", kind);
    set("noiseRange", 3);
    // The workspace generator is seeded before the picture is made, so everything after depends
    // only on the seed.
    ws.random.seed(seed);
    const int slot = newPicture();
    ws.SettingsClick(15);
    std::vector<uint8_t> result = pixels(slot);
    ws.CloseDocument(slot, true);
    return result;
  };
  for (const int kind : {NoisePixels, NoiseLines, NoiseCrossing, NoiseMarble}) {
    EXPECT_EQ(run(kind, 31), run(kind, 31)) << kind;
    EXPECT_NE(run(kind, 31), run(kind, 32)) << kind;
  }
  // A new kernel size draws a new lattice, from the generator as it is then.
  auto& noise = *ws.findAction<NoiseAction>();
  const std::vector<float> first = noise.lattice().cells;
  ws.random.seed(77);
  // The copy holds the generator's state before the kernel size changes, so buildNoiseLattice can
  // replay the same draws. The lattice expected for width 40 is also 40 high.
  Random copy = ws.random;
  set("noiseKernelWidth", 40);
  EXPECT_EQ(noise.lattice().cells, buildNoiseLattice(40, 40, copy).cells);
  EXPECT_NE(noise.lattice().cells, first);
  set("noiseKernelWidth", 3);
  EXPECT_EQ(noise.lattice().width, 3);
}

TEST_F(HistoNoiseTest, SaveAsMaskPutsTheTextureIntoTheMask) {
  ws.selectAction(NoiseRow);
  set("noiseType", NoiseLinear2D);
  set("noiseColorScheme", NoiseSaveAsMask);
  const int slot = newPicture();
  const std::vector<uint8_t> before = pixels(slot);
  // Saving as mask must leave the colour pixels untouched.
  ws.SettingsClick(15);
  EXPECT_EQ(pixels(slot), before);
  const auto& noise = *ws.findAction<NoiseAction>();
  const NoiseLattice& l = const_cast<NoiseAction&>(noise).lattice();
  const ImageDocument& d = doc(slot);
  int nonZero = 0;
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 30; ++c) {
      // The last lattice column and row repeat the first, so the texture repeats every width - 1
      // columns and height - 1 rows. Each mask byte is the cell value times 255, rounded.
      const int expected = static_cast<int>(std::nearbyint(l.cell(c % (l.width - 1), r % (l.height - 1)) * 255));
      ASSERT_EQ(d.MaskBitmap.row(r)[c], expected) << c << "," << r;
      nonZero += expected != 0;
    }
  // At least 100 of the 600 checked bytes must be nonzero, so an all-zero mask cannot pass.
  EXPECT_GT(nonZero, 100);
  // Inverted: 255 - v * 255 within rounding.
  set("noiseInvert", 1);
  ws.SettingsClick(15);
  // Inverting the mask must give 255 minus the same value, allowing one step for rounding.
  EXPECT_NEAR(d.MaskBitmap.row(3)[4], 255 - std::nearbyint(l.cell(4, 3) * 255), 1);
}

TEST_F(HistoNoiseTest, NoiseShowsThePageOfItsKind) {
  ws.selectAction(NoiseRow);
  ActionModule& m = *ws.currentModule();
  // The parameters are fetched once before the loop. Switching the kind changes only which
  // controls are shown, not the declarations found in the block.
  const ParamBlock b = m.parameters();
  struct Case {
    int kind;
    const char* shown;
    const char* hidden;
  };
  const Case cases[] = {{NoiseLines, "Noise_SERange", "Noise_SELow"},   {NoiseUniform, "Noise_SELow", "Noise_SEMean"},
                        {NoiseGaussian, "Noise_SEStdDev", "Noise_SEHigh"}, {NoiseSkin, "Noise_CB1", "Noise_RG1"},
                        {NoiseSkin, "Noise_SEOct", "Noise_SEIter"}};
  for (const Case& c : cases) {
    set("noiseType", c.kind);
    const ParamDecl* shown = b.find(c.shown);
    ASSERT_NE(shown, nullptr) << c.shown;
    EXPECT_TRUE(m.controlShown(*shown)) << c.shown;
    const ParamDecl* hidden = b.find(c.hidden);
    ASSERT_NE(hidden, nullptr) << c.hidden;
    EXPECT_FALSE(m.controlShown(*hidden)) << c.hidden;
  }
}

}  // namespace
}  // namespace q24
