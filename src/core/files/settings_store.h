#pragma once
// The settings kept between runs: read once at start, written once at
// closing, in an INI file under $XDG_CONFIG_HOME/Quirinova_24. Each entry of
// the table binds a section and key to the workspace field it fills.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

#include "files/safe_write.h"

namespace q24 {

class Workspace;

class SettingsStore {
 public:
  enum class Type { Int, Bool, String };
  struct Range {
    int min;
    int max;
  };
  struct Entry {
    const char* section;
    const char* key;
    Type type;
    std::function<QVariant()> get;       // the value to write
    std::function<void(QVariant)> set;   // takes a value of the entry's type
    QVariant fixedDefault;               // null: the field's current value
    // The values the controls editing the key allow, where the design bounds
    // them: an Int entry's range, a String entry's choices (empty: any text).
    std::optional<Range> range = std::nullopt;
    QStringList choices = {};
  };

  // Every key of the store, in reading order, bound to `ws`.
  static std::vector<Entry> table(Workspace& ws);
  // Looks up "Section/Key"; nullptr when there is no such key.
  static const Entry* find(const std::vector<Entry>& table, const QString& sectionSlashKey);

  // A missing or unreadable file, section or key gives the defaults.
  void load(Workspace& ws);
  // Writes every key; keys of the file this program does not know stay. A
  // failed write leaves the old file as it was.
  WriteStatus save(Workspace& ws);
  // The file the store uses.
  static QString filePath();
};

}  // namespace q24
