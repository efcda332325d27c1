#include <gtest/gtest.h>

#include <QFile>

#include <sstream>
#include <string>
#include <vector>

#include "actions/draw.h"
#include "app/workspace.h"
#include "files/settings_store.h"
#include "headless.h"

namespace q24::cli {
namespace {

// The Image plane's bytes after a script, from a fresh driver.
std::vector<uint8_t> pictureAfter(const std::string& script, std::string* errors = nullptr) {
  QFile::remove(SettingsStore::filePath());
  std::ostringstream out, err;
  HeadlessDriver driver(out, err);
  std::istringstream in(script);
  EXPECT_EQ(driver.run(in), ExitOk) << err.str();
  if (errors) *errors = err.str();
  const ImageDocument* d = driver.workspace().CurrentDocument();
  if (!d || !d->hasImage()) return {};
  const Plane24& p = d->ImageBitmap;
  return {p.bits(), p.bits() + p.byteSize()};
}

std::string strokesAndApply(int seed) {
  return "new 64 48 0\n"
         "seed " + std::to_string(seed) + "\n"
         "set Globals/Pixelvary 30\n"
         "set Brushes/Random 2\n"
         "set foreground 200 40 10\n"
         "set background 0 90 250\n"
         "set Draw_LB2 2\n"
         "press 5 5\n"
         "move 30 20\n"
         "move 60 40\n"
         "release 60 40\n"
         "set Draw_LB1 4\n"
         "set Draw_LB2 1\n"
         "set Globals/Transparency 60\n"
         "command 15\n";
}

TEST(HeadlessDraw, StrokesAndApplyOnImageRepeatWithTheSeed) {
  const std::vector<uint8_t> first = pictureAfter(strokesAndApply(5));
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(pictureAfter(strokesAndApply(5)), first);
  // The seed does matter: the jitter and the chalk draw from it.
  EXPECT_NE(pictureAfter(strokesAndApply(6)), first);
  // And the strokes painted: the picture is not one colour.
  std::vector<uint8_t> blank = pictureAfter("new 64 48 0\n");
  EXPECT_NE(first, blank);
}

// With transparency 60 (a = 152 of 255) Draw on the whole image leaves
// (new * 103 + old * 152) / 255 on every pixel: over the untouched white and
// over a fully covered pixel of an earlier stroke.
TEST(HeadlessDraw, TransparencyMixesEveryPixelByHand) {
  QFile::remove(SettingsStore::filePath());
  std::ostringstream out, err;
  HeadlessDriver driver(out, err);
  std::istringstream in(
      "new 64 48 0\n"
      "set Brushes/Style 2\nset Brushes/Size 10\n"
      "set foreground 200 40 10\n"
      "press 5 5\nmove 30 5\nrelease 30 5\n"
      "pixel 20 5\npixel 20 40\n"
      "set background 0 90 250\n"
      "set Draw_LB2 1\n"
      "set Globals/Transparency 60\n"
      "command 15\n"
      "pixel 20 5\npixel 20 40\n");
  ASSERT_EQ(driver.run(in), ExitOk) << err.str();
  EXPECT_EQ(out.str(),
            "200 40 10\n"     // covered by the stroke
            "255 255 255\n"   // untouched
            "119 60 106\n"    // (0, 90, 250) over (200, 40, 10)
            "152 188 252\n")  // (0, 90, 250) over white
      << err.str();
}

TEST(HeadlessDraw, DrawParametersTakeTheirRanges) {
  QFile::remove(SettingsStore::filePath());
  std::ostringstream out, err;
  HeadlessDriver driver(out, err);
  std::istringstream ok("set Draw_LB1 -1\nset Draw_LB2 9\nset Draw_RG1 1\nset Draw_ed1 -3\nset Draw_chk1 1\n");
  ASSERT_EQ(driver.run(ok), ExitOk) << err.str();
  const DrawSettings& d = driver.workspace().findAction<DrawAction>()->settings;
  EXPECT_EQ(d.blendMode, -1);
  EXPECT_EQ(d.scheme, 9);
  EXPECT_TRUE(d.complement);
  EXPECT_EQ(d.bitShift, -3);
  EXPECT_TRUE(d.wrap);
  for (const char* bad : {"set Draw_LB1 21\n", "set Draw_LB2 10\n", "set Draw_ed1 8\n", "set Draw_RG1 2\n"}) {
    std::istringstream in(bad);
    EXPECT_EQ(driver.run(in), ExitFailedLine) << bad;
  }
  EXPECT_EQ(d.scheme, 9);
}

// params lists the declared controls with their values and ranges; click
// presses only buttons of the current action's panel.
TEST(HeadlessDraw, ParamsAndClickReadTheDeclaration) {
  QFile::remove(SettingsStore::filePath());
  std::ostringstream out, err;
  HeadlessDriver driver(out, err);
  std::istringstream listing("set Draw_LB2 4\nparams Draw_\n");
  ASSERT_EQ(driver.run(listing), ExitOk) << err.str();
  EXPECT_NE(out.str().find("Draw_LB1 0 (-1..20)"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Draw_LB2 4 (0..9)"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Draw_ed1 0 (-7..7)"), std::string::npos) << out.str();
  std::istringstream click("click Draw_LB1\n");
  EXPECT_EQ(driver.run(click), ExitFailedLine);
  EXPECT_NE(err.str().find("TMenuDraw has no button \"Draw_LB1\""), std::string::npos) << err.str();
}

}  // namespace
}  // namespace q24::cli
