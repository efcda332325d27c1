/*
 * Finds the folder that holds the program's helper modules, and loads a module from there at most
 * once per process. The folder is either one set by setModuleFolder or one worked out from where
 * the running executable lies. loadModule turns a file name into an absolute path in that folder,
 * opens the library and asks its q24_module_api export for a table. It keeps the table only when
 * the table's leading uint32_t equals the requested version. The outcome, a table or an error
 * text, is stored under that path, so later calls give the same answer without loading again, even
 * after a failure. One mutex guards the chosen folder and the store.
 */
#include "platform/modules/module_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace q24 {

namespace {

// Guards chosenFolder and loaded; moduleFolder takes it too, so loadModule calls moduleFolder
// before locking rather than while holding it.
std::mutex loaderMutex;
QString chosenFolder;
// Keyed by absolute path: entries never move, so references stay valid.
std::map<QString, LoadedModule> loaded;

// Resolves the /proc/self/exe link to the executable's real path; empty when that fails.
QString executableFolder() {
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
}

QString defaultFolder() {
  const QString appDir = executableFolder();
  const QString installed =
      QDir::cleanPath(QDir(appDir).absoluteFilePath(QStringLiteral("../lib/quirinova24/modules")));
  // With the executable at /usr/bin, this gives /usr/lib/quirinova24/modules, and an existing
  // folder there is always preferred.
  if (appDir.isEmpty() || QDir(installed).exists()) return installed;
  const QString build = QFileInfo(QStringLiteral(Q24_BUILD_DIR)).canonicalFilePath();
  // Appending '/' keeps a sibling folder such as /src/build2 from matching /src/build; only the
  // build folder itself or something inside it counts.
  if (!build.isEmpty() && (appDir == build || appDir.startsWith(build + QLatin1Char('/'))))
    return QStringLiteral(Q24_BUILD_MODULE_DIR);
  // Missing: the error then names where the module was looked for.
  return installed;
}

}  // namespace

QString moduleFolder() {
  std::lock_guard lock(loaderMutex);
  return chosenFolder.isEmpty() ? defaultFolder() : chosenFolder;
}

void setModuleFolder(const QString& folder) {
  std::lock_guard lock(loaderMutex);
  chosenFolder = folder;
}

const LoadedModule& loadModule(const char* file, uint32_t version) {
  const QString path = QDir(moduleFolder()).absoluteFilePath(QString::fromLatin1(file));
  std::lock_guard lock(loaderMutex);
  // The entry is added before loading is tried, so a failed load stays recorded and is never
  // retried for that path.
  auto [at, added] = loaded.try_emplace(path);
  LoadedModule& m = at->second;
  if (!added) return m;
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    m.error = why ? QString::fromLocal8Bit(why) : path + QStringLiteral(": cannot be loaded");
    return m;
  }
  using Entry = const void* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, "q24_module_api"));
  const void* api = entry ? entry() : nullptr;
  // The table's first field must be its version, which is why every table struct starts with
  // uint32_t version.
  if (!api || *static_cast<const uint32_t*>(api) != version) {
    m.error = path + QStringLiteral(": not a module of this program's version");
    dlclose(handle);
    return m;
  }
  m.api = api;
  return m;
}

}  // namespace q24
