// The 3 x 3 filters, the library filters and the 7 x 7 convolution from
// scripts: parameters set by their names and their controls' names, lists
// that load their kernels, buttons pressed with `click`, user kernel files.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include "headless_fixture.h"

namespace q24::cli {
namespace {

using HeadlessFiltersTest = HeadlessFixture;

TEST_F(HeadlessFiltersTest, FiltersApplyOnTheImageWithTheirParameters) {
  struct Case {
    const char* script;
    const char* pixels;  // "R G B" at (3, 3), then at (0, 0)
  };
  const Case cases[] = {
      // A flat picture stays flat under "Blur"; a centre of 10 doubles the sum.
      {"action 6\nset Flt3BuiltIn 1\n", "200 100 50\n200 100 50\n"},
      {"action 6\nset Flt3BuiltIn 1\nset FilterA_k4 10\nset FilterA_ed1 1\n", "255 201 101\n255 201 101\n"},
      // 42 of the 49 cells inside the picture at (3, 3), 16 at (0, 0): 3 * n / 128 of the value.
      {"action 9\n", "196 98 49\n75 37 18\n"},
      // With Wrap all 49: 147 / 128.
      {"action 9\nset Conv_chk1 1\n", "229 114 57\n229 114 57\n"},
      {"action 9\nclick Conv_sum\nset Conv7Bias 7\n", "7 7 7\n7 7 7\n"},
      // Outside the picture reads 0 without Wrap.
      {"action 8\nset IplFilter 14\n", "200 100 50\n0 0 0\n"},
      {"action 8\nset FilterB_LB1 14\nset IplWrap 1\n", "200 100 50\n200 100 50\n"},
  };
  for (const Case& c : cases) {
    for (int row = 0; row < ActionCount; ++row)
      if (ActionModule* m = ws().actionModule(row)) m->reset();
    ASSERT_EQ(run(std::string("set foreground 200 100 50\nnew 8 6 2\n") + c.script + "command 15\npixel 3 3\npixel 0 0\n"),
              ExitOk)
        << c.script << error();
    EXPECT_EQ(output(), c.pixels) << c.script;
  }
}

TEST_F(HeadlessFiltersTest, ListsLoadKernelsAndSizesMoveTheirAnchors) {
  ASSERT_EQ(run("action 6\nset FilterA_LB1 27\nparams Flt3Kernel[2]\nparams Flt3Type\n"), ExitOk) << error();
  EXPECT_EQ(output(), "Flt3Kernel[2] 10 (-1000000..1000000)\nFlt3Type 5 (0..5)\n");
  ASSERT_EQ(run("action 9\nset Conv_LB1 8\nparams Conv7Div\nparams Conv7Kernel[24]\n"), ExitOk) << error();
  EXPECT_EQ(output(), "Conv7Div 36 (1..1000000)\nConv7Kernel[24] 0 (-1000000..1000000)\n");
  ASSERT_EQ(run("action 8\nset FilterB_ed1 9\nparams IplAnchorX\n"), ExitOk) << error();
  EXPECT_EQ(output(), "IplAnchorX 4 (0..14)\n");
  ASSERT_EQ(run("set IplSizeX 16\n"), ExitFailedLine);
}

TEST_F(HeadlessFiltersTest, UserKernelsAreSavedAndReadBack) {
  QTemporaryDir user;
  ws().directories.ImageUser = user.path();
  ws().RebuildUserFileLists();
  ASSERT_EQ(run("action 6\nset Flt3BuiltIn 21\nset Flt3Kernel[8] -4\nset Flt3Div 0\nclick FilterA_save\n"), ExitOk)
      << error();
  EXPECT_EQ(QFileInfo(user.filePath(QStringLiteral("MyFile.F33"))).size(), 270);
  ASSERT_EQ(run("set Flt3BuiltIn 0\nset Flt3User 0\nparams Flt3Kernel[8]\nparams Flt3Div\nparams Flt3Type\n"), ExitOk)
      << error();
  // The saved divisor is the one used: 0 became 1.
  EXPECT_EQ(output(), "Flt3Kernel[8] -4 (-1000000..1000000)\nFlt3Div 1 (-1000000..1000000)\nFlt3Type 3 (0..5)\n");
}

}  // namespace
}  // namespace q24::cli
