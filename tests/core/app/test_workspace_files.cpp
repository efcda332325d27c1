// The picture-file commands of the workspace: "Reopen", Acquire and Select
// source through SANE's test backend, the clipboard through the fake port,
// Export mask, the mask imports and the two-image choice.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/fake_port.h"
#include "app/workspace.h"
#include "files/sane_test_config.h"
#include "files/settings_store.h"
#include "wholeimage/two_image.h"

namespace q24 {
namespace {

using testing::FakePort;
using testing::saneLines;

// A pixel colour as plain ints, so expected values such as x * 60 + 15 need no casts; the
// defaulted == compares r, g and b, which lets EXPECT_EQ and the "varied" scan compare pixels
// directly.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Options for SANE's test backend that give a colour scan of its colour-pattern test picture, the
// source every FilesTest scan reads unless a ScanConfigTest picks another configuration.
std::vector<std::string> colourPattern() {
  return saneLines({"mode \"Color\"", "test-picture \"Color pattern\""});
}

// Each test gets a fresh temporary directory, fake port and workspace; ws is declared after port
// because it is constructed with it.
class FilesTest : public ::testing::Test {
 protected:
  // The scanner configuration is set before start(), so the workspace that firstShow starts sees
  // it; ScanConfigTest empties this SetUp to choose its own configuration first.
  void SetUp() override {
    Q24_USE_SANE("default", colourPattern());
    start();
  }
  // Removing the settings file keeps one test's recent-file list or RUF_Value from being read at
  // the next test's start.
  void TearDown() override { QFile::remove(SettingsStore::filePath()); }

  void start() {
    // Done before firstShow, so the start reads no list left by an earlier test or run.
    QFile::remove(SettingsStore::filePath());
    // Dialogs are answered synchronously inside the command that opens them: NewImage takes
    // nextWidth by nextHeight, and TwoImage is chosen and applied at once, with -1 in chooseRow or
    // interpolation keeping the choice's own default.
    port.onDialog = [this](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(nextWidth, nextHeight, 0);
      if (d == Dialog::TwoImage) {
        TwoImageChoice choice(ws);
        if (chooseRow >= 0) choice.selectRow(chooseRow);
        if (interpolation >= 0) choice.setInterpolation(interpolation);
        choice.apply(ws);
      }
    };
    // The start reads the stored settings, which is how the recent-file tests below see a list
    // written by another workspace.
    ws.firstShow();
  }

