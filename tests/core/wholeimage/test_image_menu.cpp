// The Image menu through the workspace: each command's dialog model, its
// one undo step or none, and the picture it leaves.

#include <gtest/gtest.h>

#include <QFile>

#include <array>
#include <functional>
#include <set>
#include <vector>

#include "app/fake_port.h"
#include "app/workspace.h"
#include "files/settings_store.h"
#include "wholeimage/image_dialogs.h"

namespace q24 {
namespace {

// A port whose Image-menu dialogs run their real models, played by `play`
// (pressing the default button when it leaves them open).
class FormPort : public testing::FakePort {
 public:
  // Set by the fixture before any dialog opens; makeImageMenuForm needs the workspace to build a
  // model.
  Workspace* ws = nullptr;
  std::function<DialogEnd(FormDialogModel&)> play;
  // Dialogs with no Image-menu model go to the fake's usual handling. Others are recorded, played,
  // and, if play leaves them open, the default button is clicked; the result is true only for
  // Accepted.
  bool openDialog(Dialog d) override {
    std::unique_ptr<FormDialogModel> form = makeImageMenuForm(*ws, d);
    if (!form) return FakePort::openDialog(d);
    dialogs.push_back(d);
    DialogEnd end = play ? play(*form) : DialogEnd::Open;
    if (end == DialogEnd::Open && form->defaultButton()) end = form->click(*form->defaultButton());
    form->close(end);
    return end == DialogEnd::Accepted;
  }
};

// ASSERT inside a helper only stops this helper, so a missing parameter name is reported with its
// name.
void set(FormDialogModel& form, const char* name, double v) {
  const ParamDecl* p = form.parameters().find(name);
  ASSERT_TRUE(p) << name;
  form.setValue(*p, v);
}
double get(FormDialogModel& form, const char* name) { return form.parameters().value(*form.parameters().find(name)); }
DialogEnd press(FormDialogModel& form, const char* name) { return form.click(*form.findButton(name)); }

// port is declared before ws, so members are built in that order and the port exists when ws{port}
// is built.
class ImageMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removes stored settings so dialog values saved by an earlier test or run do not change this
    // one's defaults.
    QFile::remove(SettingsStore::filePath());
    port.ws = &ws;
    ws.firstShow();
  }
  void TearDown() override { QFile::remove(SettingsStore::filePath()); }

  // A w x h picture whose pixel (x, y) is blue x, green y, red 7.
  void newImage(int w, int h) {
    // The onDialog handler answers the new-image dialog with w x h during the click, and is
    // removed afterwards so later dialogs are not answered the same way.
    port.onDialog = [&, w, h](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(w, h, 0);
    };
    ws.SettingsClick(1);
    port.onDialog = nullptr;
    ImageDocument& d = doc();
    // Byte 0 is x and byte 1 is y, each truncated to 8 bits, so on pictures wider or taller than
    // 256 the values wrap.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* q = d.ImageBitmap.pictureRow(y) + 3 * x;
        q[0] = static_cast<uint8_t>(x);
        q[1] = static_cast<uint8_t>(y);
        q[2] = 7;
      }
    // Backup is made equal to the picture so committed() holds before any command runs.
    d.BackupBitmap.copyFrom(d.ImageBitmap);
  }
  ImageDocument& doc() { return *ws.CurrentDocument(); }
  int undoCount() { return ws.undoRing(ws.CurrentIndex()).count(); }
  std::array<int, 3> pixel(int x, int y) {
    const uint8_t* q = doc().ImageBitmap.pictureRow(y) + 3 * x;
    return {q[0], q[1], q[2]};
  }
  // Runs the command with its dialog played by `play`; the undo steps it took.
  int run(int tag, std::function<DialogEnd(FormDialogModel&)> play = nullptr) {
    port.play = std::move(play);
    const int before = undoCount();
    ws.SettingsClick(tag);
    port.play = nullptr;
    return undoCount() - before;
  }
  // A command counts as committed when Backup holds byte-for-byte the same picture as the image.
  bool committed() {
    const ImageDocument& d = doc();
    return std::memcmp(d.ImageBitmap.bits(), d.BackupBitmap.bits(), d.ImageBitmap.byteSize()) == 0;
  }

  FormPort port;
  Workspace ws{port};
};

