// The histogram and noise actions from scripts: their parameters set by the
// declared names and by the controls' names, and the pictures that result.
#include <gtest/gtest.h>

#include <string>

#include "headless_fixture.h"

namespace q24::cli {
namespace {

using HeadlessHistoNoiseTest = HeadlessFixture;

TEST_F(HeadlessHistoNoiseTest, HistogramOperationsApplyOnTheImage) {
  struct Case {
    const char* script;
    const char* pixel;  // "R G B" at (3, 3) of a picture of 200 100 50
  };
  const Case cases[] = {
      // "Low +": trunc(k * k / 255).
      {"set histoPredefinedIndex 3\n", "156 39 9"},
      // "Group colors" by the controls' names.
      {"set Histo_LB1 10\nset Histo_SE1 128\n", "128 0 0"},
      {"set Histo_LB1 10\nset histoGroupingInterval 0\n", "200 100 50"},
      // User mode without a ".LUT" file keeps the operation prepared last: "Low +" twice.
      {"set histoPredefinedIndex 3\ncommand 15\nset histoUserMode 1\n", "95 5 0"},
      // "Eq. channels" of a flat picture: every channel at the top.
      {"set histoPredefinedIndex 1\n", "255 255 255"},
  };
  for (const Case& c : cases) {
    for (int row = 0; row < ActionCount; ++row)
      if (ActionModule* m = ws().actionModule(row)) m->reset();
    ASSERT_EQ(run(std::string("set foreground 200 100 50\nnew 8 6 2\naction 11\n") + c.script +
                  "command 15\npixel 3 3\n"),
              ExitOk)
        << c.script << error();
    EXPECT_EQ(output(), std::string(c.pixel) + "\n") << c.script;
  }
  ASSERT_EQ(run("params histoGroupingInterval\nparams histoUserMode\n"), ExitOk) << error();
  EXPECT_EQ(output(), "histoGroupingInterval 2 (0..128)\nhistoUserMode 0 (0..1)\n");
  EXPECT_EQ(run("set histoPredefinedIndex 11\n"), ExitFailedLine);
}

TEST_F(HeadlessHistoNoiseTest, NoiseKindsBySeedAndByName) {
  // Uniform noise between 0 and 0 leaves the picture; by the controls' names.
  ASSERT_EQ(run("set foreground 200 100 50\nnew 8 6 2\naction 12\nset Noise_LB1 3\nset noiseLow 0\n"
                "set Noise_SEHigh 0\ncommand 15\npixel 3 3\n"),
            ExitOk)
      << error();
  EXPECT_EQ(output(), "200 100 50\n");
  // A walk and a texture again after the same seed: the same picture.
  auto picture = [this](int seed, const char* setup) {
    for (int row = 0; row < ActionCount; ++row)
      if (ActionModule* m = ws().actionModule(row)) m->reset();
    // "Marble" in "Mixed BF" first, for a picture of many colours.
    std::string script = "seed " + std::to_string(seed) +
                         "\nset foreground 200 100 50\nnew 8 6 2\naction 12\nset noiseType 7\ncommand 15\n";
    script += setup;
    script += "command 15\n";
    for (int y = 0; y < 6; ++y) script += "pixel 1 " + std::to_string(y) + "\npixel 6 " + std::to_string(y) + "\n";
    EXPECT_EQ(run(script), ExitOk) << error();
    return output();
  };
  for (const char* setup : {"set noiseType 2\nset noiseRange 4\nset noiseIterations 3\nset noiseWalkMode 2\n",
                            "set noiseType 8\nset noiseScale 2\nset noiseColorScheme 2\n"}) {
    const std::string first = picture(17, setup);
    EXPECT_EQ(picture(17, setup), first) << setup;
    EXPECT_NE(picture(18, setup), first) << setup;
  }
  ASSERT_EQ(run("params noiseKernelWidth\nparams noiseStdDev\n"), ExitOk) << error();
  EXPECT_EQ(output(), "noiseKernelWidth 40 (3..200)\nnoiseStdDev 255 (0..9999)\n");
  EXPECT_EQ(run("set noiseKernelHeight 201\n"), ExitFailedLine);
}

}  // namespace
}  // namespace q24::cli
