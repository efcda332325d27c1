// The colour, shift and twist actions from scripts: parameters set by their
// own names and by their controls' names, lists that run what their click
// runs, buttons pressed with `click`, and the pictures that result.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include "headless_fixture.h"

namespace q24::cli {
namespace {

using HeadlessColourTest = HeadlessFixture;

TEST_F(HeadlessColourTest, ActionsApplyOnTheImageWithTheirParameters) {
  struct Case {
    const char* script;
    const char* pixel;  // "R G B" at (3, 3) afterwards
  };
  const Case cases[] = {
      // Red doubled by +100 "Current %", green halved by the middle slider's control.
      {"action 1\nset AdjustValue[2] 100\nset Adjust_trk2 -50\n", "255 50 50"},
      {"action 1\nset AdjustMode 1\nset AdjustMaxPercent 1\nset Adjust_trk1 20\n", "225 100 50"},
      // "Max (Red, Green. Blue)".
      {"action 2\nset ColorsMode 6\n", "200 200 200"},
      // "Treshold": at or below the lower threshold (128) the lower value,
      // above the upper one (192) the upper value (yellow).
      {"action 2\nset Colors_LB1 16\nset CastColour[2] 1 2 3\n", "255 2 3"},
      // "Normal" by (1, -1) on a flat picture changes nothing; "SUB" of itself gives black.
      {"action 5\n", "200 100 50"},
      {"action 5\nset ShiftMode 5\n", "0 0 0"},
      {"action 10\nset TwistBuiltIn 5\n", "0 100 50"},
      // "Go to black & white": each channel the byte sum less 255.
      {"action 10\nset Twist_LB1 16\n", "95 95 95"},
  };
  for (const Case& c : cases) {
    for (int row = 0; row < ActionCount; ++row)
      if (ActionModule* m = ws().actionModule(row)) m->reset();
    ASSERT_EQ(run(std::string("set foreground 200 100 50\nnew 8 6 2\n") + c.script + "command 15\npixel 3 3\n"),
              ExitOk)
        << c.script << error();
    EXPECT_EQ(output(), std::string(c.pixel) + "\n") << c.script;
  }
}

TEST_F(HeadlessColourTest, ParamsListTheDeclaredNamesAndClickPressesTheButtons) {
  ASSERT_EQ(run("action 1\nset AdjustLock 1\nset AdjustValue[0] 30\nparams AdjustValue\n"), ExitOk) << error();
  EXPECT_EQ(output(), "AdjustValue[2] 30 (-100..100)\nAdjustValue[1] 30 (-100..100)\nAdjustValue[0] 30 (-100..100)\n");
  ASSERT_EQ(run("click Adjust_btn3\nparams AdjustValue[1]\n"), ExitOk) << error();
  EXPECT_EQ(output(), "AdjustValue[1] 0 (-100..100)\n");

  ASSERT_EQ(run("action 5\nclick ShiftNW\nclick ShiftNW\nset ShiftBumpScale 1.75\nparams ShiftOffset\nparams ShiftBump\n"),
            ExitOk)
      << error();
  EXPECT_EQ(output(), "ShiftOffsetUD 1 (-2147483648..2147483647)\nShiftOffsetLR -1 (-2147483648..2147483647)\n"
                      "ShiftBumpScale 1 (0..4, real)\n");
  ASSERT_EQ(run("set ShiftOffsetLR 4000000000\n"), ExitFailedLine);
  EXPECT_NE(error().find("ShiftOffsetLR: \"4000000000\" is not a whole number"), std::string::npos);
  ASSERT_EQ(run("set ShiftLR -2000000000\nparams ShiftOffsetLR\n"), ExitOk) << error();
  EXPECT_EQ(output(), "ShiftOffsetLR -2000000000 (-2147483648..2147483647)\n");

  ASSERT_EQ(run("action 10\nset TwistBuiltIn 12\nparams TwistMatrix[3]\nset Twist_cell3 -0.125\nparams TwistMatrix[3]\n"),
            ExitOk)
      << error();
  EXPECT_EQ(output(), "TwistMatrix[3] -16 (-2147483648..2147483647, real)\n"
                      "TwistMatrix[3] -0.125 (-2147483648..2147483647, real)\n");
  for (const char* bad : {"set TwistScaling 3\n", "set TwistBuiltIn 17\n", "set ColorsMode 17\n",
                          "set FBTolerance 256\n", "set AdjustValue[1] 101\n", "set TwistMatrix[0] nan\n"}) {
    EXPECT_EQ(run(std::string("action 10\n") + bad), ExitFailedLine) << bad;
    error();
  }
  ASSERT_EQ(run("click Twist_LB1\n"), ExitFailedLine);
  EXPECT_NE(error().find("TMenuTwist has no button \"Twist_LB1\""), std::string::npos);
}

TEST_F(HeadlessColourTest, TwistSavesAUserFileAndReadsItBack) {
  QTemporaryDir user;
  ws().directories.ImageUser = user.path();
  ws().RebuildUserFileLists();
  ASSERT_EQ(run("action 10\nset TwistBuiltIn 7\nset TwistMatrix[1] 0.75\nset TwistScaling 0\nclick Twist_save\n"),
            ExitOk)
      << error();
  EXPECT_EQ(QFileInfo(user.filePath(QStringLiteral("MyFile.C44"))).size(), 162);
  // Another row, then the user list: the saved matrix comes back.
  ASSERT_EQ(run("set TwistBuiltIn 0\nset TwistUser 0\nparams TwistMatrix[1]\nparams TwistScaling\nparams TwistUserMode\n"),
            ExitOk)
      << error();
  EXPECT_EQ(output(), "TwistMatrix[1] 0.75 (-2147483648..2147483647, real)\nTwistScaling 0 (0..2)\n"
                      "TwistUserMode 1 (0..1)\n");
  // "Twists" again reloads the built-in row.
  ASSERT_EQ(run("set TwistUserMode 0\nparams TwistMatrix[1]\n"), ExitOk) << error();
  EXPECT_EQ(output(), "TwistMatrix[1] 0.3333333 (-2147483648..2147483647, real)\n");
}

}  // namespace
}  // namespace q24::cli
