#pragma once
// A started workspace with a user folder of its own, for the tests of the
// actions: pictures whose pixels all differ, parameters set as their
// controls set them, and a brush stroke over the whole picture.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/fake_port.h"
#include "app/workspace.h"
#include "base/fixed.h"
#include "files/settings_store.h"

namespace q24::testing {

class ActionWorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(SettingsStore::filePath());
    ws.firstShow();
    ws.random.seed(5);
    ws.directories.ImageUser = user.path();
    ws.RebuildUserFileLists();
  }
  void TearDown() override { QFile::remove(SettingsStore::filePath()); }

  // A new picture where every pixel differs; its slot. The port then plays
  // the new-picture and user-file save dialogs.
  int newPicture(int w = 30, int h = 20) {
    port.onDialog = [&, w, h](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(w, h, 0);
      if (d == Dialog::UserSave) ws.SaveUserFile(saveName, saveDescription);
    };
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
  // A parameter of the current action, set as its control sets it.
  void set(const char* name, double value) {
    ActionModule* m = ws.currentModule();
    const ParamDecl* p = m->parameters().find(name);
    ASSERT_NE(p, nullptr) << name;
    ws.setActionParameter(*m, *p, value);
  }
  // A stroke of a solid rectangle over the whole picture: every pixel it
  // covers takes the action's colour exactly.
  void paintAll(int slot) {
    ws.brush.FallFact = 0;
    ws.brush.Capacity = FixedOne;
    ws.popupClick(PopupMenu::PMenu12, 5);  // "Rectangle Filled  (border = 1)"
    const ImageDocument& d = doc(slot);
    ws.PaintViewMouseDown(slot, Workspace::MouseButton::Left, Workspace::KeyState{}, 0, 0);
    ws.PaintViewMouseMove(slot, Workspace::KeyState{}, d.Width - 1, d.Height - 1);
    ws.PaintViewMouseUp(slot, Workspace::MouseButton::Left, Workspace::KeyState{}, d.Width - 1, d.Height - 1);
  }

  FakePort port;
  Workspace ws{port};
  QTemporaryDir user;
  QString saveName = QStringLiteral("mine");
  QString saveDescription = QStringLiteral("my twist");
};

}  // namespace q24::testing
