// The contour and mask commands through the workspace: apply on contour and
// through the mask with their undo step, the area rule, the mask commands,
// the contour and edge-detector dialogs' models, status panel 3 and the
// clipping contour.

#include <gtest/gtest.h>

#include <QFile>

#include <array>
#include <vector>

#include "actions/draw.h"
#include "app/fake_port.h"
#include "app/popup_menus.h"
#include "app/workspace.h"
#include "base/fixed.h"
#include "files/settings_store.h"
#include "paint/paint_test_util.h"
#include "select/contour_form.h"
#include "select/edge_form.h"

namespace q24 {
namespace {

using testing::bytesOf;
using testing::FakePort;
using Button = Workspace::MouseButton;

// Full-capacity form of the area blend: a weight byte w gives (w + 1) * FixedOne >> 8, so 255
// gives exactly FixedOne and the pixel becomes c. For weight 128 the colour gets 129/256 and the
// old byte 127/256. Each term is shifted down on its own, so the sum can fall one below a rounded
// mix.
int blended(int c, int b, int weight) {
  const int64_t w = (int64_t{weight + 1} * FixedOne) >> 8;
  return static_cast<int>(((w * c) >> FixedShift) + (((FixedOne - w) * b) >> FixedShift));
}

// SetUp deletes the stored settings file so no earlier run's values reach firstShow. It then fixes
// the brush to FallFact 0 at full capacity, with foreground red 250, green 10, blue 40, which
// makes the expected bytes exact. TearDown deletes the file again.
class ContourMaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(SettingsStore::filePath());
    ws.firstShow();
    ws.brush.FallFact = 0;
    ws.brush.Capacity = FixedOne;
    ws.foreground = ColorRecord::fromRgb(250, 10, 40);
    ws.shadow.type = 0;
  }
  void TearDown() override { QFile::remove(SettingsStore::filePath()); }

  int newImage(int w, int h, uint8_t grey = 100) {
    // The hook answers only the new-image dialog and is cleared right after the click, so later
    // dialogs go unanswered by it.
    port.onDialog = [&, w, h](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(w, h, 0);
    };
    ws.SettingsClick(1);
    port.onDialog = nullptr;
    ImageDocument& d = doc();
    fillColor(d.ImageBitmap, grey, grey, grey);
    // Backup is made equal to the picture, so a commit or an undo can be checked against it.
    d.BackupBitmap.copyFrom(d.ImageBitmap);
    return ws.CurrentIndex();
  }
  ImageDocument& doc() { return *ws.CurrentDocument(); }
  int undoCount() { return ws.undoRing(ws.CurrentIndex()).count(); }
  // Pixels are three bytes in blue, green, red order, so byte 2 is red.
  int red(int x, int y) { return doc().ImageBitmap.pictureRow(y)[3 * x + 2]; }
  // A contour that is 255 at the given picture points and 0 elsewhere.
  void contourAt(std::initializer_list<std::pair<int, int>> points) {
    ImageDocument& d = doc();
    CreateContour(d);
    d.ContourBitmap->fill(0);
    for (const auto& [x, y] : points) d.ContourBitmap->pictureRow(y)[x] = 255;
  }
  // Presses a dialog model's buttons by name until one ends the dialog;
  // how it ended, Open when none did.
  template <typename Form>
  DialogEnd press(Form& form, std::initializer_list<const char*> clicks) {
    for (const char* name : clicks) {
      const ParamDecl* b = form.findButton(name);
      // An unknown button is reported as a test failure, and the remaining clicks are skipped.
      if (!b) {
        ADD_FAILURE() << "no button " << name;
        return DialogEnd::Open;
      }
      if (const DialogEnd e = form.click(*b); e != DialogEnd::Open) return e;
    }
    return DialogEnd::Open;
  }

  FakePort port;
  Workspace ws{port};
};

TEST_F(ContourMaskTest, ApplyOnContourWeighsByTheContourAndTakesOneUndoStep) {
  newImage(9, 7);
  // With no blur the contour byte itself is the weight, so the one 255 point gets the full colour
  // and its neighbour stays grey.
  ws.contourSettings.blurBeforeAction = 0;
  contourAt({{2, 3}});
  // Mask gets a known value, so the test can check that the pass restores it.
  doc().MaskBitmap.fill(9);
  const int undo = undoCount();
  ws.SettingsClick(16);
  EXPECT_EQ(undoCount(), undo + 1);
  EXPECT_EQ(red(2, 3), 250);
  EXPECT_EQ(red(3, 3), 100);
  // The committed result is copied into Backup as well as the picture.
  EXPECT_EQ(doc().BackupBitmap.pictureRow(3)[3 * 2 + 2], 250) << "committed";
  EXPECT_EQ(testing::at(doc().MaskBitmap, 0, 0), 9) << "Mask put back";
  ws.UndoStep();
  EXPECT_EQ(red(2, 3), 100);
}

