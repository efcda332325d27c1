#pragma once
// A file-size limit for the child process of a death test: writes beyond it
// fail with EFBIG, as on a full disk, without needing a full disk or root.

#include <sys/resource.h>

#include <csignal>

namespace q24::testing {

// From now on no file of this process grows beyond `bytes`. SIGXFSZ is
// ignored first, as the program's main does, so that the write fails
// instead of ending the process.
inline void limitFileSize(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace q24::testing
