/*
 * Checks how the Workspace finds, filters, lists, runs and describes plug-in libraries, using a
 * FakePort that records message numbers and answers dialogs. Each test copies test libraries into
 * the user plug-in folder with installPlugin, lets firstShow or ScanPlugins list them, and runs
 * them by index with RunPlugin. It then compares the requests traced by the plug-ins, taken and
 * cleared by takeTrace, together with the port's messages and the resulting documents. A final
 * test reads PluginRecords as raw bytes at pointer-size offsets to pin the record layout that
 * plug-ins are built against.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/fake_port.h"
#include "app/workspace.h"
#include "document/document_planes.h"
#include "files/settings_store.h"
#include "plugins/plugin_browser.h"
#include "plugins/plugin_records.h"
#include "test_plugins.h"

namespace q24 {
namespace {

using testing::FakePort;
using testing::installPlugin;
using testing::takeTrace;
using testing::userPluginFolder;

// Collects the captions of the listed plug-ins of one kind, in the order the Workspace lists them.
QStringList captions(const Workspace& ws, int kind) {
  QStringList out;
  for (const PluginEntry& e : ws.plugins(kind)) out << e.caption;
  return out;
}

class PluginTest : public ::testing::Test {
 protected:
  // Removing the settings file makes each test start from defaults. takeTrace discards any trace
  // left over from an earlier test.
  void SetUp() override {
    QFile::remove(SettingsStore::filePath());
    takeTrace();
    // refreshes counts every viewInvalidated signal, so tests can tell whether a plug-in run
    // caused a repaint.
    QObject::connect(&ws, &Workspace::viewInvalidated, [this] { ++refreshes; });
  }
  void TearDown() override { QFile::remove(SettingsStore::filePath()); }

  // A new picture through the New command; its top-left pixel (picture
  // coordinates) set to (10, 20, 30).
  void newPicture(int w, int h) {
    // The dialog handler only answers the New image dialog, with the requested size. It captures w
    // and h by value because the lambda outlives this call.
    port.onDialog = [&, w, h](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(w, h, 0);
    };
    ws.SettingsClick(1);
    uint8_t* p = ws.CurrentDocument()->ImageBitmap.pictureRow(0);
    // Bytes go in reverse order, so index 2 holds the 10 that later checks read through
    // topLeft()[2].
    p[0] = 30, p[1] = 20, p[2] = 10;
    // Committing before clearing refreshes means the count starts at zero for whatever the plug-in
    // does next.
    ws.CommitImage();
    refreshes = 0;
  }
  const uint8_t* topLeft() { return ws.CurrentDocument()->ImageBitmap.pictureRow(0); }

  FakePort port;
  Workspace ws{port};
  int refreshes = 0;
};

TEST_F(PluginTest, MenusListIdentifiedLibrariesByName) {
  ws.firstShow();
  EXPECT_TRUE(ws.plugins(ImagePlugin).empty());
  EXPECT_FALSE(ws.commandEnabled(CmdBrowseQpi));
  EXPECT_FALSE(ws.commandEnabled(CmdBrowseQpv));

  // The second name is the file name in the folder. The listing below depends on these names, not
  // on the source libraries.
  installPlugin("new_picture.QPI", "b_second.QPI");
  installPlugin("invert.QPI", "A_first.qpi");
  installPlugin("anonymous.QPI", "a_none.QPI");  // no QPI_Identification
  installPlugin("morph.QPV", "c_morph.qpv");
  installPlugin("transition.QPV", "b_transition.QPV");
  installPlugin("invert.QPI", "invert.so");  // not named as a plug-in
  QFile garbage(userPluginFolder() + "/zz_garbage.QPI");
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a library");
  garbage.close();
  ws.ScanPlugins(ImagePlugin);
  ws.ScanPlugins(VideoPlugin);

  // a_none.QPI (no identification), invert.so and zz_garbage.QPI are absent, while the lower-case
  // .qpi extension is accepted.
  EXPECT_EQ(captions(ws, ImagePlugin), QStringList({"Invert", "New picture"}));
  EXPECT_EQ(ws.plugins(ImagePlugin)[0].fileName, "A_first.qpi");
  EXPECT_EQ(captions(ws, VideoPlugin), QStringList({"Fade & wipe", "Morph"}));
  EXPECT_EQ(ws.pluginExtensions(), QStringList({"1-1010-0", "1-1011-1"}));
  // Indices follow the listing: b_transition.QPV is entry 0 and c_morph.qpv entry 1. An extension
  // no plug-in offers gives -1.
  EXPECT_EQ(ws.videoEditorPlugin(QPI_EXTENSION_TRANSITION), 0);
  EXPECT_EQ(ws.videoEditorPlugin(QPI_EXTENSION_MORPH), 1);
  EXPECT_EQ(ws.videoEditorPlugin(1012), -1);
  EXPECT_TRUE(ws.commandEnabled(CmdBrowseQpi));
  EXPECT_TRUE(ws.commandEnabled(CmdBrowseQpv));
  // Scanning again lists the same, with no extension entry twice.
  ws.ScanPlugins(VideoPlugin);
  EXPECT_EQ(ws.pluginExtensions().size(), 2);
  EXPECT_TRUE(port.messages.empty());
}

// Files others could change, or reached through a link leaving the folder,
// are never loaded; neither is anything in a folder others can write to.
TEST_F(PluginTest, OnlyTrustedFilesAreLoaded) {
  const QString folder = userPluginFolder();
  const QString outside = qEnvironmentVariable("Q24_TEST_TMP") + "/outside.QPI";
  ASSERT_TRUE(QFile::copy(QStringLiteral(Q24_TEST_PLUGIN_DIR "/invert.QPI"), outside));
  ::chmod(QFile::encodeName(outside).constData(), 0644);
  installPlugin("invert.QPI", "good.QPI");
  installPlugin("invert.QPI", "world_writable.QPI", 0666);
  installPlugin("invert.QPI", "group_writable.QPI", 0664);
  ASSERT_TRUE(QFile::link(outside, folder + "/link_out.QPI"));
  ASSERT_TRUE(QFile::link(folder + "/good.QPI", folder + "/link_in.QPI"));
  // A folder with a plug-in extension must be skipped, not loaded.
  ASSERT_TRUE(QDir(folder).mkdir("folder.QPI"));
  ws.firstShow();
  std::vector<QString> files;
  for (const PluginEntry& e : ws.plugins(ImagePlugin)) files.push_back(e.fileName);
  // Of everything installed, only the plain file and the link that stays inside the folder are
  // listed.
  EXPECT_EQ(files, (std::vector<QString>{"good.QPI", "link_in.QPI"}));

  // Made writable by others after the start: refused when run.
  newPicture(4, 3);
  ::chmod(QFile::encodeName(folder + "/good.QPI").constData(), 0646);
  EXPECT_FALSE(ws.RunPlugin(0, ImagePlugin));
  EXPECT_EQ(port.messages, std::vector<int>{17});
  EXPECT_TRUE(takeTrace().isEmpty());
  EXPECT_EQ(topLeft()[2], 10);

  ::chmod(QFile::encodeName(folder + "/good.QPI").constData(), 0644);
  ::chmod(QFile::encodeName(folder).constData(), 0775);
  ws.ScanPlugins(ImagePlugin);
  EXPECT_TRUE(ws.plugins(ImagePlugin).empty());
  ::chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST_F(PluginTest, Version10NeedsAPicture) {
  installPlugin("invert.QPI", "invert.QPI");
  ws.firstShow();
  // Without a picture, a version-10 plug-in is not called, and message 18 is shown instead.
  EXPECT_FALSE(ws.RunPlugin(0, ImagePlugin));
  EXPECT_EQ(port.messages, std::vector<int>{18});
  EXPECT_TRUE(takeTrace().isEmpty());  // never called
}

TEST_F(PluginTest, InvertingAfterPushUndoIsUndone) {
  installPlugin("invert.QPI", "invert.QPI");
  ws.firstShow();
  newPicture(5, 4);
  ASSERT_TRUE(ws.RunPlugin(0, ImagePlugin));
  EXPECT_EQ(takeTrace(), QStringList({"r0=1", "r1=1"}));
  EXPECT_TRUE(port.messages.empty());
  // The top-left byte was 10 and is now 255 - 10 = 245.
  EXPECT_EQ(topLeft()[2], 245);
  // Row 3 of the 5x4 picture, byte 3 * 4 = 12, is the first byte of pixel 4, which started white.
  EXPECT_EQ(ws.CurrentDocument()->ImageBitmap.pictureRow(3)[3 * 4], 0);  // white became black
  // The backup already holds the inverted value, so the run was committed and left exactly one
  // undo step.
  EXPECT_EQ(ws.CurrentDocument()->BackupBitmap.pictureRow(0)[2], 245);   // committed
  EXPECT_GT(refreshes, 0);
  EXPECT_EQ(ws.undoRing(ws.CurrentIndex()).count(), 1);
  // This click restores the values from before the run, both the set corner and the white pixel.
  ws.SettingsClick(11);
  EXPECT_EQ(topLeft()[2], 10);
  EXPECT_EQ(ws.CurrentDocument()->ImageBitmap.pictureRow(3)[3 * 4], 255);
}

// Request 3 makes a document of the size the plug-in left, checked first.
TEST_F(PluginTest, NewPictureThroughRequest3) {
  struct Case {
    const char* plugin;
    std::vector<int> messages;
    int documents, width, height;
    QStringList trace;
  };
  // zero_width must be refused with message 6 and make no document. The newImage size stays at
  // 400x400 because the plug-in's size was rejected.
  const Case cases[] = {
      {"new_picture.QPI", {}, 1, 64, 32, {"r3=1", "image=64x32 frames=0 status=1"}},
      {"zero_width.QPI", {6}, 0, 400, 400, {"r3=0", "image=0x0 frames=0 status=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    // A fresh port and workspace per case shadow the fixture's, so messages, documents and the
    // untitled counter start over each time.
    FakePort port;
    Workspace ws(port);
    installPlugin(c.plugin, c.plugin);
    ws.firstShow();
    ASSERT_TRUE(ws.RunPlugin(0, ImagePlugin));
    EXPECT_EQ(port.messages, c.messages);
    EXPECT_EQ(takeTrace(), c.trace);
    EXPECT_EQ(ws.DocumentCount(), c.documents);
    EXPECT_EQ(ws.newImage.width, c.width);
    EXPECT_EQ(ws.newImage.height, c.height);
    if (c.documents == 1) {
      const ImageDocument& d = *ws.CurrentDocument();
      EXPECT_EQ(d.FileName, "Untitled1.bmp");
      EXPECT_EQ(d.UntitledNumber, 1);
      EXPECT_TRUE(d.IsUntitled);
      EXPECT_EQ(d.Width, c.width);
    }
    // The untitled counter ends one past the number of documents made: 2 after New picture, 1
    // after a refusal.
    EXPECT_EQ(ws.untitledCounter(), 1 + c.documents);
    // Removing the library keeps the next case's listing down to its own plug-in.
    QFile::remove(userPluginFolder() + "/" + c.plugin);
  }
}

TEST_F(PluginTest, RequestsWithoutPictureFailAndUnknownOnesSucceed) {
  installPlugin("requests.QPI", "requests.QPI");
  ws.firstShow();
  ASSERT_TRUE(ws.RunPlugin(0, ImagePlugin));
  // With no picture, requests 0 to 2 and 5 to 9 all return 0. The unknown request 77 returns 1 and
  // the run still succeeds.
  EXPECT_EQ(takeTrace(), QStringList({"r0=0", "r1=0", "r2=0", "r5=0", "r6=0", "r7=0", "r8=0", "r9=0",
                                      "r77=1", "image=0x0 frames=0 status=1"}));
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(ws.DocumentCount(), 0);
}

TEST_F(PluginTest, NewSequenceDocumentThroughRequest4) {
  installPlugin("new_sequence.QPI", "new_sequence.QPI");
  ws.firstShow();
  ASSERT_TRUE(ws.RunPlugin(0, ImagePlugin));
  // Request 4 opens a sequence document named VA_untitled1.gif holding one 20x10 frame with a 100
  // ms delay.
  EXPECT_EQ(takeTrace(), QStringList({"r4=1", "image=20x10 frames=1 status=1"}));
  const ImageDocument& d = *ws.CurrentDocument();
  EXPECT_EQ(d.FileName, "VA_untitled1.gif");
  ASSERT_EQ(d.frames.size(), 1U);
  EXPECT_EQ(d.frames[0].picture.width(), 20);
  EXPECT_EQ(d.frames[0].delayMs, 100);
}

// Frames handed over are checked and copied; indices are checked and
// delays clamped.
TEST_F(PluginTest, FramesOfTheSequence) {
  installPlugin("frames.QPI", "frames.QPI");
  ws.firstShow();
  newPicture(6, 5);
  // The same trace is expected on both runs, because the sequence is rebuilt from the picture each
  // time.
  const QStringList trace = {"r5=1", "image=6x5 frames=1 status=1", "r7=1", "image=6x5 frames=2 status=1",
                             "r8=1", "frame=2x3 77 77 77", "r9=1", "r7=0", "r6=0", "r6=1",
                             "image=6x5 frames=3 status=1"};
  ASSERT_TRUE(ws.RunPlugin(0, ImagePlugin));
  EXPECT_EQ(takeTrace(), trace);
  // Again: request 5 replaces the sequence with one holding the picture.
  ASSERT_TRUE(ws.RunPlugin(0, ImagePlugin));
  EXPECT_EQ(takeTrace(), trace);
  const ImageDocument& d = *ws.CurrentDocument();
  EXPECT_EQ(d.FileName, "VA_untitled1.gif");
  ASSERT_EQ(d.frames.size(), 3U);
  // Delays must come out as listed here, including 9990 for the first frame, after the host's
  // clamping.
  const int widths[] = {2, 6, 2}, heights[] = {2, 5, 3}, delays[] = {9990, 100, 70};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.frames[i].picture.width(), widths[i]) << i;
    EXPECT_EQ(d.frames[i].picture.height(), heights[i]) << i;
    EXPECT_EQ(d.frames[i].delayMs, delays[i]) << i;
  }
  // In a frame 2 pixels wide, byte 5 is the last of a row's six bytes.
  EXPECT_EQ(d.frames[0].picture.row(1)[5], 77);
  // Frame 1 is a copy of the 6x5 picture, so its top-left byte still holds newPicture's 10.
  EXPECT_EQ(d.frames[1].picture.pictureRow(0)[2], 10);
  EXPECT_EQ(d.SelectedFrame, 1);  // the first frame, moved by the insertion
  EXPECT_EQ(refreshes, 0);        // version 10 with a result whose low byte is 0
}

// A context draws only when it is the one the host handed over. The view
// is repainted when the low byte of a version-10 result is not 0.
TEST_F(PluginTest, DrawingThroughTheContexts) {
  struct Case {
    const char* plugin;
    bool painted;
    int refreshes;
  };
  // draw.QPI returns 256, draw_copy.QPI 1.
  for (const Case& c : {Case{"draw.QPI", true, 0}, Case{"draw_copy.QPI", false, 1}}) {
    SCOPED_TRACE(c.plugin);
    installPlugin(c.plugin, c.plugin);
    // The fixture's workspace is reused for both cases. It is shown once, and the rescan picks up
    // the newly installed library.
    if (!ws.started()) ws.firstShow();
    ws.ScanPlugins(ImagePlugin);
    ASSERT_EQ(ws.plugins(ImagePlugin).size(), 1U);
    newPicture(5, 4);
    ASSERT_TRUE(ws.RunPlugin(0, ImagePlugin));
    const Plane24& image = ws.CurrentDocument()->ImageBitmap;
    for (int row = 0; row < 4; ++row)
      for (int x = 0; x < 5; ++x) {
        // at() counts rows from the other end of pictureRow: row 3 of 4 is picture row 0, where
        // newPicture set the corner.
        const bool red = c.painted && row < 2 && x < 3;
        const uint8_t* p = image.at(x, row);
        const bool corner = row == 3 && x == 0;  // the pixel newPicture set
        EXPECT_EQ(p[2], red ? 255 : corner ? 10 : 255) << x << "," << row;
        EXPECT_EQ(p[0], red ? 0 : corner ? 30 : 255) << x << "," << row;
      }
    EXPECT_EQ(refreshes, c.refreshes);
    QFile::remove(userPluginFolder() + "/" + c.plugin);
  }
}

TEST_F(PluginTest, FailingPluginsGiveMessage17) {
  struct Case {
    const char* plugin;
    std::vector<int> messages;
    bool executed;
  };
  // In name order, as listed.
  const Case cases[] = {
      {"invert.QPI", {17}, false},  // no longer loads
      {"no_execute.QPI", {17}, false},
      {"no_version.QPI", {17}, false},
      {"throws.QPI", {17}, true},
      {"version12.QPI", {}, false},  // loaded and unloaded, nothing else
  };
  // All libraries are installed before the first listing, so index i below matches case i in name
  // order.
  for (const Case& c : cases) installPlugin(c.plugin, c.plugin);
  ws.firstShow();
  ASSERT_EQ(ws.plugins(ImagePlugin).size(), std::size(cases));
  // invert.QPI is overwritten after it was listed, so it fails when loaded at run time.
  QFile garbled(userPluginFolder() + "/invert.QPI");
  ASSERT_TRUE(garbled.open(QIODevice::WriteOnly | QIODevice::Truncate));
  garbled.write("garbled");
  garbled.close();
  newPicture(3, 3);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.plugin);
    port.messages.clear();
    // Only throws.QPI counts as executed, yet it still shows message 17. version12.QPI returns
    // false and shows nothing.
    EXPECT_EQ(ws.RunPlugin(i, ImagePlugin), c.executed);
    EXPECT_EQ(port.messages, c.messages);
    EXPECT_TRUE(takeTrace().isEmpty());
    // No case may change the picture, whether it failed or did nothing.
    EXPECT_EQ(topLeft()[2], 10);
  }
}

TEST_F(PluginTest, BrowserShowsDescriptionAndLink) {
  installPlugin("invert.QPI", "a_invert.QPI");
  installPlugin("new_picture.QPI", "b_new.QPI");  // no QPI_Description
  installPlugin("morph.QPV", "morph.QPV");
  ws.firstShow();

  // The description is split into lines, and the link is held apart from them.
  const std::optional<PluginDescription> d = ws.describePlugin(ImagePlugin, 0);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->lines, QStringList({"Inverts the picture", "with an undo step"}));
  EXPECT_EQ(d->link, "https://example.org/invert");

  ws.openPluginBrowser(ImagePlugin);
  PluginBrowserModel qpi(ws);
  EXPECT_EQ(qpi.caption(), "Browse QPI plug-ins");
  EXPECT_EQ(qpi.items(), QStringList({"Invert", "New picture"}));
  EXPECT_EQ(qpi.name(), "Invert");
  EXPECT_EQ(qpi.memo(), d->lines);
  EXPECT_EQ(qpi.linkTarget(), "https://example.org/invert");
  EXPECT_TRUE(port.messages.empty());
  // b_new.QPI has no description, so selecting it shows message 17 and leaves both the memo and
  // the link empty.
  qpi.select(1);
  EXPECT_EQ(port.messages, std::vector<int>{17});
  EXPECT_EQ(qpi.name(), "New picture");
  EXPECT_TRUE(qpi.memo().isEmpty());
  EXPECT_TRUE(qpi.link().isEmpty());
  // "Execute plug-in!" runs the selected one: New picture needs no picture.
  EXPECT_TRUE(qpi.execute());
  EXPECT_EQ(ws.DocumentCount(), 1);

  ws.openPluginBrowser(VideoPlugin);
  PluginBrowserModel qpv(ws);
  EXPECT_EQ(qpv.caption(), "Browse QPV plug-ins");
  EXPECT_EQ(qpv.memo(), QStringList{"Morphs frames"});
  // Only a web address opens.
  EXPECT_EQ(qpv.link(), "file:///etc/passwd");
  EXPECT_TRUE(qpv.linkTarget().isEmpty());
}

// The records at the offsets plug-ins are built against: P is the pointer size.
TEST(PluginRecords, FieldsAtTheirOffsets) {
  constexpr size_t P = sizeof(void*);
  ImageDocument d;
  // The document's planes are built from a 6x5 picture before any field is set by hand.
  ASSERT_TRUE(buildDocumentPlanes(d, Plane24(6, 5)));
  d.Width = 6;
  d.Height = 5;
  d.ChangedLeft = 1, d.ChangedTop = 1, d.ChangedRight = 4, d.ChangedBottom = 3;
  d.zoom = 200;
  Plane8 tile(2, 2);
  Plane24 texture;
  PluginRecords records;
  // The two numbers are read back from the exchange record's second and third pointers.
  records.fill(&d, tile, texture, 400, 300);

  auto at = [](const void* base, size_t offset) { return static_cast<const char*>(base) + offset; };
  auto int32At = [&](const void* base, size_t offset) {
    int32_t v;
    std::memcpy(&v, at(base, offset), 4);
    return v;
  };
  auto pointerAt = [&](const void* base, size_t offset) {
    const void* v;
    std::memcpy(&v, at(base, offset), P);
    return v;
  };
  const void* root = records.root();
  // The root holds six pointers, one every P bytes, in the order read here.
  const void* document = pointerAt(root, 0);
  const void* bitmaps = pointerAt(root, P);
  const void* ipl = pointerAt(root, 2 * P);
  const void* mgl = pointerAt(root, 3 * P);
  const void* view = pointerAt(root, 4 * P);
  const void* exchange = pointerAt(root, 5 * P);

  const void* image = pointerAt(document, 0);
  EXPECT_EQ(pointerAt(bitmaps, 0), image);
  EXPECT_EQ(int32At(image, 0), 6);
  EXPECT_EQ(int32At(image, 4), 5);
  EXPECT_EQ(int32At(image, 8), 24);
  // A row stride of 20 matches 6 pixels times 3 bytes = 18, rounded up to a multiple of 4.
  EXPECT_EQ(int32At(image, 12), 20);
  EXPECT_EQ(pointerAt(image, 16), d.ImageBitmap.bits());
  EXPECT_EQ(pointerAt(pointerAt(document, P), 16), d.BackupBitmap.bits());
  EXPECT_EQ(pointerAt(pointerAt(document, 3 * P), 16), d.WorkMaskBitmap.bits());
  EXPECT_EQ(int32At(pointerAt(document, 2 * P), 8), 8);  // Mask
  EXPECT_EQ(pointerAt(document, 4 * P), nullptr);        // no contour
  EXPECT_EQ(pointerAt(pointerAt(document, 5 * P), 16), tile.bits());
  EXPECT_EQ(pointerAt(document, 6 * P), nullptr);  // no texture
  EXPECT_EQ(int32At(document, 7 * P), 0);          // no selection
  EXPECT_EQ(pointerAt(document, 8 * P), nullptr);
  // With Height 5, MaxY is 4, so top 1 becomes 4 - 1 = 3 and bottom 3 becomes 4 - 3 = 1.
  const int32_t changed[] = {1, 3, 4, 1};  // left, MaxY - top, right, MaxY - bottom
  for (int i = 0; i < 4; ++i) EXPECT_EQ(int32At(document, 9 * P + 16 + 4 * i), changed[i]) << i;

  const void* header = pointerAt(ipl, 0);
  // Width and height appear at the fourth and fifth fields, and the stride 20 at the sixth, before
  // the data pointer at byte 24.
  const int32_t imageHeader[] = {3, 8, 1, 6, 5, 20};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(int32At(header, 4 * i), imageHeader[i]) << i;
  EXPECT_EQ(pointerAt(header, 24), d.ImageBitmap.bits());
  EXPECT_EQ(int32At(pointerAt(ipl, 2 * P), 0), 1);  // Mask: one channel
  EXPECT_EQ(pointerAt(ipl, 4 * P), nullptr);

  EXPECT_EQ(pointerAt(pointerAt(mgl, 0), 0), image);  // the context's surface
  EXPECT_NE(pointerAt(mgl, 3 * P), nullptr);
  EXPECT_EQ(pointerAt(mgl, 4 * P), nullptr);

  double zoom;
  // The zoom is a double behind a pointer, copied out with memcpy rather than read through a cast.
  std::memcpy(&zoom, pointerAt(view, 0), sizeof zoom);
  EXPECT_EQ(zoom, 200);
  EXPECT_EQ(pointerAt(view, P), nullptr);  // no sequence

  EXPECT_EQ(int32At(exchange, 0), QPI_INTERFACE);
  EXPECT_EQ(int32At(pointerAt(exchange, P), 0), 400);
  EXPECT_EQ(int32At(pointerAt(exchange, 2 * P), 0), 300);
  // Writing through the typed record and reading raw bytes confirms that frameIndex and frameDelay
  // sit at 3 * P and 3 * P + 4.
  records.root()->exchange->frameIndex = 7;
  records.root()->exchange->frameDelay = 9;
  EXPECT_EQ(int32At(exchange, 3 * P), 7);
  EXPECT_EQ(int32At(exchange, 3 * P + 4), 9);
  EXPECT_EQ(pointerAt(exchange, 3 * P + 8), nullptr);

  // Without a picture only the exchange record holds anything.
  records.fill(nullptr, tile, texture, 400, 300);
  EXPECT_EQ(pointerAt(document, 0), nullptr);
  EXPECT_EQ(pointerAt(bitmaps, 0), nullptr);
  EXPECT_EQ(pointerAt(ipl, 0), nullptr);
  EXPECT_EQ(pointerAt(mgl, 0), nullptr);
  EXPECT_EQ(pointerAt(view, 0), nullptr);
  EXPECT_EQ(int32At(pointerAt(exchange, P), 0), 400);
}

}  // namespace
}  // namespace q24
