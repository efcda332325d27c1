#pragma once
// The built test plug-ins (test_plugin.c) put into the private plug-in
// folder of an isolated test run, and the trace they write there.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include "files/paths.h"

namespace q24::testing {

// The user's plug-in folder of this run.
inline QString userPluginFolder() { return pluginFolders().constLast(); }

// Copies the built plug-in `built` (for example "invert.QPI") into the
// user's plug-in folder as `name`, with the given permissions; its path.
inline QString installPlugin(const QString& built, const QString& name, mode_t mode = 0644) {
  const QString target = QDir(userPluginFolder()).absoluteFilePath(name);
  QFile::remove(target);
  QFile::copy(QStringLiteral(Q24_TEST_PLUGIN_DIR "/") + built, target);
  ::chmod(QFile::encodeName(target).constData(), mode);
  return target;
}

inline QString traceFile() { return qEnvironmentVariable("Q24_TEST_TMP") + QStringLiteral("/plugin_trace.txt"); }

// The notes the plug-ins wrote since the last call, one a line.
inline QStringList takeTrace() {
  QFile f(traceFile());
  QStringList lines;
  if (f.open(QIODevice::ReadOnly))
    lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  f.remove();
  return lines;
}

}  // namespace q24::testing
