// The plug-in verbs of scripts, with the test plug-ins installed before the
// driver starts.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "headless.h"
#include "test_plugins.h"

namespace q24::cli {
namespace {

using testing::installPlugin;

// Each test gets a fresh driver that writes into this fixture's own streams. The installed file
// names are the ones the listing shows in parentheses: qpi 0 is a_invert.QPI and qpi 1 is
// b_new.QPI, which is why the tests can address the plug-ins by those indices.
class HeadlessPlugins : public ::testing::Test {
 protected:
  void SetUp() override {
    installPlugin("invert.QPI", "a_invert.QPI");
    installPlugin("new_picture.QPI", "b_new.QPI");
    installPlugin("morph.QPV", "morph.QPV");
    driver = std::make_unique<HeadlessDriver>(out, err);
  }
  // The streams are members, so output and errors from every earlier run in the same test stay in
  // them unless cleared.
  int run(const std::string& script) {
    std::istringstream in(script);
    return driver->run(in);
  }

  std::ostringstream out, err;
  std::unique_ptr<HeadlessDriver> driver;
};

// Besides each plug-in's index, name and file, the listing ends with an extensions line, compared
// here exactly as printed.
TEST_F(HeadlessPlugins, ListsThePluginsFound) {
  EXPECT_EQ(run("plugins\n"), ExitOk);
  EXPECT_EQ(out.str(),
            "qpi 0: Invert (a_invert.QPI)\n"
            "qpi 1: New picture (b_new.QPI)\n"
            "qpv 0: Morph (morph.QPV)\n"
            "extensions: 1-1011-0\n");
}

// With no picture yet, the first "plugin qpi 0" prints "message 18" and the script goes on. After
// "new 4 3", pixel (0, 0) reads 0 0 0 after the invert and 255 255 255 after command 11. "plugin
// qpi 1" then adds a second document of 64 x 32, and describing qpi 1 prints only "message 17".
TEST_F(HeadlessPlugins, RunsAndDescribesPlugins) {
  EXPECT_EQ(run("plugin qpi 0\n"
                "new 4 3\n"
                "plugin qpi 0\n"
                "pixel 0 0\n"
                "command 11\n"
                "pixel 0 0\n"
                "plugin qpi 1\n"
                "state\n"
                "describe qpi 0\n"
                "describe qpi 1\n"),
            ExitOk);
  const std::string o = out.str();
  // Everything before "documents:" comes from the lines before state: one message and two pixels.
  EXPECT_EQ(o.substr(0, o.find("documents:")), "message 18\n0 0 0\n255 255 255\n");
  EXPECT_NE(o.find("documents: 2\n"), std::string::npos);
  EXPECT_NE(o.find("width: 64\nheight: 32\n"), std::string::npos);
  EXPECT_EQ(o.substr(o.find("description:")),
            "description: Inverts the picture\n"
            "description: with an undo step\n"
            "site: https://example.org/invert\n"
            "message 17\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(HeadlessPlugins, RefusesWrongWords) {
  struct Case {
    const char* line;
    const char* reason;
  };
  const Case cases[] = {
      {"plugin qpx 0", "line 1: plugin: \"qpx\" is not qpi or qpv\n"},
      {"plugin qpi 2", "line 1: plugin: index 2 is not in 0..1\n"},
      {"describe qpv x", "line 1: describe: index \"x\" is not a whole number\n"},
      {"plugin qpi", "line 1: usage: plugin qpi|qpv INDEX\n"},
      {"plugins 1", "line 1: usage: plugins\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // err is emptied before each case, so each expected reason is compared alone, without text
    // left by the earlier cases.
    err.str({});
    EXPECT_EQ(run(std::string(c.line) + "\n"), ExitFailedLine);
    EXPECT_EQ(err.str(), c.reason);
  }
}

}  // namespace
}  // namespace q24::cli