// The red channel is switched off and the mask cleared, yet the red byte still changes (7 -> 248):
// these commands work on the whole picture regardless of both.
TEST_F(ImageMenuTest, NegativeFlipAndMirrorAreOneUndoStepEachAndIgnoreTheChannels) {
  newImage(4, 3);
  ws.channels.red = false;
  doc().MaskBitmap.fill(0);
  EXPECT_EQ(run(79), 1);
  // Every byte is inverted: (1, 2, 7) becomes (254, 253, 248); a second run restores it.
  EXPECT_EQ(pixel(1, 2), (std::array<int, 3>{254, 253, 248}));
  EXPECT_TRUE(committed());
  EXPECT_EQ(run(79), 1);
  EXPECT_EQ(pixel(1, 2), (std::array<int, 3>{1, 2, 7}));
  EXPECT_EQ(run(73), 1);
  // In the 3-row picture the pixel from (1, 2) arrives at (1, 0): rows are reversed.
  EXPECT_EQ(pixel(1, 0), (std::array<int, 3>{1, 2, 7}));
  EXPECT_EQ(run(74), 1);
  // In the 4-wide picture (1, 0) goes to (2, 0): columns are reversed, x -> 3 - x.
  EXPECT_EQ(pixel(2, 0), (std::array<int, 3>{1, 2, 7}));
  EXPECT_TRUE(committed());
  // Undo takes back only the last command, the column reversal, putting the pixel back at (1, 0).
  ws.UndoStep();
  EXPECT_EQ(pixel(1, 0), (std::array<int, 3>{1, 2, 7}));
}

TEST_F(ImageMenuTest, UndoAndRedoGiveBackBothPicturesWhateverTheSnapshotKind) {
  // The snapshot may take Backup's own plane instead of a copy: Undo must
  // still bring back the picture before, and Redo the one after, for every
  // command and for planes as well as PNG snapshots.
  using Play = std::function<DialogEnd(FormDialogModel&)>;
  // Builds a play function that sets the given parameters and leaves the dialog open, so FormPort
  // then presses its default button.
  auto with = [](std::vector<std::pair<const char*, double>> values) -> Play {
    return [values](FormDialogModel& f) {
      for (const auto& [name, v] : values) set(f, name, v);
      return DialogEnd::Open;
    };
  };
  const std::vector<std::pair<int, Play>> commands = {
      {79, nullptr},
      {73, nullptr},
      {74, nullptr},
      {701, nullptr},
      {72, with({{"ditherMethod", 3}, {"ditherLevels", 2}})},
      {71, with({{"paletteColors", 3}})},
      {76, with({{"rotateAngle", 30}})},
      {75, with({{"resizeKeepRatio", 0}, {"resizeWidth", 11}, {"resizeHeight", 7}})},
      {77, with({{"canvasKeepRatio", 0}, {"canvasWidth", 20}, {"canvasHeight", 12}})},
      {78, with({{"tileCountX", 2}, {"tileCountY", 3}})},
  };
  auto picture = [&] {
    const Plane24& p = doc().ImageBitmap;
    return std::vector<uint8_t>(p.bits(), p.bits() + p.byteSize());
  };
  // The whole command list runs once per snapshot kind; each command starts from the picture the
  // previous Undo left.
  for (const int bufferType : {0, 1}) {
    ws.undo.BufferType = bufferType;
    newImage(16, 10);
    for (const auto& [tag, play] : commands) {
      SCOPED_TRACE(::testing::Message() << "command " << tag << ", snapshots of kind " << bufferType);
      const std::vector<uint8_t> before = picture();
      const int width = doc().Width, height = doc().Height;
      ASSERT_EQ(run(tag, play), 1);
      const std::vector<uint8_t> after = picture();
      EXPECT_TRUE(committed());
      ws.UndoStep();
      // Size is checked before bytes because resizing commands change the byte count.
      ASSERT_EQ(doc().Width, width);
      ASSERT_EQ(doc().Height, height);
      EXPECT_EQ(picture(), before);
      EXPECT_TRUE(committed());
      ws.RedoStep();
      EXPECT_EQ(picture(), after);
      EXPECT_TRUE(committed());
      ws.UndoStep();
      EXPECT_EQ(picture(), before);
    }
  }
}

