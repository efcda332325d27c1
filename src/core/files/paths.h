#pragma once
// Where the program's files live: read-only data installed with it, and the
// user's writable folders under $XDG_DATA_HOME/Quirinova_24.

#include <QString>
#include <QStringList>

namespace q24 {

// The installed data folder (share/quirinova24 beside the executable's
// prefix), or the source tree's data folder when running from a build.
QString programDataFolder();
// $XDG_DATA_HOME/Quirinova_24/<name>; created when missing, and then, for
// "tiles", "textures" and "userdef", filled with the starter set.
QString userFolder(const QString& name);
// The installed starter set's folder of that name (tiles, textures,
// userdef), or the one a build made when running from the build tree.
QString starterSetFolder(const QString& name);
// The folders plug-ins are loaded from: the installed one,
// lib/quirinova24/plugins beside the executable's prefix (left out when it
// does not exist), then $XDG_DATA_HOME/Quirinova_24/plugins, created when
// missing with write permission for the user alone.
QStringList pluginFolders();
// The user's picture folder (or home), the open and save dialogs' start.
QString picturesFolder();

}  // namespace q24
