#pragma once
// The contour: an optional 8-bit weight plane of a document, made from an
// edge map. It weights the current action applied through it and, while
// "Use as clipping contour" is on, stops brush lines and shapes at the
// first contour pixel they touch (the rasteriser's contour gate). The
// contour dialog's three settings live here with their declaration.

#include <QRect>
#include <QString>

#include "actions/parameters.h"
#include "document/document.h"

namespace q24 {

// What the contour dialog remembers (kept for the run, never stored).
struct ContourSettings {
  int clipToContour = 1;     // "Use as clipping contour"
  int blurBeforeAction = 1;  // "Blur before action"
  int blurKernel = 3;        // the box blur's size, 3..15
};
extern const ParamDecl ContourParameters[3];

// Contour := the blue byte (channel 1) of every Image pixel, replacing a
// contour the document had. False, leaving the document without a contour,
// when memory runs out.
bool CreateContour(ImageDocument& d);
void DeleteContour(ImageDocument& d);
inline bool hasContour(const ImageDocument& d) {
  return d.ContourBitmap.has_value() && !d.ContourBitmap->empty();
}
// Every contour byte XOR 255; nothing without a contour.
void InvertContour(ImageDocument& d);

// Status panel 3 for a document: "Contour: OFF" without a contour, "Contour:
// CLIP" with one that clips, "Contour: ON" otherwise.
QString contourStatus(const ImageDocument& d, const ContourSettings& settings);

// Where the dialog's 150 x 150 preview stretches a W x H contour: the whole
// width or height, the other side in proportion.
inline constexpr int ContourPreviewSize = 150;
QRect contourPreviewRect(int width, int height);

}  // namespace q24
