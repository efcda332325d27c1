// The scanning module: SANE's functions.

#include "platform/modules/sane_api.h"

namespace {

// The field order of SaneApi must be kept, since this initializer is positional; the version comes
// first.
const q24::SaneApi Api = {
    q24::SaneModuleVersion, sane_init,  sane_exit,           sane_get_devices, sane_open,
    sane_close,             sane_start, sane_get_parameters, sane_read,        sane_cancel,
};

}  // namespace

// C linkage and default visibility export the entry point by its plain name. It returns the static
// table.
extern "C" __attribute__((visibility("default"))) const void* q24_module_api() { return &Api; }
