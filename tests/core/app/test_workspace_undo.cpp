// Undo and user parameter files as the workspace runs them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "app/commands.h"
#include "app/fake_port.h"
#include "app/workspace.h"

namespace q24 {
namespace {

using testing::FakePort;

// The user folder is a fresh empty temporary folder, and the lists are rebuilt so they start
// empty.
class WorkspaceUndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.firstShow();
    ws.directories.ImageUser = userDir.path();
    ws.RebuildUserFileLists();
  }

  void newImage(int w, int h) {
    port.onDialog = [&](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(w, h, 0);
    };
    ws.SettingsClick(1);
  }
  ImageDocument& doc() { return *ws.CurrentDocument(); }
  // Paints the whole picture one grey and commits it, as an operation would.
  void paint(uint8_t v) {
    doc().ImageBitmap.fill(v);
    ws.CommitImage();
  }
  uint8_t grey() { return doc().ImageBitmap.row(0)[0]; }

  QTemporaryDir userDir;
  FakePort port;
  Workspace ws{port};
};

// Command 11 is Undo. It stays disabled after a new image until a snapshot is pushed, and one undo
// uses that snapshot up.
TEST_F(WorkspaceUndoTest, UndoIsEnabledOnlyWithASnapshot) {
  EXPECT_FALSE(ws.commandEnabled(11));
  newImage(8, 6);
  EXPECT_FALSE(ws.commandEnabled(11));
  ws.PushUndo();
  EXPECT_TRUE(ws.commandEnabled(11));
  ws.SettingsClick(11);
  EXPECT_FALSE(ws.commandEnabled(11));
}

TEST_F(WorkspaceUndoTest, StepsBackThroughOperations) {
  newImage(8, 6);
  for (uint8_t v : {10, 20, 30}) {
    ws.PushUndo();
    paint(v);
  }
  // Each undo gives back the picture before the matching paint; 255 is the new picture's own fill.
  // The committed copy follows each step.
  for (uint8_t expected : {20, 10, 255}) {
    ws.SettingsClick(11);
    EXPECT_EQ(grey(), expected);
    EXPECT_EQ(doc().BackupBitmap.row(0)[0], expected);
  }
  // With the ring empty, Undo leaves the picture as it is.
  ws.SettingsClick(11);  // nothing left
  EXPECT_EQ(grey(), 255);
}

// Strokes commit only the box they changed; the snapshots taken at their
// presses still bring back the whole picture as it was.
TEST_F(WorkspaceUndoTest, StrokesCommitTheirBoxAndUndoRestoresEachPictureBefore) {
  // Each stroke presses at (x, y), moves 4 right and releases. A snapshot is recorded only when
  // the ring count grew during that stroke.
  newImage(60, 40);
  ws.undo.MaxStrokes = 1;  // a snapshot at every press
  ws.foreground = ColorRecord::fromRgb(0, 0, 0);
  ws.brush.Style = 2;
  ws.brush.Size = 6;
  const auto bytes = [&](const Plane24& p) { return std::vector<uint8_t>(p.bits(), p.bits() + p.byteSize()); };
  const int slot = ws.CurrentIndex();
  std::vector<std::vector<uint8_t>> snapshots;  // the pictures before the strokes that took one
  for (const auto& [x, y] : {std::pair{8, 8}, std::pair{50, 32}, std::pair{10, 30}, std::pair{30, 15}}) {
    const std::vector<uint8_t> before = bytes(doc().ImageBitmap);
    const int count = ws.undoRing(slot).count();
    ws.PaintViewMouseDown(slot, Workspace::MouseButton::Left, {}, x, y);
    ws.PaintViewMouseMove(slot, {}, x + 4, y);
    ws.PaintViewMouseUp(slot, Workspace::MouseButton::Left, {}, x + 4, y);
    ASSERT_NE(bytes(doc().ImageBitmap), before);
    // After the release the committed copy equals the view, so the commit covered every changed
    // byte.
    EXPECT_EQ(bytes(doc().BackupBitmap), bytes(doc().ImageBitmap));
    if (ws.undoRing(slot).count() > count) snapshots.push_back(before);
  }
  // At least two snapshots are needed for the order of the undos below to be tested.
  ASSERT_GE(snapshots.size(), 2u);
  // Walking the snapshots newest first, each undo must give back the whole picture from before
  // that stroke.
  for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it) {
    ws.SettingsClick(11);
    EXPECT_EQ(bytes(doc().ImageBitmap), *it);
  }
}

