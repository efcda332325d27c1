/*
 * Reads and writes the objects file. It holds a header (magic, version, a reserved zero, an object
 * count) and then, per object, a 32-bit length and a body. All integers are little-endian, and
 * doubles are stored as their bit pattern, low half first. body and readBody must list the fields
 * in the same order. readObjects checks the header and each length against the bytes left, and
 * readBody validates every field before it is stored in the enums. loadObjectFile adds the
 * file-size limit and I/O errors.
 */
#include "vector/vector_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <bit>
#include <cmath>
#include <cstring>

#include "files/codecs/codec_detail.h"

namespace q24::vect {

namespace {

constexpr char Magic[4] = {'Q', 'I', 'E', 'V'};
// A body with no font family, no points and no text.
constexpr size_t FixedBodyBytes = 1 + 4 + 1 + 4 + 4 + 4 + 4 + 8 + 2 + 4 + 1 + 2 + 4 + 4;
// A point is two eight-byte doubles, x then y.
constexpr size_t PointBytes = 16;

// readBody rejects flags above 15, that is, any bit beyond these four.
enum FontFlag : uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

// Builds every wider value from single bytes, so the output is little-endian whatever the host's
// byte order.
class Writer {
 public:
  void u8(uint8_t v) { bytes_.append(static_cast<char>(v)); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void f64(double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    u32(static_cast<uint32_t>(bits));
    u32(static_cast<uint32_t>(bits >> 32));
  }
  void raw(const QByteArray& b) { bytes_.append(b); }
  QByteArray& bytes() { return bytes_; }

 private:
  QByteArray bytes_;
};

// UTF-8 of at most `limit` bytes, cut between characters.
QByteArray utf8Within(const QString& s, qsizetype limit) {
  QByteArray b = s.toUtf8();
  if (b.size() <= limit) return b;
  qsizetype cut = limit;
  while (cut > 0 && (static_cast<uint8_t>(b[cut]) & 0xC0) == 0x80) --cut;
  b.truncate(cut);
  return b;
}

QByteArray body(const Object& o) {
  Writer w;
  const Look& l = o.look;
  w.u8(static_cast<uint8_t>(o.kind));
  w.u32(static_cast<uint32_t>(o.id));
  w.u8(o.style);
  w.u32(l.penColor);
  w.u32(l.brushColor);
  w.u32(static_cast<uint32_t>(l.penWidth));
  w.u8(static_cast<uint8_t>(l.penStyle));
  w.u8(static_cast<uint8_t>(l.brushStyle));
  w.u8(static_cast<uint8_t>(l.beginShape));
  w.u8(static_cast<uint8_t>(l.endShape));
  w.f64(l.fontAngle);
  w.u8(static_cast<uint8_t>(l.align));
  w.u8(static_cast<uint8_t>(l.units));
  w.u32(static_cast<uint32_t>(l.font.height));
  w.u8(static_cast<uint8_t>((l.font.bold ? Bold : 0) | (l.font.italic ? Italic : 0) |
                            (l.font.underline ? Underline : 0) | (l.font.strikeOut ? StrikeOut : 0)));
  // The family is cut to the same limit readBody enforces, and the text below likewise, so a
  // written file reads back.
  const QByteArray family = utf8Within(l.font.family, MaxFontFamilyBytes);
  w.u16(static_cast<uint16_t>(family.size()));
  w.raw(family);
  w.u32(static_cast<uint32_t>(o.points.size()));
  for (const QPointF& p : o.points) {
    w.f64(p.x());
    w.f64(p.y());
  }
  const QByteArray text = utf8Within(o.text, MaxFileTextBytes);
  w.u32(static_cast<uint32_t>(text.size()));
  w.raw(text);
  return w.bytes();
}

// Rebuilds the double from its two halves, low half first, as Writer::f64 stored it.
double f64(codecs::ByteReader& r) {
  const uint64_t low = r.u32le();
  const uint64_t high = r.u32le();
  return std::bit_cast<double>(low | high << 32);
}

std::optional<QString> utf8(codecs::Bytes bytes) {
  // Invalid UTF-8 sets hasError, so such bytes are rejected rather than replaced.
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = decode(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  if (decode.hasError()) return std::nullopt;
  return s;
}

// One object's body; the reason when it is wrong.
std::optional<QString> readBody(codecs::Bytes bytes, Object& o) {
  codecs::ByteReader r(bytes);
  const uint8_t kind = r.u8();
  // id, the colours and the angle land in o before they are checked; after a failure, readObjects
  // discards the whole vector.
  o.id = r.i32le();
  const uint8_t style = r.u8();
  Look& l = o.look;
  l.penColor = r.u32le();
  l.brushColor = r.u32le();
  const int32_t penWidth = r.i32le();
  const uint8_t penStyle = r.u8(), brushStyle = r.u8(), begin = r.u8(), end = r.u8();
  l.fontAngle = f64(r);
  const uint8_t align = r.u8(), units = r.u8();
  const int32_t fontHeight = r.i32le();
  const uint8_t flags = r.u8();
  const uint16_t familyBytes = r.u16le();
  // The fixed fields are read first and r.ok() is checked once for the group. The range checks
  // then run before any value is cast to an enum.
  if (!r.ok()) return QStringLiteral("an object is cut short");
  if (kind >= KindCount || !drawnKind(static_cast<Kind>(kind))) return QStringLiteral("an object has an unknown kind");
  if (style > FullStyle) return QStringLiteral("an object has an unknown style");
  if (l.penColor > 0xFFFFFF || l.brushColor > 0xFFFFFF) return QStringLiteral("an object has a colour out of range");
  if (penWidth < 1 || penWidth > MaxPenWidth) return QStringLiteral("an object has a pen width out of range");
  if (penStyle >= PenStyleCount || brushStyle >= BrushStyleCount || begin >= ShapeCount || end >= ShapeCount ||
      align >= AlignCount || units >= UnitsCount)
    return QStringLiteral("an object has a style out of range");
  if (!std::isfinite(l.fontAngle) || std::abs(l.fontAngle) > 360)
    return QStringLiteral("an object has an angle out of range");
  if (fontHeight < 0 || fontHeight > MaxFontHeight || flags > 15 || familyBytes > MaxFontFamilyBytes)
    return QStringLiteral("an object has a font out of range");
  o.kind = static_cast<Kind>(kind);
  o.style = style;
  l.penWidth = penWidth;
  l.penStyle = static_cast<PenStyle>(penStyle);
  l.brushStyle = static_cast<BrushStyle>(brushStyle);
  l.beginShape = static_cast<Shape>(begin);
  l.endShape = static_cast<Shape>(end);
  l.align = static_cast<Align>(align);
  l.units = static_cast<Units>(units);
  l.font.height = fontHeight;
  l.font.bold = flags & Bold;
  l.font.italic = flags & Italic;
  l.font.underline = flags & Underline;
  l.font.strikeOut = flags & StrikeOut;
  const codecs::Bytes family = r.take(familyBytes);
  const uint32_t points = r.u32le();
  if (!r.ok()) return QStringLiteral("an object is cut short");
  const std::optional<QString> familyText = utf8(family);
  if (!familyText) return QStringLiteral("a font name is not UTF-8");
  l.font.family = *familyText;
  // The point count is bounded by the bytes left before resize. With 40 bytes left, at most 2
  // points.
  if (points > r.left() / PointBytes) return QStringLiteral("an object claims more points than it holds");
  o.points.resize(points);
  for (QPointF& p : o.points) {
    const double x = f64(r);
    // x is read in its own statement because the order in which constructor arguments are
    // evaluated is unspecified.
    p = QPointF(x, f64(r));
  }
  if (!validPoints(o.kind, o.points)) return QStringLiteral("an object has unusable points");
  const uint32_t textBytes = r.u32le();
  if (!r.ok()) return QStringLiteral("an object is cut short");
  // The text must end exactly at the end of the record, so a body with trailing bytes is rejected.
  if (textBytes > MaxFileTextBytes || textBytes != r.left())
    return QStringLiteral("an object's text does not fill its record");
  const std::optional<QString> text = utf8(r.take(textBytes));
  if (!text) return QStringLiteral("a text is not UTF-8");
  o.text = *text;
  return std::nullopt;
}

}  // namespace

QByteArray writeObjects(std::span<const Object> objects) {
  Writer w;
  for (const char c : Magic) w.u8(static_cast<uint8_t>(c));
  w.u16(ObjectFileVersion);
  w.u16(0);
  w.u32(static_cast<uint32_t>(objects.size()));
  for (const Object& o : objects) {
    const QByteArray b = body(o);
    w.u32(static_cast<uint32_t>(b.size()));
    w.raw(b);
  }
  return w.bytes();
}

std::optional<std::vector<Object>> readObjects(QByteArrayView bytes, QString* reason) {
  const auto failed = [reason](const QString& why) -> std::optional<std::vector<Object>> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  const codecs::Bytes all(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<size_t>(bytes.size()));
  codecs::ByteReader r(all);
  // memcmp runs only when r.ok() holds, through the short-circuit of ||.
  const codecs::Bytes magic = r.take(sizeof Magic);
  const uint16_t version = r.u16le();
  const uint16_t reserved = r.u16le();
  const uint32_t count = r.u32le();
  if (!r.ok() || std::memcmp(magic.data(), Magic, sizeof Magic) != 0)
    return failed(QStringLiteral("not an objects file"));
  if (version != ObjectFileVersion) return failed(QStringLiteral("objects file version %1 is not known").arg(version));
  if (reserved != 0) return failed(QStringLiteral("the header is damaged"));
  // Every object takes at least its length and a fixed body.
  if (count > MaxFileObjects || count > r.left() / (4 + FixedBodyBytes))
    return failed(QStringLiteral("the file claims more objects than it holds"));
  // The vector is allocated only after the count is bounded by the bytes left divided by 51 bytes.
  // With 1000 bytes left, at most 19 objects.
  std::vector<Object> objects(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t length = r.u32le();
    if (!r.ok() || length < FixedBodyBytes || length > r.left())
      return failed(QStringLiteral("object %1 has a wrong length").arg(i));
    // take(length) hands readBody exactly the object's record, which is what its
    // text-fills-the-record check relies on.
    if (const std::optional<QString> why = readBody(r.take(length), objects[i]))
      return failed(QStringLiteral("object %1: %2").arg(i).arg(*why));
  }
  // Bytes after the last object make the whole file fail.
  if (r.left() != 0) return failed(QStringLiteral("the file goes on after its last object"));
  return objects;
}

std::optional<std::vector<Object>> loadObjectFile(const QString& path, QString* reason) {
  QFile file(path);
  if (QFileInfo(file).isDir() || !file.open(QIODevice::ReadOnly)) {
    if (reason) *reason = file.errorString();
    return std::nullopt;
  }
  // The size is checked before reading, and at most one byte beyond the limit is read. A file that
  // grew in the meantime is caught on the next check.
  if (file.size() > MaxObjectFileBytes) {
    if (reason) *reason = QStringLiteral("the file is too large");
    return std::nullopt;
  }
  const QByteArray bytes = file.read(MaxObjectFileBytes + 1);
  if (file.error() != QFileDevice::NoError || bytes.size() > MaxObjectFileBytes) {
    if (reason) *reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the file is too large");
    return std::nullopt;
  }
  return readObjects(bytes, reason);
}

WriteStatus saveObjectFile(const QString& path, std::span<const Object> objects) {
  return replaceFile(path, writeObjects(objects));
}

}  // namespace q24::vect
