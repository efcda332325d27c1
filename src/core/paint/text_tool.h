#pragma once
// The text tool's picture: one line of text rendered once into an 8-bit
// coverage plane (255 = full), optionally super-sampled and rotated. The
// stroke engine then places it and paints through it like through any brush
// dab, so text takes every action, colour scheme and blend mode.
//
// Rendering needs fonts, and fonts need a QGuiApplication (the headless
// driver runs one on the offscreen platform); without one nothing renders.

#include <QString>

#include <cstdint>

#include "base/plane.h"

namespace q24 {

// The program-wide text font (settings section "Font"). Its size is in
// points at 96 dots per inch, whatever the screen says.
struct TextFont {
  QString name = QStringLiteral("Tahoma");
  int size = 8;
  bool bold = false, italic = false, underline = false, strikeOut = false;
};

// What the "Edit Text" dialog edits; kept from one opening to the next.
struct TextSettings {
  QString text;               // the last text entered
  bool superSampling = false;  // "super sampling antialias : " instead of "normal aliased text"
  int superFactor = 2;        // PPsuperEdit
  bool rotate = false;        // "Rotate"
  int angle = 0;              // PPRotoEdit, degrees
};
inline constexpr int MinSuperFactor = 2;
inline constexpr int MaxSuperFactor = 5;
inline constexpr int MaxTextAngle = 360;
// Longest text taken: a line of it already spans more than any picture.
inline constexpr int MaxTextLength = 1000;

// "Font:  " + name + " - " + style + " - " + size, the style being
// "regular ", "bold ", "italic " or "bold italic ", then "underlined " and
// "strikeout " when they apply.
QString fontLabel(const TextFont& font);

// Most pixels a text bitmap, or its enlarged or rotated working picture, may
// have; a larger text is refused instead of exhausting memory.
inline constexpr int64_t MaxTextPixels = int64_t{1} << 26;

struct TextCoverage {
  Plane8 bitmap;                // empty when the text has no width or height
  bool rotationFailed = false;  // the bitmap holds what the rotation filled
  bool tooLarge = false;        // refused: beyond MaxTextPixels
};

// The coverage of `text` as placed: trimmed, one blank added on each side.
// Without super sampling every byte is 0 or 255; with factor k the text is
// drawn k times larger and brought down by the imaging layer's super-sampling
// resize (a smaller factor when k times would pass MaxTextPixels). A rotation by a non-zero angle gives a square whose side is the
// w x h box's diagonal plus 10 %, rounded.
TextCoverage renderTextCoverage(const QString& text, const TextFont& font, const TextSettings& settings);

// Where the text dialog stands: its top-left corner at the cursor, moved up
// by its own height when the cursor is below the middle of the view (all in
// screen coordinates).
struct ScreenPoint {
  int x = 0, y = 0;
};
ScreenPoint textDialogPlace(ScreenPoint cursor, int viewTop, int viewHeight, int dialogHeight);

}  // namespace q24