TEST_F(WorkspaceUndoTest, RedoStepsForwardAgainWithTheRingAsBefore) {
  newImage(8, 6);
  for (uint8_t v : {10, 20, 30}) {
    ws.PushUndo();
    paint(v);
  }
  const int slot = ws.CurrentIndex();
  EXPECT_FALSE(ws.commandEnabled(CmdRedo));
  ws.SettingsClick(11);
  ws.SettingsClick(11);
  EXPECT_EQ(grey(), 10);
  // Two undos took two snapshots off the ring, leaving one.
  EXPECT_EQ(ws.undoRing(slot).count(), 1);
  ASSERT_TRUE(ws.commandEnabled(CmdRedo));
  for (uint8_t expected : {20, 30}) {
    ws.SettingsClick(CmdRedo);
    EXPECT_EQ(grey(), expected);
    EXPECT_EQ(doc().BackupBitmap.row(0)[0], expected);
  }
  EXPECT_FALSE(ws.commandEnabled(CmdRedo));
  // The ring holds what it held before the two undos, in the same order.
  EXPECT_EQ(ws.undoRing(slot).count(), 3);
  for (uint8_t expected : {20, 10, 255}) {
    ws.SettingsClick(11);
    EXPECT_EQ(grey(), expected);
  }
}

TEST_F(WorkspaceUndoTest, AnyChangeAfterUndoEndsRedo) {
  struct Case {
    const char* name;
    std::function<void(Workspace&)> change;
  };
  const Case cases[] = {
      {"snapshot", [](Workspace& w) { w.PushUndo(); }},
      {"stroke without a snapshot", [](Workspace& w) { w.strokeRule(); }},
      {"clear", [](Workspace& w) { w.ClearUndo(w.CurrentIndex()); }},
  };
  // Each case makes a fresh document and ends redo in its own way. A Redo click then does nothing,
  // so the grey stays 255.
  for (const Case& c : cases) {
    newImage(4, 4);
    ws.PushUndo();
    paint(40);
    ws.SettingsClick(11);
    ASSERT_TRUE(ws.commandEnabled(CmdRedo)) << c.name;
    c.change(ws);
    EXPECT_FALSE(ws.commandEnabled(CmdRedo)) << c.name;
    ws.SettingsClick(CmdRedo);
    EXPECT_EQ(grey(), 255) << c.name;
  }
}

TEST_F(WorkspaceUndoTest, RedoGivesBackTheSizeUndoTookAway) {
  newImage(8, 6);
  ws.PushUndo();
  // The snapshot is taken before the resize, so one undo goes back to 8 x 6 and redo brings back
  // 20 x 3 with the grey painted after.
  ASSERT_TRUE(ws.ResizeDocument(20, 3));
  paint(5);
  ws.SettingsClick(11);
  ASSERT_EQ(doc().Width, 8);
  ws.SettingsClick(CmdRedo);
  EXPECT_EQ(doc().Width, 20);
  EXPECT_EQ(doc().Height, 3);
  EXPECT_EQ(grey(), 5);
}

TEST_F(WorkspaceUndoTest, UndoAfterAResizeGivesBackSizeAndPixels) {
  newImage(8, 6);
  paint(77);
  ws.PushUndo();
  ASSERT_TRUE(ws.ResizeDocument(20, 3));
  paint(5);
  ws.SettingsClick(11);
  EXPECT_EQ(doc().Width, 8);
  EXPECT_EQ(doc().Height, 6);
  EXPECT_EQ(grey(), 77);
  // Status panel 2 shows the restored size.
  EXPECT_EQ(ws.status(2), QStringLiteral("8 * 6"));
}

TEST_F(WorkspaceUndoTest, UndoEndsAPendingToolState) {
  newImage(4, 4);
  ws.PushUndo();
  doc().ToolState = 1;
  doc().DragMode = 7;
  // Undo clears both ToolState and DragMode.
  ws.SettingsClick(11);
  EXPECT_EQ(doc().ToolState, 0);
  EXPECT_EQ(doc().DragMode, 0);
}

TEST_F(WorkspaceUndoTest, StrokeRuleSnapshotsTheFirstAndEveryEleventhStroke) {
  newImage(4, 4);
  std::vector<int> counts;
  for (int stroke = 1; stroke <= 12; ++stroke) {
    ws.strokeRule();
    counts.push_back(ws.undoRing(ws.CurrentIndex()).count());
  }
  // The first stroke takes a snapshot and the next nine do not. The eleventh takes the second, and
  // the twelfth again takes none.
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}));
  // After an undo step the next stroke takes a fresh snapshot.
  ws.SettingsClick(11);
  ws.strokeRule();
  EXPECT_EQ(ws.undoRing(ws.CurrentIndex()).count(), 2);
}

TEST_F(WorkspaceUndoTest, ClearImagePushesFillsWithBackgroundAndResets) {
  newImage(5, 5);
  ws.setBackground(ColorRecord::fromRgb(10, 20, 30));
  doc().MaskBitmap.fill(9);
  doc().ToolState = 1;
  ws.SettingsClick(14);
  // Byte 6 of row 2 is pixel 2, stored blue, green, red: 30 first and 10 last.
  const uint8_t* p = doc().ImageBitmap.row(2) + 6;
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(doc().BackupBitmap.row(2)[6], 30);
  EXPECT_EQ(doc().MaskBitmap.row(0)[0], 0);
  EXPECT_EQ(doc().ToolState, 0);
  EXPECT_EQ(ws.status(3), QStringLiteral("Contour: OFF"));
  // 255 comes back, so clearing pushed a snapshot before filling.
  ws.SettingsClick(11);
  EXPECT_EQ(grey(), 255);
}

