/*
 * Tests the settings store, which maps every settings key to a field of a Workspace, fills those
 * fields when the program starts and writes them to an ini file when it closes. Program starts a
 * workspace over whatever file sits at SettingsStore::filePath(). The fixture removes that path
 * before and after each test, and writes or reads the file directly with QSettings in ini format.
 * snapshot and otherValue walk SettingsStore::table, so a test can set every key to a value other
 * than its default and compare the whole map. The tests cover defaults, key order, round trips,
 * derived values, range limits, wrong types, corrupt and unwritable files, and the reset command.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/fake_port.h"
#include "app/workspace.h"
#include "files/file_size_limit.h"
#include "files/settings_store.h"

// Failure messages show values as text.
void PrintTo(const QVariant& v, std::ostream* os) {
  *os << v.typeName() << " " << v.toString().toStdString();
}
// Strings are printed in quotes so that an empty or space-only value stands out in a failure
// message; without these overloads gtest would print raw bytes.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace q24 {
namespace {

using testing::FakePort;
using Type = SettingsStore::Type;

// A started program over whatever settings file is there now.
struct Program {
  // Declared before ws because members are built in declaration order and ws is built from port.
  FakePort port;
  Workspace ws{port};
  // In these tests, firstShow is the step that reads the settings file, so every Program reflects
  // the file as it is at construction.
  Program() { ws.firstShow(); }
};

std::string keyOf(const SettingsStore::Entry& e) {
  return std::string(e.section) + "/" + e.key;
}

// The value an entry holds now, as it would be written.
std::map<std::string, QVariant> snapshot(Workspace& ws) {
  // A std::map keeps keys sorted, so two snapshots compare equal only if they hold the same keys
  // with the same values.
  std::map<std::string, QVariant> values;
  for (const SettingsStore::Entry& e : SettingsStore::table(ws)) values[keyOf(e)] = e.get();
  return values;
}

// A value of the entry's type that differs from `now` and that reading keeps
// as it is; `i` makes neighbouring keys differ.
QVariant otherValue(const SettingsStore::Entry& e, const QVariant& now, int i) {
  // Each case must return a value unequal to `now`; EveryKeyIsWrittenAndReadBack asserts this for
  // every entry.
  switch (e.type) {
    // Negation always differs, whatever the default is.
    case Type::Bool: return !now.toBool();
    case Type::String:
      // A key with choices takes another of them; reading keeps only those.
      for (const QString& c : e.choices)
        if (c != now.toString()) return c;
      // With no other choice available, the key name is appended. For example, "x" for ImageOpen
      // becomes "x/other_ImageOpen", so two string keys with the same default still get different
      // values.
      return now.toString() + QStringLiteral("/other_") + QLatin1String(e.key);
    case Type::Int:
      // Colour keys add (i+1)*0x010203 and keep the low 24 bits. For example, now 0xffffff and i 0
      // give 0x1010202, which is cut to 0x010202.
      if (std::string_view(e.section) == "Colors")
        return static_cast<int>((now.toUInt() + 0x010203U * static_cast<unsigned>(i + 1)) &
                                0xffffffU);
      {
        // Another value inside the key's range, so that reading keeps it.
        int v = now.toInt() + 1 + i % 3;
        // A value above the range falls back to min, or to min+1 when now is already min. For
        // example, with range 1..100, now 100 and i 0, v 101 becomes 1, which differs from 100 and
        // stays in range.
        if (e.range && v > e.range->max) v = now.toInt() > e.range->min ? e.range->min : e.range->min + 1;
        return v;
      }
  }
  // Reached only if the switch does not handle a type; the result is an invalid QVariant.
  return {};
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  // Each test starts with no settings file, so only the values a test stores are on disk.
  void SetUp() override {
    path = SettingsStore::filePath();
    removePath();
  }
  // Removing the path afterwards keeps one test's file from reaching the next.
  void TearDown() override { removePath(); }

  // A test can leave a directory at the path; QFile::remove does not delete directories, so that
  // case is removed recursively.
  void removePath() {
    QFileInfo info(path);
    if (info.isDir())
      QDir(path).removeRecursively();
    else
      QFile::remove(path);
  }

  // Stored values written the way the store itself reads them.
  void store(std::initializer_list<std::pair<const char*, QVariant>> values) {
    // Writes through QSettings, so the stored types are the ones QSettings itself produces and
    // reads back.
    QSettings s(path, QSettings::IniFormat);
    for (const auto& [key, value] : values) s.setValue(QLatin1String(key), value);
    // Flushing here makes the values visible on disk before a Program reads the file.
    s.sync();
    ASSERT_EQ(s.status(), QSettings::NoError);
  }
  // Opens a fresh QSettings on each call, so it returns what is on disk now, not a cached value.
  QVariant stored(const char* key) {
    QSettings s(path, QSettings::IniFormat);
    return s.value(QLatin1String(key));
  }
  // Writes bytes that QSettings could never produce. The parent directory is created first,
  // because SetUp may have left it missing.
  void writeRaw(const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  // Set in SetUp from SettingsStore::filePath(); this is the one file the program reads and
  // writes.
  QString path;
};

// Starting with no file must give each documented default and must leave the disk untouched until
// closing.
TEST_F(SettingsStoreTest, FirstStartOnACleanMachine) {
  Program p;
  Workspace& ws = p.ws;
  EXPECT_EQ(ws.foreground.value, 0xffffffU);
  EXPECT_EQ(ws.background.value, 0U);
  EXPECT_EQ(ws.brush.Size, 10);
  EXPECT_EQ(ws.brush.Style, 1);
  EXPECT_EQ(ws.brush.Capacity, 4194304);
  EXPECT_EQ(ws.bump.Scale, 1.0f);
  EXPECT_EQ(ws.bumpMode, 0);
  EXPECT_EQ(ws.formatPreferences.JPEG_Quality, 50);
  EXPECT_EQ(ws.formatPreferences.PCX_Version, 5);
  EXPECT_EQ(ws.formatPreferences.BMP_Version, 1);
  EXPECT_EQ(ws.formatPreferences.GIF_Version, QStringLiteral("GIF89a"));
  EXPECT_EQ(ws.undo.MaxBuff, 5);
  EXPECT_EQ(ws.undo.MaxStrokes, 10);
  EXPECT_EQ(ws.undo.BufferType, 0);
  EXPECT_EQ(ws.newImage.width, 400);
  EXPECT_EQ(ws.newImage.height, 400);
  EXPECT_EQ(ws.newImage.colorIndex, 0);
  EXPECT_EQ(ws.newImage.color.value, 0xffffffU);
  EXPECT_EQ(ws.RUF_Value, 4);
  EXPECT_TRUE(ws.marks().toolsRight);
  EXPECT_TRUE(ws.marks().pageTabs);
  EXPECT_TRUE(ws.marks().syncActions);
  EXPECT_FALSE(ws.marks().hRuler);
  EXPECT_FALSE(ws.marks().vRuler);
  EXPECT_FALSE(ws.marks().scrollBars);
  EXPECT_EQ(ws.textFont.name, QStringLiteral("Tahoma"));
  EXPECT_EQ(ws.textFont.size, 8);
  EXPECT_TRUE(ws.channels.red && ws.channels.green && ws.channels.blue);
  EXPECT_TRUE(ws.directories.TutorHtml.endsWith(QStringLiteral("/htmtutor")));
  // With nothing stored, Browse takes the ImageOpen folder.
  EXPECT_EQ(ws.directories.Browse, ws.directories.ImageOpen);
  // Reading creates nothing; the file appears at the first closing.
  EXPECT_FALSE(QFileInfo::exists(path));
  // One true answer is queued on the fake port, so requestClose proceeds and returns true.
  p.port.answers = {true};
  ASSERT_TRUE(p.ws.requestClose());
  EXPECT_TRUE(QFileInfo::exists(path));
}

// The table's order is the order keys are read in, so both the order and the type of each key are
// fixed here.
TEST_F(SettingsStoreTest, TableHoldsEveryKeyInReadingOrder) {
  struct Key {
    const char* section;
    const char* key;
    Type type;
  };
  // Short aliases keep the expected table readable.
  constexpr Type I = Type::Int, B = Type::Bool, S = Type::String;
  const Key expected[] = {
      {"Colors", "FPick", I}, {"Colors", "BPick", I}, {"Colors", "DPick", I},
      {"Colors", "LPick", I}, {"Colors", "HPick", I},
      {"Globals", "Transparency", I}, {"Globals", "Pixelvary", I}, {"Globals", "CRed", B},
      {"Globals", "CGreen", B}, {"Globals", "CBlue", B},
      {"Brushes", "Style", I}, {"Brushes", "Random", I}, {"Brushes", "Invert", B},
      {"Brushes", "InvertBias", I}, {"Brushes", "Solid", B}, {"Brushes", "Size", I},
      {"Brushes", "Capacity", I}, {"Brushes", "Jitter", I}, {"Brushes", "Loop", I},
      {"Brushes", "SFade", I}, {"Brushes", "SFadeType", I}, {"Brushes", "CFade", I},
      {"Brushes", "CFadeType", I}, {"Brushes", "Connect", B}, {"Brushes", "Sizevary", I},
      {"Brushes", "Colorvary", I}, {"Brushes", "Step", I}, {"Brushes", "FallFact", I},
      {"Brushes", "Thickness", I}, {"Brushes", "PointNumber", I}, {"Brushes", "Spacing", I},
      {"Brushes", "Scratch", I}, {"Brushes", "ScrThick", I}, {"Brushes", "ScrNumber", I},
      {"Brushes", "ROItol", I}, {"Brushes", "Bkernel", I}, {"Brushes", "Blur", B},
      {"Brushes", "Mkernel", I}, {"Brushes", "Median", B}, {"Brushes", "CloseIterate", I},
      {"Brushes", "Close", B}, {"Brushes", "Bump", B},
      {"Bumping", "Scale", I}, {"Bumping", "Level", I}, {"Bumping", "Rough", I},
      {"Bumping", "X_offset", I}, {"Bumping", "Y_offset", I},
      {"BrushTypes", "Br1_FallFact", I}, {"BrushTypes", "Br1_ArithType", I},
      {"BrushTypes", "Br1_Multiply", I},
      {"BrushTypes", "Br3_Thickness", I}, {"BrushTypes", "Br3_VaryIntensity", I},
      {"BrushTypes", "Br3_PointNumber", I}, {"BrushTypes", "Br3_AutoPoints", B},
      {"BrushTypes", "Br4_Thickness", I}, {"BrushTypes", "Br4_VaryIntensity", I},
      {"BrushTypes", "Br4_PointNumber", I}, {"BrushTypes", "Br4_AutoPoints", B},
      {"BrushTypes", "Br5_Thickness", I}, {"BrushTypes", "Br5_VaryIntensity", I},
      {"BrushTypes", "Br5_PointNumber", I}, {"BrushTypes", "Br5_AutoPoints", B},
      {"BrushTypes", "Br6_Thickness", I}, {"BrushTypes", "Br6_Spacing", I},
      {"BrushTypes", "Br6_VaryIntensity", I}, {"BrushTypes", "Br6_FallFact", I},
      {"BrushTypes", "Br6_VaryType", I},
      {"BrushTypes", "Br7_Thickness", I}, {"BrushTypes", "Br7_VaryIntensity", I},
      {"BrushTypes", "Br7_PointNumber", I}, {"BrushTypes", "Br7_AutoPoints", B},
      {"File_Formats", "BMP_Compression", I}, {"File_Formats", "BMP_Version", I},
      {"File_Formats", "GIF_Version", S}, {"File_Formats", "GIF_Interlaced", B},
      {"File_Formats", "GIF_Transparent", B}, {"File_Formats", "JPEG_ColorSpace", I},
      {"File_Formats", "JPEG_DCTMethod", I}, {"File_Formats", "JPEG_OptimalHuffman", B},
      {"File_Formats", "JPEG_Progressive", B}, {"File_Formats", "JPEG_Quality", I},
      {"File_Formats", "JPEG_Smooth", I}, {"File_Formats", "PCX_Compression", I},
      {"File_Formats", "PCX_Version", I}, {"File_Formats", "TIFF_Compression", I},
      {"File_Formats", "PNG_Interlaced", B}, {"File_Formats", "PNG_Compression", I},
      {"File_Formats", "PNG_Filter", I},
      {"Misc_Params", "RUF_Value", I},
      {"Directory", "ImageOpen", S}, {"Directory", "ImageSave", S}, {"Directory", "ImageUser", S},
      {"Directory", "TutorHtml", S}, {"Directory", "Tiles", S}, {"Directory", "Textures", S},
      {"Directory", "Browse", S},
      {"UndoBuffer", "MaxBuff", I}, {"UndoBuffer", "MaxStrokes", I},
      {"UndoBuffer", "BufferType", I},
      {"New_Image", "Width", I}, {"New_Image", "Height", I}, {"New_Image", "Color_index", I},
      {"View", "Scroll", B}, {"View", "HRuler", B}, {"View", "VRuler", B}, {"View", "VPTabs", B},
      {"View", "ToolsRight", B},
      {"Settings", "SyncAction", B},
      {"Font", "Name", S}, {"Font", "Size", I}, {"Font", "Bold", B}, {"Font", "Italic", B},
      {"Font", "Underline", B}, {"Font", "StrikeOut", B},
  };
  // Only the table layout is checked here, so the workspace is not started.
  FakePort port;
  Workspace ws(port);
  const std::vector<SettingsStore::Entry> table = SettingsStore::table(ws);
  // Asserted first so that the index loop never runs past the end of either array.
  ASSERT_EQ(table.size(), std::size(expected));
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_STREQ(table[i].section, expected[i].section) << i;
    EXPECT_STREQ(table[i].key, expected[i].key) << i;
    EXPECT_EQ(table[i].type, expected[i].type) << expected[i].key;
  }
}

// Every key gets a value of its own that differs from its default: written at
// closing, the next start reads each back, and no two keys share a field.
TEST_F(SettingsStoreTest, EveryKeyIsWrittenAndReadBack) {
  // Kept outside the inner scope so that the values chosen can be checked after that program has
  // closed.
  std::map<std::string, QVariant> chosen;
  {
    // The inner scope destroys this program before the file is opened below.
    Program p;
    const std::vector<SettingsStore::Entry> table = SettingsStore::table(p.ws);
    const std::map<std::string, QVariant> defaults = snapshot(p.ws);
    for (size_t i = 0; i < table.size(); ++i) {
      const SettingsStore::Entry& e = table[i];
      // `i` is the entry's index, so neighbouring keys that share a default still get different
      // values.
      const QVariant v = otherValue(e, defaults.at(keyOf(e)), static_cast<int>(i));
      // If a chosen value matched the default, a failed write would go unnoticed.
      ASSERT_NE(v, defaults.at(keyOf(e))) << keyOf(e);
      // set writes the workspace field behind the entry.
      e.set(v);
      chosen[keyOf(e)] = v;
    }
    // If two entries shared a field, the later set would overwrite the earlier one and this
    // comparison would fail.
    EXPECT_EQ(snapshot(p.ws), chosen);
    p.port.answers = {true};
    ASSERT_TRUE(p.ws.requestClose());
  }
  QSettings file(path, QSettings::IniFormat);
  // The file started out absent, so equal counts mean closing wrote exactly the table's keys and
  // nothing more.
  EXPECT_EQ(static_cast<size_t>(file.allKeys().size()), chosen.size());
  for (const auto& [key, value] : chosen)
    EXPECT_EQ(file.value(QString::fromStdString(key)).toString(), value.toString()) << key;

  // A new start must read every key back to the value chosen for it.
  Program next;
  for (const auto& [key, value] : snapshot(next.ws)) EXPECT_EQ(value, chosen.at(key)) << key;
}

// What reading derives from the stored values.
TEST_F(SettingsStoreTest, DerivedValuesOnReading) {
  // Each case lists raw stored values and a check of the fields that reading derives from them.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, QVariant>> stored;
    std::function<void(const Workspace&)> check;
  };
  // Each case starts from a removed file, so only its own keys are stored and all others keep
  // their defaults.
  const Case cases[] = {
      {"style 9 reads as 7", {{"Brushes/Style", 9}},
       [](const Workspace& ws) { EXPECT_EQ(ws.brush.Style, 7); }},
      {"style 7 stays", {{"Brushes/Style", 7}},
       [](const Workspace& ws) { EXPECT_EQ(ws.brush.Style, 7); }},
      {"style 3 stays", {{"Brushes/Style", 3}},
       [](const Workspace& ws) { EXPECT_EQ(ws.brush.Style, 3); }},
      {"size variation in hundredths", {{"Brushes/Sizevary", 25}},
       [](const Workspace& ws) { EXPECT_FLOAT_EQ(ws.brush.Sizevary, 0.25f); }},
      {"bump scale in hundredths", {{"Bumping/Scale", 275}},
       [](const Workspace& ws) { EXPECT_FLOAT_EQ(ws.bump.Scale, 2.75f); }},
      {"bump scale zero", {{"Bumping/Scale", 0}},
       [](const Workspace& ws) { EXPECT_EQ(ws.bump.Scale, 0.0f); }},
      {"bold italic font", {{"Font/Bold", true}, {"Font/Italic", true}, {"Font/Name", "Serif"}},
       [](const Workspace& ws) {
         EXPECT_TRUE(ws.textFont.bold);
         EXPECT_TRUE(ws.textFont.italic);
         EXPECT_FALSE(ws.textFont.underline);
         EXPECT_FALSE(ws.textFont.strikeOut);
         EXPECT_EQ(ws.textFont.name, QStringLiteral("Serif"));
       }},
      {"both bump offsets 0", {{"Bumping/X_offset", 0}, {"Bumping/Y_offset", 0}},
       [](const Workspace& ws) { EXPECT_EQ(ws.bumpMode, 2); }},
      {"x offset only", {{"Bumping/X_offset", 2}, {"Bumping/Y_offset", 0}},
       [](const Workspace& ws) { EXPECT_EQ(ws.bumpMode, 0); }},
      {"y offset only", {{"Bumping/X_offset", 0}, {"Bumping/Y_offset", -3}},
       [](const Workspace& ws) { EXPECT_EQ(ws.bumpMode, 0); }},
      {"fall factor", {{"Brushes/FallFact", 37}},
       [](const Workspace& ws) {
         EXPECT_EQ(ws.brush.FallFact, 37);
         EXPECT_DOUBLE_EQ(ws.brush.FallFactor, 0.37);
       }},
      {"no filter", {{"Brushes/Blur", false}, {"Brushes/Median", false}, {"Brushes/Close", false}},
       [](const Workspace& ws) { EXPECT_EQ(ws.brush.FilterOn, 0); }},
      {"blur filters", {{"Brushes/Blur", true}},
       [](const Workspace& ws) { EXPECT_EQ(ws.brush.FilterOn, 1); }},
      {"median filters", {{"Brushes/Median", true}},
       [](const Workspace& ws) { EXPECT_EQ(ws.brush.FilterOn, 1); }},
      {"close filters", {{"Brushes/Close", true}},
       [](const Workspace& ws) { EXPECT_EQ(ws.brush.FilterOn, 1); }},
      // A hand-edited file cannot ask for what the dialogs never give.
      {"new image within the dialog's ranges",
       {{"New_Image/Width", 100000}, {"New_Image/Height", 0}, {"New_Image/Color_index", 7}},
       [](const Workspace& ws) {
         // A width of 100000 is capped at 9999, a height of 0 is raised to 2, and a colour index
         // of 7 is cut to 3.
         EXPECT_EQ(ws.newImage.width, 9999);
         EXPECT_EQ(ws.newImage.height, 2);
         EXPECT_EQ(ws.newImage.colorIndex, 3);
       }},
      {"recent file list of 1 to 10", {{"Misc_Params/RUF_Value", 50}},
       [](const Workspace& ws) { EXPECT_EQ(ws.RUF_Value, 10); }},
  };
  // Cases run in sequence within one test, so each case removes the file again and names itself
  // through SCOPED_TRACE.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    removePath();
    {
      // The QSettings object is destroyed before Program reads, so its writes are complete.
      QSettings s(path, QSettings::IniFormat);
      for (const auto& [key, value] : c.stored) s.setValue(QLatin1String(key), value);
      s.sync();
    }
    Program p;
    c.check(p.ws);
  }
}

// Fractional settings are stored as whole hundredths, and writing rounds up.
TEST_F(SettingsStoreTest, HundredthsAreWrittenAsStoredAndRoundedUp) {
  FakePort port;
  Workspace ws(port);
  const std::vector<SettingsStore::Entry> table = SettingsStore::table(ws);
  // Entries are looked up by "Section/Key"; the assertion below keeps a null result from being
  // dereferenced.
  const auto* sizevary = SettingsStore::find(table, QStringLiteral("Brushes/Sizevary"));
  const auto* scale = SettingsStore::find(table, QStringLiteral("Bumping/Scale"));
  ASSERT_TRUE(sizevary && scale);

  // A setting between two hundredths is written as the next one up.
  struct Case {
    float value;
    int written;
  };
  // Examples: 0.251 is 25.1 hundredths and is written as 26; 0.25 is exact and is written as 25;
  // 0.001 is written as 1.
  for (const Case& c : {Case{0.251f, 26}, Case{0.25f, 25}, Case{0.0f, 0}, Case{0.999f, 100},
                        Case{1.0f, 100}, Case{0.001f, 1}}) {
    ws.brush.Sizevary = c.value;
    EXPECT_EQ(sizevary->get().toInt(), c.written) << c.value;
  }
  // Any value read from n is written back as n.
  for (int n = 0; n <= 100; ++n) {
    sizevary->set(n);
    EXPECT_FLOAT_EQ(ws.brush.Sizevary, static_cast<float>(n * 0.01));
    EXPECT_EQ(sizevary->get().toInt(), n) << n;
  }
  // The bump scale round trip covers 0 to 800, beyond the 0 to 100 range used for size variation.
  for (int n = 0; n <= 800; ++n) {
    scale->set(n);
    EXPECT_EQ(scale->get().toInt(), n) << n;
  }
  // The bump scale moves in quarters: each is written as its hundredths.
  for (int q = 0; q <= 32; ++q) {
    ws.bump.Scale = q * 0.25f;
    EXPECT_EQ(scale->get().toInt(), q * 25) << q;
  }
}

// The same through the file: read at start, written at closing, unchanged.
TEST_F(SettingsStoreTest, StoredHundredthsSurviveAStartAndAClose) {
  // The values include 29 and 57, which are not exact hundredths in binary; the scale takes n*3 to
  // reach up to 300.
  for (int n : {0, 1, 7, 25, 29, 57, 99, 100}) {
    store({{"Brushes/Sizevary", n}, {"Bumping/Scale", n * 3}});
    Program p;
    p.port.answers = {true};
    ASSERT_TRUE(p.ws.requestClose());
    EXPECT_EQ(stored("Brushes/Sizevary").toInt(), n);
    EXPECT_EQ(stored("Bumping/Scale").toInt(), n * 3);
  }
  // A value set by the program between two hundredths is rounded up on disk: 0.251 is written as
  // 26.
  Program p;
  p.ws.brush.Sizevary = 0.251f;
  p.port.answers = {true};
  ASSERT_TRUE(p.ws.requestClose());
  EXPECT_EQ(stored("Brushes/Sizevary").toInt(), 26);
}

// A value that cannot be read as its key's type falls back to that key's default, and the other
// keys are unaffected.
TEST_F(SettingsStoreTest, WrongTypedValueGivesThatKeysDefault) {
  store({
      {"Brushes/Size", "big"},
      {"Brushes/Step", 7},  // a good neighbour is still read
      {"Brushes/Invert", "maybe"},
      {"Brushes/Jitter", "3.5"},
      {"Brushes/Sizevary", "lots"},
      {"Colors/FPick", "red"},
      {"Colors/BPick", 255},
      {"File_Formats/JPEG_Quality", ""},
      {"View/VPTabs", "2"},
      {"Globals/CRed", "no"},
      {"UndoBuffer/MaxBuff", QStringList{QStringLiteral("3"), QStringLiteral("4")}},
      {"File_Formats/GIF_Version", QStringList{QStringLiteral("GIF87a"), QStringLiteral("x")}},
  });
  // The results show, for example, that "3.5" for Jitter still reads as 3, that "lots" for
  // Sizevary gives 0, and that a list gives the default.
  Program p;
  Workspace& ws = p.ws;
  EXPECT_EQ(ws.brush.Size, 10);
  EXPECT_EQ(ws.brush.Step, 7);
  EXPECT_EQ(ws.brush.Invert, 0);
  EXPECT_EQ(ws.brush.Jitter, 3);
  EXPECT_EQ(ws.brush.Sizevary, 0.0f);
  EXPECT_EQ(ws.foreground.value, 0xffffffU);
  EXPECT_EQ(ws.background.value, 255U);
  EXPECT_EQ(ws.formatPreferences.JPEG_Quality, 50);
  EXPECT_TRUE(ws.marks().pageTabs);
  EXPECT_TRUE(ws.channels.red);
  EXPECT_EQ(ws.undo.MaxBuff, 5);
  EXPECT_EQ(ws.formatPreferences.GIF_Version, QStringLiteral("GIF89a"));
}

// Hand-edited values come in as the controls editing them would allow.
TEST_F(SettingsStoreTest, ValuesOutOfTheirRangesAreBroughtIntoThem) {
  // Numbers outside the range the store allows are clamped to the nearest bound, and an unknown
  // string choice falls back to its default.
  store({
      {"Brushes/Size", 100000},
      {"Brushes/Style", -3},
      {"Brushes/Step", 0},
      {"Brushes/Thickness", -8},
      {"Brushes/Capacity", 99999999},
      {"Brushes/Sizevary", 250},
      {"BrushTypes/Br3_PointNumber", 0},
      {"File_Formats/JPEG_Quality", 500},
      {"File_Formats/PNG_Compression", 40},
      {"File_Formats/GIF_Version", "GIF99z"},
      {"UndoBuffer/MaxBuff", 0},
      {"New_Image/Width", 1},
      {"Font/Size", -1},
  });
  // Examples: Size 100000 becomes 100, Step 0 becomes 1, Sizevary 250 hundredths becomes 1.0, and
  // width 1 becomes 2.
  Program p;
  Workspace& ws = p.ws;
  EXPECT_EQ(ws.brush.Size, 100);
  EXPECT_EQ(ws.brush.Style, 0);
  EXPECT_EQ(ws.brush.Step, 1);
  EXPECT_EQ(ws.brush.Thickness, 1);
  EXPECT_EQ(ws.brush.Capacity, 4194304);
  EXPECT_FLOAT_EQ(ws.brush.Sizevary, 1.0f);
  EXPECT_EQ(ws.brushTypes.Br3_PointNumber, 1);
  EXPECT_EQ(ws.formatPreferences.JPEG_Quality, 100);
  EXPECT_EQ(ws.formatPreferences.PNG_Compression, 9);
  EXPECT_EQ(ws.formatPreferences.GIF_Version, QStringLiteral("GIF89a"));
  EXPECT_EQ(ws.undo.MaxBuff, 1);
  EXPECT_EQ(ws.newImage.width, 2);
  EXPECT_EQ(ws.textFont.size, 1);
}

// A settings file that cannot be read gives the defaults and a program that
// works, and closing leaves a file the next start reads when it can.
TEST_F(SettingsStoreTest, CorruptOrUnreadableFileGivesDefaults) {
  // The defaults are taken first from a clean start, since SetUp removed the file.
  Program clean;
  const std::map<std::string, QVariant> defaults = snapshot(clean.ws);
  struct Case {
    const char* name;
    std::function<void()> spoil;
    bool writableAfter;
  };
  // Arbitrary bytes, including zero bytes.
  static const char raw[] = "\x89\x00\xff\xfe[\x01\x02]\n\x00=\x03\xc3\x28\n[[[[\n=====\n\\\\\\";
  // The byte count drops only the literal's terminating zero; the zero bytes inside are kept,
  // because the length is given explicitly.
  const QByteArray binary(raw, sizeof raw - 1);
  // Only the directory case leaves a path that cannot take a file, so only there does the next
  // start still see defaults.
  const Case cases[] = {
      {"binary garbage", [&] { writeRaw(binary); }, true},
      {"broken sections", [&] { writeRaw("[Brushes\nSize==\n]]]\n[\n=12\n[Colors]FPick"); }, true},
      {"empty file", [&] { writeRaw(""); }, true},
      {"directory in place of the file", [&] { ASSERT_TRUE(QDir().mkpath(path)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    removePath();
    c.spoil();
    {
      // Starting over the spoiled file must still give a program that opens a document and closes
      // normally.
      Program p;
      EXPECT_EQ(snapshot(p.ws), defaults);
      p.ws.acceptNewImage(4, 3, 1);
      p.ws.SettingsClick(1);
      ASSERT_EQ(p.ws.DocumentCount(), 1);
      EXPECT_EQ(p.ws.document(0).Width, 4);
      // A non-default size shows below whether closing wrote the file.
      p.ws.brush.Size = 33;
      p.port.answers = {true};
      EXPECT_TRUE(p.ws.requestClose());
      EXPECT_EQ(p.ws.DocumentCount(), 0);
    }
    Program next;
    // Both the brush size and the new-image width must come back only when the spoiled path could
    // be replaced by a file.
    EXPECT_EQ(next.ws.brush.Size, c.writableAfter ? 33 : 10);
    EXPECT_EQ(next.ws.newImage.width, c.writableAfter ? 4 : 400);
  }
}

// A settings file that cannot be written whole (a full disk, here a
// file-size limit) leaves the old file as it was and nothing beside it, and
// says so; keys the program does not know survive a write.
TEST_F(SettingsStoreTest, AFailedWriteKeepsTheOldFile) {
  // The unknown key checks that a save keeps entries outside the table.
  store({{"Brushes/Size", 21}, {"Elsewhere/Unknown", "kept"}});
  // Returns an empty array if the file cannot be opened.
  const auto bytes = [this] {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray old = bytes();
  // A non-empty old file makes the byte comparison after the failed write meaningful.
  ASSERT_FALSE(old.isEmpty());
  Program p;
  EXPECT_EQ(p.ws.brush.Size, 21);
  p.ws.brush.Size = 33;
  // EXPECT_EXIT runs the block in a child process, so the size limit and any change to p stay
  // there. The child exits with 0 only if the save failed and the single reported error equals
  // status(0). The new file holds every table key, while the old file holds two, so old size plus
  // 64 bytes is too small for it. std::_Exit leaves without running destructors, so the child
  // never closes the program.
  EXPECT_EXIT(
      {
        testing::limitFileSize(static_cast<rlim_t>(old.size()) + 64);
        const bool written = p.ws.saveSettings();
        std::fprintf(stderr, "%s\n", qPrintable(p.ws.status(0)));
        std::_Exit(!written && p.port.errors == QStringList{p.ws.status(0)} ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "Save error: .*Quirinova_24\\.ini could not be written: ");
  // The old file must be unchanged, byte for byte.
  EXPECT_EQ(bytes(), old);
  // A directory listing that includes hidden files must show only the settings file, so no partial
  // or temporary file is left beside it.
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QFileInfo(path).fileName()});

  // The parent process has no size limit, so the same save now succeeds and reports nothing.
  EXPECT_TRUE(p.ws.saveSettings());
  EXPECT_TRUE(p.port.errors.isEmpty());
  EXPECT_EQ(stored("Brushes/Size").toInt(), 33);
  EXPECT_EQ(stored("Elsewhere/Unknown").toString(), QStringLiteral("kept"));
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Browse follows ImageOpen only when Browse itself is not stored.
TEST_F(SettingsStoreTest, BrowseDefaultsToTheOpenFolderAsJustRead) {
  store({{"Directory/ImageOpen", "/somewhere/pictures"}});
  {
    Program p;
    EXPECT_EQ(p.ws.directories.ImageOpen, QStringLiteral("/somewhere/pictures"));
    EXPECT_EQ(p.ws.directories.Browse, QStringLiteral("/somewhere/pictures"));
  }
  // setValue merges into the existing file, so ImageOpen is still stored when Browse is added.
  store({{"Directory/Browse", "/elsewhere"}});
  Program p;
  EXPECT_EQ(p.ws.directories.ImageOpen, QStringLiteral("/somewhere/pictures"));
  EXPECT_EQ(p.ws.directories.Browse, QStringLiteral("/elsewhere"));
}

// "Reset all settings to default": the brush keys but three, bumping, brush
// types, restrictions, transparency and channels with their colours go back
// to their defaults and page tabs are marked; nothing else moves, and the
// file is not written.
TEST_F(SettingsStoreTest, ResetAllSettingsResetsExactlyItsGroup) {
  // Every table key, and the fields outside the table, are first moved off their defaults so that
  // any reset is visible.
  Program p;
  Workspace& ws = p.ws;
  const std::map<std::string, QVariant> defaults = snapshot(ws);
  const std::vector<SettingsStore::Entry> table = SettingsStore::table(ws);
  std::map<std::string, QVariant> changed;
  for (size_t i = 0; i < table.size(); ++i) {
    const SettingsStore::Entry& e = table[i];
    const QVariant v = otherValue(e, defaults.at(keyOf(e)), static_cast<int>(i));
    e.set(v);
    changed[keyOf(e)] = v;
  }
  // These fields are not in the table, so they are set by hand and checked separately after the
  // reset.
  ws.restrictions.index = 6;
  ws.restrictions.epsilon = 40;
  ws.restrictions.low = ColorRecord::fromRgb(9, 9, 9);
  ws.restrictions.high = ColorRecord::fromRgb(200, 0, 0);
  ws.setStatus(4, QStringLiteral("Restrict: 6"));
  ws.channels.mutation = 30;
  ws.bumpMode = 2;
  ws.brush.VaryIntensity = 9;
  ws.brush.FilterOn = 1;
  ws.brush.FallFactor = 0.5;

  // Cancel changes nothing.
  p.port.answers = {false};
  ws.SettingsClick(28);
  EXPECT_EQ(p.port.messages.back(), 5);
  EXPECT_EQ(snapshot(ws), changed);
  EXPECT_EQ(ws.restrictions.index, 6);

  // The queued answer was used up by the first click; this time the reset goes through.
  ws.SettingsClick(28);
  EXPECT_EQ(p.port.messages.back(), 5);
  // Of the reset sections, only these keys keep their changed values.
  const std::set<std::string> kept = {"Brushes/Thickness", "Brushes/PointNumber", "Brushes/Spacing",
                                      "Colors/FPick", "Colors/BPick"};
  const std::set<std::string> resetSections = {"Brushes", "Bumping", "BrushTypes", "Globals",
                                               "Colors"};
  const std::map<std::string, QVariant> after = snapshot(ws);
  for (const SettingsStore::Entry& e : table) {
    const std::string key = keyOf(e);
    // A key is reset if its section is in the reset set and it is not kept; View/VPTabs is also
    // reset, even though its section is not in the set.
    const bool reset = (resetSections.count(e.section) && !kept.count(key)) || key == "View/VPTabs";
    EXPECT_EQ(after.at(key), reset ? defaults.at(key) : changed.at(key)) << key;
  }
  EXPECT_EQ(ws.restrictions.index, 0);
  EXPECT_EQ(ws.restrictions.epsilon, 0);
  EXPECT_EQ(ws.restrictions.low.value, 0U);
  EXPECT_EQ(ws.restrictions.high.value, 0xffffffU);
  EXPECT_EQ(ws.channels.mutation, 0);
  EXPECT_EQ(ws.status(4), QStringLiteral("Restrict: 0"));
  // Values derived from the reset keys follow them.
  EXPECT_EQ(ws.bumpMode, 0);
  EXPECT_EQ(ws.brush.FilterOn, 0);
  EXPECT_EQ(ws.brush.FallFactor, 0.0);
  EXPECT_EQ(ws.brush.VaryIntensity, 0);
  // The file was absent before and must still be absent, so the reset wrote nothing.
  EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace
}  // namespace q24