TEST_F(ContourMaskTest, ApplyOnContourWithoutAContourStillTakesTheUndoStep) {
  newImage(6, 5);
  // No contour is made here: the picture must stay byte for byte the same, yet the command still
  // counts one undo step.
  const std::vector<uint8_t> before = bytesOf(doc().ImageBitmap);
  const int undo = undoCount();
  ws.SettingsClick(16);
  EXPECT_EQ(undoCount(), undo + 1);
  EXPECT_EQ(bytesOf(doc().ImageBitmap), before);
}

TEST_F(ContourMaskTest, ApplyThroughMaskReappliesTheLastStroke) {
  newImage(30, 20);
  ws.brush.Style = 2;
  ws.brush.Size = 3;
  // A horizontal stroke along row 10 leaves its weights in Mask. Those weights are what tag 17
  // reapplies later.
  ws.PaintViewMouseDown(ws.CurrentIndex(), Button::Left, {}, 5, 10);
  ws.PaintViewMouseMove(ws.CurrentIndex(), {}, 20, 10);
  ws.PaintViewMouseUp(ws.CurrentIndex(), Button::Left, {}, 20, 10);
  const std::vector<uint8_t> mask = bytesOf(doc().MaskBitmap);
  ASSERT_EQ(red(10, 10), 250);
  // A new colour through the stroke's weights, inside its box only.
  ws.foreground = ColorRecord::fromRgb(0, 200, 0);
  // The picture and Backup are reset to plain grey, so only the reapplied stroke can change them.
  fillColor(doc().ImageBitmap, 100, 100, 100);
  doc().BackupBitmap.copyFrom(doc().ImageBitmap);
  const int undo = undoCount();
  ws.SettingsClick(17);
  EXPECT_EQ(undoCount(), undo + 1);
  EXPECT_EQ(red(10, 10), 0);
  EXPECT_EQ(doc().ImageBitmap.pictureRow(10)[3 * 10 + 1], 200);
  // Row 2 lies outside the stroke's changed box, so it keeps the grey.
  EXPECT_EQ(red(10, 2), 100);
  EXPECT_EQ(bytesOf(doc().MaskBitmap), mask);
}

TEST_F(ContourMaskTest, AreaCommandsDoNothingForActionsWithoutAreaApply) {
  newImage(6, 5);
  contourAt({{1, 1}});
  // A full tile and a contour are both present, so each of the four tags would visibly change the
  // picture if it were allowed.
  ws.BackgroundTile = Plane8(2, 2);
  ws.BackgroundTile.fill(255);
  ws.selectAction(3);  // Masquerade
  ASSERT_FALSE(ws.ApplyAllowed);
  const std::vector<uint8_t> before = bytesOf(doc().ImageBitmap);
  const int undo = undoCount();
  const size_t dialogs = port.dialogs.size();
  // Tags 16 and 17 are the contour and mask applies, 101 is mask with tile, and 102 is auto mask.
  for (const int tag : {16, 17, 101, 102}) ws.SettingsClick(tag);
  EXPECT_EQ(undoCount(), undo);
  EXPECT_EQ(bytesOf(doc().ImageBitmap), before);
  EXPECT_EQ(port.dialogs.size(), dialogs) << "Auto mask asks nothing";
}

