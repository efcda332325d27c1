#pragma once
// The libraries only some files need (FFmpeg for AVI, libwmf for metafiles,
// SANE for scanning) are reached through small modules of our own, loaded
// on first use by absolute path, so starting the program never relocates
// them. A module exports one function, q24_module_api, answering a table
// of the library's functions whose first field is the table's version.

#include <QString>

#include <cstdint>

namespace q24 {

struct LoadedModule {
  const void* api = nullptr;  // the module's table; null when it could not be loaded
  QString error;              // why not, in the loader's words; empty once loaded
};

// lib/quirinova24/modules beside the executable's prefix. A program of the
// build tree (the editor or a test run from there) uses the build tree's
// modules.
QString moduleFolder();

// Modules come from `folder` from now on; empty restores moduleFolder().
// Tests use it to see what a missing module does.
void setModuleFolder(const QString& folder);

// Loads `file` from the module folder once per process and keeps it loaded.
// A module whose table has another version counts as missing.
const LoadedModule& loadModule(const char* file, uint32_t version);

}  // namespace q24
