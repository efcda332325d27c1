/*
 * Tests the list of recently used files. It keeps entries newest first, and adding a path already
 * in the list moves it to the top. The maximum defaults to 4 and is raised to 1 when set to 0.
 * Captions are shortened to 50 characters. The list is saved to and loaded from QSettings under
 * the "MRU Items" group, with keys File0, File1 and so on, newest first.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "files/recent_files.h"

namespace q24 {
namespace {

// Builds a QStringList from Latin-1 literals so the expected lists can be written inline.
QStringList paths(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* p : list) out << QString::fromLatin1(p);
  return out;
}

TEST(RecentFiles, NewestFirstAndAnOpenedEntryMovesToTheTop) {
  RecentFiles r;
  for (const char* p : {"/a.png", "/b.png", "/c.png"}) r.add(QString::fromLatin1(p));
  EXPECT_EQ(r.items(), paths({"/c.png", "/b.png", "/a.png"}));
  r.add(QStringLiteral("/a.png"));
  EXPECT_EQ(r.items(), paths({"/a.png", "/c.png", "/b.png"}));
  // An empty path is ignored, so the count stays at three.
  r.add(QString());
  EXPECT_EQ(r.items().size(), 3);
}

TEST(RecentFiles, KeepsAtMostTheMaximum) {
  RecentFiles r;
  EXPECT_EQ(r.maximum(), 4);
  for (const char* p : {"/1", "/2", "/3", "/4", "/5"}) r.add(QString::fromLatin1(p));
  EXPECT_EQ(r.items(), paths({"/5", "/4", "/3", "/2"}));
  r.setMaximum(2);
  EXPECT_EQ(r.items(), paths({"/5", "/4"}));
  // A maximum of zero is raised to one, which keeps only the newest entry.
  r.setMaximum(0);
  EXPECT_EQ(r.maximum(), 1);
  EXPECT_EQ(r.items(), paths({"/5"}));
}

TEST(RecentFiles, CaptionsAreAtMostFiftyCharacters) {
  const QString fifty =
      QStringLiteral("/") + QString(45, QLatin1Char('d')) + QStringLiteral(".png");
  // 1 + 45 + 4 makes exactly 50 characters, the limit, so this caption comes back unchanged.
  ASSERT_EQ(fifty.size(), 50);
  EXPECT_EQ(RecentFiles::caption(QStringLiteral("/pics/cat.jpg")), QStringLiteral("/pics/cat.jpg"));
  EXPECT_EQ(RecentFiles::caption(fifty), fifty);

  // A long folder keeps its start and the whole file name.
  const QString longFolder =
      QStringLiteral("/home/someone/") + QString(60, QLatin1Char('f')) + QStringLiteral("/cat.jpg");
  const QString c = RecentFiles::caption(longFolder);
  EXPECT_EQ(c.size(), 50);
  EXPECT_TRUE(c.startsWith(QStringLiteral("/home/someone/fff")));
  EXPECT_TRUE(c.endsWith(QStringLiteral(".../cat.jpg")));

  // A file name too long for that keeps its end.
  const QString longName =
      QStringLiteral("/p/") + QString(70, QLatin1Char('n')) + QStringLiteral(".bmp");
  const QString n = RecentFiles::caption(longName);
  EXPECT_EQ(n.size(), 50);
  // The name alone is 74 characters, so the folder cannot be kept. The caption is "..." plus the
  // last 47 characters, 50 in all.
  EXPECT_EQ(n, QStringLiteral("...") + longName.right(47));
}

TEST(RecentFiles, StoredUnderMruItemsAndReadBack) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("store.ini"));
  {
    RecentFiles r;
    r.setMaximum(3);
    // The comma checks that a path with a separator-like character round-trips through the INI
    // file unchanged.
    for (const char* p : {"/x, with comma.png", "/y.png", "/z.png"}) r.add(QString::fromLatin1(p));
    QSettings s(file, QSettings::IniFormat);
    // This leftover key lies beyond the saved count. The childKeys check below shows that save
    // drops it, leaving only File0 to File2.
    s.setValue(QStringLiteral("MRU Items/File7"), QStringLiteral("/stale.png"));
    r.save(s);
  }
  QSettings s(file, QSettings::IniFormat);
  s.beginGroup(QStringLiteral("MRU Items"));
  EXPECT_EQ(s.childKeys(), paths({"File0", "File1", "File2"}));
  EXPECT_EQ(s.value(QStringLiteral("File0")).toString(), QStringLiteral("/z.png"));
  s.endGroup();

  RecentFiles back;
  back.setMaximum(3);
  // load reads File0 first and keeps that order, so the list comes back newest first.
  back.load(s);
  EXPECT_EQ(back.items(), paths({"/z.png", "/y.png", "/x, with comma.png"}));

  // A smaller maximum reads only the newest entries.
  RecentFiles fewer;
  fewer.setMaximum(2);
  fewer.load(s);
  EXPECT_EQ(fewer.items(), paths({"/z.png", "/y.png"}));
}

TEST(RecentFiles, SkipsEmptyAndRepeatedEntries) {
  QTemporaryDir dir;
  QSettings s(dir.filePath(QStringLiteral("store.ini")), QSettings::IniFormat);
  s.setValue(QStringLiteral("MRU Items/File0"), QStringLiteral("/a.png"));
  s.setValue(QStringLiteral("MRU Items/File1"), QString());
  s.setValue(QStringLiteral("MRU Items/File2"), QStringLiteral("/a.png"));
  s.setValue(QStringLiteral("MRU Items/File3"), QStringLiteral("/b.png"));
  RecentFiles r;
  // This entry does not survive the load, so load replaces the list instead of merging into it.
  r.add(QStringLiteral("/gone.png"));
  r.load(s);
  EXPECT_EQ(r.items(), paths({"/a.png", "/b.png"}));
}

}  // namespace
}  // namespace q24