// The mask of the picture's weighted brightness: black stays, brighter
// pixels get the colour by their grey; Mask and the changed box come back.
TEST_F(ContourMaskTest, AutoMaskWeighsByTheGreyOfThePicture) {
  newImage(4, 1);
  ImageDocument& d = doc();
  const std::array<std::array<uint8_t, 3>, 4> pixels = {{{0, 0, 0}, {255, 255, 255}, {0, 0, 100}, {50, 0, 0}}};
  for (int x = 0; x < 4; ++x) std::copy(pixels[x].begin(), pixels[x].end(), d.ImageBitmap.pictureRow(0) + 3 * x);
  d.BackupBitmap.copyFrom(d.ImageBitmap);
  d.MaskBitmap.fill(3);
  // The changed box covers column 1 only, yet every pixel of the row is weighted. The box must
  // come back unchanged.
  d.ChangedTop = 0;
  d.ChangedBottom = 1;
  d.ChangedLeft = 1;
  d.ChangedRight = 2;
  // Grey weights of 30, 59 and 11 percent for red, green and blue.
  ws.graySettings = {30, 59, 11, GrayLuminance};
  ws.SettingsClick(102);
  ASSERT_EQ(port.dialogs.back(), Dialog::AutoMask);
  // Greys (bytes blue, green, red): 0, 255 * 100% -> 254 (the weights sum a
  // little under 2^31), red 100 * 30% -> 29, blue 50 * 11% -> 5.
  const int greys[4] = {0, 254, 29, 5};
  for (int x = 0; x < 4; ++x)
    EXPECT_EQ(red(x, 0), blended(250, pixels[x][2], greys[x])) << x;
  EXPECT_EQ(testing::at(d.MaskBitmap, 2, 0), 3);
  EXPECT_EQ(d.ChangedLeft, 1);
  EXPECT_EQ(d.ChangedRight, 2);

  // Cancel in the dialog ends the command.
  const int undo = undoCount();
  // A false answer cancels the auto-mask dialog, so nothing is applied and no undo step is pushed.
  port.dialogAnswers.push_back(false);
  ws.SettingsClick(102);
  EXPECT_EQ(undoCount(), undo);
}

TEST_F(ContourMaskTest, MaskWithTileWeighsTheWholePictureByTheTile) {
  newImage(4, 2);
  // The command is disabled until the tile is switched on for the mask.
  EXPECT_FALSE(ws.commandEnabled(101));
  // The 2 x 1 tile repeats across the picture: even columns get weight 255 and take the colour,
  // while odd columns are expected to keep their grey.
  ws.BackgroundTile = Plane8(2, 1);
  ws.BackgroundTile.row(0)[0] = 255;
  ws.BackgroundTile.row(0)[1] = 0;
  ws.setMaskTileEnabled(true);
  EXPECT_TRUE(ws.commandEnabled(101));
  doc().MaskBitmap.fill(1);
  ws.SettingsClick(101);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(red(x, 1), x % 2 == 0 ? 250 : 100) << x;
  EXPECT_EQ(testing::at(doc().MaskBitmap, 1, 1), 1);
}

// --- the dialogs ---------------------------------------------------------------------------

TEST_F(ContourMaskTest, EdgeDialogAcceptIsOneUndoStepAndDiscardRestores) {
  newImage(15, 15, 0);
  // Only the blue byte of the centre pixel is set, which is enough for the 7 x 7 contour detector
  // at threshold 1.
  doc().ImageBitmap.pictureRow(7)[3 * 7] = 255;
  doc().BackupBitmap.copyFrom(doc().ImageBitmap);
  const std::vector<uint8_t> picture = bytesOf(doc().ImageBitmap);
  ws.edgeSettings.detector = EdgeContour7x7;
  ws.edgeSettings.threshold = 1;
  const int undo = undoCount();
  {
    EdgeDetectorForm form(ws, false);
    press(form, {"Apply"});
    // Apply followed by Discard must restore the picture and push nothing.
    form.close(DialogEnd::Discarded);
  }
  EXPECT_EQ(bytesOf(doc().ImageBitmap), picture);
  EXPECT_EQ(undoCount(), undo);
  {
    EdgeDetectorForm form(ws, false);
    press(form, {"Apply"});
    form.close(DialogEnd::Closed);
  }
  EXPECT_EQ(bytesOf(doc().ImageBitmap), picture) << "closed any other way";
  {
    EdgeDetectorForm form(ws, false);
    // Accept without any Apply has nothing to commit.
    form.close(press(form, {"Accept"}));
  }
  EXPECT_EQ(undoCount(), undo) << "nothing applied, nothing pushed";
  {
    EdgeDetectorForm form(ws, false);
    form.values.detector = EdgeSobelVertical;
    // The expectation is that pressing "OK_btn" leaves the dialog open.
    EXPECT_EQ(press(form, {"Apply", "OK_btn"}), DialogEnd::Open);
    form.values.detector = EdgeContour7x7;
    const DialogEnd end = press(form, {"Apply", "Accept"});
    EXPECT_EQ(end, DialogEnd::Accepted);
    form.close(end);
  }
  EXPECT_EQ(undoCount(), undo + 1);
  // Only the 7 x 7 ring at distance 3 from (7,7) remains. The second Apply therefore works on the
  // original picture, not on the Sobel result.
  EXPECT_EQ(red(4, 7), 255) << "the ring of the second detector alone";
  EXPECT_EQ(red(7, 7), 0);
  EXPECT_EQ(red(0, 0), 0) << "nothing left of the first";
  EXPECT_EQ(bytesOf(doc().BackupBitmap), bytesOf(doc().ImageBitmap));
  ws.UndoStep();
  EXPECT_EQ(bytesOf(doc().ImageBitmap), picture);
}

