// The real executable on scripts, with no display in its environment.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>

namespace {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

ProgramRun runProgram(const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(Q24_EXECUTABLE), args);
  ProgramRun r;
  if (!p.waitForStarted(30000)) return r;
  p.write(input);
  p.closeWriteChannel();
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return r;
  r.status = p.exitCode();
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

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

}  // namespace
