#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/gui_main.h"
#include "files/scanner.h"
#include "headless.h"

namespace {

bool displayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char* argv[]) {
  // A write beyond a file-size limit fails with EFBIG and is reported like
  // any failed save, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    q24::cli::printUsage(std::cout);
    return 0;
  }
  int status = 0;
  // Scripts need no display.
  if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) {
    status = q24::cli::headlessMain(argc, argv);
  } else if (!displayAvailable()) {
    std::fprintf(stderr,
                 "quirinova24: no display found: set DISPLAY or WAYLAND_DISPLAY to start the "
                 "editor, or run a script with --headless\n");
    return 1;
  } else {
    status = q24::runGui(argc, argv);
  }
  // Every workspace is gone, and with it every lookup and scan: SANE ends
  // here, while the backends it loaded are still whole.
  q24::endScanning();
  return status;
}
