/*
 * Tests drive a Workspace through a FakePort, which records the message numbers asked, dialogs
 * shown and URLs opened, and returns the answers, file names and dialog actions each test sets.
 * Each test clicks command tags through SettingsClick, mouse handlers or popup menus, then checks
 * slots, page order, captions, status panels, emitted signals and the pixel bytes of the document
 * planes. The fixture deletes the settings file before and after each test and calls firstShow
 * before anything else, so every test starts from default settings on a shown workspace. The
 * helpers newImage and open wrap the New and Open commands, and pixel and paint read and write the
 * three colour bytes of one pixel. Codec checks hand-build PNG and BMP files to test oversize and
 * broken input.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QTemporaryDir>
#include <QUrl>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/fake_port.h"
#include "app/popup_menus.h"
#include "app/workspace.h"
#include "files/paths.h"
#include "files/codecs.h"
#include "files/settings_store.h"

namespace q24 {
namespace {

using testing::FakePort;

// Colour as plain ints, so expected values built with arithmetic such as x * 80 compare directly;
// the defaulted == compares all three members.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// googletest finds this through argument-dependent lookup in q24, so a failing Rgb comparison
// prints "(r, g, b)" rather than raw bytes.
void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
}  // namespace
}  // namespace q24

// Failure messages show strings as text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace q24 {
namespace {

// Fixture owning one shown Workspace wired to a FakePort, plus a temporary folder for picture
// files written during a test.
class WorkspaceTest : public ::testing::Test {
 protected:
  // Removing the settings file first keeps values saved by an earlier test, through requestClose,
  // from changing this test's defaults.
  void SetUp() override {
    QFile::remove(SettingsStore::filePath());
    ws.firstShow();
  }
  // requestClose tests write the settings file; it is removed again here so it does not carry into
  // the next test.
  void TearDown() override { QFile::remove(SettingsStore::filePath()); }

  // The New command with the dialog confirmed at this size and colour index.
  void newImage(int w, int h, int index = 0) {
    // Width, height and index are captured by value because the callback runs later, inside
    // SettingsClick. Dialogs other than the new-image one are left unanswered.
    port.onDialog = [&, w, h, index](Dialog d) {
      if (d != Dialog::NewImage) return;
      ws.acceptNewImage(w, h, index);
    };
    // Tag 1 is the New command in these tests; it shows the dialog, whose callback above accepts
    // it.
    ws.SettingsClick(1);
  }

  // The Open command with this file chosen.
  bool open(const QString& path) {
    // The fake port hands back this path when the workspace asks which file to open.
    port.openFile = path;
    const int before = ws.DocumentCount();
    ws.SettingsClick(2);
    // Success means exactly one more document, so a refused or failed open returns false whatever
    // messages were shown.
    return ws.DocumentCount() == before + 1;
  }

  // Pixel (x, y) of a picture plane, y counted from the top as seen.
  static Rgb pixel(const Plane24& plane, int x, int y) {
    // pictureRow counts y from the top as seen, and each pixel takes three bytes, so x = 2 starts
    // at byte 6 of that row.
    const uint8_t* p = plane.pictureRow(y) + 3 * x;
    // Bytes are stored blue, green, red; bytes {30, 20, 10} give Rgb{10, 20, 30}.
    return {p[2], p[1], p[0]};
  }
  Rgb pixel(int slot, int x, int y) const { return pixel(ws.document(slot).ImageBitmap, x, y); }
  // Writes in the same blue, green, red order that pixel reads; values outside 0..255 would be cut
  // down by the casts, so callers stay in range.
  void paint(int slot, int x, int y, Rgb c) {
    uint8_t* p = ws.document(slot).ImageBitmap.pictureRow(y) + 3 * x;
    p[0] = static_cast<uint8_t>(c.b);
    p[1] = static_cast<uint8_t>(c.g);
    p[2] = static_cast<uint8_t>(c.r);
  }
  // True when every pixel of the picture of `slot` is `c`.
  bool uniform(const Plane24& plane, Rgb c) const {
    // Rows then columns, returning at the first mismatch; a plane with no pixels returns true.
    for (int y = 0; y < plane.height(); ++y)
      for (int x = 0; x < plane.width(); ++x)
        if (!(pixel(plane, x, y) == c)) return false;
    return true;
  }
  // Files live in the temporary folder, which is removed with the fixture.
  QString fixture(const QString& name) const { return dir.filePath(name); }
  void writeFile(const QString& name, const QByteArray& bytes) const {
    QFile f(fixture(name));
    // ASSERT in a void helper only leaves the helper; the test goes on and fails later on the open
    // it expected.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  // Members are built in declaration order and destroyed in reverse, so ws, which is given port,
  // is destroyed before port and dir.
  QTemporaryDir dir;
  FakePort port;
  Workspace ws{port};
};

// Before any document no slot is current (-1), and panels 0 and 5 hold their starting texts.
TEST_F(WorkspaceTest, StartsEmptyWithTitleCaption) {
  EXPECT_EQ(ws.CurrentIndex(), -1);
  EXPECT_EQ(ws.DocumentCount(), 0);
  EXPECT_EQ(ws.caption(), QStringLiteral("Quirinova_24 "));
  EXPECT_EQ(ws.status(0), QStringLiteral("Drawing ..."));
  EXPECT_EQ(ws.status(5), QStringLiteral("Free Hand"));
  EXPECT_FALSE(ws.notebookEnabled());
}

// Colour index 1 fills black and 0 white here; file numbers start at 1 while page names start at
// 0, and panel 2 shows the current width and height.
TEST_F(WorkspaceTest, NewImagesTakeSlotsAndNames) {
  newImage(64, 32, 1);
  newImage(16, 8);
  ASSERT_EQ(ws.DocumentCount(), 2);
  EXPECT_EQ(ws.CurrentIndex(), 1);
  EXPECT_EQ(ws.document(0).FileName, QStringLiteral("Untitled1.bmp"));
  EXPECT_EQ(ws.document(1).FileName, QStringLiteral("Untitled2.bmp"));
  EXPECT_EQ(ws.document(0).pageName, QStringLiteral("Slika0"));
  EXPECT_EQ(ws.document(0).Width, 64);
  // row(0)[0] is the first stored byte of the first row, enough to tell black from white.
  EXPECT_EQ(ws.document(0).ImageBitmap.row(0)[0], 0);     // black
  EXPECT_EQ(ws.document(1).ImageBitmap.row(0)[0], 255);   // white
  EXPECT_EQ(ws.caption(), QStringLiteral("Quirinova_24  - Untitled2.bmp"));
  EXPECT_EQ(ws.status(2), QStringLiteral("16 * 8"));
  // With two documents the images menu is on; the test of closing below shows it off with one.
  EXPECT_TRUE(ws.imagesMenuEnabled());
}

// dialogAnswers {false} makes the fake port cancel the dialog, so no slot is taken and the next
// Untitled number stays 1.
TEST_F(WorkspaceTest, CancelledOrFailedNewDoesNotAdvanceTheCounter) {
  port.dialogAnswers = {false};
  ws.SettingsClick(1);
  EXPECT_EQ(ws.DocumentCount(), 0);
  EXPECT_EQ(ws.untitledCounter(), 1);
}

// Slots 0, 1 and 2 are filled, slot 0 is closed, and slot 1, the lowest still in use, becomes
// current.
TEST_F(WorkspaceTest, ClosingSlotZeroMakesTheLowestUsedSlotCurrent) {
  newImage(8, 8);
  newImage(8, 8);
  newImage(8, 8);
  ws.pageSelected(0);
  ws.SettingsClick(8);  // message 4 answered OK
  EXPECT_EQ(port.messages.back(), 4);
  EXPECT_EQ(ws.CurrentIndex(), 1);
  EXPECT_EQ(ws.DocumentCount(), 2);
}

// Each case sets the zoom, runs one command and checks the result: in doubles 800 to 1600 and
// stays at 1600, out halves 20 to 10 and stays at 10.
TEST_F(WorkspaceTest, ZoomLimits) {
  newImage(8, 8);
  struct Case {
    double from;
    int command;
    double to;
  };
  const Case cases[] = {{800, CmdZoomIn, 1600}, {1600, CmdZoomIn, 1600}, {20, CmdZoomOut, 10},
                        {10, CmdZoomOut, 10}};
  for (const Case& c : cases) {
    ws.setZoom(c.from);
    ws.SettingsClick(c.command);
    EXPECT_EQ(ws.zoom(), c.to) << c.from;
  }
}

// With all MaxDocuments slots full, New, Clone (tag 97) and Open are each refused without moving
// the current slot, and panel 0 names the limit 32.
TEST_F(WorkspaceTest, A33rdDocumentIsRefused) {
  for (int i = 0; i < MaxDocuments; ++i) newImage(2, 2);
  ASSERT_EQ(ws.DocumentCount(), MaxDocuments);
  const int current = ws.CurrentIndex();
  newImage(2, 2);
  EXPECT_EQ(ws.DocumentCount(), MaxDocuments);
  EXPECT_EQ(ws.CurrentIndex(), current);
  EXPECT_TRUE(ws.status(0).contains(QStringLiteral("32")));
  // Clone and Open are refused the same way; the new-image values stay.
  ws.acceptNewImage(30, 20, 1);
  ws.SettingsClick(97);
  const QString file = fixture(QStringLiteral("x.png"));
  ASSERT_TRUE(QImage(2, 2, QImage::Format_RGB32).save(file));
  EXPECT_FALSE(open(file));
  EXPECT_EQ(ws.DocumentCount(), MaxDocuments);
  EXPECT_EQ(ws.CurrentIndex(), current);
  // The values set by acceptNewImage before the refused clone are still there afterwards.
  EXPECT_EQ(ws.newImage.width, 30);
  EXPECT_EQ(ws.newImage.colorIndex, 1);
}


// --- start and close --------------------------------------------------------------

TEST_F(WorkspaceTest, CancelOnClosingKeepsEverythingAndWritesNoSettings) {
  newImage(8, 8);
  newImage(4, 4);
  // The first question is answered Cancel, so the close stops and nothing is saved.
  port.answers = {false};
  EXPECT_FALSE(ws.requestClose());
  EXPECT_EQ(port.messages.back(), 1);
  EXPECT_EQ(ws.DocumentCount(), 2);
  EXPECT_EQ(ws.CurrentIndex(), 1);
  EXPECT_TRUE(ws.document(0).hasImage());
  EXPECT_FALSE(QFileInfo::exists(SettingsStore::filePath()));
}

TEST_F(WorkspaceTest, OkOnClosingWritesSettingsAndClosesDocuments) {
  newImage(8, 8);
  newImage(4, 4);
  int closed = 0;
  // documentClosed fires once per open document, so two documents give a count of 2.
  QObject::connect(&ws, &Workspace::documentClosed, [&](int) { ++closed; });
  EXPECT_TRUE(ws.requestClose());
  // Only message 1 is asked for the whole close, not one question per document.
  EXPECT_EQ(port.messages, std::vector<int>{1});
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(ws.DocumentCount(), 0);
  EXPECT_EQ(ws.CurrentIndex(), -1);
  EXPECT_TRUE(QFileInfo::exists(SettingsStore::filePath()));
}

// CmdExit only emits closeRequested; the shell's close then goes through requestClose, which asks
// the question.
TEST_F(WorkspaceTest, ExitAsksTheShellToClose) {
  int requests = 0;
  QObject::connect(&ws, &Workspace::closeRequested, [&] { ++requests; });
  ws.SettingsClick(CmdExit);
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(port.messages.empty());  // the question comes with the close itself
}

// After the fixture's firstShow, a second call with a file opens nothing and keeps the counter,
// foreground, brush size and selected action.
TEST_F(WorkspaceTest, ASecondFirstShowDoesNothing) {
  newImage(8, 8);
  ws.setForeground(ColorRecord::fromRgb(1, 2, 3));
  ws.brush.Size = 44;
  ws.selectAction(5);
  const QString file = fixture(QStringLiteral("a.png"));
  ASSERT_TRUE(QImage(2, 2, QImage::Format_RGB32).save(file));
  ws.firstShow(file);
  EXPECT_EQ(ws.DocumentCount(), 1);
  EXPECT_EQ(ws.CurrentIndex(), 0);
  EXPECT_EQ(ws.untitledCounter(), 2);
  EXPECT_EQ(ws.foreground.value, ColorRecord::colorRef(1, 2, 3));
  EXPECT_EQ(ws.brush.Size, 44);
  EXPECT_EQ(ws.lastAction(), 5);
}

// A separate port and workspace are used so that this firstShow is the first one; the fixture's ws
// was already shown without a file.
TEST_F(WorkspaceTest, FirstShowOpensTheFileOfTheCommandLine) {
  const QString file = fixture(QStringLiteral("start.png"));
  ASSERT_TRUE(QImage(3, 2, QImage::Format_RGB32).save(file));
  FakePort p;
  Workspace w(p);
  w.firstShow(file);
  ASSERT_EQ(w.DocumentCount(), 1);
  EXPECT_EQ(w.document(0).FileName, file);
  EXPECT_TRUE(p.messages.empty());
}

// --- documents ----------------------------------------------------------------------

TEST_F(WorkspaceTest, RevertOfAnUntitledPictureFillsWithTheLastNewImageColour) {
  // Colour index 3 takes the background colour at the time of the dialog, 10, 20, 30; the later
  // change to 200, 0, 0 does not affect the revert fill.
  ws.setBackground(ColorRecord::fromRgb(10, 20, 30));
  newImage(5, 4, 3);  // background colour
  ws.setBackground(ColorRecord::fromRgb(200, 0, 0));
  paint(0, 1, 1, {1, 2, 3});
  ws.CommitImage();
  ImageDocument& d = ws.document(0);
  d.MaskBitmap.fill(7);
  d.WorkMaskBitmap.fill(9);
  d.ToolState = 1;
  ws.setStatus(3, QStringLiteral("Contour: ON"));
  // Tag 5 is Revert; after message 2 it refills the picture and its backup, zeroes both masks,
  // resets ToolState and turns panel 3 back to OFF.
  ws.SettingsClick(5);
  EXPECT_EQ(port.messages.back(), 2);
  EXPECT_TRUE(uniform(d.ImageBitmap, {10, 20, 30}));
  EXPECT_TRUE(uniform(d.BackupBitmap, {10, 20, 30}));
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x) {
      EXPECT_EQ(d.MaskBitmap.row(y)[x], 0);
      EXPECT_EQ(d.WorkMaskBitmap.row(y)[x], 0);
    }
  EXPECT_EQ(d.ToolState, 0);
  EXPECT_EQ(ws.status(3), QStringLiteral("Contour: OFF"));
}

// Slot 0 was made white with index 0 and slot 1 black with index 1; reverting slot 0 fills it
// black, the colour of the last dialog.
TEST_F(WorkspaceTest, RevertUsesTheColourOfTheLastDialogNotOfThisDocument) {
  newImage(3, 3, 0);  // white
  newImage(3, 3, 1);  // black
  ws.pageSelected(0);
  ws.SettingsClick(5);
  EXPECT_TRUE(uniform(ws.document(0).ImageBitmap, {0, 0, 0}));
}

// A picture opened from a file is reloaded from that file on revert and stays titled.
TEST_F(WorkspaceTest, RevertReloadsATitledPictureFromItsFile) {
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(QColor(40, 50, 60));
  const QString file = fixture(QStringLiteral("r.png"));
  ASSERT_TRUE(picture.save(file));
  ASSERT_TRUE(open(file));
  paint(0, 2, 2, {255, 255, 255});
  ws.SettingsClick(5);
  EXPECT_EQ(port.messages.back(), 2);
  EXPECT_TRUE(uniform(ws.document(0).ImageBitmap, {40, 50, 60}));
  EXPECT_TRUE(uniform(ws.document(0).BackupBitmap, {40, 50, 60}));
  EXPECT_FALSE(ws.document(0).IsUntitled);

  // The file went away: message 6 and the document is closed.
  ASSERT_TRUE(QFile::remove(file));
  // With the file gone, the reload fails with message 6 and the document is closed, leaving none.
  ws.SettingsClick(5);
  EXPECT_EQ(port.messages.back(), 6);
  EXPECT_EQ(ws.DocumentCount(), 0);
}

TEST_F(WorkspaceTest, ClosingSlotZeroMakesSlotOneCurrentWhateverThePageOrder) {
  newImage(8, 8);
  newImage(8, 8);
  newImage(8, 8);
  // Notebook order 0, 2, 1: slot 2 follows slot 0 on the tabs.
  ws.pageSelected(1);
  // Undock then dock of slot 1 moves its page to the end, giving page order 0, 2, 1.
  ws.SettingsClick(95);
  ws.SettingsClick(95);
  ASSERT_EQ(ws.pages(), (std::vector<int>{0, 2, 1}));
  ws.pageSelected(0);
  // Closing slot 0 makes slot 1 current although slot 2 is next on the tabs; the caption shows
  // slot 1's Untitled2.bmp.
  ws.SettingsClick(8);
  EXPECT_EQ(port.messages.back(), 4);
  EXPECT_EQ(ws.CurrentIndex(), 1);
  EXPECT_EQ(ws.pages(), (std::vector<int>{2, 1}));
  EXPECT_EQ(ws.caption(), QStringLiteral("Quirinova_24  - Untitled2.bmp"));
}

TEST_F(WorkspaceTest, AFailedNewImageDoesNotAdvanceTheCounter) {
  // A size no plane can hold: the picture cannot be made.
  port.onDialog = [&](Dialog) {
    ws.newImage.width = 60000;
    ws.newImage.height = 60000;
  };
  ws.SettingsClick(1);
  // The failure shows only message 6 and leaves no slot, page, caption file or counter change.
  EXPECT_EQ(port.messages, std::vector<int>{6});
  EXPECT_EQ(ws.DocumentCount(), 0);
  EXPECT_EQ(ws.CurrentIndex(), -1);
  EXPECT_TRUE(ws.pages().empty());
  EXPECT_FALSE(ws.notebookEnabled());
  EXPECT_EQ(ws.untitledCounter(), 1);
  EXPECT_EQ(ws.caption(), QStringLiteral("Quirinova_24 "));
  EXPECT_TRUE(ws.document(0).IsFree);

  // The next successful New still gets Untitled1.bmp and number 1, then the counter moves to 2.
  newImage(4, 4);
  ASSERT_EQ(ws.DocumentCount(), 1);
  EXPECT_EQ(ws.document(0).FileName, QStringLiteral("Untitled1.bmp"));
  EXPECT_EQ(ws.document(0).UntitledNumber, 1);
  EXPECT_EQ(ws.untitledCounter(), 2);
}

TEST_F(WorkspaceTest, UndockKeepsTheDocumentCurrentAndDockAppendsItsPage) {
  newImage(8, 8);
  newImage(8, 8);
  newImage(8, 8);
  ws.pageSelected(0);
  int switches = 0;
  QObject::connect(&ws, &Workspace::currentChanged, [&](int) { ++switches; });
  // Undocking the current slot 0 drops its page but keeps it current, and no currentChanged is
  // emitted.
  ws.SettingsClick(95);
  EXPECT_EQ(switches, 0);
  EXPECT_EQ(ws.CurrentIndex(), 0);
  EXPECT_FALSE(ws.document(0).docked);
  EXPECT_EQ(ws.pages(), (std::vector<int>{1, 2}));
  EXPECT_EQ(ws.DocumentCount(), 3);

  // Docking again appends the page at the end, 1, 2, 0, and keeps its page name.
  ws.SettingsClick(95);
  EXPECT_EQ(ws.CurrentIndex(), 0);
  EXPECT_TRUE(ws.document(0).docked);
  EXPECT_EQ(ws.pages(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(ws.document(0).pageName, QStringLiteral("Slika0"));
}

// Command 203 starts checked; while checked the last selected action stays on page switches, and
// while unchecked each document brings back the action chosen while it was current.
TEST_F(WorkspaceTest, SynchronizeActionsDecidesWhetherSwitchingRestoresTheAction) {
  EXPECT_TRUE(ws.commandChecked(203));
  newImage(8, 8);
  ws.selectAction(3);
  newImage(8, 8);
  ws.selectAction(7);
  // Marked: the action stays whatever document becomes current.
  ws.pageSelected(0);
  EXPECT_EQ(ws.lastAction(), 7);
  ws.pageSelected(1);
  EXPECT_EQ(ws.lastAction(), 7);

  ws.SettingsClick(203);
  EXPECT_FALSE(ws.commandChecked(203));
  ws.pageSelected(0);
  EXPECT_EQ(ws.lastAction(), 3);
  ws.pageSelected(1);
  EXPECT_EQ(ws.lastAction(), 7);

  ws.SettingsClick(203);
  EXPECT_TRUE(ws.commandChecked(203));
  ws.pageSelected(0);
  EXPECT_EQ(ws.lastAction(), 7);
}

TEST_F(WorkspaceTest, CloneIsUntitledWithTheSameNameAndPixels) {
  QImage picture(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.setPixelColor(x, y, QColor(x * 80, y * 90, 7));
  const QString file = fixture(QStringLiteral("c.bmp"));
  ASSERT_TRUE(picture.save(file));
  ASSERT_TRUE(open(file));
  ws.acceptNewImage(50, 60, 1);
  ws.SettingsClick(97);
  // Clone asks message 31 with Yes/No; the default Yes makes the copy in slot 1.
  EXPECT_EQ(port.messages.back(), 31);
  ASSERT_EQ(ws.DocumentCount(), 2);
  ASSERT_EQ(ws.CurrentIndex(), 1);
  const ImageDocument& c = ws.document(1);
  // The clone is untitled yet keeps the source's file name, size and pixels in both picture and
  // backup.
  EXPECT_TRUE(c.IsUntitled);
  EXPECT_EQ(c.FileName, file);
  EXPECT_EQ(c.Width, 3);
  EXPECT_EQ(c.Height, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(pixel(1, x, y), (Rgb{x * 80, y * 90, 7}));
      EXPECT_EQ(pixel(c.BackupBitmap, x, y), (Rgb{x * 80, y * 90, 7}));
    }
  // The new-image dialog's values are back, and the counter did not move.
  EXPECT_EQ(ws.newImage.width, 50);
  EXPECT_EQ(ws.newImage.height, 60);
  EXPECT_EQ(ws.newImage.colorIndex, 1);
  // Colour index 1 gives colour value 0, black as in the New tests; the clone did not use an
  // Untitled number, so the counter is still 1.
  EXPECT_EQ(ws.newImage.color.value, 0U);
  EXPECT_EQ(ws.untitledCounter(), 1);
}

// The notebook is on with one document, while the images menu needs two; closing the last emits
// currentChanged(-1) and empties the caption file part.
TEST_F(WorkspaceTest, ClosingTheLastDocumentDisablesTheNotebookAndImagesMenu) {
  EXPECT_FALSE(ws.notebookEnabled());
  newImage(8, 8);
  EXPECT_TRUE(ws.notebookEnabled());
  EXPECT_FALSE(ws.imagesMenuEnabled());
  newImage(8, 8);
  EXPECT_TRUE(ws.imagesMenuEnabled());
  ws.SettingsClick(8);
  EXPECT_TRUE(ws.notebookEnabled());
  EXPECT_FALSE(ws.imagesMenuEnabled());
  // -2 matches no slot and differs from -1, so the check proves the signal fired with -1.
  int current = -2;
  QObject::connect(&ws, &Workspace::currentChanged, [&](int slot) { current = slot; });
  ws.SettingsClick(8);
  EXPECT_EQ(ws.DocumentCount(), 0);
  EXPECT_EQ(current, -1);
  EXPECT_FALSE(ws.notebookEnabled());
  EXPECT_FALSE(ws.imagesMenuEnabled());
  EXPECT_EQ(ws.caption(), QStringLiteral("Quirinova_24 "));
}

// New three times, close slot 0, New takes slot 0 again, close it again: slots 1 and 2 stay open
// and slot 0 is free.
TEST_F(WorkspaceTest, CenterImageChangesExactlyTheOpenViews) {
  newImage(8, 8);
  newImage(8, 8);
  newImage(8, 8);
  ws.pageSelected(0);
  ws.SettingsClick(8);
  newImage(8, 8);  // takes slot 0 again
  ws.SettingsClick(8);
  ASSERT_EQ(ws.DocumentCount(), 2);
  ws.pageSelected(2);
  ws.setViewOrigin(5, 6);
  std::set<int> changed;
  QObject::connect(&ws, &Workspace::viewChanged, [&](int slot) { changed.insert(slot); });
  // Turning Center Image on marks exactly the open slots 1 and 2, emits viewChanged for each and
  // resets slot 2's view origin from 5, 6 to 0, 0.
  ws.SettingsClick(CmdCenterImage);
  EXPECT_TRUE(ws.commandChecked(CmdCenterImage));
  EXPECT_EQ(changed, (std::set<int>{1, 2}));
  // Free slots keep centred false, so only open views are marked.
  for (int i = 0; i < MaxDocuments; ++i) EXPECT_EQ(ws.document(i).centred, i == 1 || i == 2) << i;
  EXPECT_EQ(ws.document(2).viewX, 0);
  EXPECT_EQ(ws.document(2).viewY, 0);
  // A view made later starts with the mark.
  newImage(8, 8);
  EXPECT_TRUE(ws.document(0).centred);

  changed.clear();
  // Turning it off again emits for all three open slots and clears every mark.
  ws.SettingsClick(CmdCenterImage);
  EXPECT_EQ(changed, (std::set<int>{0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(ws.document(i).centred);
}

TEST_F(WorkspaceTest, NextAndPreviousFollowTheNotebookAndWrap) {
  newImage(8, 8);
  newImage(8, 8);
  newImage(8, 8);
  ws.pageSelected(0);
  ws.SettingsClick(95);
  // Undock and dock of slot 0 move its page to the end.
  ws.SettingsClick(95);  // pages 1, 2, 0
  ASSERT_EQ(ws.pages(), (std::vector<int>{1, 2, 0}));
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    // Tag 51 steps forward along the page order 1, 2, 0 from slot 0 and wraps from the last page
    // to the first.
    ws.SettingsClick(51);
    seen.push_back(ws.CurrentIndex());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    // Tag 52 steps backward from slot 1: 0, 2, 1, then wraps to 0.
    ws.SettingsClick(52);
    seen.push_back(ws.CurrentIndex());
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 1, 0}));
  EXPECT_EQ(ws.caption(), QStringLiteral("Quirinova_24  - Untitled1.bmp"));
}

TEST_F(WorkspaceTest, InvertMaskAndContour) {
  // Without a document tag 18 changes nothing and fails no check.
  ws.SettingsClick(18);  // no image: nothing
  newImage(5, 3);
  ImageDocument& d = ws.document(0);
  for (int r = 0; r < 3; ++r)
    for (int x = 0; x < 5; ++x) d.MaskBitmap.row(r)[x] = static_cast<uint8_t>(r * 50 + x);
  // Invert Mask maps each byte v to 255 - v; row 2, column 4 holds 104, becomes 151, and a second
  // invert gives 104 again.
  ws.SettingsClick(18);
  for (int r = 0; r < 3; ++r)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(d.MaskBitmap.row(r)[x], 255 - (r * 50 + x));
  ws.SettingsClick(18);
  EXPECT_EQ(d.MaskBitmap.row(2)[4], 104);

  // Without a contour Invert Contour does nothing; with one it inverts it.
  ws.SettingsClick(19);
  EXPECT_FALSE(d.ContourBitmap.has_value());
  d.ContourBitmap.emplace(5, 3);
  d.ContourBitmap->row(1)[2] = 200;
  d.Contour = ipl::header(*d.ContourBitmap);
  // With a contour, 200 becomes 55 and 0 becomes 255, while the mask keeps 104.
  ws.SettingsClick(19);
  EXPECT_EQ(d.ContourBitmap->row(1)[2], 55);
  EXPECT_EQ(d.ContourBitmap->row(0)[0], 255);
  EXPECT_EQ(d.MaskBitmap.row(2)[4], 104);
}

// Each confirming command asks its message; No or Cancel leaves everything as
// it was, Yes or OK runs the command.
TEST_F(WorkspaceTest, ConfirmingCommandsAskTheirMessage) {
  // Each case pairs a command tag with the message it asks and that message's buttons.
  struct Case {
    int tag;
    int message;
    MessageButtons buttons;
  };
  const Case cases[] = {{8, 4, MessageButtons::OkCancel}, {96, 29, MessageButtons::OkCancel},
                        {97, 31, MessageButtons::YesNo},  {5, 2, MessageButtons::OkCancel},
                        {28, 5, MessageButtons::OkCancel}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // A new port and workspace per case, so closes and clones from one case cannot change the
    // next.
    FakePort p;
    Workspace w(p);
    w.firstShow();
    p.onDialog = [&](Dialog) { w.acceptNewImage(6, 4, 0); };
    // Three New commands fill slots 0, 1 and 2 and move the counter to 4.
    for (int i = 0; i < 3; ++i) w.SettingsClick(1);
    w.pageSelected(1);
    // Byte 3 of plane row 2 is the blue byte of pixel x = 1; setting it to 1 lets a revert show as
    // 255, the white fill of index 0.
    uint8_t* px = w.document(1).ImageBitmap.pictureRow(2) + 3;
    px[0] = 1;
    w.brush.Size = 50;
    w.restrictions.index = 3;
    ASSERT_EQ(findMessage(c.message)->buttons, c.buttons);

    // The first answer is No or Cancel: slots, pages, pixel, brush size, restrictions and counter
    // must all be unchanged.
    p.answers = {false};
    w.SettingsClick(c.tag);
    EXPECT_EQ(p.messages.back(), c.message);
    EXPECT_EQ(w.DocumentCount(), 3);
    EXPECT_EQ(w.CurrentIndex(), 1);
    EXPECT_EQ(w.pages(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(px[0], 1);
    EXPECT_EQ(w.brush.Size, 50);
    EXPECT_EQ(w.restrictions.index, 3);
    EXPECT_EQ(w.untitledCounter(), 4);

    // With Yes or OK each command runs: Close removes one, 96 closes all three, Clone adds a
    // fourth, Revert refills white, and 28 resets brush size to 10 and restrictions to 0.
    p.answers = {true};
    w.SettingsClick(c.tag);
    EXPECT_EQ(p.messages.back(), c.message);
    switch (c.tag) {
      case 8: EXPECT_EQ(w.DocumentCount(), 2); break;
      case 96: EXPECT_EQ(w.DocumentCount(), 0); break;
      case 97: EXPECT_EQ(w.DocumentCount(), 4); break;
      case 5: EXPECT_EQ(w.document(1).ImageBitmap.pictureRow(2)[3], 255); break;
      case 28:
        EXPECT_EQ(w.brush.Size, 10);
        EXPECT_EQ(w.restrictions.index, 0);
        break;
    }
  }
}

TEST_F(WorkspaceTest, CommandsNeedingAnImageAskNothingWithout) {
  // With no document these tags ask nothing and do nothing.
  for (int tag : std::initializer_list<int>{8, 96, 97, 5, 18, 19, 95, CmdZoomIn, CmdZoomOut,
                                            CmdResetZoom}) {
    ws.SettingsClick(tag);
    EXPECT_TRUE(port.messages.empty()) << tag;
  }
  EXPECT_EQ(ws.DocumentCount(), 0);
  // Tag 28 does not need a document and still asks message 5.
  ws.SettingsClick(28);
  EXPECT_EQ(port.messages, std::vector<int>{5});
}

// --- opening pictures ---------------------------------------------------------------

TEST_F(WorkspaceTest, OpensPngAndBmpPictures) {
  QImage picture(4, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) picture.setPixelColor(x, y, QColor(x * 60, y * 100, 255 - x * y));
  for (const char* name : {"p.png", "p.bmp"}) {
    SCOPED_TRACE(name);
    const QString file = fixture(QString::fromLatin1(name));
    ASSERT_TRUE(picture.save(file));
    ASSERT_TRUE(open(file));
    const int slot = ws.CurrentIndex();
    const ImageDocument& d = ws.document(slot);
    EXPECT_EQ(d.FileName, file);
    EXPECT_FALSE(d.IsUntitled);
    EXPECT_EQ(d.Width, 4);
    EXPECT_EQ(d.Height, 3);
    EXPECT_EQ(ws.status(2), QStringLiteral("4 * 3"));
    EXPECT_EQ(ws.caption(), QStringLiteral("Quirinova_24  - ") + file);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(pixel(slot, x, y), (Rgb{x * 60, y * 100, 255 - x * y}));
        EXPECT_EQ(pixel(d.BackupBitmap, x, y), (Rgb{x * 60, y * 100, 255 - x * y}));
      }
  }
  // The open folder remembered for the next Open is the folder of the last file opened.
  EXPECT_EQ(ws.directories.ImageOpen, dir.path());
  // Opening titled files uses no Untitled number and asks no message.
  EXPECT_EQ(ws.untitledCounter(), 1);
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(WorkspaceTest, AOneBitBmpGivesATwentyFourBitDocument) {
  // A 9 x 2 picture with two palette colours, so each row's bits spill into a second byte.
  QImage mono(9, 2, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 128), qRgb(255, 255, 0)});
  mono.fill(0);
  mono.setPixel(0, 0, 1);
  mono.setPixel(8, 1, 1);
  const QString file = fixture(QStringLiteral("mono.bmp"));
  ASSERT_TRUE(mono.save(file, "BMP"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  ASSERT_GE(bytes.size(), 30);
  // Offset 28 of a BMP file holds bits per pixel; checking it proves the file really is one bit
  // per pixel.
  ASSERT_EQ(bytes[28], 1);  // bits per pixel in the header
  ASSERT_TRUE(open(file));
  const ImageDocument& d = ws.document(0);
  EXPECT_EQ(d.ImageBitmap.channels, 3);
  // Nine pixels of three bytes are 27 bytes, padded up to a multiple of four: 28.
  EXPECT_EQ(d.ImageStride(), 28);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool set = (x == 0 && y == 0) || (x == 8 && y == 1);
      EXPECT_EQ(pixel(0, x, y), set ? (Rgb{255, 255, 0}) : (Rgb{0, 0, 128})) << x << "," << y;
    }
}

// Alpha is blended over the workspace background, 0, 0, 200.
TEST_F(WorkspaceTest, TransparentPixelsAreCompositedOverTheBackgroundColour) {
  QImage picture(3, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, qRgba(255, 0, 0, 128));
  picture.setPixel(1, 0, qRgba(0, 255, 0, 0));
  picture.setPixel(2, 0, qRgba(0, 0, 255, 255));
  const QString file = fixture(QStringLiteral("alpha.png"));
  ASSERT_TRUE(picture.save(file));
  ws.setBackground(ColorRecord::fromRgb(0, 0, 200));
  ASSERT_TRUE(open(file));
  // 255 * 128/255 over 200 * 127/255, within one step of rounding.
  const Rgb half = pixel(0, 0, 0);
  EXPECT_NEAR(half.r, 128, 1);
  EXPECT_EQ(half.g, 0);
  EXPECT_NEAR(half.b, 100, 1);
  // Alpha 0 leaves the background; alpha 255 keeps the pixel's own colour.
  EXPECT_EQ(pixel(0, 1, 0), (Rgb{0, 0, 200}));
  EXPECT_EQ(pixel(0, 2, 0), (Rgb{0, 0, 255}));
}

TEST_F(WorkspaceTest, ABrokenFileGivesMessageSixAndNoDocument) {
  QImage big(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) big.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 255));
  const QString good = fixture(QStringLiteral("good.png"));
  ASSERT_TRUE(big.save(good));
  QFile g(good);
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  const QByteArray png = g.readAll();

  writeFile(QStringLiteral("garbage.png"), QByteArray("\x89PNG\r\n\x1a\nno picture follows"));
  writeFile(QStringLiteral("truncated.png"), png.left(png.size() / 2));
  writeFile(QStringLiteral("empty.bmp"), QByteArray());
  writeFile(QStringLiteral("text.bmp"), QByteArray("BM not really a bitmap"));
  writeFile(QStringLiteral("note.txt"), QByteArray("hello"));
  // One document is open first, so each failure can be checked to leave it current with its
  // caption, while slot 1 stays free.
  newImage(4, 4);
  for (const char* name : {"garbage.png", "truncated.png", "empty.bmp", "text.bmp", "note.txt",
                           "missing.png"}) {
    SCOPED_TRACE(name);
    port.messages.clear();
    // Every bad input, including a file that does not exist, gives only message 6 and no new
    // document.
    EXPECT_FALSE(open(fixture(QString::fromLatin1(name))));
    EXPECT_EQ(port.messages, std::vector<int>{6});
    EXPECT_EQ(ws.DocumentCount(), 1);
    EXPECT_EQ(ws.CurrentIndex(), 0);
    EXPECT_EQ(ws.pages(), std::vector<int>{0});
    EXPECT_TRUE(ws.document(1).IsFree);
    EXPECT_EQ(ws.caption(), QStringLiteral("Quirinova_24  - Untitled1.bmp"));
  }
}

// PNG chunk with its length and checksum.
QByteArray pngChunk(const char* type, const QByteArray& data) {
  // The checksum covers the four type bytes and the data, but the length field counts only the
  // data.
  QByteArray body = QByteArray(type, 4) + data;
  // Bitwise CRC-32 as PNG uses: start at all ones, reflected polynomial 0xedb88320, final xor with
  // all ones.
  uint32_t crc = 0xffffffffU;
  for (char ch : body) {
    crc ^= static_cast<uint8_t>(ch);
    // 0U - (crc & 1U) is all ones when the low bit is set and zero otherwise, which selects the
    // polynomial without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
  }
  crc ^= 0xffffffffU;
  QByteArray out;
  // Writes v most significant byte first, the byte order PNG uses for lengths and checksums.
  const auto be32 = [&out](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.append(static_cast<char>((v >> s) & 0xff));
  };
  be32(static_cast<uint32_t>(data.size()));
  out += body;
  be32(crc);
  return out;
}

TEST_F(WorkspaceTest, PicturesAboveTheLimitAreRefusedBeforeReading) {
  // 16385 x 16385 is the first square above 2^28 pixels.
  QByteArray ihdr;
  // Width and height are each written big-endian; 16385 * 16385 = 268468225, above 268435456.
  for (uint32_t v : {16385U, 16385U})
    for (int s = 24; s >= 0; s -= 8) ihdr.append(static_cast<char>((v >> s) & 0xff));
  ihdr.append("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  writeFile(QStringLiteral("huge.png"),
            QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IEND", {}));

  // A BMP header of 40000 x 10000 at 24 bits and no pixels.
  QByteArray bmp(54, '\0');
  // Writes the low n bytes of v little-endian at offset at, as BMP headers need.
  const auto le = [&bmp](int at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  // File size and pixel data offset are both 54, the header alone, so no pixel bytes follow.
  le(2, 54, 4);
  le(10, 54, 4);
  le(14, 40, 4);
  // 40000 * 10000 = 400000000 pixels, above the same limit as the PNG.
  le(18, 40000, 4);
  le(22, 10000, 4);
  le(26, 1, 2);
  le(28, 24, 2);
  writeFile(QStringLiteral("huge.bmp"), bmp);

  for (const char* name : {"huge.png", "huge.bmp"}) {
    SCOPED_TRACE(name);
    // Decoding directly must stop at the header with TooLarge and no frames, then Open must show
    // message 6 and add nothing.
    const DecodeResult r = decodePictureFile(fixture(QString::fromLatin1(name)), ws.background, false);
    EXPECT_EQ(r.status, DecodeStatus::TooLarge);
    EXPECT_TRUE(r.frames.empty());
    port.messages.clear();
    EXPECT_FALSE(open(fixture(QString::fromLatin1(name))));
    EXPECT_EQ(port.messages, std::vector<int>{6});
    EXPECT_EQ(ws.DocumentCount(), 0);
  }
}

// --- command table and popup menus ----------------------------------------------------

TEST_F(WorkspaceTest, CommandTableIsWhole) {
  std::set<int> ids;
  std::set<int> shortcuts;
  // Every entry needs a non-empty caption, a unique id and a shortcut string, which may be empty.
  for (const CommandEntry& c : commandTable()) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(c.caption, nullptr);
    ASSERT_NE(c.shortcut, nullptr);
    EXPECT_GT(std::strlen(c.caption), 0U);
    EXPECT_TRUE(ids.insert(c.id).second) << "duplicate id";
    // An empty shortcut string means no key; otherwise it must parse as exactly one known key that
    // no other command uses.
    if (*c.shortcut) {
      const QString text = QString::fromLatin1(c.shortcut);
      const QKeySequence key = QKeySequence::fromString(text, QKeySequence::PortableText);
      ASSERT_EQ(key.count(), 1) << c.shortcut;
      EXPECT_NE(key[0].key(), Qt::Key_unknown) << c.shortcut;
      EXPECT_TRUE(shortcuts.insert(key[0].toCombined()).second) << "shared shortcut " << c.shortcut;
    }
    // findCommand must return the table entry itself, not a copy, so the address matches.
    EXPECT_EQ(findCommand(c.id), &c);
  }
  // Every built id in a wide range must have a table entry.
  for (int id = -100; id <= 2000; ++id)
    if (Workspace::commandBuilt(id)) {
      EXPECT_NE(findCommand(id), nullptr) << id;
    }
  for (const ToolButton& b : toolButtons()) {
    ASSERT_NE(b.hint, nullptr);
    EXPECT_NE(findCommand(b.id), nullptr) << b.hint;
  }
  // A submenu is placed before a command, which must exist and sit in the same menu.
  for (const SubmenuEntry& s : submenuTable()) {
    const CommandEntry* before = findCommand(s.before);
    ASSERT_NE(before, nullptr) << s.caption;
    EXPECT_EQ(before->menu, s.menu) << s.caption;
  }
  // Each command placed in a submenu must name one that the submenu table lists for its menu.
  for (const CommandEntry& c : commandTable()) {
    if (c.submenu == Submenu::None) continue;
    bool known = false;
    for (const SubmenuEntry& s : submenuTable())
      known |= s.submenu == c.submenu && s.menu == c.menu;
    EXPECT_TRUE(known) << c.caption;
  }
  // Commands not built are disabled and do nothing when dispatched anyway.
  const int documents = ws.DocumentCount();
  port.messages.clear();
  port.dialogs.clear();
  for (const CommandEntry& c : commandTable()) {
    if (Workspace::commandBuilt(c.id)) continue;
    EXPECT_FALSE(ws.commandEnabled(c.id)) << c.caption;
    ws.SettingsClick(c.id);
    EXPECT_TRUE(port.messages.empty()) << c.caption;
    EXPECT_TRUE(port.dialogs.empty()) << c.caption;
    EXPECT_EQ(ws.DocumentCount(), documents) << c.caption;
  }
}

TEST_F(WorkspaceTest, PopupMenus) {
  struct Code {
    const char* caption;
    int code;
  };
  const Code codes[] = {{"Free Hand", 22},
                        {"Jitter Hand", 22},
                        {"Line", 1},
                        {"Linear Gradient", 2},
                        {"Rectangle Filled  (border = brush size)", 3},
                        {"Ellipse Filled  (border = brush size)", 4},
                        {"Circle Filled  (border = brush size)", 5},
                        {"Text", 6},
                        {"Rectangle Outlined", 7},
                        {"Ellipse Outlined", 8},
                        {"Circle Outlined", 9},
                        {"Rectangle Filled  (border = 1)", 10},
                        {"Ellipse Filled  (border = 1)", 11},
                        {"Circle Filled  (border = 1)", 12}};
  // Items are matched to shape codes by caption, so the check holds whatever order the items are
  // listed in.
  const PopupMenuEntry& drawing = popupMenu(PopupMenu::PMenu12);
  ASSERT_EQ(drawing.items.size(), std::size(codes));
  for (size_t i = 0; i < drawing.items.size(); ++i) {
    bool found = false;
    for (const Code& c : codes)
      if (std::strcmp(c.caption, drawing.items[i].caption) == 0) {
        EXPECT_EQ(drawingShapeCode(static_cast<int>(i)), c.code) << c.caption;
        found = true;
      }
    EXPECT_TRUE(found) << drawing.items[i].caption;
  }
  // Indexes outside the menu fall back to code 22, the free hand code.
  EXPECT_EQ(drawingShapeCode(-1), 22);
  EXPECT_EQ(drawingShapeCode(99), 22);

  // The list is indexed by the enum value; each entry is found again by name, and checkedAtStart
  // is below its item count and is what the workspace starts with.
  ASSERT_EQ(popupMenus().size(), static_cast<size_t>(PopupMenuCount));
  for (int i = 0; i < PopupMenuCount; ++i) {
    const PopupMenuEntry& m = popupMenus()[i];
    SCOPED_TRACE(m.name);
    EXPECT_EQ(static_cast<int>(m.menu), i);
    EXPECT_EQ(findPopupMenu(m.name), &m);
    EXPECT_LT(m.checkedAtStart, static_cast<int>(m.items.size()));
    EXPECT_EQ(ws.popupChecked(m.menu), m.checkedAtStart);
    std::set<int> tags;
    for (const PopupItem& item : m.items) {
      ASSERT_NE(item.caption, nullptr);
      EXPECT_TRUE(tags.insert(item.tag).second) << item.caption;
      // A menu with no checked item has command items, so each item's tag must be a built command.
      if (m.checkedAtStart < 0) {
        EXPECT_TRUE(Workspace::commandBuilt(item.tag)) << item.caption;
      }
    }
  }
  EXPECT_EQ(findPopupMenu("PMenu99"), nullptr);

  // The drawing shape's caption shows in status panel 5; the page popup runs
  // its commands.
  ws.popupClick(PopupMenu::PMenu12, 2);
  EXPECT_EQ(ws.popupChecked(PopupMenu::PMenu12), 2);
  EXPECT_EQ(ws.status(5), QStringLiteral("Line"));
  ws.popupClick(PopupMenu::PMenu12, 99);
  EXPECT_EQ(ws.popupChecked(PopupMenu::PMenu12), 2);
  newImage(4, 4);
  port.answers = {false};
  // Item 0 of PMenu15 runs Close: the first time it is cancelled at message 4, the second time the
  // default OK closes the document.
  ws.popupClick(PopupMenu::PMenu15, 0);
  EXPECT_EQ(port.messages.back(), 4);
  EXPECT_EQ(ws.DocumentCount(), 1);
  ws.popupClick(PopupMenu::PMenu15, 0);
  EXPECT_EQ(ws.DocumentCount(), 0);
}

// --- help -------------------------------------------------------------------------------

TEST_F(WorkspaceTest, HelpTopicsOpensTheLocalHelpContents) {
  ASSERT_TRUE(Workspace::commandBuilt(43));
  ws.SettingsClick(43);
  ASSERT_EQ(port.urls.size(), 1);
  const QString help = programDataFolder() + QStringLiteral("/q24help/index.html");
  EXPECT_EQ(port.urls[0], QStringLiteral("file://") + help);
  const QUrl url(port.urls[0]);
  EXPECT_TRUE(url.isLocalFile());
  EXPECT_TRUE(QFileInfo(url.toLocalFile()).isFile()) << url.toLocalFile().toStdString();
}

}  // namespace
}  // namespace q24

namespace q24 {
namespace {

// The view's mouse drives the stroke engine: each move repaints only its
// dab rectangle, a shape drag shows an outline and draws at the release.
TEST_F(WorkspaceTest, MouseStrokesPaintAndRepaintTheirBox) {
  newImage(60, 40, 1);  // black; the foreground is white
  // Brush style 2 at size 6 gives the dab reach used in the box worked out below.
  ws.brush.Style = 2;
  ws.brush.Size = 6;
  std::vector<std::pair<int, QRect>> repaints;
  QObject::connect(&ws, &Workspace::viewInvalidated,
                   [&](int slot, const QRect& r) { repaints.emplace_back(slot, r); });
  // The list is cleared after the press so only the move's repaint is counted.
  ws.PaintViewMouseDown(0, Workspace::MouseButton::Left, {}, 10, 20);
  repaints.clear();
  ws.PaintViewMouseMove(0, {}, 20, 20);
  ASSERT_EQ(repaints.size(), 1u);
  // Columns 10 - 5 .. 20 + 5, plane rows 19 - 5 .. 19 + 5, right and bottom
  // exclusive.
  EXPECT_EQ(repaints[0].second, QRect(5, 14, 20, 10));
  ws.PaintViewMouseUp(0, Workspace::MouseButton::Left, {}, 20, 20);
  const ImageDocument& d = *ws.CurrentDocument();
  // Plane row 20 at x = 15 lies on the stroke and is white; row 30 stays black; after the release
  // the backup matches the picture byte for byte.
  EXPECT_EQ(d.ImageBitmap.pictureRow(20)[3 * 15], 255);
  EXPECT_EQ(d.ImageBitmap.pictureRow(30)[3 * 15], 0);
  EXPECT_EQ(std::memcmp(d.ImageBitmap.bits(), d.BackupBitmap.bits(), d.ImageBitmap.byteSize()), 0);

  // "Rectangle Outlined": the outline follows the mouse, the picture does not
  // change until the release.
  ws.popupClick(PopupMenu::PMenu12, 3);
  ws.PaintViewMouseDown(0, Workspace::MouseButton::Left, {}, 30, 5);
  ws.PaintViewMouseMove(0, {}, 50, 30);
  EXPECT_EQ(ws.previewOutline().kind, PreviewOutline::Rectangle);
  // While dragging only the outline changes; the picture pixel at x = 40 on row 5 is still black.
  EXPECT_EQ(d.ImageBitmap.pictureRow(5)[3 * 40], 0);
  ws.PaintViewMouseUp(0, Workspace::MouseButton::Left, {}, 50, 30);
  EXPECT_EQ(ws.previewOutline().kind, PreviewOutline::None);
  // At the release the top edge on row 5 turns white, row 17 inside stays black because the shape
  // is outlined, and DragMode returns to 0.
  EXPECT_EQ(d.ImageBitmap.pictureRow(5)[3 * 40], 255);
  EXPECT_EQ(d.ImageBitmap.pictureRow(17)[3 * 40], 0);
  EXPECT_EQ(d.DragMode, 0);
}

TEST_F(WorkspaceTest, ClosingTheDocumentEndsItsStroke) {
  newImage(30, 20);
  // A left press with no keys starts a stroke in the paint engine.
  ws.PaintViewMouseDown(0, Workspace::MouseButton::Left, {}, 5, 5);
  EXPECT_TRUE(ws.paintEngine().active());
  // Closing the document stops the active stroke; the later move and release target the closed
  // slot.
  ws.SettingsClick(8);  // Close
  EXPECT_FALSE(ws.paintEngine().active());
  ws.PaintViewMouseMove(0, {}, 10, 10);
  ws.PaintViewMouseUp(0, Workspace::MouseButton::Left, {}, 10, 10);
  // Ctrl and other buttons start no stroke.
  newImage(30, 20);
  // A press with Ctrl held, or with the right button, does not start a stroke.
  Workspace::KeyState ctrl;
  ctrl.ctrl = true;
  ws.PaintViewMouseDown(0, Workspace::MouseButton::Left, ctrl, 5, 5);
  EXPECT_FALSE(ws.paintEngine().active());
  ws.PaintViewMouseDown(0, Workspace::MouseButton::Right, {}, 5, 5);
  EXPECT_FALSE(ws.paintEngine().active());
}

}  // namespace
}  // namespace q24
