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

}  // namespace
}  // namespace q24::cli
