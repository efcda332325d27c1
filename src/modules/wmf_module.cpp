// The metafile module: libwmf's functions and its bitmap device.

#include "platform/modules/wmf_api.h"

namespace {

const q24::WmfApi Api = {
    q24::WmfModuleVersion, wmf_api_create, wmf_api_destroy,     wmf_mem_open,    wmf_mem_close,
    wmf_scan,              wmf_display_size, wmf_play, wmf_gd_image_pixels, wmf_gd_function,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* q24_module_api() { return &Api; }
