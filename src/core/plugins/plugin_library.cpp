/*
 * Decides which plug-in files may be loaded, and holds one loaded library. trustedPluginPath
 * resolves the folder and the file with realpath. It accepts only a regular file lying directly in
 * that folder, where both the file and the folder are owned by the effective user or root and are
 * writable by neither group nor others. PluginLibrary::load opens only a path that check returns,
 * with every symbol bound at once and kept local. Symbols are then looked up through function().
 * The handle is closed by unload, by the next load, or by destruction.
 */
#include "plugins/plugin_library.h"

#include <QFile>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace q24 {

namespace {

std::string canonical(const QString& path) {
  char resolved[PATH_MAX];
  // Follows every link, so the result is the file's real location; empty when resolution fails.
  if (!::realpath(QFile::encodeName(path).constData(), resolved)) return {};
  return resolved;
}

// Owned by the user or root, and no one else may write to it.
bool ownedSafely(const struct stat& st) {
  // Group- or other-writable modes are refused even when the owner matches.
  return (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

const char* pluginSuffix(int kind) { return kind == VideoPlugin ? ".QPV" : ".QPI"; }

bool hasPluginSuffix(const QString& fileName, int kind) {
  const QLatin1String suffix(pluginSuffix(kind));
  // The name must be longer than the suffix, so ".QPI" alone is refused; "a.qpi" matches.
  return fileName.size() > suffix.size() && fileName.endsWith(suffix, Qt::CaseInsensitive);
}

QString trustedPluginPath(const QString& folder, const QString& fileName) {
  // Names that would step out of the folder or name it are refused before anything is resolved.
  if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..") ||
      fileName == QLatin1String("."))
    return {};
  const std::string dir = canonical(folder);
  if (dir.empty()) return {};
  const std::string file = canonical(folder + QLatin1Char('/') + fileName);
  // The resolved file must still lie directly in the folder.
  const size_t slash = file.rfind('/');
  // For dir "/home/u/plugins" (15 characters), "/home/u/plugins/a.QPI" has its last slash at 15
  // and passes. A link resolving into a subfolder or elsewhere fails.
  if (slash == std::string::npos || slash != dir.size() || file.compare(0, slash, dir) != 0) return {};
  struct stat dirStat {};
  struct stat fileStat {};
  if (::stat(dir.c_str(), &dirStat) != 0 || !S_ISDIR(dirStat.st_mode) || !ownedSafely(dirStat)) return {};
  if (::stat(file.c_str(), &fileStat) != 0 || !S_ISREG(fileStat.st_mode) || !ownedSafely(fileStat)) return {};
  return QFile::decodeName(file.c_str());
}

bool PluginLibrary::load(const QString& folder, const QString& fileName) {
  // Closes any earlier handle first, so reusing the object never holds two libraries.
  unload();
  const QString path = trustedPluginPath(folder, fileName);
  if (path.isEmpty()) return false;
  handle_ = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void PluginLibrary::unload() {
  if (!handle_) return;
  ::dlclose(handle_);
  handle_ = nullptr;
}

// Null before a successful load, so function() then gives null as well.
void* PluginLibrary::address(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

}  // namespace q24
