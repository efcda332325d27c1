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

enum Row { HistoRow = 11, NoiseRow = 12 };

class HistoNoiseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(SettingsStore::filePath());
    ws.firstShow();
    ws.random.seed(5);
    ws.directories.ImageUser = user.path();
    ws.RebuildUserFileLists();
    port.onDialog = [&](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(width, height, 0);
      if (d == Dialog::UserSave) ws.SaveUserFile(saveName, QStringLiteral("my table"));
    };
  }
  void TearDown() override { QFile::remove(SettingsStore::filePath()); }

  // A new picture where every pixel differs; its slot.
  int newPicture(int w = 30, int h = 20) {
    width = w;
    height = h;
    ws.SettingsClick(1);
    ImageDocument& d = ws.document(ws.CurrentIndex());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = d.ImageBitmap.pictureRow(y) + 3 * x;
        p[0] = static_cast<uint8_t>(x * 8 + y);
        p[1] = static_cast<uint8_t>(y * 12 + x * 3);
        p[2] = static_cast<uint8_t>(255 - 5 * x - 2 * y);
      }
    d.BackupBitmap.copyFrom(d.ImageBitmap);
    return ws.CurrentIndex();
  }
  ImageDocument& doc(int slot) { return ws.document(slot); }
  std::vector<uint8_t> pixels(int slot) {
    const Plane24& p = doc(slot).ImageBitmap;
    std::vector<uint8_t> v;
    for (int r = 0; r < p.height(); ++r) v.insert(v.end(), p.row(r), p.row(r) + 3 * p.width());
    return v;
  }
  void set(const char* name, double value) {
    ActionModule* m = ws.currentModule();
    const ParamDecl* p = m->parameters().find(name);
    ASSERT_NE(p, nullptr) << name;
    ws.setActionParameter(*m, *p, value);
  }
  // A stroke of a solid rectangle over the whole picture.
  void paintAll(int slot) {
    ws.brush.FallFact = 0;
    ws.brush.Capacity = FixedOne;
    ws.popupClick(PopupMenu::PMenu12, 5);  // "Rectangle Filled  (border = 1)"
    const ImageDocument& d = doc(slot);
    ws.PaintViewMouseDown(slot, Button::Left, Keys{}, 0, 0);
    ws.PaintViewMouseMove(slot, Keys{}, d.Width - 1, d.Height - 1);
    ws.PaintViewMouseUp(slot, Button::Left, Keys{}, d.Width - 1, d.Height - 1);
  }
  HistogramAction& histo() { return *ws.findAction<HistogramAction>(); }

  FakePort port;
  Workspace ws{port};
  QTemporaryDir user;
  QString saveName = QStringLiteral("mine");
  int width = 30, height = 20;
};

// --- histogram ----------------------------------------------------------------------------

TEST_F(HistoNoiseTest, HistogramBrushAtFullCoverageEqualsTheWholeImagePass) {
  // "Eq. channels", "Eq. average", "Logarithm", "Group colors" by 7.
  for (const int row : {1, 2, 5, 10}) {
    ws.selectAction(HistoRow);
    ws.currentModule()->reset();
    set("histoPredefinedIndex", row);
    set("histoGroupingInterval", 7);
    const int whole = newPicture();
    histo().refreshHistogram();
    ws.SettingsClick(15);
    const int brushed = newPicture();
    histo().refreshHistogram();
    const std::vector<uint8_t> original = pixels(brushed);
    paintAll(brushed);
    int covered = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) {
        if (doc(brushed).WorkMaskBitmap.pictureRow(y)[x] != 255) continue;
        ++covered;
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(doc(brushed).ImageBitmap.pictureRow(y)[3 * x + k], doc(whole).ImageBitmap.pictureRow(y)[3 * x + k])
              << row << " at " << x << "," << y;
      }
    EXPECT_GT(covered, 500) << row;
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
  for (const Case c : {Case{3, 2}, Case{9, 2}, Case{10, 1}, Case{10, 128}, Case{10, 0}}) {
    set("histoPredefinedIndex", c.row);
    set("histoGroupingInterval", c.interval);
    const int slot = newPicture();
    const std::vector<uint8_t> before = pixels(slot);
    const int undo = ws.undoRing(slot).count();
    ws.SettingsClick(15);
    const LutTable t = predefinedLut(c.row, c.interval);
    const std::vector<uint8_t> after = pixels(slot);
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i], t[before[i]]) << c.row << " " << c.interval;
    if (c.row == 10 && c.interval == 128)
      for (uint8_t v : after) ASSERT_TRUE(v == 0 || v == 128);
    if (c.row == 10 && c.interval <= 1) EXPECT_EQ(after, before);
    EXPECT_EQ(ws.undoRing(slot).count(), undo + 1);
    const Plane24& d = doc(slot).ImageBitmap;
    EXPECT_TRUE(std::equal(d.bits(), d.bits() + d.byteSize(), doc(slot).BackupBitmap.bits()));
    // The histogram is counted again from the result.
    EXPECT_EQ(histo().histogram().red, countHistogram(doc(slot).BackupBitmap).red);
    ws.CloseDocument(slot, true);
  }
}