TEST_F(ImageMenuTest, ResizeChangesTheSizeAndUndoBringsTheOldPictureBack) {
  newImage(30, 20);
  EXPECT_EQ(run(75, [](FormDialogModel& f) {
              set(f, "resizeKeepRatio", 0);
              set(f, "resizeWidth", 60);
              set(f, "resizeHeight", 40);
              return DialogEnd::Open;
            }),
            1);
  EXPECT_EQ(doc().Width, 60);
  EXPECT_EQ(doc().Height, 40);
  // Doubling with nearest neighbour maps new (3, 5) to old (1, 2), whose bytes are (1, 2, 7).
  EXPECT_EQ(pixel(3, 5), (std::array<int, 3>{1, 2, 7})) << "nearest neighbour by default";
  EXPECT_TRUE(committed());
  ws.UndoStep();
  EXPECT_EQ(doc().Width, 30);
  EXPECT_EQ(pixel(29, 19), (std::array<int, 3>{29, 19, 7}));
}

// With the ratio kept at 3:2, width 150 gives height 100 and height 51 gives width trunc(51 * 1.5)
// = 76. Zoom 33 % gives 99 x 66; "1->2" doubles 33 to 66, and "2->1" twice halves it to 33 and
// then 16.
TEST_F(ImageMenuTest, ResizeDialogCouplesSizesZoomAndInterpolation) {
  newImage(300, 200);
  ws.setZoom(250);
  EXPECT_EQ(run(75, [&](FormDialogModel& f) {
              EXPECT_EQ(ws.zoom(), 100) << "the view shows 1:1 while the dialog is open";
              EXPECT_EQ(get(f, "resizeWidth"), 300);
              set(f, "resizeWidth", 150);
              EXPECT_EQ(get(f, "resizeHeight"), 100);
              set(f, "resizeHeight", 51);
              EXPECT_EQ(get(f, "resizeWidth"), 76);  // trunc(51 * 1.5)
              set(f, "resizeZoom", 33);
              EXPECT_EQ(ws.zoom(), 33);
              EXPECT_EQ(get(f, "resizeWidth"), 99);
              EXPECT_EQ(get(f, "resizeHeight"), 66);
              press(f, "1->2");
              EXPECT_EQ(get(f, "resizeZoom"), 66);
              press(f, "2->1");
              press(f, "2->1");
              EXPECT_EQ(get(f, "resizeZoom"), 16);
              // "1:1" goes back to 300 x 200, and OK with an unchanged size takes no undo step.
              press(f, "1:1");
              return press(f, "OK");
            }),
            0)
      << "the same size ends as Cancel";
  EXPECT_EQ(ws.zoom(), 250) << "closing gives the view its zoom back";
  // Super-sampling cannot enlarge: stored as nearest neighbour.
  EXPECT_EQ(run(75, [](FormDialogModel& f) {
              set(f, "resizeInterpolation", ResizeSuperSampling);
              set(f, "resizeWidth", 301);
              return DialogEnd::Open;
            }),
            1);
  EXPECT_EQ(ws.imageMenu.resize.interpolation, ResizeNearest);
  EXPECT_EQ(doc().Height, 200);
}

TEST_F(ImageMenuTest, RotateRefusesZeroAndStoresTheInterpolationByMeaning) {
  newImage(5, 3);
  // Without a play function the angle stays at 0 and the default button takes no step.
  EXPECT_EQ(run(76), 0) << "an angle of 0";
  EXPECT_EQ(run(76, [](FormDialogModel& f) {
              // The centre defaults to the integer middle of the 5 x 3 picture: (5 / 2, 3 / 2) =
              // (2, 1).
              EXPECT_EQ(get(f, "rotateCenterX"), 2);
              EXPECT_EQ(get(f, "rotateCenterY"), 1);
              set(f, "rotateAngle", 180);
              set(f, "RotateInterpolationGroup", 2);  // listed third: "Linear interpolation"
              return DialogEnd::Open;
            }),
            1);
  EXPECT_EQ(ws.imageMenu.rotate.interpolation, RotateLinear);
  // Turned 180 degrees, (x, y) takes old (4 - x, 2 - y), so (0, 0) now holds old (4, 2).
  EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{4, 2, 7}));
  EXPECT_TRUE(committed());
  run(76, [](FormDialogModel& f) {
    set(f, "rotateInterpolation", RotateCubic);
    // Setting the interpolation by value moves the radio group to the matching entry, the second
    // in the list.
    EXPECT_EQ(get(f, "RotateInterpolationGroup"), 1);
    return press(f, "Cancel");
  });
  EXPECT_EQ(ws.imageMenu.rotate.interpolation, RotateLinear) << "Cancel keeps the stored values";
}

