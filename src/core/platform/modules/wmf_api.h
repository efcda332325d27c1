#pragma once
// The libwmf functions the metafile reader calls, as the metafile module
// hands them over (platform/modules/module_loader.h).

// After Qt: libwmf's headers define macros such as U8 and U16.
extern "C" {
#include <libwmf/api.h>
#include <libwmf/gd.h>
}

#include <cstdint>

namespace q24 {

inline constexpr const char* WmfModuleFile = "libq24_wmf.so";
inline constexpr uint32_t WmfModuleVersion = 1;

struct WmfApi {
  uint32_t version;
  decltype(&wmf_api_create) api_create;
  decltype(&wmf_api_destroy) api_destroy;
  decltype(&wmf_mem_open) mem_open;
  decltype(&wmf_mem_close) mem_close;
  decltype(&wmf_scan) scan;
  decltype(&wmf_display_size) display_size;
  decltype(&wmf_play) play;
  decltype(&wmf_gd_image_pixels) gd_image_pixels;
  decltype(&wmf_gd_function) gd_function;
};

}  // namespace q24
