/*
 * Checks the tile and texture picture windows, the conversion of pictures to planes, and the
 * palette settings and edit models, all through a Workspace that talks to a FakePort. Each fixture
 * points the workspace's folders at temporary directories in SetUp, so windows see only the files
 * a test writes. The picture-window tests cover which files become thumbnails, when the folder is
 * read, and how selecting, reloading, clearing and closing set or release BackgroundTile,
 * TextureImage and the mask-tile flag. The palette tests cover the reset on opening, saving and
 * reloading palette files, and the coupling of track, spin box and bar. Commands run through
 * SettingsClick, and the port's onDialog plays the part of the user.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <functional>

#include "app/fake_port.h"
#include "app/resource_windows.h"
#include "app/workspace.h"
#include "paint/tile_pictures.h"

namespace q24 {
namespace {

using testing::FakePort;

// A flat picture: JPEG keeps a single colour close enough for sizes and rough
// levels; exact levels are tested on pictures made in memory.
void writeJpeg(const QString& path, int width, int height, QColor color) {
  QImage picture(width, height, QImage::Format_RGB888);
  picture.fill(color);
  // A failed ASSERT here returns from this helper only, not from the calling test.
  ASSERT_TRUE(picture.save(path, "JPG", 95)) << path.toStdString();
}

// The 256 entries, byte for byte (the working record aside).
bool sameEntries(const GradientPalette& a, const GradientPalette& b) {
  // sizeof a.entries is the byte size of the whole array, so every byte of every record is
  // compared, not just each colour value.
  return std::memcmp(a.entries.data(), b.entries.data(), sizeof a.entries) == 0;
}

// Writes raw bytes so tests can plant files that are empty, truncated or not pictures at all; the
// file is closed when f goes out of scope.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class PictureWindowTest : public ::testing::Test {
 protected:
  FakePort port;
  // ws holds the port, so it is declared after port: it is built after the port and destroyed
  // before it.
  Workspace ws{port};
  QTemporaryDir tiles, textures;

  void SetUp() override {
    // Both folders must be set before any window is activated, because activation reads its
    // folder.
    ws.directories.Tiles = tiles.path();
    ws.directories.Textures = textures.path();
  }
  QString tilePath(const char* name) const { return QDir(tiles.path()).filePath(QLatin1String(name)); }
  // Two tiles of different sizes in the tile folder.
  void twoTiles() {
    // The two tiles differ in size, so a width of 8 or 5 later shows which one was taken.
    writeJpeg(tilePath("a.jpg"), 8, 6, QColor(200, 200, 200));
    writeJpeg(tilePath("b.jpg"), 5, 9, QColor(40, 40, 40));
  }
  // By the time close returns, the selection has reached ws.BackgroundTile, as the tests below
  // check.
  void chooseTile(int index) {
    ws.tileWindow.activate();
    ws.tileWindow.select(index);
    ws.tileWindow.close();
  }
};

TEST_F(PictureWindowTest, ThumbnailsAreTheFolderJpegs) {
  twoTiles();
  // JPEG data under a .png name, and below a directory named like a JPEG: neither is listed, so
  // only a.jpg and b.jpg become thumbnails, in name order.
  writeJpeg(tilePath("c.png"), 4, 4, Qt::white);
  writeBytes(tilePath("notes.txt"), "not a picture");
  ASSERT_TRUE(QDir(tiles.path()).mkdir(QStringLiteral("sub.jpg")));
  ws.tileWindow.activate();
  ASSERT_EQ(ws.tileWindow.thumbnails().size(), 2u);
  EXPECT_EQ(ws.tileWindow.thumbnails()[0].path, tilePath("a.jpg"));
  EXPECT_EQ(ws.tileWindow.thumbnails()[1].path, tilePath("b.jpg"));
  // Kept at full size.
  EXPECT_EQ(ws.tileWindow.thumbnails()[1].picture.size(), QSize(5, 9));
  EXPECT_EQ(ws.tileWindow.selected(), -1);
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(PictureWindowTest, UndecodableJpegIsLeftOut) {
  twoTiles();
  // The two broken files are dropped from the list rather than kept as blank thumbnails, so the
  // count stays at 2.
  writeBytes(tilePath("broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 truncated", 14));
  writeBytes(tilePath("empty.jpg"), QByteArray());
  ws.tileWindow.activate();
  ASSERT_EQ(ws.tileWindow.thumbnails().size(), 2u);
  EXPECT_EQ(ws.tileWindow.thumbnails()[1].path, tilePath("b.jpg"));
}

TEST_F(PictureWindowTest, MissingOrEmptyFolderShowsMessageZeroAndReleasesTheTile) {
  twoTiles();
  chooseTile(0);
  ASSERT_FALSE(ws.BackgroundTile.empty());
  struct Case {
    const char* name;
    QString folder;
  };
  QTemporaryDir empty;
  const Case cases[] = {{"missing", tiles.path() + QStringLiteral("/none")},
                        {"no jpg", empty.path()},
                        {"unset", QString()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case chooses a tile again, because the previous case released it.
    chooseTile(0);
    // Cleared so that only the message shown by this reload is counted.
    port.messages.clear();
    ws.directories.Tiles = c.folder;
    ws.tileWindow.reload();
    EXPECT_EQ(port.messages, std::vector<int>{0});
    EXPECT_TRUE(ws.tileWindow.thumbnails().empty());
    EXPECT_TRUE(ws.BackgroundTile.empty());
    // Restores the real folder and rereads it, so the next case has thumbnails to choose from.
    ws.directories.Tiles = tiles.path();
    ws.tileWindow.reload();
  }
}

TEST_F(PictureWindowTest, ReloadThenClosingWithoutChoiceLeavesNoTile) {
  twoTiles();
  chooseTile(1);
  ASSERT_EQ(ws.BackgroundTile.width(), 5);
  ASSERT_EQ(ws.BackgroundTile.height(), 9);
  // Choosing a tile also turns the mask tile on; closing without a tile turns it off again.
  EXPECT_TRUE(ws.maskTileEnabled());

  ws.tileWindow.activate();
  ws.tileWindow.reload();
  EXPECT_TRUE(ws.BackgroundTile.empty());  // released by Reload at once
  EXPECT_EQ(ws.tileWindow.selected(), -1);
  ws.tileWindow.close();
  EXPECT_TRUE(ws.BackgroundTile.empty());
  EXPECT_FALSE(ws.maskTileEnabled());
}

TEST_F(PictureWindowTest, ClearAndLabels) {
  twoTiles();
  PictureWindowModel& w = ws.tileWindow;
  w.activate();
  using Labels = std::array<QString, 3>;
  // The labels are the tile's width, height and selected index; with nothing chosen they read 0,
  // 0, -1.
  EXPECT_EQ(w.labels(), (Labels{"0", "0", "-1"}));
  w.select(1);
  EXPECT_EQ(w.labels(), (Labels{"5", "9", "1"}));
  w.select(7);  // not a thumbnail: nothing changes
  EXPECT_EQ(w.selected(), 1);
  w.close();
  ASSERT_FALSE(ws.BackgroundTile.empty());

  // Reopening shows the selection while the tile exists.
  w.activate();
  // The preview is shown because the chosen tile still exists when the window reopens.
  EXPECT_TRUE(w.previewShown());
  EXPECT_EQ(w.labels(), (Labels{"5", "9", "1"}));
  // clear releases the tile at once, without waiting for close.
  w.clear();
  EXPECT_TRUE(ws.BackgroundTile.empty());
  EXPECT_EQ(w.labels(), (Labels{"0", "0", "-1"}));
  w.close();
  EXPECT_FALSE(ws.maskTileEnabled());
}

TEST_F(PictureWindowTest, OnlyTheFirstActivationReadsTheFolder) {
  twoTiles();
  ws.tileWindow.activate();
  // This file is added after the first activation. The second activate keeps the cached list of
  // two, and only reload picks up the third file.
  writeJpeg(tilePath("c.jpg"), 3, 3, Qt::gray);
  ws.tileWindow.activate();
  EXPECT_EQ(ws.tileWindow.thumbnails().size(), 2u);
  ws.tileWindow.reload();
  EXPECT_EQ(ws.tileWindow.thumbnails().size(), 3u);
}

TEST_F(PictureWindowTest, TextureWindowNeverTouchesMaskTile) {
  twoTiles();
  writeJpeg(QDir(textures.path()).filePath("t.jpg"), 7, 4, QColor(250, 10, 10));
  for (const bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    // The second pass runs with a tile chosen, so an unchanged flag in both passes shows that the
    // texture window never writes it.
    if (enabled) chooseTile(0);
    ASSERT_EQ(ws.maskTileEnabled(), enabled);
    PictureWindowModel& w = ws.textureWindow;
    w.activate();
    w.select(0);
    w.close();
    EXPECT_EQ(ws.TextureImage.width(), 7);
    EXPECT_EQ(ws.maskTileEnabled(), enabled);
    // Reload drops the texture's selection, so closing afterwards leaves TextureImage empty.
    w.reload();
    w.close();
    EXPECT_TRUE(ws.TextureImage.empty());
    EXPECT_EQ(ws.maskTileEnabled(), enabled);
  }
}

TEST_F(PictureWindowTest, CommandsOpenTheWindowsAndTakeTheSelection) {
  twoTiles();
  writeJpeg(QDir(textures.path()).filePath("t.jpg"), 7, 4, QColor(250, 10, 10));
  // FakePort calls onDialog only when the dialog answers OK, so these selections happen inside the
  // dialog.
  port.onDialog = [&](Dialog d) {
    if (d == Dialog::BackgroundTiles) ws.tileWindow.select(1);
    if (d == Dialog::Textures) ws.textureWindow.select(0);
  };
  // Tag 29 opens the tiles window and 202 the textures window, in the order recorded in
  // port.dialogs.
  ws.SettingsClick(29);
  ws.SettingsClick(202);
  EXPECT_EQ(port.dialogs, (std::vector<Dialog>{Dialog::BackgroundTiles, Dialog::Textures}));
  EXPECT_EQ(ws.BackgroundTile.width(), 5);
  EXPECT_EQ(ws.TextureImage.width(), 7);
  EXPECT_TRUE(ws.maskTileEnabled());
  // Closed by the frame: the selection is taken all the same.
  ws.tileWindow.select(0);
  // With the answer false, onDialog is skipped and the select(0) made beforehand is what gets
  // taken: width 8 is a.jpg.
  port.dialogAnswers = {false};
  ws.SettingsClick(29);
  EXPECT_EQ(ws.BackgroundTile.width(), 8);
  for (int tag : {29, 201, 202}) EXPECT_TRUE(Workspace::commandBuilt(tag)) << tag;
}

TEST_F(PictureWindowTest, ProgramEndReleasesBothPictures) {
  twoTiles();
  chooseTile(0);
  // The single queued answer goes to the first message requestClose shows; any later message gets
  // the default answer.
  port.answers = {true};
  ASSERT_TRUE(ws.requestClose());
  EXPECT_TRUE(ws.BackgroundTile.empty());
  EXPECT_TRUE(ws.tileWindow.thumbnails().empty());
}

// --- picture to plane ------------------------------------------------------------

TEST(TilePictures, GreyLevelsAndTextureBytesBottomRowFirst) {
  // Width 3: rows padded to 4 (tile) and 12 (texture) bytes.
  QImage picture(3, 2, QImage::Format_RGB888);
  // grey is the mean of r, g and b rounded to nearest: (10 + 20 + 33) / 3 = 21, and (255 + 0 + 0)
  // / 3 = 85.
  struct Pixel {
    int x, y, r, g, b, grey;
  };
  const Pixel pixels[] = {
      {0, 0, 10, 20, 33, 21},   // mean 21
      {1, 0, 0, 0, 1, 0},       // 1/3 rounds down
      {2, 0, 0, 1, 1, 1},       // 2/3 rounds up
      {0, 1, 255, 255, 255, 255},
      {1, 1, 255, 0, 0, 85},
      {2, 1, 0, 0, 0, 0},
  };
  for (const Pixel& p : pixels) picture.setPixelColor(p.x, p.y, QColor(p.r, p.g, p.b));
  const Plane8 tile = tileFromPicture(picture);
  const Plane24 texture = textureFromPicture(picture);
  ASSERT_EQ(tile.width(), 3);
  ASSERT_EQ(tile.height(), 2);
  // Three one-byte grey pixels are padded to a stride of 4.
  EXPECT_EQ(tile.stride(), 4);
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(p.x + 10 * p.y);
    const int row = 1 - p.y;  // plane rows run from the bottom
    EXPECT_EQ(*tile.at(p.x, row), p.grey);
    const uint8_t* t = texture.at(p.x, row);
    // Texture bytes are stored blue, green, red.
    EXPECT_EQ(t[0], p.b);
    EXPECT_EQ(t[1], p.g);
    EXPECT_EQ(t[2], p.r);
  }
  // A null QImage yields empty planes instead of failing.
  EXPECT_TRUE(tileFromPicture(QImage()).empty());
  EXPECT_TRUE(textureFromPicture(QImage()).empty());
}

TEST(TilePictures, LoadingAFileThatIsNoPictureGivesNullImage) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("x.jpg");
  writeBytes(path, "GIF89a but not really");
  // Bytes that are not a picture behind a .jpg name give a null image, just as a missing file
  // does.
  EXPECT_TRUE(loadPictureFile(path).isNull());
  EXPECT_TRUE(loadPictureFile(QDir(dir.path()).filePath("missing.jpg")).isNull());
}

// --- palette windows --------------------------------------------------------------

class PaletteWindowTest : public ::testing::Test {
 protected:
  FakePort port;
  Workspace ws{port};
  QTemporaryDir user;
  GradientPalette defaults;

  void SetUp() override {
    // The file lists are rebuilt after the folder changes, so they start from the empty temporary
    // folder.
    ws.directories.ImageUser = user.path();
    ws.RebuildUserFileLists();
    defaults.setDefaults();
  }
  // fileBody holds what a palette file stores, working record included, whereas sameEntries
  // compares only the 256 entries.
  bool paletteIs(const GradientPalette& p) const { return ws.palette.fileBody() == p.fileBody(); }
  // Saves the palette as it is under `name` through the save dialog.
  void savePalette(PaletteSettingsModel& model, const QString& name, const QString& description) {
    // The lambda captures name and description by reference, so it is reset to nullptr before they
    // go out of scope.
    port.onDialog = [&](Dialog d) {
      if (d == Dialog::UserSave) ws.SaveUserFile(name, description);
    };
    ASSERT_TRUE(model.savePalette());
    EXPECT_EQ(ws.userSaveKind, 66);
    port.onDialog = nullptr;
  }
};

TEST_F(PaletteWindowTest, OpeningWithoutConfirmedFileResetsThePalette) {
  ws.setPaletteEntry(64, 0x123456, false);
  // Set after the edit above, so the check below shows that the reset on opening leaves the
  // working record alone.
  ws.palette.working.extra = 9;  // the working record is not part of the reset
  ASSERT_FALSE(paletteIs(defaults));
  PaletteSettingsModel model(ws);
  EXPECT_TRUE(sameEntries(ws.palette, defaults));
  EXPECT_EQ(ws.palette.working.extra, 9);
  // Track position and entry index always add up to 255: track 127 goes with entry 128.
  EXPECT_EQ(model.trackPosition(), 127);
  EXPECT_EQ(model.entryIndex(), 128);
  EXPECT_EQ(model.swatch().value, ws.palette.entries[127].value);
  EXPECT_EQ(model.labels(), (std::array<QString, 3>{"2", "127", "0"}));
  EXPECT_FALSE(model.quadraticFall());
}

TEST_F(PaletteWindowTest, PaletteFileRoundTripAndConfirmedFileKeepsEdits) {
  GradientPalette saved;
  {
    PaletteSettingsModel model(ws);
    model.setEntryIndex(200);
    model.applyColor(ColorRecord::fromRgb(0, 0, 255));
    ws.palette.working.set(0x00ABCDEF);
    saved = ws.palette;
    // The name is trimmed, so the file is saved as mine.QPL, as checked below.
    savePalette(model, QStringLiteral("  mine "), QStringLiteral("blue at 200"));
  }
  // A fresh window: the file is listed; without a confirmed file the
  // palette went back to the defaults.
  PaletteSettingsModel model(ws);
  ASSERT_EQ(model.rows().size(), 1);
  EXPECT_EQ(model.rows()[0].trimmed(), QStringLiteral("blue at 200"));
  EXPECT_TRUE(model.paths()[0].endsWith(QStringLiteral("/mine.QPL")));
  EXPECT_TRUE(sameEntries(ws.palette, defaults));

  model.listClick(0);
  // The comparison uses fileBody, so loading restores the working record as well as the entries.
  EXPECT_TRUE(paletteIs(saved));
  EXPECT_EQ(model.swatch().value, saved.entries[128].value);  // the track handler ran
  // ok confirms the clicked row as PaletteFileIndex; only a confirmed file stops the next opening
  // from resetting the palette.
  model.ok();
  EXPECT_EQ(ws.PaletteFileIndex, 0);

  // Confirmed: edits survive the next opening, and the row is selected.
  ws.setPaletteEntry(3, 0x0000AA, false);
  PaletteSettingsModel again(ws);
  EXPECT_EQ(again.selectedRow(), 0);
  EXPECT_EQ(ws.palette.entries[3].value, 0x0000AAu);

  // "Default" forgets the confirmed file.
  again.defaults();
  EXPECT_EQ(again.selectedRow(), -1);
  again.ok();
  EXPECT_EQ(ws.PaletteFileIndex, -1);
}

TEST_F(PaletteWindowTest, ShortAndMissingFilesLeaveWhatTheyDoNotCover) {
  // 30 description bytes and two records: only entries 0 and 1 change.
  QByteArray bytes(30, ' ');
  GradientPalette two = defaults;
  two.entries[0].set(0x00112233);
  two.entries[1].set(0x00445566);
  const std::vector<uint8_t> body = two.fileBody();
  // Only 24 body bytes follow the description, which is two records of 12 bytes each.
  bytes.append(reinterpret_cast<const char*>(body.data()), 24);
  writeBytes(QDir(user.path()).filePath("short.QPL"), bytes);
  ws.RebuildUserFileLists();
  PaletteSettingsModel listed(ws);
  ASSERT_EQ(listed.rows().size(), 1);
  ws.setPaletteEntry(2, 0x00777777, false);
  GradientPalette expected = ws.palette;
  expected.entries[0] = two.entries[0];
  expected.entries[1] = two.entries[1];
  listed.listClick(0);
  EXPECT_TRUE(paletteIs(expected));

  // With the listed file deleted, clicking its row changes nothing; an out-of-range row does the
  // same.
  ASSERT_TRUE(QFile::remove(listed.paths()[0]));
  ws.setPaletteEntry(5, 0x00010203, false);
  const GradientPalette before = ws.palette;
  listed.listClick(0);
  EXPECT_TRUE(paletteIs(before));
  listed.listClick(4);  // no such row
  EXPECT_TRUE(paletteIs(before));
}

TEST_F(PaletteWindowTest, SwatchColourGoesToTheSpinBoxEntryWithTheChosenFall) {
  for (const bool quadratic : {false, true}) {
    SCOPED_TRACE(quadratic);
    PaletteSettingsModel model(ws);
    // The fall mode is set before the colour is applied, because the fall decides how the other
    // entries follow.
    model.setQuadraticFall(quadratic);
    model.setEntryIndex(255);
    EXPECT_EQ(model.trackPosition(), 0);
    const ColorRecord white = ColorRecord::fromRgb(255, 255, 255);
    const int before = ws.palette.entries[128].green();
    model.applyColor(white);
    EXPECT_EQ(ws.palette.entries[255].value, white.value);
    // Entry 128 moves (128/255) or (128/255)^2 of the way towards white.
    const float a = quadratic ? (255.0f * 255 - 128.0f * 128) / (255.0f * 255) : 127.0f / 255;
    EXPECT_EQ(ws.palette.entries[128].green(),
              static_cast<int>(std::nearbyint((1 - a) * 255 + a * before)));
    EXPECT_EQ(model.swatch().value, white.value);
  }
}

TEST_F(PaletteWindowTest, TrackSpinBoxAndBarStayTogether) {
  PaletteSettingsModel model(ws);
  struct Case {
    const char* how;
    std::function<void()> act;
    int track;
  };
  // The cases share one model and run in order. Out-of-range values are clamped: track 300 becomes
  // 255, and spin box -4 becomes entry 0, that is track 255.
  const Case cases[] = {{"track 10", [&] { model.setTrack(10); }, 10},
                        {"track past the end", [&] { model.setTrack(300); }, 255},
                        {"spin box 0", [&] { model.setEntryIndex(0); }, 255},
                        {"spin box -4", [&] { model.setEntryIndex(-4); }, 255},
                        {"bar row 40", [&] { model.pressBar(40); }, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.act();
    EXPECT_EQ(model.trackPosition(), c.track);
    EXPECT_EQ(model.entryIndex(), 255 - c.track);
    const ColorRecord& e = ws.palette.entries[255 - c.track];
    EXPECT_EQ(model.labels(), (std::array<QString, 3>{QString::number(e.red()), QString::number(e.green()),
                                                      QString::number(e.blue())}));
  }
}

TEST_F(PaletteWindowTest, EditedColoursReplaceValuesWithoutSpreading) {
  // Building the model resets the palette to the defaults, so values below are the default
  // entries.
  PaletteSettingsModel model(ws);
  std::array<uint32_t, 256> values;
  for (int i = 0; i < 256; ++i) values[i] = ws.palette.entries[i].value;
  PaletteEditModel edit(values);
  // Cells are 24 pixels wide: x 77 is column 3 and y 71 is row 2, which gives entry 2 × 16 + 3 =
  // 35.
  edit.click(24 * 3 + 5, 24 * 2 + 23);  // column 3, row 2
  ASSERT_EQ(edit.selected(), 35);
  edit.setSelectedColor(ColorRecord::colorRef(1, 2, 3));
  // pixel[3] is not part of value (entry 36 still matches its default value), and applyEdited
  // leaves this byte as it is.
  ws.palette.entries[36].pixel[3] = 7;  // kept byte: not the colour's
  model.applyEdited(edit.values());
  for (int i = 0; i < 256; ++i)
    if (i != 35) {
      EXPECT_EQ(ws.palette.entries[i].value, defaults.entries[i].value) << i;
    }
  const ColorRecord& e = ws.palette.entries[35];
  EXPECT_EQ(e.value, ColorRecord::colorRef(1, 2, 3));
  EXPECT_EQ(e.red(), 1);
  EXPECT_EQ(e.blue(), 3);
  EXPECT_EQ(ws.palette.entries[36].pixel[3], 7);
}

TEST_F(PaletteWindowTest, CommandConfirmsTheClickedRowWithOk) {
  // 3084 bytes are 257 records of the 12 bytes seen above, all zero, so loading the file makes
  // entry 0 black.
  writeBytes(QDir(user.path()).filePath("a.QPL"), QByteArray(30 + 3084, '\0'));
  ws.RebuildUserFileLists();
  port.onDialog = [&](Dialog d) {
    ASSERT_EQ(d, Dialog::PaletteSettings);
    // paletteSettings() returns a model only while the dialog is open; it is back to nullptr once
    // the command returns.
    ASSERT_NE(ws.paletteSettings(), nullptr);
    ws.paletteSettings()->listClick(0);
  };
  ws.SettingsClick(201);
  EXPECT_EQ(ws.PaletteFileIndex, 0);
  EXPECT_EQ(ws.palette.entries[0].value, 0u);
  EXPECT_EQ(ws.paletteSettings(), nullptr);

  // Closed by the frame: the reset of its opening stays, nothing is confirmed.
  ws.PaletteFileIndex = -1;
  // The dialog is refused, so onDialog does not run: the palette keeps the reset of opening and no
  // file is confirmed.
  port.dialogAnswers = {false};
  ws.SettingsClick(201);
  EXPECT_EQ(ws.PaletteFileIndex, -1);
  EXPECT_TRUE(sameEntries(ws.palette, defaults));
}

TEST(PaletteEditModel, CellsLabelsAndClicksOutsideTheGrid) {
  std::array<uint32_t, 256> values{};
  values[255] = ColorRecord::colorRef(9, 8, 7);
  PaletteEditModel edit(values);
  // The frame and cellRect(17), which is column 1 and row 1, show cells of 24 pixels offset by 1.
  EXPECT_EQ(edit.frame(), QRect(QPoint(1, 1), QPoint(25, 25)));
  EXPECT_EQ(PaletteEditModel::cellRect(17), QRect(QPoint(25, 25), QPoint(49, 49)));
  struct Click {
    int x, y, entry;
  };
  // column = x / 24 and row = y / 24, each clamped to 15: x 384 gives column 15, so (384, 10)
  // selects entry 15. A negative position keeps the previous selection, 255.
  const Click clicks[] = {{0, 0, 0},     {23, 23, 0},   {24, 0, 1},    {0, 24, 16},
                          {383, 383, 255}, {384, 10, 15}, {389, 389, 255}, {5000, 5000, 255},
                          {-3, 30, 255}};  // a negative position selects nothing new
  for (const Click& c : clicks) {
    edit.click(c.x, c.y);
    EXPECT_EQ(edit.selected(), c.entry) << c.x << "," << c.y;
  }
  // The labels show the selected index and the RGB of that entry's value.
  EXPECT_EQ(edit.indexLabel(), QStringLiteral("Color index: 255"));
  EXPECT_EQ(edit.colorLabel(), QStringLiteral("RGB: 9, 8, 7"));
}

}  // namespace
}  // namespace q24