TEST_F(HistoNoiseTest, EqualisingByLuminanceUsesTheLastCountNotALookUpTable) {
  ws.selectAction(HistoRow);
  const int slot = newPicture();
  // A table prepared last must not be taken for the luminance curve.
  set("histoPredefinedIndex", 3);
  histo().selectLutOperation(3);
  set("histoPredefinedIndex", 0);
  const std::vector<uint8_t> before = pixels(slot);
  const HistogramCounts counts = countHistogram(doc(slot).BackupBitmap);
  ws.SettingsClick(15);
  // Input v maps to round(255 * (curve up to v) / (whole curve)).
  int64_t total = 0;
  for (int v : counts.luminance) total += v;
  const std::vector<uint8_t> after = pixels(slot);
  for (size_t i = 0; i < before.size(); i += 97) {
    int64_t below = 0;
    for (int v = 0; v <= before[i]; ++v) below += counts.luminance[v];
    EXPECT_EQ(after[i], (2 * 255 * below + total) / (2 * total)) << i;
  }
}

TEST_F(HistoNoiseTest, UserTablesAreSavedReadBackAndAShortFileReadsAsFarAsItGoes) {
  ws.selectAction(HistoRow);
  HistogramAction& h = histo();
  // User mode without any file keeps the operation prepared last.
  set("histoPredefinedIndex", 3);
  set("histoUserMode", 1);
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
  ws.openUserSave(LutUserFileKind);
  ASSERT_EQ(h.userFiles().size(), 1);
  EXPECT_EQ(ws.ReadUserFile(h.userFiles()[0], false).trimmed(), QStringLiteral("my table"));
  EXPECT_EQ(QFileInfo(h.userFiles()[0]).size(), 1054);

  for (int i = 0; i < 256; ++i) h.userLut[i] = i;
  set("histoUserIndex", 0);
  slot = newPicture();
  before = pixels(slot);
  ws.SettingsClick(15);
  EXPECT_EQ(h.operation(), HistoUserOperation);
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(pixels(slot)[i], 255 - before[i]);

  // Cut to 30 + 40 bytes: ten entries are read, the rest stays.
  QFile f(h.userFiles()[0]);
  ASSERT_TRUE(f.resize(70));
  h.userLut.fill(7);
  ws.ReadUserFile(h.userFiles()[0], true);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(h.userLut[i], i < 10 ? 255 - i : 7) << i;

  // The editor opens on the identity and loads the chosen file.
  LutEditor again(h);
  EXPECT_EQ(again.points[200], 200);
  EXPECT_EQ(again.chooseFile(0).trimmed(), QStringLiteral("my table"));
  EXPECT_EQ(again.points[3], 252);
  EXPECT_EQ(again.chooseFile(5), QString());
}

TEST_F(HistoNoiseTest, ListsSwitchTheModeAndTheRadioSwitchesWithoutAListClick) {
  ws.selectAction(HistoRow);
  HistogramAction& h = histo();
  set("histoUserIndex", 0);
  EXPECT_EQ(h.settings.userMode, 1);
  set("histoPredefinedIndex", 4);
  EXPECT_EQ(h.settings.userMode, 0);
  set("histoUserMode", 1);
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
  e.press(LutEditor::ClearLeft);
  EXPECT_EQ(e.points[127], 0);
  EXPECT_EQ(e.points[128], 255 - 128);
  e.press(LutEditor::ClearRight);
  EXPECT_EQ(e.points[128], 0);
  e.points[9] = 12.75;
  e.takePoints();
  EXPECT_EQ(h.userLut[9], 12);
}

}  // namespace
}  // namespace q24
