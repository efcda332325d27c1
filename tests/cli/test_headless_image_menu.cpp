// The Image menu from scripts: its dialogs' values set by name before the
// command, loaded after what the dialog sets itself, their buttons clicked
// by name, and the dialog confirmed with the values set.

#include <gtest/gtest.h>

#include <QFile>

#include "files/settings_store.h"
#include "headless_fixture.h"
#include "script_port.h"

namespace q24::cli {
namespace {

class HeadlessImageMenu : public HeadlessFixture {
 protected:
  void SetUp() override { QFile::remove(SettingsStore::filePath()); }
  void TearDown() override { QFile::remove(SettingsStore::filePath()); }
  std::string size() {
    const ImageDocument* d = ws().CurrentDocument();
    return d ? std::to_string(d->Width) + "x" + std::to_string(d->Height) : "none";
  }
  int undo() { return ws().undoRing(ws().CurrentIndex()).count(); }
};

TEST_F(HeadlessImageMenu, EachDialogTakesTheValuesTheScriptSet) {
  ASSERT_EQ(run("new 100 50 0\n"
                "set tileCountX 3\n"
                "set tileCountY 2\n"
                "command 78\n"),
            ExitOk)
      << error();
  EXPECT_EQ(size(), "300x100");
  // The resize dialog starts from the picture's size; the script's sizes come after.
  ASSERT_EQ(run("set resizeKeepRatio 0\n"
                "set resizeWidth 150\n"
                "set resizeHeight 40\n"
                "set resizeInterpolation 1\n"
                "command 75\n"),
            ExitOk)
      << error();
  EXPECT_EQ(size(), "150x40");
  ASSERT_EQ(run("set canvasKeepRatio 0\n"
                "set canvasWidth 160\n"
                "set canvasPosition 8\n"
                "command 77\n"),
            ExitOk)
      << error();
  EXPECT_EQ(size(), "160x40");
  EXPECT_EQ(ws().imageMenu.canvas.offsetX, 10);
  ASSERT_EQ(run("set marginLeft 10\n"
                "set marginBottom 4\n"
                "click \"Cut Margins\"\n"
                "command 77\n"),
            ExitOk)
      << error();
  EXPECT_EQ(size(), "150x36");
  EXPECT_EQ(undo(), 4);
}

TEST_F(HeadlessImageMenu, PixelsThroughRotateNegativeAndGreyScale) {
  ASSERT_EQ(run("new 3 3 0\n"
                "set grayMode 0\n"
                "command 701\n"
                "pixel 0 0\n"
                "command 79\n"
                "pixel 0 0\n"
                "set rotateAngle 90\n"
                "command 76\n"
                "state\n"),
            ExitOk)
      << error();
  EXPECT_NE(output().find("254 254 254\n1 1 1\n"), std::string::npos);
}

TEST_F(HeadlessImageMenu, CancelAndRefusalsTakeNoUndoStep) {
  ASSERT_EQ(run("new 40 30 0\n"
                "answer cancel\n"
                "set tileCountX 4\n"
                "command 78\n"
                "set rotateAngle 0\n"
                "command 76\n"
                "set paletteColors 0\n"
                "command 71\n"),
            ExitOk)
      << error();
  EXPECT_EQ(size(), "40x30");
  EXPECT_EQ(undo(), 0);
  // Too large a result fails the line with a clear reason.
  EXPECT_NE(run("set tileCountX 500\nset tileCountY 500\nnew 2000 2000 0\ncommand 78\n"), ExitOk);
  EXPECT_NE(error().find("would be larger than"), std::string::npos);
  EXPECT_EQ(size(), "2000x2000");
  // A click no dialog has fails the line.
  EXPECT_NE(run("click Explode\n"), ExitOk);
}

TEST_F(HeadlessImageMenu, FloatZoomSetsTheViewZoom) {
  ASSERT_EQ(run("new 40 30 0\nset zoomAmount 250\ncommand 38\n"), ExitOk) << error();
  EXPECT_EQ(ws().zoom(), 250);
  ASSERT_EQ(run("click \"Reset to 1:1\"\ncommand 38\n"), ExitOk) << error();
  EXPECT_EQ(ws().zoom(), 100);
}

}  // namespace
}  // namespace q24::cli
