// The real executable on scripts, with no display in its environment.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <string>

#include "files/sane_test_config.h"

namespace {

// status stays -1 when the program does not start in time, does not finish in time, or ends
// abnormally, for example by a signal. out and err then stay empty, so an expected status of 2
// fails rather than passing by accident.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Both defaults leave the child's environment and limits as the test process has them.
struct RunOptions {
  QString saneFolder;        // SANE_CONFIG_DIR of the run; empty: the test's own
  rlim_t fileSizeLimit = 0;  // RLIMIT_FSIZE of the run; 0: none
};

// Removing the display variables makes the child run with no display to reach. Waits at most 30 s
// for the start and 60 s for the end.
ProgramRun runProgram(const QStringList& args, const QByteArray& input = {}, const RunOptions& options = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  if (!options.saneFolder.isEmpty()) env.insert(QStringLiteral("SANE_CONFIG_DIR"), options.saneFolder);
  p.setProcessEnvironment(env);
  if (options.fileSizeLimit > 0)
    // Only the limit: that SIGXFSZ is ignored is the program's own doing
    // (an ignored signal would be inherited).
    p.setChildProcessModifier([limit = options.fileSizeLimit] {
      rlimit r{};
      getrlimit(RLIMIT_FSIZE, &r);
      r.rlim_cur = limit;
      setrlimit(RLIMIT_FSIZE, &r);
    });
  p.start(QStringLiteral(Q24_EXECUTABLE), args);
  ProgramRun r;
  if (!p.waitForStarted(30000)) return r;
  p.write(input);
  // With "-" the program reads its script from standard input up to its end; without closing the
  // channel the read would not end and the wait would time out.
  p.closeWriteChannel();
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return r;
  r.status = p.exitCode();
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

// Returns an empty array when the file cannot be opened, which never equals the 300 bytes a test
// wrote.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two new documents, then command 97. The state shows a third document that is current (index 2)
// and has the 320 x 200 size of the document current before it.
TEST(HeadlessProgram, ClonesAndReportsFromStandardInput) {
  const ProgramRun r = runProgram({QStringLiteral("--headless"), QStringLiteral("-")},
                                  "new 640 480 1\nnew 320 200 0\ncommand 97\nstate\nstatus\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "message 31\n"
            "documents: 3\n"
            "current: 2\n"
            "slots: 0 1 2\n"
            "pages: 0 1 2\n"
            "file: Untitled2.bmp\n"
            "untitled: 1\n"
            "width: 320\n"
            "height: 200\n"
            "zoom: 100\n"
            "origin: 0 0\n"
            "centred: 0\n"
            "undo: 0\n"
            "action: 0\n"
            "toolstate: 0\n"
            "dragmode: 0\n"
            "contour: 0\n"
            "caption: Quirinova_24  - Untitled2.bmp\n"
            "foreground: 255 255 255\n"
            "background: 0 0 0\n"
            "panel 0: Drawing ...\n"
            "panel 1: X =  Y =\n"
            "panel 2: 320 * 200\n"
            "panel 3: Contour: OFF\n"
            "panel 4: Restrict: 0\n"
            "panel 5: Free Hand\n");
}

TEST(HeadlessProgram, FailingLineEndsWithStatusTwo) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("script.q24"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("new 4 4 1\npixel 3 3\n\npixel 4 0\nstate\n");
  file.close();
  const ProgramRun r = runProgram({QStringLiteral("--headless"), path});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "0 0 0\n");
  EXPECT_EQ(r.err, "line 4: pixel: (4, 0) is outside the 4 x 4 picture\n");
}

// Each verb must start an indented line and be followed by a space or a line end. A missing or
// unreadable script ends with status 1, apart from the 2 that a failing line gives.
TEST(HeadlessProgram, UsageAndUnreadableScripts) {
  const ProgramRun help = runProgram({QStringLiteral("--help")});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: quirinova24", 0), 0u) << help.out;
  for (const char* verb :
       {"new", "open", "saveas", "command", "answer", "action", "popup", "set", "brush", "params",
        "press",
        "move", "release", "doc", "seed", "pixel", "export", "status", "state"})
    EXPECT_TRUE(help.out.find(std::string("\n  ") + verb + ' ') != std::string::npos ||
                help.out.find(std::string("\n  ") + verb + '\n') != std::string::npos)
        << verb;
  EXPECT_NE(help.out.find("never writes the stored settings"), std::string::npos);

  const ProgramRun bare = runProgram({QStringLiteral("--headless")});
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(bare.out, "");
  EXPECT_NE(bare.err.find("usage: quirinova24"), std::string::npos);

  const ProgramRun missing =
      runProgram({QStringLiteral("--headless"), QStringLiteral("/nonexistent/script.q24")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "quirinova24: cannot read the script \"/nonexistent/script.q24\"\n");
}

// SANE's backends keep statics of their own that their exit routine uses:
// SANE ends before main returns, and is started only by a script that scans.
TEST(HeadlessProgram, EndsCleanlyWithALocalScannerBackendConfigured) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  if (!q24::testing::writeSaneFolderWithLocalBackend(dir.path().toStdString()))
    GTEST_SKIP() << "no genesys configuration on this system";
  struct Case {
    const char* script;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {"state\n", 0, ""},
      {"bogus\n", 2, "line 1: unknown command \"bogus\"\n"},
      // Select source and Acquire look the sources up, loading every backend.
      {"command 10\nstate\n", 0, ""},
      {"command 9\nstate\n", 0, ""},
      {"command 10\nbogus\n", 2, "line 2: unknown command \"bogus\"\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = runProgram({QStringLiteral("--headless"), QStringLiteral("-")}, c.script,
                                    {dir.path(), 0});
    EXPECT_EQ(r.status, c.status) << c.script << r.err;
    EXPECT_EQ(r.err, c.err) << c.script;
  }
  // After command 9 the state still reports a single document.
  const ProgramRun scanned = runProgram({QStringLiteral("--headless"), QStringLiteral("-")},
                                        "command 9\nstate\n", {dir.path(), 0});
  EXPECT_NE(scanned.out.find("documents: 1\n"), std::string::npos) << scanned.out;
}

// A save that cannot complete (here beyond a file-size limit, as on a full
// disk) leaves the old file as it was, leaves nothing beside it, and fails
// the script's line.
TEST(HeadlessProgram, SavesBeyondAFileSizeLimitKeepTheOldFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path();
  struct Case {
    const char* file;
    const char* script;  // %1 stands for the folder
    rlim_t limit;
    const char* error;   // %1 stands for the folder
  };
  const Case cases[] = {
      {"old.bmp", "new 64 64\nsaveas %1/old.bmp\nstate\n", 4096,
       "line 2: command 4 (Save As...): Save error: %1/old.bmp could not be written: File too large\n"},
      {"old.QBR", "set Directory/ImageUser %1\nbrush save old \"new description\"\nstate\n", 512,
       "line 2: brush save: Save error: %1/old.QBR could not be written: File too large\n"},
  };
  for (const Case& c : cases) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(c.file));
    // Old contents: 300 bytes of i * 7 truncated to char, so any partial overwrite would change
    // the compared bytes.
    QByteArray old(300, '\0');
    for (int i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i * 7);
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(old);
    }
    const QString script = QString::fromLatin1(c.script).arg(folder);
    // An empty QString keeps the test's own SANE setting; only the file-size limit differs between
    // the cases.
    const ProgramRun r = runProgram({QStringLiteral("--headless"), QStringLiteral("-")}, script.toUtf8(),
                                    {QString(), c.limit});
    EXPECT_EQ(r.status, 2) << c.file;
    EXPECT_EQ(r.err, QString::fromLatin1(c.error).arg(folder).toStdString());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(fileBytes(path), old) << c.file;
    // Only the old file is left in the folder, hidden files included, so no temporary or partial
    // file stays beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(c.file)});
    // Removing the file lets the next case start from an empty folder.
    QFile::remove(path);
  }
}

}  // namespace
