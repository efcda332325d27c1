#pragma once
// SANE for the tests: only its test backend, configured per test. SANE reads
// its configuration once per process, so each configuration needs a process
// of its own (CTest runs every test case in one); a test asking for a second
// one in the same process is told so.

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <filesystem>

namespace q24::testing {

// Writes dll.conf (the test backend, or no backend at all) and test.conf with
// `lines` into a folder of the test's temporary directory and points SANE at
// it. False when SANE already took another folder in this process.
inline bool useSaneConfig(const std::string& name, const std::vector<std::string>& lines,
                          bool withBackend = true) {
  static std::string first;
  const char* tmp = std::getenv("Q24_TEST_TMP");
  const std::filesystem::path dir =
      std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string()) /
      ("sane-" + name);
  if (!first.empty()) return first == dir.string();
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "dll.conf") << (withBackend ? "test\n" : "");
  std::ofstream conf(dir / "test.conf");
  for (const std::string& l : lines) conf << l << '\n';
  conf.close();
  setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
  first = dir.string();
  return true;
}

// Small pictures: 31 x 39 at 10 dpi over the backend's 80 x 100 mm.
inline std::vector<std::string> saneLines(std::vector<std::string> extra) {
  std::vector<std::string> lines = {"number_of_devices 2", "resolution 10.0"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  return lines;
}

// A SANE folder like a desktop's: the test backend and genesys, a local-only
// backend that keeps statics of its own for its exit routine, with the
// system's configuration of it (without which it does not start). False
// when the system has no genesys configuration.
inline bool writeSaneFolderWithLocalBackend(const std::filesystem::path& dir) {
  const std::filesystem::path conf = "/etc/sane.d/genesys.conf";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(conf, ec)) return false;
  std::filesystem::create_directories(dir, ec);
  std::ofstream(dir / "dll.conf") << "test\ngenesys\n";
  std::ofstream(dir / "test.conf") << "number_of_devices 2\nresolution 10.0\n";
  std::filesystem::copy_file(conf, dir / "genesys.conf", std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

}  // namespace q24::testing

#define Q24_USE_SANE(name, ...)                                                           \
  do {                                                                                    \
    if (!::q24::testing::useSaneConfig(name, __VA_ARGS__))                                \
      GTEST_SKIP() << "SANE is configured once per process: run this case alone (ctest)"; \
  } while (0)
