// Opening and saving pictures through the workspace: multi-frame files as
// sequences, Save and Save As with their messages and names, revert of a
// vanished file, and the format options each document keeps.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/fake_port.h"
#include "app/workspace.h"
#include "files/codecs.h"
#include "files/file_size_limit.h"
#include "files/fixture_builders.h"
#include "files/settings_store.h"
#include "platform/modules/module_loader.h"

namespace q24 {
namespace {

using testing::FakePort;

// Each test gets a fresh temporary folder, a fake port that scripts the dialogs and records
// messages, errors and save requests, and a workspace bound to that port. The settings file is
// removed before firstShow and again after the test, so preferences that one test stores never
// reach the next.
class WorkspaceFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(SettingsStore::filePath());
    ws.firstShow();
  }
  void TearDown() override { QFile::remove(SettingsStore::filePath()); }

  // The dialog hook stays installed after this returns, so any later NewImage dialog in the same
  // test is answered with the same size. Command 1 is what opens that dialog through the port.
  void newImage(int w, int h) {
    port.onDialog = [&, w, h](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(w, h, 0);
    };
    ws.SettingsClick(1);
  }
  // The fake port hands this path to command 2's open dialog. Success means the count grew by
  // exactly one, because a failed read closes the document it had just made and the count stays
  // where it was.
  bool open(const QString& path) {
    port.openFile = path;
    const int before = ws.DocumentCount();
    ws.SettingsClick(2);
    return ws.DocumentCount() == before + 1;
  }
  // Writes the picture into the current document and commits it.
  void setPicture(const Plane24& p) {
    // A failing ASSERT here returns from this helper only and the test goes on, so a size mismatch
    // shows up as a failure without crashing the copy below.
    ImageDocument& d = *ws.CurrentDocument();
    ASSERT_EQ(d.Width, p.width());
    ASSERT_EQ(d.Height, p.height());
    // Rows are copied at three bytes a pixel, so a 7-wide picture copies 21 bytes per row.
    // CommitImage is what a Save writes, so without it the file would still hold the previous
    // picture.
    for (int y = 0; y < p.height(); ++y)
      std::memcpy(d.ImageBitmap.pictureRow(y), p.pictureRow(y), static_cast<size_t>(p.width()) * 3);
    ws.CommitImage();
  }
  // Decodes the file again so that a test checks what was really written, not what the document
  // holds.
  DecodeResult read(const QString& path) { return decodePictureFile(path, ColorRecord{}, true); }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  // The port is declared before the workspace because the workspace is built with a reference to
  // it. Members are destroyed in reverse order, so the workspace goes first and its port and
  // folder outlive it.
  QTemporaryDir dir;
  FakePort port;
  Workspace ws{port};
};

// Frames of the test GIFs: 4 x 3 in one palette colour each.
testing::GifFrame gifFrame(int colour, int delayCs) {
  // Twelve indexes fill all 4 x 3 pixels, and the delay is given in hundredths of a second.
  testing::GifFrame f;
  f.width = 4;
  f.height = 3;
  f.indexes.assign(12, static_cast<uint8_t>(colour));
  f.delayCs = delayCs;
  return f;
}