TEST_F(WorkspaceUndoTest, EachDocumentKeepsItsRingAndClosingClearsIt) {
  newImage(4, 4);
  ws.PushUndo();
  ws.PushUndo();
  newImage(4, 4);
  // The second document has its own empty ring, and the first keeps its two.
  EXPECT_EQ(ws.undoRing(1).count(), 0);
  EXPECT_EQ(ws.undoRing(0).count(), 2);
  ws.pageSelected(0);
  // Command 8 closes the selected document, and its ring is emptied.
  ws.SettingsClick(8);
  EXPECT_EQ(ws.undoRing(0).count(), 0);
}

// A ring that wrapped under one MaxBuff steps back through every snapshot
// that fits under another, newest first: raising keeps them all, lowering
// keeps the newest.
TEST_F(WorkspaceUndoTest, ChangingMaxBuffKeepsTheSnapshotsThatFit) {
  // Each snapshot holds the grey before its push, so a ring of 3 ends with 40, 50, 60. Lowering 5
  // to 3 keeps the newest three, and 1 keeps only 60.
  const struct {
    int before, after;
    std::vector<int> restored;  // greys, newest first, until Undo is disabled
  } cases[] = {
      {3, 5, {60, 50, 40}},
      {3, 10, {60, 50, 40}},
      {5, 3, {60, 50, 40}},
      {5, 1, {60}},
  };
  for (const auto& c : cases) {
    ws.CloseAllDocuments();
    ws.undo.MaxBuff = c.before;
    ws.undoSettingsChanged();
    newImage(4, 4);
    // Six pushes wrap a ring of three; the snapshot of each holds the grey before it.
    for (uint8_t v : {10, 20, 30, 40, 50, 60}) {
      paint(v);
      ws.PushUndo();
    }
    paint(70);
    PreferenceValues v;
    v.userFolder = ws.directories.ImageUser;
    v.tutorialFolder = ws.directories.TutorHtml;
    v.maxBuff = c.after;
    ws.acceptPreferences(v);
    EXPECT_FALSE(ws.undoRing(ws.CurrentIndex()).usesPositionsFrom(c.after)) << c.before << "->" << c.after;
    std::vector<int> restored;
    // The cap of 12 stops the loop if Undo never turns itself off.
    while (ws.commandEnabled(11) && restored.size() < 12) {
      ws.SettingsClick(11);
      restored.push_back(grey());
    }
    EXPECT_EQ(restored, std::vector<int>(c.restored.begin(), c.restored.end())) << c.before << "->" << c.after;
  }
}

TEST_F(WorkspaceUndoTest, PngSnapshotsAreRestoredAfterSwitchingToPlanes) {
  newImage(30, 20);
  // A snapshot taken under BufferType 1 must still come back after switching to 0.
  ws.undo.BufferType = 1;
  paint(40);
  ws.PushUndo();
  ws.undo.BufferType = 0;
  paint(90);
  ws.PushUndo();
  paint(120);
  ws.SettingsClick(11);
  EXPECT_EQ(grey(), 90);
  ws.SettingsClick(11);
  EXPECT_EQ(grey(), 40);
}

TEST_F(WorkspaceUndoTest, BrushFilesSaveAndLoadTheBrushBlocks) {
  ws.brush.Size = 37;
  ws.brushTypes.Br6_Spacing = 4;
  // The name is given with spaces around it, but the file is saved as soft.QBR, trimmed and with
  // an upper-case extension.
  port.onDialog = [&](Dialog d) {
    if (d == Dialog::UserSave) ws.SaveUserFile(QStringLiteral("  soft  "), QStringLiteral("my soft brush"));
  };
  ASSERT_TRUE(ws.openUserSave(99));
  EXPECT_EQ(port.dialogs.back(), Dialog::UserSave);
  const QString path = QDir(userDir.path()).absoluteFilePath(QStringLiteral("soft.QBR"));
  // 30 + 564 + 520 = 1114 bytes.
  EXPECT_EQ(QFile(path).size(), 30 + 564 + 520);
  ASSERT_EQ(ws.userFiles().of(*userFileKindByCode(99)).size(), 1);

  ws.brush.Size = 3;
  ws.brushTypes.Br6_Spacing = 1;
  // With false, the description comes back padded with trailing spaces and the brush is left
  // alone; with true, the saved values are loaded.
  EXPECT_EQ(ws.ReadUserFile(path, false), QStringLiteral("my soft brush                 "));
  EXPECT_EQ(ws.brush.Size, 3);
  ws.ReadUserFile(path, true);
  EXPECT_EQ(ws.brush.Size, 37);
  EXPECT_EQ(ws.brushTypes.Br6_Spacing, 4);
}

TEST_F(WorkspaceUndoTest, AMissingUserFolderShowsMessageZero) {
  ws.directories.ImageUser = userDir.path() + QStringLiteral("/missing");
  port.messages.clear();
  // Rebuilding the lists with a folder that does not exist shows message 0.
  ws.RebuildUserFileLists();
  EXPECT_EQ(port.messages, std::vector<int>{0});
}

}  // namespace
}  // namespace q24
