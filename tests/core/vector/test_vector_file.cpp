// Object files: every object and look survives a round trip; a damaged or
// hostile file gives no objects at all; a failed save keeps the old file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <bit>
#include <csignal>
#include <cstring>

#include "vector/vector_file.h"

namespace q24::vect {
namespace {

// Objects of every kind the file keeps, with negative ids, large and fractional coordinates, every
// look field changed from its default, multi-line text with characters beyond the Basic
// Multilingual Plane, and a non-ASCII font family.
std::vector<Object> sample() {
  std::vector<Object> objects;
  Object line;
  line.kind = Kind::Line;
  line.id = 999;
  line.points = {{1.5, -2}, {300, 400.25}};
  line.look.penColor = 0x123456;
  line.look.brushColor = 0xABCDEF;
  line.look.penWidth = 7;
  line.look.penStyle = PenStyle::DashDotDot;
  line.look.brushStyle = BrushStyle::DiagCross;
  line.look.beginShape = Shape::InArrow;
  line.look.endShape = Shape::OutArrow;
  objects.push_back(line);
  Object poly = line;
  poly.kind = Kind::PolyLine;
  poly.id = -4;
  poly.style = Visible | Moveable;
  poly.points = {{0, 0}, {1, 1}, {2, 0}, {3e6, -3e6}};
  objects.push_back(poly);
  Object text;
  text.kind = Kind::Text;
  text.points = {{10, 10}, {50, 30}};
  text.text = QStringLiteral("two\nlines \u00e9\U0001F600");
  text.look.fontAngle = -45.5;
  text.look.align = Align::Center;
  text.look.font = Font{QStringLiteral("DejaVu Sans \u00df"), 0, true, false, true, true};
  objects.push_back(text);
  Object ruler = line;
  ruler.kind = Kind::Ruler;
  ruler.look.units = Units::Nanometers;
  objects.push_back(ruler);
  for (Kind k : {Kind::Box, Kind::Ellipse}) {
    Object o = line;
    o.kind = k;
    objects.push_back(o);
  }
  return objects;
}

TEST(VectorFile, RoundTripKeepsEveryObjectAndLook) {
  const std::vector<Object> objects = sample();
  const std::optional<std::vector<Object>> back = readObjects(writeObjects(objects));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, objects);
  // An empty list also round-trips, giving an empty list rather than a failure.
  const std::optional<std::vector<Object>> none = readObjects(writeObjects({}));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

// Offsets into the file of the first object (a line with no font family).
constexpr int Body = 16;  // header 12, length 4
// Offsets hold only for oneLine's object: its empty family leaves two bytes between FamilyAt and
// PointCountAt, and any family text would move every later offset.
constexpr int KindAt = Body, StyleAt = Body + 5, PenColourAt = Body + 6, WidthAt = Body + 14,
              PenStyleAt = Body + 18, BrushStyleAt = Body + 19, BeginAt = Body + 20, AngleAt = Body + 22,
              AlignAt = Body + 30, UnitsAt = Body + 31, FontHeightAt = Body + 32, FlagsAt = Body + 36,
              FamilyAt = Body + 37, PointCountAt = Body + 39, FirstX = Body + 43;

// Text is the record's last field: a four-byte length at size-6, then the two bytes of "ab"; the
// text cases below rely on this.
QByteArray oneLine() {
  Object o;
  o.kind = Kind::Line;
  o.points = {{0, 0}, {10, 10}};
  o.look.font.family.clear();
  o.text = QStringLiteral("ab");
  return writeObjects(std::vector<Object>{o});
}

// Writes v little-endian, lowest byte first.
void put32(QByteArray& b, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
// Stores the double's bit pattern, low 32 bits first.
void put64(QByteArray& b, int at, double v) {
  const auto bits = std::bit_cast<uint64_t>(v);
  put32(b, at, static_cast<uint32_t>(bits));
  put32(b, at + 4, static_cast<uint32_t>(bits >> 32));
}

// Each case spoils one field of an otherwise readable file; readObjects must refuse it and give a
// non-empty reason.
TEST(VectorFile, DamagedFilesGiveNoObjects) {
  ASSERT_TRUE(readObjects(oneLine()));
  struct Case {
    const char* what;
    void (*spoil)(QByteArray&);
  };
  const Case cases[] = {
      {"magic", [](QByteArray& b) { b[0] = 'X'; }},
      {"version", [](QByteArray& b) { b[4] = 2; }},
      {"reserved header", [](QByteArray& b) { b[6] = 1; }},
      {"more objects than bytes", [](QByteArray& b) { put32(b, 8, 2); }},
      {"a huge count", [](QByteArray& b) { put32(b, 8, 0xFFFFFFFF); }},
      {"record too short", [](QByteArray& b) { put32(b, 12, 10); }},
      {"record beyond the end", [](QByteArray& b) { put32(b, 12, 10000); }},
      {"kind none", [](QByteArray& b) { b[KindAt] = 0; }},
      {"kind arc", [](QByteArray& b) { b[KindAt] = 4; }},
      {"kind beyond the list", [](QByteArray& b) { b[KindAt] = 9; }},
      {"style", [](QByteArray& b) { b[StyleAt] = 16; }},
      {"colour", [](QByteArray& b) { put32(b, PenColourAt, 0x01000000); }},
      {"pen width 0", [](QByteArray& b) { put32(b, WidthAt, 0); }},
      {"pen width 101", [](QByteArray& b) { put32(b, WidthAt, 101); }},
      {"pen style", [](QByteArray& b) { b[PenStyleAt] = 7; }},
      {"brush style", [](QByteArray& b) { b[BrushStyleAt] = 8; }},
      {"end shape", [](QByteArray& b) { b[BeginAt + 1] = 3; }},
      {"angle not a number", [](QByteArray& b) { put64(b, AngleAt, std::nan("")); }},
      {"angle out of range", [](QByteArray& b) { put64(b, AngleAt, 720); }},
      {"alignment", [](QByteArray& b) { b[AlignAt] = 3; }},
      {"units", [](QByteArray& b) { b[UnitsAt] = 8; }},
      {"negative font height", [](QByteArray& b) { put32(b, FontHeightAt, 0xFFFFFFFF); }},
      {"font flags", [](QByteArray& b) { b[FlagsAt] = 16; }},
      {"font family longer than its record", [](QByteArray& b) { b[FamilyAt] = 100; }},
      {"three points on a line", [](QByteArray& b) { put32(b, PointCountAt, 3); }},
      {"a huge point count", [](QByteArray& b) { put32(b, PointCountAt, 0x40000000); }},
      {"infinite coordinate", [](QByteArray& b) { put64(b, FirstX, HUGE_VAL); }},
      {"coordinate out of reach", [](QByteArray& b) { put64(b, FirstX, 1e300); }},
      {"text longer than its record", [](QByteArray& b) { put32(b, b.size() - 6, 3); }},
      {"text shorter than its record", [](QByteArray& b) { put32(b, b.size() - 6, 1); }},
      {"text not UTF-8", [](QByteArray& b) { b[b.size() - 1] = static_cast<char>(0xC3); }},
      {"bytes after the last object", [](QByteArray& b) { b.append('\0'); }},
  };
  // Every case starts from a fresh copy, so one spoil cannot mask another.
  for (const Case& c : cases) {
    QByteArray b = oneLine();
    c.spoil(b);
    QString reason;
    EXPECT_FALSE(readObjects(b, &reason)) << c.what;
    EXPECT_FALSE(reason.isEmpty()) << c.what;
  }
}

// Every proper prefix, empty included, must be refused.
TEST(VectorFile, EveryTruncationAndFlippedByteIsCaught) {
  const QByteArray whole = writeObjects(sample());
  for (qsizetype n = 0; n < whole.size(); ++n) ASSERT_FALSE(readObjects(whole.left(n))) << n;
  // A flipped byte either still makes a file of usable objects or none.
  for (qsizetype i = 0; i < whole.size(); ++i) {
    QByteArray b = whole;
    // XOR with 0xA5 flips four bits of the byte; an accepted result must still hold valid points
    // for each object's kind.
    b[i] = static_cast<char>(b[i] ^ 0xA5);
    if (const std::optional<std::vector<Object>> objects = readObjects(b)) {
      for (const Object& o : *objects) ASSERT_TRUE(validPoints(o.kind, o.points)) << i;
    }
  }
}

// A missing file, a directory and a text file are each refused.
TEST(VectorFile, LoadRefusesWhatIsNotAReadableFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString reason;
  EXPECT_FALSE(loadObjectFile(dir.filePath(QStringLiteral("missing.iev")), &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_FALSE(loadObjectFile(dir.path(), &reason));
  QFile garbage(dir.filePath(QStringLiteral("garbage.iev")));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not objects at all, just some text");
  garbage.close();
  EXPECT_FALSE(loadObjectFile(garbage.fileName(), &reason));
}

TEST(VectorFile, SaveReplacesOnlyWithAWholeFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("objects.iev"));
  // An empty object file is saved first, so there is a known file for a failed save to keep.
  ASSERT_TRUE(saveObjectFile(path, {}));
  // A file-size limit below the new file's size makes the write fail
  // half-way; the empty file stays.
  std::vector<Object> many(200, sample()[1]);
  // SIGXFSZ is ignored so that going over the file-size limit makes the write fail instead of
  // ending the process.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit low = old;
  low.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
  const WriteStatus failed = saveObjectFile(path, many);
  // The limit and the signal handling are restored before any expectation, so the later save and
  // load run without them.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(failed);
  EXPECT_FALSE(failed.reason.isEmpty());
  const std::optional<std::vector<Object>> kept = loadObjectFile(path);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->empty());
  // Only the target file remains in the directory, so nothing written part-way is left beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("objects.iev")});
  // With the limit lifted, the same save succeeds and replaces the empty file.
  ASSERT_TRUE(saveObjectFile(path, many));
  EXPECT_EQ(loadObjectFile(path)->size(), many.size());
}

}  // namespace
}  // namespace q24::vect