TEST_F(WorkspaceFilesTest, MultiFrameFilesOpenAsSequences) {
  const Plane24 pages[3] = {testing::fewColours(6, 5, 3), testing::manyColours(6, 5), testing::fewColours(6, 5, 2)};
  // A failed ASSERT inside this lambda leaves only the lambda, so the next file is still written.
  auto writeGif = [&](const char* name, const std::vector<testing::GifFrame>& frames) {
    const testing::ByteVector bytes = testing::makeGif(4, 3, frames);
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  };
  // Two GIFs with one and two frames, and two TIFFs with one and three 6 x 5 pages, each written
  // into the temporary folder.
  writeGif("one.gif", {gifFrame(0, 30)});
  writeGif("two.gif", {gifFrame(1, 20), gifFrame(2, 50)});
  ASSERT_TRUE(testing::writeTiffPages(path("one.tif"), {&pages[0]}));
  ASSERT_TRUE(testing::writeTiffPages(path("three.tiff"), {&pages[0], &pages[1], &pages[2]}));

  struct Case {
    const char* name;
    size_t frames;  // 0: an ordinary picture
    std::vector<int> delays;
  };
  // A single-frame file opens with an empty frame list. GIF delays go from hundredths to
  // milliseconds, so 20 and 50 become 200 and 500, and each TIFF page gets 100 ms.
  const Case cases[] = {
      {"one.gif", 0, {}},
      {"two.gif", 2, {200, 500}},
      {"one.tif", 0, {}},
      {"three.tiff", 3, {100, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Documents are opened in the order of the cases, so later checks can find them at indexes 0
    // to 3.
    ASSERT_TRUE(open(path(c.name)));
    const ImageDocument& d = *ws.CurrentDocument();
    EXPECT_FALSE(d.IsUntitled);
    // Fatal here, because the loops below index frames by this count.
    ASSERT_EQ(d.frames.size(), c.frames);
    std::vector<int> delays;
    for (const SequenceFrame& f : d.frames) delays.push_back(f.delayMs);
    EXPECT_EQ(delays, c.delays);
    // The view shows frame 0.
    if (c.frames) {
      EXPECT_TRUE(testing::samePixels(d.ImageBitmap, d.frames[0].picture));
    }
  }
  // The frames themselves: GIF colours and TIFF pages in order.
  const ImageDocument& tiff = ws.document(3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(testing::samePixels(tiff.frames[i].picture, pages[i])) << i;
  const ImageDocument& gif = ws.document(1);
  // Pixel (3, 2) is the last one of a 4 x 3 frame, so the whole frame was filled. Palette index 1
  // comes back as pure green and index 2 as pure blue.
  EXPECT_EQ(testing::rgbAt(gif.frames[0].picture, 3, 2), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(testing::rgbAt(gif.frames[1].picture, 0, 0), (std::array<int, 3>{0, 0, 255}));
  // Index 2 is one.tif, a single page, so its pixels sit directly in ImageBitmap with no frames.
  EXPECT_TRUE(testing::samePixels(ws.document(2).ImageBitmap, pages[0]));
}

TEST_F(WorkspaceFilesTest, SaveAsNamesTheDocumentAndSaveThenAsksMessage9) {
  newImage(7, 5);
  // Kept because the Save As dialog should propose just the file-name part of this untitled path.
  const QString untitled = ws.CurrentDocument()->FileName;
  ASSERT_TRUE(ws.CurrentDocument()->IsUntitled);
  const Plane24 first = testing::fewColours(7, 5, 4);
  setPicture(first);

  // Save of an untitled document is Save As.
  port.saveChoice = SaveChoice{path("pic.png"), -1};
  ws.SettingsClick(3);
  ASSERT_EQ(port.saveRequests.size(), 1u);
  // No message is shown, because the Save As path never asks before writing.
  EXPECT_EQ(port.saveRequests[0].proposedName, QFileInfo(untitled).fileName());
  EXPECT_TRUE(port.messages.empty());
  const ImageDocument& d = *ws.CurrentDocument();
  EXPECT_EQ(d.FileName, path("pic.png"));
  EXPECT_FALSE(d.IsUntitled);
  EXPECT_TRUE(ws.caption().endsWith(QStringLiteral(" - ") + path("pic.png")));
  // The workspace remembers the folder of the last save.
  EXPECT_EQ(ws.directories.ImageSave, dir.path());
  EXPECT_TRUE(testing::samePixels(read(path("pic.png")).frames[0].picture, first));

  // Now Save asks message 9 and writes the same file; No leaves it alone.
  const Plane24 second = testing::manyColours(7, 5);
  setPicture(second);
  // The answer queue replies No to the next question, so the file must keep the first picture.
  port.answers = {false};
  ws.SettingsClick(3);
  EXPECT_EQ(port.messages, std::vector<int>{9});
  // Still one request: Save on a titled document writes in place without opening the dialog.
  EXPECT_EQ(port.saveRequests.size(), 1u);
  EXPECT_TRUE(testing::samePixels(read(path("pic.png")).frames[0].picture, first));
  // Yes this time, so the same file is overwritten with the second picture.
  port.answers = {true};
  ws.SettingsClick(3);
  EXPECT_EQ(port.messages, (std::vector<int>{9, 9}));
  EXPECT_EQ(port.saveRequests.size(), 1u);
  EXPECT_TRUE(testing::samePixels(read(path("pic.png")).frames[0].picture, second));

  // Save As always asks; cancelling changes nothing.
  port.saveChoice = {};
  ws.SettingsClick(4);
  EXPECT_EQ(port.saveRequests.size(), 2u);
  // Save As now proposes the document's own name and folder.
  EXPECT_EQ(port.saveRequests[1].proposedName, QStringLiteral("pic.png"));
  EXPECT_EQ(port.saveRequests[1].folder, dir.path());
  EXPECT_EQ(d.FileName, path("pic.png"));
}

TEST_F(WorkspaceFilesTest, SaveWritesTheCommittedPictureAndDropsThePreview) {
  newImage(6, 4);
  const Plane24 committed = testing::fewColours(6, 4, 3);
  setPicture(committed);
  // An uncommitted change, as a preview leaves it.
  std::memset(ws.CurrentDocument()->ImageBitmap.pictureRow(0), 0, 18);
  port.saveChoice = SaveChoice{path("c.bmp"), -1};
  ws.SettingsClick(4);
  EXPECT_TRUE(testing::samePixels(read(path("c.bmp")).frames[0].picture, committed));
  // After the save the view shows the committed picture again, so the uncommitted row is thrown
  // away.
  EXPECT_TRUE(testing::samePixels(ws.CurrentDocument()->ImageBitmap, committed));
}

TEST_F(WorkspaceFilesTest, SaveErrors) {
  // Nothing loaded.
  ws.SettingsClick(3);
  ws.SettingsClick(4);
  EXPECT_EQ(port.messages, (std::vector<int>{8, 8}));
  EXPECT_TRUE(port.saveRequests.empty());

  // A folder that does not exist: the document keeps its name.
  newImage(4, 4);
  const QString name = ws.CurrentDocument()->FileName;
  port.saveChoice = SaveChoice{path("missing/x.png"), -1};
  ws.SettingsClick(4);
  EXPECT_EQ(ws.CurrentDocument()->FileName, name);
  EXPECT_TRUE(ws.CurrentDocument()->IsUntitled);
  // Status panel 0 carries the system's error text for the failed write.
  EXPECT_EQ(ws.status(0),
            QStringLiteral("Save error: %1 could not be written: No such file or directory").arg(path("missing/x.png")));
  // An extension no format writes.
  port.saveChoice = SaveChoice{path("x.ico"), -1};
  ws.SettingsClick(4);
  EXPECT_FALSE(QFile::exists(path("x.ico")));
  EXPECT_TRUE(ws.CurrentDocument()->IsUntitled);
  // Nothing is written for an extension without a writer, and the document stays untitled. The
  // error list below gets both failures in order; its second entry is checked against status 0,
  // which still holds the .ico message.
  EXPECT_EQ(ws.status(0), QStringLiteral("Save error: no picture format has the extension of %1").arg(path("x.ico")));
  // Each failure is put in front of the user as well.
  EXPECT_EQ(port.errors,
            QStringList({QStringLiteral("Save error: %1 could not be written: No such file or directory").arg(path("missing/x.png")),
                         ws.status(0)}));
}

// A Save over a titled document's file that cannot complete (a full disk,
// here a file-size limit) leaves the file as it was and nothing beside it,
// and tells the user.
TEST_F(WorkspaceFilesTest, AFailedSaveKeepsTheFileAndSaysSo) {
  // A 16 x 16 picture needs 768 bytes of pixels alone, well over the 256-byte limit set below, so
  // the overwrite must fail part-way.
  ASSERT_EQ(encodePictureFile(path("t.bmp"), testing::fewColours(16, 16, 3), FormatParams{}), EncodeStatus::Ok);
  // An unreadable file yields an empty array, which cannot equal the bytes read at the start.
  const auto bytes = [this] {
    QFile f(path("t.bmp"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray old = bytes();
  ASSERT_TRUE(open(path("t.bmp")));
  // A different picture, so a partial write would leave the file different from the old bytes.
  setPicture(testing::manyColours(16, 16));
  // EXPECT_EXIT runs the block in a child process, so the file-size limit binds only that child.
  // The child exits with 0 only if exactly message 9 was shown and the single error equals status
  // 0. The pattern matches the status line printed to stderr.
  EXPECT_EXIT(
      {
        testing::limitFileSize(256);
        ws.SettingsClick(3);  // message 9 answered Yes
        std::fprintf(stderr, "%s\n", qPrintable(ws.status(0)));
        std::_Exit(port.messages == std::vector<int>{9} && port.errors == QStringList{ws.status(0)} ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "Save error: .*/t\\.bmp could not be written: File too large");
  // Back in the parent, the file must match its old bytes, and the folder must hold t.bmp alone,
  // hidden files included, so no partial file is left beside it.
  EXPECT_EQ(bytes(), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("t.bmp")});
}

TEST_F(WorkspaceFilesTest, RevertRereadsTheFileOrClosesTheDocumentWhenItIsGone) {
  const Plane24 picture = testing::fewColours(5, 5, 4);
  ASSERT_EQ(encodePictureFile(path("r.png"), picture, FormatParams{}), EncodeStatus::Ok);
  ASSERT_TRUE(open(path("r.png")));
  setPicture(testing::manyColours(5, 5));
  // Command 5 shows message 2 and reads the file again, so both the view and the committed copy
  // return to the saved picture.
  ws.SettingsClick(5);
  EXPECT_EQ(port.messages, std::vector<int>{2});
  ASSERT_EQ(ws.DocumentCount(), 1);
  EXPECT_TRUE(testing::samePixels(ws.CurrentDocument()->ImageBitmap, picture));
  EXPECT_TRUE(testing::samePixels(ws.CurrentDocument()->BackupBitmap, picture));

  ASSERT_TRUE(QFile::remove(path("r.png")));
  // Cleared so that the second revert is checked on its own messages.
  port.messages.clear();
  ws.SettingsClick(5);
  // Once the file is gone, revert shows message 6 after message 2, closes the only document and
  // leaves no current index.
  EXPECT_EQ(port.messages, (std::vector<int>{2, 6}));
  EXPECT_EQ(ws.DocumentCount(), 0);
  EXPECT_EQ(ws.CurrentIndex(), -1);
}

TEST_F(WorkspaceFilesTest, JpegColourSpaceOfTheOptions) {
  newImage(16, 16);
  setPicture(testing::smooth(16, 16));
  struct Case {
    int colorSpace;
    const char* name;
    bool grey;
  };
  for (const Case c : {Case{0, "ycc.jpg", false}, Case{1, "grey.jpg", true}}) {
    SCOPED_TRACE(c.name);
    // The save dialog's options edit the workspace's parameters.
    port.onSaveDialog = [&, c] { ws.formatParams.JPEG_ColorSpace = c.colorSpace; };
    port.saveChoice = SaveChoice{path(c.name), -1};
    ws.SettingsClick(4);
    const DecodeResult r = read(path(c.name));
    ASSERT_EQ(r.status, DecodeStatus::Ok);
    EXPECT_EQ(r.params.JPEG_ColorSpace, c.colorSpace);
    // Every pixel is checked: a greyscale JPEG decodes with equal red, green and blue everywhere.
    bool allGrey = true;
    const Plane24& p = r.frames[0].picture;
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) {
        const auto v = testing::rgbAt(p, x, y);
        allGrey = allGrey && v[0] == v[1] && v[1] == v[2];
      }
    EXPECT_EQ(allGrey, c.grey);
    // The chosen options stay with the document.
    EXPECT_EQ(ws.CurrentDocument()->formatParams.JPEG_ColorSpace, c.colorSpace);
  }
}

TEST_F(WorkspaceFilesTest, EachDocumentSavesWithTheOptionsItWasReadWith) {
  FormatParams progressive;
  progressive.JPEG_Progressive = true;
  progressive.JPEG_Quality = 90;
  ASSERT_EQ(encodePictureFile(path("p.jpg"), testing::smooth(16, 16), progressive), EncodeStatus::Ok);
  FormatParams interlaced;
  interlaced.PNG_Interlaced = true;
  ASSERT_EQ(encodePictureFile(path("i.png"), testing::fewColours(9, 9, 3), interlaced), EncodeStatus::Ok);

  ASSERT_TRUE(open(path("p.jpg")));
  // Opening a file copies its options into both the workspace and the document.
  EXPECT_TRUE(ws.formatParams.JPEG_Progressive);
  EXPECT_TRUE(ws.document(0).formatParams.JPEG_Progressive);
  // A PNG tells only the PNG options; the others stay as they are.
  ws.formatParams.JPEG_Progressive = false;
  ASSERT_TRUE(open(path("i.png")));
  EXPECT_TRUE(ws.document(1).formatParams.PNG_Interlaced);
  EXPECT_FALSE(ws.document(1).formatParams.JPEG_Progressive);
  // The JPEG document is untouched by the later read.
  EXPECT_FALSE(ws.document(0).formatParams.PNG_Interlaced);

  // Saving a document loads its own options back first.
  ws.ActivateDocument(0);
  port.saveChoice = SaveChoice{path("again.jpg"), -1};
  ws.SettingsClick(4);
  EXPECT_TRUE(read(path("again.jpg")).params.JPEG_Progressive);
  EXPECT_TRUE(ws.formatParams.JPEG_Progressive);
  ws.ActivateDocument(1);
  port.saveChoice = SaveChoice{path("again.png"), -1};
  ws.SettingsClick(4);
  EXPECT_TRUE(read(path("again.png")).params.PNG_Interlaced);
  // Saving document 1 brings back its JPEG option of false.
  EXPECT_FALSE(ws.formatParams.JPEG_Progressive);
}

TEST_F(WorkspaceFilesTest, ASequenceIsAlwaysSavedAsAndKeepsItsName) {
  const testing::ByteVector bytes = testing::makeGif(4, 3, {gifFrame(0, 10), gifFrame(3, 10)});
  QFile f(path("anim.gif"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  f.close();
  ASSERT_TRUE(open(path("anim.gif")));
  ASSERT_TRUE(ws.CurrentDocument()->hasSequence());

  port.saveChoice = SaveChoice{path("frame.bmp"), -1};
  // Save on a sequence goes to the dialog without message 9. It proposes the old name with ".bmp"
  // appended, giving "anim.gif.bmp", and leaves the document's name alone.
  ws.SettingsClick(3);
  EXPECT_TRUE(port.messages.empty());
  ASSERT_EQ(port.saveRequests.size(), 1u);
  EXPECT_EQ(port.saveRequests[0].proposedName, QStringLiteral("anim.gif.bmp"));
  EXPECT_EQ(ws.CurrentDocument()->FileName, path("anim.gif"));
  const DecodeResult r = read(path("frame.bmp"));
  ASSERT_EQ(r.status, DecodeStatus::Ok);
  // The first frame, palette index 0, is what lands in the BMP.
  EXPECT_EQ(testing::rgbAt(r.frames[0].picture, 0, 0), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(WorkspaceFilesTest, BrokenFilesShowMessage6AndCloseTheNewDocument) {
  QFile f(path("bad.bmp"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The "BM" opening is followed by text, so the file looks like a bitmap but cannot be decoded.
  f.write("BM this is no bitmap");
  f.close();
  for (const char* name : {"bad.bmp", "missing.png", "x.emf"}) {
    SCOPED_TRACE(name);
    // Cleared each pass so every file is checked for exactly one message 6.
    port.messages.clear();
    EXPECT_FALSE(open(path(name)));
    EXPECT_EQ(port.messages, std::vector<int>{6});
    EXPECT_EQ(ws.DocumentCount(), 0);
  }
}

// Without the module of a format's reader (or of scanning) the command says
// why, in place of "Wrong image format", and nothing else is affected.
TEST_F(WorkspaceFilesTest, AMissingModuleIsReportedByItsCommand) {
  const Plane24 a = testing::fewColours(8, 6, 3);
  ASSERT_TRUE(testing::writeAvi(path("clip.avi"), {&a}, 10));
  QTemporaryDir empty;
  // Points module loading at an empty folder, so the video reader's library cannot be found.
  setModuleFolder(empty.path());
  EXPECT_FALSE(open(path("clip.avi")));
  // No numbered message: the failure goes to the error list and status 0, naming the missing
  // library.
  EXPECT_TRUE(port.messages.empty());
  ASSERT_EQ(port.errors.size(), 1);
  const QString expected = QStringLiteral("Image error: %1 cannot be read: ").arg(path("clip.avi"));
  EXPECT_TRUE(port.errors[0].startsWith(expected)) << port.errors[0].toStdString();
  EXPECT_TRUE(port.errors[0].contains(QStringLiteral("libq24_video.so")));
  EXPECT_EQ(ws.status(0), port.errors[0]);
  EXPECT_EQ(ws.DocumentCount(), 0);

  port.errors.clear();
  // Command 10 fails the same way and names the scanning library.
  ws.SettingsClick(10);
  ASSERT_EQ(port.errors.size(), 1);
  EXPECT_TRUE(port.errors[0].startsWith(QStringLiteral("Scanning is not available: ")))
      << port.errors[0].toStdString();
  EXPECT_TRUE(port.errors[0].contains(QStringLiteral("libq24_sane.so")));

  // The module folder is global, so it is reset before the test ends; after the reset the same AVI
  // opens with no errors.
  setModuleFolder(QString());
  port.errors.clear();
  EXPECT_TRUE(open(path("clip.avi")));
  EXPECT_TRUE(port.errors.empty());
}

// The Preferences' format options are the user's: saving a document that
// was read with other options does not change them, documents made later
// start from them, and closing writes them.
TEST_F(WorkspaceFilesTest, PreferencesKeepTheirFormatOptionsAcrossSaves) {
  // The user and tutorial folders are copied from the workspace, so accepting these values changes
  // only the format options.
  PreferenceValues v;
  v.userFolder = ws.directories.ImageUser;
  v.tutorialFolder = ws.directories.TutorHtml;
  v.gifVersion = QStringLiteral("GIF87a");
  v.pcxVersion = 2;
  ws.acceptPreferences(v);
  FormatParams theirs;
  theirs.GIF_Version = QStringLiteral("GIF89a");
  ASSERT_EQ(encodePictureFile(path("theirs.gif"), testing::fewColours(8, 6, 3), theirs), EncodeStatus::Ok);
  ASSERT_TRUE(open(path("theirs.gif")));
  // The read file's GIF89a belongs to the document, and saving it keeps that version.
  EXPECT_EQ(ws.CurrentDocument()->formatParams.GIF_Version, QStringLiteral("GIF89a"));
  port.saveChoice = SaveChoice{path("again.gif"), -1};
  ws.SettingsClick(4);
  EXPECT_EQ(read(path("again.gif")).params.GIF_Version, QStringLiteral("GIF89a"));

  // The preferences still hold GIF87a after that save.
  EXPECT_EQ(ws.formatPreferences.GIF_Version, QStringLiteral("GIF87a"));
  EXPECT_EQ(ws.formatPreferences.PCX_Version, 2);
  newImage(8, 6);
  // A new document starts from the preferences, not from the last file read.
  EXPECT_EQ(ws.CurrentDocument()->formatParams.GIF_Version, QStringLiteral("GIF87a"));
  port.saveChoice = SaveChoice{path("mine.gif"), -1};
  ws.SettingsClick(4);
  EXPECT_EQ(read(path("mine.gif")).params.GIF_Version, QStringLiteral("GIF87a"));

  // The preferences are written under File_Formats in the INI file.
  ws.saveSettings();
  QSettings stored(SettingsStore::filePath(), QSettings::IniFormat);
  EXPECT_EQ(stored.value(QStringLiteral("File_Formats/GIF_Version")).toString(), QStringLiteral("GIF87a"));
  EXPECT_EQ(stored.value(QStringLiteral("File_Formats/PCX_Version")).toInt(), 2);
}

// The folder button of the Preferences stores its choice at once; OK then
// reads the user files of that folder.
TEST_F(WorkspaceFilesTest, PreferencesOkReadsTheChosenUserFolder) {
  QTemporaryDir other;
  QFile brush(QDir(other.path()).filePath(QStringLiteral("soft.qbr")));
  ASSERT_TRUE(brush.open(QIODevice::WriteOnly));
  // 1114 bytes is 30 + 564 + 520, the size of a brush file written by SaveUserFile.
  brush.write(QByteArray(1114, '\0'));
  brush.close();
  const UserFileKind* qbr = userFileKindByCode(99);
  // The folder is set directly before OK, and OK then reads that folder's files.
  ws.directories.ImageUser = other.path();  // as the folder button does
  PreferenceValues v;
  v.userFolder = other.path();
  v.tutorialFolder = ws.directories.TutorHtml;
  ws.acceptPreferences(v);
  ASSERT_EQ(ws.userFiles().of(*qbr).size(), 1);
  EXPECT_TRUE(ws.userFiles().of(*qbr).front().endsWith(QStringLiteral("soft.qbr")));
}

}  // namespace
}  // namespace q24