TEST_F(ImageMenuTest, TileAsksBeforeALargeResultAndRefusesAnOversizedOne) {
  newImage(100, 50);
  // Height 50 becomes 100, so the vertical count in effect is 2; (217, 73) holds old (217 mod 100,
  // 73 mod 50) = (17, 23).
  EXPECT_EQ(run(78, [](FormDialogModel& f) {
              set(f, "tileCountX", 3);
              EXPECT_EQ(get(f, "HorzTrack"), 3);
              return DialogEnd::Open;
            }),
            1);
  EXPECT_EQ(doc().Width, 300);
  EXPECT_EQ(doc().Height, 100);
  EXPECT_EQ(pixel(217, 73), (std::array<int, 3>{17, 23, 7}));
  EXPECT_EQ(run(78, [](FormDialogModel& f) {
              set(f, "tileCountX", 1);
              set(f, "tileCountY", 1);
              return DialogEnd::Open;
            }),
            0);
  // 300 * 10 x 100 * 10 is more than 2,000,000 pixels: No cancels.
  port.answers = {false};
  port.messages.clear();
  EXPECT_EQ(run(78, [](FormDialogModel& f) {
              set(f, "tileCountX", 10);
              set(f, "tileCountY", 10);
              return DialogEnd::Open;
            }),
            0);
  // 3000 x 1000 is 3,000,000 pixels, so the question with id 14 is asked once and No leaves the
  // size unchanged.
  EXPECT_EQ(port.messages, std::vector<int>{14});
  EXPECT_EQ(doc().Width, 300);
  port.messages.clear();
  EXPECT_EQ(run(78, [](FormDialogModel& f) {
              set(f, "tileCountX", 500);
              set(f, "tileCountY", 500);
              return DialogEnd::Open;
            }),
            0);
  EXPECT_TRUE(port.messages.empty()) << "refused before the question";
  EXPECT_EQ(port.errors.size(), 1);
}

TEST_F(ImageMenuTest, CanvasEnlargesAtItsPositionAndCutsMargins) {
  newImage(100, 60);
  // Set as RGB (9, 8, 6); pixel() reads stored bytes, so the background shows as (6, 8, 9).
  ws.background = ColorRecord::fromRgb(9, 8, 6);
  EXPECT_EQ(run(77, [](FormDialogModel& f) {
              set(f, "canvasKeepRatio", 0);
              set(f, "canvasWidth", 201);
              set(f, "canvasHeight", 10);  // below the picture: held at its height
              set(f, "canvasPosition", 4);
              return press(f, "Enlarge Canvas");
            }),
            1);
  EXPECT_EQ(doc().Width, 201);
  EXPECT_EQ(doc().Height, 60);
  // Position 4 places the picture at x = (201 - 100) / 2 = 50, so column 50 holds old column 0 and
  // columns 49 and 150 are background.
  EXPECT_EQ(pixel(50, 0), (std::array<int, 3>{0, 0, 7}));
  EXPECT_EQ(pixel(49, 0), (std::array<int, 3>{6, 8, 9}));
  EXPECT_EQ(pixel(150, 0), (std::array<int, 3>{6, 8, 9}));
  // Proportional margins: every margin follows the one changed.
  EXPECT_EQ(run(77, [](FormDialogModel& f) {
              set(f, "marginsProportional", 1);
              set(f, "marginTop", 5);
              EXPECT_EQ(get(f, "marginLeft"), 5);
              set(f, "marginsProportional", 0);
              set(f, "marginLeft", 52);  // held at 10
              return press(f, "Cut Margins");
            }),
            1);
  // Left 10 + right 5 removes 15 columns; top 5 + bottom 5 removes 10 rows, from 60 down to 50.
  EXPECT_EQ(doc().Width, 201 - 15);
  EXPECT_EQ(doc().Height, 50);
  // New (40, 0) is old (50, 5), which the earlier enlargement took from the original (0, 5).
  EXPECT_EQ(pixel(40, 0), (std::array<int, 3>{0, 5, 7})) << "new (x, y) is old (x + L, y + T)";
  EXPECT_EQ(run(77, [](FormDialogModel& f) { return press(f, "CancelCut"); }), 0);
  EXPECT_EQ(run(77, [](FormDialogModel& f) { return press(f, "Enlarge Canvas"); }), 0) << "unchanged size";
}

TEST_F(ImageMenuTest, MarginsLeavingNoPixelAreRefused) {
  newImage(12, 30);
  // 6 + 6 columns from a 12-wide picture would leave no pixel, so nothing is cut and no step is
  // taken.
  EXPECT_EQ(run(77, [](FormDialogModel& f) {
              set(f, "marginLeft", 6);
              set(f, "marginRight", 6);
              return press(f, "Cut Margins");
            }),
            0);
  EXPECT_EQ(doc().Width, 12);
}

