// Contours, masks and edge detectors from scripts: the dialogs' values set
// by name, their buttons clicked before the command that opens them, the
// contour read back with pixel and export.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "files/settings_store.h"
#include "headless_fixture.h"
#include "script_port.h"
#include "select/contour.h"

namespace q24::cli {
namespace {

// Each test starts from a black 15 x 15 picture with one white pixel at (7, 7), written into dir_
// and opened by the script line kept in Dot.
class HeadlessContour : public HeadlessFixture {
 protected:
  void SetUp() override {
    // Removing the settings file first means no stored values carry over between tests.
    QFile::remove(SettingsStore::filePath());
    // A black 15 x 15 picture with one white pixel in the middle.
    QImage dot(15, 15, QImage::Format_RGB32);
    dot.fill(Qt::black);
    dot.setPixel(7, 7, qRgb(255, 255, 255));
    const QString path = dir_.filePath(QStringLiteral("dot.png"));
    // A failed save stops SetUp, so the test body does not run with an empty Dot.
    ASSERT_TRUE(dot.save(path));
    Dot = "open " + path.toStdString() + "\n";
  }
  QTemporaryDir dir_;
  std::string Dot;
  // Runs state and returns the line for key without its newline, e.g. "undo: 1", or an empty
  // string when key is missing; it reads output() itself, so read the script's own output before
  // calling it.
  std::string stateLine(const std::string& key) {
    run("state\n");
    const std::string all = output();
    const size_t at = all.find(key + ":");
    // With no newline after the key, npos - at is so large that substr takes the rest of the text.
    return at == std::string::npos ? std::string() : all.substr(at, all.find('\n', at) - at);
  }
};

TEST_F(HeadlessContour, EdgeDialogAppliedAndAcceptedFromAScript) {
  ASSERT_EQ(run(Dot +
                "pixel 7 7\n"
                "set EdgeDetector 5\n"
                "set EdgeThreshold 32\n"
                "click Apply\n"
                "click Accept\n"
                "command 62\n"
                "pixel 4 7\n"
                "pixel 7 7\n"),
            ExitOk)
      << error();
  // The dot before the dialog, then after Accept: (4, 7) has turned white and the dot's centre
  // black.
  EXPECT_EQ(output(), "255 255 255\n255 255 255\n0 0 0\n");
  // Apply and Accept together leave one undo step.
  EXPECT_EQ(stateLine("undo"), "undo: 1");
  // Undo gives back the dot.
  ASSERT_EQ(run("command 11\npixel 7 7\n"), ExitOk) << error();
  EXPECT_EQ(output(), "255 255 255\n");
}

TEST_F(HeadlessContour, CancelAndDiscardLeaveThePicture) {
  ASSERT_EQ(run(Dot + "set EdgeDetector 5\n"), ExitOk) << error();
  // The scripts run in turn on one picture: cancel answered to OK_btn, then Discard after Apply,
  // both leave the dot, so the third still starts from it; only that one, closed by no button,
  // changes the picture.
  for (const char* script : {"answer cancel\nclick OK_btn\ncommand 62\npixel 7 7\npixel 4 7\n",
                             "click Apply\nclick Discard\ncommand 62\npixel 7 7\npixel 4 7\n",
                             "click Apply\ncommand 62\npixel 4 7\n"}) {
    // Clears leftover output so out holds this script's lines alone.
    output();
    ASSERT_EQ(run(script), ExitOk) << error();
    const std::string out = output();
    // Only the third script has command 62 directly before pixel 4, which tells it apart.
    if (std::string(script).find("command 62\npixel 4") != std::string::npos)
      EXPECT_EQ(out, "255 255 255\n") << "confirmed without a click: Accept";
    else
      EXPECT_EQ(out, "255 255 255\n0 0 0\n") << script;
  }
}

TEST_F(HeadlessContour, ContourDialogMakesTheContourForPixelAndExport) {
  QTemporaryDir dir;
  const std::string png = dir.filePath(QStringLiteral("contour.png")).toStdString();
  // Apply then command 24 makes a contour; pixel with Contour reads its plane (255 at (4, 7), 0 on
  // the dot) while the picture keeps its white dot.
  ASSERT_EQ(run(Dot +
                "set EdgeDetector 5\n"
                "set EdgeThreshold 32\n"
                "click Apply\n"
                "command 24\n"
                "status\n"
                "pixel 4 7 Contour\n"
                "pixel 7 7 Contour\n"
                "pixel 7 7\n"
                "export Contour " + png + "\n"),
            ExitOk)
      << error();
  const std::string out = output();
  // With ClipToContour at its value here, the status panel reads CLIP.
  EXPECT_NE(out.find("panel 3: Contour: CLIP\n"), std::string::npos) << out;
  EXPECT_NE(out.find("255\n0\n255 255 255\n"), std::string::npos) << out;
  EXPECT_EQ(stateLine("contour"), "contour: 1");
  const QImage exported(QString::fromStdString(png));
  ASSERT_EQ(exported.size(), QSize(15, 15));
  EXPECT_EQ(qGray(exported.pixel(4, 7)), 255);
  EXPECT_EQ(qGray(exported.pixel(7, 7)), 0);

  // Not clipping: "Contour: ON"; Discard deletes it: "Contour: OFF".
  ASSERT_EQ(run("set ClipToContour 0\ncommand 24\nstatus\nclick Discard\ncommand 24\nstatus\n"), ExitOk)
      << error();
  const std::string after = output();
  // ON comes from command 24 with clipping off; the later OFF follows Discard, which deletes the
  // contour, so the Contour plane can no longer be read.
  EXPECT_NE(after.find("panel 3: Contour: ON\n"), std::string::npos) << after;
  EXPECT_NE(after.find("panel 3: Contour: OFF\n"), std::string::npos) << after;
  EXPECT_EQ(stateLine("contour"), "contour: 0");
  EXPECT_EQ(run("pixel 1 1 Contour\n"), ExitFailedLine);
}

TEST_F(HeadlessContour, ApplyOnContourAndThroughMaskFromAScript) {
  ASSERT_EQ(run("new 10 10 1\n"
                "set ContourBlurKernel 3\n"
                "set BlurBeforeAction 0\n"
                "set EdgeDetector 0\n"
                "set EdgeThreshold 0\n"
                "click Apply\n"
                "command 24\n"
                "command 19\n"
                "set foreground 10 20 30\n"
                "command 16\n"
                "pixel 3 3\n"),
            ExitOk)
      << error();
  // A uniform picture has no edges: the inverted contour is 255 everywhere.
  EXPECT_EQ(output(), "10 20 30\n");
  // The earlier output has been read, so only this pixel line is compared.
  ASSERT_EQ(run("command 18\nset foreground 200 0 0\ncommand 17\npixel 3 3\n"), ExitOk) << error();
  EXPECT_EQ(output(), "10 20 30\n") << "an empty changed box: the mask pass walks nothing";
}

TEST_F(HeadlessContour, AutoMaskAndTheGreyValues) {
  ASSERT_EQ(run("new 4 4 1\n"
                "set grayMode 0\n"
                "params gray\n"
                "set grayGreen 100\n"
                "params gray\n"
                "answer cancel\n"
                "command 102\n"),
            ExitOk)
      << error();
  const std::string out = output();
  // The default grey weights, listed before grayGreen is changed.
  EXPECT_NE(out.find("grayRed 30 (0..100)\ngrayGreen 59 (0..100)\ngrayBlue 11 (0..100)\ngrayMode 0 (0..2)\n"),
            std::string::npos)
      << out;
  // Setting grayGreen to 100 changes all three weights to the values listed.
  EXPECT_NE(out.find("grayRed 50 (0..100)\ngrayGreen 99 (0..100)\ngrayBlue 18 (0..100)\n"), std::string::npos)
      << out;
  // The cancel answered before command 102 ends Auto mask with no undo step.
  EXPECT_EQ(stateLine("undo"), "undo: 0") << "cancel ends Auto mask";
  // A black picture weighs nothing: OK changes no pixel but takes the step.
  ASSERT_EQ(run("set foreground 255 0 0\nclick OK\ncommand 102\npixel 2 2\n"), ExitOk) << error();
  EXPECT_EQ(output(), "0 0 0\n");
  EXPECT_EQ(stateLine("undo"), "undo: 1");
}

TEST_F(HeadlessContour, UnknownButtonsAndNamesFail) {
  ASSERT_EQ(run("new 5 5\n"), ExitOk);
  EXPECT_EQ(run("click Nowhere\n"), ExitFailedLine);
  // An unknown button's message names the current action's panel and says no dialog has it.
  EXPECT_NE(error().find("TMenuDraw has no button \"Nowhere\" and no dialog has one"), std::string::npos);
  // A button of another dialog: the edge dialog has no OK.
  EXPECT_EQ(run("click OK\ncommand 62\n"), ExitFailedLine);
  // A button known to some dialog but not the one opened fails at the command that opens it.
  EXPECT_NE(error().find("command 62 (Edge detectors): the dialog has no button \"OK\""), std::string::npos);
  EXPECT_EQ(run("set EdgeThreshold 256\n"), ExitFailedLine);
  EXPECT_NE(error().find("EdgeThreshold: 256 is not in 0..255"), std::string::npos);
  // These dialog control names set edgeSettings fields directly; a window size of 0 is accepted.
  EXPECT_EQ(run("set ThreshEdit 12\nset WinSizeEdit 0\nset IsefSmoothing 100\n"), ExitOk) << error();
  EXPECT_EQ(ws().edgeSettings.threshold, 12);
  EXPECT_EQ(ws().edgeSettings.isefWindow, 0);
  EXPECT_EQ(ws().edgeSettings.isefSmoothing, 100);
  // Dialog buttons are known to ScriptPort; an action panel control such as Draw_LB1 is not.
  EXPECT_TRUE(ScriptPort::dialogButtonKnown("Thresh_btn"));
  EXPECT_FALSE(ScriptPort::dialogButtonKnown("Draw_LB1"));
}

}  // namespace
}  // namespace q24::cli
