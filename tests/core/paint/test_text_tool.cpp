// The text tool's coverage bitmap, its font label and where its dialog opens.
#include <gtest/gtest.h>

#include <QRect>

#include <cmath>

#include "paint/text_tool.h"

namespace q24 {
namespace {

// Builds a TextFont that names DejaVu Sans at the given size (16 by default). Its style flags keep
// their defaults, so the label test sets each one itself.
TextFont dejaVu(int size = 16) {
  TextFont f;
  f.name = QStringLiteral("DejaVu Sans");
  f.size = size;
  return f;
}

// Tallies a coverage bitmap by byte value: 255 counts as full, 1 to 254 as partial and 0 as none.
struct Levels {
  int full = 0, partial = 0, none = 0;
  // Starts as a null QRect and stays null when no byte is set. The blank-text test compares it
  // against QRect() for exactly that case.
  QRect covered;  // picture coordinates of the non-zero bytes
};

// Reads each byte through pictureRow, so y counts rows in picture order and covered comes out in
// the same coordinates that the padding checks use.
Levels levels(const Plane8& p) {
  Levels l;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const uint8_t v = p.pictureRow(y)[x];
      if (v == 0) {
        ++l.none;
        continue;
      }
      (v == 255 ? l.full : l.partial) += 1;
      // Uniting with a null QRect yields the other rect, so the first covered byte sets the box
      // and each later one only widens it.
      l.covered |= QRect(x, y, 1, 1);
    }
  return l;
}

// Without super-sampling every byte must be 0 or 255. Blanks around the text are trimmed, so "
// Text  " must come out exactly as wide as "Text".
TEST(TextCoverage, PlainTextIsFullOrEmptyAndInsideItsPadding) {
  const TextCoverage c = renderTextCoverage(QStringLiteral("  Text  "), dejaVu(), {});
  ASSERT_FALSE(c.bitmap.empty());
  const Levels l = levels(c.bitmap);
  EXPECT_GT(l.full, 0);
  EXPECT_EQ(l.partial, 0);
  // The trimmed text with one blank each side: the first and last columns are clear.
  EXPECT_GT(l.covered.left(), 0);
  EXPECT_LT(l.covered.right(), c.bitmap.width() - 1);
  const TextCoverage trimmed = renderTextCoverage(QStringLiteral("Text"), dejaVu(), {});
  EXPECT_EQ(trimmed.bitmap.width(), c.bitmap.width());
}

TEST(TextCoverage, BlanksOnlyGiveTheTwoPaddingBlanks) {
  // Four blanks still give a non-empty bitmap with nothing covered, and it must be as wide as the
  // empty string's, which is two padding blanks.
  const TextCoverage c = renderTextCoverage(QStringLiteral("    "), dejaVu(), {});
  ASSERT_FALSE(c.bitmap.empty());
  EXPECT_EQ(levels(c.bitmap).covered, QRect());
  const TextCoverage two = renderTextCoverage(QString(), dejaVu(), {});
  EXPECT_EQ(two.bitmap.width(), c.bitmap.width());
}

// Each factor must keep the plain render's box while producing partial bytes. Factor 5 is the one
// the too-large test later shows being reduced.
TEST(TextCoverage, SuperSamplingGivesIntermediateCoverageInTheSameBox) {
  const TextCoverage plain = renderTextCoverage(QStringLiteral("Wave"), dejaVu(), {});
  for (int factor : {2, 4, 5}) {
    TextSettings s;
    s.superSampling = true;
    s.superFactor = factor;
    const TextCoverage c = renderTextCoverage(QStringLiteral("Wave"), dejaVu(), s);
    ASSERT_FALSE(c.bitmap.empty()) << factor;
    EXPECT_EQ(c.bitmap.width(), plain.bitmap.width()) << factor;
    EXPECT_EQ(c.bitmap.height(), plain.bitmap.height()) << factor;
    EXPECT_GT(levels(c.bitmap).partial, 0) << factor;
  }
}

TEST(TextCoverage, RotationGivesASquareOfTheDiagonalPlusATenth) {
  const TextCoverage plain = renderTextCoverage(QStringLiteral("Long line"), dejaVu(), {});
  const int w = plain.bitmap.width(), h = plain.bitmap.height();
  // Side of the rotated square, for example w = 100 and h = 20: hypot is about 101.98, times 1.1
  // is about 112.18, and lround gives 112.
  const int side = static_cast<int>(std::lround(1.1 * std::hypot(w, h)));
  const Levels flat = levels(plain.bitmap);
  struct Case {
    int angle;
    bool swapped;
  };
  // Only a quarter turn swaps the covered box's width and height. 180 keeps them, and 30 is only
  // checked for size and for having some coverage.
  for (const Case& k : {Case{90, true}, Case{-90, true}, Case{180, false}, Case{30, false}}) {
    TextSettings s;
    s.rotate = true;
    s.angle = k.angle;
    const TextCoverage c = renderTextCoverage(QStringLiteral("Long line"), dejaVu(), s);
    EXPECT_FALSE(c.rotationFailed) << k.angle;
    ASSERT_EQ(c.bitmap.width(), side) << k.angle;
    ASSERT_EQ(c.bitmap.height(), side) << k.angle;
    const Levels l = levels(c.bitmap);
    ASSERT_GT(l.full + l.partial, 0) << k.angle;
    // In C++, -90 % 90 is 0, so both quarter turns and 180 reach the box checks, while 30 % 90 =
    // 30 stops here.
    if (k.angle % 90 != 0) continue;
    // A quarter turn swaps the covered box's sides; cubic interpolation may
    // spread it by a pixel.
    const QSize expected = k.swapped ? flat.covered.size().transposed() : flat.covered.size();
    EXPECT_NEAR(l.covered.width(), expected.width(), 2) << k.angle;
    EXPECT_NEAR(l.covered.height(), expected.height(), 2) << k.angle;
  }
  // Rotate unchecked, or an angle of 0, leaves the text level.
  TextSettings off;
  // The angle is set but rotate stays false, so the width must equal the level width w.
  off.angle = 45;
  EXPECT_EQ(renderTextCoverage(QStringLiteral("Long line"), dejaVu(), off).bitmap.width(), w);
  TextSettings zero;
  zero.rotate = true;
  EXPECT_EQ(renderTextCoverage(QStringLiteral("Long line"), dejaVu(), zero).bitmap.width(), w);
}

TEST(TextCoverage, TextsTooLargeAreRefusedAndSuperSamplingShrinks) {
  TextSettings s;
  s.superSampling = true;
  s.superFactor = 5;
  // MaxTextLength copies of 'W' at size 999 with factor 5 must be refused outright, leaving an
  // empty bitmap and tooLarge set.
  const QString line(MaxTextLength, QLatin1Char('W'));
  const TextCoverage huge = renderTextCoverage(line, dejaVu(999), s);
  EXPECT_TRUE(huge.tooLarge);
  EXPECT_TRUE(huge.bitmap.empty());
  // Five times this line passes the limit; a smaller factor still smooths it.
  const TextCoverage wide = renderTextCoverage(QString(200, QLatin1Char('W')), dejaVu(60), s);
  ASSERT_FALSE(wide.bitmap.empty());
  EXPECT_GT(levels(wide.bitmap).partial, 0);
  // Turning it needs a square beyond the limit: the text stays level, and says so.
  s.rotate = true;
  s.angle = 45;
  // 500 'W's at size 60 still render, but the square needed to turn them is refused, so the bitmap
  // stays level and rotationFailed reports it.
  const TextCoverage level = renderTextCoverage(QString(500, QLatin1Char('W')), dejaVu(60), s);
  EXPECT_TRUE(level.rotationFailed);
  EXPECT_FALSE(level.bitmap.empty());
}

// The label reads "Font:  " then the name, " - ", the styles, "  - " and the size. No style gives
// "regular". Otherwise bold, italic, underlined and strikeout appear in that order, separated by
// single spaces.
TEST(TextFontLabel, NamesStyleAndSize) {
  struct Case {
    bool bold, italic, underline, strikeOut;
    const char* label;
  };
  const Case cases[] = {
      {false, false, false, false, "Font:  DejaVu Sans - regular  - 12"},
      {true, false, false, false, "Font:  DejaVu Sans - bold  - 12"},
      {false, true, false, false, "Font:  DejaVu Sans - italic  - 12"},
      {true, true, true, true, "Font:  DejaVu Sans - bold italic underlined strikeout  - 12"},
  };
  for (const Case& c : cases) {
    TextFont f = dejaVu(12);
    f.bold = c.bold;
    f.italic = c.italic;
    f.underline = c.underline;
    f.strikeOut = c.strikeOut;
    EXPECT_EQ(fontLabel(f), QString::fromLatin1(c.label));
  }
}

TEST(TextDialogPlace, OpensAboveTheCursorInTheLowerHalfOfTheView) {
  // A view from y = 100 to 500, a dialog 150 high.
  EXPECT_EQ(textDialogPlace({40, 200}, 100, 400, 150).y, 200);
  // A cursor at the middle row itself still counts as the upper half, so the dialog opens at the
  // cursor's y.
  EXPECT_EQ(textDialogPlace({40, 300}, 100, 400, 150).y, 300);
  // One row past the middle, the dialog is placed above the cursor: 301 - 150 = 151.
  EXPECT_EQ(textDialogPlace({40, 301}, 100, 400, 150).y, 151);
  // Only y moves; x stays at the cursor's 40.
  EXPECT_EQ(textDialogPlace({40, 480}, 100, 400, 150).x, 40);
}

}  // namespace
}  // namespace q24