TEST_F(ContourMaskTest, EdgeDialogRemembersItsSettingsEvenAfterDiscard) {
  newImage(5, 5);
  {
    EdgeDetectorForm form(ws, false);
    // EdgeParameters[0] selects the detector and EdgeParameters[6] the smoothing. Setting them
    // updates the form's values and its page.
    form.setValue(EdgeParameters[0], EdgeCotourDifference);
    form.setValue(EdgeParameters[6], 2);  // DiffSmoothing: Gauss 5x5
    EXPECT_EQ(form.page(), EdgeCotourDifference);
    form.defaultThreshold();
    // For Cotour Difference with smoothing 2 the default threshold is 6.
    EXPECT_EQ(form.values.threshold, 6);
    form.close(press(form, {"Discard"}));
  }
  // Discard restores the picture, yet the form's settings are still written back to the workspace.
  EXPECT_EQ(ws.edgeSettings.detector, EdgeCotourDifference);
  EXPECT_EQ(ws.edgeSettings.diffSmoothing, 2);
  EXPECT_EQ(ws.edgeSettings.threshold, 6);
  EdgeDetectorForm again(ws, false);
  EXPECT_EQ(again.values.threshold, 6);
  again.setValue(EdgeParameters[0], EdgeSobelHorizontal);
  // The Sobel rows report page -1.
  EXPECT_EQ(again.page(), -1);
}

TEST_F(ContourMaskTest, CotourDifferenceWithSmoothingLeavesBackupAsItWas) {
  newImage(12, 12);
  // A diagonal line in the blue bytes gives the difference detector something to find at every
  // smoothing.
  for (int y = 0; y < 12; ++y) doc().ImageBitmap.pictureRow(y)[3 * y] = 255;
  doc().BackupBitmap.copyFrom(doc().ImageBitmap);
  const std::vector<uint8_t> backup = bytesOf(doc().BackupBitmap);
  for (const int smoothing : {0, 1, 2, 3}) {
    EdgeDetectorForm form(ws, false);
    form.values.detector = EdgeCotourDifference;
    form.values.diffSmoothing = smoothing;
    form.apply();
    // Smoothing works on a copy, so Backup keeps its bytes across each Apply and Discard.
    EXPECT_EQ(bytesOf(doc().BackupBitmap), backup) << smoothing;
    form.close(DialogEnd::Discarded);
  }
}

TEST_F(ContourMaskTest, ContourDialogMakesTheContourAndRestoresThePicture) {
  newImage(15, 15, 0);
  doc().ImageBitmap.pictureRow(7)[3 * 7 + 0] = 255;
  doc().BackupBitmap.copyFrom(doc().ImageBitmap);
  const std::vector<uint8_t> picture = bytesOf(doc().ImageBitmap);
  ws.edgeSettings.detector = EdgeContour7x7;
  ws.edgeSettings.threshold = 1;
  int redraws = 0;
  {
    ContourForm form(ws);
    // Counts the redraw requests made after an Apply.
    form.edges().contourChanged = [&] { ++redraws; };
    EXPECT_EQ(form.boxCaption(), QStringLiteral("Contour empty"));
    press(form, {"Apply"});
    EXPECT_EQ(redraws, 1);
    form.close(DialogEnd::Closed);
  }
  // Closing any way but Discard keeps the contour built by Apply. The picture is restored, and
  // status panel 3 shows CLIP.
  ASSERT_TRUE(hasContour(doc()));
  // (4,7) is three columns left of the bright pixel, on the detector's ring.
  EXPECT_EQ(testing::at(*doc().ContourBitmap, 4, 7), 255);
  EXPECT_EQ(testing::at(*doc().ContourBitmap, 7, 7), 0);
  EXPECT_EQ(bytesOf(doc().ImageBitmap), picture);
  EXPECT_EQ(ws.status(3), QStringLiteral("Contour: CLIP"));

  ContourForm shown(ws);
  EXPECT_EQ(shown.boxCaption(), QStringLiteral("Current contour"));
  // A 15 x 15 picture fills the whole 150 x 150 preview.
  EXPECT_EQ(shown.previewRect(), QRect(0, 0, 150, 150));
  // With clipping off, closing changes the status to ON and keeps the contour.
  shown.values.clipToContour = 0;
  shown.close(DialogEnd::Closed);
  EXPECT_EQ(ws.status(3), QStringLiteral("Contour: ON"));
  EXPECT_TRUE(hasContour(doc()));

  ContourForm discarding(ws);
  discarding.close(press(discarding, {"Discard"}));
  EXPECT_FALSE(hasContour(doc()));
  EXPECT_EQ(ws.status(3), QStringLiteral("Contour: OFF"));
}

