/*
 * Renders one line of text into an 8-bit coverage plane for the painting engine, and also builds
 * the font label and places the text dialog. renderTextCoverage trims and pads the text, then
 * measures it with a pixel-sized aliased font from fontOf. It refuses a box larger than
 * MaxTextPixels. It draws the text through drawText, either directly or k times larger and then
 * shrunk by the imaging layer's super-sampling resize, and finally rotates it into a larger square
 * when asked. The result's flags tell a refusal or a failed rotation apart from a plain bitmap.
 */
#include "paint/text_tool.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ipl/ipl.h"

namespace q24 {

namespace {

// scale multiplies the pixel size after rounding, so a k-times font is exactly k times the plain
// pixel size; e.g. size 8 gives lround(10.67) = 11 pixels, and with scale 3 it is 33. A size of 0
// still gets 1 pixel.
QFont fontOf(const TextFont& f, int scale) {
  QFont font(f.name);
  // Points at 96 dots per inch, so a text is as large on every screen.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size * 96.0 / 72.0)) * scale));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikeOut);
  // Aliased glyphs: full coverage or none; super sampling makes the edges.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// The width is the advance of the whole string, padding blanks included, and the height is the
// font's line height.
QSize textSize(const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  return {metrics.horizontalAdvance(text), metrics.height()};
}

// `text` in white on black, into a new plane of `size`; coverage 0 or 255.
Plane8 drawText(const QString& text, const QFont& font, QSize size) {
  // A null image, from an empty size or a failed allocation, gives an empty plane.
  QImage picture(size, QImage::Format_Grayscale8);
  if (picture.isNull()) return {};
  picture.fill(0);
  QPainter painter(&picture);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // Putting the baseline at the ascent places the tallest glyphs at the top row of the picture.
  painter.drawText(0, QFontMetrics(font).ascent(), text);
  painter.end();
  Plane8 plane(size.width(), size.height());
  if (plane.empty()) return {};
  for (int y = 0; y < size.height(); ++y) {
    const uchar* src = picture.constScanLine(y);
    uint8_t* dst = plane.pictureRow(y);
    // Thresholding at 128 keeps every byte strictly 0 or 255, even where the painter left grey
    // levels.
    for (int x = 0; x < size.width(); ++x) dst[x] = src[x] >= 128 ? 255 : 0;
  }
  return plane;
}

// Computed in 64 bits, so that width times height cannot overflow int before it is compared with
// MaxTextPixels.
int64_t area(QSize s) { return int64_t{s.width()} * s.height(); }

}  // namespace

QString fontLabel(const TextFont& font) {
  QString style = font.bold && font.italic ? QStringLiteral("bold italic ")
                  : font.bold              ? QStringLiteral("bold ")
                  : font.italic            ? QStringLiteral("italic ")
                                           : QStringLiteral("regular ");
  if (font.underline) style += QStringLiteral("underlined ");
  if (font.strikeOut) style += QStringLiteral("strikeout ");
  // The second arg call fills %3 with the size, after the first has filled %1 and %2 with the name
  // and the style.
  return QStringLiteral("Font:  %1 - %2 - %3").arg(font.name, style).arg(font.size);
}

TextCoverage renderTextCoverage(const QString& text, const TextFont& font, const TextSettings& settings) {
  TextCoverage out;
  // Fonts exist only under a QGuiApplication.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return out;
  // At most MaxTextLength characters are taken before trimming, then one blank goes on each side;
  // e.g. "  ab " becomes " ab ".
  const QString line = QLatin1Char(' ') + text.left(MaxTextLength).trimmed() + QLatin1Char(' ');
  const QFont plain = fontOf(font, 1);
  const QSize size = textSize(line, plain);
  // The text always has its padding blanks, so this ends only when the font measures no advance or
  // no height; the bitmap stays empty.
  if (size.isEmpty()) return out;
  if (area(size) > MaxTextPixels) {
    out.tooLarge = true;
    return out;
  }
  // k is lowered until k squared times the plain area fits; e.g. a 2000 x 10000 box with factor 5
  // needs 5e8, 3.2e8, 1.8e8 and then 8e7 pixels, all above 2^26 = 67,108,864, so k ends at 1.
  int k = settings.superSampling ? std::clamp(settings.superFactor, MinSuperFactor, MaxSuperFactor) : 1;
  while (k > 1 && area(size) * k * k > MaxTextPixels) --k;
  Plane8 bitmap;
  if (k == 1) {
    bitmap = drawText(line, plain, size);
  } else {
    const QFont large = fontOf(font, k);
    // The enlarged box is measured from the large font itself, not taken as k times size; the
    // resize maps big onto size whatever their ratio.
    const QSize big = textSize(line, large);
    Plane8 enlarged = drawText(line, large, big);
    bitmap = Plane8(size.width(), size.height());
    // A failed allocation here returns no bitmap at all, with neither flag set.
    if (enlarged.empty() || bitmap.empty()) return out;
    ipl::Image dst = ipl::header(bitmap);
    ipl::resize(dst, ipl::header(enlarged), size.width(), big.width(), size.height(), big.height(),
                ipl::SuperSampling);
  }
  if (bitmap.empty()) return out;
  // Angles beyond ±360 are clamped; only 0 skips the rotation, so ±360 is still rotated.
  const int angle = std::clamp(settings.angle, -MaxTextAngle, MaxTextAngle);
  if (!settings.rotate || angle == 0) {
    out.bitmap = std::move(bitmap);
    return out;
  }
  const int w = size.width(), h = size.height();
  // The side is 1.1 times the diagonal, rounded; e.g. a 300 x 40 box has a diagonal of 302.65,
  // which gives s = 333.
  const int s = static_cast<int>(std::lround(1.1 * std::hypot(w, h)));
  Plane8 turned = int64_t{s} * s <= MaxTextPixels ? Plane8(s, s) : Plane8();
  if (turned.empty()) {
    // No room to turn it: the text stays level and the failure is told.
    out.bitmap = std::move(bitmap);
    out.rotationFailed = true;
    return out;
  }
  double xShift = 0, yShift = 0;
  // getRotateShift turns about the bitmap's centre, and half the size difference then moves that
  // centre to the square's centre. The same negated angle goes to both calls.
  ipl::getRotateShift(w / 2.0, h / 2.0, -angle, xShift, yShift);
  xShift += (s - w) / 2.0;
  yShift += (s - h) / 2.0;
  ipl::Image dst = ipl::header(turned);
  // When rotate reports an error, the square is still returned, holding whatever was filled, with
  // rotationFailed set.
  out.rotationFailed =
      ipl::rotate(dst, ipl::header(bitmap), -angle, xShift, yShift, ipl::Cubic) != ipl::Status::Ok;
  out.bitmap = std::move(turned);
  return out;
}

// Only y moves and x stays at the cursor; e.g. with view top 0, height 600 and a 200-high dialog,
// cursor y 400 gives y 200, while cursor y 300 is not below 300 and stays.
ScreenPoint textDialogPlace(ScreenPoint cursor, int viewTop, int viewHeight, int dialogHeight) {
  ScreenPoint at = cursor;
  if (cursor.y > viewTop + viewHeight / 2) at.y -= dialogHeight;
  return at;
}

}  // namespace q24
