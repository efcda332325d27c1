#pragma once
// Plug-in libraries as the host loads them: only a file lying directly in
// one of the plug-in folders once links are resolved, owned by the user or
// root, and writable neither by anyone else nor through a folder others can
// write to; always by that absolute path, every symbol resolved at load
// time and kept out of the global namespace. Each use loads and unloads.

#include <QString>

namespace q24 {

// Plug-in kinds, as the menus and the extension list number them.
enum PluginKind { ImagePlugin = 0, VideoPlugin = 1 };
inline constexpr int PluginKindCount = 2;

// The file-name suffix of a kind, ".QPI" or ".QPV" (matched in any case).
const char* pluginSuffix(int kind);
bool hasPluginSuffix(const QString& fileName, int kind);

// The canonical absolute path `fileName` of `folder` may be loaded from, or
// an empty string when it may not.
QString trustedPluginPath(const QString& folder, const QString& fileName);

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary() { unload(); }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // Loads the file when it is trusted; false when it is not or does not load.
  bool load(const QString& folder, const QString& fileName);
  void unload();
  bool loaded() const { return handle_ != nullptr; }

  // An exported function, or null when the library has none of that name.
  template <typename Fn>
  Fn function(const char* name) const {
    return reinterpret_cast<Fn>(address(name));
  }

 private:
  void* address(const char* name) const;
  void* handle_ = nullptr;
};

// Runs a call into a plug-in; false when it threw.
template <typename F>
bool guardedCall(F&& call) noexcept {
  try {
    call();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace q24
