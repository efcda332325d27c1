#pragma once
// The recently used pictures of "Reopen": newest first, at most a maximum
// set once when the settings are read, kept in the settings file under
// "MRU Items". Entries are never removed by opening them, nor when their
// file has gone.

#include <QString>
#include <QStringList>

class QSettings;

namespace q24 {

class RecentFiles {
 public:
  static constexpr int DefaultMaximum = 4;
  static constexpr int CaptionLength = 50;
  static constexpr const char* Group = "MRU Items";

  const QStringList& items() const { return items_; }
  int maximum() const { return maximum_; }
  // At least 1; the oldest entries beyond it go.
  void setMaximum(int maximum);
  // Puts the path at the top; an entry of the same path moves there.
  void add(const QString& path);

  // The menu text of a path: at most CaptionLength characters. A longer path
  // keeps its start and its file name with "..." between them, or the end
  // of a file name too long for that.
  static QString caption(const QString& path);

  // Reads the group's entries File0, File1, ... (as many as the maximum);
  // empty entries are skipped.
  void load(QSettings& settings);
  // Rewrites the group with the current entries.
  void save(QSettings& settings) const;

 private:
  QStringList items_;
  int maximum_ = DefaultMaximum;
};

}  // namespace q24
