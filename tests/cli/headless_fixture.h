#pragma once
// A headless driver with its output and error streams, for tests that run
// scripts on it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/workspace.h"
#include "headless.h"

namespace q24::cli {

class HeadlessFixture : public ::testing::Test {
 protected:
  // Runs a script of several lines; the exit status.
  int run(const std::string& script) {
    std::istringstream in(script);
    return driver.run(in);
  }
  // Standard output since the last call.
  std::string output() { return take(out); }
  // The reasons failing lines printed since the last call.
  std::string error() { return take(err); }
  Workspace& ws() { return driver.workspace(); }

  std::ostringstream out, err;
  HeadlessDriver driver{out, err};

 private:
  static std::string take(std::ostringstream& stream) {
    std::string s = stream.str();
    stream.str({});
    return s;
  }
};

}  // namespace q24::cli
