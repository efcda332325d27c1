// Every test program runs in private folders (tests/run_isolated.sh, which
// CTest uses): tests delete and write the settings file and the user
// folders. A test program started by hand starts itself again through that
// script, before anything else runs, so it never touches the real ones.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool under(const char* variable, const char* root) {
  const char* value = std::getenv(variable);
  return value != nullptr && std::strncmp(value, root, std::strlen(root)) == 0;
}

bool isolated() {
  const char* root = std::getenv("Q24_TEST_TMP");
  return root != nullptr && *root != '\0' && under("HOME", root) && under("XDG_CONFIG_HOME", root) &&
         under("XDG_DATA_HOME", root) && under("XDG_RUNTIME_DIR", root) && under("SANE_CONFIG_DIR", root);
}

struct Isolation {
  Isolation() {
    if (isolated()) return;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    for (size_t at = 0; at < all.size();) {
      const size_t end = all.find('\0', at);
      words.emplace_back(all.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0 || words.empty()) {
      std::fprintf(stderr, "run this test through %s\n", Q24_RUN_ISOLATED);
      std::_Exit(2);
    }
    self[n] = '\0';
    words[0] = self;
    std::vector<char*> argv = {const_cast<char*>("/bin/sh"), const_cast<char*>(Q24_RUN_ISOLATED)};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv("/bin/sh", argv.data());
    std::fprintf(stderr, "cannot start the test through %s\n", Q24_RUN_ISOLATED);
    std::_Exit(2);
  }
} isolation;

}  // namespace