TEST_F(ContourMaskTest, ContourPreviewKeepsThePictureProportions) {
  EXPECT_EQ(contourPreviewRect(300, 100), QRect(0, 0, 150, 50));
  EXPECT_EQ(contourPreviewRect(100, 300), QRect(0, 0, 50, 150));
  // 150 * 3 / 7 = 64.28, cut down to 64 rows.
  EXPECT_EQ(contourPreviewRect(7, 3), QRect(0, 0, 150, 64));
}

TEST_F(ContourMaskTest, SizeChangesRevertAndClearDropTheContour) {
  newImage(10, 8);
  CreateContour(doc());
  ws.setStatus(3, QStringLiteral("Contour: CLIP"));
  // A size change drops the contour and sets panel 3 to OFF. The loop checks the same for tags 5
  // and 14.
  ASSERT_TRUE(ws.ResizeDocument(12, 9));
  EXPECT_FALSE(hasContour(doc()));
  EXPECT_EQ(ws.status(3), QStringLiteral("Contour: OFF"));
  for (const int tag : {5, 14}) {
    CreateContour(doc());
    ws.setStatus(3, QStringLiteral("Contour: CLIP"));
    ws.SettingsClick(tag);
    EXPECT_FALSE(hasContour(doc())) << tag;
    EXPECT_EQ(ws.status(3), QStringLiteral("Contour: OFF")) << tag;
  }
}

TEST_F(ContourMaskTest, ClippingContourEndsALineAtItsFirstPixel) {
  // Runs with clipping on, then off, on a new picture each time. With clipping on, the line from
  // column 2 to 25 stops before the contour pixel at (12,5), so column 20 keeps its grey.
  for (const int clip : {1, 0}) {
    newImage(30, 10);
    contourAt({{12, 5}});
    ws.contourSettings.clipToContour = clip;
    ws.brush.Style = 2;
    ws.brush.Size = 1;
    ws.brush.Step = 1;
    // Item 2 of PMenu12 selects the line tool, so one down and up draws a straight line.
    ws.popupClick(PopupMenu::PMenu12, 2);  // "Line"
    const int slot = ws.CurrentIndex();
    ws.PaintViewMouseDown(slot, Button::Left, {}, 2, 5);
    ws.PaintViewMouseUp(slot, Button::Left, {}, 25, 5);
    EXPECT_EQ(red(5, 5), 250) << clip;
    EXPECT_EQ(red(11, 5), 250) << clip;
    EXPECT_EQ(red(20, 5), clip ? 100 : 250) << clip;
    ws.SettingsClick(8);
  }
}

TEST_F(ContourMaskTest, InvertCommandsFlipTheirPlanes) {
  newImage(3, 2);
  doc().MaskBitmap.fill(10);
  // Tag 18 inverts Mask, so 10 becomes 245.
  ws.SettingsClick(18);
  EXPECT_EQ(testing::at(doc().MaskBitmap, 1, 1), 245);
  // Tag 19 inverts the contour and does nothing while there is none.
  ws.SettingsClick(19);  // no contour: nothing
  EXPECT_FALSE(hasContour(doc()));
  CreateContour(doc());
  ws.SettingsClick(19);
  // The test expects each byte of the newly created contour to read 155 after the inversion.
  EXPECT_EQ(testing::at(*doc().ContourBitmap, 0, 0), 255 - 100);
}

}  // namespace
}  // namespace q24