TEST_F(ImageMenuTest, GreyScaleByModeOnASmallTable) {
  struct Case {
    int r, g, b;
    int luminance, equal;
  };
  // Luminance (200, 100, 50): 60 + 59 + 5.5 = 124.5 -> 124; all-equal at 33 %: 0.33 * 350 = 115.5
  // -> 115.
  const Case cases[] = {
      {255, 255, 255, 254, 252}, {200, 100, 50, 124, 115}, {1, 1, 1, 0, 0},
      {255, 0, 0, 76, 84},       {0, 255, 0, 150, 84},     {0, 0, 255, 28, 84},
  };
  for (const int mode : {GrayLuminance, GrayAllEqual}) {
    newImage(1, 1);
    for (const Case& c : cases) {
      // The same 1 x 1 picture is refilled per case, and Backup is copied each time so committed()
      // compares against this case's input.
      fillColor(doc().ImageBitmap, c.b, c.g, c.r);
      doc().BackupBitmap.copyFrom(doc().ImageBitmap);
      // The mode is chosen on the workspace's settings when the dialog opens, before the
      // conversion uses them.
      port.onDialog = [&](Dialog) { clickGrayMode(ws.graySettings, mode); };
      ws.SettingsClick(701);
      port.onDialog = nullptr;
      const int grey = mode == GrayLuminance ? c.luminance : c.equal;
      EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{grey, grey, grey})) << c.r << ' ' << c.g << ' ' << c.b;
      EXPECT_TRUE(committed());
    }
  }
}

TEST_F(ImageMenuTest, TwoLevelsOfAnyDitheringGiveOnlyBlackAndWhite) {
  // Methods 0 to 3 each start from a fresh gradient, and two levels must leave every byte at 0 or
  // 255.
  for (int method = 0; method < 4; ++method) {
    newImage(40, 30);
    EXPECT_EQ(run(72, [method](FormDialogModel& f) {
                set(f, "ditherMethod", method);
                set(f, "ditherLevels", 2);
                return DialogEnd::Open;
              }),
              1);
    std::set<int> values;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        for (const int v : pixel(x, y)) values.insert(v);
    EXPECT_EQ(values, (std::set<int>{0, 255})) << method;
    EXPECT_TRUE(committed());
  }
}

TEST_F(ImageMenuTest, DecreaseColorsWithNoEntriesChangesNothing) {
  newImage(20, 20);
  // Zero palette entries leaves the picture as it was and takes no undo step.
  EXPECT_EQ(run(71, [](FormDialogModel& f) {
              set(f, "paletteColors", 0);
              return DialogEnd::Open;
            }),
            0);
  EXPECT_EQ(run(71, [](FormDialogModel& f) {
              set(f, "paletteColors", 2);
              return DialogEnd::Open;
            }),
            1);
  std::set<std::array<int, 3>> colors;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) colors.insert(pixel(x, y));
  EXPECT_LE(colors.size(), 2u);
  EXPECT_TRUE(committed());
}

TEST_F(ImageMenuTest, FloatZoomSliderLimitsAndHowItCloses) {
  newImage(20, 20);
  ws.setZoom(1600);
  ws.setViewOrigin(5, 6);
  run(38, [&](FormDialogModel& f) {
    // The stored 1600 % is clamped into the slider's range, so it starts at 500; 5 is raised to 10
    // and applied to the view at once.
    EXPECT_EQ(get(f, "zoomAmount"), 500) << "the slider starts within 10..500";
    set(f, "zoomAmount", 5);
    EXPECT_EQ(get(f, "zoomAmount"), 10);
    EXPECT_EQ(ws.zoom(), 10) << "live";
    return DialogEnd::Closed;
  });
  // Closing without OK gives back the zoom from before the dialog.
  EXPECT_EQ(ws.zoom(), 1600) << "closed without OK";
  EXPECT_EQ(doc().viewX, 0);
  run(38, [&](FormDialogModel& f) {
    set(f, "zoomAmount", 333);
    // Left open, the dialog is ended by its default button, and the 333 % stays.
    return DialogEnd::Open;  // OK
  });
  EXPECT_EQ(ws.zoom(), 333);
  run(38, [&](FormDialogModel& f) { return press(f, "Reset to 1:1"); });
  EXPECT_EQ(ws.zoom(), 100);
}

}  // namespace
}  // namespace q24
