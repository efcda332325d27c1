#pragma once
// The SANE functions scanning calls, as the scanning module hands them over
// (platform/modules/module_loader.h).

#include <sane/sane.h>

#include <cstdint>

namespace q24 {

inline constexpr const char* SaneModuleFile = "libq24_sane.so";
inline constexpr uint32_t SaneModuleVersion = 1;

struct SaneApi {
  uint32_t version;
  decltype(&sane_init) init;
  decltype(&sane_exit) exit;
  decltype(&sane_get_devices) get_devices;
  decltype(&sane_open) open;
  decltype(&sane_close) close;
  decltype(&sane_start) start;
  decltype(&sane_get_parameters) get_parameters;
  decltype(&sane_read) read;
  decltype(&sane_cancel) cancel;
};

}  // namespace q24