  // Looks for scanners as the editor does at start, and waits until the
  // lookup has told the interface.
  void lookUpSources() {
    // The loop ends at the first uiStateChanged or after 60 seconds; on a timeout the scan
    // commands stay disabled and the caller's expectations fail.
    QEventLoop loop;
    QObject::connect(&ws, &Workspace::uiStateChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a lookup that never ends fails below
    ws.lookForScanSources();
    loop.exec();
  }

  // Command 1 opens the NewImage dialog, answered by onDialog with the stored size; the new
  // document becomes current, so the current index is its slot.
  int newImage(int w, int h) {
    nextWidth = w;
    nextHeight = h;
    ws.SettingsClick(1);
    return ws.CurrentIndex();
  }
  // A picture file of that size whose pixel (x, y) is (x * 10, y * 20, 5).
  QString pictureFile(const QString& name, int w = 3, int h = 2) {
    // RGB888 saves no alpha; the default 3 x 2 picture has reds 0, 10, 20 and greens 0, 20, all
    // blue 5.
    QImage picture(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) picture.setPixel(x, y, qRgb(x * 10, y * 20, 5));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(picture.save(path));
    return path;
  }
  // A file named .png that holds only text, so opening it must fail.
  void writeBroken() {
    QFile f(dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  // The fake port hands openFile to command 2 as the chosen path; an open counts as working only
  // if exactly one document was added.
  bool open(const QString& path) {
    port.openFile = path;
    const int before = ws.DocumentCount();
    ws.SettingsClick(2);
    return ws.DocumentCount() == before + 1;
  }

  // Plane24 keeps each pixel as three bytes in blue, green, red order, so the bytes are read back
  // to front; paint writes the same order.
  static Rgb pixel(const Plane24& p, int x, int y) {
    const uint8_t* px = p.pictureRow(y) + 3 * x;
    return {px[2], px[1], px[0]};
  }
  static void paint(Plane24& p, int x, int y, Rgb c) {
    uint8_t* px = p.pictureRow(y) + 3 * x;
    px[0] = static_cast<uint8_t>(c.b);
    px[1] = static_cast<uint8_t>(c.g);
    px[2] = static_cast<uint8_t>(c.r);
  }
  // Every pixel of a document's picture from a function, committed.
  void fill(int slot, const std::function<Rgb(int, int)>& f) {
    ImageDocument& d = ws.document(slot);
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) paint(d.ImageBitmap, x, y, f(x, y));
    // Copying the picture into BackupBitmap is what "committed" means here: Copy, Export mask and
    // the two-image choice read or write the backup.
    d.BackupBitmap.copyFrom(d.ImageBitmap);
  }
  // Only width * 3 bytes of each row are compared, so bytes after the last pixel of a row never
  // make two planes differ; different sizes compare unequal.
  static bool samePixels(const Plane24& a, const Plane24& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
      if (std::memcmp(a.pictureRow(y), b.pictureRow(y), static_cast<size_t>(a.width()) * 3) != 0)
        return false;
    return true;
  }

  QTemporaryDir dir;
  FakePort port;
  Workspace ws{port};
  // The size that the next answered NewImage dialog uses; newImage() overwrites both.
  int nextWidth = 8, nextHeight = 8;
  // -1 means onDialog leaves the row or interpolation that TwoImageChoice picks itself.
  int chooseRow = -1;
  int interpolation = -1;
};

// --- "Reopen" -----------------------------------------------------------------------

TEST_F(FilesTest, OpenedFilesAreListedNewestFirst) {
  const QString a = pictureFile(QStringLiteral("a.png"));
  const QString b = pictureFile(QStringLiteral("b.png"));
  // Counts one signal per successful open; the broken file below must add none.
  int changes = 0;
  QObject::connect(&ws, &Workspace::recentFilesChanged, [&] { ++changes; });
  ASSERT_TRUE(open(a));
  ASSERT_TRUE(open(b));
  EXPECT_EQ(ws.recentFiles.items(), (QStringList{b, a}));
  EXPECT_EQ(changes, 2);
  // A file that cannot be read is not listed.
  writeBroken();
  EXPECT_FALSE(open(dir.filePath(QStringLiteral("broken.png"))));
  EXPECT_EQ(ws.recentFiles.items(), (QStringList{b, a}));
}

TEST_F(FilesTest, AtMostRufValueEntriesFromTheStoredSettings) {
  // With the settings file removed at start the list holds four entries.
  EXPECT_EQ(ws.recentFiles.maximum(), 4);
  QStringList files;
  for (int i = 0; i < 5; ++i) {
    // Prepending keeps files newest first, as the list orders them; after five opens mid(0, 4) is
    // p4 to p1 and p0, the oldest, has dropped out.
    files.prepend(pictureFile(QStringLiteral("p%1.png").arg(i)));
    ASSERT_TRUE(open(files.front()));
  }
  EXPECT_EQ(ws.recentFiles.items(), files.mid(0, 4));
}

TEST_F(FilesTest, AClickedEntryOpensAndStays) {
  const QString a = pictureFile(QStringLiteral("a.png"), 5, 4);
  const QString b = pictureFile(QStringLiteral("b.png"));
  ASSERT_TRUE(open(a));
  ASSERT_TRUE(open(b));
  // With the list {b, a}, index 1 is a; it opens as a third document, a named 5 x 4 file, and
  // moves to the front.
  ws.reopenRecent(1);
  ASSERT_EQ(ws.DocumentCount(), 3);
  EXPECT_EQ(ws.CurrentDocument()->FileName, a);
  EXPECT_EQ(ws.CurrentDocument()->Width, 5);
  EXPECT_FALSE(ws.CurrentDocument()->IsUntitled);
  EXPECT_EQ(ws.recentFiles.items(), (QStringList{a, b}));

  // An entry whose file went shows message 6 and stays listed.
  ASSERT_TRUE(QFile::remove(b));
  // The list is now {a, b}, so index 1 is the removed b.
  ws.reopenRecent(1);
  EXPECT_EQ(port.messages, std::vector<int>{6});
  EXPECT_EQ(ws.DocumentCount(), 3);
  EXPECT_EQ(ws.recentFiles.items(), (QStringList{a, b}));
  // Indexes beyond the list do nothing.
  ws.reopenRecent(2);
  ws.reopenRecent(-1);
  EXPECT_EQ(ws.DocumentCount(), 3);
}

TEST_F(FilesTest, TheListIsSavedAtClosingAndReadAtStart) {
  const QString a = pictureFile(QStringLiteral("a.png"));
  const QString b = pictureFile(QStringLiteral("b.png"));
  ASSERT_TRUE(open(a));
  ASSERT_TRUE(open(b));
  ASSERT_TRUE(ws.requestClose());
  {
    QSettings stored(SettingsStore::filePath(), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("MRU Items/File0")).toString(), b);
    EXPECT_EQ(stored.value(QStringLiteral("MRU Items/File1")).toString(), a);
  }
  // A second workspace with its own port reads the saved list at its start, newest first as
  // written.
  FakePort otherPort;
  Workspace other(otherPort);
  other.firstShow();
  EXPECT_EQ(other.recentFiles.items(), (QStringList{b, a}));
}

TEST_F(FilesTest, RufValueIsReadWithTheList) {
  {
    QSettings stored(SettingsStore::filePath(), QSettings::IniFormat);
    // Three files are stored but RUF_Value 2 lets only File0 and File1 into the list.
    stored.setValue(QStringLiteral("Misc_Params/RUF_Value"), 2);
    for (int i = 0; i < 3; ++i)
      stored.setValue(QStringLiteral("MRU Items/File%1").arg(i), QStringLiteral("/f%1.png").arg(i));
  }
  FakePort otherPort;
  Workspace other(otherPort);
  other.firstShow();
  EXPECT_EQ(other.recentFiles.maximum(), 2);
  EXPECT_EQ(other.recentFiles.items(),
            (QStringList{QStringLiteral("/f0.png"), QStringLiteral("/f1.png")}));
  // The preferences change RUF_Value, not the list until the next start.
  PreferenceValues v;
  v.rufValue = 7;
  // acceptPreferences takes 7, yet the maximum stays 2 for this running workspace.
  other.acceptPreferences(v);
  EXPECT_EQ(other.recentFiles.maximum(), 2);
}

// --- scanning ------------------------------------------------------------------------

// The start looks for no scanner: Acquire and Select source wait for a
// source the lookup finds.
TEST_F(FilesTest, ScanningIsEnabledOnceASourceIsKnown) {
  // 9 is Acquire and 10 is Select source.
  EXPECT_FALSE(ws.commandEnabled(9));
  EXPECT_FALSE(ws.commandEnabled(10));
  lookUpSources();
  EXPECT_TRUE(ws.commandEnabled(9));
  EXPECT_TRUE(ws.commandEnabled(10));
}

TEST_F(FilesTest, AcquireMakesAnUntitledDocumentFromTheScan) {
  lookUpSources();
  ASSERT_TRUE(ws.commandEnabled(9));
  // Taking Untitled1 first shows that the scan uses the next number, Untitled2, and moves the
  // counter to 3.
  newImage(4, 4);  // Untitled1.bmp
  QStringList panel0;
  bool enabledWhileScanning = true;
  // Records every text on status panel 0; while "Acquiring" is shown neither scan command may be
  // enabled.
  QObject::connect(&ws, &Workspace::statusChanged, [&](int panel, const QString& text) {
    if (panel != 0) return;
    panel0 << text;
    // Progress reports let clicks through: no second scan meanwhile.
    if (text == QStringLiteral("Acquiring"))
      enabledWhileScanning = ws.commandEnabled(9) || ws.commandEnabled(10);
  });
  // The text from before the scan must be back once it ends.
  const QString before = ws.status(0);
  ws.SettingsClick(9);
  ASSERT_EQ(ws.DocumentCount(), 2);
  const ImageDocument& d = *ws.CurrentDocument();
  EXPECT_EQ(d.FileName, QStringLiteral("Untitled2.bmp"));
  EXPECT_TRUE(d.IsUntitled);
  // The scanned document has UntitledNumber 0, unlike a pasted image, which gets 1.
  EXPECT_EQ(d.UntitledNumber, 0);
  EXPECT_EQ(ws.untitledCounter(), 3);
  // 31 x 39 is the size the test backend delivers for this configuration.
  EXPECT_EQ(d.Width, 31);
  EXPECT_EQ(d.Height, 39);
  EXPECT_TRUE(samePixels(d.ImageBitmap, d.BackupBitmap));
  EXPECT_TRUE(port.messages.empty());
  ASSERT_FALSE(panel0.isEmpty());
  EXPECT_EQ(panel0.front(), QStringLiteral("Acquiring"));
  // At least one progress report must reach 100 %.
  EXPECT_TRUE(std::any_of(panel0.begin(), panel0.end(), [](const QString& t) {
    return t.startsWith(QStringLiteral("Working ... 100 %"));
  }));
  EXPECT_EQ(ws.status(0), before);
  EXPECT_FALSE(enabledWhileScanning);
  EXPECT_TRUE(ws.commandEnabled(9));
  // The colour pattern is not one colour.
  bool varied = false;
  for (int y = 0; y < d.Height && !varied; ++y)
    for (int x = 0; x < d.Width && !varied; ++x)
      varied = !(pixel(d.ImageBitmap, x, y) == pixel(d.ImageBitmap, 0, 0));
  EXPECT_TRUE(varied);
}

TEST_F(FilesTest, EscDuringTheScanClosesTheDocumentSilently) {
  // The fake port reports Esc while the scan runs; the half-made document is closed with no
  // message, uses up no untitled number and leaves the status as it was.
  port.escapeAfter = 5;
  const QString before = ws.status(0);
  ws.SettingsClick(9);
  EXPECT_EQ(ws.DocumentCount(), 0);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(ws.untitledCounter(), 1);
  EXPECT_EQ(ws.status(0), before);
  EXPECT_TRUE(ws.commandEnabled(9));
}

TEST_F(FilesTest, SelectSourceOffersTheDevicesAndKeepsTheChoice) {
  // The fake port picks entry 1 of the offered sources.
  port.scanChoice = 1;
  ws.SettingsClick(10);
  ASSERT_EQ(port.offeredSources.size(), 2u);
  EXPECT_EQ(port.offeredSources[1].name, QStringLiteral("test:1"));
  // On the first offer entry 0 is marked current.
  EXPECT_EQ(port.offeredCurrent, 0);
  EXPECT_EQ(ws.scanSource(), QStringLiteral("test:1"));
  // -1 cancels the dialog: the offer now marks test:1, the earlier choice, and cancelling keeps
  // it.
  port.scanChoice = -1;
  ws.SettingsClick(10);
  EXPECT_EQ(port.offeredCurrent, 1);
  EXPECT_EQ(ws.scanSource(), QStringLiteral("test:1"));
  // Acquire from the chosen test:1 makes one document.
  ws.SettingsClick(9);
  EXPECT_EQ(ws.DocumentCount(), 1);
}

// SetUp does nothing, so each test sets its SANE configuration and then calls start() itself.
class ScanConfigTest : public FilesTest {
 protected:
  void SetUp() override {}
};

TEST_F(ScanConfigTest, WithoutSourcesAcquireDoesNothing) {
  // A configuration that gives no devices, so the lookup finds no source and Acquire makes
  // nothing.
  Q24_USE_SANE("none", {}, false);
  start();
  lookUpSources();
  EXPECT_FALSE(ws.commandEnabled(9));
  EXPECT_FALSE(ws.commandEnabled(10));
  ws.SettingsClick(9);
  EXPECT_EQ(ws.DocumentCount(), 0);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(ws.untitledCounter(), 1);
  // Select source offers the empty list; nothing is chosen.
  port.scanChoice = 0;
  ws.SettingsClick(10);
  EXPECT_TRUE(port.offeredSources.empty());
  EXPECT_EQ(ws.scanSource(), QString());
}

TEST_F(ScanConfigTest, ACancellingDeviceClosesTheDocumentSilently) {
  // The test backend's reads return SANE_STATUS_CANCELLED, which is taken like Esc: no document
  // and no message.
  Q24_USE_SANE("cancelled", saneLines({"read-status-code \"SANE_STATUS_CANCELLED\""}));
  start();
  ws.SettingsClick(9);
  EXPECT_EQ(ws.DocumentCount(), 0);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(ws.untitledCounter(), 1);
}

TEST_F(ScanConfigTest, AFailingDeviceShowsMessage7) {
  // An I/O error from the device shows message 7 and leaves no document.
  Q24_USE_SANE("ioerror", saneLines({"read-status-code \"SANE_STATUS_IO_ERROR\""}));
  start();
  ws.SettingsClick(9);
  EXPECT_EQ(ws.DocumentCount(), 0);
  EXPECT_EQ(port.messages, std::vector<int>{7});
  EXPECT_EQ(ws.untitledCounter(), 1);
}

TEST_F(ScanConfigTest, AScanWithoutPictureShowsMessage7) {
  // A scan that ends at once with EOF delivers no picture, and that too is message 7.
  Q24_USE_SANE("eof", saneLines({"read-status-code \"SANE_STATUS_EOF\""}));
  start();
  ws.SettingsClick(9);
  EXPECT_EQ(ws.DocumentCount(), 0);
  EXPECT_EQ(port.messages, std::vector<int>{7});
}

// --- clipboard ------------------------------------------------------------------------

TEST_F(FilesTest, CopyPutsTheCommittedPictureOnTheClipboard) {
  // 12 is Copy; with no document open the clipboard stays null.
  ws.SettingsClick(12);
  EXPECT_TRUE(port.clipboard.isNull());  // needs an image
  const int slot = newImage(3, 2);
  fill(slot, [](int x, int y) { return Rgb{x * 40, y * 90, 7}; });
  // An uncommitted change is not copied.
  paint(ws.document(slot).ImageBitmap, 0, 0, Rgb{1, 2, 3});
  ws.SettingsClick(12);
  ASSERT_EQ(port.clipboard.size(), QSize(3, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(port.clipboard.pixel(x, y), qRgb(x * 40, y * 90, 7)) << x << ' ' << y;
}

TEST_F(FilesTest, EmptyClipboardClearsIt) {
  port.clipboard = QImage(2, 2, QImage::Format_RGB32);
  // 13 empties the clipboard; clipboardClears counts how often the port was asked to clear it.
  ws.SettingsClick(13);
  EXPECT_TRUE(port.clipboard.isNull());
  EXPECT_EQ(port.clipboardClears, 1);
}

TEST_F(FilesTest, PasteAsNewAsksAndMakesANewUntitledImage) {
  QImage clip(4, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) clip.setPixel(x, y, qRgb(x * 60, y * 100, 200));
  port.clipboard = clip;
  // The first question, message 12, is answered no, so no document is made.
  port.answers = {false};
  ws.SettingsClick(121);
  EXPECT_EQ(port.messages, std::vector<int>{12});
  EXPECT_EQ(ws.DocumentCount(), 0);

  const int saved = ws.newImage.width;
  // The second question is answered yes, as the new document shows; the clipboard size becomes the
  // document size without touching the New image settings.
  ws.SettingsClick(121);
  ASSERT_EQ(ws.DocumentCount(), 1);
  const ImageDocument& d = *ws.CurrentDocument();
  EXPECT_EQ(d.FileName, QStringLiteral("Untitled1.bmp"));
  EXPECT_TRUE(d.IsUntitled);
  EXPECT_EQ(d.UntitledNumber, 1);
  EXPECT_EQ(ws.untitledCounter(), 2);
  ASSERT_EQ(d.Width, 4);
  ASSERT_EQ(d.Height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(d.ImageBitmap, x, y), (Rgb{x * 60, y * 100, 200}));
  EXPECT_TRUE(samePixels(d.ImageBitmap, d.BackupBitmap));
  EXPECT_EQ(ws.newImage.width, saved);

  // An empty clipboard: the question, then nothing.
  port.clipboard = {};
  ws.SettingsClick(121);
  EXPECT_EQ(port.messages, (std::vector<int>{12, 12, 12}));
  EXPECT_EQ(ws.DocumentCount(), 1);
}

TEST_F(FilesTest, PasteAsNewTakesAOnePixelPictureWithItsAlphaDropped) {
  // Alpha 0 would hide the colour; the new document keeps 9, 8, 7 and drops the alpha.
  QImage clip(1, 1, QImage::Format_ARGB32);
  clip.setPixel(0, 0, qRgba(9, 8, 7, 0));
  port.clipboard = clip;
  ws.SettingsClick(121);
  ASSERT_EQ(ws.DocumentCount(), 1);
  const ImageDocument& d = *ws.CurrentDocument();
  EXPECT_EQ(d.Width, 1);
  EXPECT_EQ(d.Height, 1);
  EXPECT_EQ(pixel(d.BackupBitmap, 0, 0), (Rgb{9, 8, 7}));
}

// --- Export mask ---------------------------------------------------------------------

TEST(ExportMaskName, IsTheNameUpToTheFirstFullStop) {
  // The name is cut at the first full stop anywhere in the string, even in a folder name:
  // "/my.pics/cat.jpg" gives "/my", a name with no full stop gives only "_mask.bmp", and
  // "cat.tar.gz" gives "cat".
  const std::pair<const char*, const char*> cases[] = {
      {"/pics/cat.jpg", "/pics/cat_mask.bmp"},
      {"/my.pics/cat.jpg", "/my_mask.bmp"},
      {"/pics/noext", "_mask.bmp"},
      {"Untitled3.bmp", "Untitled3_mask.bmp"},
      {"/pics/cat.tar.gz", "/pics/cat_mask.bmp"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(Workspace::exportMaskName(QString::fromLatin1(name)), QString::fromLatin1(expected))
        << name;
}

TEST_F(FilesTest, ExportMaskMakesAGreyPictureOfTheMask) {
  const int source = newImage(5, 3);
  ws.document(source).FileName = QStringLiteral("/my.pics/cat.jpg");
  fill(source, [](int x, int y) { return Rgb{x, y, 9}; });
  Plane8& mask = ws.document(source).MaskBitmap;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) mask.pictureRow(y)[x] = static_cast<uint8_t>(x * 50 + y);
  const NewImageSettings before = ws.newImage;
  const int counter = ws.untitledCounter();
  // 103 is Export mask: a new grey document named by exportMaskName, untitled but taking no
  // untitled number, with each mask byte in all three channels.
  ws.SettingsClick(103);
  ASSERT_EQ(ws.DocumentCount(), 2);
  ASSERT_NE(ws.CurrentIndex(), source);
  const ImageDocument& d = *ws.CurrentDocument();
  EXPECT_EQ(d.FileName, QStringLiteral("/my_mask.bmp"));
  EXPECT_TRUE(d.IsUntitled);
  EXPECT_EQ(ws.untitledCounter(), counter);
  ASSERT_EQ(d.Width, 5);
  ASSERT_EQ(d.Height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const int m = x * 50 + y;
      EXPECT_EQ(pixel(d.ImageBitmap, x, y), (Rgb{m, m, m})) << x << ' ' << y;
    }
  EXPECT_TRUE(samePixels(d.ImageBitmap, d.BackupBitmap));
  // The source picture is left as filled.
  EXPECT_EQ(pixel(ws.document(source).ImageBitmap, 4, 2), (Rgb{4, 2, 9}));
  EXPECT_EQ(ws.newImage.width, before.width);
  EXPECT_EQ(ws.newImage.colorIndex, before.colorIndex);
}

// --- the two-image choice ---------------------------------------------------------------

TEST_F(FilesTest, TheChoiceListsTheOtherPagesInPageOrder) {
  const int a = newImage(4, 4);
  const int b = newImage(6, 5);
  const int c = newImage(4, 4);
  newImage(4, 4);
  // 95 undocks the current, fourth page, so it is left out of the choice.
  ws.SettingsClick(95);  // undocked: not in the notebook
  // With b current the rows are the other docked pages a and c in page order; row 0 is chosen
  // first.
  ws.pageSelected(b);
  TwoImageChoice choice(ws);
  ASSERT_EQ(choice.rows().size(), 2u);
  EXPECT_EQ(choice.rows()[0].slot, a);
  EXPECT_EQ(choice.rows()[1].slot, c);
  EXPECT_EQ(choice.rows()[0].caption, QStringLiteral("Untitled1.bmp"));
  EXPECT_EQ(choice.rows()[1].caption, QStringLiteral("Untitled3.bmp"));
  EXPECT_EQ(choice.row(), 0);
  // b is 6 x 5 and a is 4 x 4; unequal sizes enable the interpolation choice.
  EXPECT_EQ(choice.originalSize(), QStringLiteral("6 x 5"));
  EXPECT_EQ(choice.chosenSize(), QStringLiteral("4 x 4"));
  EXPECT_EQ(choice.message(),
            QStringLiteral(
                "Images do not have equal sizes, automatic size adjustement will be performed!"));
  EXPECT_TRUE(choice.interpolationEnabled());
}

TEST_F(FilesTest, EqualSizesDisableTheInterpolation) {
  newImage(4, 4);
  newImage(4, 4);
  TwoImageChoice choice(ws);
  EXPECT_EQ(choice.message(), QStringLiteral("Images have equale sizes."));
  EXPECT_FALSE(choice.interpolationEnabled());
  EXPECT_FALSE(choice.superSamplingEnabled());
  // With equal sizes setInterpolation refuses any method and returns false, and the interpolation
  // stays SuperSampling.
  EXPECT_FALSE(choice.setInterpolation(TwoImageChoice::Linear));
  EXPECT_EQ(choice.interpolation(), TwoImageChoice::SuperSampling);
}

TEST_F(FilesTest, SuperSamplingOnlyShrinks) {
  struct Case {
    int w, h;
    bool superSampling;
  };
  // The current picture is 6 x 6.
  const Case cases[] = {{8, 9, true}, {6, 9, true}, {5, 9, false}, {9, 5, false}, {3, 3, false}};
  for (const Case& c : cases) {
    // Pages pile up over the cases; "other" is the page just before the current one, so it is the
    // last row of the choice.
    const int other = newImage(c.w, c.h);
    const int current = newImage(6, 6);
    TwoImageChoice choice(ws);
    choice.selectRow(static_cast<int>(choice.rows().size()) - 1);
    ASSERT_EQ(choice.rows()[choice.row()].slot, other);
    EXPECT_EQ(choice.superSamplingEnabled(), c.superSampling) << c.w << 'x' << c.h;
    EXPECT_EQ(choice.interpolation(),
              c.superSampling ? TwoImageChoice::SuperSampling : TwoImageChoice::Cubic);
    EXPECT_EQ(choice.setInterpolation(TwoImageChoice::SuperSampling), c.superSampling);
    EXPECT_TRUE(choice.setInterpolation(TwoImageChoice::Linear));
    EXPECT_EQ(choice.interpolation(), TwoImageChoice::Linear);
    // 4 is no method the choice accepts, so it returns false.
    EXPECT_FALSE(choice.setInterpolation(4));
    ws.pageSelected(current);
  }
}

TEST_F(FilesTest, AChoiceOffLeftAloneByTheRule) {
  const int larger = newImage(9, 9);
  const int smaller = newImage(3, 3);
  newImage(6, 6);
  TwoImageChoice choice(ws);
  ASSERT_EQ(choice.rows()[0].slot, larger);
  // A method set by hand is kept when another row is chosen, even though the default for that row
  // would differ.
  EXPECT_TRUE(choice.setInterpolation(TwoImageChoice::Linear));
  choice.selectRow(1);
  ASSERT_EQ(choice.rows()[1].slot, smaller);
  EXPECT_EQ(choice.interpolation(), TwoImageChoice::Linear);
}

TEST(TwoImagePreview, KeepsTheProportionsIn138Pixels) {
  // The longer side becomes 138 and the other is scaled and truncated: 138 * 299 / 300 is 137.54,
  // giving 137, and 138 * 3 / 1000 gives 0; a 50 x 50 picture is enlarged to 138, and a zero side
  // gives an empty rectangle.
  EXPECT_EQ(TwoImageChoice::previewRect(200, 100), QRect(0, 0, 138, 69));
  EXPECT_EQ(TwoImageChoice::previewRect(100, 200), QRect(0, 0, 69, 138));
  EXPECT_EQ(TwoImageChoice::previewRect(50, 50), QRect(0, 0, 138, 138));
  EXPECT_EQ(TwoImageChoice::previewRect(300, 299), QRect(0, 0, 138, 137));
  EXPECT_EQ(TwoImageChoice::previewRect(1000, 3), QRect(0, 0, 138, 0));
  EXPECT_EQ(TwoImageChoice::previewRect(0, 5), QRect());
}

TEST_F(FilesTest, ApplyPushesUndoAndResizesIntoBackup) {
  const int chosen = newImage(2, 2);
  const Rgb colours[2][2] = {{{10, 20, 30}, {40, 50, 60}}, {{70, 80, 90}, {100, 110, 120}}};
  fill(chosen, [&](int x, int y) { return colours[y][x]; });
  const int current = newImage(4, 4);
  fill(current, [](int, int) { return Rgb{1, 1, 1}; });
  TwoImageChoice choice(ws);
  // The chosen 2 x 2 picture is smaller than the current 4 x 4, so Cubic is the default.
  EXPECT_EQ(choice.interpolation(), TwoImageChoice::Cubic);  // enlarging
  ASSERT_TRUE(choice.setInterpolation(TwoImageChoice::Nearest));
  choice.setTransparency(35);
  // Apply stores the transparency in the workspace, pushes one undo step and writes the resized
  // picture into BackupBitmap, leaving ImageBitmap as it was.
  ASSERT_TRUE(choice.apply(ws));
  EXPECT_EQ(ws.TwoImageTransparency, 35);
  EXPECT_EQ(ws.undoRing(current).count(), 1);
  const ImageDocument& d = ws.document(current);
  // Nearest doubles each pixel into a 2 x 2 block, so (x, y) holds colours[y / 2][x / 2].
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(pixel(d.BackupBitmap, x, y), colours[y / 2][x / 2]) << x << ' ' << y;
  EXPECT_EQ(pixel(d.ImageBitmap, 0, 0), (Rgb{1, 1, 1}));
  // Undo gives the picture before back.
  ws.UndoStep();
  EXPECT_EQ(pixel(ws.document(current).BackupBitmap, 3, 3), (Rgb{1, 1, 1}));
}

TEST_F(FilesTest, ApplyCopiesAPictureOfEqualSize) {
  const int chosen = newImage(3, 3);
  fill(chosen, [](int x, int y) { return Rgb{x * 80, y * 70, 3}; });
  const int current = newImage(3, 3);
  // The choice starts with the workspace's transparency, and applying keeps 60.
  ws.TwoImageTransparency = 60;
  TwoImageChoice choice(ws);
  EXPECT_EQ(choice.transparency(), 60);
  ASSERT_TRUE(choice.apply(ws));
  // At equal sizes the chosen backup is copied as it is.
  EXPECT_TRUE(samePixels(ws.document(current).BackupBitmap, ws.document(chosen).BackupBitmap));
  EXPECT_EQ(ws.TwoImageTransparency, 60);
}

TEST_F(FilesTest, WithoutAnotherPictureThereIsNothingToApply) {
  const int only = newImage(3, 3);
  // The only page is current, so there is no row and apply returns false with no undo step.
  TwoImageChoice choice(ws);
  EXPECT_TRUE(choice.rows().empty());
  EXPECT_EQ(choice.row(), -1);
  EXPECT_EQ(choice.message(), QString());
  EXPECT_FALSE(choice.interpolationEnabled());
  EXPECT_FALSE(choice.apply(ws));
  EXPECT_EQ(ws.undoRing(only).count(), 0);
}

// --- Import mask ---------------------------------------------------------------------------

TEST_F(FilesTest, ImportMaskAveragesTheChannelsWith33PercentEach) {
  const int chosen = newImage(4, 3);
  fill(chosen, [](int x, int y) { return Rgb{x * 60 + 15, y * 100 + 5, 255 - x * 30}; });
  const int current = newImage(4, 3);
  fill(current, [](int x, int y) { return Rgb{x, y, 77}; });
  // 104 imports the mask from the two-image choice; onDialog applies its default row, the only
  // other page.
  ws.SettingsClick(104);
  const ImageDocument& d = ws.document(current);
  // The colour twist's weight for 33 % at scale 2^31, truncated as entered.
  const int64_t w = static_cast<int64_t>(33 * 0.99999999 * 0.01 * 2147483648.0 * 0.999999999);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const Rgb c{x * 60 + 15, y * 100 + 5, 255 - x * 30};
      // Each mask byte is (w * (r + g + b)) >> 31, at most 255; at (0, 0) the sum 15 + 5 + 255 =
      // 275 gives 90.
      const int64_t expected = std::min<int64_t>(255, (w * (c.r + c.g + c.b)) >> 31);
      EXPECT_EQ(d.MaskBitmap.pictureRow(y)[x], expected) << x << ' ' << y;
    }
  // The picture is unchanged and committed again; the whole picture changed.
  EXPECT_EQ(pixel(d.ImageBitmap, 3, 2), (Rgb{3, 2, 77}));
  EXPECT_TRUE(samePixels(d.ImageBitmap, d.BackupBitmap));
  // The changed rectangle is the whole 4 x 3 picture, bottom and right given as height and width.
  EXPECT_EQ(d.ChangedTop, 0);
  EXPECT_EQ(d.ChangedBottom, 3);
  EXPECT_EQ(d.ChangedLeft, 0);
  EXPECT_EQ(d.ChangedRight, 4);
  // The import pushes one undo step.
  EXPECT_EQ(ws.undoRing(current).count(), 1);
}

TEST_F(FilesTest, ImportMaskTakesOneChannel) {
  // 1051 takes blue, 1052 green and 1053 red; bgr[channel] holds the expected byte in Plane24's
  // order.
  const std::pair<int, int> cases[] = {{1051, 0}, {1052, 1}, {1053, 2}};  // blue, green, red
  for (const auto& [tag, channel] : cases) {
    const int chosen = newImage(3, 2);
    fill(chosen, [](int x, int y) { return Rgb{x * 10 + 1, y * 10 + 2, x + y + 3}; });
    const int current = newImage(3, 2);
    // Pages pile up over the cases; the chosen page is the last row of a choice made from the
    // current one, and a temporary choice counts the rows.
    chooseRow = static_cast<int>(TwoImageChoice(ws).rows().size()) - 1;
    ws.SettingsClick(tag);
    const ImageDocument& d = ws.document(current);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const int bgr[3] = {x + y + 3, y * 10 + 2, x * 10 + 1};
        EXPECT_EQ(d.MaskBitmap.pictureRow(y)[x], bgr[channel]) << tag << ' ' << x << ' ' << y;
      }
    EXPECT_TRUE(samePixels(d.ImageBitmap, d.BackupBitmap));
  }
}

TEST_F(FilesTest, ImportMaskOfAnotherSizeIsResizedFirst) {
  const int chosen = newImage(8, 6);
  fill(chosen, [](int, int) { return Rgb{10, 140, 250}; });
  const int current = newImage(4, 3);
  // 8 x 6 shrinks to 4 x 3, and since every pixel is alike each mask byte is the green 140.
  ws.SettingsClick(1052);  // green; super-sampling of a uniform picture
  const ImageDocument& d = ws.document(current);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d.MaskBitmap.pictureRow(y)[x], 140);
  EXPECT_NE(chosen, current);
}

TEST_F(FilesTest, ACancelledImportChangesNothing) {
  newImage(3, 3);
  const int current = newImage(3, 3);
  ws.document(current).MaskBitmap.fill(9);
  // The two-image dialog is answered no: the mask keeps its 9s and no undo step is pushed.
  port.dialogAnswers = {false};
  ws.SettingsClick(104);
  EXPECT_EQ(ws.document(current).MaskBitmap.row(0)[0], 9);
  EXPECT_EQ(ws.undoRing(current).count(), 0);
}

}  // namespace
}  // namespace q24
